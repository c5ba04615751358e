// The Black-Karasinski one-factor short-rate model.
#ifndef kestrova_sg_process_model_bk1f_model_hpp
#define kestrova_sg_process_model_bk1f_model_hpp

#include <ql/models/model.hpp>
#include <ql/models/parameter.hpp>
#include <ql/models/shortrate/onefactormodel.hpp>
#include <ql/option.hpp>
#include <ql/time/date.hpp>
#include <qle/processes/bk1factorprocess.hpp>
#include <sg/process/model/ir1factormodel.hpp>
#include <string>
#include <vector>

namespace scenariogenerator {

    /*! Black-Karasinski short rate d ln r = (theta(t) - a(t) ln r) dt + sigma(t) dW, fitted to
        a curve on each simulation grid with QuantLib's trinomial tree: ln r = x + phi(t) with
        x an Ornstein-Uhlenbeck factor from 0 and phi(t_i) solved so that the tree reprices
        P(0, t_(i+1)). A step is the exact transition of x, so rates stay positive and the
        mean of ln r(t_i) is phi(t_i). The model has no affine bond price: A fails. */
    class BK1F_Model : public IR_1FactorModel,
                       public QuantLib::OneFactorAffineModel,
                       public QuantLib::TermStructureConsistentModel {
      public:
        class Dynamics;
        class Helper;

        BK1F_Model(const std::string& name, const std::string& model_type,
                   const QuantLib::Handle<QuantLib::YieldTermStructure>& fittingCurve,
                   const QuantLib::Parameter& alpha, const QuantLib::Parameter& sigma,
                   bool forwardMeasure, std::vector<QuantLib::Date> dates);

        // affine model
        QuantLib::Real A(QuantLib::Time t, QuantLib::Time T) const override;
        QuantLib::Real B(QuantLib::Time t, QuantLib::Time T) const override;
        QuantLib::Real sigma(QuantLib::Time t) const override;
        QuantLib::DiscountFactor discount(QuantLib::Time t) const override;
        using QuantLib::OneFactorAffineModel::discountBond;
        //! fails: the short rate is lognormal, there is no Gaussian bond-option formula
        QuantLib::Real discountBondOption(QuantLib::Option::Type type, QuantLib::Real strike,
                                          QuantLib::Time maturity,
                                          QuantLib::Time bondMaturity) const override;
        QuantLib::ext::shared_ptr<ShortRateDynamics> dynamics() const override;

        QuantLib::Real rate(QuantLib::Time t) const;
        QuantLib::Real modelCapPrice() const;
        QuantLib::Real modelSwaptionPrice() const;

        // process model
        QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure> model_yieldcurve() const override;
        //! fits phi and theta on the grid and precomputes the steps
        void set_timeGrid(const QuantLib::DatedTimeGrid& grid) const override;
        //! the mean of the lognormal short rate at each grid point
        void analytic_value(QuantLib::Array& out, const QuantLib::DatedTimeGrid& grid,
                            int flag) const override;
        //! scales the path by analytic / average: matched rates stay positive
        void momentmatching(QuantLib::Array& path) const override;
        std::vector<DebugPrintInfo>
        debug_value_print(const QuantLib::DatedTimeGrid& grid) const override;
        using IR_1FactorModel::value;
        using QuantLib::CalibratedModel::value;

        const QuantLib::Parameter& alphaParameter() const { return a_; }
        const QuantLib::Parameter& sigmaParameter() const { return sigma_; }
        const QuantLib::ext::shared_ptr<QuantLib::BK1FactorProcess>& bk_process() const {
            return bk_process_;
        }
        const std::vector<QuantLib::Date>& dates() const { return dates_; }
        bool forwardMeasure() const { return forwardMeasure_; }
        //! ln r0, then phi at each grid time but the last, then the last solution again
        const std::vector<QuantLib::Real>& phi() const { return phi_; }
        //! the drift of ln r per step; the last entry repeats the one before
        const std::vector<QuantLib::Real>& theta() const { return theta_; }

      protected:
        //! rebuilds the process on the current arguments (called by setParams)
        void generateArguments() override;
        QuantLib::Size prepared_points() const override { return decay_.size() + 1; }
        //! the state is ln r, from its fitted mean at 0
        QuantLib::Real initial_state() const override { return phiAt(0); }
        //! the exact transition of ln r
        QuantLib::Real step(QuantLib::Size i, QuantLib::Real lnr, QuantLib::Real z) const override {
            return decay_[i] * lnr + shift_[i] + stepStdDev_[i] * z;
        }
        void to_rates(QuantLib::Real* first, QuantLib::Real* last) const override;
        /*! the left-point rule: the rate is fitted on a tree that discounts each step at its
            start rate, so the left-point sum of the simulated rates gives back the curve */
        QuantLib::Real end_weight() const override { return 0.0; }

      private:
        void fit(const QuantLib::DatedTimeGrid& grid) const;
        //! phi(t_i) for grid point i
        QuantLib::Real phiAt(QuantLib::Size i) const { return phi_[i + 1]; }

        QuantLib::Parameter& a_;
        QuantLib::Parameter& sigma_;
        bool forwardMeasure_;
        std::vector<QuantLib::Date> dates_;
        QuantLib::ext::shared_ptr<QuantLib::BK1FactorProcess> bk_process_;
        mutable std::vector<QuantLib::Real> phi_, theta_;
        //! what the last fit depended on: grid times, arguments, curve discounts on the grid
        mutable std::vector<QuantLib::Real> fitKey_;
        // per step: e^(-a dt), phi(t_(i+1)) - e^(-a dt) phi(t_i), the standard deviation of x
        mutable std::vector<QuantLib::Real> decay_, shift_, stepStdDev_;
    };

} // namespace scenariogenerator

#endif
