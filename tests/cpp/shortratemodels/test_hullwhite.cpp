/*
 * Tests a Hull-White one-factor short-rate model against QuantLib's own HullWhite model and
 * against closed-form results. The fixture links a six-pillar zero curve into a relinkable handle
 * and builds models whose a and sigma are piecewise-constant with one pillar at 1.0. A helper
 * draws Mersenne-Twister normals and evolves one path per set of draws. The simulation tests
 * follow this order: they call set_timeGrid and set_array on the model before evolve_all. The
 * remaining tests cover bond and option prices, parameter averaging and tenor pillars, the a = 0
 * limit, error texts, model curves, diagnostic series and the effect of setParams on the step
 * arrays.
 */
#include <qle/models/piecewiseconstantparameter2.hpp>
#include <qle/processes/hullwhite1factorprocess.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/process/model/hullwhite1factor_model.hpp>
#include <sg/process/model/processmodelfactory.hpp>

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <ql/math/randomnumbers/boxmullergaussianrng.hpp>
#include <ql/math/randomnumbers/mt19937uniformrng.hpp>
#include <ql/models/shortrate/onefactormodels/hullwhite.hpp>
#include <ql/settings.hpp>
#include <ql/shared_ptr.hpp>
#include <ql/termstructures/yield/flatforward.hpp>
#include <ql/termstructures/yield/zerocurve.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/calendars/target.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <string>
#include <vector>

#include "testsupport.hpp"

using namespace QuantLib;
using scenariogenerator::HullWhite1Factor_Model;

using kestrova_test::errorOf;

namespace {

    class HullWhiteTest : public kestrova_test::QuantLibTest {
      protected:
        // Each test starts on 15 March 2024. saved_ is declared first, so it is built before the
        // body changes the evaluation date and restores that date when the fixture is destroyed.
        HullWhiteTest() {
            Settings::instance().evaluationDate() = today_;
            std::vector<Date> dates;
            // The six rates pair in order with pillars at 0, 1, 2, 5, 10 and 30 years. The first
            // pillar is today_, which makes it the curve's reference date.
            std::vector<Rate> rates = {0.010, 0.015, 0.022, 0.027, 0.030, 0.032};
            for (Integer y : {0, 1, 2, 5, 10, 30})
                dates.push_back(today_ + Period(y, Years));
            curve_.linkTo(QuantLib::ext::make_shared<ZeroCurve>(dates, rates, Actual365Fixed()));
            // Extrapolation is needed because a later test reads discounts out to 400 quarters,
            // which is 100 years and well past the 30-year pillar.
            curve_->enableExtrapolation();
        }
        // With a single pillar, each parameter acts as a constant at every time, because the last
        // value extends beyond the last pillar. The handle wraps the current link, so relinking
        // curve_ later would not reach a model that is already built.
        QuantLib::ext::shared_ptr<HullWhite1Factor_Model> model(Real a, Real sigma) const {
            return QuantLib::ext::make_shared<HullWhite1Factor_Model>(
                "hw", "HullWhite1F", Handle<YieldTermStructure>(curve_.currentLink()),
                PiecewiseConstantParameter2(std::vector<Time>{1.0}, {a}),
                PiecewiseConstantParameter2(std::vector<Time>{1.0}, {sigma}), std::vector<Date>());
        }
        SavedSettings saved_;
        Date today_ = Date(15, March, 2024);
        RelinkableHandle<YieldTermStructure> curve_;
    };

    // Simulates n paths on the grid with Mersenne-Twister normals; returns the paths.
    std::vector<Array> simulate(const HullWhite1Factor_Model& m, const DatedTimeGrid& grid, Size n,
                                unsigned long seed) {
        // The extra parentheses make this line a variable definition rather than a function
        // declaration.
        BoxMullerGaussianRng<MersenneTwisterUniformRng> rng((MersenneTwisterUniformRng(seed)));
        // Each grid step gets one normal, so there are grid.size() - 1 draws and no draw for the
        // start point.
        std::vector<double> draws(grid.size() - 1);
        MultiPath multipath(1, grid);
        std::vector<Array> paths;
        for (Size p = 0; p < n; ++p) {
            for (double& z : draws)
                z = rng.next().value;
            m.evolve_all(grid, draws, 1, multipath);
            // The model's current path is copied into the result before the next path overwrites
            // it.
            paths.push_back(m.current_path_arr());
        }
        return paths;
    }

} // namespace

