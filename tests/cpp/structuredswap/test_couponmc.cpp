/*
 * Checks each Monte Carlo coupon type against amounts worked out by hand from the closed-form
 * scenario values of the support header. The fixture builds four in-memory paths on the monthly
 * grid with the standard EQ, CD, DF, R layout. bind attaches a coupon to those column positions
 * and must run before amount. amount prices one path and also the whole block, and requires both
 * to agree bit for bit. Fixings dated before the grid come from the index history set through
 * setFixings. The later tests cover result bookkeeping, placement of a payment date on the grid,
 * binding to a missing column and constructor messages.
 */
#include <gtest/gtest.h>
#include <ql/indexes/indexmanager.hpp>
#include <ql/settings.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/calendars/target.hpp>
#include <qle/instruments/coupons/accrualcouponmc.hpp>
#include <qle/instruments/payoff/conditionmc.hpp>
#include <qle/instruments/payoff/payoffmc.hpp>

#include "structuredswapsupport.hpp"
#include "testsupport.hpp"
#include <cmath>
#include <cstring>

using namespace QuantLib;
using namespace coupon_test;
using kestrova_test::errorOf;

namespace {

    // 5% on the days the rate index is inside 2.05%-2.95%
    const Real LOW = 0.0205, HIGH = 0.0295, RATE = 0.05;
    // Pays RATE when the CD column lies in [LOW, HIGH] and zero otherwise; inRange is the same
    // rule written out for expectations, with both bounds included.
    ext::shared_ptr<PayoffMC> rangePayoff() {
        return ext::make_shared<ConditionPayoffMC>(
            ext::make_shared<RangeConditionMC>(idx("CD"), LOW, HIGH), RATE, 0.0);
    }
    Real inRange(Real x) { return x >= LOW && x <= HIGH ? RATE : 0.0; }

    // Merges into any history already held for the name: dates not listed stay, and listed dates
    // are overwritten.
    void setFixings(const std::string& name, const std::map<Date, Real>& fixings) {
        IndexManager& im = IndexManager::instance();
        TimeSeries<Real> h = im.hasHistory(name) ? im.getHistory(name) : TimeSeries<Real>();
        for (const auto& f : fixings)
            h[f.first] = f.second;
        im.setHistory(name, h);
    }

    // Four scenarios; the block built in amount also holds four paths.
    const Size S = 4;
    const DayCounter A365 = Actual365Fixed();

    class CouponTest : public kestrova_test::QuantLibTest {
      protected:
        // helper_ is built from grid_, which works because grid_ is declared first and so
        // constructed first.
        CouponTest()
            : grid_(monthlyGrid()), helper_(standardLayout().locations(), grid_, NullCalendar()) {
            // The evaluation date is the first grid date, so fixings dated before it come from
            // history, as the tests below expect.
            Settings::instance().evaluationDate() = ref();
            for (Size s = 0; s < S; ++s)
                paths_.push_back(pathOf(s, 4, standardValue, grid_));
        }
        // Date of grid point i: the 15th of the month i months after ref().
        Date g(Size i) const { return grid_.dates()[i]; }
        static Real v(Size s, Size k, Size i) { return standardValue(s, k, i); }
        // Column k of scenario s on any date, linear in days between its grid neighbours, as a
        // coupon fixing between grid dates is expected to read it.
        Real at(Size s, Size k, const Date& d) const {
            return between(standardValue, s, k, grid_, d);
        }
        void bind(const CouponMC& c) const { c.setLocation(helper_); }
        //! the amount on path s, which evaluating every path as one block must give too
        Real amount(const CouponMC& c, Size s) const {
            const Real one = c.calculate_path(paths_[s]);
            std::vector<const ScenarioPath*> all;
            for (const auto& p : paths_)
                all.push_back(&p);
            // All four paths go into one block through view, and calculate_block writes one amount
            // per path into block, which is sized for the largest block.
            ScenarioBlock b(4, grid_, {0, 1, 2, 3});
            b.view(all.data(), all.size());
            Real block[ScenarioBlock::capacity];
            c.calculate_block(b, block);
            // memcmp requires the block result to equal the single-path result in every bit, which
            // is stricter than comparing doubles with ==.
            EXPECT_EQ(std::memcmp(&block[s], &one, sizeof(Real)), 0) << "block evaluation";
            return one;
        }

