/*
 * Tests the rate calculations built on a one-factor Hull-White short-rate model: discount factors,
 * spot, forward, Libor and swap rates, discount bonds and bond returns. The fixture builds flat or
 * sloped curves and models, and its helpers replay a generation's order of calls. layout sets the
 * model's grid and arrays once, then each calculation's arrays. simulate evolves one model path
 * from given normal draws, flags the model as calculated and runs every calculation on that path.
 * reset clears the flags before the next path. Results are checked against the curve, closed
 * forms, the direct test_calc_arr form on the same path, and exact error messages.
 */
#include <qle/models/piecewiseconstantparameter2.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/calculations/operatorcalcs.hpp>
#include <sg/calculations/ratecalcs.hpp>
#include <sg/process/model/hullwhite1factor_model.hpp>

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <ql/currencies/europe.hpp>
#include <ql/indexes/iborindex.hpp>
#include <ql/indexes/swapindex.hpp>
#include <ql/math/randomnumbers/boxmullergaussianrng.hpp>
#include <ql/math/randomnumbers/mt19937uniformrng.hpp>
#include <ql/settings.hpp>
#include <ql/shared_ptr.hpp>
#include <ql/termstructures/yield/flatforward.hpp>
#include <ql/termstructures/yield/zerocurve.hpp>
#include <ql/time/calendars/target.hpp>
#include <ql/time/daycounters/actual360.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <ql/time/daycounters/thirty360.hpp>
#include <string>
#include <vector>

#include "testsupport.hpp"

using namespace QuantLib;
using namespace scenariogenerator;

using kestrova_test::errorOf;

namespace {

    class RateCalcTest : public kestrova_test::QuantLibTest {
      protected:
        // The curves below are anchored at today_, so the global evaluation date must match for
        // curve time 0 to be today_; saved_ is built before this body runs and so snapshots the
        // settings first.
        RateCalcTest() { Settings::instance().evaluationDate() = today_; }

        // A flat curve with continuous compounding on Actual365Fixed, so discount(t) is exp(-r t)
        // exactly.
        Handle<YieldTermStructure> flat(Rate r) const {
            return Handle<YieldTermStructure>(
                QuantLib::ext::make_shared<FlatForward>(today_, r, Actual365Fixed(), Continuous));
        }
        // Zero-rate nodes at 0, 1, 3, 10 and 30 years give an upward-sloping curve whose forward
        // slope the daily test bounds.
        Handle<YieldTermStructure> sloped() const {
            std::vector<Date> dates;
            for (Integer y : {0, 1, 3, 10, 30})
                dates.push_back(today_ + Period(y, Years));
            auto c = QuantLib::ext::make_shared<ZeroCurve>(
                dates, std::vector<Rate>{0.012, 0.018, 0.025, 0.031, 0.033}, Actual365Fixed());
            // Extrapolation lets the curve answer for times past the last node instead of
            // throwing.
            c->enableExtrapolation();
            return Handle<YieldTermStructure>(c);
        }
        // Mean reversion a and volatility sigma each go in as a piecewise constant parameter with
        // one break time and one value; no dates are passed.
        static QuantLib::ext::shared_ptr<HullWhite1Factor_Model>
        hw(const Handle<YieldTermStructure>& h, Real a, Real sigma) {
            return QuantLib::ext::make_shared<HullWhite1Factor_Model>(
                "hw", "HullWhite1F", h, PiecewiseConstantParameter2(std::vector<Time>{1.0}, {a}),
                PiecewiseConstantParameter2(std::vector<Time>{1.0}, {sigma}), std::vector<Date>());
        }
        // lays the model and the calculations out as a generation does
        static void layout(const QuantLib::ext::shared_ptr<HullWhite1Factor_Model>& m,
                           const std::vector<QuantLib::ext::shared_ptr<ProcessValue>>& calcs,
                           const DatedTimeGrid& grid) {
            // The model builds its process list before it gets a grid, and the model's own arrays
            // are set before any calculation's, the same order a generation uses.
            std::vector<QuantLib::ext::shared_ptr<StochasticProcess>> processes;
            m->process_list(processes, 0, 0);
            m->set_timeGrid(grid);
            m->set_array(grid);
            for (const auto& c : calcs)
                c->set_array(grid);
        }
        // one simulation: the model's path, then the calculations on demand, then the reset
        static void simulate(const QuantLib::ext::shared_ptr<HullWhite1Factor_Model>& m,
                             const std::vector<QuantLib::ext::shared_ptr<ProcessValue>>& calcs,
                             const DatedTimeGrid& grid, const std::vector<double>& draws) {
            // One path over the grid; draws must hold one normal per step, so grid.size() - 1
            // values.
            MultiPath multipath(1, grid);
            m->evolve_all(grid, draws, 1, multipath);
            // The model is marked calculated before the calculations run, so each calc_arr sees a
            // finished model path.
            m->set_calculated_flag(true);
            for (const auto& c : calcs)
                c->calc_arr(grid);
        }
        // Both the model and every calculation must have their calculated flags cleared before the
        // next simulate, which is why the loops below call this once per path.
        static void reset(const QuantLib::ext::shared_ptr<HullWhite1Factor_Model>& m,
                          const std::vector<QuantLib::ext::shared_ptr<ProcessValue>>& calcs) {
            m->set_calculated_flag(false);
            for (const auto& c : calcs)
                c->set_calculated_flag(false);
        }

