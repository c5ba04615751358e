#ifndef kestrova_payoffs_i
#define kestrova_payoffs_i

// Payoff and condition expressions evaluated on stored scenarios.

%include "common.i"
%include "date.i"
%include "vectors.i"
%include "calendars.i"
%include "resultfile.i"
%include "conventions.i"

%{
#include <qle/instruments/payoff/indexmc.hpp>
#include <qle/instruments/payoff/conditionmc.hpp>
#include <qle/instruments/payoff/datesconditionmc.hpp>
#include <qle/instruments/payoff/datespayoffmc.hpp>
#include <qle/instruments/payoff/payoffmc.hpp>
#include <qle/instruments/payoff/scenariocube.hpp>

namespace kestrova_payoffs {
    using QuantLib::ConditionMC;
    using QuantLib::PayoffMC;
    typedef QuantLib::ext::shared_ptr<PayoffMC> P;
    typedef QuantLib::ext::shared_ptr<ConditionMC> C;

    // What an evaluation gives, one value per scenario; handed to Python as the bytes of a
    // bytearray (numpy reads them in place) once the interpreter lock is back.
    struct PayoffValues {
        std::vector<double> values;
    };
    struct ConditionValues {
        std::vector<unsigned char> values;
    };

    // The builders behind the Python classes whose node depends on the operand types.
    inline P add(const P& a, const P& b) { return QuantLib::operator+(a, b); }
    inline P add(const P& a, double v) { return QuantLib::operator+(a, v); }
    inline P add(double v, const P& b) { return QuantLib::operator+(v, b); }
    inline P subtract(const P& a, const P& b) { return QuantLib::operator-(a, b); }
    inline P subtract(const P& a, double v) { return QuantLib::operator-(a, v); }
    inline P subtract(double v, const P& b) { return QuantLib::operator-(v, b); }
    inline P multiply(const P& a, const P& b) { return QuantLib::operator*(a, b); }
    inline P multiply(const P& a, double v) { return QuantLib::operator*(a, v); }
    inline P multiply(double v, const P& b) { return QuantLib::operator*(v, b); }
    inline P divide(const P& a, const P& b) { return QuantLib::operator/(a, b); }
    inline P divide(const P& a, double v) { return QuantLib::operator/(a, v); }
    inline P divide(double v, const P& b) { return QuantLib::operator/(v, b); }
    inline P plus(const P& a) {
        QL_REQUIRE(a, "payoffMC is null");
        return QuantLib::operator+(a);
    }
    inline P minus(const P& a) {
        QL_REQUIRE(a, "payoffMC is null");
        return QuantLib::operator-(a);
    }
    inline P binaryFunction(const P& a, const P& b, const std::string& f) {
        return QuantLib::makeBinaryFunctionPayoffMC(a, b, f);
    }
    inline P datesFunction(const P& a, const std::vector<QuantLib::Date>& d,
                           const std::string& f) {
        return QuantLib::makeDatesFunctionPayoffMC(a, d, f);
    }
    inline P betweenDatesFunction(const P& a, const QuantLib::Date& s, const QuantLib::Date& e,
                                  const std::string& f) {
        return QuantLib::makeBetweenDatesFunctionPayoffMC(a, s, e, f);
    }
    inline C relational(const P& a, const std::string& op, const P& b) {
        return QuantLib::makeRelationalConditionMC(a, op, b);
    }
    inline C relational(const P& a, const std::string& op, double v) {
        return QuantLib::makeRelationalConditionMC(a, op, v);
    }
    inline C relational(double v, const std::string& op, const P& b) {
        return QuantLib::makeRelationalConditionMC(v, op, b);
    }
    inline C datesCondition(const C& c, const std::vector<QuantLib::Date>& d,
                            const std::string& op) {
        return QuantLib::makeDatesConditionMC(c, d, op);
    }
}
%}

%shared_ptr(QuantLib::PayoffMC)
%shared_ptr(QuantLib::ConditionMC)
%shared_ptr(QuantLib::IndexMC)
%shared_ptr(QuantLib::ConstantPayoffMC)
%shared_ptr(QuantLib::IndexPayoffMC)
%shared_ptr(QuantLib::IdentityPayoffMC)
%shared_ptr(QuantLib::LinearPayoffMC)
%shared_ptr(QuantLib::ConditionPayoffMC)
%shared_ptr(QuantLib::ANDConditionMC)
%shared_ptr(QuantLib::ORConditionMC)
%shared_ptr(QuantLib::XORConditionMC)
%shared_ptr(QuantLib::NOTConditionMC)
%shared_ptr(QuantLib::RangeConditionMC)

