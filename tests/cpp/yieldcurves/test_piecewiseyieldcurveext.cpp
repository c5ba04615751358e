/*
 * Tests that PiecewiseYieldCurveExt, bootstrapped on zero yields, reprices its market helpers
 * under every interpolator and follows later quote changes. The fixture sets the evaluation date,
 * then builds one 3M deposit, five swaps on 6M Euribor and a seven-year fixed bond. checkReprices
 * builds one curve per interpolator and forces the bootstrap. It compares each helper's implied
 * quote with its quote, then checks the node accessors and the flat-forward extrapolation. The
 * second test bumps one swap quote, expects the curve to re-bootstrap, and checks the shock hooks.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <ql/indexes/ibor/euribor.hpp>
#include <ql/math/interpolations/backwardflatinterpolation.hpp>
#include <ql/math/interpolations/forwardflatinterpolation.hpp>
#include <ql/quotes/simplequote.hpp>
#include <ql/settings.hpp>
#include <ql/termstructures/yield/bondhelpers.hpp>
#include <ql/termstructures/yield/ratehelpers.hpp>
#include <ql/time/calendars/target.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <ql/time/schedule.hpp>
#include <qle/termstructures/yield/piecewiseyieldcurveext.hpp>
#include <qle/termstructures/yield/yieldcurveext.hpp>
#include <vector>

#include "testsupport.hpp"

using namespace QuantLib;

using kestrova_test::errorOf;

namespace {

    class PiecewiseYieldCurveExtTest : public kestrova_test::QuantLibTest {
      protected:
        PiecewiseYieldCurveExtTest() {
            // Set before any helper is built, because the helpers take their dates from the
            // evaluation date.
            Settings::instance().evaluationDate() = today_;
            auto quote = [](Rate r) { return Handle<Quote>(ext::make_shared<SimpleQuote>(r)); };
            const Calendar cal = TARGET();
            const DayCounter dc = Actual365Fixed();
            auto index = ext::make_shared<Euribor>(Period(6, Months));
            helpers_.push_back(ext::make_shared<DepositRateHelper>(
                quote(0.030), Period(3, Months), 0, cal, ModifiedFollowing, false, dc));
            // Tenors and rates pair up by index, and the loop's bound of 5 must match both arrays.
            const Integer swapYears[] = {1, 2, 5, 10, 20};
            const Rate swapRates[] = {0.031, 0.032, 0.034, 0.036, 0.035};
            for (Size i = 0; i < 5; ++i)
                helpers_.push_back(ext::make_shared<SwapRateHelper>(
                    quote(swapRates[i]), Period(swapYears[i], Years), cal, Annual,
                    ModifiedFollowing, dc, index));
            // The bond is quoted as a clean price of 100, not a rate, so its tolerance below is
            // scaled up.
            Schedule bond(today_, today_ + Period(7, Years), Period(6, Months), cal,
                          ModifiedFollowing, ModifiedFollowing, DateGeneration::Backward, false);
            helpers_.push_back(ext::make_shared<FixedRateBondHelper>(
                quote(100.0), 0, 100.0, bond, std::vector<Rate>(1, 0.035), dc));
        }

        // With tolerance 1.0e-11 * max(10, quote), each rate helper (quote near 0.03) gets 1e-10
        // and the bond (quote 100) gets 1e-9.
        template <class I> void checkReprices(const I& interpolator) {
            PiecewiseYieldCurveExt<ZeroYieldExt, I> curve(today_, helpers_, Actual365Fixed(),
                                                          1.0e-12, interpolator);
            curve.discount(1.0); // bootstraps, handing the helpers their curve
            // The bootstrap's accuracy is on node rates: a bond price of 100 carries it times
            // 100 and its duration.
            for (const auto& h : helpers_)
                EXPECT_NEAR(h->impliedQuote(), h->quote()->value(),
                            1.0e-11 * std::max(10.0, h->quote()->value()))
                    << h->pillarDate();
            // the node accessors see the bootstrapped nodes, and the extrapolation is fitted
            ASSERT_EQ(curve.this_dates().size(), helpers_.size() + 1);
            // The extra node beyond one per helper is the reference date itself.
            EXPECT_EQ(curve.this_dates().front(), today_);
            const Time T = curve.this_times().back();
            // Asking with extrapolation allowed just past the last node time must join the last
            // node continuously.
            EXPECT_NEAR(curve.discount(T + 1e-9, true), curve.discount(T), 1e-10);
            EXPECT_EQ(curve.extrapolation()->type(), Extrapolator1D::FlatForward);
        }

        const Date today_ = Date(15, January, 2025);
        std::vector<ext::shared_ptr<RateHelper>> helpers_;
    };

} // namespace

TEST_F(PiecewiseYieldCurveExtTest, EveryInterpolatorRepricesItsHelpers) {
    // A zero second derivative at both ends, reused by every cubic variant below; the two LogCubic
    // cases also turn on the monotonic flag.
    const auto bc = CubicInterpolation::SecondDerivative;
    checkReprices(BackwardFlat());
    checkReprices(ForwardFlat());
    checkReprices(Linear());
    checkReprices(LogLinear());
    checkReprices(Cubic(CubicInterpolation::Spline, false, bc, 0.0, bc, 0.0));
    checkReprices(LogCubic(CubicInterpolation::Kruger, true, bc, 0.0, bc, 0.0));
    checkReprices(Cubic(CubicInterpolation::FritschButland, false, bc, 0.0, bc, 0.0));
    checkReprices(LogCubic(CubicInterpolation::Parabolic, true, bc, 0.0, bc, 0.0));
}

TEST_F(PiecewiseYieldCurveExtTest, QuoteChangesRebootstrapAndShockHooksKeepTheirDefaults) {
    PiecewiseYieldCurveExt<ZeroYieldExt, Linear> curve(today_, helpers_, Actual365Fixed());
    const Date d = today_ + Period(15, Years);
    const DiscountFactor before = curve.discount(d);
    // helpers_[4] is the 10Y swap: index 0 is the deposit and indices 1 to 5 are the 1Y to 20Y
    // swaps. Raising it from 0.036 to 0.037 must lower the 15Y discount once the handle notifies
    // the curve.
    auto q = ext::dynamic_pointer_cast<SimpleQuote>(
        ext::dynamic_pointer_cast<SwapRateHelper>(helpers_[4])->quote().currentLink());
    q->setValue(0.037);
    EXPECT_LT(curve.discount(d), before);
    EXPECT_NEAR(helpers_[4]->impliedQuote(), 0.037, 1e-10);

    // The shocked implied quote staying at 0.037 shows that the default parallel shock leaves the
    // bootstrapped nodes alone.
    curve.do_shock("parallel", {1e-4});
    EXPECT_NEAR(helpers_[4]->impliedQuote(), 0.037, 1e-10);
    // errorOf returns the message thrown by the call.
    EXPECT_EQ(errorOf([&] { curve.shocked_clone(nullptr); }), "not implemented");
}
