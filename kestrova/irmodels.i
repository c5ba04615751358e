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
