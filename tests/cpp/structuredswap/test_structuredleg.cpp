/*
 * Tests the structured swap's building blocks: leg and exercise-option validation with their exact
 * messages, the option flag the swap passes to the engine, expiry of both legs, and the Monte
 * Carlo engine's discounting, accruals, result keys and exercise regression. The LegTest fixture
 * sets the evaluation date, holds a monthly grid whose points g(i) serve as coupon dates, and
 * writes scenario files through write(); the destructor removes every file written. Each pricing
 * test recomputes the expected figures from the same value function that filled the file and
 * compares them with the engine's results.
 */
#include <gtest/gtest.h>
#include <ql/currencies/asia.hpp>
#include <ql/indexes/indexmanager.hpp>
#include <ql/settings.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <qle/instruments/coupons/couponmc.hpp>
#include <qle/instruments/payoff/payoffmc.hpp>
#include <qle/instruments/structuredswap.hpp>

#include "structuredswapsupport.hpp"
#include "testsupport.hpp"
#include <cmath>

using namespace QuantLib;
using namespace coupon_test;
using kestrova_test::errorOf;

namespace {

    //! pays \p payoff at \p d, fixed there
    ext::shared_ptr<CouponMC> paying(const Date& d, const ext::shared_ptr<PayoffMC>& payoff) {
        // The fixing date and the payment date are both d.
        return ext::make_shared<SimpleCouponMC>(d, d, payoff, NullCalendar());
    }
    ext::shared_ptr<CouponMC> paying(const Date& d, Real x) {
        return paying(d, MakeConstantPayoffMCPtr(x));
    }

    // Shared day counter for the expected accrual fractions below.
    const DayCounter A365 = Actual365Fixed();

    class LegTest : public kestrova_test::QuantLibTest {
      protected:
        LegTest() : grid_(monthlyGrid()) { Settings::instance().evaluationDate() = ref(); }
        ~LegTest() override {
            for (const std::string& f : files_)
                std::remove(f.c_str());
        }
        Date g(Size i) const { return grid_.dates()[i]; }
        // Keeps the name so the destructor deletes the file; it returns that name for the engine.
        std::string write(const Layout& layout, Size S, const Values& v) {
            files_.push_back(writeFile("coupons", layout, S, v));
            return files_.back();
        }
        DatedTimeGrid grid_;
        std::vector<std::string> files_;
    };

} // namespace