        // Must stay declared before helper_, which the constructor builds from it.
        DatedTimeGrid grid_;
        LocationHelper helper_;
        std::vector<ScenarioPath> paths_;
    };

} // namespace

// The fixing date follows from fixing days, calendar and the in-arrears flag; the amount is
// (gearing * CD at that date + spread) * nominal * accrual fraction.
TEST_F(CouponTest, FloatingCouponPaysGearedIndexPlusSpreadAtItsFixingDate) {
    struct Case {
        Date start, end;
        Natural fixingDays;
        Calendar calendar;
        bool inArrears;
        Real gearing, spread, nominal;
        Date fixing;
    } cases[] = {
        {g(3), g(6), 0, NullCalendar(), false, 2.5, 0.001, 100.0, g(3)},
        {g(3), g(6), 2, NullCalendar(), false, 1.0, -0.002, -50.0, g(3) - 2},
        // two TARGET days before Saturday 19 July
        {g(3), g(6) + 4, 2, TARGET(), true, 0.5, 0.0, 1000.0, Date(17, July, 2025)},
    };
    for (const Case& c : cases) {
        FloatingRateCouponMC coupon(c.end + 2, c.nominal, c.start, c.end, c.fixingDays, idx("CD"),
                                    c.calendar, A365, c.gearing, c.spread, c.inArrears);
        EXPECT_EQ(coupon.fixingDate(), c.fixing);
        bind(coupon);
        for (Size s = 0; s < S; ++s) {
            // Example, first case, scenario 0: CD at g(3) is 0.01 + 0.009 = 0.019, so the amount
            // is (2.5 * 0.019 + 0.001) * 100 * 91/365 = 1.2092.
            Real expected =
                (c.gearing * at(s, CD, c.fixing) + c.spread) * c.nominal * a365(c.start, c.end);
            EXPECT_NEAR(amount(coupon, s), expected, 1e-12) << c.fixing << " " << s;
        }
    }
}

// A fixing before the grid is read from history when the coupon is bound: without it binding
// fails, and a change to the history after binding leaves the amount on the first value.
TEST_F(CouponTest, FloatingCouponFixedBeforeTheGridReadsHistoryOnceAtBinding) {
    FloatingRateCouponMC c(g(2) + 2, 100.0, ref() - 30, g(2), 0, idx("CD"), NullCalendar(), A365,
                           2.0, 0.001);
    EXPECT_EQ(errorOf([&] { bind(c); }), "Missing CD fixing for December 16th, 2024");
    setFixings("CD", {{ref() - 30, 0.04}});
    bind(c);
    setFixings("CD", {{ref() - 30, 0.05}});
    for (Size s = 0; s < S; ++s)
        EXPECT_NEAR(amount(c, s), (2.0 * 0.04 + 0.001) * 100.0 * a365(ref() - 30, g(2)), 1e-12);
}

