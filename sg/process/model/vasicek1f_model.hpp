// The Vasicek one-factor short-rate model.
#ifndef kestrova_sg_process_model_vasicek1f_model_hpp
#define kestrova_sg_process_model_vasicek1f_model_hpp

#include <ql/option.hpp>
#include <sg/process/model/meanreverting1f_model.hpp>
#include <string>
#include <vector>

namespace scenariogenerator {

    /*! Vasicek short rate dr = k (theta - r) dt + sigma dW with constant parameters, not
        fitted to a curve. The arguments are named "R0", "Speed", "LongTerm" and "Sigma".
        The step is the exact Gaussian transition on coefficients computed from the current
        arguments when the grid is set. */
    class Vasicek1F_Model : public MeanReverting1F_Model {
      public:
        Vasicek1F_Model(const std::string& name, const std::string& model_type, QuantLib::Real r0,
                        QuantLib::Real k, QuantLib::Real theta, QuantLib::Real sigma);

        // affine model
        QuantLib::Real A(QuantLib::Time t, QuantLib::Time T) const override;
        QuantLib::Real B(QuantLib::Time t, QuantLib::Time T) const override;
        QuantLib::Real discountBondOption(QuantLib::Option::Type type, QuantLib::Real strike,
                                          QuantLib::Time maturity,
                                          QuantLib::Time bondMaturity) const override;
        /*! option at \p maturity to exchange \p strike bonds paying at \p bondStart for one
            paying at \p bondMaturity: the forward-start lag of a swaption in Jamshidian's
            decomposition (the bond ratio is monotone in r, so the decomposition holds) */
        QuantLib::Real discountBondOption(QuantLib::Option::Type type, QuantLib::Real strike,
                                          QuantLib::Time maturity, QuantLib::Time bondStart,
                                          QuantLib::Time bondMaturity) const override;

        // process model
        void set_timeGrid(const QuantLib::DatedTimeGrid& grid) const override;
        //! r - theta is an OU factor with the model's speed and sigma: its bridge over each step
        PreCalcs
        preCalculatedValues_discountFactor_calc(const QuantLib::DatedTimeGrid& grid) const override;

        const std::vector<QuantLib::Real>& decay() const { return decay_; }
        const std::vector<QuantLib::Real>& stepStdDev() const { return stepStdDev_; }

      protected:
        //! rebuilds the process on the current arguments (called by setParams)
        void generateArguments() override;
        QuantLib::Size prepared_points() const override { return decay_.size(); }
        //! the exact Gaussian transition
        QuantLib::Real step(QuantLib::Size i, QuantLib::Real r, QuantLib::Real z) const override {
            return stepTheta_ + (r - stepTheta_) * decay_[i] + stepStdDev_[i] * z;
        }

      private:
        mutable std::vector<QuantLib::Real> decay_, stepStdDev_;
        //! theta when the grid was set
        mutable QuantLib::Real stepTheta_ = 0.0;
    };

} // namespace scenariogenerator

#endif