        // Restores QuantLib's global settings, including the evaluation date changed in the
        // constructor, when the fixture is destroyed.
        SavedSettings saved_;
        Date today_ = Date(15, March, 2024);
    };

    // An interest-rate model that provides none of the rate operations.
    class BareRateModel : public IR_ProcessModel {
      public:
        // Overrides only the pure interface members with trivial bodies, so every rate operation
        // falls back to the base class and reports that the model does not support it.
        BareRateModel() : IR_ProcessModel("bare", "BARE") {}
        Size factors() const override { return 1; }
        Real value(const MultiPath&, Size) const override { return 0.0; }
        void set_timeGrid(const DatedTimeGrid&) const override {}
        void analytic_value(Array& out, const DatedTimeGrid&, int) const override {}
        void process_list(std::vector<QuantLib::ext::shared_ptr<StochasticProcess>>&, Size,
                          Size) override {}
    };

    // A six-month index with two settlement days on the TARGET calendar, ModifiedFollowing without
    // end-of-month, Actual360, forecasting on the given curve.
    QuantLib::ext::shared_ptr<IborIndex> index6m(const Handle<YieldTermStructure>& h) {
        return QuantLib::ext::make_shared<IborIndex>("TEST", Period(6, Months), 2, EURCurrency(),
                                                     TARGET(), ModifiedFollowing, false,
                                                     Actual360(), h);
    }

    // A five-year swap index whose fixed leg pays every fixedTenor on 30/360 bond basis against
    // index6m on the same curve.
    QuantLib::ext::shared_ptr<SwapIndex> swap5y(const Handle<YieldTermStructure>& h,
                                                Period fixedTenor) {
        return QuantLib::ext::make_shared<SwapIndex>("TESTSWAP", Period(5, Years), 2, EURCurrency(),
                                                     TARGET(), fixedTenor, ModifiedFollowing,
                                                     Thirty360(Thirty360::BondBasis), index6m(h));
    }

} // namespace

TEST_F(RateCalcTest, MeanSimulatedDiscountFactorReproducesTheFittingCurve) {
    const Handle<YieldTermStructure> curve = sloped();
    auto m = hw(curve, 0.08, 0.01);
    QuantLib::ext::shared_ptr<ProcessValue> df =
        QuantLib::ext::make_shared<DiscountFactorCalc>("df", m);
    // Ten years at 365 steps a year, so the left-point discounting error is small enough for the
    // tolerance below.
    const DatedTimeGrid grid = class_util::build_timeGrid(today_, 10, 365, "custom", 1, 1); // daily
    layout(m, {df}, grid);
    BoxMullerGaussianRng<MersenneTwisterUniformRng> rng((MersenneTwisterUniformRng(7)));
    std::vector<double> draws(grid.size() - 1);
    const Size n = 20000;
    // Per-point sums and sums of squares give each point's mean and standard error after the loop.
    Array sum(grid.size(), 0.0), sum2(grid.size(), 0.0);
    for (Size p = 0; p < n; ++p) {
        for (double& z : draws)
            z = rng.next().value;
        simulate(m, {df}, grid, draws);
        const Array& v = df->current_path_arr();
        for (Size i = 0; i < grid.size(); ++i) {
            sum[i] += v[i];
            sum2[i] += v[i] * v[i];
        }
        reset(m, {df});
    }
    // Every 73rd point checks five points a year on the daily grid, from t = 0 to the end.
    for (Size i = 0; i < grid.size(); i += 73) {
        const Real mean = sum[i] / n;
        // The max guards against a slightly negative variance from rounding, which would make the
        // square root NaN.
        const Real se = std::sqrt(std::max(sum2[i] / n - mean * mean, 0.0) / n);
        // the left-point rule misses about dt/2 * f' * t of the integral; the curve's forward
        // slope stays below 0.015
        const Real quadrature = 0.5 * grid.dt(0) * 0.015 * grid[i];
        EXPECT_NEAR(mean, curve->discount(grid[i]), 4.0 * se + quadrature) << "t=" << grid[i];
    }
    // Every path starts at a discount factor of exactly 1, so the sum at the first point is
    // exactly n.
    EXPECT_EQ(sum[0], Real(n));
}

