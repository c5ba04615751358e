/*
 * Tests the extended yield curves against their stated rules and against QuantLib's own
 * InterpolatedZeroCurve. The tests cover node rates for each interpolator, the node added at the
 * reference date, discount-factor input, the flat-forward, flat-spot and Smith-Wilson rules beyond
 * the last node, error messages for bad descriptions, JSON output, and how day tenors roll on a
 * holiday calendar. The fixture supplies a reference date and five zero-rate pillars. Small
 * helpers measure an instantaneous forward numerically, record whether an observer was notified,
 * and reach protected members that the public constructors do not expose.
 */
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <ql/math/interpolations/cubicinterpolation.hpp>
#include <ql/math/interpolations/linearinterpolation.hpp>
#include <ql/patterns/observable.hpp>
#include <ql/settings.hpp>
#include <ql/termstructures/yield/zerocurve.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/calendars/target.hpp>
#include <ql/time/daycounters/actual360.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <qle/math/interpolations/smithwilsonextrapolation.hpp>
#include <qle/termstructures/yield/interpolatedzerocurveext.hpp>
#include <qle/termstructures/yield/yieldcurveext.hpp>
#include <qle/utilities/dataparsers.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport.hpp"

using namespace QuantLib;

using kestrova_test::errorOf;

namespace {

    class YieldCurveExtTest : public kestrova_test::QuantLibTest {
      protected:
        const Date today_ = Date(15, January, 2025);
        // The five tenors pair with the five rates by index. Because the curves add a 0D node in
        // front, rates_[i] belongs to periods()[i + 1].
        const std::vector<std::string> tenors_ = {"3M", "1Y", "2Y", "5Y", "10Y"};
        const std::vector<Rate> rates_ = {0.020, 0.025, 0.027, 0.030, 0.032};
    };

    // Instantaneous forward by a central difference of ln P.
    Rate instantaneousForward(const YieldTermStructure& c, Time t) {
        // A step of 1e-4 years is about 0.0365 days, and the central difference has an error of
        // order h squared. For a flat continuous rate r, ln P = -r t, so the formula returns
        // exactly r. Callers pass t well above h, so t - h never goes negative.
        const Real h = 1e-4;
        return -(std::log(c.discount(t + h)) - std::log(c.discount(t - h))) / (2 * h);
    }

    // Records that at least one notification arrived. It is never reset, so each test uses a fresh
    // Flag.
    class Flag : public Observer {
      public:
        bool raised = false;
        void update() override { raised = true; }
    };

    // A curve that fills its own nodes, as a bootstrapped curve does.
    class FilledCurve : public InterpolatedZeroCurveExt<Linear> {
      public:
        // Writes the protected node vectors directly, so no extrapolation object is ever attached;
        // the test at the end relies on that. The times 0, 1 and 2 agree with Actual365Fixed for
        // d, d + 365 and d + 730.
        FilledCurve(const Date& d) : InterpolatedZeroCurveExt<Linear>(d, Actual365Fixed()) {
            dates_ = {d, d + 365, d + 730};
            times_ = {0.0, 1.0, 2.0};
            data_ = {0.02, 0.02, 0.03};
            // The interpolation has to be set up over the filled vectors before update() can
            // compute it, so the order of these two calls matters.
            setupInterpolation();
            interpolation_.update();
        }
    };

    // A description the public constructors cannot produce: forward or swap quotes.
    class QuotedCurve : public YieldCurveExt {
      public:
        // Goes through the protected constructor to pass a forward or swap curve type, which the
        // public constructors cannot produce. The constructor then builds the curve, so the type
        // check throws during construction.
        QuotedCurve(const Date& d, CurveType type)
            : YieldCurveExt(d, {Period(0, Days), Period(1, Years)}, {0.02, 0.03},
                            Interpolator1D::Linear, Extrapolator1D::FlatForward, NullCalendar(),
                            Actual365Fixed(), ModifiedFollowing, Compounded, "custom", type) {
            build_this_yield_ts();
        }
    };

} // namespace