// A simple coupon pays the payoff at its fixing date, its second date. A rate coupon pays the
// index at its fixing times notional and accrual fraction, and a return coupon pays its notional
// times the payoff at g(7).
TEST_F(CouponTest, ReturnCouponsReadThePayoffAtTheirFixingDate) {
    setFixings("EQ", {{ref() - 3, 123.0}});
    auto eq100 = idx("EQ") / 100.0;
    SimpleCouponMC simple(g(5) + 3, g(4) + 10, eq100, NullCalendar());
    // Fixed three days before ref(), so it reads 123 from history and divides it by 100.
    SimpleCouponMC past(g(1), ref() - 3, eq100, NullCalendar());
    RateCouponMC rate(g(6) + 2, 10.0, g(3), g(6), g(5) + 7, idx("CD"), NullCalendar(), A365);
    ReturnCouponMC ret(g(8), -2.0, g(7), idx("EQ"), NullCalendar(), A365);
    struct Case {
        const CouponMC* coupon;
        std::function<Real(Size)> expected;
    } cases[] = {
        {&simple, [&](Size s) { return at(s, EQ, g(4) + 10) / 100.0; }},
        {&past, [](Size) { return 1.23; }},
        {&rate, [&](Size s) { return 10.0 * at(s, CD, g(5) + 7) * a365(g(3), g(6)); }},
        {&ret, [&](Size s) { return -2.0 * v(s, EQ, 7); }},
    };
    for (const Case& c : cases) {
        bind(*c.coupon);
        for (Size s = 0; s < S; ++s)
            EXPECT_NEAR(amount(*c.coupon, s), c.expected(s), 1e-12) << c.coupon->date();
    }
    // A simple coupon has nominal 1 and collapses its accrual period onto its fixing date; the
    // return coupon's period collapses onto its payment date.
    EXPECT_EQ(simple.nominal(), 1.0);
    EXPECT_EQ(simple.accrualStartDate(), g(4) + 10);
    EXPECT_EQ(simple.accrualEndDate(), g(4) + 10);
    EXPECT_EQ(simple.dayCounter(), A365);
    EXPECT_EQ(ret.accrualStartDate(), g(8));
    EXPECT_EQ(ret.accrualEndDate(), g(8));
}

// Range accrual coupons average the range payoff over grid points. A period's start and end move
// to their nearest grid dates, and each point between them counts once. The return form pays
// nominal times the average, and the rate form also multiplies by the period's year fraction.
TEST_F(CouponTest, RangeAccrualAveragesThePayoffOverTheGridPointsOfItsPeriod) {
    struct Case {
        Date start, end;
        Size first, last;
    } cases[] = {
        {g(2), g(8), 2, 8},
        {g(2) + 20, g(8) - 5, 3, 8}, // the nearest grid dates
        {g(5) + 1, g(5) + 3, 5, 5},  // one point, read twice
    };
    // In the second case 4 April is 11 days from g(3) against 20 from g(2), so the first point is
    // 3; 10 September is 5 days from g(8).
    for (const Case& c : cases) {
        ReturnAccrualCouponMC ret(c.end + 2, 100.0, rangePayoff(), c.start, c.end, NullCalendar(),
                                  A365);
        RateAccrualCouponMC rate(c.end + 2, 100.0, rangePayoff(), c.start, c.end, NullCalendar(),
                                 A365);
        bind(ret);
        bind(rate);
        for (Size s = 0; s < S; ++s) {
            Real mean = 0.0;
            for (Size i = c.first; i <= c.last; ++i)
                mean += inRange(v(s, CD, i)) / (c.last - c.first + 1);
            EXPECT_NEAR(amount(ret, s), 100.0 * mean, 1e-12) << c.start << " " << s;
            EXPECT_NEAR(amount(rate, s), 100.0 * mean * a365(c.start, c.end), 1e-12);
        }
        // The period starts after the evaluation date, so nothing has accrued yet.
        EXPECT_EQ(rate.accrual(), 0.0);
        EXPECT_EQ(rate.accruedAmount(), 0.0);
    }
    // scenario 0 is inside the range on points 4, 5 and 6 only
    ReturnAccrualCouponMC c(g(8), 100.0, rangePayoff(), g(2), g(8), NullCalendar(), A365);
    bind(c);
    // Scenario 0 reads 0.022, 0.025 and 0.028 at points 4 to 6 and lies outside the range at the
    // other four points from 2 to 8: 100 * 0.05 * 3/7 = 2.1429.
    EXPECT_NEAR(amount(c, 0), 100.0 * RATE * 3.0 / 7.0, 1e-12);
}