TEST_F(RateCalcTest, SpotRateCompoundingConversions) {
    auto m = hw(sloped(), 0.05, 0.01);
    // Two years quarterly gives nine grid points, one per value in path.
    const DatedTimeGrid grid = class_util::build_timeGrid(today_, 2, 4, "quarter", 1, 1);
    std::vector<double> path = {0.01, 0.02, 0.03, -0.005, 0.04, 0.02, 0.02, 0.01, 0.0};
    struct Case {
        Real T;
        Compounding c;
        std::function<Real(Real, Real)> expected; // of the continuous rate and T
    };
    // Simple compounding maps R through (exp(T R) - 1) / T; at T = 0.5 and R = 0.02 that is about
    // 0.0201. SimpleThenCompounded switches at T = 1: 1.0 is still simple and 1.0001 is already
    // annually compounded.
    const std::vector<Case> cases = {
        {0.5, Continuous, [](Real R, Real) { return R; }},
        {0.5, Simple, [](Real R, Real T) { return (std::exp(T * R) - 1) / T; }},
        {3.0, Compounded, [](Real R, Real) { return std::exp(R) - 1; }},
        {1.0, SimpleThenCompounded, [](Real R, Real T) { return (std::exp(T * R) - 1) / T; }},
        {1.0001, SimpleThenCompounded, [](Real R, Real) { return std::exp(R) - 1; }},
    };
    for (const Case& c : cases) {
        SpotRateCalc spot("spot", m, c.T, c.c);
        const Array values = spot.test_calc_arr({path}, grid);
        ASSERT_EQ(values.size(), path.size());
        for (Size i = 0; i < path.size(); ++i) {
            // The continuous zero rate implied by the model's bond price from each grid time to
            // maturity, given that point's short rate.
            const Real R =
                -std::log(m->onefactor_discountBond(grid[i], grid[i] + c.T, path[i])) / c.T;
            EXPECT_NEAR(values[i], c.expected(R, c.T), 1e-13) << "T=" << c.T << " i=" << i;
        }
    }
    // a period maturity is measured by the parser: 6M is half a year
    SpotRateCalc byTenor("spot", m, Period(6, Months), Continuous);
    EXPECT_DOUBLE_EQ(byTenor.maturity(), 0.5);
    // An out-of-range enum value is rejected both by the static conversion and when it reaches a
    // calculation.
    EXPECT_EQ(errorOf([&] { RateCalc::convert(1.01, Compounding(7), 1.0); }),
              "unknown compounding convention (7)");
    EXPECT_EQ(
        errorOf([&] { SpotRateCalc("x", m, 1.0, Compounding(7)).test_calc_arr({path}, grid); }),
        "unknown compounding convention (7)");
}

