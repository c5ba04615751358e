/*
 * Checks the family-name lookups in marketConvension. Every listed family, in any letter case,
 * maps to its calendar, day counter and compounding, with ModifiedFollowing for all of them. Each
 * lookup on an unknown name throws the same message, which lists the families.
 */
#include <functional>
#include <gtest/gtest.h>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/calendars/southkorea.hpp>
#include <ql/time/calendars/unitedstates.hpp>
#include <ql/time/daycounters/actual360.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <qle/marketconvension.hpp>

#include "testsupport.hpp"

using namespace QuantLib;

using kestrova_test::errorOf;

namespace {

    // Expected lookup results for one spelling of a family.
    struct FamilyCase {
        std::string name;
        Calendar calendar;
        DayCounter dayCounter;
        Compounding compounding;
    };

} // namespace

TEST(FamilyLookupsTest, EveryFamilyInAnyCase) {
    const std::vector<FamilyCase> cases = {
        {"IRSKRW_KRCCP", SouthKorea(SouthKorea::KRX), Actual365Fixed(), Compounded},
        {"irskrw_krccp", SouthKorea(SouthKorea::KRX), Actual365Fixed(), Compounded},
        {"IRSUSD", UnitedStates(UnitedStates::Settlement), Actual360(), Continuous},
        {"irsusd", UnitedStates(UnitedStates::Settlement), Actual360(), Continuous},
        {"KTB", SouthKorea(SouthKorea::KRX), Actual365Fixed(), Compounded},
        {"Ktb", SouthKorea(SouthKorea::KRX), Actual365Fixed(), Compounded},
        {"NULL", NullCalendar(), Actual365Fixed(), Compounded},
        {"null", NullCalendar(), Actual365Fixed(), Compounded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(marketConvension::get_calendar(c.name), c.calendar);
        EXPECT_EQ(marketConvension::get_daycounter(c.name), c.dayCounter);
        // All listed families share ModifiedFollowing, so it is not a case field.
        EXPECT_EQ(marketConvension::get_businessDayConvention(c.name), ModifiedFollowing);
        EXPECT_EQ(marketConvension::get_compounding(c.name), c.compounding);
    }
}

TEST(FamilyLookupsTest, UnknownFamilyListsTheFamilies) {
    const std::string expected =
        "unknown familyname :KRX\n available - irskrw_krccp, irsusd(testing)";
    // KRX names a calendar, not a family, so all four lookups reject it with identical text.
    EXPECT_EQ(errorOf([] { marketConvension::get_calendar("KRX"); }), expected);
    EXPECT_EQ(errorOf([] { marketConvension::get_daycounter("KRX"); }), expected);
    EXPECT_EQ(errorOf([] { marketConvension::get_businessDayConvention("KRX"); }), expected);
    EXPECT_EQ(errorOf([] { marketConvension::get_compounding("KRX"); }), expected);
    // a prefixed family name is not a family
    EXPECT_NE(
        errorOf([] { marketConvension::get_calendar("X.KTB"); }).find("unknown familyname :X.KTB"),
        std::string::npos);
}
