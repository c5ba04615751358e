/*
 * Tests that the timed rate helpers, which price on times, reproduce QuantLib's own helpers.
 * cases() builds five bootstraps: KRW swaps with two fixing lags, KRW swaps with output tenors, an
 * inverted EUR curve and KTB bonds. The first test bootstraps each of them with every interpolator
 * along both pricing routes and demands identical node data. The second compares
 * TimedSwapRateHelper and TimedDepositRateHelper with SwapRateHelper and DepositRateHelper on one
 * fixed zero curve, over spreads, forward starts, indexed coupons and fixings, and records which
 * rows keep to times. The third moves the evaluation date and checks that the timed helper
 * rebuilds its dates.
 */
#include <gtest/gtest.h>
#include <ql/currencies/asia.hpp>
#include <ql/currencies/europe.hpp>
#include <ql/quotes/simplequote.hpp>
#include <ql/settings.hpp>
#include <ql/termstructures/yield/flatforward.hpp>
#include <ql/termstructures/yield/zerocurve.hpp>
#include <ql/time/calendars/southkorea.hpp>
#include <ql/time/calendars/target.hpp>
#include <ql/time/daycounters/actual360.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <qle/indexes/iborindexext.hpp>
#include <qle/marketconvension.hpp>
#include <qle/termstructures/yield/timedratehelpers.hpp>
#include <qle/termstructures/yield/yieldcurveext.hpp>
#include <qle/utilities/dataparsers.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "testsupport.hpp"

using namespace QuantLib;

namespace {

    using Pricing = YieldCurveExt::HelperPricing;

    // Each call makes a new SimpleQuote, so no two helpers share a quote.
    Handle<Quote> quote(Real r) { return Handle<Quote>(ext::make_shared<SimpleQuote>(r)); }

    // conventions hold the relinkable index; the bootstrap hands its helpers a plain copy
    template <class Index = IborIndex> ext::shared_ptr<IborIndex> krwCd(Natural fixingDays) {
        // Index lets the convention use IborIndexExt while the direct tests use a plain IborIndex.
        // fixingDays 0 fixes the index on the accrual start.
        return ext::make_shared<Index>("KrwCD", Period(3, Months), fixingDays, KRWCurrency(),
                                       SouthKorea(SouthKorea::KRX), ModifiedFollowing, false,
                                       Actual365Fixed());
    }

    // One bootstrap: quotes, their kinds and the convention that turns them into instruments.
    struct Case {
        std::string name;
        std::vector<Period> tenors;
        std::vector<MarketCurveRate::Type> kinds;
        std::vector<Rate> quotes;
        ext::shared_ptr<MarketConvension> convention;
        std::vector<Period> outputPeriods;
    };

    // Parses each text in order with PeriodParser.
    std::vector<Period> periods(const std::vector<std::string>& texts) {
        std::vector<Period> out;
        for (const std::string& t : texts)
            out.push_back(QuantLibExt::PeriodParser::parse(t));
        return out;
    }

    std::vector<Case> cases() {
        const auto cash = MarketCurveRate::Cash, swap = MarketCurveRate::Swap,
                   bond = MarketCurveRate::Bond;
        const Calendar krx = SouthKorea(SouthKorea::KRX);
        auto krwSwaps = [&](Natural fixingDays) {
            return ext::make_shared<MarketConvension_VanillaSwap>(
                krx, Actual365Fixed(), ModifiedFollowing, 1, Period(3, Months),
                krwCd<IborIndexExt>(fixingDays), "IRSKRW_KRCCP");
        };
        // There are 17 tenors, and krwQuotes below holds 17 rates matching them index for index.
        const std::vector<Period> krwTenors =
            periods({"3M", "6M", "9M", "1Y", "18M", "2Y", "3Y", "4Y", "5Y", "6Y", "7Y", "8Y", "9Y",
                     "10Y", "12Y", "15Y", "20Y"});
        std::vector<MarketCurveRate::Type> krwKinds(krwTenors.size(), swap);
        // Only the 3M and 6M points are deposits; all later points are swaps.
        krwKinds[0] = krwKinds[1] = cash;
        const std::vector<Rate> krwQuotes = {0.0300, 0.0304, 0.0307, 0.0310, 0.0314, 0.0318,
                                             0.0325, 0.0331, 0.0336, 0.0340, 0.0344, 0.0347,
                                             0.0350, 0.0352, 0.0355, 0.0357, 0.0355};
        // an inverted curve with an annual fixed leg on a semiannual Euribor, Actual/360
        const std::vector<Period> eurTenors = periods({"1M", "6M", "1Y", "2Y", "5Y", "10Y", "30Y"});
        const std::vector<MarketCurveRate::Type> eurKinds = {cash, cash, swap, swap,
                                                             swap, swap, swap};
        const std::vector<Rate> eurQuotes = {0.041, 0.039, 0.036, 0.031, 0.027, 0.026, 0.024};
        auto eur = ext::make_shared<MarketConvension_VanillaSwap>(
            TARGET(), Actual360(), ModifiedFollowing, 2, Period(1, Years),
            ext::make_shared<IborIndexExt>("Euribor", Period(6, Months), 2, EURCurrency(), TARGET(),
                                           ModifiedFollowing, false, Actual360()),
            "EUR");
        auto ktb = ext::make_shared<MarketConvension_FixedBond>(
            krx, Actual365Fixed(), ModifiedFollowing, 0, Period(6, Months), Compounded, "KTB");
        // Fields follow Case's declaration order. The three KRW cases share quotes and differ only
        // in fixing lag and output periods.
        return {
            {"KRW swaps, index fixing one day before",
             krwTenors,
             krwKinds,
             krwQuotes,
             krwSwaps(1),
             {}},
            {"KRW swaps, index fixing on the start",
             krwTenors,
             krwKinds,
             krwQuotes,
             krwSwaps(0),
             {}},
            {"KRW swaps read on output tenors", krwTenors, krwKinds, krwQuotes, krwSwaps(1),
             periods({"0D", "1Y", "2Y", "3Y", "5Y", "7Y", "10Y", "15Y", "20Y"})},
            {"EUR swaps, inverted", eurTenors, eurKinds, eurQuotes, eur, {}},
            {"KTB bonds (deposits on times, bonds priced by QuantLib)",
             periods({"3M", "1Y", "2Y", "3Y", "5Y", "10Y"}),
             {cash, bond, bond, bond, bond, bond},
             {0.0290, 0.0298, 0.0305, 0.0312, 0.0325, 0.0340},
             ktb,
             {}},
        };
    }

