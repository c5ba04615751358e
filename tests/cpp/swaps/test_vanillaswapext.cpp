/*
 * Tests VanillaSwapExt and its engine against QuantLib. Each leg's NPV, its parallel and
 * per-bucket rho and convexity, and the up- and down-shocked partial NPVs must equal the results
 * of repricing that leg with CashFlows::npv on the base and shocked curves, with the index
 * forecasting on the same curve. Further tests check that the base figures match
 * DiscountingSwapEngine, that figures are cached per state and per target date, and that decay
 * runs restore fixings, the evaluation date and the curve. The fixture sets the evaluation date,
 * builds a zero curve with linear interpolation and flat-forward extrapolation, and makes a 3M
 * index forecast on it; other tests check the thrown messages and setupArguments without a
 * forwarding curve.
 */
#include <gtest/gtest.h>
#include <ql/cashflows/cashflows.hpp>
#include <ql/cashflows/fixedratecoupon.hpp>
#include <ql/cashflows/iborcoupon.hpp>
#include <ql/indexes/indexmanager.hpp>
#include <ql/instruments/swap.hpp>
#include <ql/pricingengines/swap/discountingswapengine.hpp>
#include <ql/quotes/simplequote.hpp>
#include <ql/settings.hpp>
#include <ql/termstructures/yield/zerospreadedtermstructure.hpp>
#include <ql/time/calendars/southkorea.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <ql/time/schedule.hpp>
#include <qle/engines/vanillaswapextengine.hpp>
#include <qle/factories/makevanillaswapext.hpp>
#include <qle/indexes/iborindexext.hpp>
#include <qle/termstructures/yield/yieldcurveext.hpp>
#include <string>
#include <vector>

#include "testsupport.hpp"

using namespace QuantLib;

using kestrova_test::errorOf;

namespace {

    // Counts the engine's pricings; optionally fails when priced at a given date.
    class CountingEngine : public VanillaSwapExtEngine {
      public:
        using VanillaSwapExtEngine::VanillaSwapExtEngine;
        // The count goes up before the check, so a calculation that fails on purpose is still
        // counted.
        void calculate() const override {
            ++calls;
            // failAt defaults to the null Date, which no evaluation date set here equals.
            QL_REQUIRE(Settings::instance().evaluationDate() != failAt, "failing on purpose");
            VanillaSwapExtEngine::calculate();
        }
        // Mutable because calculate is const.
        mutable int calls = 0;
        Date failAt;
    };

    class VanillaSwapExtTest : public kestrova_test::QuantLibTest {
      protected:
        VanillaSwapExtTest() {
            Settings::instance().evaluationDate() = today_;
            curve_ = ext::make_shared<ZeroYieldCurveExt>(
                today_,
                std::vector<std::string>{"3M", "6M", "1Y", "2Y", "3Y", "5Y", "7Y", "10Y", "20Y"},
                std::vector<Rate>{0.030, 0.031, 0.032, 0.033, 0.034, 0.035, 0.036, 0.037, 0.038},
                Interpolator1D::Linear, Extrapolator1D::FlatForward, "IRSKRW_KRCCP");
            index_ = MakeIborIndexExt("KRWCD", "3M");
            index_->setYieldCurve(curve_);
        }

        ext::shared_ptr<VanillaSwapExt> swap(const Date& settlement,
                                             Swap::Type type = Swap::Payer) {
            // A five-year swap on notional 1e9 with a fixed rate of 0.034 and zero spread, under
            // the IRSKRW_KRCCP family.
            return MakeVanillaSwapExt(type, 1.0e9, settlement, Period(5, Years), 0.034, index_, 0.0,
                                      "IRSKRW_KRCCP");
        }

        std::vector<PeriodInterval> intervals() const {
            // Adjacent edges make six buckets, from 0D-1Y up to 10Y-150Y.
            const char* edges[] = {"0D", "1Y", "2Y", "3Y", "5Y", "10Y", "150Y"};
            std::vector<PeriodInterval> out;
            for (Size i = 0; i + 1 < 7; ++i)
                out.emplace_back(edges[i], edges[i + 1]);
            return out;
        }