// A range accrual that started 20 days before the evaluation date weighs the part known from
// history against the simulated part by days.
TEST_F(CouponTest, RangeAccrualInProgressWeighsElapsedAndRemainingDays) {
    // 20 elapsed days of fixings rising from 1.5% by 0.1% a day: days 6 to 14 in the range
    const Date start = ref() - 20, end = g(3);
    std::map<Date, Real> history;
    for (Integer j = 0; j < 20; ++j)
        history[start + j] = 0.015 + 0.001 * j;
    setFixings("CD", history);
    RateAccrualCouponMC computed(end + 2, 100.0, rangePayoff(), start, end, NullCalendar(), A365);
    // A given accrual of 0.04 replaces the one computed from history.
    RateAccrualCouponMC given(end + 2, 100.0, rangePayoff(), start, end, NullCalendar(), A365,
                              0.04);
    // Nine of the twenty fixings, 2.1% to 2.9%, are in range: 0.05 * 9/20 = 0.0225.
    const Real accrued = RATE * 9.0 / 20.0;
    EXPECT_NEAR(computed.accrual(), accrued, 1e-15);
    EXPECT_EQ(given.accrual(), 0.04);
    EXPECT_NEAR(computed.accruedAmount(), 100.0 * accrued * 20.0 / 365.0, 1e-13);
    EXPECT_NEAR(given.accruedAmount(), 100.0 * 0.04 * 20.0 / 365.0, 1e-13);
    bind(computed);
    bind(given);
    // The period runs 110 days with 20 elapsed, so w = 20/110 and tau = 110/365.
    const Real w = 20.0 / Real(end - start), tau = a365(start, end);
    for (Size s = 0; s < S; ++s) {
        // the simulated part starts on the first grid point
        Real mean = 0.0;
        for (Size i = 0; i <= 3; ++i)
            mean += inRange(v(s, CD, i)) / 4.0;
        // Scenario 0 has no grid point from 0 to 3 in range, so its amount is 100 * 0.0225 *
        // 20/110 * 110/365 = 0.1233.
        EXPECT_NEAR(amount(computed, s), 100.0 * (accrued * w + mean * (1.0 - w)) * tau, 1e-12);
        EXPECT_NEAR(amount(given, s), 100.0 * (0.04 * w + mean * (1.0 - w)) * tau, 1e-12);
    }
    // With a calendar only its business days are sampled: there is no fixing on the others.
    std::map<Date, Real> business;
    for (const auto& h : history)
        if (TARGET().isBusinessDay(h.first))
            business[h.first] = h.second;
    ASSERT_EQ(business.size(), 12u); // 26 December to 14 January
    // Cleared first because setFixings merges and would keep the fixings on non-business days.
    IndexManager::instance().clearHistory("CD");
    setFixings("CD", business);
    RateAccrualCouponMC target(end + 2, 100.0, rangePayoff(), start, end, TARGET(), A365);
    // Of the 12 business days, 6 are in range: 0.05 * 6/12.
    EXPECT_NEAR(target.accrual(), RATE * 6.0 / 12.0, 1e-15); // 2, 3 and 6 to 9 January
}

