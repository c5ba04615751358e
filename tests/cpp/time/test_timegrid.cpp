/*
 * Exercises dated time grids from class_util::build_timeGrid, built from a frequency keyword with
 * month and day anchors, from a count per year, or from a list of times, plus UserCalendar's
 * shared holidays. expectConsistent checks what every frequency grid must keep. Point 0 is the
 * reference date at time zero. Dates rise strictly, and each time is the ActualActual ISDA
 * fraction from the reference date. Argument errors must carry exact messages, and
 * closestIndex_Date must pick the nearest point, clamped at both ends.
 */
#include <qle/time/timegrid.hpp>
#include <qle/time/usercalendar.hpp>

#include <gtest/gtest.h>
#include <ql/time/daycounters/actualactual.hpp>
#include <ql/time/period.hpp>

#include <string>
#include <vector>

using namespace QuantLib;

namespace {

    // Puts the arguments in build_timeGrid's order, with nPerYear before the keyword. The anchors
    // default to 1 January and the count to one per year.
    DatedTimeGrid freqGrid(const Date& ref, Size maxYear, const std::string& f, Integer month = 1,
                           Integer day = 1, Size nPerYear = 1) {
        return class_util::build_timeGrid(ref, maxYear, nPerYear, f, month, day);
    }

    // Times must be the ActualActual(ISDA) fractions of the dates, one date per point.
    void expectConsistent(const DatedTimeGrid& g, const Date& ref) {
        // Asserted, not just expected, so the loop below can index times and dates with the same
        // i.
        ASSERT_EQ(g.size(), g.dates().size());
        ActualActual dc(ActualActual::ISDA);
        EXPECT_EQ(g.dates().front(), ref);
        EXPECT_EQ(g[0], 0.0);
        // Point 0 was checked exactly above; later times only need to match within floating
        // tolerance.
        for (Size i = 1; i < g.size(); ++i) {
            EXPECT_GT(g.dates()[i], g.dates()[i - 1]) << "at " << i;
            EXPECT_NEAR(g[i], dc.yearFraction(ref, g.dates()[i]), 1e-12) << "at " << i;
        }
    }

    // firstDates lists the grid dates straight after ref, in order. lastDate and size describe the
    // whole grid, with the reference point counted in size.
    struct FrequencyCase {
        std::string frequency;
        Date ref;
        Size maxYear;
        Integer month, day;
        std::vector<Date> firstDates; // after the reference date
        Date lastDate;
        Size size;
    };

} // namespace

// Ten years at one point per year gives 11 points counting the reference.
TEST(TimeGridTest, CustomGridEndsExactlyOnMaxYear) {
    Date ref(15, January, 2025);
    DatedTimeGrid g = freqGrid(ref, 10, "custom");
    ASSERT_EQ(g.size(), 11u);
    EXPECT_EQ(g.back(), 10.0);
    EXPECT_EQ(g.dates().back(), Date(15, January, 2035));
    // Interior times may stray from whole years by up to 2e-3, since dates are whole days. The
    // final time was checked above to be exactly 10.
    for (Size i = 1; i < g.size(); ++i)
        EXPECT_NEAR(g[i], double(i), 2e-3);

    // Two years at twelve per year gives 25 points, ending exactly on 2.0 and two years after ref.
    TimeEqualGrid monthly(ref, 2, 12);
    EXPECT_EQ(monthly.size(), 25u);
    EXPECT_EQ(monthly.back(), 2.0);
    EXPECT_EQ(monthly.dates().back(), Date(15, January, 2027));
    // 365 / 12 days, truncated, per step in the first year
    EXPECT_EQ(monthly.dates()[1], ref + 30);
    // Two truncated steps of 30 days each.
    EXPECT_EQ(monthly.dates()[2], ref + 60);
}

