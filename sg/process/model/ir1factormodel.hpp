// The one-factor short-rate kernel: the path loop, and every rate operation from A and B.
#ifndef kestrova_sg_process_model_ir1factormodel_hpp
#define kestrova_sg_process_model_ir1factormodel_hpp

#include <ql/models/parameter.hpp>
#include <ql/models/shortrate/onefactormodel.hpp>
#include <ql/shared_ptr.hpp>
#include <qle/termstructures/precalculatedcurve.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/process/model/irmodel.hpp>
#include <string>
#include <vector>

namespace scenariogenerator {

    /*! One-factor affine models: every rate operation from A(t, T), B(t, T) and sigma(t),
        evaluated in the coefficient builders; applying them is linear in the short rate
        or one exponential per point and bond. */
    class IR_1FactorModel : public IR_ProcessModel {
      public:
        //! one draw a step, and those of the integral when it is simulated exactly
        QuantLib::Size factors() const override;
        void require_step_integrals() override;
        //! builds the exact joint steps when the integral is simulated
        void set_array(const QuantLib::DatedTimeGrid& grid) override;
        void set_timeGrid(const QuantLib::DatedTimeGrid& grid) const override {}
        /*! The path loop of every one-factor model: x(0) = initial_state(), x(i + 1) =
            step(i, x(i), z_i) with z_i the model's draw of step i, then the short rates of
            the states. The draws are kept for the bond returns. With the step integrals, a
            Gaussian model takes its exact joint steps instead, any other a quadrature rule
            on its rates (end_weight). */
        void evolve_all(const QuantLib::DatedTimeGrid& grid, const std::vector<double>& rnd,
                        QuantLib::Size nModels, QuantLib::MultiPath& path) const override;
        using ProcessModel::evolve_all;
        QuantLib::Real value(const QuantLib::MultiPath& path, QuantLib::Size t) const override;

        //! (1 - e^(-k tau)) / k, and tau where k vanishes
        static QuantLib::Real decay_integral(QuantLib::Real k, QuantLib::Time tau);
        //! the mean at t of an Ornstein-Uhlenbeck process from x0 reverting to theta at speed k
        static QuantLib::Real ou_mean(QuantLib::Real x0, QuantLib::Real k, QuantLib::Real theta,
                                      QuantLib::Time t);
        //! speeds below this are treated as zero in the closed forms
        static constexpr QuantLib::Real sqrtEpsilon = 1.4901161193847656e-8;

        //! P(t, T) = A(t, T) exp(-B(t, T) r(t))
        virtual QuantLib::Real A(QuantLib::Time t, QuantLib::Time T) const = 0;
        virtual QuantLib::Real B(QuantLib::Time t, QuantLib::Time T) const = 0;
        //! the short-rate volatility at t
        virtual QuantLib::Real sigma(QuantLib::Time t) const = 0;

        QuantLib::Real onefactor_discountBond(QuantLib::Time t, QuantLib::Time T,
                                              QuantLib::Real r) const;
        QuantLib::Real onefactor_spot(QuantLib::Time t, QuantLib::Time tau, QuantLib::Real r) const;
        QuantLib::Real onefactor_forward(QuantLib::Time t, QuantLib::Time s, QuantLib::Time tau,
                                         QuantLib::Real r) const;

        using IR_ProcessModel::discountBond_calc;
        using IR_ProcessModel::discountBondReturn_calc;
        using IR_ProcessModel::discountBondReturnConstMaturity_calc;
        using IR_ProcessModel::discountFactor_calc;
        using IR_ProcessModel::forward_calc;
        using IR_ProcessModel::libor_calc;
        using IR_ProcessModel::spot_calc;
        using IR_ProcessModel::swap_calc;

        void spot_calc(const QuantLib::DatedTimeGrid& grid, const QuantLib::Array& path,
                       QuantLib::Array& out, QuantLib::Real T,
                       const PreCalc& coefficients) const override;
        PreCalc preCalculatedValues_spot_calc(const QuantLib::DatedTimeGrid& grid,
                                              QuantLib::Real T) const override;