TEST_F(RateCalcTest, SimulatedRatesEqualTheDirectFormsOnEveryLayout) {
    auto m = hw(sloped(), 0.05, 0.012);
    auto spot = QuantLib::ext::make_shared<SpotRateCalc>("spot", m, 2.0, Continuous);
    auto fwd = QuantLib::ext::make_shared<ForwardRateCalc>("fwd", m, 1.0, 0.5, Compounded);
    auto bond = QuantLib::ext::make_shared<DiscountBondCalc>("bond", m, 3.0);
    auto libor = QuantLib::ext::make_shared<LiborCalc>("libor", m, index6m(m->termStructure()));
    auto swap = QuantLib::ext::make_shared<SwapRateCalc>(
        "swap", m, swap5y(m->termStructure(), Period(1, Years)));
    const std::vector<QuantLib::ext::shared_ptr<ProcessValue>> calcs = {spot, fwd, bond, libor,
                                                                        swap};
    // two generations on different grids: the coefficients follow the grid
    for (Size perYear : {Size(4), Size(12)}) {
        // Quarterly and monthly grids over three years; the fifth argument is 3 and 1
        // respectively.
        const DatedTimeGrid grid =
            class_util::build_timeGrid(today_, 3, perYear, "custom", 12 / perYear, 1);
        layout(m, calcs, grid);
        std::vector<double> draws(grid.size() - 1);
        // Deterministic draws in [-1, 1] make both generations reproducible without a random
        // generator.
        for (Size i = 0; i < draws.size(); ++i)
            draws[i] = std::cos(3.0 * i);
        simulate(m, calcs, grid, draws);
        const Array& r = m->current_path_arr();
        for (const auto& c : calcs) {
            // The direct form rebuilds each value from the model path alone, so agreement shows
            // that the coefficients prepared by layout match the current grid.
            const Array direct = c->test_calc_arr({std::vector<double>(r.begin(), r.end())}, grid);
            ASSERT_EQ(direct.size(), grid.size());
            for (Size i = 0; i < grid.size(); ++i)
                EXPECT_NEAR(c->current_path_arr()[i], direct[i], 1e-13)
                    << c->name() << " perYear=" << perYear << " i=" << i;
        }
        // Only the flags are cleared, so after the loop the arrays still hold the monthly
        // generation read below.
        reset(m, calcs);
    }
    // at the reference point the model's rates are the curve's
    const Handle<YieldTermStructure>& h = m->termStructure();
    EXPECT_NEAR(spot->current_path_arr()[0], -std::log(h->discount(2.0)) / 2.0, 1e-12);
    EXPECT_NEAR(bond->current_path_arr()[0], h->discount(3.0), 1e-12);
    // The annuity is the sum of each fixed accrual times the curve's discount to its payment time,
    // and the swap rate is (1 - P(T_N)) / annuity.
    Real annuity = 0.0;
    for (Size k = 0; k < swap->paymentTimes().size(); ++k)
        annuity += swap->accruals()[k] * h->discount(swap->paymentTimes()[k]);
    EXPECT_NEAR(swap->current_path_arr()[0], (1.0 - h->discount(swap->finalTime())) / annuity,
                1e-12);
    // These are the identifiers the calculations report about themselves and their source model.
    EXPECT_EQ(spot->type(), "spotrate");
    EXPECT_EQ(swap->type(), "swaprate");
    EXPECT_EQ(swap->model_type(), "HullWhite1F");
    EXPECT_EQ(swap->source_name(), "hw");
}

