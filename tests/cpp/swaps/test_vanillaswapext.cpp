#include <gtest/gtest.h>
#include <ql/cashflows/iborcoupon.hpp>
#include <ql/indexes/indexmanager.hpp>
#include <ql/instruments/swap.hpp>
#include <ql/pricingengines/swap/discountingswapengine.hpp>
#include <ql/settings.hpp>
#include <ql/time/calendars/southkorea.hpp>
#include <qle/engines/vanillaswapextengine.hpp>
#include <qle/indexes/iborindexext.hpp>
#include <qle/instruments/makevanillaswapext.hpp>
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
        void calculate() const override {
            ++calls;
            QL_REQUIRE(Settings::instance().evaluationDate() != failAt, "failing on purpose");
            VanillaSwapExtEngine::calculate();
        }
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
            return MakeVanillaSwapExt(type, 1.0e9, settlement, Period(5, Years), 0.034, index_, 0.0,
                                      "IRSKRW_KRCCP");
        }

        std::vector<PeriodInterval> intervals() const {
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

} // namespace

TEST_F(VanillaSwapExtTest, BaseFiguresAreQuantLibsDiscountingValues) {
    auto s = swap(today_ + 1);
    s->setPricingEngine(ext::make_shared<VanillaSwapExtEngine>(curve_));
    const Real npv = s->NPV();
    Swap plain(s->fixedLeg(), s->floatingLeg()); // pays the first leg, as the payer swap
    index_->setYieldCurve(curve_);
    plain.setPricingEngine(ext::make_shared<DiscountingSwapEngine>(
        Handle<YieldTermStructure>(curve_), false, today_, today_));
    EXPECT_NEAR(npv, plain.NPV(), 1e-6);
    EXPECT_NEAR(s->fixedLegBPS(), plain.legBPS(0), 1e-6);
    EXPECT_NEAR(s->fairRate(), 0.034 - npv / (plain.legBPS(0) / 1e-4), 1e-14);
}

TEST_F(VanillaSwapExtTest, FiguresAreComputedOncePerStateAndPerTargetDate) {
    auto s = swap(today_ + 1);
    auto engine = ext::make_shared<CountingEngine>(curve_, intervals());
    s->setPricingEngine(engine);
    const Real rho = s->rho(LegResultType::Net);
    EXPECT_EQ(s->rho(LegResultType::Net), rho);
    s->partialRho(LegResultType::Net);
    EXPECT_EQ(engine->calls, 1);

    EXPECT_EQ(s->rho(LegResultType::Pay), s->rho(LegResultType::Fixed));
    EXPECT_EQ(s->rho(LegResultType::Receive), s->rho(LegResultType::Floating));
    EXPECT_NEAR(rho, s->extendedResults().legRho[0] + s->extendedResults().legRho[1], 1e-6);
    Real sum = 0.0;
    for (Real r : s->partialRho(LegResultType::Net))
        sum += r;
    EXPECT_NEAR(sum, rho, 1e-3 * std::fabs(rho));

    const Date d = today_ + Period(1, Years);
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
    index_->addFixing(coupon->fixingDate(), 0.0305);
    const TimeSeries<Real> before = IndexManager::instance().getHistory(index_->name());

    auto engine = ext::make_shared<CountingEngine>(curve_);
    s->setPricingEngine(engine);
    const Real npv = s->NPV();
    const Date d = today_ + Period(2, Years);
    s->convexityDecay(d, LegResultType::Net);
    engine->failAt = today_ + Period(3, Years);
    EXPECT_EQ(errorOf([&] { s->rhoDecay(engine->failAt, LegResultType::Net); }),
              "failing on purpose");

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
    EXPECT_NO_THROW(MakeVanillaSwapExt(Swap::Payer, 1.0, today_ + 1, Period(1, Years), 0.03, index_,
                                       0.0, "Default"));
}
