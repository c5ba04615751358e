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
        typedef QuantLib::ext::shared_ptr<ProcessValue> PV;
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
        IdentityWrapperCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv);
    };

    namespace calc_operators {
        typedef QuantLib::ext::shared_ptr<ProcessValue> PV;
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


#endif
