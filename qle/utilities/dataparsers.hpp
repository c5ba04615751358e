// Parsers of the text vocabulary: dates, periods, calendars, day counters, conventions.
#ifndef kestrova_qle_utilities_dataparsers_hpp
#define kestrova_qle_utilities_dataparsers_hpp

#include <ql/compounding.hpp>
#include <ql/currency.hpp>
#include <ql/time/businessdayconvention.hpp>
#include <ql/time/calendar.hpp>
#include <ql/time/date.hpp>
#include <ql/time/daycounter.hpp>
#include <ql/time/frequency.hpp>
#include <ql/time/period.hpp>
#include <string>
#include <utility>
#include <vector>

namespace QuantLib {

    // Keyword parsers for market texts. Matching is done on the upper-cased input; on no
    // match the error lists the accepted keywords on a line starting "available - ".

    class CompoundingParser {
      public:
        static Compounding parse(const std::string& s);
    };

    class FrequencyParser {
      public:
        static Frequency parse(const std::string& s);
    };

    class DayCounterParser {
      public:
        static DayCounter parse(const std::string& s);
    };

    class CurrencyParser {
      public:
        static Currency parse(const std::string& s);
    };

    class CalendarParser {
      public:
        static Calendar parse(const std::string& s);
    };

    class BusinessDayConvParser {
      public:
        static BusinessDayConvention parse(const std::string& s);
        static std::string to_string(BusinessDayConvention bdc);
    };

    namespace io {
        bool to_boolean(const std::string& s);
        Integer to_integer(const std::string& s);
        Real to_double(const std::string& s);
    } // namespace io

} // namespace QuantLib

namespace QuantLibExt {

    // QuantLib already has a PeriodParser and a DateParser with fewer operations; ours live
    // beside them under the extension namespace so both can be included together.

    class PeriodParser {
      public:
        static QuantLib::Period parse(const std::string& str);
        static std::pair<QuantLib::Period, QuantLib::Period> parsePair(const std::string& str);
        static QuantLib::Real parse_yearfrac(const std::string& str);
        static QuantLib::Real parse_yearfrac(const QuantLib::Period& p);
        static QuantLib::Period conv_to_month(const QuantLib::Period& p);
        static std::string parsePeriodToStr(const QuantLib::Period& p);

      private:
        static QuantLib::Period parseOnePeriod(const std::string& str);
    };

    class DateParser {
      public:
        static std::vector<std::string> split(const std::string& str, char delim);
        static QuantLib::Date parse(const std::string& str, const std::string& fmt);
        static QuantLib::Date parseFormatted(const std::string& str, const std::string& fmt);
        static QuantLib::Date parseISO(const std::string& str);
        static QuantLib::Date parseDB(const std::string& str);
        static std::string dateDB(const QuantLib::Date& d);
        static std::string dateDB_yyyyMMdd(const QuantLib::Date& d);
    };

    class CalendarFactory {
      public:
        static QuantLib::Calendar get_calendar(const std::string& name);
    };

} // namespace QuantLibExt

#endif
