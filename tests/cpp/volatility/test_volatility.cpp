/*
 * Checks the black volatility factories for constant vols, variance curves and variance surfaces.
 * Each is built from a family name, from an explicit calendar, day counter and roll convention, or
 * from ready node dates. Curves and surfaces are compared with QuantLib's own BlackVarianceCurve
 * and BlackVarianceSurface over the same node dates, and the different ways of building must agree
 * at every probed time and strike. Bad input must fail with the exact messages compared here. The
 * fixture fixes the evaluation date first, so every reference date and date-to-time conversion
 * depends on today_ alone.
 */
#include <functional>
#include <gtest/gtest.h>
#include <ql/math/interpolations/backwardflatinterpolation.hpp>
#include <ql/math/interpolations/cubicinterpolation.hpp>
#include <ql/math/interpolations/forwardflatinterpolation.hpp>
#include <ql/math/interpolations/linearinterpolation.hpp>
#include <ql/settings.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/calendars/southkorea.hpp>
#include <ql/time/daycounters/actual360.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <qle/factories/blackvolfactory.hpp>

#include "testsupport.hpp"

using namespace QuantLib;

using kestrova_test::errorOf;

namespace {

    class VolatilityTest : public kestrova_test::QuantLibTest {
      protected:
        // Setting the global evaluation date before each test keeps node dates and their year
        // fractions the same from run to run.
        void SetUp() override { Settings::instance().evaluationDate() = today_; }

        const Date today_{15, January, 2021};
        const std::vector<Period> tenors_{Period(3, Months), Period(1, Years), Period(2, Years),
                                          Period(5, Years)};
        // The vols fall from 0.25 to 0.20, yet the variances vol² · t still rise. They go 0.0625 ·
        // 0.25 ≈ 0.0156, then 0.0484, 0.0882 and finally 0.04 · 5 = 0.2, so any non-decreasing
        // variance check accepts these nodes.
        const std::vector<Volatility> vols_{0.25, 0.22, 0.21, 0.20};
    };

    // Probe points lie at the reference time, between nodes and past the 5Y node. The points 6.5
    // and 12 can only be read because callers pass the extrapolate flag.
    std::vector<Time> probeTimes() {
        return {0.0, 0.1, 0.25, 0.6, 1.0, 1.7, 2.0, 3.3, 5.0, 6.5, 12.0};
    }

} // namespace

TEST_F(VolatilityTest, ConstantVol) {
    // The family "NULL" must give a null calendar and Actual/365 Fixed, with today_ as the
    // reference date. The strike has no effect on a constant vol.
    auto byFamily = MakeBlackConstantVol(today_, 0.2, "NULL");
    EXPECT_EQ(byFamily->calendar(), NullCalendar());
    EXPECT_EQ(byFamily->dayCounter(), Actual365Fixed());
    EXPECT_EQ(byFamily->referenceDate(), today_);
    EXPECT_DOUBLE_EQ(byFamily->blackVol(3.0, 100.0), 0.2);

    // A different family changes the day counter: "irsusd" must give Actual/360.
    auto usd = MakeBlackConstantVol(today_, 0.3, "irsusd");
    EXPECT_EQ(usd->dayCounter(), Actual360());
    auto given = MakeBlackConstantVol(today_, 0.3, SouthKorea(), Actual360());
    EXPECT_EQ(given->calendar(), SouthKorea());
    // The variance is vol² times time: 0.3² · 2 = 0.18, whatever the strike.
    EXPECT_DOUBLE_EQ(given->blackVariance(2.0, 1.0), 0.09 * 2.0);
    // An unknown family fails, and the message must name it.
    EXPECT_NE(
        errorOf([&] { MakeBlackConstantVol(today_, 0.3, "KRX"); }).find("unknown familyname :KRX"),
        std::string::npos);
}