        const Date today_ = Date(15, January, 2025);
        ext::shared_ptr<YieldCurveExt> curve_;
        ext::shared_ptr<IborIndexExt> index_;
    };

    // Every leg repriced by QuantLib on each shocked curve, the index forecasting on it too.
    void expectRelinkedPricingFigures(const VanillaSwapExt& s, const VanillaSwapExtEngine& engine,
                                      RelinkableHandle<YieldTermStructure> forwarding,
                                      const std::string& name) {
        // Every failure below names the case that produced it.
        SCOPED_TRACE(name);
        const Date today = Settings::instance().evaluationDate();
        const Handle<YieldTermStructure> base = engine.builder()->base_curve();
        // Relinks the index's forecasting handle to c before pricing, so projection and
        // discounting use the same curve. Leg i is signed -1 when paid; flows on today are
        // excluded and both the settlement and the NPV date are today.
        auto legs = [&](const ext::shared_ptr<YieldTermStructure>& c) {
            forwarding.linkTo(c);
            std::vector<Real> npv;
            for (Size i = 0; i < 2; ++i) {
                const Leg& leg = i == 0 ? s.fixedLeg() : s.floatingLeg();
                npv.push_back((s.payer(i) ? -1.0 : 1.0) *
                              CashFlows::npv(leg, *c, false, today, today));
            }
            return npv;
        };
        // A 1bp parallel shift is an annually compounded spread over the base zero curve.
        auto parallel = [&](Spread shift) -> ext::shared_ptr<YieldTermStructure> {
            return ext::make_shared<ZeroSpreadedTermStructure>(
                base, Handle<Quote>(ext::make_shared<SimpleQuote>(shift)), Compounded, Annual);
        };
        const VanillaSwapExt::results& r = s.extendedResults();
        auto same = [](Real x, Real expected) {
            // Relative tolerance of 1e-12, floored at 1e-14 for figures near zero.
            EXPECT_NEAR(x, expected, std::max(1e-12 * std::fabs(expected), 1e-14));
        };
        const std::vector<Real> npv = legs(base.currentLink()), up = legs(parallel(1e-4)),
                                down = legs(parallel(-1e-4));
        for (Size i = 0; i < 2; ++i) {
            same(r.legNPV[i], npv[i]);
            // Rho is half the down-minus-up difference and convexity the second difference; e.g.
            // up 95, down 105, npv 100 give rho 5 and convexity 0.
            same(r.legRho[i], (down[i] - up[i]) * 0.5);
            same(r.legConvexity[i], up[i] + down[i] - 2.0 * npv[i]);
        }
        for (Size u = 0; u < engine.intervals().size(); ++u) {
            const PeriodInterval& interval = engine.intervals()[u];
            // Only the bucket's zero rates are shocked, by plus and minus 1bp.
            const std::vector<Real> pu = legs(
                                        engine.builder()->zero_shock_wrapper(interval, 1e-4, true)),
                                    pd = legs(engine.builder()->zero_shock_wrapper(interval, -1e-4,
                                                                                   true));
            Real rho = 0.0;
            for (Size i = 0; i < 2; ++i) {
                same(r.upshockLegPartialNpv[i][u], pu[i]);
                same(r.downshockLegPartialNpv[i][u], pd[i]);
                same(r.legPartialRho[i][u], (pd[i] - pu[i]) * 0.5);
                same(r.legPartialConvexity[i][u], pu[i] + pd[i] - 2.0 * npv[i]);
                rho += (pd[i] - pu[i]) * 0.5;
            }
            // partialRho is the net of both legs' bucket rhos.
            same(r.partialRho[u], rho);
        }
        // Restores base forecasting so the next case starts from the unshocked curve.
        forwarding.linkTo(base.currentLink());
    }

} // namespace