// Accrual follows the evaluation date. Nothing accrues on the start date; inside the period the
// coupon accrues up to the evaluation date. After the end it accrues the whole period until
// payment, and nothing once payment has passed.
TEST_F(CouponTest, FloatingAndRateCouponsAccrueMoneyWhileInProgress) {
    const Date start = ref() - 30, end = g(2), pay = g(2) + 2;
    setFixings("CD", {{start, 0.04}});
    // accrued up to (null: nothing accrues)
    struct Case {
        Date e, to;
    } cases[] = {{start, Date()}, {start + 1, start + 1}, {ref(), ref()}, {end + 1, end},
                 {pay, end},      {pay + 1, Date()}};
    for (const Case& c : cases) {
        // Set before each pair is built, so every case prices with its own evaluation date.
        Settings::instance().evaluationDate() = c.e;
        FloatingRateCouponMC floating(pay, 100.0, start, end, 0, idx("CD"), NullCalendar(), A365,
                                      2.0, 0.001);
        RateCouponMC rate(pay, 100.0, start, end, start, idx("CD"), NullCalendar(), A365);
        const bool inProgress = c.to != Date();
        // Example at ref(): 30 days have elapsed, so the floating coupon has accrued 100 * 0.081 *
        // 30/365 = 0.6658.
        const Real elapsed = inProgress ? a365(start, c.to) : 0.0;
        // accrual() is a rate per year, with gearing and spread; accruedAmount() is money
        EXPECT_NEAR(floating.accrual(), inProgress ? 2.0 * 0.04 + 0.001 : 0.0, 1e-15) << c.e;
        EXPECT_NEAR(rate.accrual(), inProgress ? 0.04 : 0.0, 1e-15) << c.e;
        EXPECT_NEAR(floating.accruedAmount(), 100.0 * (2.0 * 0.04 + 0.001) * elapsed, 1e-13);
        EXPECT_NEAR(rate.accruedAmount(), 100.0 * 0.04 * elapsed, 1e-13) << c.e;
    }
}

// An accumulate coupon pays what its coupons have already accrued, pastTotal, plus the simulated
// amounts of the rest.
TEST_F(CouponTest, AccumulateCouponAddsThePastAccrualsToTheFutureAmounts) {
    setFixings("CD", {{ref() - 30, 0.04}});
    // paid on the evaluation date: accrued in full, not simulated
    auto onE = ext::make_shared<FloatingRateCouponMC>(ref(), 100.0, ref() - 30, ref(), 0, idx("CD"),
                                                      NullCalendar(), A365, 2.0, 0.001);
    auto simple = ext::make_shared<SimpleCouponMC>(g(2), g(2), idx("EQ") / 100.0, NullCalendar());
    auto rate = ext::make_shared<RateCouponMC>(g(4) + 2, 100.0, g(2), g(4), g(4) + 3, idx("CD"),
                                               NullCalendar(), A365);
    // Its accrual runs from the earliest start to the latest end among its coupons, and each index
    // name is listed once.
    AccumulateCouponMC acc(g(4) + 5, {onE, simple, rate});
    EXPECT_EQ(acc.date(), g(4) + 5);
    EXPECT_EQ(acc.nominal(), 100.0);
    EXPECT_EQ(acc.accrualStartDate(), ref() - 30);
    EXPECT_EQ(acc.accrualEndDate(), g(4));
    EXPECT_EQ(acc.index_names(), (std::vector<std::string>{"CD", "EQ"}));
    const Real past = 100.0 * (2.0 * 0.04 + 0.001) * 30.0 / 365.0;
    for (int pass = 0; pass < 2; ++pass) { // binding again does not count the past twice
        bind(acc);
        EXPECT_NEAR(acc.pastTotal(), past, 1e-13);
        for (Size s = 0; s < S; ++s)
            EXPECT_NEAR(amount(acc, s),
                        past + v(s, EQ, 2) / 100.0 + 100.0 * at(s, CD, g(4) + 3) * a365(g(2), g(4)),
                        1e-12);
    }
}

