/*
 * Tests ScheduleExt, which builds a date schedule from an effective date, an end tenor and a step
 * tenor instead of a termination date. Rows whose end tenor is a whole number of steps are checked
 * date by date against QuantLib's Schedule, built to the termination date that the calendar's
 * advance gives. Further tests cover an end tenor that steps do not divide evenly, in both
 * directions, and an effective date that is kept even on a non-business day. The remaining tests
 * check the exact error text for bad inputs and for a schedule that collapses to a single date.
 */
#include <functional>
#include <gtest/gtest.h>
#include <ql/time/calendars/bespokecalendar.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/calendars/southkorea.hpp>
#include <ql/time/calendars/unitedstates.hpp>
#include <ql/time/schedule.hpp>
#include <qle/time/scheduleext.hpp>

#include "testsupport.hpp"

using namespace QuantLib;

using kestrova_test::errorOf;

namespace {

    // Constructor inputs for ScheduleExt. The same values also build the matching QuantLib
    // Schedule.
    struct AgreementCase {
        Date effective;
        Period endTenor;
        Period tenor;
        Calendar calendar;
        BusinessDayConvention convention;
        DateGeneration::Rule rule;
    };

} // namespace

// Where the end tenor is a whole number of tenors and the effective date is a business day,
// QuantLib's own rule-based schedule to the same termination date must agree date by date.
TEST(ScheduleExtTest, AgreesWithQuantLibOnWholeTenors) {
    // Each end tenor is a whole multiple of its step: 1Y by 3M is four steps, 3Y by 6M is six and
    // 18M by 6M is three. This keeps every period regular under either rule.
    const std::vector<AgreementCase> cases = {
        {Date(15, January, 2021), Period(1, Years), Period(3, Months), NullCalendar(),
         ModifiedFollowing, DateGeneration::Forward},
        {Date(15, January, 2021), Period(1, Years), Period(3, Months), NullCalendar(),
         ModifiedFollowing, DateGeneration::Backward},
        {Date(29, January, 2021), Period(3, Years), Period(3, Months), SouthKorea(SouthKorea::KRX),
         ModifiedFollowing, DateGeneration::Forward},
        {Date(29, January, 2021), Period(3, Years), Period(6, Months), SouthKorea(SouthKorea::KRX),
         Following, DateGeneration::Backward},
        {Date(31, March, 2022), Period(2, Years), Period(1, Months),
         UnitedStates(UnitedStates::Settlement), ModifiedFollowing, DateGeneration::Forward},
        {Date(6, January, 2021), Period(10, Years), Period(1, Years), SouthKorea(SouthKorea::KRX),
         ModifiedFollowing, DateGeneration::Backward},
        {Date(4, January, 2021), Period(18, Months), Period(6, Months), SouthKorea(SouthKorea::KRX),
         Preceding, DateGeneration::Forward},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.effective << " " << c.endTenor << " " << c.tenor
                                          << " " << c.calendar.name() << " " << c.rule);
        ScheduleExt s(c.effective, c.endTenor, c.tenor, c.calendar, c.convention, c.rule);
        // The termination date is advanced with endOfMonth false, matching the false passed to
        // Schedule and the endOfMonth() expected from ScheduleExt. Schedule takes the same
        // convention for intermediate and termination dates.
        Date termination = c.calendar.advance(c.effective, c.endTenor, c.convention, false);
        Schedule ql(c.effective, termination, c.tenor, c.calendar, c.convention, c.convention,
                    c.rule, false);
        EXPECT_EQ(s.dates(), ql.dates());
        EXPECT_EQ(s.endTenor(), c.endTenor);
        EXPECT_EQ(s.tenor(), c.tenor);
        EXPECT_EQ(s.calendar(), c.calendar);
        EXPECT_EQ(s.businessDayConvention(), c.convention);
        EXPECT_EQ(s.terminationDateBusinessDayConvention(), c.convention);
        EXPECT_EQ(s.rule(), c.rule);
        EXPECT_FALSE(s.endOfMonth());
        // Periods are numbered from 1, as in QuantLib's isRegular, with period i running from date
        // i-1 to date i.
        for (Size i = 1; i < s.size(); ++i)
            EXPECT_TRUE(s.isRegular(i));
    }
}

TEST(ScheduleExtTest, QuarterlyYear) {
    // NullCalendar has no holidays, so the four quarterly steps land exactly on the 15th.
    ScheduleExt s(Date(15, January, 2021), Period(1, Years), Period(3, Months), NullCalendar(),
                  ModifiedFollowing, DateGeneration::Forward);
    std::vector<Date> expected = {Date(15, January, 2021), Date(15, April, 2021),
                                  Date(15, July, 2021), Date(15, October, 2021),
                                  Date(15, January, 2022)};
    EXPECT_EQ(s.dates(), expected);
}