// Each case fixes the keyword, anchors and horizon, then checks the first few dates, the last date
// and the point count.
TEST(TimeGridTest, FrequencyRules) {
    // Worked example for monthly on day 31 from 15 April 2025: April is clipped to the 30th. The
    // month ends run from April 2025 to May 2028, which is 38 dates, plus the reference for 39.
    // Daily over 2025 gives 365 dates plus the reference for 366. Endofmonth started on 31 January
    // does not repeat that date, so it has 13 points, against 14 from 15 January. The last case
    // expects "menual" to give only the reference point.
    const std::vector<FrequencyCase> cases = {
        {"monthly",
         Date(15, April, 2025),
         3,
         1,
         31,
         {Date(30, April, 2025), Date(31, May, 2025), Date(30, June, 2025), Date(31, July, 2025)},
         Date(31, May, 2028),
         39},
        {"MONTH",
         Date(15, April, 2025),
         1,
         1,
         10,
         {Date(10, May, 2025), Date(10, June, 2025)},
         Date(10, April, 2026),
         13},
        {"quarterly",
         Date(10, January, 2025),
         1,
         1,
         20,
         {Date(20, January, 2025), Date(20, April, 2025)},
         Date(20, January, 2026),
         6},
        {"weekly",
         Date(1, January, 2025),
         1,
         1,
         1,
         {Date(8, January, 2025)},
         Date(7, January, 2026),
         54},
        {"daily",
         Date(1, January, 2025),
         1,
         1,
         1,
         {Date(2, January, 2025)},
         Date(1, January, 2026),
         366},
        {"annual",
         Date(1, March, 2025),
         2,
         6,
         30,
         {Date(30, June, 2025), Date(30, June, 2026)},
         Date(30, June, 2027),
         4},
        {"firstofmonth",
         Date(15, March, 2025),
         1,
         1,
         1,
         {Date(1, April, 2025)},
         Date(1, April, 2026),
         14},
        {"firstofquarter",
         Date(15, March, 2025),
         1,
         1,
         1,
         {Date(1, June, 2025), Date(1, September, 2025)},
         Date(1, June, 2026),
         6},
        {"firstofsemiannual",
         Date(15, December, 2025),
         1,
         1,
         1,
         {Date(1, June, 2026), Date(1, December, 2026)},
         Date(1, June, 2027),
         4},
        {"firstofannual",
         Date(15, March, 2025),
         2,
         1,
         1,
         {Date(1, January, 2026), Date(1, January, 2027)},
         Date(1, January, 2028),
         4},
        {"endofmonth",
         Date(15, January, 2025),
         1,
         1,
         1,
         {Date(31, January, 2025), Date(28, February, 2025)},
         Date(31, January, 2026),
         14},
        {"endofmonth",
         Date(31, January, 2025),
         1,
         1,
         1,
         {Date(28, February, 2025)},
         Date(31, January, 2026),
         13},
        {"endofquarter",
         Date(15, January, 2025),
         1,
         1,
         1,
         {Date(31, March, 2025), Date(30, June, 2025)},
         Date(31, March, 2026),
         6},
        {"endofsemiannual",
         Date(15, January, 2025),
         1,
         1,
         1,
         {Date(30, June, 2025), Date(31, December, 2025)},
         Date(30, June, 2026),
         4},
        {"endofannual",
         Date(15, January, 2025),
         2,
         1,
         1,
         {Date(31, December, 2025), Date(31, December, 2026)},
         Date(31, December, 2027),
         4},
        {"x.month",
         Date(15, April, 2025),
         1,
         1,
         15,
         {Date(15, May, 2025)},
         Date(15, April, 2026),
         13},
        {"menual", Date(15, April, 2025), 5, 1, 1, {}, Date(15, April, 2025), 1},
    };
    for (const auto& c : cases) {
        // Two cases share the endofmonth keyword, so the reference serial number tells failures
        // apart.
        SCOPED_TRACE(c.frequency + " from " + std::to_string(c.ref.serialNumber()));
        DatedTimeGrid g = freqGrid(c.ref, c.maxYear, c.frequency, c.month, c.day);
        expectConsistent(g, c.ref);
        // Asserted so that dates()[i + 1] below stays in range.
        ASSERT_GE(g.size(), c.firstDates.size() + 1);
        for (Size i = 0; i < c.firstDates.size(); ++i)
            EXPECT_EQ(g.dates()[i + 1], c.firstDates[i]) << "point " << i + 1;
        EXPECT_EQ(g.dates().back(), c.lastDate);
        EXPECT_EQ(g.size(), c.size);
    }
}