TEST_F(VanillaSwapExtTest, FiguresAreThoseOfRepricingEveryLegOnTheShockedCurves) {
    const Calendar krx = SouthKorea(SouthKorea::KRX);
    // Stores a fixing for each floating coupon fixed before today, at 0.0301 plus 1e-5 per month
    // number, e.g. 0.0302 for an October fixing.
    auto fixPast = [&](const ext::shared_ptr<VanillaSwapExt>& s) {
        for (const auto& cf : s->floatingLeg())
            if (auto c = ext::dynamic_pointer_cast<IborCoupon>(cf))
                if (c->fixingDate() < today_)
                    index_->addFixing(c->fixingDate(), 0.0301 + 1e-5 * c->fixingDate().month(),
                                      true);
    };
    auto fromLegs = [&](Swap::Type type, const Date& start, Spread spread, Real gearing) {
        // Quarterly over four years on the KRX calendar, Modified Following.
        const Schedule schedule = MakeSchedule()
                                      .from(start)
                                      .to(start + Period(4, Years))
                                      .withTenor(Period(3, Months))
                                      .withCalendar(krx)
                                      .withConvention(ModifiedFollowing);
        const Leg fixed =
            FixedRateLeg(schedule).withNotionals(1.0e9).withCouponRates(0.0335, Actual365Fixed());
        const Leg floating = IborLeg(schedule, index_)
                                 .withNotionals(1.0e9)
                                 .withSpreads(spread)
                                 .withGearings(gearing)
                                 .withPaymentDayCounter(Actual365Fixed());
        return ext::make_shared<VanillaSwapExt>(type, 1.0e9, start, fixed, floating);
    };
    // Thirty days back, moved to a KRX business day.
    const Date lastMonth = krx.advance(today_ - 30, 0, Days);
    const std::vector<std::pair<std::string, std::function<ext::shared_ptr<VanillaSwapExt>()>>>
        cases = {
            {"payer, fixing today forecast", [&] { return swap(today_ + 1); }},
            {"receiver, fixing today stored",
             [&] {
                 auto s = swap(today_ + 1, Swap::Receiver);
                 auto c = ext::dynamic_pointer_cast<IborCoupon>(s->floatingLeg()[0]);
                 // Stored with overwrite, for the first floating coupon's fixing date.
                 index_->addFixing(c->fixingDate(), 0.0312, true);
                 return s;
             }},
            {"payer, current coupon fixed last month",
             [&] {
                 auto s = swap(lastMonth);
                 fixPast(s);
                 return s;
             }},
            {"receiver from legs, spread and gearing, settled a year ago",
             [&] {
                 auto s = fromLegs(Swap::Receiver, krx.advance(today_ - 365, 0, Days), 0.002, 1.5);
                 fixPast(s);
                 return s;
             }},
            {"payer from legs, negative spread, forward start",
             [&] { return fromLegs(Swap::Payer, today_ + Period(6, Months), -0.001, 0.8); }},
        };
    for (const auto& c : cases) {
        // Clears the fixings left by the previous case, so each case sees only its own.
        IndexManager::instance().clearHistory(index_->name());
        auto s = c.second();
        // A fresh engine per case, bucketed on the six intervals.
        auto engine = ext::make_shared<VanillaSwapExtEngine>(curve_, intervals());
        s->setPricingEngine(engine);
        s->NPV();
        expectRelinkedPricingFigures(*s, *engine, index_->forwardingTermStructure_rh(), c.first);
    }
}

TEST_F(VanillaSwapExtTest, BaseFiguresAreQuantLibsDiscountingValues) {
    auto s = swap(today_ + 1);
    s->setPricingEngine(ext::make_shared<VanillaSwapExtEngine>(curve_));
    const Real npv = s->NPV();
    Swap plain(s->fixedLeg(), s->floatingLeg()); // pays the first leg, as the payer swap
    index_->setYieldCurve(curve_);
    // includeSettlementDateFlows is false, with settlement and NPV date today, matching the
    // repricing above.
    plain.setPricingEngine(ext::make_shared<DiscountingSwapEngine>(
        Handle<YieldTermStructure>(curve_), false, today_, today_));
    EXPECT_NEAR(npv, plain.NPV(), 1e-6);
    EXPECT_NEAR(s->fixedLegBPS(), plain.legBPS(0), 1e-6);
    // legBPS is the value of 1bp, so dividing by 1e-4 gives the value per unit of rate; e.g. npv
    // -1e6 and legBPS -4e5 give 0.034 - 2.5e-4 = 0.03375.
    EXPECT_NEAR(s->fairRate(), 0.034 - npv / (plain.legBPS(0) / 1e-4), 1e-14);
}