// The nine (a, sigma) pairs are each checked on 48 bond prices (4 t × 4 tau × 3 r). Both
// bond-price entry points must match QuantLib to a relative 1e-12.
TEST_F(HullWhiteTest, BondPricesAndOptionsAgreeWithQuantLibForConstantParameters) {
    for (Real a : {0.03, 0.1, 0.5}) {
        for (Real sigma : {0.005, 0.01, 0.02}) {
            auto ours = model(a, sigma);
            HullWhite theirs(curve_, a, sigma);
            for (Time t : {0.0, 0.5, 2.0, 7.0}) {
                for (Time tau : {0.25, 1.0, 5.0, 20.0}) {
                    for (Real r : {-0.01, 0.02, 0.06}) {
                        const Real expected = theirs.discountBond(t, t + tau, r);
                        EXPECT_NEAR(ours->onefactor_discountBond(t, t + tau, r), expected,
                                    1e-12 * expected)
                            << "a=" << a << " sigma=" << sigma << " t=" << t << " tau=" << tau;
                        EXPECT_NEAR(ours->discountBond(t, t + tau, r), expected, 1e-12 * expected);
                    }
                }
            }
            // The options expire at 2 with the bond maturing at 7. The strikes 0.8 and 0.95 are
            // checked with an absolute tolerance because these are option prices.
            for (Option::Type type : {Option::Call, Option::Put})
                for (Real strike : {0.8, 0.95})
                    EXPECT_NEAR(ours->discountBondOption(type, strike, 2.0, 7.0),
                                theirs.discountBondOption(type, strike, 2.0, 7.0), 1e-12);
            // A model fitted to the curve must return the curve's own discount factor.
            EXPECT_NEAR(ours->discount(3.0), curve_->discount(3.0), 1e-15);
        }
    }
}

TEST_F(HullWhiteTest, SimulatedShortRateHasTheClosedFormMeanAndVariance) {
    const Real a = 0.1, sigma = 0.012;
    auto m = model(a, sigma);
    // Ten years of monthly steps give 120 steps plus the start point, hence 121.
    const DatedTimeGrid grid = class_util::build_timeGrid(today_, 10, 12, "month", 1, 1);
    ASSERT_EQ(grid.size(), 121u);
    std::vector<QuantLib::ext::shared_ptr<StochasticProcess>> processes;
    m->process_list(processes, 0, 0);
    m->set_timeGrid(grid);
    m->set_array(grid);
    // The tolerance is four standard errors. For example, at t = 10 the variance is 0.012²/0.2 ×
    // (1 − e⁻²) ≈ 0.000623, so 4 × sqrt(0.000623/20000) ≈ 0.0007.
    const Size n = 20000;
    const std::vector<Array> paths = simulate(*m, grid, n, 42);
    for (Size i : {Size(1), Size(12), Size(60), Size(120)}) {
        const Time t = grid[i];
        Real sum = 0.0, sum2 = 0.0;
        for (const Array& p : paths) {
            sum += p[i];
            sum2 += p[i] * p[i];
        }
        const Real mean = sum / n, var = sum2 / n - mean * mean;
        // This is the conditional variance of an Ornstein-Uhlenbeck rate started from a fixed r0
        // with constant a and sigma.
        const Real expectedVar = sigma * sigma / (2 * a) * (1 - std::exp(-2 * a * t));
        // The expected short rate is alpha(t), because every path starts at r0 (checked below).
        const Real expectedMean = m->hw_process()->alpha(t);
        EXPECT_NEAR(mean, expectedMean, 4.0 * std::sqrt(expectedVar / n)) << "t=" << t;
        // the standard error of a sample variance of normals is var * sqrt(2 / n)
        EXPECT_NEAR(var, expectedVar, 4.0 * expectedVar * std::sqrt(2.0 / n)) << "t=" << t;
        // The model's analytic path must equal that same mean exactly, at each of the sampled
        // steps.
        EXPECT_NEAR(m->analytic_path_arr()[i], expectedMean, 1e-15);
    }
    for (const Array& p : paths)
        ASSERT_EQ(p[0], m->r0());
    // r0 is the instantaneous forward rate at time zero, so the x part of the rate starts at zero.
    EXPECT_NEAR(m->r0(), curve_->forwardRate(0.0, 0.0, Continuous, NoFrequency).rate(), 1e-15);
}

