#ifndef kestrova_operatorcalcs_i
#define kestrova_operatorcalcs_i

// The identity and the arithmetic of process values (+pv, pv1 + pv2, v * pv, ...).

%include "common.i"
%include "processvalue.i"

%{
#include <sg/calculations/operatorcalcs.hpp>

namespace scenariogenerator {

    // The arithmetic operators, reached from the Python operator classes below.
    namespace calc_operators {
        typedef boost::shared_ptr<ProcessValue> PV;
        inline const PV& required(const PV& pv) {
            QL_REQUIRE(pv, "process value is required");
            return pv;
        }
        inline PV plus(const PV& a) { return +required(a); }
        inline PV minus(const PV& a) { return -required(a); }
        inline PV addition(const PV& a, const PV& b) { return required(a) + required(b); }
        inline PV addition(QuantLib::Real v, const PV& a) { return v + required(a); }
        inline PV addition(const PV& a, QuantLib::Real v) { return required(a) + v; }
        inline PV subtraction(const PV& a, const PV& b) { return required(a) - required(b); }
        inline PV subtraction(QuantLib::Real v, const PV& a) { return v - required(a); }
        inline PV subtraction(const PV& a, QuantLib::Real v) { return required(a) - v; }
        inline PV multiplication(const PV& a, const PV& b) { return required(a) * required(b); }
        inline PV multiplication(QuantLib::Real v, const PV& a) { return v * required(a); }
        inline PV multiplication(const PV& a, QuantLib::Real v) { return required(a) * v; }
        inline PV division(const PV& a, const PV& b) { return required(a) / required(b); }
        inline PV division(QuantLib::Real v, const PV& a) { return v / required(a); }
        inline PV division(const PV& a, QuantLib::Real v) { return required(a) / v; }
    }

}
%}

%shared_ptr(scenariogenerator::IdentityWrapperCalc)

%rename(_calc_plus) scenariogenerator::calc_operators::plus;
%rename(_calc_minus) scenariogenerator::calc_operators::minus;
%rename(_calc_addition) scenariogenerator::calc_operators::addition;
%rename(_calc_subtraction) scenariogenerator::calc_operators::subtraction;
%rename(_calc_multiplication) scenariogenerator::calc_operators::multiplication;
%rename(_calc_division) scenariogenerator::calc_operators::division;

namespace scenariogenerator {

    %feature("docstring") IdentityWrapperCalc "Another name for a process value: core_IdentityWrapperCalc(name, pv) writes pv's path
under name.";
    %rename(core_IdentityWrapperCalc) IdentityWrapperCalc;
    class IdentityWrapperCalc : public ProcessValue {
      public:
        IdentityWrapperCalc(const std::string& name, const boost::shared_ptr<ProcessValue>& pv);
    };

    namespace calc_operators {
        typedef boost::shared_ptr<ProcessValue> PV;
        PV plus(const PV& a);
        PV minus(const PV& a);
        PV addition(const PV& a, const PV& b);
        PV addition(QuantLib::Real v, const PV& a);
        PV addition(const PV& a, QuantLib::Real v);
        PV subtraction(const PV& a, const PV& b);
        PV subtraction(QuantLib::Real v, const PV& a);
        PV subtraction(const PV& a, QuantLib::Real v);
        PV multiplication(const PV& a, const PV& b);
        PV multiplication(QuantLib::Real v, const PV& a);
        PV multiplication(const PV& a, QuantLib::Real v);
        PV division(const PV& a, const PV& b);
        PV division(QuantLib::Real v, const PV& a);
        PV division(const PV& a, QuantLib::Real v);
    }

}

%pythoncode %{
# Each operator class stands for the calculation its operator builds: calling it returns that
# calculation (an AdditionWrapperCalc for two values, an AdditionConstUnderlyingWrapperCalc for
# a value and a number, ...), named after its operands.
class core_PlusOperCalc(core_ProcessValue):
    """+pv: the identity of pv, named "(+1)*" + its name."""
    def __new__(cls, pv):
        return _calc_plus(pv)

class core_MinusOperCalc(core_ProcessValue):
    """-pv: pv times -1, named "(-1)*" + its name."""
    def __new__(cls, pv):
        return _calc_minus(pv)

class core_AdditionOperCalc(core_ProcessValue):
    """pv1 + pv2, v + pv or pv + v."""
    def __new__(cls, a, b):
        return _calc_addition(a, b)

class core_SubtractionOperCalc(core_ProcessValue):
    """pv1 - pv2, v - pv or pv - v."""
    def __new__(cls, a, b):
        return _calc_subtraction(a, b)

class core_MultiplicationOperCalc(core_ProcessValue):
    """pv1 * pv2, v * pv or pv * v."""
    def __new__(cls, a, b):
        return _calc_multiplication(a, b)

class core_DivisionOperCalc(core_ProcessValue):
    """pv1 / pv2, v / pv or pv / v."""
    def __new__(cls, a, b):
        return _calc_division(a, b)

%}

#endif