// An auto-callable coupon decides the call from its condition on its own date, but its amount here
// is the wrapped coupon's either way. A compound coupon pays the payoff at its fixing date times
// the wrapped amount, times the fraction from the wrapped accrual end to its payment date.
TEST_F(CouponTest, AutoCallableAndCompoundCouponsFixOnTheirOwnDate) {
    // 120 on ref() - 3 passes the 110 barrier, and 90 on ref() - 4 fails it.
    setFixings("EQ", {{ref() - 4, 90.0}, {ref() - 3, 120.0}});
    auto rate = ext::make_shared<RateCouponMC>(g(6) + 2, 10.0, g(3), g(6), g(6), idx("CD"),
                                               NullCalendar(), A365);
    auto sub = [&](Size s) { return 10.0 * v(s, CD, 6) * a365(g(3), g(6)); };

    AutoCallableCouponMC called(g(4) + 10, idx("EQ") >= 110.0, rate);
    AutoCallableCouponMC pastUp(ref() - 3, idx("EQ") >= 110.0, rate);
    AutoCallableCouponMC pastDown(ref() - 4, idx("EQ") >= 110.0, rate);
    // Dates, nominal and accrual period are those of the wrapped rate coupon.
    EXPECT_EQ(called.date(), g(6) + 2);
    EXPECT_EQ(called.nominal(), 10.0);
    EXPECT_EQ(called.accrualStartDate(), g(3));
    EXPECT_EQ(called.accrualEndDate(), g(6));
    EXPECT_EQ(called.accrual(), 0.0);

    CompoundCouponMC compound(g(9) + 2, g(7) + 5, idx("EQ") / 100.0, rate);
    CompoundCouponMC compoundPast(g(9) + 2, ref() - 3, idx("EQ") / 100.0, rate);
    EXPECT_EQ(compound.nominal(), 10.0);
    EXPECT_EQ(compound.accrualStartDate(), g(6));
    EXPECT_EQ(compound.accrualEndDate(), g(9) + 2);
    // Compound accrual runs from the wrapped coupon's end, g(6), to payment at g(9) + 2.
    const Real tau = a365(g(6), g(9) + 2);

    for (const CouponMC* c :
         std::vector<const CouponMC*>{&called, &pastUp, &pastDown, &compound, &compoundPast})
        bind(*c);
    for (Size s = 0; s < S; ++s) {
        const ScenarioPath& p = paths_[s];
        EXPECT_EQ(called.isAutoCalled(p), at(s, EQ, g(4) + 10) >= 110.0) << s;
        EXPECT_TRUE(pastUp.isAutoCalled(p));
        EXPECT_FALSE(pastDown.isAutoCalled(p));
        EXPECT_NEAR(amount(called, s), sub(s), 1e-12);
        EXPECT_NEAR(amount(compound, s), at(s, EQ, g(7) + 5) / 100.0 * sub(s) * tau, 1e-12);
        // Fixed before the grid at 120, so the payoff is 1.2.
        EXPECT_NEAR(amount(compoundPast, s), 1.2 * sub(s) * tau, 1e-12);
    }
    // the fixing falls between 108.6 and 111.6 from scenario 0 to 1
    EXPECT_FALSE(called.isAutoCalled(paths_[0]));
    // EQ on 25 May lies 10 of 31 days from 108 at point 4 towards 110 at point 5: 108.645 in
    // scenario 0, three more in scenario 1.
    EXPECT_TRUE(called.isAutoCalled(paths_[1]));
}