// The model's stored step arrays must reproduce, step by step, what the process's own exact evolve
// gives.
TEST_F(HullWhiteTest, ExactStepMatchesTheProcessIndexedEvolve) {
    auto m = model(0.07, 0.01);
    const DatedTimeGrid grid = class_util::build_timeGrid(today_, 3, 4, "quarter", 1, 1);
    m->set_timeGrid(grid);
    m->set_array(grid);
    std::vector<double> draws(grid.size() - 1);
    // Fixed draws sin(1 + i) in [−1, 1] make the run deterministic without a generator.
    for (Size i = 0; i < draws.size(); ++i)
        draws[i] = std::sin(1.0 + i);
    MultiPath multipath(1, grid);
    m->evolve_all(grid, draws, 1, multipath);
    Real r = m->hw_process()->x0();
    for (Size i = 0; i + 1 < grid.size(); ++i) {
        // Step i runs from grid[i] with grid.dt(i) and passes the 1-based step index i + 1. The
        // model stores draw i at position i + 1, leaving position 0 without a draw.
        r = m->hw_process()->evolve(grid[i], r, grid.dt(i), draws[i], i + 1);
        EXPECT_NEAR(multipath[0][i + 1], r, 1e-14) << i;
        EXPECT_EQ(m->random_arr()[i + 1], draws[i]);
    }
}

// Pillars at 1, 3 and 5 with values 0.1, 0.2 and 0.4. A pillar time takes the value of the
// interval ending there (t = 3 gives 0.2). avg is the integral divided by t; for example, at t = 4
// it is (0.1·1 + 0.2·2 + 0.4·1)/4 = 0.9/4.
TEST_F(HullWhiteTest, PiecewiseParameterValuesAveragesAndTenorPillars) {
    PiecewiseConstantParameter2 p(std::vector<Time>{1.0, 3.0, 5.0}, {0.1, 0.2, 0.4});
    struct Case {
        Time t;
        Real value, avg;
    };
    const std::vector<Case> cases = {
        {0.0, 0.1, 0.1},
        {1.0, 0.1, 0.1},
        {2.0, 0.2, (0.1 + 0.2) / 2.0},
        {3.0, 0.2, (0.1 + 0.4) / 3.0},
        {4.0, 0.4, (0.1 + 0.4 + 0.4) / 4.0},
        {7.0, 0.4, (0.1 + 0.4 + 0.8 + 0.8) / 7.0}, // last value extends beyond the last pillar
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(p(c.t), c.value) << c.t;
        EXPECT_NEAR(p.avg(c.t), c.avg, 1e-15) << c.t;
    }

    // tenor pillars are re-measured on the curve's calendar and day counter by the model
    PiecewiseConstantParameter2 byTenor(std::vector<std::string>{"1Y", "5Y"}, {0.05, 0.08}, {true});
    EXPECT_EQ(ParameterExt::fixedParameters(byTenor), (std::vector<bool>{true, false}));
    // Before any model uses them, tenors convert to plain year counts.
    EXPECT_EQ(ParameterExt::times(byTenor), (std::vector<Time>{1.0, 5.0}));
    // A start on 1 March 2023 makes the first year span 29 February 2024, which exposes the day
    // count.
    const Date leap(1, March, 2023);
    Settings::instance().evaluationDate() = leap;
    auto curve = QuantLib::ext::make_shared<FlatForward>(leap, 0.02, Actual365Fixed());
    HullWhite1Factor_Model m("hw", "HullWhite1F", Handle<YieldTermStructure>(curve), byTenor,
                             PiecewiseConstantParameter2(std::vector<Time>{1.0}, {0.01}), {});
    const std::vector<Time> times = ParameterExt::times(m.alphaParameter());
    ASSERT_EQ(times.size(), 2u);
    EXPECT_DOUBLE_EQ(times[0], 366.0 / 365.0); // the year to 1 March 2024 has 366 days
    // Five years are advanced on a null calendar with ModifiedFollowing, then measured with
    // Actual365Fixed.
    EXPECT_DOUBLE_EQ(times[1],
                     Actual365Fixed().yearFraction(
                         leap, NullCalendar().advance(leap, 5, Years, ModifiedFollowing)));
    EXPECT_NE(times[0], 1.0);
}

