#ifndef kestrova_calendars_i
#define kestrova_calendars_i

%include "date.i"

%{
#include <ql/time/calendar.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/calendars/weekendsonly.hpp>
#include <ql/time/calendars/southkorea.hpp>
#include <ql/time/calendars/japan.hpp>
#include <ql/time/calendars/china.hpp>
#include <ql/time/calendars/unitedstates.hpp>
#include <ql/time/calendars/unitedkingdom.hpp>
#include <ql/time/calendars/jointcalendar.hpp>
#include <qle/time/usercalendar.hpp>
#include <qle/utilities/dataparsers.hpp>
%}

namespace QuantLib {

    class Calendar {
      protected:
        Calendar();
      public:
        bool empty() const;
        std::string name() const;
        bool isBusinessDay(const Date& d) const;
        bool isHoliday(const Date& d) const;
        bool isWeekend(Weekday w) const;
        bool isEndOfMonth(const Date& d) const;
        Date endOfMonth(const Date& d) const;
        void addHoliday(const Date& d);
        void removeHoliday(const Date& d);
        std::vector<Date> holidayList(const Date& from, const Date& to,
                                      bool includeWeekEnds = false) const;
        std::vector<Date> businessDayList(const Date& from, const Date& to) const;
        Date adjust(const Date& d, BusinessDayConvention convention = Following) const;
        Date advance(const Date& d, Integer n, TimeUnit unit,
                     BusinessDayConvention convention = Following,
                     bool endOfMonth = false) const;
        Date advance(const Date& d, const Period& period,
                     BusinessDayConvention convention = Following,
                     bool endOfMonth = false) const;
        BigInteger businessDaysBetween(const Date& from, const Date& to,
                                       bool includeFirst = true,
                                       bool includeLast = false) const;
        %extend {
            //! calendar by its text name, e.g. "kr", "us", "null"
            Calendar(const std::string& name) {
                return new QuantLib::Calendar(QuantLib::CalendarParser::parse(name));
            }
            std::string __str__() const { return self->name(); }
            std::string __repr__() const { return "Calendar(\"" + self->name() + "\")"; }
            bool __eq__(const QuantLib::Calendar& other) const { return *self == other; }
            bool __ne__(const QuantLib::Calendar& other) const { return *self != other; }
        }
    };

    class NullCalendar : public Calendar {
      public:
        NullCalendar();
    };

    class WeekendsOnly : public Calendar {
      public:
        WeekendsOnly();
    };

    class SouthKorea : public Calendar {
      public:
        enum Market { Settlement, KRX };
        SouthKorea(Market m = KRX);
    };

    class Japan : public Calendar {
      public:
        Japan();
    };

    class China : public Calendar {
      public:
        enum Market { SSE, IB };
        China(Market m = SSE);
    };

    class UnitedStates : public Calendar {
      public:
        enum Market { Settlement, NYSE, GovernmentBond, NERC, LiborImpact, FederalReserve };
        UnitedStates(Market m);
        %extend {
            UnitedStates() { return new QuantLib::UnitedStates(QuantLib::UnitedStates::Settlement); }
        }
    };

    class UnitedKingdom : public Calendar {
      public:
        enum Market { Settlement, Exchange, Metals };
        UnitedKingdom(Market m = Settlement);
    };

    enum JointCalendarRule { JoinHolidays, JoinBusinessDays };

    class JointCalendar : public Calendar {
      public:
        JointCalendar(const Calendar& c1, const Calendar& c2,
                      JointCalendarRule rule = JoinHolidays);
        JointCalendar(const Calendar& c1, const Calendar& c2, const Calendar& c3,
                      JointCalendarRule rule = JoinHolidays);
        JointCalendar(const Calendar& c1, const Calendar& c2, const Calendar& c3,
                      const Calendar& c4, JointCalendarRule rule = JoinHolidays);
    };

    class UserCalendar : public Calendar {
      public:
        UserCalendar(const std::string& name);
    };
}

#endif
