#ifndef kestrova_positioncalcs_i
#define kestrova_positioncalcs_i

// Bond positions on a simulated rate, and constant values and arrays.

%include "common.i"
%include "vectors.i"
%include "date.i"
%include "processvalue.i"
%include "yieldcurves.i"

%{
#include <sg/calculations/bondpositioncalc.hpp>
#include <sg/calculations/constantcalc.hpp>
#include <qle/utilities/dataparsers.hpp>
%}

%shared_ptr(scenariogenerator::FixedRateCMBondPositionCalc)
%shared_ptr(scenariogenerator::ConstantValueCalc)
%shared_ptr(scenariogenerator::ConstantArrayCalc)

namespace scenariogenerator {

    %feature("docstring") FixedRateCMBondPositionCalc "The value of a constant-maturity fixed-rate bond position on a simulated rate.

core_FixedRateCMBondPositionCalc(name, pv, notional, fixedRate, couponTenor, maturity,
discountCurve): couponTenor and maturity are Periods or texts (\"3M\", \"5Y\"); the bond is
priced on discountCurve shifted in parallel by the change of the rate pv.";
    %rename(core_FixedRateCMBondPositionCalc) FixedRateCMBondPositionCalc;
    class FixedRateCMBondPositionCalc : public ProcessValue {
      public:
        FixedRateCMBondPositionCalc(
            const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
            QuantLib::Real notional, QuantLib::Real fixedRate, const QuantLib::Period& couponTenor,
            const QuantLib::Period& maturity,
            const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& discountCurve);
        %extend {
            // the tenors as text ("3M", "5Y")
            FixedRateCMBondPositionCalc(
                const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                QuantLib::Real notional, QuantLib::Real fixedRate, const std::string& couponTenor,
                const std::string& maturity,
                const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& discountCurve) {
                return new scenariogenerator::FixedRateCMBondPositionCalc(
                    name, pv, notional, fixedRate, QuantLibExt::PeriodParser::parse(couponTenor),
                    QuantLibExt::PeriodParser::parse(maturity), discountCurve);
            }
        }
        QuantLib::Size cashflowCount() const;
    };

    %feature("docstring") ConstantValueCalc "A constant: core_ConstantValueCalc(name, v) is v at every point.";
    %rename(core_ConstantValueCalc) ConstantValueCalc;
    class ConstantValueCalc : public ProcessValue {
      public:
        ConstantValueCalc(const std::string& name, QuantLib::Real v);
    };

    %feature("docstring") ConstantArrayCalc "A fixed path: core_ConstantArrayCalc(name, values), one value per grid point.";
    %rename(core_ConstantArrayCalc) ConstantArrayCalc;
    class ConstantArrayCalc : public ProcessValue {
      public:
        ConstantArrayCalc(const std::string& name, const std::vector<double>& values);
    };

}

#endif