// With a = 0: B(1, 3.5) is just 3.5 − 1 = 2.5, the step variance is sigma²·dt, and alpha(2) = f +
// (sigma·t)²/2 = f + 0.5·0.02².
TEST_F(HullWhiteTest, ZeroMeanReversionUsesTheLimitForms) {
    auto m = model(0.0, 0.01);
    EXPECT_DOUBLE_EQ(m->B(1.0, 3.5), 2.5);
    EXPECT_DOUBLE_EQ(m->hw_process()->variance(1.0, 0.0, 0.25), 0.01 * 0.01 * 0.25);
    const Real f = curve_->forwardRate(2.0, 2.0, Continuous, NoFrequency).rate();
    EXPECT_NEAR(m->hw_process()->alpha(2.0), f + 0.5 * 0.02 * 0.02, 1e-15);
}

// errorOf's result must equal each text exactly, so the messages are matched verbatim as they
// stand.
TEST_F(HullWhiteTest, Messages) {
    Handle<YieldTermStructure> h(curve_.currentLink());
    PiecewiseConstantParameter2 one(std::vector<Time>{1.0}, {0.01});
    struct Case {
        std::function<void()> call;
        std::string message;
    };
    const std::vector<Case> cases = {
        {[] { PiecewiseConstantParameter2(std::vector<Time>{}, {1.0}); }, "times is empty"},
        {[] { PiecewiseConstantParameter2(std::vector<std::string>{}, {1.0}); }, "tenors is empty"},
        {[] { PiecewiseConstantParameter2(std::vector<Time>{1.0}, {}); }, "values is empty"},
        {[] {
             PiecewiseConstantParameter2(std::vector<Time>{1.0, 2.0}, {1.0});
         },
         "times_size(2) is not equal to values_size(1)"},
        {[] { PiecewiseConstantParameter2(std::vector<Time>{-1.0}, {1.0}); },
         "time must be positive"},
        {[] {
             PiecewiseConstantParameter2(std::vector<std::string>{"1Y"}, {1.0, 2.0});
         },
         "tenors_size is not equal to values_size"},
        {[&] {
             HullWhite1FactorProcess(h, PiecewiseConstantParameter2(std::vector<Time>{1.0}, {-0.1}),
                                     one);
         },
         "negative a given"},
        {[&] {
             HullWhite1FactorProcess(h, one,
                                     PiecewiseConstantParameter2(std::vector<Time>{1.0}, {-0.1}));
         },
         "negative sigma given"},
        {[&] {
             // The factory refuses a null fitting curve, and the model's name appears in the
             // message.
             scenariogenerator::ProcessModelFactory::hw1f(
                 "x", QuantLib::ext::shared_ptr<YieldTermStructure>(), one, one);
         },
         "fitting curve of model x is null"},
        {[&] { model(0.1, 0.01)->dynamics(); }, "not implemented"},
        {[&] { model(0.1, 0.01)->rate(1.0); }, "not implemeted"},
        {[&] { model(0.1, 0.01)->swaption_engine(); },
         "not support from this model( swaption_engine ) : HullWhite1F"},
        {[&] {
             model(0.1, 0.01)->test_calc_arr(
                 std::vector<Array>{Array(3)},
                 class_util::build_timeGrid(today_, 1, 2, "custom", 1, 1));
         },
         "not support - hw"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.call), c.message);
    // The same factory call with a real curve succeeds and yields the HullWhite1F type.
    EXPECT_EQ(scenariogenerator::ProcessModelFactory::hw1f("x", curve_.currentLink(), one, one)
                  ->model_type(),
              "HullWhite1F");
}

