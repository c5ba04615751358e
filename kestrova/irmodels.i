#ifndef kestrova_irmodels_i
#define kestrova_irmodels_i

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
                const boost::shared_ptr<QuantLib::YieldTermStructure>& fittingCurve,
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

#endif
