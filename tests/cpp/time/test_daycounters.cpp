/*
 * Checks Actual365NoLeap on worked date pairs. The day count is the calendar days between the
 * dates less each 29 February, and it is negative when the end comes first. The year fraction is
 * that count over 365, and the convention must equal QuantLib's Actual365Fixed in NoLeap mode.
 */
#include <qle/time/daycounters/actual365noleap.hpp>

#include <gtest/gtest.h>
#include <ql/time/daycounters/actual365fixed.hpp>

using namespace QuantLib;

namespace {

    struct NoLeapCase {
        Date start, end;
        Date::serial_type days; // the days counted, every 29 February left out
    };

} // namespace

TEST(Actual365NoLeapTest, LeavesOutEvery29FebruaryAndDividesBy365) {
    const Actual365NoLeap dc;
    // 1 February to 1 March 2024 spans 29 days; leaving out the leap day gives 28. Going back from
    // 1 March 2025 to 1 February 2024 spans 394 days, less one leap day, so the count is -393.
    const NoLeapCase cases[] = {
        {Date(1, February, 2024), Date(1, March, 2024), 28},
        {Date(28, February, 2024), Date(29, February, 2024), 0},
        {Date(29, February, 2024), Date(1, March, 2024), 1},
        {Date(1, January, 2024), Date(1, January, 2025), 365},
        {Date(1, January, 2023), Date(1, January, 2024), 365},
        {Date(15, June, 2020), Date(15, June, 2028), 8 * 365},
        {Date(1, March, 2025), Date(1, February, 2024), -393},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dc.dayCount(c.start, c.end), c.days) << c.start << " to " << c.end;
        EXPECT_DOUBLE_EQ(dc.yearFraction(c.start, c.end), c.days / 365.0)
            << c.start << " to " << c.end;
    }
}

TEST(Actual365NoLeapTest, IsQuantLibsNoLeapConvention) {
    const Actual365NoLeap dc;
    const Actual365Fixed noLeap(Actual365Fixed::NoLeap);
    // The name and equality match the NoLeap variant, while the default Actual365Fixed must
    // compare unequal.
    EXPECT_EQ(dc.name(), noLeap.name());
    EXPECT_TRUE(dc == noLeap);
    EXPECT_FALSE(dc == Actual365Fixed());
}
