/*
 * Checks that PrecalculatedCurve, once given a grid by set_timeGrid, stores one forward and one
 * discount per grid point. On a flat curve the forward equals the rate and the discount is exp(-r
 * t); on a zero curve whose nodes end before the grid does, the last point must match the curve's
 * extrapolated discount.
 */
#include <qle/termstructures/precalculatedcurve.hpp>
#include <qle/time/timegrid.hpp>

#include <gtest/gtest.h>
#include <ql/settings.hpp>
#include <ql/termstructures/yield/flatforward.hpp>
#include <ql/termstructures/yield/zerocurve.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>

#include <cmath>

#include "testsupport.hpp"

using namespace QuantLib;

namespace {
    class GridCurveTest : public kestrova_test::QuantLibTest {};
} // namespace

TEST_F(GridCurveTest, FlatForwardStoresItsRateAndDiscounts) {
    Date ref(15, January, 2025);
    Settings::instance().evaluationDate() = ref;
    const Real r = 0.031;
    Handle<YieldTermStructure> curve(
        ext::make_shared<FlatForward>(ref, r, Actual365Fixed(), Continuous, NoFrequency));
    TimeEqualGrid grid(ref, 5, 12);
    PrecalculatedCurve pc(curve);
    pc.set_timeGrid(grid);
    ASSERT_EQ(pc.forwards().size(), grid.size());
    for (Size i = 0; i < grid.size(); ++i) {
        // QuantLib takes the instantaneous forward by a finite difference
        EXPECT_NEAR(pc.precalculated_forward(i), r, 1e-10);
        // Continuous compounding makes exp(-r t) exact, so the discount tolerance is far tighter
        // than the forward's.
        EXPECT_NEAR(pc.precalculated_discount(i), std::exp(-r * grid[i]), 1e-14);
    }
    EXPECT_EQ(pc.gridTimes().size(), grid.size());
}

TEST_F(GridCurveTest, GridBeyondTheLastNodeIsExtrapolated) {
    Date ref(15, January, 2025);
    Settings::instance().evaluationDate() = ref;
    std::vector<Date> dates = {ref, ref + Period(1, Years), ref + Period(2, Years)};
    std::vector<Rate> rates = {0.02, 0.025, 0.03};
    Handle<YieldTermStructure> curve(ext::make_shared<ZeroCurve>(dates, rates, Actual365Fixed()));
    TimeEqualGrid grid(ref, 5, 4);
    PrecalculatedCurve pc(curve);
    pc.set_timeGrid(grid);
    Size last = grid.size() - 1;
    // The reference discount passes true so the curve extrapolates past its last node.
    EXPECT_NEAR(pc.precalculated_discount(last), curve->discount(grid[last], true), 1e-15);
    EXPECT_TRUE(std::isfinite(pc.precalculated_forward(last)));
}