namespace QuantLib {
    class PayoffMC;
    class ConditionMC;
}
%template(PayoffMCVector) std::vector<QuantLib::ext::shared_ptr<QuantLib::PayoffMC> >;
%template(ConditionMCVector) std::vector<QuantLib::ext::shared_ptr<QuantLib::ConditionMC> >;

// Overloads told apart by their argument types at run time: numbers against payoffs.
%warnfilter(509) kestrova_payoffs::relational;

namespace kestrova_payoffs {
    %rename(_payoffAdd) add;
    %rename(_payoffSubtract) subtract;
    %rename(_payoffMultiply) multiply;
    %rename(_payoffDivide) divide;
    %rename(_payoffPlus) plus;
    %rename(_payoffMinus) minus;
    %rename(_payoffBinaryFunction) binaryFunction;
    %rename(_payoffDatesFunction) datesFunction;
    %rename(_payoffBetweenDatesFunction) betweenDatesFunction;
    %rename(_conditionRelational) relational;
    %rename(_conditionDates) datesCondition;
    typedef QuantLib::ext::shared_ptr<QuantLib::PayoffMC> P;
    typedef QuantLib::ext::shared_ptr<QuantLib::ConditionMC> C;
    P add(const P& a, const P& b);
    P add(const P& a, double v);
    P add(double v, const P& b);
    P subtract(const P& a, const P& b);
    P subtract(const P& a, double v);
    P subtract(double v, const P& b);
    P multiply(const P& a, const P& b);
    P multiply(const P& a, double v);
    P multiply(double v, const P& b);
    P divide(const P& a, const P& b);
    P divide(const P& a, double v);
    P divide(double v, const P& b);
    P plus(const P& a);
    P minus(const P& a);
    P binaryFunction(const P& a, const P& b, const std::string& f);
    P datesFunction(const P& a, const std::vector<QuantLib::Date>& d, const std::string& f);
    P betweenDatesFunction(const P& a, const QuantLib::Date& s, const QuantLib::Date& e,
                           const std::string& f);
    C relational(const P& a, const std::string& op, const P& b);
    C relational(const P& a, const std::string& op, double v);
    C relational(double v, const std::string& op, const P& b);
    C datesCondition(const C& c, const std::vector<QuantLib::Date>& d, const std::string& op);
}

%typemap(out, noblock=1) kestrova_payoffs::PayoffValues, kestrova_payoffs::ConditionValues {
    $result = PyByteArray_FromStringAndSize(reinterpret_cast<const char*>($1.values.data()),
                                            Py_ssize_t($1.values.size() * sizeof($1.values[0])));
    if (!$result)
        SWIG_fail;
}

// Evaluation reads every scenario of the file.
%kestrova_long(QuantLib::PayoffMC::_evaluateIndex);
%kestrova_long(QuantLib::PayoffMC::_evaluateTime);
%kestrova_long(QuantLib::PayoffMC::_evaluateDate);
%kestrova_long(QuantLib::ConditionMC::_evaluateIndex);
%kestrova_long(QuantLib::ConditionMC::_evaluateTime);
%kestrova_long(QuantLib::ConditionMC::_evaluateDate);

namespace QuantLib {