TEST_F(LegTest, LegAndOptionChecks) {
    auto c3 = paying(g(3), 1.0), c3b = paying(g(3), 2.0), c2 = paying(g(2), 1.0);
    // The order check accepts equal payment dates, so it only rejects a date earlier than the one
    // before it.
    VanillaLegInfo equal(Leg{c3, c3b}, KRWCurrency()); // equal payment dates are in order
    EXPECT_EQ(equal.coupons().size(), 2u);
    EXPECT_EQ(equal.currency(), KRWCurrency());
    // A structured leg built without an exercise option reports no option.
    EXPECT_FALSE(StructuredLegInfo(Leg{c3}, KRWCurrency()).option());

    // Without amounts, every exercise date gets amount 0.
    StructuredLegExerciseOption zeros({g(3), g(6)}, {g(3) + 2, g(6) + 2});
    EXPECT_EQ(zeros.amounts(), (std::vector<Real>{0.0, 0.0}));
    EXPECT_EQ(zeros.settlementDates(), (std::vector<Date>{g(3) + 2, g(6) + 2}));
    StructuredLegExerciseOption given({g(3), g(6)}, {g(3), g(6)}, {1.5, 2.5});
    EXPECT_EQ(given.amounts(), (std::vector<Real>{1.5, 2.5}));

    auto leg = ext::make_shared<VanillaLegInfo>(Leg{c3}, KRWCurrency());
    // Each case pairs an action with the exact message errorOf must report for it.
    struct Case {
        std::function<void()> f;
        std::string message;
    } cases[] = {
        {[&] { VanillaLegInfo(Leg(), KRWCurrency()); }, "coupons is empty"},
        {[&] {
             VanillaLegInfo(Leg{c3, c2}, KRWCurrency());
         },
         "coupons must be pre-ordered by paymentDate"},
        {[&] {
             StructuredLegInfo(Leg{c3, nullptr}, KRWCurrency());
         },
         "coupons[1] is null"},
        {[&] { StructuredLegExerciseOption({}, {}); }, "exerciseDates is empty"},
        {[&] { StructuredLegExerciseOption({g(3)}, {}); },
         "exerciseDates size must be same to settlementDates size"},
        {[&] {
             // Together with the next case, this shows that equal exercise dates are rejected as
             // well as decreasing ones.
             StructuredLegExerciseOption({g(3), g(3)}, {g(4), g(5)});
         },
         "exerciseDates must be increasing"},
        {[&] {
             StructuredLegExerciseOption({g(4), g(3)}, {g(4), g(5)});
         },
         "exerciseDates must be increasing"},
        {[&] {
             // Settlement dates must be strictly increasing too: two equal dates fail.
             StructuredLegExerciseOption({g(3), g(4)}, {g(5), g(5)});
         },
         "settlementDates must be increasing"},
        {[&] {
             StructuredLegExerciseOption({g(3)}, {g(4)}, {1.0, 2.0});
         },
         "exerciseDates size must be same to amounts size"},
        {[&] { StructuredSwap(nullptr, leg); }, "payLegInfo is null"},
        {[&] { StructuredSwap(leg, nullptr); }, "recLegInfo is null"},
        {[&] { MCStructuredSwapEngine("DF", "DF", {}, "none.npz"); },
         "regression_index_names is empty"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.f), c.message);
}

TEST_F(LegTest, OptionFlagNamesTheLegThatCarriesTheRight) {
    Leg coupons{paying(g(6), 1.0)};
    auto payOption = ext::make_shared<StructuredLegExerciseOption>(std::vector<Date>{g(3)},
                                                                   std::vector<Date>{g(3)});
    auto recOption = ext::make_shared<StructuredLegExerciseOption>(std::vector<Date>{g(4), g(5)},
                                                                   std::vector<Date>{g(4), g(5)});
    ext::shared_ptr<LegInfo> plain = ext::make_shared<VanillaLegInfo>(coupons, KRWCurrency()),
                             bare = ext::make_shared<StructuredLegInfo>(coupons, KRWCurrency()),
                             payRight = ext::make_shared<StructuredLegInfo>(coupons, KRWCurrency(),
                                                                            payOption),
                             recRight = ext::make_shared<StructuredLegInfo>(coupons, KRWCurrency(),
                                                                            recOption);
    // flag is -1 when the pay leg carries the right, 1 when the receive leg does and 0 when
    // neither does; exercise holds the dates of the leg whose right is used.
    struct Case {
        ext::shared_ptr<LegInfo> pay, rec;
        int flag;
        std::vector<Date> exercise;
    } cases[] = {
        {plain, plain, 0, {}},
        {bare, bare, 0, {}},
        {payRight, plain, -1, payOption->dates()},
        {bare, recRight, 1, recOption->dates()},
        {payRight, recRight, -1, payOption->dates()}, // the pay leg's right first
    };
    // This engine never prices anything; it only receives arguments, so its file name is a
    // placeholder.
    auto engine = ext::make_shared<MCStructuredSwapEngine>("DF", "DF",
                                                           std::vector<std::string>{"X"}, "n.npz");
    for (const Case& c : cases) {
        StructuredSwap swap(c.pay, c.rec);
        // The engine's own arguments are filled in place, and exerciseDates then reads what
        // setupArguments wrote for the current case.
        auto* a = dynamic_cast<StructuredSwap::arguments*>(engine->getArguments());
        swap.setupArguments(a);
        EXPECT_EQ(a->optionFlag, c.flag);
        EXPECT_EQ(a->payLeg, c.pay);
        EXPECT_EQ(a->recLeg, c.rec);
        EXPECT_EQ(engine->exerciseDates(), c.exercise);
    }
    // Plain StructuredInstrument arguments lack the swap's fields and are refused.
    StructuredInstrument::arguments other;
    EXPECT_EQ(errorOf([&] { StructuredSwap(plain, plain).setupArguments(&other); }),
              "wrong argument type");
}