    class TimedRateHelpersTest : public kestrova_test::QuantLibTest {
      protected:
        const Date today_ = Date(15, January, 2025);
    };

} // namespace

// The nodes solved on times equal the nodes QuantLib's own helpers give, for every route,
// convention and interpolation; on these cases they agree to the last bit.
TEST_F(TimedRateHelpersTest, BootstrapOnTimesGivesQuantLibsNodes) {
    for (const Case& c : cases()) {
        // Walks the interpolator enum as integers from BackwardFlat to MonotonicLogParabolic
        // inclusive, so the enum values in that range must be contiguous.
        for (int i = Interpolator1D::BackwardFlat; i <= Interpolator1D::MonotonicLogParabolic;
             ++i) {
            const auto interpolator = static_cast<Interpolator1D::Type>(i);
            auto build = [&](Pricing pricing) {
                return YieldCurveExt::bootstrapping(today_, c.tenors, c.quotes, c.kinds,
                                                    interpolator, Extrapolator1D::FlatForward,
                                                    c.convention, c.outputPeriods, pricing);
            };
            // Both curves get identical inputs, and only the pricing route differs.
            const auto timed = build(Pricing::OnTimes);
            const auto reference = build(Pricing::QuantLib);
            ASSERT_EQ(timed->this_data().size(), reference->this_data().size());
            for (Size k = 0; k < timed->this_data().size(); ++k) {
                // EXPECT_NEAR reports the size of any gap, and EXPECT_EQ then demands bit-for-bit
                // equality.
                EXPECT_NEAR(timed->this_data()[k], reference->this_data()[k], 1.0e-12)
                    << c.name << ", interpolator " << interpolator << ", node " << k;
                EXPECT_EQ(timed->this_data()[k], reference->this_data()[k])
                    << c.name << ", interpolator " << interpolator << ", node " << k;
            }
            // Building either curve must leave the global evaluation date at today_.
            EXPECT_EQ(Settings::instance().evaluationDate(), today_);
        }
    }
}

