#ifndef kestrova_calculations_i
#define kestrova_calculations_i

%include "common.i"
%include "vectors.i"
%include "date.i"
%include "processvalue.i"
%include "conventions.i"

%{
#include <sg/calculations/operatorcalcs.hpp>
#include <sg/calculations/ratecalcs.hpp>

namespace scenariogenerator {

    // The Python calculation classes: each is the calculation of the same name without the
    // prefix, built directly.

    class core_IdentityWrapperCalc : public IdentityWrapperCalc {
      public:
        using IdentityWrapperCalc::IdentityWrapperCalc;
    };
    class core_SpotRateCalc : public SpotRateCalc {
      public:
        using SpotRateCalc::SpotRateCalc;
    };
    class core_ForwardRateCalc : public ForwardRateCalc {
      public:
        using ForwardRateCalc::ForwardRateCalc;
    };
    class core_DiscountFactorCalc : public DiscountFactorCalc {
      public:
        using DiscountFactorCalc::DiscountFactorCalc;
    };
    class core_DiscountBondCalc : public DiscountBondCalc {
      public:
        using DiscountBondCalc::DiscountBondCalc;
    };
    class core_DiscountBondReturnCalc : public DiscountBondReturnCalc {
      public:
        using DiscountBondReturnCalc::DiscountBondReturnCalc;
    };
    class core_LiborCalc : public LiborCalc {
      public:
        using LiborCalc::LiborCalc;
    };
    class core_SwapRateCalc : public SwapRateCalc {
      public:
        using SwapRateCalc::SwapRateCalc;
    };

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

%shared_ptr(scenariogenerator::core_IdentityWrapperCalc)
%shared_ptr(scenariogenerator::core_SpotRateCalc)
%shared_ptr(scenariogenerator::core_ForwardRateCalc)
%shared_ptr(scenariogenerator::core_DiscountFactorCalc)
%shared_ptr(scenariogenerator::core_DiscountBondCalc)
%shared_ptr(scenariogenerator::core_DiscountBondReturnCalc)
%shared_ptr(scenariogenerator::core_LiborCalc)
%shared_ptr(scenariogenerator::core_SwapRateCalc)

%rename(_calc_plus) scenariogenerator::calc_operators::plus;
%rename(_calc_minus) scenariogenerator::calc_operators::minus;
%rename(_calc_addition) scenariogenerator::calc_operators::addition;
%rename(_calc_subtraction) scenariogenerator::calc_operators::subtraction;
%rename(_calc_multiplication) scenariogenerator::calc_operators::multiplication;
%rename(_calc_division) scenariogenerator::calc_operators::division;

namespace scenariogenerator {

    class core_IdentityWrapperCalc : public ProcessValue {
      public:
        core_IdentityWrapperCalc(const std::string& name,
                                 const boost::shared_ptr<ProcessValue>& pv);
    };

    class core_SpotRateCalc : public ProcessValue {
      public:
        core_SpotRateCalc(const std::string& name, const boost::shared_ptr<ProcessValue>& pv,
                          const QuantLib::Period& maturityTenor,
                          QuantLib::Compounding compounding);
        core_SpotRateCalc(const std::string& name, const boost::shared_ptr<ProcessValue>& pv,
                          QuantLib::Real maturity_t, QuantLib::Compounding compounding);
    };

    class core_ForwardRateCalc : public ProcessValue {
      public:
        core_ForwardRateCalc(const std::string& name, const boost::shared_ptr<ProcessValue>& pv,
                             const QuantLib::Period& startTenor,
                             const QuantLib::Period& maturityTenor,
                             QuantLib::Compounding compounding);
        core_ForwardRateCalc(const std::string& name, const boost::shared_ptr<ProcessValue>& pv,
                             QuantLib::Real start_t, QuantLib::Real maturity_t, QuantLib::Compounding compounding);
    };

    class core_DiscountFactorCalc : public ProcessValue {
      public:
        core_DiscountFactorCalc(const std::string& name,
                                const boost::shared_ptr<ProcessValue>& pv);
    };

    class core_DiscountBondCalc : public ProcessValue {
      public:
        core_DiscountBondCalc(const std::string& name, const boost::shared_ptr<ProcessValue>& pv,
                              const QuantLib::Period& maturityTenor);
        core_DiscountBondCalc(const std::string& name, const boost::shared_ptr<ProcessValue>& pv,
                              QuantLib::Real maturity_t);
    };

    class core_DiscountBondReturnCalc : public ProcessValue {
      public:
        core_DiscountBondReturnCalc(const std::string& name,
                                    const boost::shared_ptr<ProcessValue>& pv,
                                    const QuantLib::Period& maturityTenor,
                                    bool isConstantMaturity);
        core_DiscountBondReturnCalc(const std::string& name,
                                    const boost::shared_ptr<ProcessValue>& pv, QuantLib::Real maturity_t,
                                    bool isConstantMaturity);
    };

    class core_LiborCalc : public ProcessValue {
      public:
        core_LiborCalc(const std::string& name, const boost::shared_ptr<ProcessValue>& pv,
                       const boost::shared_ptr<QuantLib::IborIndex>& iborIndex,
                       QuantLib::Real fixing = QuantLib::Null<QuantLib::Real>());
    };

    class core_SwapRateCalc : public ProcessValue {
      public:
        core_SwapRateCalc(const std::string& name, const boost::shared_ptr<ProcessValue>& pv,
                          const boost::shared_ptr<QuantLib::SwapIndex>& swapIndex,
                          QuantLib::Real fixing = QuantLib::Null<QuantLib::Real>());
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