// Each named interpolation of the variance must agree with QuantLib's own curve over the same
// nodes with the same interpolator, inside the nodes and beyond the last one.
TEST_F(VolatilityTest, CurveInterpolationsMatchQuantLib) {
    // Each case pairs a named interpolator with a setter. The setter installs the matching
    // interpolation on the reference QuantLib curve, so both curves interpolate the same variance
    // nodes the same way.
    typedef std::function<void(QuantLib::BlackVarianceCurve&)> Setter;
    // Every cubic case has natural ends, a zero second derivative at both boundaries. Cases differ
    // only in the derivative approximation and the monotonic filter.
    const auto cubic = [](CubicInterpolation::DerivativeApprox da, bool monotonic) {
        return Cubic(da, monotonic, CubicInterpolation::SecondDerivative, 0.0,
                     CubicInterpolation::SecondDerivative, 0.0);
    };
    const std::vector<std::pair<Interpolator1D::Type, Setter>> cases = {
        {Interpolator1D::BackwardFlat,
         [](auto& c) { c.template setInterpolation<BackwardFlat>(); }},
        {Interpolator1D::ForwardFlat, [](auto& c) { c.template setInterpolation<ForwardFlat>(); }},
        {Interpolator1D::Linear, [](auto& c) { c.template setInterpolation<Linear>(); }},
        {Interpolator1D::CubicNaturalSpline,
         [&](auto& c) { c.setInterpolation(cubic(CubicInterpolation::Spline, false)); }},
        {Interpolator1D::MonotonicCubicNaturalSpline,
         [&](auto& c) { c.setInterpolation(cubic(CubicInterpolation::Spline, true)); }},
        {Interpolator1D::KrugerCubic,
         [&](auto& c) { c.setInterpolation(cubic(CubicInterpolation::Kruger, false)); }},
        {Interpolator1D::FritschButlandCubic,
         [&](auto& c) { c.setInterpolation(cubic(CubicInterpolation::FritschButland, false)); }},
        {Interpolator1D::Parabolic,
         [&](auto& c) { c.setInterpolation(cubic(CubicInterpolation::Parabolic, false)); }},
        {Interpolator1D::MonotonicParabolic,
         [&](auto& c) { c.setInterpolation(cubic(CubicInterpolation::Parabolic, true)); }},
    };
    const Calendar cal = SouthKorea(SouthKorea::KRX);
    // The reference curve needs the very dates the factory builds from the tenors. Those are the
    // dates volatilityNodeDates gives for the same tenors, KRX calendar and Modified Following.
    const std::vector<Date> dates = volatilityNodeDates(today_, tenors_, cal, ModifiedFollowing);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        auto ours = MakeBlackVarianceCurve(today_, tenors_, vols_, c.first, cal, Actual365Fixed(),
                                           ModifiedFollowing);
        QuantLib::BlackVarianceCurve theirs(today_, dates, vols_, Actual365Fixed());
        // The setter swaps in the case's interpolation before the reference curve is probed.
        c.second(theirs);
        EXPECT_EQ(ours->interpolatorType(), c.first);
        EXPECT_EQ(ours->maxDate(), dates.back());
        // The extrapolate flag is true for every probe, since 6.5 and 12 lie past the last node. A
        // tolerance of 1e-14 leaves room only for rounding.
        for (Time t : probeTimes())
            EXPECT_NEAR(ours->blackVariance(t, 1.0, true), theirs.blackVariance(t, 1.0, true),
                        1e-14)
                << t;
        // strike-independent
        EXPECT_DOUBLE_EQ(ours->blackVol(1.3, 50.0), ours->blackVol(1.3, 150.0));
    }
}

TEST_F(VolatilityTest, CurveForms) {
    const Calendar krx = SouthKorea(SouthKorea::KRX);
    // "IRSKRW_KRCCP" must resolve to conventions giving the same variances as the explicit KRX,
    // Actual/365 Fixed and Modified Following call. Building from the rolled node dates must agree
    // with both.
    auto byFamily =
        MakeBlackVarianceCurve(today_, tenors_, vols_, Interpolator1D::Linear, "IRSKRW_KRCCP");
    auto byTenors = MakeBlackVarianceCurve(today_, tenors_, vols_, Interpolator1D::Linear, krx,
                                           Actual365Fixed(), ModifiedFollowing);
    auto byDates =
        MakeBlackVarianceCurve(today_, volatilityNodeDates(today_, tenors_, krx, ModifiedFollowing),
                               vols_, Interpolator1D::Linear, Actual365Fixed());
    for (Time t : probeTimes()) {
        EXPECT_DOUBLE_EQ(byFamily->blackVariance(t, 1.0, true),
                         byTenors->blackVariance(t, 1.0, true));
        EXPECT_DOUBLE_EQ(byDates->blackVariance(t, 1.0, true),
                         byTenors->blackVariance(t, 1.0, true));
    }
    // the variance at a node is vol squared times the node time; growth is linear beyond
    Time t2 = Actual365Fixed().yearFraction(
        today_, krx.advance(today_, Period(2, Years), ModifiedFollowing));
    // At the 2Y node the variance is 0.21² · t2 = 0.0441 · t2. Here t2 comes from the rolled date
    // rather than 2.0, because the calendar may move the date.
    EXPECT_NEAR(byTenors->blackVariance(t2, 1.0), 0.21 * 0.21 * t2, 1e-15);
    // Past the last node the vol is held, so the variance grows in proportion to time. It is 0.04
    // · t5 at the node and must be 0.08 · t5 at 2 · t5.
    Time t5 = byTenors->timeFromReference(byTenors->maxDate());
    EXPECT_NEAR(byTenors->blackVariance(2.0 * t5, 1.0, true), 2.0 * 0.04 * t5, 1e-14);
}

