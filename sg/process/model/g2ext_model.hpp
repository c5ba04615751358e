// The extended G2 two-factor Gaussian short-rate model.
#ifndef kestrova_sg_process_model_g2ext_model_hpp
#define kestrova_sg_process_model_g2ext_model_hpp

#include <ql/instruments/swaption.hpp>
#include <ql/models/model.hpp>
#include <ql/models/parameter.hpp>
#include <ql/option.hpp>
#include <ql/time/date.hpp>
#include <qle/models/twofactoraffinemodel.hpp>
#include <qle/processes/g2extprocess.hpp>
#include <sg/process/model/ir2factormodel.hpp>
#include <string>
#include <vector>

namespace scenariogenerator {

    /*! Two-factor Gaussian short rate r = x + y + phi(t), dx = -a x dt + sigma dW1,
        dy = -b y dt + eta dW2, d<W1, W2> = rho dt, with phi fitting the initial curve.
        The simulation is the exact joint transition of (x, y) on coefficients computed once
        per generation from the model's current arguments, so a calibrated model simulates
        with the parameters it prices with. */
    class G2Ext_Model : public IR_2FactorModel,
                        public QuantLib::TwoFactorAffineModel,
                        public QuantLib::TermStructureConsistentModel {
      public:
        class FittingParameter;
        class SwaptionPricingFunction;

        G2Ext_Model(const std::string& name, const std::string& model_type,
                    const QuantLib::Handle<QuantLib::YieldTermStructure>& fittingCurve,
                    QuantLib::Real a, QuantLib::Real sigma, QuantLib::Real b, QuantLib::Real eta,
                    QuantLib::Real rho, std::vector<QuantLib::Date> dates);

        // parameters (constant: read at 0)
        QuantLib::Real a() const { return a_(0.0); }
        QuantLib::Real sigma() const { return sigma_(0.0); }
        QuantLib::Real b() const { return b_(0.0); }
        QuantLib::Real eta() const { return eta_(0.0); }
        QuantLib::Real rho() const { return rho_(0.0); }

        // closed forms
        //! (1 - e^(-k tau)) / k for a speed k and a time span tau
        QuantLib::Real B(QuantLib::Real k, QuantLib::Time tau) const;
        //! variance of the integral of x + y over [t, T]
        QuantLib::Real V(QuantLib::Time t, QuantLib::Time T) const;
        QuantLib::Real A(QuantLib::Time t, QuantLib::Time T) const;
        //! the fitting function phi(t)
        QuantLib::Real phi(QuantLib::Time t) const;
        //! volatility of ln P(T0, T1) seen from 0
        QuantLib::Real sigmaP(QuantLib::Time T0, QuantLib::Time T1) const;

        QuantLib::Real discountBond(QuantLib::Time t, QuantLib::Time T, QuantLib::Real x,
                                    QuantLib::Real y) const override;
        using QuantLib::TwoFactorAffineModel::discountBond;
        QuantLib::DiscountFactor discount(QuantLib::Time t) const override;
        QuantLib::Real discountBondOption(QuantLib::Option::Type type, QuantLib::Real strike,
                                          QuantLib::Time maturity,
                                          QuantLib::Time bondMaturity) const override;
        /*! European swaption by integrating over x the value conditional on x. With a range
            and a number of intervals: the trapezoid rule on range standard deviations of x,
            y at the exercise boundary solved by Brent (QuantLib's G2 form). With both Null:
            converged, the trapezoid step halved and the range widened until the estimated
            error is below 5e-7 relative, y on the boundary by Newton on its convex log-bond
            equation. */
        QuantLib::Real swaption(const QuantLib::Swaption::arguments& arguments,
                                QuantLib::Rate fixedRate, QuantLib::Real range,
                                QuantLib::Size intervals) const override;
        //! tree-based engines cannot use the model
        QuantLib::ext::shared_ptr<ShortRateDynamics> dynamics() const override;

        QuantLib::Real rate(QuantLib::Time t) const;
        QuantLib::Real modelCapPrice() const;
        QuantLib::Real modelSwaptionPrice() const;

        // process model
        QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure> model_yieldcurve() const override;
        void set_timeGrid(const QuantLib::DatedTimeGrid& grid) const override;
        void evolve_all(const QuantLib::DatedTimeGrid& grid, const std::vector<double>& rnd,
                        QuantLib::Size nModels, QuantLib::MultiPath& path) const override;
        using IR_2FactorModel::evolve_all;
        //! removes the sample average of each factor, then rebuilds r
        void momentmatching(QuantLib::Array& arr) const override;
        //! phi(t_i): both factors have mean 0
        void analytic_value(QuantLib::Array& out, const QuantLib::DatedTimeGrid& grid,
                            int flag) const override;
        QuantLib::Real value(const QuantLib::Array& state, QuantLib::Size t,
                             QuantLib::Time time) const override;
        QuantLib::Real value(const QuantLib::MultiPath& path, QuantLib::Size t) const override;
        using QuantLib::CalibratedModel::value;
        std::vector<DebugPrintInfo>
        debug_value_print(const QuantLib::DatedTimeGrid& grid) const override;

        // rate operations (g2ext_model_rates.cpp): bonds from (x, y) of the current simulation;
        // the forms without coefficients build them through the base
        using IR_ProcessModel::spot_calc;
        void spot_calc(const QuantLib::DatedTimeGrid& grid, const QuantLib::Array& path,
                       QuantLib::Array& out, QuantLib::Real T,
                       const PreCalc& coefficients) const override;
        PreCalc preCalculatedValues_spot_calc(const QuantLib::DatedTimeGrid& grid,
                                              QuantLib::Real T) const override;
        using IR_ProcessModel::forward_calc;
        void forward_calc(const QuantLib::DatedTimeGrid& grid, const QuantLib::Array& path,
                          QuantLib::Array& out, QuantLib::Real s, QuantLib::Real tau,
                          const std::vector<PreCalc>& coefficients) const override;
        std::vector<PreCalc> preCalculatedValues_forward_calc(const QuantLib::DatedTimeGrid& grid,
                                                              QuantLib::Real s,
                                                              QuantLib::Real tau) const override;
        using IR_ProcessModel::discountBond_calc;
        void discountBond_calc(const QuantLib::DatedTimeGrid& grid, const QuantLib::Array& path,
                               QuantLib::Array& out, QuantLib::Real T,
                               const PreCalc& coefficients) const override;
        PreCalc preCalculatedValues_discountBond_calc(const QuantLib::DatedTimeGrid& grid,
                                                      QuantLib::Real T) const override;
        using IR_ProcessModel::discountBondReturn_calc;
        void discountBondReturn_calc(const QuantLib::DatedTimeGrid& grid,
                                     const QuantLib::Array& path, QuantLib::Array& out,
                                     QuantLib::Real T, const PreCalc& coefficients) const override;
        PreCalc preCalculatedValues_discountBondReturn_calc(const QuantLib::DatedTimeGrid& grid,
                                                            QuantLib::Real T) const override;
        using IR_ProcessModel::discountBondReturnConstMaturity_calc;
        void discountBondReturnConstMaturity_calc(const QuantLib::DatedTimeGrid& grid,
                                                  const QuantLib::Array& path, QuantLib::Array& out,
                                                  QuantLib::Real T,
                                                  const PreCalc& coefficients) const override;
        PreCalc preCalculatedValues_discountBondReturnConstMaturity_calc(
            const QuantLib::DatedTimeGrid& grid, QuantLib::Real T) const override;
        using IR_ProcessModel::libor_calc;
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
        using IR_ProcessModel::swap_calc;
        void swap_calc(const QuantLib::DatedTimeGrid& grid, const QuantLib::Array& path,
                       QuantLib::Array& out, const QuantLib::Array& fixings,
                       const QuantLib::Period& couponTenor, const QuantLib::Period& maturityTenor,
                       const std::vector<QuantLib::Real>& accruals,
                       const std::vector<QuantLib::Real>& paymentTimes, QuantLib::Real finalTime,
                       const QuantLib::Calendar& calendar, const QuantLib::DayCounter& dayCounter,
                       const std::vector<PreCalc>& coefficients) const override;
        std::vector<PreCalc> preCalculatedValues_swap_calc(
            const QuantLib::DatedTimeGrid& grid, const QuantLib::Period& couponTenor,
            const QuantLib::Period& maturityTenor, const std::vector<QuantLib::Real>& accruals,
            const std::vector<QuantLib::Real>& paymentTimes, QuantLib::Real finalTime,
            const QuantLib::Calendar& calendar,
            const QuantLib::DayCounter& dayCounter) const override;

        /*! Per step, the integral of x + y given both factors at both ends: a Gaussian whose
            mean is linear in the four states and whose variance is fixed, conditioned from
            the joint law of (integral of x, integral of y, x_h, y_h) given the start; the
            integral of phi over the step is the deterministic part. */
        using IR_ProcessModel::discountFactor_calc;
        void discountFactor_calc(const QuantLib::DatedTimeGrid& grid, const QuantLib::Array& path,
                                 QuantLib::Array& out,
                                 const std::vector<PreCalc>& coefficients) const override;
        std::vector<PreCalc>
        preCalculatedValues_discountFactor_calc(const QuantLib::DatedTimeGrid& grid) const override;

        const QuantLib::ext::shared_ptr<QuantLib::G2ExtProcess>& g2_process() const {
            return g2_process_;
        }
        const std::vector<QuantLib::Date>& dates() const { return dates_; }
        const std::vector<QuantLib::Real>& phiGrid() const { return phiGrid_; }
        const std::vector<QuantLib::Real>& decayX() const { return decayX_; }
        const std::vector<QuantLib::Real>& decayY() const { return decayY_; }
        const std::vector<QuantLib::Real>& stdXX() const { return stdXX_; }
        const std::vector<QuantLib::Real>& stdYX() const { return stdYX_; }
        const std::vector<QuantLib::Real>& stdYY() const { return stdYY_; }

      protected:
        //! rebuilds the process on the current arguments (called by setParams)
        void generateArguments() override;

      private:
        //! coefficients of bonds maturing at maturity(t_i): A, B(a, .) and B(b, .)
        template <class Maturity>
        PreCalc bond_coefficients(const QuantLib::DatedTimeGrid& grid, Maturity maturity) const;
        //! the bond price at grid point i of the current simulation
        QuantLib::Real bond(const PreCalc& c, QuantLib::Size i) const;
        QuantLib::ext::shared_ptr<QuantLib::G2ExtProcess> make_process() const;
        static QuantLib::Real convergedIntegral(const SwaptionPricingFunction& function);

        QuantLib::Parameter& a_;
        QuantLib::Parameter& sigma_;
        QuantLib::Parameter& b_;
        QuantLib::Parameter& eta_;
        QuantLib::Parameter& rho_;
        QuantLib::Parameter phi_;
        std::vector<QuantLib::Date> dates_;
        QuantLib::ext::shared_ptr<QuantLib::G2ExtProcess> g2_process_;
        mutable std::vector<QuantLib::Real> phiGrid_, decayX_, decayY_, stdXX_, stdYX_, stdYY_;
    };

    //! phi(t) of the model, read from the model's current arguments.
    class G2Ext_Model::FittingParameter : public QuantLib::TermStructureFittingParameter {
      public:
        FittingParameter(const QuantLib::Handle<QuantLib::YieldTermStructure>& termStructure,
                         const QuantLib::Parameter& a, const QuantLib::Parameter& sigma,
                         const QuantLib::Parameter& b, const QuantLib::Parameter& eta,
                         const QuantLib::Parameter& rho);

      private:
        class Impl;
    };

} // namespace scenariogenerator

#endif