TEST_F(YieldCurveExtTest, ZeroCurveReturnsItsRatesAtTheNodesForEveryInterpolator) {
    const Interpolator1D::Type kinds[] = {Interpolator1D::BackwardFlat,
                                          Interpolator1D::ForwardFlat,
                                          Interpolator1D::Linear,
                                          Interpolator1D::LogLinear,
                                          Interpolator1D::CubicNaturalSpline,
                                          Interpolator1D::MonotonicLogCubicNaturalSpline,
                                          Interpolator1D::KrugerCubic,
                                          Interpolator1D::FritschButlandlogCubic,
                                          Interpolator1D::MonotonicParabolic};
    Calendar cal = TARGET();
    DayCounter dc = Actual360();
    for (Interpolator1D::Type kind : kinds) {
        // Every pass uses TARGET with Actual360, so the node dates roll on business days. Each
        // zero rate is read back under the same day counter the curve was built with.
        ZeroYieldCurveExt curve(today_, tenors_, rates_, kind, Extrapolator1D::FlatForward, cal, dc,
                                ModifiedFollowing, Compounded);
        // One entry more than the tenors, because a 0D node is placed in front.
        ASSERT_EQ(curve.periods().size(), tenors_.size() + 1);
        EXPECT_EQ(curve.periods()[0], Period(0, Days));
        EXPECT_EQ(curve.referenceDate(), today_);
        EXPECT_EQ(curve.family(), "custom");
        // maxDate is the date of the last pillar (10Y), not some later date.
        EXPECT_EQ(curve.maxDate(), curve.dateFromPeriod(Period(10, Years)));
        for (Size i = 0; i < tenors_.size(); ++i) {
            Date d = curve.dateFromPeriod(curve.periods()[i + 1]);
            // Compounded Annual under the curve's own day counter gives back the input rate at
            // every node, whatever the interpolator does between nodes.
            EXPECT_NEAR(curve.zeroRate(d, dc, Compounded, Annual).rate(), rates_[i], 1e-12)
                << kind << " " << tenors_[i];
        }
    }
}

TEST_F(YieldCurveExtTest, NormalisationPutsTheFirstValueAtTheReferenceDate) {
    // The "NULL" family selects the defaults checked below: NullCalendar, Actual365Fixed and
    // Compounded.
    ZeroYieldCurveExt curve(today_, std::vector<std::string>{"3M", "1Y"}, {0.02, 0.025},
                            Interpolator1D::Linear, Extrapolator1D::FlatForward, "NULL");
    EXPECT_EQ(curve.periods(),
              (std::vector<Period>{Period(0, Days), Period(3, Months), Period(1, Years)}));
    // The first rate is copied into the new reference-date node: {3M, 1Y} with {0.02, 0.025}
    // becomes {0D, 3M, 1Y} with {0.02, 0.02, 0.025}.
    EXPECT_EQ(curve.data(), (std::vector<Real>{0.02, 0.02, 0.025}));
    EXPECT_EQ(curve.calendar(), NullCalendar());
    EXPECT_EQ(curve.dayCounter(), Actual365Fixed());
    EXPECT_EQ(curve.compounding(), Compounded);

    // When a 0D tenor is given, no node is added and its own value 0.01 is kept. The lowercase
    // "null" family is accepted as well.
    ZeroYieldCurveExt given(today_, std::vector<std::string>{"0D", "1Y"}, {0.01, 0.025},
                            Interpolator1D::Linear, Extrapolator1D::FlatForward, "null");
    EXPECT_EQ(given.periods().size(), 2U);
    EXPECT_EQ(given.data(), (std::vector<Real>{0.01, 0.025}));
    EXPECT_EQ(given.last_period(), Period(1, Years));
}

