/*
 * Checks the string parsers. Compounding, frequency, day-counter, calendar, business-day
 * convention, currency and io scalar keywords must each map to the expected QuantLib value across
 * several spellings and letter cases. Each unknown input must fail with an exact message, read
 * through errorOf, that names the accepted keywords. Periods must parse alone, as sums or as
 * pairs, convert to year fractions and months, and format back to strings. Dates must parse and
 * print in ISO, compact and pattern formats.
 */
#include <qle/utilities/dataparsers.hpp>

#include <gtest/gtest.h>
#include <ql/currencies/asia.hpp>
#include <ql/errors.hpp>
#include <ql/time/calendars/china.hpp>
#include <ql/time/calendars/japan.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/calendars/southkorea.hpp>
#include <ql/time/calendars/unitedkingdom.hpp>
#include <ql/time/calendars/unitedstates.hpp>
#include <ql/time/calendars/weekendsonly.hpp>
#include <ql/time/daycounters/actual360.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <ql/time/daycounters/actualactual.hpp>
#include <ql/time/daycounters/simpledaycounter.hpp>
#include <ql/time/daycounters/thirty360.hpp>

#include <functional>
#include <string>
#include <vector>

#include "testsupport.hpp"

using namespace QuantLib;
using QuantLibExt::DateParser;
using QuantLibExt::PeriodParser;

using kestrova_test::errorOf;

namespace {}

// Several aliases and letter cases must reach one value: fourthmonth and everyfourthmonth, for
// instance, or kr and south-korea exchange.
TEST(ParsersTest, KeywordTables) {
    const std::vector<std::pair<std::string, Compounding>> compounding = {
        {"simple", Simple},
        {"Compounded", Compounded},
        {"CONTINUOUS", Continuous},
        {"simplethencompounded", SimpleThenCompounded}};
    for (const auto& c : compounding)
        EXPECT_EQ(CompoundingParser::parse(c.first), c.second) << c.first;

    const std::vector<std::pair<std::string, Frequency>> frequency = {
        {"annual", Annual},
        {"bimonthly", Bimonthly},
        {"biweekly", Biweekly},
        {"daily", Daily},
        {"fourthmonth", EveryFourthMonth},
        {"everyfourthmonth", EveryFourthMonth},
        {"everyfourthweek", EveryFourthWeek},
        {"Monthly", Monthly},
        {"nofrequency", NoFrequency},
        {"once", Once},
        {"otherfrequency", OtherFrequency},
        {"QUARTERLY", Quarterly},
        {"semiannual", Semiannual},
        {"weekly", Weekly}};
    for (const auto& c : frequency)
        EXPECT_EQ(FrequencyParser::parse(c.first), c.second) << c.first;

    const std::vector<std::pair<std::string, DayCounter>> dayCounters = {
        {"act360", Actual360()},
        {"ACT/360", Actual360()},
        {"Actual/360", Actual360()},
        {"act365f", Actual365Fixed()},
        {"act/365fix", Actual365Fixed()},
        {Actual365Fixed().name(), Actual365Fixed()},
        {"actact", ActualActual(ActualActual::ISDA)},
        {"Act/Act", ActualActual(ActualActual::ISDA)},
        {"simple", SimpleDayCounter()},
        {"30/360", Thirty360(Thirty360::BondBasis)}};
    // QuantLib compares day counters and calendars by name, so these checks confirm which
    // convention was chosen.
    for (const auto& c : dayCounters)
        EXPECT_EQ(DayCounterParser::parse(c.first), c.second) << c.first;

    const std::vector<std::pair<std::string, Calendar>> calendars = {
        {"kr", SouthKorea(SouthKorea::KRX)},
        {"SouthKorea", SouthKorea(SouthKorea::KRX)},
        {"south-korea exchange", SouthKorea(SouthKorea::KRX)},
        {"null", NullCalendar()},
        {"myweekendcal", WeekendsOnly()},
        {"jp", Japan()},
        {"china", China(China::SSE)},
        {"uk", UnitedKingdom(UnitedKingdom::Settlement)},
        {"usa", UnitedStates(UnitedStates::Settlement)},
        {"US settlement", UnitedStates(UnitedStates::Settlement)}};
    for (const auto& c : calendars)
        EXPECT_EQ(CalendarParser::parse(c.first), c.second) << c.first;

    const std::vector<std::pair<std::string, BusinessDayConvention>> bdc = {
        {"mf", ModifiedFollowing},
        {"Mf", ModifiedFollowing},
        {"MODIFIED FOLLOWING", ModifiedFollowing},
        {"f", Following},
        {"hmf", HalfMonthModifiedFollowing},
        {"half-month modified following", HalfMonthModifiedFollowing},
        {"mp", ModifiedPreceding},
        {"preceding", Preceding},
        {"u", Unadjusted}};
    for (const auto& c : bdc)
        EXPECT_EQ(BusinessDayConvParser::parse(c.first), c.second) << c.first;

    // Currencies are accepted by code or by the currency's own name.
    EXPECT_EQ(CurrencyParser::parse("krw"), KRWCurrency());
    EXPECT_EQ(CurrencyParser::parse(KRWCurrency().name()), KRWCurrency());
    // to_string gives display names. A convention outside its table, such as Nearest, yields
    // "Unknown" rather than throwing.
    EXPECT_EQ(BusinessDayConvParser::to_string(HalfMonthModifiedFollowing),
              "Half-Month Modified Following");
    EXPECT_EQ(BusinessDayConvParser::to_string(Nearest), "Unknown");
    // Boolean words are matched without regard to case.
    EXPECT_TRUE(io::to_boolean("t"));
    EXPECT_FALSE(io::to_boolean("False"));
    EXPECT_EQ(io::to_integer("-42"), -42);
    EXPECT_DOUBLE_EQ(io::to_double("2.5e-1"), 0.25);
}

