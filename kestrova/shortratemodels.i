#ifndef kestrova_shortratemodels_i
#define kestrova_shortratemodels_i

%include "common.i"
%include "vectors.i"
%include "linearalgebra.i"
%include "processvalue.i"
%include "yieldcurves.i"

%{
#include <qle/models/piecewiseconstantparameter2.hpp>
#include <sg/process/model/hullwhite1factor_model.hpp>

namespace scenariogenerator {
    inline std::vector<double> kestrova_parameterValues(const QuantLib::Parameter& p) {
        return std::vector<double>(p.params().begin(), p.params().end());
    }
}
%}

namespace QuantLib {

    // QuantLib's model argument; a value, copied into the models that use it.
    class Parameter {
      public:
        Parameter();
        const Array& params() const;
        void setParam(Size i, QuantLib::Real x);
        Size size() const;
        %extend {
            QuantLib::Real __call__(Time t) const { return (*self)(t); }
        }
    };

    // Times and tenors are told apart by the lists' element typechecks.
    %warnfilter(509) PiecewiseConstantParameter2::PiecewiseConstantParameter2;
    %feature("docstring") PiecewiseConstantParameter2 "A piecewise-constant, time-dependent model parameter.

core_DeterministicParameter(times, values, fixParameters=[]): values[i] holds up to
times[i] (year fractions; the last value holds after the last time);
core_DeterministicParameter(tenors, values, fixParameters=[]) takes the times as tenors
(\"1Y\", \"5Y\"). fixParameters marks the values a calibration keeps. Example:
core_DeterministicParameter([1.0], [0.05]) is 0.05 at all times.";
    %rename(core_DeterministicParameter) PiecewiseConstantParameter2;
    class PiecewiseConstantParameter2 : public Parameter {
      public:
        PiecewiseConstantParameter2(const std::vector<double>& times,
                                    const std::vector<double>& values,
                                    const std::vector<bool>& fixParameters = std::vector<bool>());
        PiecewiseConstantParameter2(const std::vector<std::string>& tenors,
                                    const std::vector<double>& values,
                                    const std::vector<bool>& fixParameters = std::vector<bool>());
        QuantLib::Real avg(Time t) const;
        %extend {
            std::vector<double> times() const { return QuantLib::ParameterExt::times(*self); }
            std::vector<std::string> tenors() const {
                return QuantLib::ParameterExt::tenors(*self);
            }
            std::vector<bool> fixParameters() const {
                return QuantLib::ParameterExt::fixedParameters(*self);
            }
        }
    };

}

%shared_ptr(scenariogenerator::HullWhite1Factor_Model)

namespace scenariogenerator {

    %feature("docstring") HullWhite1Factor_Model "Hull-White one-factor short-rate model fitted to a curve.

core_HullWhite1FModel(name, fittingCurve, alphaPara, sigmaPara): mean reversion a(t) and
volatility sigma(t) as core_DeterministicParameter objects (decimal, per year); the model
reproduces fittingCurve's discount factors. name names its column. Example:
core_HullWhite1FModel(\"hw1f\", curve, core_DeterministicParameter([1.0], [0.05]),
core_DeterministicParameter([1.0], [0.01])).";
    %feature("docstring") HullWhite1Factor_Model::alphaPara "The values of the mean reversion a(t) (per year), one per piece.";
    %feature("docstring") HullWhite1Factor_Model::sigmaPara "The values of the volatility sigma(t) (per square-root year), one per piece.";
    %rename(core_HullWhite1FModel) HullWhite1Factor_Model;
    class HullWhite1Factor_Model : public ProcessModel {
      public:
        %extend {
            // the model that ProcessModelFactory::hw1f builds
            HullWhite1Factor_Model(
                const std::string& name,
                const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& fittingCurve,
                const QuantLib::Parameter& alphaPara, const QuantLib::Parameter& sigmaPara) {
                QL_REQUIRE(fittingCurve, "fitting curve of model " << name << " is null");
                return new scenariogenerator::HullWhite1Factor_Model(
                    name, "HullWhite1F",
                    QuantLib::Handle<QuantLib::YieldTermStructure>(fittingCurve), alphaPara,
                    sigmaPara, std::vector<QuantLib::Date>());
            }
            std::vector<double> alphaPara() const {
                return scenariogenerator::kestrova_parameterValues(self->alphaParameter());
            }
            std::vector<double> sigmaPara() const {
                return scenariogenerator::kestrova_parameterValues(self->sigmaParameter());
            }
        }
    };

}


%{
#include <sg/process/model/bk1f_model.hpp>
#include <sg/process/model/cir1f_model.hpp>
#include <sg/process/model/g2ext_model.hpp>
#include <sg/process/model/vasicek1f_model.hpp>

namespace kestrova_shortrate {
    inline QuantLib::Handle<QuantLib::YieldTermStructure>
    fitting(const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& curve, const std::string& name) {
        QL_REQUIRE(curve, "fitting curve of model " << name << " is null");
        return QuantLib::Handle<QuantLib::YieldTermStructure>(curve);
    }
    inline std::vector<double> values(const QuantLib::Parameter& p) {
        return std::vector<double>(p.params().begin(), p.params().end());
    }
}
%}

%shared_ptr(scenariogenerator::BK1F_Model)
%shared_ptr(scenariogenerator::CIR1F_Model)
%shared_ptr(scenariogenerator::Vasicek1F_Model)
%shared_ptr(scenariogenerator::G2Ext_Model)

namespace scenariogenerator {