TEST_F(YieldCurveExtTest, SameDiscountsAsQuantLibsOwnZeroCurveInsideTheNodes) {
    DayCounter dc = Actual365Fixed();
    Calendar cal = NullCalendar();
    ZeroYieldCurveExt linear(today_, tenors_, rates_, Interpolator1D::Linear,
                             Extrapolator1D::FlatForward, cal, dc, ModifiedFollowing, Compounded);
    ZeroYieldCurveExt spline(today_, tenors_, rates_, Interpolator1D::CubicNaturalSpline,
                             Extrapolator1D::FlatForward, cal, dc, ModifiedFollowing, Compounded);
    // Mirrors the normalisation: the reference date carries rates_[0], followed by the pillar
    // dates the extended curve itself computed.
    std::vector<Date> dates = {today_};
    std::vector<Rate> rates = {rates_[0]};
    for (Size i = 0; i < tenors_.size(); ++i) {
        dates.push_back(linear.dateFromPeriod(linear.periods()[i + 1]));
        rates.push_back(rates_[i]);
    }
    InterpolatedZeroCurve<Linear> qlLinear(dates, rates, dc, cal, Linear(), Compounded, Annual);
    // A non-monotonic spline with both second derivatives set to zero is the natural cubic spline
    // that CubicNaturalSpline should match.
    InterpolatedZeroCurve<Cubic> qlSpline(dates, rates, dc, cal,
                                          Cubic(CubicInterpolation::Spline, false,
                                                CubicInterpolation::SecondDerivative, 0.0,
                                                CubicInterpolation::SecondDerivative, 0.0),
                                          Compounded, Annual);
    // A 37-day stride samples dates strictly between the reference date and the 10Y node, on
    // varying positions within each interval.
    for (Date d = today_ + 1; d < dates.back(); d += 37) {
        EXPECT_NEAR(linear.discount(d), qlLinear.discount(d), 1e-14) << d;
        EXPECT_NEAR(spline.discount(d), qlSpline.discount(d), 1e-14) << d;
    }
    // QuantLib's own rule beyond the last node is a flat instantaneous forward too.
    Date far = dates.back() + 3 * 365;
    // The second argument allows QuantLib's curve to extrapolate three years past its last node.
    EXPECT_NEAR(linear.discount(far), qlLinear.discount(far, true), 1e-14);
}

TEST_F(YieldCurveExtTest, DiscountFactorNodeOfNinetySevenPercent) {
    // Discount factors are given instead of rates. With no 0D tenor, a reference-date node is
    // added here too.
    DiscountFactorCurveExt curve(today_, std::vector<std::string>{"1Y", "2Y"}, {0.97, 0.94},
                                 Interpolator1D::Linear, Extrapolator1D::FlatForward, "NULL");
    Date oneYear = today_ + Period(1, Years);
    Date twoYears = today_ + Period(2, Years);
    EXPECT_NEAR(curve.discount(oneYear), 0.97, 1e-14);
    EXPECT_NEAR(curve.discount(twoYears), 0.94, 1e-14);
    // 1Y runs 365 days under Actual365Fixed, so t = 1 and the annual compounded rate is 1/0.97 -
    // 1, about 0.030928.
    EXPECT_NEAR(curve.zeroRate(oneYear, Actual365Fixed(), Compounded, Annual).rate(),
                1.0 / 0.97 - 1.0, 1e-12);
    // The node at the reference date carries the rate of the first pillar, not a rate made
    // from a discount factor at no distance.
    auto held = ext::dynamic_pointer_cast<InterpolatedZeroCurveExt<Linear>>(curve.curve());
    ASSERT_TRUE(held);
    ASSERT_EQ(held->data().size(), 3U);
    // The held curve stores the continuous rate: -ln(0.97)/1 is about 0.030459, and node 0 repeats
    // it.
    EXPECT_NEAR(held->data()[0], -std::log(0.97), 1e-12);
    EXPECT_NEAR(held->data()[0], held->data()[1], 1e-12);

    DiscountFactorCurveExt withOne(today_, std::vector<std::string>{"0D", "1Y"}, {1.0, 0.97},
                                   Interpolator1D::Linear, Extrapolator1D::FlatForward, "NULL");
    EXPECT_NEAR(withOne.discount(oneYear), 0.97, 1e-14);
    // 0.97^(100/365) equals exp(-0.030459 * 100/365). So a discount factor of 1.0 at 0D
    // contributes no rate of its own, and the zero rate stays flat at the first pillar's value.
    EXPECT_NEAR(withOne.discount(today_ + 100), std::pow(0.97, 100.0 / 365.0), 1e-14);
}