TEST_F(VanillaSwapExtTest, FiguresAreComputedOncePerStateAndPerTargetDate) {
    auto s = swap(today_ + 1);
    auto engine = ext::make_shared<CountingEngine>(curve_, intervals());
    s->setPricingEngine(engine);
    const Real rho = s->rho(LegResultType::Net);
    EXPECT_EQ(s->rho(LegResultType::Net), rho);
    s->partialRho(LegResultType::Net);
    // Both rho calls and partialRho are served by a single calculation.
    EXPECT_EQ(engine->calls, 1);

    // On a payer swap the pay leg is the fixed leg and the receive leg is the floating one.
    EXPECT_EQ(s->rho(LegResultType::Pay), s->rho(LegResultType::Fixed));
    EXPECT_EQ(s->rho(LegResultType::Receive), s->rho(LegResultType::Floating));
    EXPECT_NEAR(rho, s->extendedResults().legRho[0] + s->extendedResults().legRho[1], 1e-6);
    Real sum = 0.0;
    for (Real r : s->partialRho(LegResultType::Net))
        sum += r;
    // The bucket rhos sum to the parallel rho within 0.1%, not exactly.
    EXPECT_NEAR(sum, rho, 1e-3 * std::fabs(rho));

    const Date d = today_ + Period(1, Years);
    // A new target date costs one more calculation, which partialRhoDecay on the same date reuses.
    const Real decay = s->rhoDecay(d, LegResultType::Net);
    EXPECT_EQ(s->rhoDecay(d, LegResultType::Net), decay);
    s->partialRhoDecay(d, LegResultType::Fixed);
    EXPECT_EQ(engine->calls, 2);
    EXPECT_EQ(s->rho(LegResultType::Net), rho); // today's figures are still held
    EXPECT_EQ(engine->calls, 2);
}

TEST_F(VanillaSwapExtTest, DecayLeavesFixingsEvaluationDateAndCurveAsTheyWere) {
    // a swap that settled a month ago: its current coupon fixed in the past
    auto s = swap(SouthKorea(SouthKorea::KRX).advance(today_ - 30, 0, Days));
    auto coupon = ext::dynamic_pointer_cast<IborCoupon>(s->floatingLeg()[0]);
    // Added without overwrite, so the stored history must survive the decay runs unchanged.
    index_->addFixing(coupon->fixingDate(), 0.0305);
    const TimeSeries<Real> before = IndexManager::instance().getHistory(index_->name());

    auto engine = ext::make_shared<CountingEngine>(curve_);
    s->setPricingEngine(engine);
    const Real npv = s->NPV();
    const Date d = today_ + Period(2, Years);
    s->convexityDecay(d, LegResultType::Net);
    // The evaluation date used for rhoDecay at this date equals failAt, so that calculation
    // throws.
    engine->failAt = today_ + Period(3, Years);
    EXPECT_EQ(errorOf([&] { s->rhoDecay(engine->failAt, LegResultType::Net); }),
              "failing on purpose");

    // The history, the evaluation date, the curve's reference date and the NPV must all be as they
    // were after both the successful and the failing decay runs.
    const TimeSeries<Real> after = IndexManager::instance().getHistory(index_->name());
    EXPECT_EQ(after.dates(), before.dates());
    EXPECT_EQ(after.values(), before.values());
    EXPECT_EQ(Settings::instance().evaluationDate(), today_);
    EXPECT_EQ(engine->builder()->base_curve()->referenceDate(), today_);
    EXPECT_EQ(s->NPV(), npv);
}

