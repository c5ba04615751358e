#ifndef kestrova_date_i
#define kestrova_date_i

%include "common.i"

%{
#include <ql/time/date.hpp>
#include <ql/time/period.hpp>
#include <ql/time/frequency.hpp>
#include <ql/time/timeunit.hpp>
#include <ql/time/weekday.hpp>
#include <ql/time/businessdayconvention.hpp>
#include <ql/time/imm.hpp>
#include <ql/time/dategenerationrule.hpp>
#include <ql/compounding.hpp>
#include <sstream>
#include <functional>
#include <qle/utilities/dataparsers.hpp>
%}

// QuantLib's enumerations come from its own headers; their stream operators and the io
// manipulators stay on the C++ side.
%ignore QuantLib::operator<<;
%rename("$ignore", regextarget=1, fullname=1) "^QuantLib::detail::";
%rename("$ignore", regextarget=1, fullname=1) "^QuantLib::io::";
%nodefaultctor QuantLib::DateGeneration;
%include <ql/time/weekday.hpp>
%include <ql/time/timeunit.hpp>
%include <ql/time/frequency.hpp>
%include <ql/time/businessdayconvention.hpp>
%include <ql/compounding.hpp>
%include <ql/time/dategenerationrule.hpp>

namespace QuantLib {

    // Month lives in date.hpp beside Date, whose declaration below is the module's own.
    enum Month { January = 1, February = 2, March = 3, April = 4, May = 5, June = 6,
                 July = 7, August = 8, September = 9, October = 10, November = 11,
                 December = 12 };