    %feature("docstring") PayoffMC
    "An expression that yields a number on every stored scenario of a result file.

Build it from core_IndexPayoffMC (a column of the file), core_ConstantPayoffMC and the other
core_*PayoffMC classes, or with Python arithmetic (+ - * /, unary -, numbers on either side).
Comparisons (< <= == != > >=) build conditions. Evaluate with evaluate() on every scenario
at once, or calculate_path() on one.";
    %rename(core_PayoffMC) PayoffMC;
    %nodefaultctor PayoffMC;
    class PayoffMC {
      public:
        %feature("docstring") name "Display text of the expression.";
        std::string name() const;
        %feature("docstring") index_names "Sorted names of the columns the expression reads.";
        std::vector<std::string> index_names() const;
        %feature("docstring") model_names "Sorted names of the models the expression reads.";
        std::vector<std::string> model_names() const;
        %feature("docstring") calculate_path
        "calculate_path(scenCount, when, scenRes, calendar=NullCalendar()) -> float

Binds the expression to the result file of scenRes (a core_ScenarioResult) and evaluates
scenario scenCount at when: a grid index (int), a time in years from the grid's reference
date (float, linear between grid points) or a Date (not before the evaluation date).";
        Real calculate_path(Size scenCount, Size t_pos, const ScenarioResultReader& scenRes,
                            const Calendar& calendar = NullCalendar()) const;
        Real calculate_path(Size scenCount, Time t, const ScenarioResultReader& scenRes,
                            const Calendar& calendar = NullCalendar()) const;
        Real calculate_path(Size scenCount, const Date& d, const ScenarioResultReader& scenRes,
                            const Calendar& calendar = NullCalendar()) const;
        %extend {
            kestrova_payoffs::PayoffValues _evaluateIndex(const ScenarioResultReader& r, Size t_pos,
                                     const Calendar& c) const {
                return {self->evaluate(r, QuantLib::ScenarioPoint::gridIndex(t_pos), c)};
            }
            kestrova_payoffs::PayoffValues _evaluateTime(const ScenarioResultReader& r, Time t,
                                    const Calendar& c) const {
                return {self->evaluate(r, QuantLib::ScenarioPoint::time(t), c)};
            }
            kestrova_payoffs::PayoffValues _evaluateDate(const ScenarioResultReader& r, const Date& d,
                                    const Calendar& c) const {
                return {self->evaluate(r, QuantLib::ScenarioPoint::date(d), c)};
            }
        }
    };

    %feature("docstring") ConditionMC
    "An expression that is true or false on every stored scenario of a result file.

Build it from payoff comparisons (p >= 100, p < q), core_RangeConditionMC, the logical
core_AND/OR/XOR/NOTConditionMC (or & | ^ ~) and core_DatesConditionMC. Use it in
core_ConditionPayoffMC, or evaluate() it on every scenario.";
    %rename(core_ConditionMC) ConditionMC;
    %nodefaultctor ConditionMC;
    class ConditionMC {
      public:
        %feature("docstring") name "Display text of the condition.";
        std::string name() const;
        %feature("docstring") index_names "Sorted names of the columns the condition reads.";
        std::vector<std::string> index_names() const;
        %feature("docstring") model_names "Sorted names of the models the condition reads.";
        std::vector<std::string> model_names() const;
        %extend {
            kestrova_payoffs::ConditionValues _evaluateIndex(const ScenarioResultReader& r, Size t_pos,
                                     const Calendar& c) const {
                return {self->evaluate(r, QuantLib::ScenarioPoint::gridIndex(t_pos), c)};
            }
            kestrova_payoffs::ConditionValues _evaluateTime(const ScenarioResultReader& r, Time t,
                                    const Calendar& c) const {
                return {self->evaluate(r, QuantLib::ScenarioPoint::time(t), c)};
            }
            kestrova_payoffs::ConditionValues _evaluateDate(const ScenarioResultReader& r, const Date& d,
                                    const Calendar& c) const {
                return {self->evaluate(r, QuantLib::ScenarioPoint::date(d), c)};
            }
        }
    };

    %feature("docstring") IndexMC
    "A column of a result file read as an index: simulated values on a scenario, fixings
stored in IndexManager under its name on past dates (addFixing, fixing, clearFixings as for
any QuantLib index). Returned by core_IndexPayoffMC._index().";
    %rename(core_IndexMC) IndexMC;
    %nodefaultctor IndexMC;
    class IndexMC : public Index, public PayoffMC {
      public:
        std::string name() const;
        %feature("docstring") getLocation
        "Column index in the file last bound to (a very large number until bound).";
        Size getLocation() const;
    };

    %feature("docstring") ConstantPayoffMC "core_ConstantPayoffMC(v): the number v everywhere.";
    %rename(core_ConstantPayoffMC) ConstantPayoffMC;
    class ConstantPayoffMC : public PayoffMC {
      public:
        ConstantPayoffMC(Real v);
    };

    %feature("docstring") IndexPayoffMC
    "core_IndexPayoffMC(name): the column of that name (any letter case) of the bound file;
its stored IndexManager fixings on past dates.";
    %rename(core_IndexPayoffMC) IndexPayoffMC;
    class IndexPayoffMC : public PayoffMC {
      public:
        IndexPayoffMC(const std::string& name);
        %extend {
            %feature("docstring") _index "The core_IndexMC read by this payoff.";
            QuantLib::ext::shared_ptr<QuantLib::IndexMC> _index() const { return self->index(); }
        }
    };