// Each case breaks one argument rule. The expected messages set nPerYear to 1..365, maxYear to
// 1..200, month to 1..12 and day to 1..31. The text must match exactly, including the trailing
// space and the upper-cased keyword.
TEST(TimeGridTest, FrequencyBuilderMessages) {
    Date ref(15, April, 2025);
    struct Case {
        Size maxYear, nPerYear;
        std::string f;
        Integer month, day;
        std::string message;
    };
    const std::vector<Case> cases = {
        {1, 0, "custom", 1, 1, "nPerYear must be positive"},
        {1, 366, "custom", 1, 1, "maximum nPerYear is 365"},
        {201, 1, "custom", 1, 1, "maximum maxYear is 200 "},
        {0, 1, "custom", 1, 1, "maxYear must be positive"},
        {1, 1, "custom", 13, 1, "month must between 1 to 12"},
        {1, 1, "custom", 1, 0, "day must between 1 to 31"},
        {1, 1, ".month", 1, 1,
         "unknown timegrid frequency : .MONTH\nday, week, month, semiannual, annual, "
         "firstofmonth, firstofquarter, firstofsemiannual, firstofannual, endofmonth, "
         "endofquarter, endofsemiannual, endofannual"},
    };
    for (const auto& c : cases) {
        try {
            class_util::build_timeGrid(ref, c.maxYear, c.nPerYear, c.f, c.month, c.day);
            // Reached only when the builder returns. A throw of some type other than Error is not
            // caught here and fails the test.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// Eleven half-year times from 0.5 give 12 points, because the reference date is put in front at
// time zero.
TEST(TimeGridTest, FromTimes) {
    Date ref(15, January, 2024);
    std::vector<Time> times;
    for (int i = 1; i <= 11; ++i)
        times.push_back(i * 0.5);
    TimeArrayGrid g(ref, times);
    ASSERT_EQ(g.size(), 12u);
    EXPECT_EQ(g.dates()[0], ref);
    EXPECT_EQ(g[1], 0.5);
    // half of a leap year after the reference date, truncated to whole days
    EXPECT_NEAR(double(g.dates()[1] - ref), 183.0, 1.0);
    // Times 1.0 and 5.0 fall exactly on the anniversaries of the reference date.
    EXPECT_EQ(g.dates()[2], Date(15, January, 2025));
    EXPECT_EQ(g.dates()[10], Date(15, January, 2029));

    // With ten times instead of eleven, the builder must throw.
    times.pop_back();
    EXPECT_THROW(class_util::build_timeGrid(ref, times), Error);

    std::vector<Time> unsorted = {0.0, 1, 2, 3, 5, 4, 6, 7, 8, 9, 10};
    EXPECT_THROW(class_util::build_timeGrid(ref, unsorted), Error);
    // In double, 4 + 1e-16 rounds to 4, so this list repeats a time.
    std::vector<Time> nearDup = {0.0, 1, 2, 3, 4, 4 + 1e-16, 6, 7, 8, 9, 10};
    EXPECT_THROW(class_util::build_timeGrid(ref, nearDup), Error);
    std::vector<Time> negative = {-1.0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_THROW(class_util::build_timeGrid(ref, negative), Error);
}

// From 1 January 2025, 4 January is 3 days from point 0 and 4 days from point 1, so it takes 0. 5
// January is 4 days from point 0 and 3 from point 1, so it takes 1.
TEST(TimeGridTest, ClosestIndexDate) {
    DatedTimeGrid g = freqGrid(Date(1, January, 2025), 1, "weekly");
    // between 1 and 8 January the nearer point wins
    EXPECT_EQ(g.closestIndex_Date(Date(1, January, 2020)), 0u);
    EXPECT_EQ(g.closestIndex_Date(Date(4, January, 2025)), 0u);
    EXPECT_EQ(g.closestIndex_Date(Date(5, January, 2025)), 1u);
    EXPECT_EQ(g.closestIndex_Date(Date(8, January, 2025)), 1u);
    EXPECT_EQ(g.closestIndex_Date(Date(1, January, 2030)), g.size() - 1);
    DatedTimeGrid m = freqGrid(Date(1, January, 2025), 1, "firstofmonth");
    // 16 March is 15 days from 1 March and 16 days from 1 April.
    EXPECT_EQ(m.dates()[m.closestIndex_Date(Date(16, March, 2025))], Date(1, March, 2025));
    // 16 April is 15 days from both 1 April and 1 May: a tie goes to the earlier point
    EXPECT_EQ(m.dates()[m.closestIndex_Date(Date(16, April, 2025))], Date(1, April, 2025));
    // date_at is bounds-checked and throws std::out_of_range one past the end.
    EXPECT_THROW(g.date_at(g.size()), std::out_of_range);
}

// Both instances must report the same name and see one holiday list. The added holiday is removed
// again, so the shared list is left as it was found.
TEST(UserCalendarTest, SharesOneHolidayListAndTheFirstName) {
    UserCalendar a("first user calendar");
    UserCalendar b("second");
    EXPECT_EQ(b.name(), a.name());
    Date d(3, March, 2025); // a Monday
    ASSERT_TRUE(a.isBusinessDay(d));
    a.addHoliday(d);
    EXPECT_FALSE(b.isBusinessDay(d));
    b.removeHoliday(d);
    EXPECT_TRUE(a.isBusinessDay(d));
    EXPECT_FALSE(a.isBusinessDay(Date(1, March, 2025))); // Saturday
}