TEST_F(YieldCurveExtTest, FlatForwardExtrapolationKeepsTheLastInstantaneousForward) {
    ZeroYieldCurveExt curve(today_, tenors_, rates_, Interpolator1D::Linear,
                            Extrapolator1D::FlatForward, NullCalendar(), Actual365Fixed(),
                            ModifiedFollowing, Continuous);
    auto held = ext::dynamic_pointer_cast<InterpolatedZeroCurveExt<Linear>>(curve.curve());
    ASSERT_TRUE(held);
    const std::vector<Time>& t = held->times();
    Size n = t.size();
    // With linear zero rates, the forward f = z + t z'. At the last node, z = rates_[4] and z' is
    // the slope of the last segment. This is roughly 0.002/5 = 0.0004, giving f of about 0.032 +
    // 10 * 0.0004 = 0.036. The times are read from the curve because 10Y spans leap days.
    Real slope = (rates_[4] - rates_[3]) / (t[n - 1] - t[n - 2]);
    Rate expected = rates_[4] + t[n - 1] * slope;
    for (Time s : {t[n - 1] + 0.5, t[n - 1] + 7.0, t[n - 1] + 40.0})
        EXPECT_NEAR(instantaneousForward(curve, s), expected, 1e-8) << s;
    // Checks that the discount is continuous where interpolation hands over to extrapolation.
    EXPECT_NEAR(curve.discount(t[n - 1] + 1e-9), curve.discount(t[n - 1]), 1e-10);
    EXPECT_EQ(curve.extrapolation()->type(), Extrapolator1D::FlatForward);
}

TEST_F(YieldCurveExtTest, FlatSpotExtrapolationKeepsTheLastZeroRate) {
    // The times 11, 30 and 90 all lie beyond the 10Y node, which sits at about 10.005 years.
    ZeroYieldCurveExt curve(today_, tenors_, rates_, Interpolator1D::MonotonicCubicNaturalSpline,
                            Extrapolator1D::FlatSpot, NullCalendar(), Actual365Fixed(),
                            ModifiedFollowing, Continuous);
    for (Time s : {11.0, 30.0, 90.0})
        EXPECT_NEAR(curve.zeroRate(s, Continuous).rate(), rates_[4], 1e-12);
}