// Helper by helper on a given curve: the implied quote on times is QuantLib's, including the
// cases that are handed back to QuantLib's pricing.
TEST_F(TimedRateHelpersTest, ImpliedQuotesAreQuantLibsOnAnyCurve) {
    Settings::instance().evaluationDate() = today_;
    const Calendar krx = SouthKorea(SouthKorea::KRX);
    const DayCounter a365 = Actual365Fixed();
    std::vector<Date> dates;
    std::vector<Rate> rates;
    // Zero rates rise 4bp per year from 2%, with a 30bp dip at 24M so the curve is not monotone.
    // For example, 120M gives 0.024 and 24M gives 0.0178.
    for (int m : {0, 1, 6, 12, 24, 60, 120, 240, 480}) {
        dates.push_back(today_ + Period(m, Months));
        rates.push_back(0.02 + 0.0004 * m / 12.0 - (m == 24 ? 0.003 : 0.0));
    }
    ZeroCurve curve(dates, rates, a365, krx, Linear(), Continuous);

    // onTimes is the route each row expects. Only the row with a stored fixing for today expects
    // QuantLib's pricing.
    struct Row {
        std::string name;
        Handle<Quote> spread;
        Period forwardStart;
        Natural settlementDays;
        Natural fixingDays;
        boost::optional<bool> indexedCoupons;
        bool pastFixingToday; // a stored fixing for today's coupon
        bool onTimes;
    };
    const std::vector<Row> rows = {
        {"plain", {}, 0 * Days, Null<Natural>(), 1, boost::none, false, true},
        {"spread", quote(0.0015), 0 * Days, Null<Natural>(), 1, boost::none, false, true},
        {"forward start", {}, Period(6, Months), 2, 1, boost::none, false, true},
        {"indexed coupons", {}, 0 * Days, Null<Natural>(), 1, true, false, true},
        {"fixing today, forecast", {}, 0 * Days, Null<Natural>(), 0, boost::none, false, true},
        {"fixing today, stored", {}, 0 * Days, Null<Natural>(), 0, boost::none, true, false},
    };
    for (const Row& row : rows) {
        for (int years : {1, 3, 10, 30}) {
            auto index = krwCd(row.fixingDays);
            // Forces a stored fixing on today. With zero fixing days it fixes today's coupon, and
            // the timed helper then reports that it is off times.
            if (row.pastFixingToday)
                index->addFixing(today_, 0.0123, true);
            // The tag pointer carries only a type, so both helper kinds are built from exactly the
            // same arguments.
            auto make = [&](auto* tag) {
                using H = std::remove_pointer_t<decltype(tag)>;
                return ext::make_shared<H>(quote(0.03), Period(years, Years), krx, Quarterly,
                                           ModifiedFollowing, a365, index, row.spread,
                                           row.forwardStart, Handle<YieldTermStructure>(),
                                           row.settlementDays, Pillar::LastRelevantDate, Date(),
                                           false, row.indexedCoupons);
            };
            auto timed = make(static_cast<TimedSwapRateHelper*>(nullptr));
            auto reference = make(static_cast<SwapRateHelper*>(nullptr));
            // Both helpers hold a raw pointer to the local curve, so they must not outlive it.
            timed->setTermStructure(&curve);
            reference->setTermStructure(&curve);
            EXPECT_EQ(timed->onTimes(), row.onTimes) << row.name << ", " << years << "Y";
            EXPECT_EQ(timed->impliedQuote(), reference->impliedQuote())
                << row.name << ", " << years << "Y";
            // Every row's index is named "KrwCD", so a stored fixing left in history would reach
            // later rows.
            IndexManager::instance().clearHistory(index->name());
        }
    }

    // Deposits on a zero-fixing-day index with an empty Currency, at 1W, 3M and 1Y. The reference
    // deposit is built from the same tenor and conventions.
    for (const Period& tenor : {Period(1, Weeks), Period(3, Months), Period(1, Years)}) {
        auto index = ext::make_shared<IborIndex>("no-fix", tenor, 0, Currency(), krx,
                                                 ModifiedFollowing, false, a365);
        TimedDepositRateHelper timed(quote(0.03), index);
        DepositRateHelper reference(quote(0.03), tenor, 0, krx, ModifiedFollowing, false, a365);
        timed.setTermStructure(&curve);
        reference.setTermStructure(&curve);
        EXPECT_TRUE(timed.onTimes());
        EXPECT_EQ(timed.impliedQuote(), reference.impliedQuote()) << tenor;
    }
}

// A helper asked again after the evaluation date moved reads its new dates, not the old plan.
TEST_F(TimedRateHelpersTest, APlanFollowsTheEvaluationDate) {
    Settings::instance().evaluationDate() = today_;
    const Calendar krx = SouthKorea(SouthKorea::KRX);
    // The curve's reference date is 400 days before today_, so both evaluation dates used here
    // fall after it.
    FlatForward curve(today_ - 400, 0.03, Actual365Fixed());
    TimedSwapRateHelper timed(quote(0.03), Period(5, Years), krx, Quarterly, ModifiedFollowing,
                              Actual365Fixed(), krwCd(1));
    SwapRateHelper reference(quote(0.03), Period(5, Years), krx, Quarterly, ModifiedFollowing,
                             Actual365Fixed(), krwCd(1));
    timed.setTermStructure(&curve);
    reference.setTermStructure(&curve);
    const Real before = timed.impliedQuote();
    EXPECT_EQ(before, reference.impliedQuote());
    // Moving the date by 100 days and calling setTermStructure again makes both helpers re-read
    // their dates.
    Settings::instance().evaluationDate() = today_ + 100;
    timed.setTermStructure(&curve);
    reference.setTermStructure(&curve);
    EXPECT_TRUE(timed.onTimes());
    EXPECT_EQ(timed.impliedQuote(), reference.impliedQuote());
    // A changed value shows that the timed helper recomputed rather than reusing its earlier
    // dates.
    EXPECT_NE(timed.impliedQuote(), before);
}
