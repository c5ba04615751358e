/*
 * Checks the Monte Carlo structured swap engine in two ways: against a minimal engine that prices
 * one leg using only the base engine's shared operations, and on a coupon fixed in arrears that
 * must accrue its mean simulated rate. LegValueEngine reads the fixture's scenario file, binds
 * each coupon to the grid, places discounts and averages legAmt over every scenario of the cube.
 * The swap engine's receive-leg NPV must equal that average to the bit, and it must leave the
 * coupons' recorded discounts unchanged. The fixture sets the evaluation date for each test and
 * removes its six-scenario file afterwards.
 */
#include <gtest/gtest.h>
#include <ql/currencies/asia.hpp>
#include <ql/settings.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <qle/instruments/mcstructuredengine.hpp>
#include <qle/instruments/payoff/payoffmc.hpp>
#include <qle/instruments/payoff/scenariocube.hpp>
#include <qle/instruments/structuredswap.hpp>
#include <qle/resultfile/scenarioresultreader.hpp>

#include "structuredswapsupport.hpp"
#include "testsupport.hpp"

using namespace QuantLib;
using namespace coupon_test;

namespace {

    //! the value of a single leg: an instrument that only the base engine can price
    class LegValue : public StructuredInstrument {
      public:
        // Wraps a single leg, which legs() returns as the instrument's only leg.
        explicit LegValue(ext::shared_ptr<LegInfo> leg) : leg_(std::move(leg)) {}
        std::vector<ext::shared_ptr<LegInfo>> legs() const override { return {leg_}; }

      private:
        ext::shared_ptr<LegInfo> leg_;
    };

    //! averages the leg's discounted coupons with the shared operations alone
    class LegValueEngine : public MCStructuredInstrumentEngine {
      public:
        explicit LegValueEngine(std::string file) : file_(std::move(file)) {}
        // Each coupon is cleared, located on the grid and sized to the reader's scenario count
        // before placeDiscount writes its discount factors.
        void calculate() const override {
            const Date e = Settings::instance().evaluationDate();
            MCLeg leg(*arguments_.legs.at(0), e, "leg");
            ScenarioResultReader reader(file_);
            const DatedTimeGrid& grid = reader.timeGrid();
            LocationHelper helper(reader.location_map(), grid, NullCalendar());
            for (const auto& c : leg.coupons) {
                c->clear_results();
                c->setLocation(helper);
                c->resize_results(reader.simulNum());
            }
            leg.placeDiscount(reader, helper, "DF");
            ScenarioCube cube(reader);
            ScenarioPath path(reader.assetNum(), grid);
            const DateMCHelper from(e, grid);
            Real sum = 0.0;
            // view loads scenario s into the one reused path; the value is the plain mean, so with
            // the fixture's six scenarios it is the sum divided by 6.
            for (Size s = 0; s < cube.size(); ++s) {
                cube.view(path, s);
                sum += legAmt(leg.coupons, leg.first, path, leg.R, Actual365Fixed(), leg.D, from,
                              leg.lastPayment(), true);
            }
            results_.value = sum / cube.size();
        }

      private:
        std::string file_;
    };

    class MCEngineTest : public kestrova_test::QuantLibTest {
      protected:
        // Every test prices as of ref().
        MCEngineTest() { Settings::instance().evaluationDate() = ref(); }
        ~MCEngineTest() override { std::remove(file_.c_str()); }
        // Six scenarios in the standard layout, filled by standardValue.
        std::string file_ = writeFile("mcengine", standardLayout(), 6, standardValue);
    };

} // namespace

TEST_F(MCEngineTest, BaseEnginePricesALegAsTheSwapEngineDoes) {
    const std::vector<Date> d = monthlyGrid().dates();
    auto eq = ext::make_shared<IndexPayoffMC>("EQ");
    Leg coupons;
    // Rate coupons paid three days after grid points 2, 5 and 9, each accruing over the two grid
    // intervals before it on CD, followed by an EQ payment at point 11.
    for (Size i : {2, 5, 9})
        coupons.push_back(ext::make_shared<RateCouponMC>(d[i] + 3, 100.0, d[i - 2], d[i], d[i - 2],
                                                         ext::make_shared<IndexPayoffMC>("CD"),
                                                         NullCalendar(), Actual365Fixed()));
    coupons.push_back(ext::make_shared<SimpleCouponMC>(d[11], d[11], eq, NullCalendar()));
    auto leg = ext::make_shared<VanillaLegInfo>(coupons, KRWCurrency());

    LegValue value(leg);
    value.setPricingEngine(ext::make_shared<LegValueEngine>(file_));
    const Real alone = value.NPV();
    // These are the discounts of coupons[1] as the single-leg engine left them.
    const std::vector<Real> recorded =
        ext::dynamic_pointer_cast<CouponMC>(coupons[1])->accumulate_discounts();

    // The pay leg is one zero coupon, so only the receive leg contributes to the swap's value.
    auto nothing = ext::make_shared<VanillaLegInfo>(
        Leg{ext::make_shared<SimpleCouponMC>(d[1], d[1], MakeConstantPayoffMCPtr(0.0),
                                             NullCalendar())},
        KRWCurrency());
    StructuredSwap swap(nothing, leg);
    swap.setPricingEngine(ext::make_shared<MCStructuredSwapEngine>(
        "DF", "DF", std::vector<std::string>{"CD"}, file_));
    // Exact equality: both engines must reach the same floating-point result.
    EXPECT_EQ(swap.result<Real>("recleg_npv"), alone);
    EXPECT_EQ(ext::dynamic_pointer_cast<CouponMC>(coupons[1])->accumulate_discounts(), recorded);
    EXPECT_FALSE(value.isExpired());
}

TEST_F(MCEngineTest, CouponsFixedInArrearsAccrueTheirMeanSimulatedRate) {
    // In progress on the evaluation date and fixed at its end: the rate is not known yet.
    const std::vector<Date> d = monthlyGrid().dates();
    const Date start = ref() - 30;
    // Accrues from 30 days before the evaluation date to grid point 2 on CD, with gearing 2 and
    // spread 0.001, fixed at the accrual end.
    auto arrears = ext::make_shared<FloatingRateCouponMC>(
        d[2], 100.0, start, d[2], 0, ext::make_shared<IndexPayoffMC>("CD"), NullCalendar(),
        Actual365Fixed(), 2.0, 0.001, true);
    EXPECT_EQ(arrears->accrual(), 0.0); // nothing priced yet
    auto later = ext::make_shared<VanillaLegInfo>(
        Leg{ext::make_shared<SimpleCouponMC>(d[4], d[4], MakeConstantPayoffMCPtr(1.0),
                                             NullCalendar())},
        KRWCurrency());
    StructuredSwap swap(ext::make_shared<VanillaLegInfo>(Leg{arrears}, KRWCurrency()), later);
    swap.setPricingEngine(ext::make_shared<MCStructuredSwapEngine>(
        "DF", "DF", std::vector<std::string>{"CD"}, file_));
    swap.NPV();
    Real mean = 0.0;
    // The mean over the six scenarios of 2 times CD at grid point 2 (the fixing at the accrual
    // end) plus 0.001.
    for (Size s = 0; s < 6; ++s)
        mean += (2.0 * standardValue(s, CD, 2) + 0.001) / 6.0;
    EXPECT_NEAR(arrears->accrual(), mean, 1e-15);
    // Notional 100 times the mean rate times 30/365 elapsed days, negative because the coupon sits
    // on the pay leg.
    EXPECT_NEAR(swap.result<Real>("payleg_accrual"), -100.0 * mean * 30.0 / 365.0, 1e-12);
}