TEST_F(YieldCurveExtTest, SmithWilsonReproducesTheNodesAndReachesTheUltimateForward) {
    ZeroYieldCurveExt curve(today_, tenors_, rates_, Interpolator1D::Linear,
                            Extrapolator1D::SmithWilson, NullCalendar(), Actual365Fixed(),
                            ModifiedFollowing, Compounded);
    // These are the defaults a Smith-Wilson curve starts with.
    EXPECT_DOUBLE_EQ(curve.smithwilson_alpha(), 0.14);
    EXPECT_DOUBLE_EQ(curve.smithwilson_ufr(), 0.042);
    auto sw = ext::dynamic_pointer_cast<SmithWilsonExtrapolation>(curve.extrapolation());
    ASSERT_TRUE(sw);
    for (Size i = 0; i < tenors_.size(); ++i) {
        Date d = curve.dateFromPeriod(curve.periods()[i + 1]);
        Time t = curve.timeFromReference(d);
        // The fitted extrapolation, evaluated at each node time, reproduces the curve's node
        // discounts.
        EXPECT_NEAR(sw->discount(t), curve.discount(d), 1e-12) << tenors_[i];
    }

    // Observers of a curve hear when its values beyond the last node change; a copy shares
    // the held curve with the original.
    auto shared = ext::make_shared<ZeroYieldCurveExt>(curve);
    Flag flag;
    flag.registerWith(shared);
    shared->set_smithwilson_parameter(0.1, 0.035);
    EXPECT_TRUE(flag.raised);
    EXPECT_DOUBLE_EQ(curve.smithwilson_alpha(), 0.1);
    EXPECT_DOUBLE_EQ(curve.smithwilson_ufr(), 0.035);
    // The ultimate forward rate is annually compounded, so the continuous forward at 150 years
    // tends to ln(1.035), about 0.0344.
    EXPECT_NEAR(instantaneousForward(curve, 150.0), std::log(1.035), 1e-6);
    Time last = curve.timeFromReference(curve.maxDate());
    EXPECT_NEAR(curve.discount(last + 1e-9), curve.discount(last), 1e-10);

    // A fresh curve from the description carries an unfitted copy of the current object,
    // refitted to the new nodes.
    ext::shared_ptr<YieldTermStructure> rebuilt = YieldCurveExt::build_yield_curve(curve);
    auto rebuiltSw = ext::dynamic_pointer_cast<SmithWilsonExtrapolation>(
        dynamic_cast<ExtrapolationHolder&>(*rebuilt).extrapolation());
    ASSERT_TRUE(rebuiltSw);
    // A distinct object that keeps the new alpha. Discounts agree to 1e-14 both inside the nodes
    // (0.5 and 7) and beyond them (25 and 60).
    EXPECT_NE(rebuiltSw, curve.extrapolation());
    EXPECT_DOUBLE_EQ(rebuiltSw->alpha(), 0.1);
    for (Time s : {0.5, 7.0, 25.0, 60.0})
        EXPECT_NEAR(rebuilt->discount(s), curve.discount(s), 1e-14) << s;
}

TEST_F(YieldCurveExtTest, SmithWilsonNeedsASmithWilsonCurve) {
    ZeroYieldCurveExt curve(today_, tenors_, rates_, Interpolator1D::Linear,
                            Extrapolator1D::FlatForward, "NULL");
    const std::string message = "curve's extrapolation trait must be smithwilson";
    // Each Smith-Wilson accessor and setter rejects a flat-forward curve with the same message.
    EXPECT_EQ(errorOf([&] { curve.smithwilson_alpha(); }), message);
    EXPECT_EQ(errorOf([&] { curve.smithwilson_ufr(); }), message);
    EXPECT_EQ(errorOf([&] { curve.set_smithwilson_parameter(0.1, 0.04); }), message);
}

TEST_F(YieldCurveExtTest, BadDescriptionsFailWithTheirOwnReason) {
    struct Case {
        std::function<void()> build;
        std::string message;
    };
    const Date d = today_;
    const Case cases[] = {
        {[d] {
             // Three periods against two values fails the size check before any dates are
             // computed.
             ZeroYieldCurveExt(d, std::vector<std::string>{"1Y", "2Y", "3Y"}, {0.01, 0.02},
                               Interpolator1D::Linear, Extrapolator1D::FlatForward, "NULL");
         },
         "periods size is not same data size"},
        {[d] {
             // 1W and 7D roll to the same date, 22 January, so the duplicate date is reported with
             // both sides equal.
             ZeroYieldCurveExt(d, std::vector<std::string>{"1W", "7D"}, {0.01, 0.02},
                               Interpolator1D::Linear, Extrapolator1D::FlatForward, "NULL");
         },
         "invalid date (January 22nd, 2025, vs January 22nd, 2025)"},
        // The explicit-conventions route keeps the specific reason as well.
        {[d] {
             // 42 is not an interpolator enumerator. The message carries the number as given.
             ZeroYieldCurveExt(d, std::vector<std::string>{"1Y", "2Y"}, {0.01, 0.02},
                               Interpolator1D::Type(42), Extrapolator1D::FlatForward,
                               NullCalendar(), Actual365Fixed(), Following, Compounded);
         },
         "unknown interpolator1DType : 42"},
        {[d] {
             ZeroYieldCurveExt(d, std::vector<std::string>{"1Y", "2Y"}, {0.01, 0.02},
                               Interpolator1D::Linear, Extrapolator1D::Type(7), NullCalendar(),
                               Actual365Fixed(), Following, Compounded);
         },
         "unknown extrapolation : 7"},
        {[d] { QuotedCurve(d, YieldCurveExt::Forward); },
         "zero or discount only (forward) : 1, data[0] : 0.02"},
        {[d] { QuotedCurve(d, YieldCurveExt::Swap); },
         "zero or discount only (swap) : 3, data[0] : 0.02"},
    };
    // Each build is run inside errorOf, and the message it throws is compared with the expected
    // text.
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.build), c.message);

    ZeroYieldCurveExt curve(today_, tenors_, rates_, Interpolator1D::Linear,
                            Extrapolator1D::FlatForward, "NULL");
    // set_data needs exactly one value per existing period; this curve has six.
    EXPECT_EQ(errorOf([&] { curve.set_data({0.01}); }), "data size is not same");
    // A curve built from a date alone has no periods, so last_period has nothing to return.
    YieldCurveExt empty(today_);
    EXPECT_EQ(errorOf([&] { empty.last_period(); }), "periods is empty");
}