// Results average over the accumulated paths: amount is the mean amount, pv the mean of amount
// times discount, and discount their ratio.
TEST_F(CouponTest, RecordedResultsAndPlacementOnTheGrid) {
    SimpleCouponMC c(g(3) + 5, g(3), idx("EQ"), NullCalendar());
    // Before any calculation all three are zero; calculating with nothing accumulated gives NaN.
    EXPECT_EQ(c.amount(), 0.0);
    EXPECT_EQ(c.pv(), 0.0);
    EXPECT_EQ(c.discount(), 0.0);
    c.calculate_results();
    EXPECT_TRUE(std::isnan(c.amount()) && std::isnan(c.pv()));

    const std::vector<Real> a = {10.0, 20.0, 60.0}, df = {0.9, 0.8, 0.5};
    for (Size i = 0; i < a.size(); ++i)
        c.accumulate_results(a[i], df[i]);
    EXPECT_EQ(c.accumulate_amounts(), a);
    EXPECT_EQ(c.accumulate_discounts(), df);
    c.calculate_results();
    // (9 + 16 + 30)/3 = 18.333, so discount = 18.333/30 = 0.6111.
    const Real pv = (10.0 * 0.9 + 20.0 * 0.8 + 60.0 * 0.5) / 3.0;
    EXPECT_DOUBLE_EQ(c.amount(), 30.0);
    EXPECT_DOUBLE_EQ(c.pv(), pv);
    EXPECT_DOUBLE_EQ(c.discount(), pv / 30.0);
    c.clear_results();
    EXPECT_TRUE(c.accumulate_amounts().empty() && c.accumulate_discounts().empty());
    EXPECT_EQ(c.amount(), 30.0); // kept until the next pricing

    // a payment date on the grid's own axis: days / 365 within 2025
    bind(c);
    const DateMCHelper& h = c.dateMCHelper();
    EXPECT_EQ(h.d, g(3) + 5);
    // 20 April falls after point 3, 15 April. fraction is the payment date's own time on the grid
    // axis, 95 days from 15 January, not a weight between points.
    EXPECT_EQ(h.before_pos, 3u);
    EXPECT_EQ(h.before_t, grid_[3]);
    EXPECT_NEAR(h.fraction, 95.0 / 365.0, 1e-15);
    EXPECT_NEAR(c.fraction_from_evaluationDate(), 95.0 / 365.0, 1e-15);
    SimpleCouponMC onGrid(g(4), g(4), idx("EQ"), NullCalendar());
    bind(onGrid);
    EXPECT_EQ(onGrid.dateMCHelper().before_pos, 4u);
    // A date on the grid takes that point's position and its time.
    EXPECT_EQ(onGrid.dateMCHelper().fraction, grid_[4]);

    RateCouponMC rate(g(6) + 2, 10.0, g(3), g(6), g(6), idx("CD"), NullCalendar(), A365);
    EXPECT_EQ(rate.notional(), 10.0);
    // 15 April to 15 July is 91 days.
    EXPECT_EQ(rate.accrualDays(), 91);
    EXPECT_DOUBLE_EQ(rate.accrualPeriod(), 91.0 / 365.0);
}

// Binding any coupon that reads a column named nope fails with the same message. This holds
// whether the index sits in the coupon's payoff, its condition or a nested coupon.
TEST_F(CouponTest, BindingToAFileWithoutTheIndexFails) {
    auto nope = idx("nope");
    auto simple = ext::make_shared<SimpleCouponMC>(g(2), g(2), nope, NullCalendar());
    auto good = ext::make_shared<SimpleCouponMC>(g(2), g(2), idx("EQ"), NullCalendar());
    std::vector<ext::shared_ptr<CouponMC>> coupons = {
        simple,
        ext::make_shared<FloatingRateCouponMC>(g(3), 1.0, g(1), g(3), 0, nope, NullCalendar(),
                                               A365),
        ext::make_shared<RateAccrualCouponMC>(g(3), 1.0, nope, g(1), g(3), NullCalendar(), A365),
        ext::make_shared<AccumulateCouponMC>(g(3), std::vector<ext::shared_ptr<CouponMC>>{simple}),
        ext::make_shared<AutoCallableCouponMC>(g(2), nope >= 1.0, good),
        ext::make_shared<CompoundCouponMC>(g(4), g(3), nope, good),
        ext::make_shared<CompoundCouponMC>(g(4), g(3), idx("EQ"), simple),
    };
    for (const auto& c : coupons)
        EXPECT_EQ(errorOf([&] { bind(*c); }), "index does not exist in scenario - nope");
}