    %feature("docstring") IdentityPayoffMC "core_IdentityPayoffMC(po): the value of po.";
    %rename(core_IdentityPayoffMC) IdentityPayoffMC;
    class IdentityPayoffMC : public PayoffMC {
      public:
        IdentityPayoffMC(const QuantLib::ext::shared_ptr<PayoffMC>& po);
    };

    %feature("docstring") LinearPayoffMC
    "core_LinearPayoffMC(po, multiple, spread): multiple * po + spread.";
    %rename(core_LinearPayoffMC) LinearPayoffMC;
    class LinearPayoffMC : public PayoffMC {
      public:
        LinearPayoffMC(const QuantLib::ext::shared_ptr<PayoffMC>& po, Real multiple, Real spread);
    };

    %feature("docstring") ConditionPayoffMC
    "core_ConditionPayoffMC(conditionMC, payoffMCTrue, payoffMCFalse): payoffMCTrue where the
condition holds, else payoffMCFalse; only the chosen branch is read. Either branch may be a
number.";
    %rename(core_ConditionPayoffMC) ConditionPayoffMC;
    class ConditionPayoffMC : public PayoffMC {
      public:
        ConditionPayoffMC(const QuantLib::ext::shared_ptr<ConditionMC>& conditionMC,
                          const QuantLib::ext::shared_ptr<PayoffMC>& payoffMCTrue,
                          const QuantLib::ext::shared_ptr<PayoffMC>& payoffMCFalse);
        ConditionPayoffMC(const QuantLib::ext::shared_ptr<ConditionMC>& conditionMC, Real payoffMCTrue,
                          const QuantLib::ext::shared_ptr<PayoffMC>& payoffMCFalse);
        ConditionPayoffMC(const QuantLib::ext::shared_ptr<ConditionMC>& conditionMC,
                          const QuantLib::ext::shared_ptr<PayoffMC>& payoffMCTrue, Real payoffMCFalse);
        ConditionPayoffMC(const QuantLib::ext::shared_ptr<ConditionMC>& conditionMC, Real payoffMCTrue,
                          Real payoffMCFalse);
    };

    %feature("docstring") ANDConditionMC
    "core_ANDConditionMC(conditions) or (condition1, condition2): true unless one of them, in
order, is false; the rest are not read. At least two conditions.";
    %rename(core_ANDConditionMC) ANDConditionMC;
    class ANDConditionMC : public ConditionMC {
      public:
        ANDConditionMC(const std::vector<QuantLib::ext::shared_ptr<ConditionMC> >& conditions);
        ANDConditionMC(const QuantLib::ext::shared_ptr<ConditionMC>& condition1,
                       const QuantLib::ext::shared_ptr<ConditionMC>& condition2);
    };

    %feature("docstring") ORConditionMC
    "core_ORConditionMC(conditions) or (condition1, condition2): false unless one of them, in
order, is true; the rest are not read. At least two conditions.";
    %rename(core_ORConditionMC) ORConditionMC;
    class ORConditionMC : public ConditionMC {
      public:
        ORConditionMC(const std::vector<QuantLib::ext::shared_ptr<ConditionMC> >& conditions);
        ORConditionMC(const QuantLib::ext::shared_ptr<ConditionMC>& condition1,
                      const QuantLib::ext::shared_ptr<ConditionMC>& condition2);
    };

    %feature("docstring") XORConditionMC
    "core_XORConditionMC(condition1, condition2): exactly one of the two holds.";
    %rename(core_XORConditionMC) XORConditionMC;
    class XORConditionMC : public ConditionMC {
      public:
        XORConditionMC(const QuantLib::ext::shared_ptr<ConditionMC>& condition1,
                       const QuantLib::ext::shared_ptr<ConditionMC>& condition2);
    };

    %feature("docstring") NOTConditionMC "core_NOTConditionMC(condition): its negation.";
    %rename(core_NOTConditionMC) NOTConditionMC;
    class NOTConditionMC : public ConditionMC {
      public:
        NOTConditionMC(const QuantLib::ext::shared_ptr<ConditionMC>& condition);
    };

    %feature("docstring") RangeConditionMC
    "core_RangeConditionMC(po, a, b): a <= po <= b (false where po is NaN).";
    %rename(core_RangeConditionMC) RangeConditionMC;
    class RangeConditionMC : public ConditionMC {
      public:
        RangeConditionMC(const QuantLib::ext::shared_ptr<PayoffMC>& po, Real a, Real b);
    };
}


#endif