    %feature("docstring") Period
"A length of time: a number of days, weeks, months or years.

Period(n, units): n units (k.Days, k.Weeks, k.Months, k.Years), e.g. Period(3, k.Months).
Period(text): a tenor as text, e.g. Period(\"3M\"), Period(\"1Y6M\").
Period(f): the period of a frequency, e.g. Period(k.Quarterly) is 3 months.
Period(other): a copy, also of a QuantLib-Python Period.";
    class Period {
      public:
        Period();
        Period(Integer n, TimeUnit units);
        explicit Period(Frequency f);
        Period(const Period& other);
        %extend {
            Period(const std::string& text) {
                return new QuantLib::Period(QuantLibExt::PeriodParser::parse(text));
            }
        }
        Integer length() const;
        TimeUnit units() const;
        Frequency frequency() const;
        void normalize();
        Period normalized() const;
        %extend {
            Period __neg__() const { return -(*self); }
            Period __add__(const QuantLib::Period& p) const { return *self + p; }
            Period __sub__(const QuantLib::Period& p) const { return *self - p; }
            Period __mul__(QuantLib::Integer n) const { return *self * n; }
            Period __rmul__(QuantLib::Integer n) const { return *self * n; }
            Period __truediv__(QuantLib::Integer n) const { return *self / n; }
            bool __eq__(const QuantLib::Period& p) const { return *self == p; }
            bool __ne__(const QuantLib::Period& p) const { return *self != p; }
            bool __lt__(const QuantLib::Period& p) const { return *self < p; }
            bool __le__(const QuantLib::Period& p) const { return *self <= p; }
            bool __gt__(const QuantLib::Period& p) const { return *self > p; }
            bool __ge__(const QuantLib::Period& p) const { return *self >= p; }
            std::string __str__() const {
                std::ostringstream out;
                out << *self;
                return out.str();
            }
            std::string __repr__() const {
                std::ostringstream out;
                out << "Period(\"" << QuantLib::io::short_period(*self) << "\")";
                return out.str();
            }
        }
    };

    %feature("docstring") Date
"A calendar date (QuantLib's Date).

Date(d, m, y): day, month (1-12 or k.January ...), year, e.g. Date(15, 1, 2025).
Date(text): an ISO date, e.g. Date(\"2025-01-15\").
Date(date): from a datetime.date (or datetime.datetime: the time of day is dropped).
Date(serialNumber): from QuantLib's serial number (1 is 1 January 1900).
Date(other): a copy, also of a QuantLib-Python Date.
Date(): the null date.
to_date() returns the datetime.date; Date.todaysDate() is today.";
    class Date {
      public:
        Date();
        Date(const Date& other);
        Date(Day d, Month m, Year y, Hour hours, Minute minutes, Second seconds,
             Millisecond millisec = 0, Microsecond microsec = 0);
        explicit Date(BigInteger serialNumber);
        Weekday weekday() const;
        Day dayOfMonth() const;
        Day dayOfYear() const;
        Month month() const;
        Year year() const;
        BigInteger serialNumber() const;
        static Date todaysDate();
        static Date minDate();
        static Date maxDate();
        static bool isLeap(Year y);
        static Date endOfMonth(const Date& d);
        static bool isEndOfMonth(const Date& d);
        static Date nextWeekday(const Date& d, Weekday w);
        static Date nthWeekday(Size n, Weekday w, Month m, Year y);
        %extend {
            // Date(2025, 1, 15) reads 2025 as the day: say which order the numbers go in.
            Date(QuantLib::Day d, QuantLib::Month m, QuantLib::Year y) {
                try {
                    return new QuantLib::Date(d, m, y);
                } catch (QuantLib::Error& e) {
                    QL_FAIL(e.what() << " (Date takes day, month, year: Date(15, 1, 2025))");
                }
            }
            Date(const std::string& text) {
                try {
                    return new QuantLib::Date(QuantLibExt::DateParser::parseISO(text));
                } catch (std::exception&) {
                    QL_FAIL("cannot read '" << text << "' as a Date: "
                                            << kestrova_foreign::dateForms);
                }
            }
            std::string ISO() const {
                std::ostringstream out;
                out << QuantLib::io::iso_date(*self);
                return out.str();
            }
            QuantLib::Date __add__(QuantLib::BigInteger days) const { return *self + days; }
            QuantLib::Date __add__(const QuantLib::Period& p) const { return *self + p; }
            QuantLib::Date __radd__(QuantLib::BigInteger days) const { return *self + days; }
            QuantLib::Date __radd__(const QuantLib::Period& p) const { return *self + p; }
            QuantLib::Date __sub__(QuantLib::BigInteger days) const { return *self - days; }
            QuantLib::Date __sub__(const QuantLib::Period& p) const { return *self - p; }
            QuantLib::BigInteger __sub__(const QuantLib::Date& d) const { return *self - d; }
            bool __eq__(const QuantLib::Date& d) const { return *self == d; }
            bool __ne__(const QuantLib::Date& d) const { return *self != d; }
            bool __lt__(const QuantLib::Date& d) const { return *self < d; }
            bool __le__(const QuantLib::Date& d) const { return *self <= d; }
            bool __gt__(const QuantLib::Date& d) const { return *self > d; }
            bool __ge__(const QuantLib::Date& d) const { return *self >= d; }
            long __hash__() const {
                return static_cast<long>(std::hash<QuantLib::Date>()(*self) & 0x7fffffffffffffffUL);
            }
            std::string __str__() const {
                std::ostringstream out;
                out << *self;
                return out.str();
            }
            std::string __repr__() const {
                std::ostringstream out;
                if (*self == QuantLib::Date())
                    out << "Date()";
                else
                    out << "Date(" << self->dayOfMonth() << "," << int(self->month()) << ","
                        << self->year() << ")";
                return out.str();
            }
        }
    };

    class IMM {
      public:
        enum Month { F = 1, G = 2, H = 3, J = 4, K = 5, M = 6,
                     N = 7, Q = 8, U = 9, V = 10, X = 11, Z = 12 };
        static bool isIMMdate(const Date& d, bool mainCycle = true);
        static bool isIMMcode(const std::string& in, bool mainCycle = true);
        static std::string code(const Date& d);
        static Date date(const std::string& immCode, const Date& referenceDate = Date());
        static Date nextDate(const Date& d = Date(), bool mainCycle = true);
      private:
        IMM();
    };
}


#endif
