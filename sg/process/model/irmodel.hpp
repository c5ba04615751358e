#ifndef kestrova_sg_process_model_irmodel_hpp
#define kestrova_sg_process_model_irmodel_hpp

#include <boost/shared_ptr.hpp>
#include <ql/errors.hpp>
#include <ql/handle.hpp>
#include <ql/models/shortrate/onefactormodel.hpp>
#include <ql/pricingengine.hpp>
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
        typedef boost::shared_ptr<std::vector<double>> shared_array;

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

        virtual boost::shared_ptr<QuantLib::YieldTermStructure> model_yieldcurve() const;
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

        virtual boost::shared_ptr<QuantLib::PricingEngine> swaption_engine() const;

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
        //! fails with UnsupportedRateOperation naming the operation and the model type
        [[noreturn]] void not_supported(const std::string& operation) const;
        //! points a rate operation writes: the output's, never beyond the path or the grid
        static QuantLib::Size rate_points(const QuantLib::DatedTimeGrid& grid,
                                          const QuantLib::Array& path, const QuantLib::Array& out,
                                          const std::string& pathName = "path");
        //! fixings given for the first points; returns how many were copied
        static QuantLib::Size copy_fixings(const QuantLib::Array& fixings, QuantLib::Array& out);
    };

    /*! One-factor affine models: every rate operation from A(t, T), B(t, T) and sigma(t),
        evaluated in the coefficient builders; applying them is linear in the short rate
        or one exponential per point and bond. */
    class IR_1FactorModel : public IR_ProcessModel {
      public:
        QuantLib::Size factors() const override { return 1; }
        void set_timeGrid(const QuantLib::DatedTimeGrid& grid) const override {}
        //! the generic one-factor path through the process's indexed evolve
        void evolve_all(const QuantLib::DatedTimeGrid& grid, const std::vector<double>& rnd,
                        QuantLib::Size nModels, QuantLib::MultiPath& path) const override;
        using ProcessModel::evolve_all;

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
        boost::shared_ptr<QuantLib::YieldTermStructure>
        build_model_yieldcurve(const QuantLib::OneFactorAffineModel& model) const;
        //! the model's own diagnostics, then FITTINGSPOT, FITTINGFORWARD, FITTINGDISCOUNT
        std::vector<DebugPrintInfo>
        debug_value_print_termstructure(const QuantLib::DatedTimeGrid& grid,
                                        const QuantLib::PrecalculatedCurve& curve) const;

      protected:
        IR_1FactorModel(const std::string& name, const std::string& model_type);
        //! the coefficients of bonds maturing at maturity(i, t_i), A, ln A and B
        template <class Maturity>
        PreCalc bond_coefficients(const QuantLib::DatedTimeGrid& grid, Maturity maturity) const;
        /*! Moment matching for a model whose rates stay positive: each point is scaled by
            analytic / average instead of shifted by their difference, so the matched mean is
            the analytic one and no matched rate changes sign. */
        void scaled_momentmatching(QuantLib::Array& path) const;
    };

    //! Two-factor models: per-factor paths, accumulations and averages.
    class IR_2FactorModel : public IR_ProcessModel {
      public:
        QuantLib::Size factors() const override { return 2; }
        void set_array(const QuantLib::DatedTimeGrid& grid) override;
        void accumulate_current_path_arr() const override;
        void calculate_factor_aver_path_arr() const override;
        //! factor 1 is x, factor 2 is y, anything else the model's own path
        const QuantLib::Array& accumulated_path_arr(QuantLib::Size factor) const override;
        const QuantLib::Array& aver_path_arr(QuantLib::Size factor) const override;
        void set_aver_path_arr(QuantLib::Size factor, const QuantLib::Array& arr) const override;
        //! the model's path, then x, then y
        QuantLib::Array current_factor_arr() const override;
        //! the generic two-factor path through the process's indexed evolve
        void evolve_all(const QuantLib::DatedTimeGrid& grid, const std::vector<double>& rnd,
                        QuantLib::Size nModels, QuantLib::MultiPath& path) const override;
        using ProcessModel::evolve_all;

        //! maps a process state (x, y) at grid index t and time to the path value
        virtual QuantLib::Real value(const QuantLib::Array& state, QuantLib::Size t,
                                     QuantLib::Time time) const;
        using ProcessModel::value;

        //! FittingSpot, FittingForward, FittingDiscount (no process-model entries)
        std::vector<DebugPrintInfo>
        debug_value_print_termstructure(const QuantLib::DatedTimeGrid& grid,
                                        const QuantLib::PrecalculatedCurve& curve) const;

        const QuantLib::Array& x_path_arr() const { return x_path_arr_; }
        const QuantLib::Array& y_path_arr() const { return y_path_arr_; }
        const QuantLib::Array& random_arr2() const { return random_arr2_; }

      protected:
        IR_2FactorModel(const std::string& name, const std::string& model_type);
        std::vector<QuantLib::Array*> draw_arrays() const override;
        mutable QuantLib::Array x_path_arr_, y_path_arr_;
        mutable QuantLib::Array x_accumulated_path_arr_, y_accumulated_path_arr_;
        mutable QuantLib::Array x_aver_path_arr_, y_aver_path_arr_;
        mutable QuantLib::Array random_arr2_;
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