TEST_F(HullWhiteTest, ModelCurveAndDiagnosticSeriesReproduceTheFittingCurve) {
    auto m = model(0.1, 0.01);
    // a fitted model's bond prices at r0 are the curve's, so its model curve is the curve
    QuantLib::ext::shared_ptr<YieldTermStructure> rebuilt = m->build_model_yieldcurve(*m);
    EXPECT_EQ(rebuilt->referenceDate(), today_);
    // The tenors run from 1 to 400 quarters, reaching 100 years on the extrapolated curve.
    for (Integer quarters : {1, 4, 19, 80, 400}) {
        const Time t = Actual365Fixed().yearFraction(today_, today_ + Period(3 * quarters, Months));
        EXPECT_NEAR(rebuilt->discount(t), curve_->discount(t), 1e-12 * curve_->discount(t)) << t;
    }
    // model_yieldcurve hands back the fitting curve object itself.
    EXPECT_EQ(m->model_yieldcurve(), curve_.currentLink());

    const DatedTimeGrid grid = class_util::build_timeGrid(today_, 2, 4, "quarter", 1, 1);
    m->set_timeGrid(grid);
    // No series is produced until a name has been added to the print list.
    EXPECT_TRUE(m->debug_value_print(grid).empty());
    m->add_debug_print_list("FITTINGDISCOUNT");
    m->add_debug_print_list("FITTINGSPOT");
    m->add_debug_print_list("UNCONDITIONALEXPECTATION");
    // The three series come back in the reverse of the order in which they were added.
    const std::vector<scenariogenerator::DebugPrintInfo> series = m->debug_value_print(grid);
    ASSERT_EQ(series.size(), 3u);
    EXPECT_EQ(series[0].name, "UNCONDITIONALEXPECTATION");
    EXPECT_EQ(series[1].name, "FITTINGSPOT");
    EXPECT_EQ(series[2].name, "FITTINGDISCOUNT");
    // Index 0 (t = 0) is not checked.
    for (Size i = 1; i < grid.size(); ++i) {
        EXPECT_NEAR(series[1].values[i], curve_->zeroRate(grid[i], Compounded, Annual).rate(),
                    1e-14);
        EXPECT_NEAR(series[2].values[i], curve_->discount(grid[i]), 1e-15);
        EXPECT_NEAR(series[0].values[i], m->hw_process()->alpha(grid[i]), 1e-15);
    }
}

TEST_F(HullWhiteTest, RecalibratedArgumentsReachTheSimulationSteps) {
    auto m = model(0.07, 0.01);
    const DatedTimeGrid grid = class_util::build_timeGrid(today_, 2, 4, "quarter", 1, 1);
    // as a calibration does: new arguments through setParams
    Array params(2);
    params[0] = 0.2;
    params[1] = 0.03;
    m->setParams(params);
    // set_timeGrid is called after setParams, so the step arrays are built from a = 0.2 and sigma
    // = 0.03.
    m->set_timeGrid(grid);
    for (Size i = 0; i + 1 < grid.size(); ++i) {
        const Real dt = grid.dt(i);
        // The step standard deviation is sqrt(sigma²/(2a) · (1 − e^(−2a·dt))). For example, with
        // dt ≈ 0.25 this is sqrt(0.00225 × 0.0952) ≈ 0.0146.
        EXPECT_NEAR(m->stepStdDev()[i], std::sqrt(0.03 * 0.03 / 0.4 * (1.0 - std::exp(-0.4 * dt))),
                    1e-16);
        // decay is the mean-reversion factor e^(−a·dt) for each step.
        EXPECT_NEAR(m->decay()[i], std::exp(-0.2 * dt), 1e-16);
    }
    EXPECT_EQ(m->hw_process()->sigma(0.0), 0.03);
    EXPECT_EQ(m->process(), m->hw_process());
    // Grid point 4 is one year out on this quarterly grid.
    EXPECT_NEAR(m->analytic_path(grid)[4], m->hw_process()->alpha(grid[4]), 1e-16);
}
