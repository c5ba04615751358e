#include <gtest/gtest.h>
#include <ql/time/calendars/southkorea.hpp>
#include <ql/time/calendars/target.hpp>
#include <qle/time/calendars/memoizedcalendar.hpp>
#include <utility>

using namespace QuantLib;

// Asked twice about every day of six years, the memoized calendar answers as the calendar it
// wraps, holidays added to that calendar and its weekends included.
TEST(MemoizedCalendarTest, AnswersAsTheWrappedCalendar) {
    // holidays are shared by every copy of a calendar: the added one is taken back
    struct AddedHoliday {
        Calendar calendar;
        Date day;
        AddedHoliday(Calendar c, const Date& d) : calendar(std::move(c)), day(d) {
            calendar.addHoliday(day);
        }
        ~AddedHoliday() { calendar.removeHoliday(day); }
    } added(SouthKorea(SouthKorea::KRX), Date(14, March, 2025));
    const Calendar krx = added.calendar;
    for (const Calendar& wrapped : {krx, Calendar(TARGET())}) {
        const MemoizedCalendar memo(wrapped);
        EXPECT_EQ(memo.name(), wrapped.name());
        EXPECT_TRUE(memo == wrapped);
        for (int pass = 0; pass < 2; ++pass)
            for (Date d(1, January, 2024); d < Date(1, January, 2030); ++d)
                ASSERT_EQ(memo.isBusinessDay(d), wrapped.isBusinessDay(d)) << d;
        EXPECT_EQ(memo.advance(Date(13, March, 2025), 1, Days),
                  wrapped.advance(Date(13, March, 2025), 1, Days));
        EXPECT_EQ(memo.isWeekend(Saturday), wrapped.isWeekend(Saturday));
    }
}
