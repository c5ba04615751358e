// A calendar that remembers the business days it was asked about.
#ifndef kestrova_qle_time_calendars_memoizedcalendar_hpp
#define kestrova_qle_time_calendars_memoizedcalendar_hpp

#include <ql/time/calendar.hpp>
#include <unordered_map>

namespace QuantLib {

    /*! The same holidays as the calendar it wraps (its name, weekends and holiday lists
        included), with each date's answer kept after the first question. Telling a holiday
        takes several year, month and day extractions, each dear with high-resolution dates;
        work that lays many schedules on one calendar (a bootstrap's helpers) asks about the
        same few hundred dates again and again.

        Meant for one piece of work: the memory is not shared with copies of the wrapped
        calendar, and the holidays must not change while it is in use.
    */
    class MemoizedCalendar : public Calendar {
      public:
        explicit MemoizedCalendar(const Calendar& calendar);

      private:
        class Impl : public Calendar::Impl {
          public:
            explicit Impl(Calendar calendar);
            std::string name() const override { return calendar_.name(); }
            bool isBusinessDay(const Date& d) const override;
            bool isWeekend(Weekday w) const override { return calendar_.isWeekend(w); }

          private:
            Calendar calendar_;
            mutable std::unordered_map<long long, bool> known_;
        };
    };

} // namespace QuantLib

#endif
