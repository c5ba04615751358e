// The interest-rate model base: rate operations, fixings and the pre-calculated swap values.
#ifndef kestrova_sg_process_model_irmodel_hpp
#define kestrova_sg_process_model_irmodel_hpp

#include <ql/errors.hpp>
#include <ql/handle.hpp>
#include <ql/pricingengine.hpp>
#include <ql/shared_ptr.hpp>
#include <ql/termstructures/yieldtermstructure.hpp>
#include <ql/time/businessdayconvention.hpp>
#include <ql/time/calendar.hpp>
#include <ql/time/daycounter.hpp>
#include <ql/time/period.hpp>
#include <qle/termstructures/precalculatedcurve.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/process/model/processmodel.hpp>
#include <string>
#include <vector>

namespace scenariogenerator {

    /*! Per-grid-point coefficients of one maturity rule, built once per generation so that a
        simulation only combines them with the short rate. Copies share the arrays. */
    class PreCalculatedValues_IRModel {
      public:
        typedef QuantLib::ext::shared_ptr<std::vector<double>> shared_array;

        PreCalculatedValues_IRModel() : PreCalculatedValues_IRModel(0, 1) {}
        PreCalculatedValues_IRModel(QuantLib::Size n, QuantLib::Size factors);

        //! ln A(t_i, T_i) in the one-factor family: the rate-independent part of ln P, which
        //! makes spot and forward rates linear in the short rate
        shared_array discount_t_T;
        shared_array A_t_T;
        //! B(t_i, T_i); the first factor's loading for two-factor models
        shared_array B_t_T_x;
        //! the second factor's loading; allocated only for models with more than one factor
        shared_array B_t_T_y;
        //! accrual fraction of a Libor period starting at grid point i
        shared_array frac;
        //! the short-rate volatility at grid time i
        shared_array sigma;

        QuantLib::Size size() const { return A_t_T->size(); }
    };

    /*! Raised by an interest-rate model asked for a rate operation it does not provide; the
        text names the operation and the model type. */
    class UnsupportedRateOperation : public QuantLib::Error {
      public:
        using QuantLib::Error::Error;
    };

    //! Interest-rate model interface used by the rate calculations.
    /*! Every rate operation writes one value per point of `out` from the state path of the
        current simulation. Each operation is computed one way: a preCalculatedValues_
        operation builds the coefficients of the grid (once per generation), the form taking
        them applies them to a path; the form without coefficients does both, so that the two
        give the same bits. A model provides an operation by overriding its two virtual forms;
        the defaults fail naming the operation asked for and the model type. Operations that
        need grid dates (Libor) take the dated grid the system always simulates on. */
    class IR_ProcessModel : public ProcessModel {
      public:
        typedef PreCalculatedValues_IRModel PreCalc;
        typedef std::vector<PreCalc> PreCalcs;

        virtual QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure> model_yieldcurve() const;
        Curves initialCurves() const override { return {{"discount", model_yieldcurve()}}; }

        //! out(i) = -ln P(t_i, t_i + T) / T
        void spot_calc(const QuantLib::DatedTimeGrid& grid, const QuantLib::Array& path,
                       QuantLib::Array& out, QuantLib::Real T) const;
        virtual void spot_calc(const QuantLib::DatedTimeGrid& grid, const QuantLib::Array& path,
                               QuantLib::Array& out, QuantLib::Real T,
                               const PreCalc& coefficients) const;
        virtual PreCalc preCalculatedValues_spot_calc(const QuantLib::DatedTimeGrid& grid,
                                                      QuantLib::Real T) const;

        //! out(i) = ln(P(t_i, t_i + s) / P(t_i, t_i + s + tau)) / tau
        void forward_calc(const QuantLib::DatedTimeGrid& grid, const QuantLib::Array& path,
                          QuantLib::Array& out, QuantLib::Real s, QuantLib::Real tau) const;
        virtual void forward_calc(const QuantLib::DatedTimeGrid& grid, const QuantLib::Array& path,
                                  QuantLib::Array& out, QuantLib::Real s, QuantLib::Real tau,
                                  const PreCalcs& coefficients) const;
        virtual PreCalcs preCalculatedValues_forward_calc(const QuantLib::DatedTimeGrid& grid,
                                                          QuantLib::Real s,
                                                          QuantLib::Real tau) const;

        //! out(i) = P(t_i, t_i + T)
        void discountBond_calc(const QuantLib::DatedTimeGrid& grid, const QuantLib::Array& path,
                               QuantLib::Array& out, QuantLib::Real T) const;
        virtual void discountBond_calc(const QuantLib::DatedTimeGrid& grid,
                                       const QuantLib::Array& path, QuantLib::Array& out,
                                       QuantLib::Real T, const PreCalc& coefficients) const;
        virtual PreCalc preCalculatedValues_discountBond_calc(const QuantLib::DatedTimeGrid& grid,
                                                              QuantLib::Real T) const;