TEST_F(RateCalcTest, ModelFormsWithAndWithoutCoefficientsGiveTheSameBits) {
    auto m = hw(sloped(), 0.05, 0.012);
    const DatedTimeGrid grid = class_util::build_timeGrid(today_, 3, 12, "custom", 1, 1);
    // The model alone is laid out and simulated; the operations below are called on it directly.
    layout(m, {}, grid);
    std::vector<double> draws(grid.size() - 1);
    for (Size i = 0; i < draws.size(); ++i)
        draws[i] = std::sin(1.7 * i);
    simulate(m, {}, grid, draws);
    const Array& r = m->current_path_arr();
    const QuantLib::ext::shared_ptr<IborIndex> index = index6m(m->termStructure());
    // Three annual accruals paid at 1, 2 and 3 years, matching the swap's three-year maturity
    // passed below.
    const std::vector<Real> accruals = {1.0, 1.0, 1.0}, payments = {1.0, 2.0, 3.0};
    // One fixing value, passed to the Libor and swap operations.
    const Array fixings(1, 0.02);
    // each operation in its form with coefficients (as a generation runs it) and without
    const std::vector<std::function<void(Array&, bool)>> forms = {
        [&](Array& out, bool pre) {
            pre ? m->spot_calc(grid, r, out, 2.0, m->preCalculatedValues_spot_calc(grid, 2.0))
                : m->spot_calc(grid, r, out, 2.0);
        },
        [&](Array& out, bool pre) {
            pre ? m->forward_calc(grid, r, out, 1.0, 0.5,
                                  m->preCalculatedValues_forward_calc(grid, 1.0, 0.5))
                : m->forward_calc(grid, r, out, 1.0, 0.5);
        },
        [&](Array& out, bool pre) {
            pre ? m->discountBond_calc(grid, r, out, 3.0,
                                       m->preCalculatedValues_discountBond_calc(grid, 3.0))
                : m->discountBond_calc(grid, r, out, 3.0);
        },
        [&](Array& out, bool pre) {
            pre ? m->discountBondReturn_calc(
                      grid, r, out, 2.0, m->preCalculatedValues_discountBondReturn_calc(grid, 2.0))
                : m->discountBondReturn_calc(grid, r, out, 2.0);
        },
        [&](Array& out, bool pre) {
            pre ? m->discountBondReturnConstMaturity_calc(
                      grid, r, out, 2.0,
                      m->preCalculatedValues_discountBondReturnConstMaturity_calc(grid, 2.0))
                : m->discountBondReturnConstMaturity_calc(grid, r, out, 2.0);
        },
        [&](Array& out, bool pre) {
            pre ? m->libor_calc(
                      grid, r, out, fixings, index->tenor(), index->fixingCalendar(),
                      index->dayCounter(), index->businessDayConvention(), index->endOfMonth(),
                      m->preCalculatedValues_libor_calc(
                          grid, index->tenor(), index->fixingCalendar(), index->dayCounter(),
                          index->businessDayConvention(), index->endOfMonth()))
                : m->libor_calc(grid, r, out, fixings, index->tenor(), index->fixingCalendar(),
                                index->dayCounter(), index->businessDayConvention(),
                                index->endOfMonth());
        },
        [&](Array& out, bool pre) {
            pre ? m->swap_calc(grid, r, out, fixings, Period(1, Years), Period(3, Years), accruals,
                               payments, 3.0, TARGET(), Actual365Fixed(),
                               m->preCalculatedValues_swap_calc(
                                   grid, Period(1, Years), Period(3, Years), accruals, payments,
                                   3.0, TARGET(), Actual365Fixed()))
                : m->swap_calc(grid, r, out, fixings, Period(1, Years), Period(3, Years), accruals,
                               payments, 3.0, TARGET(), Actual365Fixed());
        },
    };
    // EXPECT_EQ rather than a tolerance: precomputing the coefficients must not change even the
    // last bit of any result.
    for (Size k = 0; k < forms.size(); ++k) {
        Array with(grid.size()), without(grid.size());
        forms[k](with, true);
        forms[k](without, false);
        for (Size i = 0; i < grid.size(); ++i)
            EXPECT_EQ(with[i], without[i]) << "operation " << k << " point " << i;
    }
}

TEST_F(RateCalcTest, ExactDiscountFactorReproducesTheCurveOnMonthlySteps) {
    auto m = hw(sloped(), 0.05, 0.012);
    // The third argument turns on the exact per-step discounting instead of the plain discount
    // factor.
    auto exact = QuantLib::ext::make_shared<DiscountFactorCalc>("exact", m, true);
    const DatedTimeGrid grid = class_util::build_timeGrid(today_, 10, 12, "custom", 1, 1);
    layout(m, {exact}, grid);
    // A monthly grid over ten years has 120 steps; the checked points 12, 24, 60 and 120 are 1, 2,
    // 5 and 10 years.
    const Size n = grid.size() - 1, paths = 40000;
    const std::vector<Size> points = {12, 24, 60, 120};
    std::vector<Real> sum(points.size(), 0.0), sumsq(points.size(), 0.0);
    BoxMullerGaussianRng<MersenneTwisterUniformRng> rng(MersenneTwisterUniformRng(20240315));
    std::vector<double> draws(n);
    for (Size p = 0; p < paths; ++p) {
        for (double& z : draws)
            z = rng.next().value;
        simulate(m, {exact}, grid, draws);
        for (Size k = 0; k < points.size(); ++k) {
            const Real d = exact->current_path_arr()[points[k]];
            sum[k] += d;
            sumsq[k] += d * d;
        }
        reset(m, {exact});
    }
    for (Size k = 0; k < points.size(); ++k) {
        const Real mean = sum[k] / paths;
        // Standard error of the mean, dividing by paths - 1.
        const Real error = std::sqrt((sumsq[k] / paths - mean * mean) / (paths - 1.0));
        // No allowance for the step size is added here, unlike the daily test: each exact step is
        // a conditional expectation, so the mean should match the curve within sampling error
        // alone.
        EXPECT_NEAR(mean, m->termStructure()->discount(grid[points[k]]), 3.0 * error)
            << "t=" << grid[points[k]];
    }
    EXPECT_EQ(exact->type(), "discountfactor");
    EXPECT_TRUE(exact->exact());
}