// Constructor checks run outside the fixture, each call paired with the exact message it must
// throw.
TEST(CouponMessagesTest, Table) {
    kestrova_test::QuantLibStateGuard guard;
    Settings::instance().evaluationDate() = ref();
    const DatedTimeGrid grid = monthlyGrid();
    auto g = [&](Size i) { return grid.dates()[i]; };
    // A null payoff and cd * 1.0 give the same floating-coupon message, so its index has to be the
    // bare column payoff.
    const ext::shared_ptr<PayoffMC> none, cd = idx("CD");
    const NullCalendar cal;
    auto rate = ext::make_shared<RateCouponMC>(g(3), 1.0, g(1), g(3), g(1), cd, cal, A365);
    struct Case {
        std::function<void()> f;
        std::string message;
    } cases[] = {
        {[&] { FloatingRateCouponMC(g(3), 1.0, g(0), g(3), 0, none, cal, A365); },
         "indexMC is null"},
        {[&] { FloatingRateCouponMC(g(3), 1.0, g(0), g(3), 0, cd * 1.0, cal, A365); },
         "indexMC is null"},
        {[&] { FloatingRateCouponMC(g(3), 1.0, g(3), g(0), 0, cd, cal, A365); },
         "startDate(April 15th, 2025) must be earlier or equal to than endDate(January 15th, "
         "2025)"},
        {[&] { FloatingRateCouponMC(g(2), 1.0, g(0), g(3), 0, cd, cal, A365); },
         "paymentDate(March 15th, 2025) must be later or equal to than endDate(April 15th, "
         "2025)"},
        {[&] { ReturnCouponMC(g(3), 1.0, g(0), g(3), g(0), none, cal, A365); }, "payoffMC is null"},
        {[&] { ReturnCouponMC(g(3), 0.0, g(0), g(3), g(0), cd, cal, A365); },
         "negative notional is not allowed - 0"},
        {[&] { ReturnCouponMC(g(3), 0.0, g(1), cd, cal, A365); },
         "negative notional is not allowed - 0"},
        {[&] { SimpleCouponMC(g(3), g(1), none, cal); }, "payoffMC is null"},
        {[&] { RateCouponMC(g(3), 1.0, g(3), g(1), g(1), cd, cal, A365); },
         "startDate(April 15th, 2025) must be earlier or equal to than endDate(February 15th, "
         "2025)"},
        {[&] { RateCouponMC(g(2), 1.0, g(1), g(3), g(1), cd, cal, A365); },
         "paymentDate(March 15th, 2025) must be later or equal to than endDate(April 15th, "
         "2025)"},
        {[&] { RateAccrualCouponMC(g(3), 1.0, none, g(1), g(3), cal, A365); }, "payoffMC is null"},
        {[&] { ReturnAccrualCouponMC(g(3), 1.0, cd, g(3), g(1), cal, A365); },
         "startDate(April 15th, 2025) must be earlier or equal to than endDate(February 15th, "
         "2025)"},
        {[&] { RateAccrualCouponMC(g(2), 1.0, cd, g(1), g(3), cal, A365); },
         "paymentDate(March 15th, 2025) must be later or equal to than endDate(April 15th, "
         "2025)"},
        {[&] {
             // A null entry is reported with its position in the list.
             AccumulateCouponMC(g(3), {rate, nullptr});
         },
         "coupons[1] is null"},
        {[&] { AutoCallableCouponMC(g(2), cd >= 1.0, nullptr); }, "couponMC is null"},
        {[&] { AutoCallableCouponMC(g(2), nullptr, rate); }, "conditionMC is null"},
        {[&] { CompoundCouponMC(g(4), g(3), cd, nullptr); }, "couponMC is null"},
        {[&] { CompoundCouponMC(g(4), g(3), none, rate); }, "payoffMC is null"},
        {[&] { CompoundCouponMC(g(4), g(3), cd, rate).accrual(); }, "not implemented"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.f), c.message);
}