TEST_F(VolatilityTest, CurveFailures) {
    const Calendar krx = SouthKorea(SouthKorea::KRX);
    EXPECT_EQ(errorOf([&] {
                  // A 0D tenor puts the first node on the reference date, which is refused.
                  MakeBlackVarianceCurve(today_, {Period(0, Days), Period(1, Years)}, {0.2, 0.2},
                                         Interpolator1D::Linear, krx, Actual365Fixed(),
                                         ModifiedFollowing);
              }),
              "cannot have dates[0] <= referenceDate");
    EXPECT_EQ(errorOf([&] {
                  // Vols 0.2 at 1Y and 0.1 at 2Y give variances 0.04 and 0.02. The trailing true
                  // asks for the non-decreasing check, so this call fails, while false lets the
                  // same nodes through.
                  MakeBlackVarianceCurve(today_, {Period(1, Years), Period(2, Years)}, {0.2, 0.1},
                                         Interpolator1D::Linear, "NULL", true);
              }),
              "variance must be non-decreasing");
    EXPECT_EQ(errorOf([&] {
                  MakeBlackVarianceCurve(today_, {Period(1, Years), Period(2, Years)}, {0.2, 0.1},
                                         Interpolator1D::Linear, "NULL", false);
              }),
              "<no error>");
    EXPECT_EQ(errorOf([&] {
                  // Two dates against one vol is refused.
                  MakeBlackVarianceCurve(today_, {Period(1, Years), Period(2, Years)}, {0.2},
                                         Interpolator1D::Linear, "NULL");
              }),
              "mismatch between date vector and black vol vector");
    EXPECT_EQ(errorOf([&] {
                  // Tenors given out of order make unsorted dates.
                  MakeBlackVarianceCurve(today_, {Period(2, Years), Period(1, Years)}, {0.2, 0.2},
                                         Interpolator1D::Linear, "NULL", false);
              }),
              "dates must be sorted unique!");
    // an empty curve is refused instead of reading past the end
    EXPECT_EQ(errorOf([&] {
                  MakeBlackVarianceCurve(today_, std::vector<Date>(), {}, Interpolator1D::Linear,
                                         Actual365Fixed());
              }),
              "no dates given for the black variance curve");
    EXPECT_EQ(errorOf([&] {
                  // A value outside the enum is reported with its number.
                  MakeBlackVarianceCurve(today_, tenors_, vols_, Interpolator1D::Type(42), "NULL");
              }),
              "unknown Interpolator1D (42)");
    // the variance at the reference date is zero, which no log interpolation can take
    EXPECT_NE(errorOf([&] {
                  MakeBlackVarianceCurve(today_, tenors_, vols_, Interpolator1D::LogLinear, "NULL");
              }),
              "<no error>");
}

TEST_F(VolatilityTest, Surfaces) {
    const std::vector<Real> strikes{80.0, 100.0, 120.0};
    // Rows are strikes and columns are dates, with vol = 0.2 + 0.01 · strike row + 0.005 · date
    // column. For example strike 120 at 1Y is 0.2 + 0.02 + 0.005 = 0.225.
    Matrix vols(3, 4);
    for (Size i = 0; i < 3; ++i)
        for (Size j = 0; j < 4; ++j)
            vols[i][j] = 0.2 + 0.01 * i + 0.005 * j;
    const Calendar krx = SouthKorea(SouthKorea::KRX);
    const std::vector<Date> dates = volatilityNodeDates(today_, tenors_, krx, ModifiedFollowing);

    auto byTenors = MakeBlackVarianceSurface(today_, tenors_, strikes, vols, krx, Actual365Fixed(),
                                             ModifiedFollowing);
    // "KTB" must resolve to the KRX calendar, as the calendar check below confirms.
    auto byFamily = MakeBlackVarianceSurface(today_, tenors_, strikes, vols, "KTB");
    // Built from dates alone, the surface has no calendar, hence the empty-calendar check.
    auto byDates = MakeBlackVarianceSurface(today_, dates, strikes, vols, Actual365Fixed());
    BlackVarianceSurface theirs(today_, krx, dates, strikes, vols, Actual365Fixed());
    EXPECT_EQ(byTenors->calendar(), krx);
    EXPECT_EQ(byFamily->calendar(), krx);
    EXPECT_TRUE(byDates->calendar().empty());
    // Strikes 70 and 130 lie outside the 80–120 grid, so extrapolation in strike is exercised
    // along with times up to the last node. All three builds must match the QuantLib surface to
    // within a few ulps.
    for (Time t : {0.1, 0.5, 1.0, 3.0, 5.0})
        for (Real k : {70.0, 80.0, 95.0, 120.0, 130.0}) {
            Real expected = theirs.blackVariance(t, k, true);
            EXPECT_DOUBLE_EQ(byTenors->blackVariance(t, k, true), expected);
            EXPECT_DOUBLE_EQ(byFamily->blackVariance(t, k, true), expected);
            EXPECT_DOUBLE_EQ(byDates->blackVariance(t, k, true), expected);
        }
    // a node: row = strike, column = date
    Time t1 = Actual365Fixed().yearFraction(today_, dates[1]);
    // The vol at a node is read back as given, here vols[2][1] = 0.225.
    EXPECT_NEAR(byTenors->blackVol(t1, 120.0), vols[2][1], 1e-12);
    EXPECT_EQ(errorOf([&] {
                  // An empty date list with a 3 × 0 matrix is refused with the surface's own
                  // message.
                  MakeBlackVarianceSurface(today_, std::vector<Date>(), strikes, Matrix(3, 0),
                                           Actual365Fixed());
              }),
              "no dates given for the black variance surface");
}