TEST(ScheduleExtTest, UnevenEndTenor) {
    const Date effective(15, January, 2021);
    ScheduleExt forward(effective, Period(1, Years), Period(5, Months), NullCalendar(),
                        ModifiedFollowing, DateGeneration::Forward);
    // the forward schedule stops at the last whole step, short of the termination date
    std::vector<Date> expectedForward = {effective, Date(15, June, 2021), Date(15, November, 2021)};
    EXPECT_EQ(forward.dates(), expectedForward);
    EXPECT_TRUE(forward.isRegular(1));
    EXPECT_TRUE(forward.isRegular(2));

    // Only two whole 5-month steps fit into 12 months. Stepping backward from 15 January 2022
    // gives 15 August 2021. The first period then runs seven months from the effective date, which
    // is why isRegular(1) is false while period 2 is regular.
    ScheduleExt backward(effective, Period(1, Years), Period(5, Months), NullCalendar(),
                         ModifiedFollowing, DateGeneration::Backward);
    std::vector<Date> expectedBackward = {effective, Date(15, August, 2021),
                                          Date(15, January, 2022)};
    EXPECT_EQ(backward.dates(), expectedBackward);
    EXPECT_FALSE(backward.isRegular(1));
    EXPECT_TRUE(backward.isRegular(2));
}

TEST(ScheduleExtTest, EffectiveDateIsKeptAsGiven) {
    // a Saturday: QuantLib would roll it, the extended schedule keeps it
    const Date saturday(16, January, 2021);
    // The effective date is returned unchanged as startDate(), and the later dates step from it by
    // whole quarters.
    ScheduleExt s(saturday, Period(6, Months), Period(3, Months), SouthKorea(SouthKorea::KRX),
                  ModifiedFollowing, DateGeneration::Forward);
    EXPECT_EQ(s.startDate(), saturday);
    EXPECT_EQ(s.date(1), Date(16, April, 2021));
    EXPECT_EQ(s.endDate(), Date(16, July, 2021));
}

TEST(ScheduleExtTest, Failures) {
    const Date d(15, January, 2021);
    const Calendar nullCal = NullCalendar();
    // build returns a closure instead of constructing at once, so that errorOf runs the
    // construction and captures its message.
    const auto build = [&](const Period& end, const Period& tenor, DateGeneration::Rule rule) {
        return [=] { ScheduleExt(d, end, tenor, nullCal, ModifiedFollowing, rule); };
    };
    EXPECT_EQ(errorOf(build(Period(0, Months), Period(3, Months), DateGeneration::Forward)),
              "null period for enddate");
    // A 3M end tenor is shorter than a 6M step. The message lists both tenors in that order.
    EXPECT_EQ(errorOf(build(Period(3, Months), Period(6, Months), DateGeneration::Forward)),
              "endperiod is less than intervalTenor - 3M, 6M");
    // -1M is not less than -3M, so the length check passes. Termination then lands on 15 December
    // 2020, before the effective date, and the date-order check fires ahead of the tenor-sign
    // check.
    EXPECT_EQ(errorOf(build(Period(-1, Months), Period(-3, Months), DateGeneration::Forward)),
              "effective date (January 15th, 2021) later than or equal to termination date "
              "(December 15th, 2020)");
    EXPECT_EQ(errorOf(build(Period(1, Years), Period(-3, Months), DateGeneration::Forward)),
              "non positive tenor (-3M) not allowed");
    // a null tenor must fail, not divide by zero
    EXPECT_EQ(errorOf(build(Period(1, Years), Period(0, Months), DateGeneration::Forward)),
              "not enough schedule_num");
    // Only step-based rules are accepted. Zero and ThirdWednesday are rejected with the same
    // message.
    EXPECT_EQ(errorOf(build(Period(1, Years), Period(3, Months), DateGeneration::Zero)),
              "not support use schedule");
    EXPECT_EQ(errorOf(build(Period(1, Years), Period(3, Months), DateGeneration::ThirdWednesday)),
              "not support use schedule");
    // The step must convert to months, and a one-week tenor does not.
    EXPECT_EQ(errorOf(build(Period(1, Years), Period(1, Weeks), DateGeneration::Forward)),
              "convert to month period is not supported");
}

TEST(ScheduleExtTest, DegenerateSchedule) {
    // A year of holidays rolls the only forward step back onto the effective date.
    BespokeCalendar cal("closed for a year");
    // Every day from 30 January 2021 through 31 January 2022 is a holiday. The 12-month step lands
    // on 29 January 2022, and Preceding rolls it back onto 29 January 2021. The 13-month
    // termination falls on 28 February 2022, after the closure.
    for (Date d(30, January, 2021); d <= Date(31, January, 2022); ++d)
        cal.addHoliday(d);
    // The expected text lists the seed, exit, effective and termination dates, the generation rule
    // and the end-of-month flag, each on its own line.
    EXPECT_EQ(errorOf([&] {
                  ScheduleExt(Date(29, January, 2021), Period(13, Months), Period(12, Months), cal,
                              Preceding, DateGeneration::Forward);
              }),
              "degenerate single date (January 29th, 2021) schedule"
              "\n seed date: January 29th, 2021"
              "\n exit date: February 28th, 2022"
              "\n effective date: January 29th, 2021"
              "\n termination date: February 28th, 2022"
              "\n generation rule: Forward"
              "\n end of month: 0");
}
