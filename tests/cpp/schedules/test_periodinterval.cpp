/*
 * Checks PeriodInterval, a range of tenors whose start and end can each be included or excluded,
 * through tables of cases run in loops. One table pins the start, end and both inclusion flags
 * that each constructor overload yields, including the text forms and WholePeriodInterval. Another
 * feeds tenors to check() at and around the bounds, and a third compares to_string() with the
 * stream operator. The last test covers how the text constructor parses its input.
 */
#include <gtest/gtest.h>
#include <ql/errors.hpp>
#include <qle/time/periodinterval.hpp>
#include <sstream>

using namespace QuantLib;

namespace {

    // One expected result per constructor overload; the label is handed to SCOPED_TRACE so a
    // failing row names its overload.
    struct FieldCase {
        std::string label;
        PeriodInterval interval;
        Period start, end;
        bool includeStart, includeEnd;
    };

} // namespace

TEST(PeriodIntervalTest, ConstructorsGiveTheirFields) {
    const Period y1(1, Years), y3(3, Years), d0(0, Days);
    // The defaults differ by overload. Two periods include both ends, and a single flag clears
    // only includeStart. Two texts exclude the end by default, and a single flag clears
    // includeStart while the end stays excluded. A single period or text starts at 0D, and its
    // flag governs the end. Text and period forms must give equal Periods, so "1Y6M" gives 18
    // months.
    const std::vector<FieldCase> cases = {
        {"none", PeriodInterval(), d0, d0, true, true},
        {"period", PeriodInterval(y3), d0, y3, true, true},
        {"period, flag", PeriodInterval(y3, false), d0, y3, true, false},
        {"text", PeriodInterval(std::string("3Y")), d0, y3, true, true},
        {"text, flag", PeriodInterval(std::string("3Y"), false), d0, y3, true, false},
        {"periods", PeriodInterval(y1, y3), y1, y3, true, true},
        {"periods, flag", PeriodInterval(y1, y3, false), y1, y3, false, true},
        {"periods, flags", PeriodInterval(y1, y3, false, false), y1, y3, false, false},
        {"texts", PeriodInterval("1Y", "3Y"), y1, y3, true, false},
        {"texts, flag", PeriodInterval("1Y", "3Y", false), y1, y3, false, false},
        {"texts, flags", PeriodInterval("1Y", "3Y", true, true), y1, y3, true, true},
        {"std::string texts", PeriodInterval(std::string("1Y6M"), std::string("3Y")),
         Period(18, Months), y3, true, false},
        {"whole", WholePeriodInterval(), d0, Period(150, Years), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.interval.startPeriod(), c.start);
        EXPECT_EQ(c.interval.endPeriod(), c.end);
        EXPECT_EQ(c.interval.includeStartPeriod(), c.includeStart);
        EXPECT_EQ(c.interval.includeEndPeriod(), c.includeEnd);
    }
}

TEST(PeriodIntervalTest, Check) {
    struct Case {
        PeriodInterval interval;
        Period p;
        bool inside;
    };
    // For [1Y,3Y), 12 months compares equal to 1Y and is inside, 35 months is inside, and 3Y falls
    // on the open end. The default interval holds only 0D. WholePeriodInterval reaches 150Y
    // inclusive.
    const std::vector<Case> cases = {
        {PeriodInterval("1Y", "3Y"), Period(2, Years), true},
        {PeriodInterval("1Y", "3Y"), Period(1, Years), true},
        {PeriodInterval("1Y", "3Y"), Period(12, Months), true},
        {PeriodInterval("1Y", "3Y"), Period(3, Years), false},
        {PeriodInterval("1Y", "3Y"), Period(35, Months), true},
        {PeriodInterval("1Y", "3Y"), Period(6, Months), false},
        {PeriodInterval("1Y", "3Y"), Period(4, Years), false},
        {PeriodInterval(Period(3, Years)), Period(0, Days), true},
        {PeriodInterval(Period(3, Years)), Period(3, Years), true},
        {PeriodInterval(Period(3, Years), false), Period(3, Years), false},
        {PeriodInterval(Period(3, Years), false), Period(1, Days), true},
        // an interval built to exclude its start does exclude it
        {PeriodInterval(Period(1, Years), Period(3, Years), false), Period(1, Years), false},
        {PeriodInterval(Period(1, Years), Period(3, Years), false), Period(13, Months), true},
        {PeriodInterval(Period(1, Years), Period(3, Years), false), Period(3, Years), true},
        {PeriodInterval("1Y", "3Y", false, true), Period(12, Months), false},
        {PeriodInterval("1Y", "3Y", false, true), Period(36, Months), true},
        {PeriodInterval(), Period(0, Days), true},
        {PeriodInterval(), Period(1, Days), false},
        {WholePeriodInterval(), Period(150, Years), true},
        {WholePeriodInterval(), Period(151, Years), false},
        {WholePeriodInterval(), Period(7, Days), true},
    };
    for (const auto& c : cases) {
        // The interval is streamed into the trace, so a failing case shows its bounds in printed
        // form.
        SCOPED_TRACE(::testing::Message() << c.interval << " " << c.p);
        EXPECT_EQ(c.interval.check(c.p), c.inside);
    }
}

TEST(PeriodIntervalTest, Printing) {
    // A square bracket marks an included bound and a parenthesis an excluded one. A single-period
    // interval prints its implicit 0D start.
    const std::vector<std::pair<PeriodInterval, std::string>> cases = {
        {PeriodInterval("1Y", "3Y"), "[1Y,3Y)"},
        {PeriodInterval(Period(6, Months), Period(2, Years), false, true), "(6M,2Y]"},
        {PeriodInterval(Period(10, Years)), "[0D,10Y]"},
        {WholePeriodInterval(), "[0D,150Y]"},
    };
    for (const auto& c : cases) {
        // to_string() and operator<< are each compared with the expected text, so both must
        // produce the same string.
        EXPECT_EQ(c.first.to_string(), c.second);
        std::ostringstream out;
        out << c.first;
        EXPECT_EQ(out.str(), c.second);
    }
}

TEST(PeriodIntervalTest, TextsAreParsed) {
    // An unknown unit letter makes construction throw QuantLib's Error. Parts joined by an
    // underscore are added together, so 3M plus 1Y gives 15 months.
    EXPECT_THROW(PeriodInterval("1Y", "3X"), Error);
    EXPECT_EQ(PeriodInterval("3M_1Y", "2Y").startPeriod(), Period(15, Months));
}
