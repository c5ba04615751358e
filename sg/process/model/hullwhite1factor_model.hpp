// The Hull-White one-factor short-rate model fitted to a curve.
#ifndef kestrova_sg_process_model_hullwhite1factor_model_hpp
#define kestrova_sg_process_model_hullwhite1factor_model_hpp

#include <ql/models/model.hpp>
#include <ql/models/parameter.hpp>
#include <ql/models/shortrate/onefactormodel.hpp>
#include <ql/option.hpp>
#include <ql/time/date.hpp>
#include <qle/processes/hullwhite1factorprocess.hpp>
#include <sg/process/model/ir1factormodel.hpp>
#include <string>
#include <vector>

namespace scenariogenerator {

    /*! Hull-White short rate fitted to a curve, with piecewise-constant a(t) and sigma(t).
        The simulation step is the exact transition of the Gaussian factor on coefficients
        computed once per generation, so a step is one multiply-add chain. */
    class HullWhite1Factor_Model : public IR_1FactorModel,
                                   public QuantLib::OneFactorAffineModel,
                                   public QuantLib::TermStructureConsistentModel {
      public:
        HullWhite1Factor_Model(const std::string& name, const std::string& model_type,
                               const QuantLib::Handle<QuantLib::YieldTermStructure>& fittingCurve,
                               const QuantLib::Parameter& alpha, const QuantLib::Parameter& sigma,
                               std::vector<QuantLib::Date> dates);

        // affine model
        QuantLib::Real A(QuantLib::Time t, QuantLib::Time T) const override;
        QuantLib::Real B(QuantLib::Time t, QuantLib::Time T) const override;
        QuantLib::Real sigma(QuantLib::Time t) const override;
        QuantLib::DiscountFactor discount(QuantLib::Time t) const override;
        using QuantLib::OneFactorAffineModel::discountBond;
        QuantLib::Real discountBondOption(QuantLib::Option::Type type, QuantLib::Real strike,
                                          QuantLib::Time maturity,
                                          QuantLib::Time bondMaturity) const override;
        /*! option at \p maturity on the bond from \p bondStart to \p bondMaturity (Jamshidian's
            swaption legs start after the exercise); a and sigma are read at \p maturity */
        QuantLib::Real discountBondOption(QuantLib::Option::Type type, QuantLib::Real strike,
                                          QuantLib::Time maturity, QuantLib::Time bondStart,
                                          QuantLib::Time bondMaturity) const override;
        //! tree-based engines cannot use the model
        QuantLib::ext::shared_ptr<ShortRateDynamics> dynamics() const override;

        /*! per step, r = alpha + x with x the Gaussian factor: the integral of alpha from the
            curve's discounts plus the convexity term, and the factor's bridge */
        PreCalcs
        preCalculatedValues_discountFactor_calc(const QuantLib::DatedTimeGrid& grid) const override;

        QuantLib::Real rate(QuantLib::Time t) const;
        QuantLib::Real modelCapPrice() const;
        QuantLib::Real modelSwaptionPrice() const;

        // process model
        QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure> model_yieldcurve() const override;
        void set_timeGrid(const QuantLib::DatedTimeGrid& grid) const override;
        //! alpha(t_i), the mean of the short rate
        void analytic_value(QuantLib::Array& out, const QuantLib::DatedTimeGrid& grid,
                            int flag) const override;
        std::vector<DebugPrintInfo>
        debug_value_print(const QuantLib::DatedTimeGrid& grid) const override;
        using IR_1FactorModel::value;
        using QuantLib::CalibratedModel::value;
        void save_calibrated_parameter(const std::string& filename) const override {}

        const QuantLib::Parameter& alphaParameter() const { return a_; }
        const QuantLib::Parameter& sigmaParameter() const { return sigma_; }
        const QuantLib::ext::shared_ptr<QuantLib::HullWhite1FactorProcess>& hw_process() const {
            return hw_process_;
        }
        QuantLib::Real r0() const { return r0_; }
        const std::vector<QuantLib::Date>& dates() const { return dates_; }
        const std::vector<QuantLib::Real>& decay() const { return decay_; }
        const std::vector<QuantLib::Real>& shift() const { return shift_; }
        const std::vector<QuantLib::Real>& stepStdDev() const { return stepStdDev_; }

      protected:
        //! rebuilds the process on the current arguments (called by setParams)
        void generateArguments() override;
        bool gaussian() const override { return true; }
        //! r = alpha + x: the factor's exact steps with the integral of alpha over each
        std::vector<GaussianStep>
        gaussian_steps(const QuantLib::DatedTimeGrid& grid) const override;
        QuantLib::Size prepared_points() const override { return decay_.size(); }
        QuantLib::Real initial_state() const override { return r0_; }
        //! the exact transition of the Gaussian factor on the coefficients of the grid
        QuantLib::Real step(QuantLib::Size i, QuantLib::Real r, QuantLib::Real z) const override {
            return decay_[i] * r + shift_[i] + stepStdDev_[i] * z;
        }

      private:
        /*! integral of alpha over each step of the grid: ln(P(t_i) / P(t_i+1)) plus half the
            step's increment of the variance of the integral of x as simulated, so that the
            mean exact discount is the curve's at every grid point */
        std::vector<QuantLib::Real> alpha_integrals(const QuantLib::DatedTimeGrid& grid) const;

        QuantLib::Real r0_;
        QuantLib::Parameter& a_;
        QuantLib::Parameter& sigma_;
        std::vector<QuantLib::Date> dates_;
        QuantLib::ext::shared_ptr<QuantLib::HullWhite1FactorProcess> hw_process_;
        mutable std::vector<QuantLib::Real> decay_, shift_, stepStdDev_;
    };

} // namespace scenariogenerator

#endif
