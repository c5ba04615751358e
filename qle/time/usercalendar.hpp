// Calendars whose holidays the user lists.
#ifndef kestrova_qle_time_usercalendar_hpp
#define kestrova_qle_time_usercalendar_hpp

#include <ql/time/calendar.hpp>
#include <string>

namespace QuantLib {

    //! Calendar whose holidays are entered by the user.
    /*! Every UserCalendar in the process shares one implementation, so a holiday added
        through any of them is a holiday of all of them. The name is fixed by the first
        construction; later names are ignored.
    */
    class UserCalendar : public Calendar {
      private:
        class SettlementImpl : public Calendar::WesternImpl {
          public:
            explicit SettlementImpl(std::string name) : name_(std::move(name)) {}
            std::string name() const override { return name_; }
            bool isBusinessDay(const Date& d) const override { return !isWeekend(d.weekday()); }

          private:
            std::string name_;
        };

      public:
        explicit UserCalendar(const std::string& name);
    };

} // namespace QuantLib

#endif