        //! log return over each step of the bond maturing at T; 0 at 0 and after T
        void discountBondReturn_calc(const QuantLib::DatedTimeGrid& grid,
                                     const QuantLib::Array& path, QuantLib::Array& out,
                                     QuantLib::Real T) const;
        virtual void discountBondReturn_calc(const QuantLib::DatedTimeGrid& grid,
                                             const QuantLib::Array& path, QuantLib::Array& out,
                                             QuantLib::Real T, const PreCalc& coefficients) const;
        virtual PreCalc
        preCalculatedValues_discountBondReturn_calc(const QuantLib::DatedTimeGrid& grid,
                                                    QuantLib::Real T) const;

        //! log return over each step of the bond of constant residual maturity T; 0 at 0
        void discountBondReturnConstMaturity_calc(const QuantLib::DatedTimeGrid& grid,
                                                  const QuantLib::Array& path, QuantLib::Array& out,
                                                  QuantLib::Real T) const;
        virtual void discountBondReturnConstMaturity_calc(const QuantLib::DatedTimeGrid& grid,
                                                          const QuantLib::Array& path,
                                                          QuantLib::Array& out, QuantLib::Real T,
                                                          const PreCalc& coefficients) const;
        virtual PreCalc preCalculatedValues_discountBondReturnConstMaturity_calc(
            const QuantLib::DatedTimeGrid& grid, QuantLib::Real T) const;

        //! the fixings first, then the simple forward rate over the index tenor
        virtual void libor_calc(const QuantLib::DatedTimeGrid& grid, const QuantLib::Array& path,
                                QuantLib::Array& out, const QuantLib::Array& fixings,
                                const QuantLib::Period& tenor, const QuantLib::Calendar& calendar,
                                const QuantLib::DayCounter& dayCounter,
                                QuantLib::BusinessDayConvention convention, bool endOfMonth,
                                const PreCalc& coefficients) const;
        void libor_calc(const QuantLib::DatedTimeGrid& grid, const QuantLib::Array& path,
                        QuantLib::Array& out, const QuantLib::Array& fixings,
                        const QuantLib::Period& tenor, const QuantLib::Calendar& calendar,
                        const QuantLib::DayCounter& dayCounter,
                        QuantLib::BusinessDayConvention convention, bool endOfMonth) const;
        virtual PreCalc preCalculatedValues_libor_calc(const QuantLib::DatedTimeGrid& grid,
                                                       const QuantLib::Period& tenor,
                                                       const QuantLib::Calendar& calendar,
                                                       const QuantLib::DayCounter& dayCounter,
                                                       QuantLib::BusinessDayConvention convention,
                                                       bool endOfMonth) const;

        //! the fixings first, then the par rate of the swap starting at each grid point
        virtual void swap_calc(const QuantLib::DatedTimeGrid& grid, const QuantLib::Array& path,
                               QuantLib::Array& out, const QuantLib::Array& fixings,
                               const QuantLib::Period& couponTenor,
                               const QuantLib::Period& maturityTenor,
                               const std::vector<QuantLib::Real>& accruals,
                               const std::vector<QuantLib::Real>& paymentTimes,
                               QuantLib::Real finalTime, const QuantLib::Calendar& calendar,
                               const QuantLib::DayCounter& dayCounter,
                               const PreCalcs& coefficients) const;
        void swap_calc(const QuantLib::DatedTimeGrid& grid, const QuantLib::Array& path,
                       QuantLib::Array& out, const QuantLib::Array& fixings,
                       const QuantLib::Period& couponTenor, const QuantLib::Period& maturityTenor,
                       const std::vector<QuantLib::Real>& accruals,
                       const std::vector<QuantLib::Real>& paymentTimes, QuantLib::Real finalTime,
                       const QuantLib::Calendar& calendar,
                       const QuantLib::DayCounter& dayCounter) const;
        virtual PreCalcs preCalculatedValues_swap_calc(
            const QuantLib::DatedTimeGrid& grid, const QuantLib::Period& couponTenor,
            const QuantLib::Period& maturityTenor, const std::vector<QuantLib::Real>& accruals,
            const std::vector<QuantLib::Real>& paymentTimes, QuantLib::Real finalTime,
            const QuantLib::Calendar& calendar, const QuantLib::DayCounter& dayCounter) const;

        /*! out(0) = 1; out(i + 1) = out(i) times the model's exact discount over the step from
            t_i to t_(i+1) given the states at both ends, E[exp(-integral of r) | both states]
            (no extra draws; unbiased at any step size). The coefficients: record 0 holds per
            step the log of the state-free part (discount_t_T) and the start state's loadings
            (B_t_T_x, B_t_T_y), record 1 the end state's loadings. */
        void discountFactor_calc(const QuantLib::DatedTimeGrid& grid, const QuantLib::Array& path,
                                 QuantLib::Array& out) const;
        virtual void discountFactor_calc(const QuantLib::DatedTimeGrid& grid,
                                         const QuantLib::Array& path, QuantLib::Array& out,
                                         const PreCalcs& coefficients) const;
        virtual PreCalcs
        preCalculatedValues_discountFactor_calc(const QuantLib::DatedTimeGrid& grid) const;