// Each step of the exact discount factor is E[exp(-integral of r) | r_i, r_(i+1)]: here the
// Gaussian conditioning is redone from the covariance kernels integrated numerically.
TEST_F(RateCalcTest, ExactDiscountFactorIsTheConditionalExpectationPathByPath) {
    const Real a = 0.05, sigma = 0.012;
    auto m = hw(sloped(), a, sigma);
    auto exact = QuantLib::ext::make_shared<DiscountFactorCalc>("exact", m, true);
    const DatedTimeGrid grid = class_util::build_timeGrid(today_, 10, 12, "custom", 1, 1);
    layout(m, {exact}, grid);
    // Composite Simpson rule on 2000 subintervals, an even count as the rule needs.
    const auto simpson = [](const std::function<Real(Real)>& f, Real lo, Real hi) {
        const Size k = 2000;
        const Real h = (hi - lo) / k;
        Real s = f(lo) + f(hi);
        for (Size j = 1; j < k; ++j)
            s += (j % 2 == 1 ? 4.0 : 2.0) * f(lo + j * h);
        return s * h / 3.0;
    };
    // The short rate is this deterministic shift plus a zero-mean Ornstein-Uhlenbeck part x.
    const auto alpha = [&](Time t) { return m->hw_process()->alpha(t); };
    BoxMullerGaussianRng<MersenneTwisterUniformRng> rng(MersenneTwisterUniformRng(7));
    std::vector<double> draws(grid.size() - 1);
    for (Size p = 0; p < 3; ++p) {
        for (double& z : draws)
            z = 2.0 * rng.next().value;
        simulate(m, {exact}, grid, draws);
        const Array& r = m->current_path_arr();
        const Array& d = exact->current_path_arr();
        // Steps from the first to the second-to-last of the 120, so r[i + 1] always exists.
        for (Size i : {Size(0), Size(7), Size(40), Size(118)}) {
            const Time t0 = grid[i], h = grid.dt(i);
            // e is the decay of x over one step, and x0 and x1 are the shift-free parts at the
            // step's two ends.
            const Real e = std::exp(-a * h), x0 = r[i] - alpha(t0), x1 = r[i + 1] - alpha(t0 + h);
            const auto G = [&](Real u) { return (1.0 - std::exp(-a * (h - u))) / a; };
            // Variance of x1 given x0, covariance of x1 with the integral of x over the step, and
            // the variance of that integral, all from their kernels over the step.
            const Real varX = simpson(
                [&](Real u) { return std::pow(sigma * std::exp(-a * (h - u)), 2); }, 0.0, h);
            const Real cov = simpson(
                [&](Real u) { return sigma * sigma * std::exp(-a * (h - u)) * G(u); }, 0.0, h);
            const Real varI = simpson([&](Real u) { return std::pow(sigma * G(u), 2); }, 0.0, h);
            // Gaussian conditioning: the integral's mean given x0 is x0 (1 - e) / a, corrected by
            // the regression on the surprise x1 - e x0.
            const Real mean = x0 * (1.0 - e) / a + cov / varX * (x1 - e * x0);
            const Real variance = varI - cov * cov / varX;
            const Real integral = simpson(alpha, t0, t0 + h);
            // For a Gaussian Y with mean m and variance v, E[exp(-Y)] = exp(-m + v / 2); the
            // shift's integral is added deterministically.
            const Real expected = std::exp(-integral - mean + 0.5 * variance);
            // The ratio of consecutive exact discount factors is that step's factor.
            EXPECT_NEAR(d[i + 1] / d[i], expected, 1e-10) << "path " << p << " step " << i;
        }
        reset(m, {exact});
    }
    // the direct form on the same path gives the same bits
    const Array& r = m->current_path_arr();
    const Array direct = exact->test_calc_arr({std::vector<double>(r.begin(), r.end())}, grid);
    simulate(m, {exact}, grid, draws);
    for (Size i = 0; i < grid.size(); ++i)
        EXPECT_EQ(direct[i], exact->current_path_arr()[i]);
}