    %feature("docstring") BK1F_Model
"Black-Karasinski short rate, d ln r = (theta(t) - a(t) ln r) dt + sigma(t) dW, fitted to
fittingCurve with a trinomial tree on each simulation grid (model type \"BK1F\").

core_BK1FModel(name, fittingCurve, alphaPara, sigmaPara)
  name: the model's name in the generation
  fittingCurve: the yield curve the model reproduces
  alphaPara, sigmaPara: mean-reversion speed a(t) (per year) and volatility sigma(t) of ln r
      (per square-root year), as core_DeterministicParameter objects

Paths hold the short rate; they stay positive. The model has no affine bond price, so the
rate calculations and model_discountBond, model_spot and model_forward fail.";
    %feature("docstring") BK1F_Model::alphaPara
"alphaPara() -> tuple of float: the current values of the mean-reversion speed a(t)";
    %feature("docstring") BK1F_Model::sigmaPara
"sigmaPara() -> tuple of float: the current values of the volatility sigma(t)";

    %rename(core_BK1FModel) BK1F_Model;
    class BK1F_Model : public ProcessModel {
      public:
        %extend {
            BK1F_Model(const std::string& name,
                       const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& fittingCurve,
                       const QuantLib::Parameter& alphaPara, const QuantLib::Parameter& sigmaPara) {
                return new scenariogenerator::BK1F_Model(
                    name, "BK1F", kestrova_shortrate::fitting(fittingCurve, name), alphaPara,
                    sigmaPara, false, std::vector<QuantLib::Date>());
            }
            std::vector<double> alphaPara() const {
                return kestrova_shortrate::values(self->alphaParameter());
            }
            std::vector<double> sigmaPara() const {
                return kestrova_shortrate::values(self->sigmaParameter());
            }
        }
    };

    %feature("docstring") CIR1F_Model
"Cox-Ingersoll-Ross short rate, dr = k (theta - r) dt + sigma sqrt(r) dW, with constant
parameters and no fitting curve (model type \"CIR1F\").

core_CIR1FModel(name, r0, meanRevertingSpeed, longTermRate, sigma)
  r0: the short rate at time 0 (decimal, > 0)
  meanRevertingSpeed: k, per year (> 0)
  longTermRate: theta, the level the rate reverts to (decimal, > 0)
  sigma: the volatility, with sigma^2 < 2 k theta (Feller condition)

Paths hold the short rate and never go below zero.";
    %feature("docstring") CIR1F_Model::r0 "r0() -> float: the short rate at time 0";
    %feature("docstring") CIR1F_Model::alpha "alpha() -> float: the mean-reversion speed k";
    %feature("docstring") CIR1F_Model::longterm "longterm() -> float: the long-term rate theta";
    %feature("docstring") CIR1F_Model::sigma "sigma() -> float: the volatility";
    %feature("docstring") CIR1F_Model::fittingCurve
"fittingCurve() -> YieldTermStructureHandle: the model's own zero curve from the evaluation
date, P(0, t) at r0 every three months for 100 years";

    %rename(core_CIR1FModel) CIR1F_Model;
    class CIR1F_Model : public ProcessModel {
      public:
        %extend {
            CIR1F_Model(const std::string& name, double r0, double meanRevertingSpeed,
                        double longTermRate, double sigma) {
                return new scenariogenerator::CIR1F_Model(name, "CIR1F", r0, meanRevertingSpeed,
                                                          longTermRate, sigma);
            }
            double r0() const { return self->r0(); }
            double alpha() const { return self->speed(); }
            double longterm() const { return self->longTerm(); }
            double sigma() const { return self->volatility(); }
            QuantLib::Handle<QuantLib::YieldTermStructure> fittingCurve() const {
                return QuantLib::Handle<QuantLib::YieldTermStructure>(self->model_yieldcurve());
            }
        }
    };

    %feature("docstring") Vasicek1F_Model
"Vasicek short rate, dr = k (theta - r) dt + sigma dW, with constant parameters and no fitting
curve (model type \"Vasicek1F\"), simulated exactly.

core_Vasicek1FModel(name, r0, alpha, longterm, sigma)
  r0: the short rate at time 0 (decimal, > 0)
  alpha: the mean-reversion speed k, per year (> 0)
  longterm: theta, the level the rate reverts to (decimal, > 0)
  sigma: the volatility of the rate, per square-root year (> 0)

The arguments are named \"R0\", \"Speed\", \"LongTerm\" and \"Sigma\" in error messages.";
    %feature("docstring") Vasicek1F_Model::r0 "r0() -> float: the short rate at time 0";
    %feature("docstring") Vasicek1F_Model::alpha "alpha() -> float: the mean-reversion speed k";
    %feature("docstring") Vasicek1F_Model::longterm "longterm() -> float: the long-term rate theta";
    %feature("docstring") Vasicek1F_Model::sigma "sigma() -> float: the volatility";
    %feature("docstring") Vasicek1F_Model::fittingCurve
"fittingCurve() -> YieldTermStructureHandle: the model's own zero curve from the evaluation
date, P(0, t) at r0 every three months for 100 years";

    %rename(core_Vasicek1FModel) Vasicek1F_Model;
    class Vasicek1F_Model : public ProcessModel {
      public:
        %extend {
            Vasicek1F_Model(const std::string& name, double r0, double alpha, double longterm,
                            double sigma) {
                return new scenariogenerator::Vasicek1F_Model(name, "Vasicek1F", r0, alpha,
                                                              longterm, sigma);
            }
            double r0() const { return self->r0(); }
            double alpha() const { return self->speed(); }
            double longterm() const { return self->longTerm(); }
            double sigma() const { return self->volatility(); }
            QuantLib::Handle<QuantLib::YieldTermStructure> fittingCurve() const {
                return QuantLib::Handle<QuantLib::YieldTermStructure>(self->model_yieldcurve());
            }
        }
    };

    %feature("docstring") G2Ext_Model
"Two-factor Gaussian short rate r = x + y + phi(t), dx = -a x dt + sigma dW1,
dy = -b y dt + eta dW2, d<W1, W2> = rho dt, with phi fitting fittingCurve (model type
\"G2EXT\"), simulated exactly.

core_GTwoExtModel(name, fittingCurve, alpha1, sigma1, alpha2, sigma2, correlation)
  fittingCurve: the yield curve the model reproduces
  alpha1, sigma1: speed a (per year) and volatility sigma of x (> 0)
  alpha2, sigma2: speed b (per year) and volatility eta of y (> 0)
  correlation: rho, the correlation of the two factors' Brownian motions, in [-1, 1]

Paths hold the short rate; the model takes two factors of the random sequence.";
    %feature("docstring") G2Ext_Model::alpha1 "alpha1() -> float: the speed a of x";
    %feature("docstring") G2Ext_Model::sigma1 "sigma1() -> float: the volatility sigma of x";
    %feature("docstring") G2Ext_Model::alpha2 "alpha2() -> float: the speed b of y";
    %feature("docstring") G2Ext_Model::sigma2 "sigma2() -> float: the volatility eta of y";
    %feature("docstring") G2Ext_Model::corr "corr() -> float: the factor correlation rho";

    %rename(core_GTwoExtModel) G2Ext_Model;
    class G2Ext_Model : public ProcessModel {
      public:
        %extend {
            G2Ext_Model(const std::string& name,
                        const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& fittingCurve,
                        double alpha1, double sigma1, double alpha2, double sigma2,
                        double correlation) {
                return new scenariogenerator::G2Ext_Model(
                    name, "G2EXT", kestrova_shortrate::fitting(fittingCurve, name), alpha1,
                    sigma1, alpha2, sigma2, correlation, std::vector<QuantLib::Date>());
            }
            double alpha1() const { return self->a(); }
            double sigma1() const { return self->sigma(); }
            double alpha2() const { return self->b(); }
            double sigma2() const { return self->eta(); }
            double corr() const { return self->rho(); }
        }
    };

}

#endif