        void forward_calc(const QuantLib::DatedTimeGrid& grid, const QuantLib::Array& path,
                          QuantLib::Array& out, QuantLib::Real s, QuantLib::Real tau,
                          const PreCalcs& coefficients) const override;
        PreCalcs preCalculatedValues_forward_calc(const QuantLib::DatedTimeGrid& grid,
                                                  QuantLib::Real s,
                                                  QuantLib::Real tau) const override;

        void discountBond_calc(const QuantLib::DatedTimeGrid& grid, const QuantLib::Array& path,
                               QuantLib::Array& out, QuantLib::Real T,
                               const PreCalc& coefficients) const override;
        PreCalc preCalculatedValues_discountBond_calc(const QuantLib::DatedTimeGrid& grid,
                                                      QuantLib::Real T) const override;

        void discountBondReturn_calc(const QuantLib::DatedTimeGrid& grid,
                                     const QuantLib::Array& path, QuantLib::Array& out,
                                     QuantLib::Real T, const PreCalc& coefficients) const override;
        PreCalc preCalculatedValues_discountBondReturn_calc(const QuantLib::DatedTimeGrid& grid,
                                                            QuantLib::Real T) const override;

        void discountBondReturnConstMaturity_calc(const QuantLib::DatedTimeGrid& grid,
                                                  const QuantLib::Array& path, QuantLib::Array& out,
                                                  QuantLib::Real T,
                                                  const PreCalc& coefficients) const override;
        PreCalc preCalculatedValues_discountBondReturnConstMaturity_calc(
            const QuantLib::DatedTimeGrid& grid, QuantLib::Real T) const override;

        void libor_calc(const QuantLib::DatedTimeGrid& grid, const QuantLib::Array& path,
                        QuantLib::Array& out, const QuantLib::Array& fixings,
                        const QuantLib::Period& tenor, const QuantLib::Calendar& calendar,
                        const QuantLib::DayCounter& dayCounter,
                        QuantLib::BusinessDayConvention convention, bool endOfMonth,
                        const PreCalc& coefficients) const override;
        PreCalc preCalculatedValues_libor_calc(const QuantLib::DatedTimeGrid& grid,
                                               const QuantLib::Period& tenor,
                                               const QuantLib::Calendar& calendar,
                                               const QuantLib::DayCounter& dayCounter,
                                               QuantLib::BusinessDayConvention convention,
                                               bool endOfMonth) const override;

        void swap_calc(const QuantLib::DatedTimeGrid& grid, const QuantLib::Array& path,
                       QuantLib::Array& out, const QuantLib::Array& fixings,
                       const QuantLib::Period& couponTenor, const QuantLib::Period& maturityTenor,
                       const std::vector<QuantLib::Real>& accruals,
                       const std::vector<QuantLib::Real>& paymentTimes, QuantLib::Real finalTime,
                       const QuantLib::Calendar& calendar, const QuantLib::DayCounter& dayCounter,
                       const PreCalcs& coefficients) const override;
        PreCalcs preCalculatedValues_swap_calc(
            const QuantLib::DatedTimeGrid& grid, const QuantLib::Period& couponTenor,
            const QuantLib::Period& maturityTenor, const std::vector<QuantLib::Real>& accruals,
            const std::vector<QuantLib::Real>& paymentTimes, QuantLib::Real finalTime,
            const QuantLib::Calendar& calendar,
            const QuantLib::DayCounter& dayCounter) const override;

        //! the short rate is the state: both loadings apply to the path itself
        void discountFactor_calc(const QuantLib::DatedTimeGrid& grid, const QuantLib::Array& path,
                                 QuantLib::Array& out, const PreCalcs& coefficients) const override;

        /*! The curve a one-factor model without a fitting curve reproduces: continuous zero
            rates of P(0, t) at r0 every three months for 100 years from the evaluation date,
            linearly interpolated. */
        QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>
        build_model_yieldcurve(const QuantLib::OneFactorAffineModel& model) const;
        //! the model's own diagnostics, then FITTINGSPOT, FITTINGFORWARD, FITTINGDISCOUNT
        std::vector<DebugPrintInfo>
        debug_value_print_termstructure(const QuantLib::DatedTimeGrid& grid,
                                        const QuantLib::PrecalculatedCurve& curve) const;

