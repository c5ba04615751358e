#ifndef kestrova_sg_process_model_vasicek1f_model_hpp
#define kestrova_sg_process_model_vasicek1f_model_hpp

#include <ql/models/model.hpp>
#include <ql/models/parameter.hpp>
#include <ql/models/shortrate/onefactormodel.hpp>
#include <ql/option.hpp>
#include <sg/process/model/irmodel.hpp>
#include <string>
#include <vector>

namespace scenariogenerator {

    /*! Vasicek short rate dr = k (theta - r) dt + sigma dW with constant parameters, not
        fitted to a curve. The arguments are named "R0", "Speed", "LongTerm" and "Sigma".
        The step is the exact Gaussian transition on coefficients computed from the current
        arguments when the grid is set. */
    class Vasicek1F_Model : public IR_1FactorModel, public QuantLib::OneFactorAffineModel {
      public:
        Vasicek1F_Model(const std::string& name, const std::string& model_type, QuantLib::Real r0,
                        QuantLib::Real k, QuantLib::Real theta, QuantLib::Real sigma);

        QuantLib::Real r0() const { return r0_(0.0); }
        QuantLib::Real speed() const { return k_(0.0); }
        QuantLib::Real longTerm() const { return theta_(0.0); }
        QuantLib::Real volatility() const { return sigma_(0.0); }

        // affine model
        QuantLib::Real A(QuantLib::Time t, QuantLib::Time T) const override;
        QuantLib::Real B(QuantLib::Time t, QuantLib::Time T) const override;
        QuantLib::Real sigma(QuantLib::Time t) const override;
        using QuantLib::OneFactorAffineModel::discountBond;
        QuantLib::Real discountBondOption(QuantLib::Option::Type type, QuantLib::Real strike,
                                          QuantLib::Time maturity,
                                          QuantLib::Time bondMaturity) const override;
        /*! option at \p maturity to exchange \p strike bonds paying at \p bondStart for one
            paying at \p bondMaturity: the forward-start lag of a swaption in Jamshidian's
            decomposition (the bond ratio is monotone in r, so the decomposition holds) */
        QuantLib::Real discountBondOption(QuantLib::Option::Type type, QuantLib::Real strike,
                                          QuantLib::Time maturity, QuantLib::Time bondStart,
                                          QuantLib::Time bondMaturity) const override;
        boost::shared_ptr<ShortRateDynamics> dynamics() const override;

        QuantLib::Real rate(QuantLib::Time t) const;
        QuantLib::Real modelCapPrice() const;
        QuantLib::Real modelSwaptionPrice() const;

        // process model
        boost::shared_ptr<QuantLib::YieldTermStructure> model_yieldcurve() const override;
        void set_timeGrid(const QuantLib::DatedTimeGrid& grid) const override;
        //! r - theta is an OU factor with the model's speed and sigma: its bridge over each step
        PreCalcs
        preCalculatedValues_discountFactor_calc(const QuantLib::DatedTimeGrid& grid) const override;
        void evolve_all(const QuantLib::DatedTimeGrid& grid, const std::vector<double>& rnd,
                        QuantLib::Size nModels, QuantLib::MultiPath& path) const override;
        using IR_1FactorModel::evolve_all;
        //! e^(-k t) r0 + (1 - e^(-k t)) theta, the mean of the short rate
        void analytic_value(QuantLib::Array& out, const QuantLib::DatedTimeGrid& grid,
                            int flag) const override;
        void process_list(std::vector<boost::shared_ptr<QuantLib::StochasticProcess>>& list,
                          QuantLib::Size location, QuantLib::Size randomIndex) override;
        QuantLib::Real value(const QuantLib::MultiPath& path, QuantLib::Size t) const override;
        using QuantLib::CalibratedModel::value;

        const std::vector<QuantLib::Real>& decay() const { return decay_; }
        const std::vector<QuantLib::Real>& stepStdDev() const { return stepStdDev_; }

      protected:
        //! rebuilds the process on the current arguments (called by setParams)
        void generateArguments() override;

      private:
        QuantLib::Parameter& r0_;
        QuantLib::Parameter& k_;
        QuantLib::Parameter& theta_;
        QuantLib::Parameter& sigma_;
        mutable std::vector<QuantLib::Real> decay_, stepStdDev_;
    };

} // namespace scenariogenerator

#endif
