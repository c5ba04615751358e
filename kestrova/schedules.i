#ifndef kestrova_schedules_i
#define kestrova_schedules_i

%include "date.i"
%include "calendars.i"
%include "vectors.i"

%{
#include <ql/time/schedule.hpp>
#include <qle/time/periodinterval.hpp>
#include <qle/time/scheduleext.hpp>
#include <stdexcept>
%}

namespace QuantLib {

    class Schedule {
      public:
        Schedule(const std::vector<Date>& dates, const Calendar& calendar = NullCalendar(),
                 BusinessDayConvention convention = Unadjusted);
        Schedule(const Date& effectiveDate, const Date& terminationDate, const Period& tenor,
                 const Calendar& calendar, BusinessDayConvention convention,
                 BusinessDayConvention terminationDateConvention, DateGeneration::Rule rule,
                 bool endOfMonth, const Date& firstDate = Date(),
                 const Date& nextToLastDate = Date());
        %extend {
            //! from an effective date over an end tenor, e.g. 3 years of 3-month periods
            Schedule(const QuantLib::Date& effectiveDate, const QuantLib::Period& endTenor,
                     const QuantLib::Period& intervalTenor,
                     const QuantLib::Calendar& calendar = QuantLib::NullCalendar(),
                     QuantLib::BusinessDayConvention convention = QuantLib::ModifiedFollowing,
                     QuantLib::DateGeneration::Rule rule = QuantLib::DateGeneration::Forward) {
                return new QuantLib::Schedule(QuantLib::ScheduleExt(
                    effectiveDate, endTenor, intervalTenor, calendar, convention, rule));
            }
        }
        Size size() const;
        const Date& date(Size i) const;
        const std::vector<Date>& dates() const;
        Date previousDate(const Date& refDate) const;
        Date nextDate(const Date& refDate) const;
        bool hasIsRegular() const;
        bool isRegular(Size i) const;
        bool empty() const;
        const Calendar& calendar() const;
        const Date& startDate() const;
        const Date& endDate() const;
        bool hasTenor() const;
        const Period& tenor() const;
        BusinessDayConvention businessDayConvention() const;
        bool hasTerminationDateBusinessDayConvention() const;
        BusinessDayConvention terminationDateBusinessDayConvention() const;
        bool hasRule() const;
        DateGeneration::Rule rule() const;
        bool hasEndOfMonth() const;
        bool endOfMonth() const;
        %extend {
            Size __len__() const { return self->size(); }
            QuantLib::Date __getitem__(long i) const {
                long n = static_cast<long>(self->size());
                if (i < -n || i >= n)
                    throw std::out_of_range("schedule index out of range");
                return self->date(i < 0 ? i + n : i);
            }
        }
    };

    %ignore PeriodInterval::PeriodInterval(const char*, const char*, bool, bool);
    %ignore PeriodInterval::PeriodInterval(const char*, const char*, bool);
    %ignore PeriodInterval::PeriodInterval(const char*, const char*);

    class PeriodInterval {
      public:
        PeriodInterval();
        PeriodInterval(const Period& endPeriod, bool includeEndPeriod = true);
        PeriodInterval(const std::string& endPeriod, bool includeEndPeriod = true);
        PeriodInterval(const Period& startPeriod, const Period& endPeriod);
        PeriodInterval(const Period& startPeriod, const Period& endPeriod,
                       bool includeStartPeriod);
        PeriodInterval(const Period& startPeriod, const Period& endPeriod,
                       bool includeStartPeriod, bool includeEndPeriod);
        PeriodInterval(const std::string& startPeriod, const std::string& endPeriod,
                       bool includeStartPeriod = true, bool includeEndPeriod = false);
        const Period& startPeriod() const;
        const Period& endPeriod() const;
        bool includeStartPeriod() const;
        bool includeEndPeriod() const;
        bool check(const Period& p) const;
        %extend {
            std::string __str__() const { return self->to_string(); }
            std::string __repr__() const { return self->to_string(); }
        }
    };

    class WholePeriodInterval : public PeriodInterval {
      public:
        WholePeriodInterval();
    };

}

#endif
