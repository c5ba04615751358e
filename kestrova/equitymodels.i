#ifndef kestrova_equitymodels_i
#define kestrova_equitymodels_i

%include "common.i"
%include "processvalue.i"
%include "yieldcurves.i"
%include "volatility.i"

%{
#include <sg/process/model/equitymodels.hpp>
#include <sg/process/model/processmodelfactory.hpp>
#include <ql/termstructures/yield/zerocurve.hpp>

namespace scenariogenerator {

    // The Python model classes: each is the model its factory function builds.

    class core_GBMModel : public GeneralizedBlackScholes_Model {
      public:
        core_GBMModel(const std::string& name, QuantLib::Real x0,
                      const boost::shared_ptr<QuantLib::YieldTermStructure>& rfCurve,
                      const boost::shared_ptr<QuantLib::YieldTermStructure>& divCurve,
                      const boost::shared_ptr<QuantLib::BlackVolTermStructure>& volTs)
        : GeneralizedBlackScholes_Model(name, "GBM", x0, divCurve, rfCurve, volTs) {}
    };

    class core_GBMConstModel : public GeneralizedBlackScholes_Model {
      public:
        core_GBMConstModel(const std::string& name, QuantLib::Real x0, QuantLib::Real rf,
                           QuantLib::Real div, QuantLib::Real vol)
        : core_GBMConstModel(name, x0, ProcessModelFactory::gbm_const_inputs(rf, div, vol)) {
            rf_ = rf;
            div_ = div;
            vol_ = vol;
        }
        // The zero rates at time 0 of the flat annually compounded curves and the constant
        // volatility are the constructor's inputs; they are returned as given rather than
        // recovered from the curves, which would only return them up to rounding.
        QuantLib::Real rf() const { return rf_; }
        QuantLib::Real div() const { return div_; }
        QuantLib::Real vol() const { return vol_; }

      private:
        core_GBMConstModel(const std::string& name, QuantLib::Real x0,
                           const ConstantGbmInputs& in)
        : GeneralizedBlackScholes_Model(name, "GBMCONST", x0, in.dividend, in.riskFree,
                                        in.volatility) {}
        QuantLib::Real rf_, div_, vol_;
    };

    class core_HestonModel : public Heston_Model {
      public:
        core_HestonModel(const std::string& name, QuantLib::Real x0,
                         const boost::shared_ptr<QuantLib::YieldTermStructure>& rfCurve,
                         const boost::shared_ptr<QuantLib::YieldTermStructure>& divCurve,
                         QuantLib::Real v0, QuantLib::Real volRevertingSpeed,
                         QuantLib::Real longTermVol, QuantLib::Real volOfVol, QuantLib::Real rho)
        : Heston_Model(name, "Heston", quote(x0), checked(rfCurve, "risk-free curve", name),
                       checked(divCurve, "dividend curve", name), v0, volRevertingSpeed,
                       longTermVol, volOfVol, rho) {}

      private:
        static QuantLib::Handle<QuantLib::Quote> quote(QuantLib::Real x) {
            return QuantLib::Handle<QuantLib::Quote>(boost::make_shared<QuantLib::SimpleQuote>(x));
        }
        static QuantLib::Handle<QuantLib::YieldTermStructure>
        checked(const boost::shared_ptr<QuantLib::YieldTermStructure>& c, const char* what,
                const std::string& name) {
            QL_REQUIRE(c, what << " of model " << name << " is null");
            return QuantLib::Handle<QuantLib::YieldTermStructure>(c);
        }
    };

}
%}

%shared_ptr(scenariogenerator::core_GBMModel)
%shared_ptr(scenariogenerator::core_GBMConstModel)
%shared_ptr(scenariogenerator::core_HestonModel)

namespace scenariogenerator {

    class core_GBMModel : public ProcessModel {
      public:
        core_GBMModel(const std::string& name, QuantLib::Real x0,
                      const boost::shared_ptr<QuantLib::YieldTermStructure>& rfCurve,
                      const boost::shared_ptr<QuantLib::YieldTermStructure>& divCurve,
                      const boost::shared_ptr<QuantLib::BlackVolTermStructure>& volTs);
        QuantLib::Real x0() const;
    };

    class core_GBMConstModel : public ProcessModel {
      public:
        core_GBMConstModel(const std::string& name, QuantLib::Real x0, QuantLib::Real rf, QuantLib::Real div, QuantLib::Real vol);
        QuantLib::Real x0() const;
        QuantLib::Real rf() const;
        QuantLib::Real div() const;
        QuantLib::Real vol() const;
    };

    class core_HestonModel : public ProcessModel {
      public:
        core_HestonModel(const std::string& name, QuantLib::Real x0,
                         const boost::shared_ptr<QuantLib::YieldTermStructure>& rfCurve,
                         const boost::shared_ptr<QuantLib::YieldTermStructure>& divCurve,
                         QuantLib::Real v0, QuantLib::Real volRevertingSpeed, QuantLib::Real longTermVol, QuantLib::Real volOfVol,
                         QuantLib::Real rho);
        QuantLib::Real x0() const;
        QuantLib::Real v0() const;
        QuantLib::Real rho() const;
        %extend {
            QuantLib::Real volRevertingSpeed() const { return self->kappa(); }
            QuantLib::Real longTermVol() const { return self->theta(); }
            QuantLib::Real volOfVol() const { return self->sigma(); }
        }
    };

}

#endif