TEST_F(LegTest, SwapExpiresWhenEveryCouponOfBothLegsHasOccurred) {
    // QuantLib's default: a flow on the evaluation date has occurred
    struct Case {
        Date last;
        bool expired;
    } cases[] = {{ref() - 1, true}, {ref(), true}, {ref() + 1, false}};
    for (const Case& c : cases) {
        auto early = ext::make_shared<VanillaLegInfo>(Leg{paying(ref() - 40, 1.0)}, KRWCurrency());
        auto late = ext::make_shared<VanillaLegInfo>(
            Leg{paying(ref() - 10, 1.0), paying(c.last, 1.0)}, KRWCurrency());
        EXPECT_EQ(StructuredSwap(early, late).isExpired(), c.expired) << c.last;
        // The legs are swapped as well, so expiry depends on neither side alone.
        EXPECT_EQ(StructuredSwap(late, early).isExpired(), c.expired) << c.last;
    }
}

TEST_F(LegTest, EngineCountsFlowsAfterTheEvaluationDateAndDiscountsBetweenGridDates) {
    const Size S = 4;
    const std::string file = write(standardLayout(), S, standardValue);
    auto v = standardValue;
    TimeSeries<Real> history;
    // CD's fixing 90 days back is what the coupon paid on the evaluation date accrues on.
    history[ref() - 90] = 0.03;
    IndexManager::instance().setHistory("CD", history);
    // Paid on the evaluation date: accrued, never evaluated (its fixing was not bound).
    auto onE = ext::make_shared<FloatingRateCouponMC>(ref(), 100.0, ref() - 90, ref(), 0, idx("CD"),
                                                      NullCalendar(), A365, 2.0, 0.001);
    // Sits between grid points 3 and 4, so its discount factor is interpolated from point 3.
    const Date mid(20, April, 2025); // 5 days after grid point 3
    // Fixed at grid point 2 but paid on the off-grid date, so its amount reads EQ at point 2.
    auto between = ext::make_shared<SimpleCouponMC>(mid, g(2), idx("EQ") / 100.0, NullCalendar());
    auto last = paying(g(12), idx("EQ") / 100.0); // the final date, the last grid point
    auto rec = ext::make_shared<RateCouponMC>(g(6) + 2, 100.0, g(3), g(6), g(3), idx("CD"),
                                              NullCalendar(), A365);
    StructuredSwap swap(ext::make_shared<StructuredLegInfo>(Leg{onE, between, last}, KRWCurrency()),
                        ext::make_shared<VanillaLegInfo>(Leg{rec}, KRWCurrency()));
    // The curve and index names are given here in lower and mixed case.
    swap.setPricingEngine(
        ext::make_shared<MCStructuredSwapEngine>("df", "Df", std::vector<std::string>{"cd"}, file));
    const Real npv = swap.NPV();

    // DF = D[b] exp(-R[b] (t - t_b)) with b the grid point at or before the date, divided by
    // D[0], the factor of the evaluation date; 2025 times are days / 365.
    auto factor = [&](Size s, Size b, Real days) {
        return v(s, DF, b) * std::exp(-v(s, R, b) * days / 365.0) / v(s, DF, 0);
    };
    Real pay = 0.0, recv = 0.0;
    for (Size s = 0; s < S; ++s) {
        // The receive coupon pays two days after grid point 6.
        const Real dfMid = factor(s, 3, 5.0), dfLast = factor(s, 12, 0.0),
                   dfRec = factor(s, 6, 2.0);
        EXPECT_NEAR(between->accumulate_discounts()[s], dfMid, 1e-14);
        EXPECT_NEAR(last->accumulate_discounts()[s], dfLast, 1e-14);
        EXPECT_NEAR(rec->accumulate_discounts()[s], dfRec, 1e-14);
        EXPECT_NEAR(between->accumulate_amounts()[s], v(s, EQ, 2) / 100.0, 1e-14);
        pay += (v(s, EQ, 2) * dfMid + v(s, EQ, 12) * dfLast) / 100.0 / S;
        // Notional 100 times CD fixed at grid point 3 times the Actual/365 fraction from point 3
        // to point 6.
        recv += 100.0 * v(s, CD, 3) * a365(g(3), g(6)) * dfRec / S;
    }
    // Paid on the evaluation date, so it has no per-scenario amounts, only its accrual.
    EXPECT_TRUE(onE->accumulate_amounts().empty());
    EXPECT_EQ(last->accumulate_amounts().size(), S);
    // 100 times (2 × 0.03 + 0.001) times 90/365, which is about 1.5041.
    const Real payAccrual = 100.0 * (2.0 * 0.03 + 0.001) * 90.0 / 365.0;
    EXPECT_EQ(swap.valuationDate(), ref());
    EXPECT_NEAR(npv, recv - pay, 1e-12);
    // Pay-leg figures carry a minus sign; each clean figure is the dirty one less the accrual,
    // e.g. payleg_clean = -pay + payAccrual.
    struct Key {
        const char* name;
        Real expected;
    } keys[] = {
        {"payleg_npv", -pay},     {"recleg_npv", recv},
        {"npv", recv - pay},      {"payleg_accrual", -payAccrual},
        {"recleg_accrual", 0.0}, // accrual starts after the evaluation date
        {"accrual", -payAccrual}, {"payleg_clean", -(pay - payAccrual)},
        {"recleg_clean", recv},   {"npv_clean", recv - pay + payAccrual},
    };
    for (const Key& k : keys)
        EXPECT_NEAR(swap.result<Real>(k.name), k.expected, 1e-12) << k.name;
    // With no exercise option, only the start timestamp is recorded; the option, regression and
    // timing keys are absent.
    const auto& results = swap.additionalResults();
    EXPECT_EQ(results.count("calculate_start_timestamp"), 1u);
    for (const char* absent : {"option", "regression_indexes", "regression_dim", "regression_order",
                               "calculate_end_timestamp", "calculate_time"})
        EXPECT_EQ(results.count(absent), 0u) << absent;
}