TEST_F(YieldCurveExtTest, TwoDatesAtTheSameTimeAreRejected) {
    std::vector<Date> dates = {today_, today_ + 1};
    // A day counter that puts two distinct dates at the same time.
    class Monthly : public DayCounter {
        class Impl : public DayCounter::Impl {
          public:
            std::string name() const override { return "monthly"; }
            Time yearFraction(const Date& a, const Date& b, const Date&,
                              const Date&) const override {
                // Counts whole months only. From January, both 20 and 25 March give (0 * 12 +
                // 2)/12, about 0.1667, so two distinct dates land on one time.
                return ((b.year() - a.year()) * 12 + (b.month() - a.month())) / 12.0;
            }
        };

      public:
        Monthly() : DayCounter(ext::make_shared<Impl>()) {}
    };
    EXPECT_EQ(errorOf([&] {
                  InterpolatedZeroCurveExt<Linear>(
                      today_, {today_, Date(20, March, 2025), Date(25, March, 2025)},
                      {0.01, 0.02, 0.03}, Monthly());
              }),
              "two dates correspond to the same time under this curve's day count convention");
    // A single node is too few to interpolate.
    EXPECT_EQ(
        errorOf([&] { InterpolatedZeroCurveExt<Linear>(today_, {today_}, {0.01}, Monthly()); }),
        "not enough input dates given");
    // Two dates against one value fails the count check.
    EXPECT_EQ(
        errorOf([&] { InterpolatedZeroCurveExt<Linear>(today_, dates, {0.01}, Actual365Fixed()); }),
        "dates/data count mismatch");
}

TEST_F(YieldCurveExtTest, FlatCurveAndItsDescription) {
    FlatYieldCurveExt flat(today_, 0.03, NullCalendar(), Actual365Fixed(), ModifiedFollowing,
                           Compounded);
    // 730 days is exactly t = 2 under Actual365Fixed, so the 3% compounded discount is 1.03^-2.
    EXPECT_NEAR(flat.discount(today_ + 730), std::pow(1.03, -2.0), 1e-14);
    // A flat curve is described by two nodes, 1D and 150Y.
    EXPECT_EQ(flat.periods(), (std::vector<Period>{Period(1, Days), Period(150, Years)}));
    EXPECT_EQ(flat.extrapolation()->type(), Extrapolator1D::FlatForward);
    // Time 200 lies beyond the 150Y node, and flat-forward extrapolation continues the same 3%
    // rate out there.
    EXPECT_NEAR(flat.discount(200.0), std::pow(1.03, -200.0), 1e-12);
}

