#ifndef kestrova_equitymodels_i
#define kestrova_equitymodels_i

%include "common.i"
%include "processvalue.i"
%include "yieldcurves.i"
%include "volatility.i"

%{
#include <sg/process/model/equitymodels.hpp>
#include <ql/quotes/simplequote.hpp>

namespace scenariogenerator {

    inline QuantLib::Handle<QuantLib::YieldTermStructure>
    kestrova_requiredCurve(const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& c,
                           const char* what, const std::string& name) {
        QL_REQUIRE(c, what << " of model " << name << " is null");
        return QuantLib::Handle<QuantLib::YieldTermStructure>(c);
    }
}
%}

%shared_ptr(scenariogenerator::GeneralizedBlackScholes_Model)
%shared_ptr(scenariogenerator::GBMConst_Model)
%shared_ptr(scenariogenerator::Heston_Model)
%shared_ptr(scenariogenerator::GarmanKohlagen_Model)

namespace scenariogenerator {

    %feature("docstring") GeneralizedBlackScholes_Model "Equity price under geometric Brownian motion on curves and a volatility structure.

core_GBMModel(name, x0, rfCurve, divCurve, volTs, rateModel=None): spot x0, risk-free and
dividend yield curves, Black volatility structure volTs. With rateModel, an interest-rate
model of the same run placed before it, the price drifts at that model's simulated short
rate less the dividend curve's rate, correlated with the rate's Brownian motion through the
run's correlation; the rate model then also simulates the integral of its rate (see
core_DeflatorCalc).";
    %rename(core_GBMModel) GeneralizedBlackScholes_Model;
    class GeneralizedBlackScholes_Model : public ProcessModel {
      public:
        %extend {
            GeneralizedBlackScholes_Model(
                const std::string& name, QuantLib::Real x0,
                const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& rfCurve,
                const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& divCurve,
                const QuantLib::ext::shared_ptr<QuantLib::BlackVolTermStructure>& volTs,
                const QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>& rateModel =
                    QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>()) {
                return new scenariogenerator::GeneralizedBlackScholes_Model(
                    name, "GBM", x0, divCurve, rfCurve, volTs, rateModel);
            }
        }
        QuantLib::Real x0() const;
    };

    %feature("docstring") GBMConst_Model "Equity price under geometric Brownian motion with constant inputs.

core_GBMConstModel(name, x0, rf, div, vol): spot x0, risk-free and dividend rates rf and
div (decimal, annually compounded, flat) and volatility vol (decimal, per year).";
    %rename(core_GBMConstModel) GBMConst_Model;
    class GBMConst_Model : public ProcessModel {
      public:
        GBMConst_Model(const std::string& name, QuantLib::Real x0, QuantLib::Real rf,
                       QuantLib::Real div, QuantLib::Real vol);
        QuantLib::Real x0() const;
        QuantLib::Real rf() const;
        QuantLib::Real div() const;
        QuantLib::Real vol() const;
    };

    %feature("docstring") Heston_Model "Equity price under the Heston stochastic-volatility model (two factors).

core_HestonModel(name, x0, rfCurve, divCurve, v0, volRevertingSpeed, longTermVol, volOfVol,
rho, rateModel=None): spot x0, initial variance v0, mean reversion speed kappa, long-term
variance theta, volatility of variance sigma and price/variance correlation rho. With
rateModel, the price drifts at that model's simulated short rate less the dividend curve's
rate (as core_GBMModel); the run's correlation applies to the price's own draw, the part of
its Brownian motion independent of the variance.";
    %rename(core_HestonModel) Heston_Model;
    class Heston_Model : public ProcessModel {
      public:
        %extend {
            Heston_Model(const std::string& name, QuantLib::Real x0,
                         const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& rfCurve,
                         const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& divCurve,
                         QuantLib::Real v0, QuantLib::Real volRevertingSpeed,
                         QuantLib::Real longTermVol, QuantLib::Real volOfVol, QuantLib::Real rho,
                         const QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>& rateModel =
                             QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>()) {
                return new scenariogenerator::Heston_Model(
                    name, "Heston",
                    QuantLib::Handle<QuantLib::Quote>(
                        QuantLib::ext::make_shared<QuantLib::SimpleQuote>(x0)),
                    scenariogenerator::kestrova_requiredCurve(rfCurve, "risk-free curve", name),
                    scenariogenerator::kestrova_requiredCurve(divCurve, "dividend curve", name),
                    v0, volRevertingSpeed, longTermVol, volOfVol, rho, rateModel);
            }
            QuantLib::Real volRevertingSpeed() const { return self->kappa(); }
            QuantLib::Real longTermVol() const { return self->theta(); }
            QuantLib::Real volOfVol() const { return self->sigma(); }
        }
        QuantLib::Real x0() const;
        QuantLib::Real v0() const;
        QuantLib::Real rho() const;
    };

    %feature("docstring") GarmanKohlagen_Model "An exchange rate under Garman-Kohlhagen: domestic units per foreign unit.

core_GKModel(name, x0, foreignCurve, domesticCurve, volTs, domesticRateModel=None,
foreignRateModel=None): spot x0, the two currencies' curves and the Black volatility
structure volTs (model type \"GK\"). The rate drifts at the domestic rate less the foreign
one: each the curve's, or the simulated short rate of the given interest-rate model of the
same run (placed before it). A foreign rate model that drives the rate is simulated under the
domestic measure, with the quanto drift -rho sigma_f(t) sigma_X(t) (rho the run's correlation
of the two models; the volatility must depend on time only), so that the foreign bank
account and bonds are martingales in domestic terms under the domestic deflator.";
    %rename(core_GKModel) GarmanKohlagen_Model;
    class GarmanKohlagen_Model : public ProcessModel {
      public:
        %extend {
            GarmanKohlagen_Model(
                const std::string& name, QuantLib::Real x0,
                const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& foreignCurve,
                const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& domesticCurve,
                const QuantLib::ext::shared_ptr<QuantLib::BlackVolTermStructure>& volTs,
                const QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>& domesticRateModel =
                    QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>(),
                const QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>& foreignRateModel =
                    QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>()) {
                QL_REQUIRE(volTs, "volatility of model " << name << " is null");
                return new scenariogenerator::GarmanKohlagen_Model(
                    name, "GK",
                    QuantLib::Handle<QuantLib::Quote>(
                        QuantLib::ext::make_shared<QuantLib::SimpleQuote>(x0)),
                    scenariogenerator::kestrova_requiredCurve(foreignCurve, "foreign curve", name),
                    scenariogenerator::kestrova_requiredCurve(domesticCurve, "domestic curve",
                                                              name),
                    QuantLib::Handle<QuantLib::BlackVolTermStructure>(volTs), domesticRateModel,
                    foreignRateModel);
            }
        }
        QuantLib::Real x0() const;
    };

}

#endif