TEST_F(LegTest, RegressionFitsTheFirstSamplesAndTerminatesEveryScenario) {
    // X at the exercise date (point 6) and at the final date (point 12); receive X, pay 1.
    // Two files share their first four scenarios and differ in the last two.
    const std::vector<Real> x0 = {0.8, 0.9, 1.1, 1.2}, xT = {0.7, 1.0, 1.05, 1.3};
    const std::vector<Real> x0A = {0.5, 1.5}, xTA = {2.0, 0.5}, x0B = {1.6, 0.4}, xTB = {1.4, 0.3};
    const Size S = 6, cap = 4;
    // Column 1 is DF, falling 0.0025 per grid point, column 2 is a flat 0.03, and every other
    // column is 1 except X at points 6 and 12. Scenarios below cap share x0 and xT; the later ones
    // use the file's own vectors.
    auto values = [&](const std::vector<Real>& late0, const std::vector<Real>& lateT) -> Values {
        return [=](Size s, Size k, Size i) {
            if (k == 1)
                return 1.0 - 0.0025 * i; // DF
            if (k == 2)
                return 0.03; // its rate
            if (i != 6 && i != 12)
                return 1.0;
            const std::vector<Real>& x = i == 6 ? (s < cap ? x0 : late0) : (s < cap ? xT : lateT);
            return x[s < cap ? s : s - cap];
        };
    };
    const Layout layout{{"X", "DF", "R"}, {"X", "R", "X"}};
    const std::string fileA = write(layout, S, values(x0A, xTA)),
                      fileB = write(layout, S, values(x0B, xTB));

    // One exercise date at grid point 6, settled the same day with the default zero amount.
    auto option = ext::make_shared<StructuredLegExerciseOption>(std::vector<Date>{g(6)},
                                                                std::vector<Date>{g(6)});
    // Pays 1 and receives X at grid point 12; the receive leg carries the right.
    StructuredSwap swap(
        ext::make_shared<VanillaLegInfo>(Leg{paying(g(12), 1.0)}, KRWCurrency()),
        ext::make_shared<StructuredLegInfo>(Leg{paying(g(12), idx("X"))}, KRWCurrency(), option));
    auto price = [&](const std::string& file, Size samples) {
        // samples is the number of leading scenarios used for the regression fit.
        auto engine = ext::make_shared<MCStructuredSwapEngine>(
            "DF", "DF", std::vector<std::string>{"X"}, file, samples);
        swap.setPricingEngine(engine);
        swap.NPV();
        EXPECT_EQ(engine->coefficients().size(), 1u);
        return engine->coefficients().front();
    };

    // y = (xT - 1) D12 / D6 regressed on x0 over the first four scenarios
    const Real q = (1.0 - 0.0025 * 12) / (1.0 - 0.0025 * 6), D12 = 1.0 - 0.0025 * 12;
    Real mx = 0.0, my = 0.0, sxy = 0.0, sxx = 0.0;
    for (Size s = 0; s < cap; ++s) {
        mx += x0[s] / cap;
        my += (xT[s] - 1.0) * q / cap;
    }
    for (Size s = 0; s < cap; ++s) {
        sxy += (x0[s] - mx) * ((xT[s] - 1.0) * q - my);
        sxx += (x0[s] - mx) * (x0[s] - mx);
    }
    // Ordinary least squares on one variable: beta = Sxy / Sxx, alpha = my - beta mx.
    const Real beta = sxy / sxx, alpha = my - beta * mx;
    // A scenario whose fitted value at x0 is negative is terminated for the zero amount and adds
    // nothing; the others keep their final payment.
    auto expectedNpv = [&](const std::vector<Real>& late0, const std::vector<Real>& lateT) {
        Real sum = 0.0;
        for (Size s = 0; s < S; ++s) {
            Real a = s < cap ? x0[s] : late0[s - cap], b = s < cap ? xT[s] : lateT[s - cap];
            if (alpha + beta * a >= 0.0) // continued: paid at the final date
                sum += (b - 1.0) * D12;
        }
        return sum / S;
    };

    const Array coefA = price(fileA, cap);
    ASSERT_EQ(coefA.size(), 2u);
    EXPECT_NEAR(coefA[0], alpha, 1e-12);
    EXPECT_NEAR(coefA[1], beta, 1e-12);
    // scenario 4 is terminated at 0.5 although it would have paid 2 - 1
    EXPECT_NEAR(swap.NPV(), expectedNpv(x0A, xTA), 1e-12);
    // held is the swap's value if it is never terminated, so "option" is the value the right adds.
    Real held = 0.0;
    for (Size s = 0; s < S; ++s)
        held += ((s < cap ? xT[s] : xTA[s - cap]) - 1.0) * D12 / S;
    EXPECT_NEAR(swap.result<Real>("option"), swap.NPV() - held, 1e-12);
    // One regression index, fitted with an order-1 basis.
    EXPECT_EQ(swap.result<Size>("regression_dim"), 1u);
    EXPECT_EQ(swap.result<Size>("regression_order"), 1u);
    EXPECT_GE(swap.result<Real>("calculate_time"), 0.0);

    // File B differs from A only in scenarios 4 and 5, which a cap of 4 leaves out of the fit, so
    // the coefficients agree to the bit.
    const Array coefB = price(fileB, cap);
    EXPECT_EQ(std::vector<Real>(coefB.begin(), coefB.end()),
              std::vector<Real>(coefA.begin(), coefA.end()));
    EXPECT_NEAR(swap.NPV(), expectedNpv(x0B, xTB), 1e-12);

    // without the cap the last two scenarios move the fit
    const Array all = price(fileA, 1000);
    EXPECT_GT(std::fabs(all[1] - coefA[1]), 1e-3);
}
