// The Cox-Ingersoll-Ross one-factor short-rate model.
#ifndef kestrova_sg_process_model_cir1f_model_hpp
#define kestrova_sg_process_model_cir1f_model_hpp

#include <ql/math/optimization/constraint.hpp>
#include <ql/models/parameter.hpp>
#include <ql/option.hpp>
#include <sg/process/model/meanreverting1f_model.hpp>
#include <string>
#include <vector>

namespace scenariogenerator {

    /*! Cox-Ingersoll-Ross short rate dr = k (theta - r) dt + sigma sqrt(r) dW with constant
        parameters, not fitted to a curve; the volatility must satisfy the Feller condition.
        A step is Andersen's quadratic-exponential scheme: it matches the conditional mean and
        variance of the exact transition and never leaves r >= 0, where an Euler step would
        take the root of a negative rate. Its coefficients come from the arguments current
        when the grid is set. */
    class CIR1F_Model : public MeanReverting1F_Model {
      public:
        //! 0 < sigma and sigma^2 < 2 k theta, with k and theta the model's current arguments
        class VolatilityConstraint;

        CIR1F_Model(const std::string& name, const std::string& model_type, QuantLib::Real r0,
                    QuantLib::Real k, QuantLib::Real theta, QuantLib::Real sigma);

        // affine model
        QuantLib::Real A(QuantLib::Time t, QuantLib::Time T) const override;
        QuantLib::Real B(QuantLib::Time t, QuantLib::Time T) const override;
        //! the noncentral chi-square formula for an option on a zero bond, seen from r0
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
        //! scales the path by analytic / average: matched rates stay positive
        void momentmatching(QuantLib::Array& path) const override;

        //! one step of the scheme from r over the grid step i for the normal draw z
        QuantLib::Real step(QuantLib::Size i, QuantLib::Real r, QuantLib::Real z) const override;

      protected:
        //! rebuilds the process on the current arguments (called by setParams)
        void generateArguments() override;
        QuantLib::Size prepared_points() const override { return decay_.size() + 1; }

      private:
        // per step: e^(-k dt), and the conditional variance s^2 = r varR + varC
        mutable std::vector<QuantLib::Real> decay_, varR_, varC_;
    };

    class CIR1F_Model::VolatilityConstraint : public QuantLib::Constraint {
      public:
        VolatilityConstraint(const QuantLib::Parameter& k, const QuantLib::Parameter& theta);

      private:
        class Impl;
    };

} // namespace scenariogenerator

#endif