        virtual QuantLib::ext::shared_ptr<QuantLib::PricingEngine> swaption_engine() const;

        /*! Makes the model simulate the integral of its short rate over each step with the
            path, for a deflator or a price drifting on the simulated rate. The model's first
            draw of a step is then its Brownian increment over the step's standard deviation,
            so that a draw correlated with it is correlated with the Brownian motion itself,
            and factors() counts the draws the integral adds. Fails for a model without. */
        virtual void require_step_integrals();
        bool step_integrals_required() const { return integrals_; }
        //! entry i + 1: the integral of the short rate over step i of the current path
        const QuantLib::Array& step_integrals() const { return step_integral_arr_; }
        /*! Makes the model drift under the measure of the currency a price (named `priceModel`,
            of the same run) is quoted in: the quanto drift -rho sigma(t) sigma_X(t), rho the
            run's correlation of the two models. */
        void set_quanto_price(const std::string& priceModel);
        const std::string& quanto_price() const { return quantoPrice_; }
        void link_run(const std::vector<QuantLib::ext::shared_ptr<ProcessModel>>& models,
                      const QuantLib::Matrix& correlation) override;
        void set_array(const QuantLib::DatedTimeGrid& grid) override;

        /*! The coefficients `precalculate` builds, for a caller that asked for `operation`: a
            model that does not provide them fails naming `operation`. */
        template <class Precalculate>
        auto coefficients_for(const std::string& operation, Precalculate precalculate) const
            -> decltype(precalculate()) {
            try {
                return precalculate();
            } catch (const UnsupportedRateOperation&) {
                not_supported(operation);
            }
        }

      protected:
        IR_ProcessModel(const std::string& name, const std::string& model_type);
        std::vector<QuantLib::Array*> draw_arrays() const override;
        /*! per step i, -rho sigma_X(t_i) of the quanto price (to be multiplied by the factor's
            sigma), zero without one */
        std::vector<QuantLib::Real> quanto_drifts(const QuantLib::DatedTimeGrid& grid) const;
        bool integrals_ = false;
        mutable QuantLib::Array step_integral_arr_;
        //! fails with UnsupportedRateOperation naming the operation and the model type
        [[noreturn]] void not_supported(const std::string& operation) const;
        //! points a rate operation writes: the output's, never beyond the path or the grid
        static QuantLib::Size rate_points(const QuantLib::DatedTimeGrid& grid,
                                          const QuantLib::Array& path, const QuantLib::Array& out,
                                          const std::string& pathName = "path");
        //! fixings given for the first points; returns how many were copied
        static QuantLib::Size copy_fixings(const QuantLib::Array& fixings, QuantLib::Array& out);
        /*! before a path: the model's step tables were built on `preparedPoints` grid points,
            which must be this grid's, and the sequence holds the draws of all its factors */
        void check_evolve(const QuantLib::DatedTimeGrid& grid, QuantLib::Size preparedPoints,
                          const std::vector<double>& rnd) const;
        /*! a swap's coefficients: the bond maturing at the final time, then one per payment;
            `bonds(tenor)` gives those of the bonds maturing tenor after each grid time */
        template <class Bonds>
        static PreCalcs swap_coefficients(const std::vector<QuantLib::Real>& accruals,
                                          const std::vector<QuantLib::Real>& paymentTimes,
                                          QuantLib::Real finalTime, Bonds bonds) {
            QL_REQUIRE(paymentTimes.size() >= accruals.size(),
                       "payment times(" << paymentTimes.size() << ") must cover the accruals("
                                        << accruals.size() << ")");
            PreCalcs c;
            c.reserve(accruals.size() + 1);
            c.push_back(bonds(finalTime));
            for (QuantLib::Size k = 0; k < accruals.size(); ++k)
                c.push_back(bonds(paymentTimes[k]));
            return c;
        }
        //! the curve's series the debug list asks for, under the given names
        void append_fitting_series(const QuantLib::DatedTimeGrid& grid,
                                   const QuantLib::PrecalculatedCurve& curve,
                                   const std::string (&names)[3],
                                   std::vector<DebugPrintInfo>& out) const;

      private:
        std::string quantoPrice_;
        // set by link_run: the quanto price of the run and its correlation with this model
        QuantLib::ext::shared_ptr<ProcessModel> runQuanto_;
        QuantLib::Real quantoCorrelation_ = 0.0;
    };

} // namespace scenariogenerator

#endif