TEST_F(YieldCurveExtTest, JsonDescribesTheCurve) {
    ZeroYieldCurveExt curve(today_, std::vector<std::string>{"3M", "1Y"}, {0.02, 0.025},
                            Interpolator1D::LogLinear, Extrapolator1D::FlatForward, "NULL");
    Json::Value j = curve.json();
    EXPECT_EQ(j["interpolation"].asInt(), 4);
    EXPECT_EQ(j["ref_date_serial"].asInt64(), today_.serialNumber());
    EXPECT_EQ(j["daycounter"].asString(), Actual365Fixed().name());
    EXPECT_EQ(j["calendar"].asString(), NullCalendar().name());
    EXPECT_EQ(j["family"].asString(), "NULL");
    // Three values: the added 0D node plus the two pillars.
    ASSERT_EQ(j["values"].size(), 3U);
    // values[1] is the 3M pillar, because values[0] is the reference-date node.
    EXPECT_EQ(j["values"][1]["date_serial"].asInt64(), (today_ + Period(3, Months)).serialNumber());
    EXPECT_DOUBLE_EQ(j["values"][2]["rate"].asDouble(), 0.025);
    EXPECT_FALSE(curve.json_serialize().empty());
}

TEST_F(YieldCurveExtTest, SelfFilledCurveNeedsItsExtrapolationBeyondTheLastNode) {
    FilledCurve curve(today_);
    curve.enableExtrapolation();
    // Halfway between the nodes at 1 and 2, linear interpolation of 0.02 and 0.03 gives 0.025.
    EXPECT_NEAR(curve.zeroRate(1.5, Continuous).rate(), 0.025, 1e-14);
    // Enabling extrapolation is not enough on its own. Without an extrapolation object, any time
    // past 2 throws.
    EXPECT_EQ(errorOf([&] { curve.discount(3.0); }),
              "no extrapolation set beyond the last node (time 3)");
    curve.set_extrapolation(ext::make_shared<FlatSpotExtrapolation>());
    // With flat-spot extrapolation, the zero rate at 3 is the last node's 0.03.
    EXPECT_NEAR(curve.zeroRate(3.0, Continuous).rate(), 0.03, 1e-14);
}

TEST_F(YieldCurveExtTest, DayTenorsRollToTheSameDatesAsFromTheReferenceDate) {
    // Day tenors continue from the previous day tenor; with other units in between and a
    // holiday calendar, every node must still be its tenor rolled from the reference date.
    const std::vector<std::string> tenors = {"1D",  "3D", "2W",  "15D", "1M",
                                             "40D", "3M", "70D", "1Y",  "400D"};
    const Calendar cal = TARGET();
    // The holidays just after this date make calendar rolling differ from plain day counting.
    const Date ref(23, December, 2024); // holidays just after the reference date
    auto build = [&](const std::vector<std::string>& t) {
        return ZeroYieldCurveExt(ref, t, std::vector<Rate>(t.size(), 0.02), Interpolator1D::Linear,
                                 Extrapolator1D::FlatForward, cal, Actual365Fixed(), Following,
                                 Compounded);
    };
    ZeroYieldCurveExt curve = build(tenors);
    auto nodes = ext::dynamic_pointer_cast<InterpolatedZeroCurveExt<Linear>>(curve.curve());
    ASSERT_TRUE(nodes);
    std::vector<Date> expected = {ref};
    for (const std::string& t : tenors)
        expected.push_back(cal.advance(ref, QuantLibExt::PeriodParser::parse(t), Following, false));
    EXPECT_EQ(nodes->dates(), expected);

    // A day tenor shorter than the one before it rolls from the reference date too: the
    // curve fails on exactly the dates rolling each tenor alone gives.
    std::ostringstream msg;
    // The message names the 5D date first and the 10D date second, each rolled from the reference
    // date alone.
    msg << "invalid date (" << cal.advance(ref, 5, Days) << ", vs " << cal.advance(ref, 10, Days)
        << ")";
    EXPECT_EQ(errorOf([&] { build({"1D", "10D", "5D"}); }), msg.str());
}