TEST_F(RateCalcTest, LiborAndSwapRatesOnAFlatCurveHaveClosedForms) {
    const Rate f = 0.03;
    auto m = hw(flat(f), 0.1, 0.0); // without volatility the short rate stays at f
    auto libor = QuantLib::ext::make_shared<LiborCalc>("libor", m, index6m(m->termStructure()));
    // The last argument is a fixing that the calculation uses at the first grid point in place of
    // the model value.
    auto fixedLibor =
        QuantLib::ext::make_shared<LiborCalc>("fixed", m, index6m(m->termStructure()), 0.0123);
    auto swapIndex = swap5y(m->termStructure(), Period(1, Years));
    auto swap = QuantLib::ext::make_shared<SwapRateCalc>("swap", m, swapIndex);
    const std::vector<QuantLib::ext::shared_ptr<ProcessValue>> calcs = {libor, fixedLibor, swap};
    const DatedTimeGrid grid = class_util::build_timeGrid(today_, 5, 12, "month", 1, 1);
    layout(m, calcs, grid);
    // The draws do not matter with zero volatility; any constant works.
    simulate(m, calcs, grid, std::vector<double>(grid.size() - 1, 1.5));

    std::vector<Time> pay;
    Real annuity = 0.0, previous = 0.0;
    // Annual payment times over five years on 30/360 bond basis from today_, with accrual t -
    // previous, as the swap calculation is expected to lay them out.
    for (Integer k = 1; k <= 5; ++k) {
        const Date d = TARGET().advance(today_, k * Period(1, Years), ModifiedFollowing);
        const Time t = Thirty360(Thirty360::BondBasis).yearFraction(today_, d);
        pay.push_back(t);
        annuity += (t - previous) * std::exp(-f * t);
        previous = t;
    }
    ASSERT_EQ(swap->paymentTimes(), pay);
    // On a flat curve with a constant short rate every forward discount is exp(-f s), so this rate
    // holds at every grid point.
    const Real swapRate = (1.0 - std::exp(-f * pay.back())) / annuity;
    for (Size i = 0; i < grid.size(); ++i) {
        EXPECT_NEAR(m->current_path_arr()[i], f,
                    1e-11); // QuantLib differentiates the curve numerically
        const Date d = grid.dates()[i];
        // Each Libor accrues on Actual360 from its grid date to six months later.
        const Real delta =
            Actual360().yearFraction(d, TARGET().advance(d, 6, Months, ModifiedFollowing));
        const Real expected = (std::exp(f * delta) - 1.0) / delta;
        EXPECT_NEAR(libor->current_path_arr()[i], expected, 1e-13) << i;
        // Only the first point takes the given fixing.
        EXPECT_NEAR(fixedLibor->current_path_arr()[i], i == 0 ? 0.0123 : expected, 1e-13) << i;
        EXPECT_NEAR(swap->current_path_arr()[i], swapRate, 1e-13) << i;
    }
}

