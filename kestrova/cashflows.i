#ifndef kestrova_cashflows_i
#define kestrova_cashflows_i

// QuantLib's cash flows and legs.

%include "common.i"
%include "date.i"

%{
#include <ql/cashflow.hpp>
%}

%shared_ptr(QuantLib::CashFlow)

%feature("docstring") QuantLib::CashFlow "QuantLib's cash flow: an amount paid on a date.";
%feature("docstring") QuantLib::CashFlow::date "date() -> Date: the payment date.";
%feature("docstring") QuantLib::CashFlow::amount "amount() -> float: the amount paid.";
%feature("docstring") QuantLib::CashFlow::hasOccurred
"hasOccurred(refDate=Date()) -> bool: whether it is paid by refDate (the evaluation date by default).";

namespace QuantLib {

    class CashFlow {
      private:
        CashFlow();
      public:
        Date date() const;
        Real amount() const;
        bool hasOccurred(const Date& refDate = Date()) const;
    };
}

%template(Leg) std::vector<boost::shared_ptr<QuantLib::CashFlow> >;

#endif