TEST_F(VanillaSwapExtTest, Messages) {
    auto s = swap(today_ + 1);
    s->setPricingEngine(ext::make_shared<VanillaSwapExtEngine>(curve_));
    Swap plainEngineSwap(s->fixedLeg(), s->floatingLeg());
    auto other = swap(today_ + 1);
    other->setPricingEngine(
        ext::make_shared<DiscountingSwapEngine>(Handle<YieldTermStructure>(curve_)));
    // The partial figures need an engine with intervals, the parallel figures need
    // VanillaSwapExtEngine, and decay needs a pricing engine that can be reused.
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { s->partialRho(LegResultType::Net); }, "partialRho result not available"},
        {[&] { s->partialConvexity(LegResultType::Net); }, "partialConv result not available"},
        {[&] { s->upshock_legPartialNpv(LegResultType::Net); },
         "upshock_legPartialNpv result not available"},
        {[&] { other->rho(LegResultType::Net); }, "rho result not available"},
        {[&] { other->convexity(LegResultType::Net); }, "convexity result not available"},
        {[&] { other->rhoDecay(today_ + 365, LegResultType::Net); },
         "pricing engine is not available"},
        {[&] {
             MakeVanillaSwapExt(Swap::Payer, 1.0, today_, Period(1, Years), 0.03, index_, 0.0,
                                "KRW");
         },
         "unknown family_name : KRW\navailable - irskrw_krccp, default"},
        {[&] { VanillaSwapExtEngine(nullptr); }, "yieldCurveExt is needed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.first), c.second);
    // Family names match regardless of case, so "Default" finds the default family.
    EXPECT_NO_THROW(MakeVanillaSwapExt(Swap::Payer, 1.0, today_ + 1, Period(1, Years), 0.03, index_,
                                       0.0, "Default"));
}

// A swap whose index has no curve yet fills VanillaSwap's arguments without QuantLib's
// thrown errors, and the arguments are VanillaSwap's own: past fixings and today's included.
TEST_F(VanillaSwapExtTest, ArgumentsWithoutAForwardingCurveAreVanillaSwaps) {
    index_->addFixing(Date(14, October, 2024), 0.0321, true);
    // Settlement today, the day after the stored fixing, and 20 days ahead.
    for (const Date& settlement : {today_, Date(14, October, 2024) + 1, today_ + 20}) {
        auto s = swap(settlement);
        // The curve is removed after the swap is built and restored at the end of each pass.
        index_->setYieldCurve(nullptr);
        VanillaSwap::arguments ours, theirs;
        s->setupArguments(&ours);
        s->VanillaSwap::setupArguments(&theirs);
        EXPECT_EQ(ours.type, theirs.type);
        EXPECT_EQ(ours.nominal, theirs.nominal);
        EXPECT_EQ(ours.legs, theirs.legs);
        EXPECT_EQ(ours.payer, theirs.payer);
        EXPECT_EQ(ours.fixedResetDates, theirs.fixedResetDates);
        EXPECT_EQ(ours.fixedPayDates, theirs.fixedPayDates);
        EXPECT_EQ(ours.fixedCoupons, theirs.fixedCoupons);
        EXPECT_EQ(ours.floatingAccrualTimes, theirs.floatingAccrualTimes);
        EXPECT_EQ(ours.floatingResetDates, theirs.floatingResetDates);
        EXPECT_EQ(ours.floatingFixingDates, theirs.floatingFixingDates);
        EXPECT_EQ(ours.floatingPayDates, theirs.floatingPayDates);
        EXPECT_EQ(ours.floatingSpreads, theirs.floatingSpreads);
        EXPECT_EQ(ours.floatingCoupons, theirs.floatingCoupons);
        // Five quarterly years give 20 floating coupons; only the swap settled after the stored
        // fixing has one whose rate is known, which leaves 19 Null.
        EXPECT_EQ(
            std::count(ours.floatingCoupons.begin(), ours.floatingCoupons.end(), Null<Real>()),
            settlement < today_ ? 19 : 20);
        index_->setYieldCurve(curve_);
    }
}
