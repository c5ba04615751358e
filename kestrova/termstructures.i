#ifndef kestrova_termstructures_i
#define kestrova_termstructures_i

// The bases every curve and volatility structure shares: what they answer about their dates
// and extrapolation is declared here once and inherited by each family.

%include "date.i"
%include "calendars.i"
%include "daycounters.i"

%{
#include <ql/termstructure.hpp>
#include <ql/termstructures/voltermstructure.hpp>
#include <ql/termstructures/volatility/volatilitytype.hpp>
%}

%include <ql/termstructures/volatility/volatilitytype.hpp>

%shared_ptr(QuantLib::TermStructure)
%shared_ptr(QuantLib::VolatilityTermStructure)

namespace QuantLib {

    %feature("docstring") TermStructure "What every curve and volatility structure answers about its dates and extrapolation.";
    %feature("docstring") TermStructure::referenceDate "The date at time 0.";
    %feature("docstring") TermStructure::dayCounter "The day counter turning dates into times.";
    %feature("docstring") TermStructure::calendar "The calendar of its dates.";
    %feature("docstring") TermStructure::maxDate "The last date it answers for without extrapolation.";
    %feature("docstring") TermStructure::maxTime "The last time (years) it answers for without extrapolation.";
    %feature("docstring") TermStructure::timeFromReference "The time (years, on dayCounter()) from the reference date to a date.";
    %feature("docstring") TermStructure::enableExtrapolation "Allows answers past maxDate().";
    class TermStructure {
      private:
        TermStructure();
      public:
        DayCounter dayCounter() const;
        Calendar calendar() const;
        Natural settlementDays() const;
        Date referenceDate() const;
        Date maxDate() const;
        Time maxTime() const;
        Time timeFromReference(const Date& date) const;
        void enableExtrapolation(bool b = true);
        void disableExtrapolation(bool b = true);
        bool allowsExtrapolation() const;
    };

    class VolatilityTermStructure : public TermStructure {
      private:
        VolatilityTermStructure();
      public:
        BusinessDayConvention businessDayConvention() const;
        Date optionDateFromTenor(const Period& tenor) const;
        Real minStrike() const;
        Real maxStrike() const;
    };
}

#endif
