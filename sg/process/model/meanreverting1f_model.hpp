// The base of the constant-parameter mean-reverting short rates, Vasicek and CIR.
#ifndef kestrova_sg_process_model_meanreverting1f_model_hpp
#define kestrova_sg_process_model_meanreverting1f_model_hpp

#include <ql/models/model.hpp>
#include <ql/models/parameter.hpp>
#include <ql/models/shortrate/onefactormodel.hpp>
#include <sg/process/model/ir1factormodel.hpp>
#include <string>

namespace scenariogenerator {

    /*! A short rate reverting at speed k to theta with volatility parameter sigma, from r0,
        with constant parameters and no fitting curve: the arguments r0, k, theta and sigma
        in this order. Its mean is the Ornstein-Uhlenbeck mean and its curve the one its bond
        prices give. */
    class MeanReverting1F_Model : public IR_1FactorModel, public QuantLib::OneFactorAffineModel {
      public:
        QuantLib::Real r0() const { return r0_(0.0); }
        QuantLib::Real speed() const { return k_(0.0); }
        QuantLib::Real longTerm() const { return theta_(0.0); }
        QuantLib::Real volatility() const { return sigma_(0.0); }

        QuantLib::Real sigma(QuantLib::Time t) const override;
        using QuantLib::OneFactorAffineModel::discountBond;
        //! tree-based engines cannot use the model
        QuantLib::ext::shared_ptr<ShortRateDynamics> dynamics() const override;

        QuantLib::Real rate(QuantLib::Time t) const;
        QuantLib::Real modelCapPrice() const;
        QuantLib::Real modelSwaptionPrice() const;

        //! the curve of the model's bond prices from r0
        QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure> model_yieldcurve() const override;
        //! e^(-k t) r0 + (1 - e^(-k t)) theta, the mean of the short rate
        void analytic_value(QuantLib::Array& out, const QuantLib::DatedTimeGrid& grid,
                            int flag) const override;
        using IR_1FactorModel::value;
        using QuantLib::CalibratedModel::value;

      protected:
        MeanReverting1F_Model(const std::string& name, const std::string& model_type);
        QuantLib::Real initial_state() const override { return r0(); }

        QuantLib::Parameter& r0_;
        QuantLib::Parameter& k_;
        QuantLib::Parameter& theta_;
        QuantLib::Parameter& sigma_;
    };

} // namespace scenariogenerator

#endif