      protected:
        IR_1FactorModel(const std::string& name, const std::string& model_type);
        /*! fails unless every value of the speed and volatility parameters is finite: NaN
            passes every comparison, and a NaN a or sigma would only surface as a file of NaN */
        static void require_finite_parameters(const QuantLib::Parameter& alpha,
                                              const QuantLib::Parameter& sigma,
                                              const std::string& name);
        //! true for a model whose integral is drawn exactly (two draws more a step)
        virtual bool gaussian() const { return false; }
        /*! for a model that is not Gaussian: the weight of the step's end rate in the integral
            over the step, 1/2 (the trapezoidal rule) by default */
        virtual QuantLib::Real end_weight() const { return 0.5; }
        //! grid points the model's step tables were last built on
        virtual QuantLib::Size prepared_points() const = 0;
        //! the state at time 0
        virtual QuantLib::Real initial_state() const = 0;
        //! the state after grid step i from state x for the standard normal draw z
        virtual QuantLib::Real step(QuantLib::Size i, QuantLib::Real x, QuantLib::Real z) const = 0;
        //! turns a path of states into short rates in place; the state is the rate by default
        virtual void to_rates(QuantLib::Real* first, QuantLib::Real* last) const {}

        /*! The exact step of a Gaussian short rate r = level(t) + x with x an Ornstein-Uhlenbeck
            factor, jointly with the integral of r, on the draws (z0, z1, z2), z0 the Brownian
            increment over its standard deviation:
            x(i+1) = decay x(i) + drift + bx z0 + lxx z1,
            integral = mean + slope x(i) + driftI + bi z0 + lix z1 + lii z2. */
        struct GaussianStep {
            QuantLib::Real level, nextLevel, decay, drift, mean, slope, driftI;
            QuantLib::Real bx, lxx, bi, lix, lii;
        };
        /*! the step of the factor with speed a and volatility sigma over dt between levels
            level0 and level1, whose integral over the step is levelIntegral; quanto is the
            factor's extra drift rate over the step */
        static GaussianStep gaussian_step(QuantLib::Real a, QuantLib::Real sigma, QuantLib::Time dt,
                                          QuantLib::Real level0, QuantLib::Real level1,
                                          QuantLib::Real levelIntegral, QuantLib::Real quanto);
        /*! the exact joint steps on the grid (a Gaussian model), with quanto drifts; empty (the
            default) for a model that integrates its rates by a quadrature rule */
        virtual std::vector<GaussianStep>
        gaussian_steps(const QuantLib::DatedTimeGrid& grid) const {
            return {};
        }
        //! the coefficients of bonds maturing at maturity(i, t_i), A, ln A and B
        template <class Maturity>
        PreCalc bond_coefficients(const QuantLib::DatedTimeGrid& grid, Maturity maturity) const;
        /*! log return over each step of a bond with loadings c, r(i-1) dt(i-1) - z(i) sigma B;
            0 at 0 and after the maturity */
        void evolve_integrals(const QuantLib::DatedTimeGrid& grid, const std::vector<double>& rnd,
                              QuantLib::Real* out) const;
        void bond_returns(const QuantLib::DatedTimeGrid& grid, const QuantLib::Array& path,
                          QuantLib::Array& out, const PreCalc& c, QuantLib::Time maturity) const;
        /*! Moment matching for a model whose rates stay positive: each point is scaled by
            analytic / average instead of shifted by their difference, so the matched mean is
            the analytic one and no matched rate changes sign. */
        void scaled_momentmatching(QuantLib::Array& path) const;

      private:
        mutable std::vector<GaussianStep> gaussianSteps_;
    };

    /*! Bond prices and rates of a one-factor affine model from a short rate; any other value
        fails with "not support function". */
    QuantLib::Real model_discount(const ProcessValue& pv, QuantLib::Time t);
    QuantLib::Real model_discountBond(const ProcessValue& pv, QuantLib::Time now,
                                      QuantLib::Time maturity, QuantLib::Real rate);
    //! zero rate from now over spot_maturity_t
    QuantLib::Real model_spot(const ProcessValue& pv, QuantLib::Time now,
                              QuantLib::Time spot_maturity_t, QuantLib::Real rate);
    //! forward rate from now + start_t over forward_period_t
    QuantLib::Real model_forward(const ProcessValue& pv, QuantLib::Time now, QuantLib::Time start_t,
                                 QuantLib::Time forward_period_t, QuantLib::Real rate);

} // namespace scenariogenerator

#endif