// Each lambda must throw a std::exception whose what() equals the text exactly, newline and list
// of accepted names included. A lambda that does not throw yields "<no error>" and fails.
TEST(ParsersTest, FailureMessages) {
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[] { CompoundingParser::parse("annual"); },
         "unknown compounding name\navailable - simple, compounded, continuous, "
         "simplethencompounded"},
        {[] { FrequencyParser::parse("yearly"); },
         "unknown frequency name\navailable - daily, weekly, biweekly, everyfourthweek, "
         "monthly, bimonthly, quarterly, everyfourthmonth, semiannual, annual, once, "
         "nofrequency, otherfrequency"},
        {[] { DayCounterParser::parse("actual/365 (fixed)"); },
         "unknown daycounter name\navailable - act360, act365f, actact, simple, 30/360"},
        {[] { CurrencyParser::parse("gbp"); },
         "unknown currency name\navailable - krw, usd, eur, jpy, hkd"},
        {[] { CalendarParser::parse("mars"); },
         "unknown calendar name\navailable - null, weekend, southkorea(kr), china(ch), "
         "japan(jp), unitedstates(us), unitedkingdom(uk)"},
        {[] { BusinessDayConvParser::parse("modified-following"); },
         "unknown businessDayConvension : modified-following\navailable - modifiedfollowing, "
         "following, modifiedpreceding, preceding, unadjusted"},
        {[] { io::to_boolean("yes"); }, "unknown boolean name\navailable - true, t, false, f"},
        {[] { PeriodParser::parse("1"); }, "period string length must be at least 2"},
        {[] { PeriodParser::parse("1Y_"); }, "period string length must be at least 2"},
        {[] { PeriodParser::parse("10Q"); }, "unknown '10Q' unit"},
        {[] { PeriodParser::parse("xY"); }, "no numbers of Years provided"},
        {[] { PeriodParser::parse_yearfrac("1Y6M"); }, "unknown 'M' unit"},
        {[] { PeriodParser::conv_to_month(Period(3, Days)); },
         "convert to month period is not supported"},
        {[] { DateParser::parseISO("2020-2-29"); }, "invalid format"},
        {[] { DateParser::parseDB("2020229"); }, "invalid format"},
        {[] { DateParser::parseFormatted("2020", "%Y"); }, "do not use this"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.first), c.second);
    // rfind at position 0 tests only that the message starts with this text; the rest of the
    // message is left open.
    EXPECT_EQ(errorOf([] {
                  PeriodParser::parse("1.5Y");
              }).rfind("unable to parse the number of units of Years", 0),
              0u);
}

TEST(ParsersTest, PeriodsAndDates) {
    // Compound periods sum into months in either order, with or without an underscore. For
    // example, 3M_1Y gives 3 + 12 = 15 months, and a leading minus gives a negative length.
    const std::vector<std::pair<std::string, Period>> periods = {
        {"3M", Period(3, Months)},     {"1y", Period(1, Years)},      {"1Y6M", Period(18, Months)},
        {"1Y_6M", Period(18, Months)}, {"3M_1Y", Period(15, Months)}, {"2W", Period(2, Weeks)},
        {"10d", Period(10, Days)},     {"-1M", Period(-1, Months)}};
    for (const auto& c : periods)
        EXPECT_EQ(PeriodParser::parse(c.first), c.second) << c.first;

    // parsePair splits at the underscore and keeps the two periods apart instead of summing them.
    auto pair = PeriodParser::parsePair("1Y_6M");
    EXPECT_EQ(pair.first, Period(1, Years));
    EXPECT_EQ(pair.second, Period(6, Months));
    // Worked fractions: 6/12 = 0.5, 73/365 = 0.2, and 13 weeks over 52 gives 0.25.
    EXPECT_DOUBLE_EQ(PeriodParser::parse_yearfrac("6M"), 0.5);
    EXPECT_DOUBLE_EQ(PeriodParser::parse_yearfrac("73D"), 0.2);
    EXPECT_DOUBLE_EQ(PeriodParser::parse_yearfrac(Period(13, Weeks)), 0.25);
    EXPECT_EQ(PeriodParser::conv_to_month(Period(2, Years)), Period(24, Months));
    // Eighteen months stays in months rather than being split into years.
    EXPECT_EQ(PeriodParser::parsePeriodToStr(Period(18, Months)), "18M");
    EXPECT_EQ(PeriodParser::parsePeriodToStr(Period(5, Years)), "5Y");

    Date leap(29, February, 2020);
    EXPECT_EQ(DateParser::parseDB("20200229"), leap);
    EXPECT_EQ(DateParser::parseISO("2020-02-29"), leap);
    EXPECT_EQ(DateParser::dateDB(Date(5, March, 2021)), "2021-03-05");
    EXPECT_EQ(DateParser::dateDB_yyyyMMdd(Date(5, March, 2021)), "20210305");
    // Format patterns are accepted in either letter case.
    EXPECT_EQ(DateParser::parse("05/03/2021", "dd/mm/yyyy"), Date(5, March, 2021));
    EXPECT_EQ(DateParser::parse("2021/03/05", "YYYY/MM/DD"), Date(5, March, 2021));
    // Adjacent separators produce an empty field rather than being merged.
    EXPECT_EQ(DateParser::split("a/b//c", '/'), (std::vector<std::string>{"a", "b", "", "c"}));
    // A non-digit in the compact form must raise QuantLib's Error.
    EXPECT_THROW(DateParser::parseDB("2020ab29"), Error);
}
