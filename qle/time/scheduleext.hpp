// Schedules built from plain dates and convention names.
#ifndef kestrova_qle_time_scheduleext_hpp
#define kestrova_qle_time_scheduleext_hpp

#include <ql/time/schedule.hpp>

namespace QuantLib {

    /*! A schedule laid from an effective date over an end tenor (e.g. 3 years of 3-month
        periods) instead of up to a termination date. Only the Forward and Backward rules are
        supported; the convention also adjusts the termination date and end of month is off.
    */
    class ScheduleExt : public Schedule {
      public:
        ScheduleExt(Date effectiveDate, const Period& endTenor, const Period& tenor,
                    const Calendar& calendar, BusinessDayConvention convention,
                    DateGeneration::Rule rule);

        const Period& endTenor() const { return endTenor_; }

      private:
        Period endTenor_;
    };

} // namespace QuantLib

#endif
