#ifndef kestrova_parsers_i
#define kestrova_parsers_i

%include "calendars.i"
%include "daycounters.i"
%include "currencies.i"

%{
#include <qle/utilities/dataparsers.hpp>
%}

// Texts of the market vocabulary to QuantLib values and back.
%inline %{
namespace QuantLib {
    Compounding compoundingParse(const std::string& s) { return CompoundingParser::parse(s); }
    Frequency frequencyParse(const std::string& s) { return FrequencyParser::parse(s); }
    DayCounter dayCounterParse(const std::string& s) { return DayCounterParser::parse(s); }
    Currency currencyParse(const std::string& s) { return CurrencyParser::parse(s); }
    Calendar calendarParse(const std::string& s) { return CalendarParser::parse(s); }
    BusinessDayConvention businessDayConventionParse(const std::string& s) {
        return BusinessDayConvParser::parse(s);
    }
    Date dateParseISO(const std::string& s) { return QuantLibExt::DateParser::parseISO(s); }
    Date dateParse_yyyymmdd(const std::string& s) { return QuantLibExt::DateParser::parseDB(s); }
    Period periodParse(const std::string& s) { return QuantLibExt::PeriodParser::parse(s); }

    // QuantLib has no stream output for Compounding: print the keyword's name.
    std::string compoundingToString(Compounding c) {
        switch (c) {
          case Simple: return "Simple";
          case Compounded: return "Compounded";
          case Continuous: return "Continuous";
          case SimpleThenCompounded: return "SimpleThenCompounded";
          case CompoundedThenSimple: return "CompoundedThenSimple";
          default: QL_FAIL("unknown compounding " << int(c));
        }
    }
    std::string frequencyToString(Frequency f) {
        std::ostringstream out;
        out << f;
        return out.str();
    }
    std::string businessDayConventionToString(BusinessDayConvention b) {
        std::ostringstream out;
        out << b;
        return out.str();
    }
    std::string dayCounterToString(const DayCounter& d) { return d.name(); }
    std::string calendarToString(const Calendar& c) { return c.name(); }
    std::string currencyToString(const Currency& c) { return c.name(); }
}
%}

#endif