TEST_F(RateCalcTest, DiscountFactorForwardPeriodsAndBondReturns) {
    auto m = hw(flat(0.02), 0.1, 0.01);
    const DatedTimeGrid quarterly = class_util::build_timeGrid(today_, 1, 4, "quarter", 1, 1);
    DiscountFactorCalc df("df", m);
    // A constant rate makes the left-point sum exact: exp(-0.04 t) at each quarterly time.
    const Array values = df.test_calc_arr({std::vector<double>(5, 0.04)}, quarterly);
    for (Size i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i], std::exp(-0.04 * quarterly[i]), 1e-15);
    EXPECT_EQ(values[0], 1.0);

    // A one-year start is measured as 1.0, and a zero-day period comes out as 1.0001.
    ForwardRateCalc oneYear("fwd", m, Period(1, Years), Period(0, Days), Continuous);
    EXPECT_DOUBLE_EQ(oneYear.start(), 1.0);
    EXPECT_DOUBLE_EQ(oneYear.period(), 1.0001);

    // a fixed maturity before the second grid time: every return is 0
    const DatedTimeGrid grid = class_util::build_timeGrid(today_, 2, 4, "quarter", 1, 1);
    // A 0.1-year maturity lies before the first quarterly step at 0.25; the second calculation
    // keeps a rolling one-year maturity.
    auto early = QuantLib::ext::make_shared<DiscountBondReturnCalc>("ret", m, 0.1, false);
    auto constant = QuantLib::ext::make_shared<DiscountBondReturnCalc>("cret", m, 1.0, true);
    layout(m, {early, constant}, grid);
    std::vector<double> draws(grid.size() - 1, 0.5);
    simulate(m, {early, constant}, grid, draws);
    for (Size i = 0; i < grid.size(); ++i)
        EXPECT_EQ(early->current_path_arr()[i], 0.0);
    const Array& r = m->current_path_arr();
    EXPECT_EQ(constant->current_path_arr()[0], 0.0);
    // The rolling return at point i is the previous short rate over the step minus a term in the
    // model's B over the next year.
    for (Size i = 1; i < grid.size(); ++i)
        EXPECT_NEAR(constant->current_path_arr()[i],
                    r[i - 1] * grid.dt(i - 1) - 0.5 * 0.01 * m->B(grid[i], grid[i] + 1.0), 1e-15);
}

TEST_F(RateCalcTest, Messages) {
    auto m = hw(flat(0.02), 0.1, 0.01);
    auto bare = QuantLib::ext::make_shared<BareRateModel>();
    const DatedTimeGrid grid = class_util::build_timeGrid(today_, 1, 4, "quarter", 1, 1);
    // A discount factor calculation is not a rate model, so a spot rate cannot be built on it.
    QuantLib::ext::shared_ptr<ProcessValue> notRates =
        QuantLib::ext::make_shared<DiscountFactorCalc>("df", m);
    struct Case {
        std::function<void()> call;
        std::string message;
    };
    const std::vector<Case> cases = {
        {[&] { SpotRateCalc("s", notRates, 1.0, Continuous); }, "interest rate model is required"},
        {[&] { SpotRateCalc("s", QuantLib::ext::shared_ptr<ProcessValue>(), 1.0, Continuous); },
         "interest rate model is required"},
        {[&] { SwapRateCalc("w", m, swap5y(m->termStructure(), Period(10, Years))); },
         "couponPeriod is longer than maturityPeriod"},
        {[&] {
             // The forward operation needs two precalculated sets, one per end; a single spot set
             // must be rejected.
             Array out(grid.size());
             m->forward_calc(grid, Array(grid.size(), 0.01), out, 1.0, 1.0,
                             {m->preCalculatedValues_spot_calc(grid, 1.0)});
         },
         "PreCalculatedValues_IRModel's size must 2"},
        {[&] { DiscountFactorCalc("d", bare, true).set_array(grid); },
         "not support from this model( preCalculatedValues_discountFactor_calc ) : BARE"},
        {[&] { DiscountFactorCalc("d", bare, true).test_calc_arr({Array(3)}, grid); },
         "not support from this model( discountFactor_calc ) : BARE"},
        {[&] { SpotRateCalc("s", bare, 1.0, Continuous).set_array(grid); },
         "not support from this model( preCalculatedValues_spot_calc ) : BARE"},
        {[&] { SpotRateCalc("s", bare, 1.0, Continuous).test_calc_arr({Array(3)}, grid); },
         "not support from this model( spot_calc ) : BARE"},
        {[&] { LiborCalc("l", bare, index6m(m->termStructure())).test_calc_arr({Array(3)}, grid); },
         "not support from this model( libor_calc ) : BARE"},
        {[&] { DiscountBondCalc("b", m, 1.0).test_calc_arr(std::vector<Array>{}, grid); },
         "1 array is required"},
        {[&] { DiscountBondCalc("b", m, 1.0).test_calc_arr({Array(1)}, grid); },
         "too small array size, 2 more required1"},
    };
    // errorOf runs the call and returns the message of the error it throws.
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.call), c.message);
}
