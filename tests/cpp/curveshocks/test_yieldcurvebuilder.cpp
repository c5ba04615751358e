/*
 * Tests YieldCurveBuilder's shocked views of a zero curve built from tenor rates. An interval
 * shock shifts only zero rates in (start, end], while a parallel shock shifts them all. Each
 * view's discount must equal exactly exp(-r t), where r is the continuous equivalent of the base
 * annual zero rate plus the shift. Handles taken from base_curve must follow set_basecurve and
 * setback_basecurve. Views must read base-curve changes, including a swapped extrapolation, when
 * they are asked rather than when they are built.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <ql/math/interpolations/backwardflatinterpolation.hpp>
#include <ql/quotes/simplequote.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <qle/math/interpolations/extrapolation.hpp>
#include <qle/termstructures/extrapolationholder.hpp>
#include <qle/termstructures/yield/piecewisezerospreadedtermstructureext.hpp>
#include <qle/termstructures/yield/yieldcurvebuilder.hpp>
#include <qle/termstructures/yield/zerospreadedtermstructureext.hpp>
#include <string>
#include <vector>

#include "testsupport.hpp"

using namespace QuantLib;

using kestrova_test::errorOf;

namespace {

    class YieldCurveBuilderTest : public kestrova_test::QuantLibTest {
      protected:
        const Date today_ = Date(15, January, 2025);
        // Six nodes from 6M to 10Y, interpolated linearly and extrapolated flat-forward past 10Y.
        ZeroYieldCurveExt curve_{today_,
                                 std::vector<std::string>{"6M", "1Y", "2Y", "3Y", "5Y", "10Y"},
                                 std::vector<Rate>{0.030, 0.031, 0.033, 0.034, 0.036, 0.038},
                                 Interpolator1D::Linear,
                                 Extrapolator1D::FlatForward,
                                 NullCalendar(),
                                 Actual365Fixed(),
                                 ModifiedFollowing,
                                 Compounded};

        // Annually compounded zero rate with extrapolation allowed, so times past 10Y can be read
        // too.
        Rate annual(const YieldTermStructure& c, Time t) const {
            return c.zeroRate(t, Compounded, Annual, true).rate();
        }
    };

} // namespace

TEST_F(YieldCurveBuilderTest, IntervalViewShiftsItsHalfOpenRangeOnly) {
    YieldCurveBuilder builder(curve_);
    auto view =
        builder.zero_shock_wrapper(PeriodInterval(Period(1, Years), Period(3, Years)), 1e-4, true);
    const Handle<YieldTermStructure> base = builder.base_curve();
    const Time t1 = base->timeFromReference(curve_.dateFromPeriod(Period(1, Years)));
    const Time t3 = base->timeFromReference(curve_.dateFromPeriod(Period(3, Years)));
    // 0.5 and t1 lie at or before the open start of the interval and 4.0 lies past its end, so
    // they get no shift; 2.0 and t3 fall in (t1, t3] and get exactly 1bp.
    const std::pair<Time, Real> cases[] = {
        {0.5, 0.0}, {t1, 0.0}, {4.0, 0.0}, {2.0, 1e-4}, {t3, 1e-4}};
    for (const auto& c : cases)
        EXPECT_NEAR(annual(*view, c.first) - annual(**base, c.first), c.second, 1e-15) << c.first;
}

TEST_F(YieldCurveBuilderTest, HandlesTakenBeforeARelinkReadTheFirstCurveAgain) {
    YieldCurveBuilder builder(curve_);
    const Handle<YieldTermStructure> before = builder.base_curve();
    const DiscountFactor d = before->discount(3.0);
    // Relinking the base to a copy dated a year later moves even the handle taken earlier.
    builder.set_basecurve(builder.clone(today_ + Period(1, Years)));
    EXPECT_EQ(before->referenceDate(), today_ + Period(1, Years));
    // Restoring the first curve gives the earlier handle its exact discount again.
    builder.setback_basecurve();
    EXPECT_EQ(before->discount(3.0), d);
    EXPECT_EQ(before->referenceDate(), today_);
}

TEST_F(YieldCurveBuilderTest, ViewChecksAndForwardedFigures) {
    Handle<YieldTermStructure> h(YieldCurveExt::build_yield_curve(curve_));
    const Handle<Quote> spread(ext::make_shared<SimpleQuote>(0.0));
    typedef InterpolatedPiecewiseZeroSpreadedTermStructureExt<BackwardFlat> Piecewise;
    // The constructor rejects an empty spread list and spread and date lists of different lengths.
    EXPECT_EQ(errorOf([&] { Piecewise(h, {}, {}, false); }), "no spreads given");
    EXPECT_EQ(errorOf([&] {
                  Piecewise(h, {spread}, {today_, today_ + 1}, false);
              }),
              "spread and date vector have different sizes");

    // A zero-spread view must repeat the base curve's dates, day counter and zero rates, including
    // 14 and 40 years past the last node.
    ZeroSpreadedTermStructureExt view(h, spread, true);
    EXPECT_EQ(view.referenceDate(), today_);
    EXPECT_EQ(view.maxDate(), h->maxDate());
    EXPECT_EQ(view.dayCounter(), Actual365Fixed());
    for (Time t : {0.3, 2.0, 9.0, 14.0, 40.0})
        EXPECT_NEAR(view.zeroRate(t, Continuous, NoFrequency, true).rate(),
                    h->zeroRate(t, Continuous, NoFrequency, true).rate(), 1e-14)
            << t;
}

// The views' zero yields for annually compounded spreads are QuantLib's interest-rate
// arithmetic to the last bit: the underlying annual zero rate plus the spread, turned into a
// continuous rate over the same time, at the first time step, on nodes, between nodes and
// beyond the last node, for negative rates as well.
TEST_F(YieldCurveBuilderTest, ViewYieldsAreQuantLibsInterestRateArithmetic) {
    // Negative short rates test the same arithmetic below zero.
    ZeroYieldCurveExt negative{today_,
                               std::vector<std::string>{"6M", "1Y", "2Y", "10Y"},
                               std::vector<Rate>{-0.004, -0.002, 0.001, 0.012},
                               Interpolator1D::Linear,
                               Extrapolator1D::FlatForward,
                               NullCalendar(),
                               Actual365Fixed(),
                               ModifiedFollowing,
                               Compounded};
    for (const YieldCurveExt* description : {static_cast<const YieldCurveExt*>(&curve_),
                                             static_cast<const YieldCurveExt*>(&negative)}) {
        YieldCurveBuilder builder(*description);
        const Handle<YieldTermStructure> base = builder.base_curve();
        const PeriodInterval interval(Period(1, Years), Period(3, Years));
        const Time t1 = base->timeFromReference(description->dateFromPeriod(Period(1, Years)));
        const Time t3 = base->timeFromReference(description->dateFromPeriod(Period(3, Years)));
        // A zero shift checks that an unshifted view still reproduces the base.
        for (Real shift : {1e-4, -1e-4, 0.0}) {
            const auto parallel = builder.zero_shock_wrapper(shift, false);
            const auto piecewise = builder.zero_shock_wrapper(interval, shift, false);
            // Times cover the first step, the nodes, points between nodes and points past 10Y.
            for (Time t : {1e-4, 1e-3, 0.25, t1, 1.5, t3, 7.3, 9.99, 12.0, 40.0}) {
                // The interval is half-open: t1 gets no shift, t3 does.
                const Real inInterval = t > t1 && t <= t3 ? shift : 0.0;
                for (const auto& view :
                     {std::make_pair(parallel, shift), std::make_pair(piecewise, inInterval)}) {
                    // For example, a 3% annual zero plus 1bp gives z = 0.0301 and r = ln(1.0301) ≈
                    // 0.029656; EXPECT_EQ demands the same bits, not closeness.
                    const Rate z = base->zeroRate(t, Compounded, Annual, true).rate() + view.second;
                    const Rate r = InterestRate(z, base->dayCounter(), Compounded, Annual)
                                       .equivalentRate(Continuous, NoFrequency, t)
                                       .rate();
                    EXPECT_EQ(view.first->discount(t, true), std::exp(-r * t))
                        << t << " shift " << shift;
                }
            }
        }
        // views share what they read of the base curve; a relinked base is read afresh
        auto view = builder.zero_shock_wrapper(interval, 1e-4, false);
        const DiscountFactor before = view->discount(2.0, true);
        // Relink to the other description so the new base differs from the old one.
        const YieldCurveExt& other = description == &curve_ ? negative : curve_;
        builder.set_basecurve(builder.clone(other));
        // base is the handle the builder relinks, so it now reads the other curve.
        const Rate z = base->zeroRate(2.0, Compounded, Annual, true).rate() + 1e-4;
        const Rate r = InterestRate(z, base->dayCounter(), Compounded, Annual)
                           .equivalentRate(Continuous, NoFrequency, 2.0)
                           .rate();
        EXPECT_EQ(view->discount(2.0, true), std::exp(-r * 2.0));
        // The existing view must notice the relink rather than keep the old value.
        EXPECT_NE(view->discount(2.0, true), before);
        builder.setback_basecurve();
        EXPECT_EQ(view->discount(2.0, true), before);

        // nor is a base curve that changed while no view was there to hear it
        view.reset();
        const DiscountFactor far = builder.zero_shock_wrapper(1e-4, false)->discount(40.0, true);
        // The base link is an ExtrapolationHolder, so its extrapolation can be replaced in place.
        auto holder = ext::dynamic_pointer_cast<ExtrapolationHolder>(base.currentLink());
        ASSERT_TRUE(holder);
        // Flat spot extrapolation changes zero rates past 10Y, so the 40Y discount must move.
        holder->set_extrapolation(ext::make_shared<FlatSpotExtrapolation>());
        const Rate z40 = base->zeroRate(40.0, Compounded, Annual, true).rate() + 1e-4;
        const Rate r40 = InterestRate(z40, base->dayCounter(), Compounded, Annual)
                             .equivalentRate(Continuous, NoFrequency, 40.0)
                             .rate();
        // A view built after the change must read the newly extrapolated rate.
        const DiscountFactor now = builder.zero_shock_wrapper(1e-4, false)->discount(40.0, true);
        EXPECT_EQ(now, std::exp(-r40 * 40.0));
        EXPECT_NE(now, far);
    }
}
