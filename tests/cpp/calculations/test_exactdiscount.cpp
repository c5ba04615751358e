/*
 * Checks that the exact discount-factor calculation and the deflator reproduce model bond prices
 * and fitted curves for Vasicek, G2 and Hull-White models. The fixture's layout sizes a model and
 * a calculation, and simulate runs one path from caller-given draws and then clears the calculated
 * flags. average builds Monte Carlo means with standard errors, and closedFormMean gets exact
 * means by probing the path with unit draws. The tests compare Monte Carlo averages within three
 * standard errors, per-step ratios against conditional expectations rebuilt independently, and
 * closed-form means against the curve to 1e-12.
 */
#include <qle/models/piecewiseconstantparameter2.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/calculations/deflatorcalc.hpp>
#include <sg/calculations/ratecalcs.hpp>
#include <sg/process/model/g2ext_model.hpp>
#include <sg/process/model/hullwhite1factor_model.hpp>
#include <sg/process/model/vasicek1f_model.hpp>

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <ql/math/randomnumbers/boxmullergaussianrng.hpp>
#include <ql/math/randomnumbers/mt19937uniformrng.hpp>
#include <ql/settings.hpp>
#include <ql/shared_ptr.hpp>
#include <ql/termstructures/yield/zerocurve.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <vector>

#include "testsupport.hpp"

using namespace QuantLib;
using namespace scenariogenerator;

namespace {

    class ExactDiscountTest : public kestrova_test::QuantLibTest {
      protected:
        // The curves are built from dates starting at today_. Pinning the global evaluation date
        // to the same day keeps curve time zero and grid time zero aligned.
        ExactDiscountTest() { Settings::instance().evaluationDate() = today_; }

        // lays the model and the calculation out as a generation does
        static void layout(const QuantLib::ext::shared_ptr<IR_ProcessModel>& m,
                           const QuantLib::ext::shared_ptr<ProcessValue>& calc,
                           const DatedTimeGrid& grid) {
            // process_list is called with zero offsets and its output list is thrown away. The
            // call comes before set_timeGrid and set_array, as in a generation. set_array on the
            // calculation also sizes the arrays of its sources.
            std::vector<QuantLib::ext::shared_ptr<StochasticProcess>> processes;
            m->process_list(processes, 0, 0);
            m->set_timeGrid(grid);
            m->set_array(grid);
            calc->set_array(grid);
        }
        // one simulation: the model's path, then the calculation, then the reset
        static Array simulate(const QuantLib::ext::shared_ptr<IR_ProcessModel>& m,
                              const QuantLib::ext::shared_ptr<ProcessValue>& calc,
                              const DatedTimeGrid& grid, const std::vector<double>& draws) {
            // There is one path per model factor on the grid. evolve_all consumes the draws in the
            // order given, so callers must supply (grid size − 1) × factors of them.
            MultiPath multipath(m->factors(), grid);
            m->evolve_all(grid, draws, 1, multipath);
            // The model is flagged as calculated so that calc_arr reads its current path instead
            // of asking for it again.
            m->set_calculated_flag(true);
            calc->calc_arr(grid);
            // The result is copied before the flags are cleared. Clearing them is what lets the
            // next simulation recompute instead of returning the cached path.
            const Array result = calc->current_path_arr();
            m->set_calculated_flag(false);
            calc->set_calculated_flag(false);
            return result;
        }
        /* mean and standard error of the exact discount factor at the given points over
           `paths` monthly simulations of ten years (`draws` standard normals per path) */
        struct Estimate {
            // The mean and error vectors are parallel to the requested points, one entry per
            // point.
            std::vector<Real> mean, error;
        };
        Estimate average(const QuantLib::ext::shared_ptr<IR_ProcessModel>& m,
                         const DatedTimeGrid& grid, const std::vector<Size>& points, Size paths,
                         Size draws) const {
            // The third argument, true, selects the variant these tests call exact, as opposed to
            // the plain discount factor.
            auto exact = QuantLib::ext::make_shared<DiscountFactorCalc>("exact", m, true);
            layout(m, exact, grid);
            std::vector<Real> sum(points.size(), 0.0), sumsq(points.size(), 0.0);
            // A fixed seed makes every run draw the same paths, so a three-standard-error check
            // fails the same way on each run.
            BoxMullerGaussianRng<MersenneTwisterUniformRng> rng(
                MersenneTwisterUniformRng(20240315));
            // The draw count comes from the caller. It is one per step for Vasicek and two per
            // step for G2.
            std::vector<double> z(draws);
            for (Size p = 0; p < paths; ++p) {
                for (double& v : z)
                    v = rng.next().value;
                const Array d = simulate(m, exact, grid, z);
                for (Size k = 0; k < points.size(); ++k) {
                    sum[k] += d[points[k]];
                    sumsq[k] += d[points[k]] * d[points[k]];
                }
            }
            Estimate e;
            for (Size k = 0; k < points.size(); ++k) {
                const Real mean = sum[k] / paths;
                e.mean.push_back(mean);
                // The standard error is the square root of the sample variance divided by (paths −
                // 1). For example, with 40000 paths and a variance of 1e-4, the error is about
                // 5e-5.
                e.error.push_back(std::sqrt((sumsq[k] / paths - mean * mean) / (paths - 1.0)));
            }
            return e;
        }

        /* E[D(t_i)] at every grid point, exactly: the exact discount factor and the deflator
           of a Gaussian model are exponentials of affine functions of the draws, c + g . z,
           whose mean is exp(c + |g|^2 / 2), with c the log at zero draws and g_j the change a
           unit draw j makes */
        static std::vector<Real> closedFormMean(const QuantLib::ext::shared_ptr<IR_ProcessModel>& m,
                                                const QuantLib::ext::shared_ptr<ProcessValue>& calc,
                                                const DatedTimeGrid& grid) {
            // The layout is redone on every call because each test loop builds a fresh model and
            // calculation.
            layout(m, calc, grid);
            // The monthly ten-year grid has 121 points, so a one-factor model needs 120 draws here
            // and G2 needs 240.
            const Size draws = (grid.size() - 1) * m->factors();
            std::vector<double> z(draws, 0.0);
            // With all draws at zero the path is exp(c), so its log gives c at every grid point.
            Array logMean = simulate(m, calc, grid, z);
            for (Real& v : logMean)
                v = std::log(v);
            std::vector<Real> variance(grid.size(), 0.0);
            // Each unit draw moves the log by exactly g_j, because the log is affine in the draws.
            // Summing g_j squared gives |g|^2 at each point. This needs draws runs of simulate.
            for (Size j = 0; j < draws; ++j) {
                z.assign(draws, 0.0);
                z[j] = 1.0;
                const Array d = simulate(m, calc, grid, z);
                for (Size i = 0; i < grid.size(); ++i) {
                    const Real g = std::log(d[i]) - logMean[i];
                    variance[i] += g * g;
                }
            }
            std::vector<Real> mean(grid.size());
            for (Size i = 0; i < grid.size(); ++i)
                mean[i] = std::exp(logMean[i] + 0.5 * variance[i]);
            return mean;
        }

        Date today_ = Date(15, March, 2024);
        const DatedTimeGrid grid_ = class_util::build_timeGrid(today_, 10, 12, "custom", 1, 1);
        // On the monthly grid these indices are one, two, five and ten years.
        const std::vector<Size> points_ = {12, 24, 60, 120};

        // The zero curve has pillars at 0, 1, 2, 5, 10 and 30 years, rising from 1.0% to 3.2%
        // under Actual/365 Fixed. G2 and Hull-White are fitted to it.
        Handle<YieldTermStructure> g2Curve() const {
            std::vector<Date> dates;
            for (Integer y : {0, 1, 2, 5, 10, 30})
                dates.push_back(today_ + Period(y, Years));
            return Handle<YieldTermStructure>(QuantLib::ext::make_shared<ZeroCurve>(
                dates, std::vector<Rate>{0.010, 0.015, 0.022, 0.027, 0.030, 0.032},
                Actual365Fixed()));
        }
    };

} // namespace

// The Monte Carlo mean of the exact discount factor must match the model's own discountBond from
// r0 within three standard errors at each checked point.
TEST_F(ExactDiscountTest, VasicekAverageIsTheModelsBondPrice) {
    const Real r0 = 0.02, k = 0.3, theta = 0.045, sigma = 0.015;
    auto m = QuantLib::ext::make_shared<Vasicek1F_Model>("v", "Vasicek1F", r0, k, theta, sigma);
    // 40000 paths with one draw per monthly step.
    const Estimate e = average(m, grid_, points_, 40000, grid_.size() - 1);
    for (Size j = 0; j < points_.size(); ++j)
        EXPECT_NEAR(e.mean[j], m->discountBond(0.0, grid_[points_[j]], r0), 3.0 * e.error[j])
            << "t=" << grid_[points_[j]];
}

// Each step is E[exp(-integral of r) | r_i, r_(i+1)]: the Gaussian conditioning redone from
// the closed-form moments of (integral of x, x_h) given x_0, x = r - theta.
TEST_F(ExactDiscountTest, VasicekStepIsTheConditionalExpectationPathByPath) {
    const Real r0 = 0.02, k = 0.3, theta = 0.045, sigma = 0.015;
    auto m = QuantLib::ext::make_shared<Vasicek1F_Model>("v", "Vasicek1F", r0, k, theta, sigma);
    auto exact = QuantLib::ext::make_shared<DiscountFactorCalc>("exact", m, true);
    layout(m, exact, grid_);
    BoxMullerGaussianRng<MersenneTwisterUniformRng> rng(MersenneTwisterUniformRng(7));
    std::vector<double> draws(grid_.size() - 1);
    for (Size p = 0; p < 3; ++p) {
        for (double& z : draws)
            z = 2.0 * rng.next().value;
        const Array d = simulate(m, exact, grid_, draws);
        // This is the short-rate path the model wrote during simulate. It is read after the
        // calculation, before the next path overwrites it.
        const Array& r = m->current_path_arr();
        for (Size i : {Size(0), Size(7), Size(40), Size(118)}) {
            const Time h = grid_.dt(i);
            // With k = 0.3 and a monthly step h ≈ 1/12, e = exp(−0.025) ≈ 0.9753.
            const Real e = std::exp(-k * h), x0 = r[i] - theta, x1 = r[i + 1] - theta;
            const Real s2 = sigma * sigma;
            const Real varX = s2 * (1.0 - e * e) / (2.0 * k);
            const Real cov = s2 * (1.0 - e) * (1.0 - e) / (2.0 * k * k);
            const Real varI = s2 / (k * k) * (h - 2.0 * (1.0 - e) / k + (1.0 - e * e) / (2.0 * k));
            // The conditional mean of the integral of x is its mean given x0, plus cov/varX times
            // how far x1 lands from its own conditional mean e·x0.
            const Real mean = x0 * (1.0 - e) / k + cov / varX * (x1 - e * x0);
            // Conditioning on x1 removes cov²/varX of the integral's variance.
            const Real variance = varI - cov * cov / varX;
            const Real expected = std::exp(-theta * h - mean + 0.5 * variance);
            // A 1e-12 tolerance on each step's ratio demands the exact formula on every path, not
            // only on average.
            EXPECT_NEAR(d[i + 1] / d[i], expected, 1e-12) << "path " << p << " step " << i;
        }
    }
}

// Two parameter sets with opposite correlation signs and swapped speeds. The Monte Carlo mean must
// recover the fitted curve within three standard errors.
TEST_F(ExactDiscountTest, G2AverageIsTheFittedCurve) {
    const Handle<YieldTermStructure> curve = g2Curve();
    struct Case {
        Real a, sigma, b, eta, rho;
    };
    for (const Case& c : {Case{0.1, 0.01, 0.3, 0.008, -0.7}, Case{0.5, 0.02, 0.05, 0.005, 0.4}}) {
        auto m = QuantLib::ext::make_shared<G2Ext_Model>("g2", "G2EXT", curve, c.a, c.sigma, c.b,
                                                         c.eta, c.rho, std::vector<Date>());
        // G2 has two factors, so it takes two draws per step.
        const Estimate e = average(m, grid_, points_, 20000, 2 * (grid_.size() - 1));
        for (Size j = 0; j < points_.size(); ++j)
            EXPECT_NEAR(e.mean[j], curve->discount(grid_[points_[j]]), 3.0 * e.error[j])
                << "a=" << c.a << " t=" << grid_[points_[j]];
    }
}

// Each G2 step is E[exp(-integral of r) | x, y at both ends]: the conditioning redone from the
// covariance kernels of (integral of x + y, x_h, y_h) integrated numerically, and phi
// integrated numerically from the model's fitting function.
TEST_F(ExactDiscountTest, G2StepIsTheConditionalExpectationPathByPath) {
    const Real a = 0.1, sigma = 0.01, b = 0.3, eta = 0.008, rho = -0.7;
    auto m = QuantLib::ext::make_shared<G2Ext_Model>("g2", "G2EXT", g2Curve(), a, sigma, b, eta,
                                                     rho, std::vector<Date>());
    auto exact = QuantLib::ext::make_shared<DiscountFactorCalc>("exact", m, true);
    layout(m, exact, grid_);
    // This is composite Simpson's rule. It needs an even number of subintervals, which 2000 is,
    // with weights alternating 4 and 2 inside.
    const auto simpson = [](const std::function<Real(Real)>& f, Real lo, Real hi) {
        const Size k = 2000;
        const Real h = (hi - lo) / k;
        Real s = f(lo) + f(hi);
        for (Size j = 1; j < k; ++j)
            s += (j % 2 == 1 ? 4.0 : 2.0) * f(lo + j * h);
        return s * h / 3.0;
    };
    BoxMullerGaussianRng<MersenneTwisterUniformRng> rng(MersenneTwisterUniformRng(11));
    std::vector<double> draws(2 * (grid_.size() - 1));
    for (Size p = 0; p < 3; ++p) {
        for (double& z : draws)
            z = 2.0 * rng.next().value;
        const Array d = simulate(m, exact, grid_, draws);
        const Array &x = m->x_path_arr(), &y = m->y_path_arr();
        for (Size i : {Size(0), Size(7), Size(40), Size(118)}) {
            const Time t0 = grid_[i], h = grid_.dt(i);
            // noise loadings at time u in [0, h] on W1 and W2
            const auto ex = [&](Real u) { return sigma * std::exp(-a * (h - u)); };
            const auto ey = [&](Real u) { return eta * std::exp(-b * (h - u)); };
            const auto ix = [&](Real u) { return sigma * (1.0 - std::exp(-a * (h - u))) / a; };
            const auto iy = [&](Real u) { return eta * (1.0 - std::exp(-b * (h - u))) / b; };
            // covariance of two terms f1 dW1 + g1 dW2 and f2 dW1 + g2 dW2
            using F = std::function<Real(Real)>;
            // W1 and W2 have correlation rho, so the cross terms f1·g2 and g1·f2 are weighted by
            // rho.
            const auto cov = [&](const F& f1, const F& g1, const F& f2, const F& g2) {
                return simpson(
                    [&](Real u) {
                        return f1(u) * f2(u) + g1(u) * g2(u) +
                               rho * (f1(u) * g2(u) + g1(u) * f2(u));
                    },
                    0.0, h);
            };
            const F zero = [](Real) { return 0.0; };
            // vI is the variance of the integral, and cX and cY are its covariances with x_h and
            // y_h. sXX, sYY and sXY form the endpoints' covariance matrix.
            const Real vI = cov(ix, iy, ix, iy), cX = cov(ix, iy, ex, zero),
                       cY = cov(ix, iy, zero, ey), sXX = cov(ex, zero, ex, zero),
                       sYY = cov(zero, ey, zero, ey), sXY = cov(ex, zero, zero, ey);
            const Real det = sXX * sYY - sXY * sXY;
            // Cramer's rule solves [sXX sXY; sXY sYY] w = [cX; cY] for the regression weights of
            // the integral on the two endpoints.
            const Real wx = (sYY * cX - sXY * cY) / det, wy = (sXX * cY - sXY * cX) / det;
            // dx and dy are the endpoints' deviations from their means given the start values.
            const Real dx = x[i + 1] - std::exp(-a * h) * x[i];
            const Real dy = y[i + 1] - std::exp(-b * h) * y[i];
            const Real mean = x[i] * (1.0 - std::exp(-a * h)) / a +
                              y[i] * (1.0 - std::exp(-b * h)) / b + wx * dx + wy * dy;
            // The conditional variance is what the two regressors leave unexplained.
            const Real variance = vI - wx * cX - wy * cY;
            // phi is the deterministic shift from the curve fit, so its integral over the step is
            // taken directly.
            const Real integral = simpson([&](Real t) { return m->phi(t); }, t0, t0 + h);
            const Real expected = std::exp(-integral - mean + 0.5 * variance);
            // The tolerance is looser than for Vasicek because every term here comes from
            // numerical quadrature.
            EXPECT_NEAR(d[i + 1] / d[i], expected, 1e-10) << "path " << p << " step " << i;
        }
    }
}

// The model's own steps give E[D(t_i)] in closed form (see closedFormMean), which must be
// P(0, t_i) on any grid, parameters changing between grid points included.
TEST_F(ExactDiscountTest, HullWhiteMeanDiscountIsTheCurveOnAnyGrid) {
    struct Parameters {
        const char* name;
        std::vector<Time> aTimes;
        std::vector<Real> a;
        std::vector<Time> sigmaTimes;
        std::vector<Real> sigma;
    };
    // The piecewise case puts pillars between grid points on both grids, with a and sigma
    // switching at different times.
    const Parameters cases[] = {
        {"constant", {1.0}, {0.05}, {1.0}, {0.01}},
        // pillars between grid points, a and sigma changing at different times
        {"piecewise", {2.0, 6.0, 20.0}, {0.05, 0.1, 0.03}, {1.5, 4.2, 20.0}, {0.01, 0.02, 0.008}},
    };
    const Handle<YieldTermStructure> curve = g2Curve();
    // The loops run two parameter sets × annual and monthly grids × exact discount or deflator,
    // giving eight checks in all.
    for (const Parameters& p : cases)
        for (Size perYear : {Size(1), Size(12)})
            for (bool deflator : {false, true}) {
                const DatedTimeGrid grid =
                    class_util::build_timeGrid(today_, 10, perYear, "custom", 1, 1);
                // The pillar times and values are paired per parameter.
                auto m = QuantLib::ext::make_shared<HullWhite1Factor_Model>(
                    "hw", "HullWhite1F", curve, PiecewiseConstantParameter2(p.aTimes, p.a),
                    PiecewiseConstantParameter2(p.sigmaTimes, p.sigma), std::vector<Date>());
                QuantLib::ext::shared_ptr<ProcessValue> calc;
                if (deflator)
                    calc = QuantLib::ext::make_shared<DeflatorCalc>("deflator", m);
                else
                    calc = QuantLib::ext::make_shared<DiscountFactorCalc>("exact", m, true);
                const std::vector<Real> mean = closedFormMean(m, calc, grid);
                for (Size i = 1; i < grid.size(); ++i) {
                    // The check is a ratio against the curve, so the tolerance is relative at
                    // every grid time.
                    EXPECT_NEAR(mean[i] / curve->discount(grid[i]), 1.0, 1e-12)
                        << p.name << (deflator ? " deflator" : " exact discount") << ", " << perYear
                        << " a year, t=" << grid[i];
                }
            }
}

TEST_F(ExactDiscountTest, VasicekAndG2MeanDiscountIsTheirCurve) {
    const Real r0 = 0.02, k = 0.3, theta = 0.045, sigma = 0.015;
    const Handle<YieldTermStructure> curve = g2Curve();
    for (Size perYear : {Size(1), Size(12)})
        for (bool deflator : {false, true}) {
            const DatedTimeGrid grid =
                class_util::build_timeGrid(today_, 10, perYear, "custom", 1, 1);
            const auto calcOn = [&](const QuantLib::ext::shared_ptr<IR_ProcessModel>& m) {
                // The ternary's branches have different shared_ptr types, so the first is
                // converted to the ProcessValue pointer explicitly to give both branches a common
                // type.
                return deflator ? QuantLib::ext::shared_ptr<ProcessValue>(
                                      QuantLib::ext::make_shared<DeflatorCalc>("deflator", m))
                                : QuantLib::ext::make_shared<DiscountFactorCalc>("exact", m, true);
            };
            auto v =
                QuantLib::ext::make_shared<Vasicek1F_Model>("v", "Vasicek1F", r0, k, theta, sigma);
            // The Vasicek reference is its own bond price from r0, because it is not fitted to the
            // curve.
            const std::vector<Real> vm = closedFormMean(v, calcOn(v), grid);
            auto g2 = QuantLib::ext::make_shared<G2Ext_Model>("g2", "G2EXT", curve, 0.1, 0.01, 0.3,
                                                              0.008, -0.7, std::vector<Date>());
            const std::vector<Real> gm = closedFormMean(g2, calcOn(g2), grid);
            for (Size i = 1; i < grid.size(); ++i) {
                EXPECT_NEAR(vm[i] / v->discountBond(0.0, grid[i], r0), 1.0, 1e-12)
                    << "Vasicek" << (deflator ? " deflator" : "") << ", " << perYear
                    << " a year, t=" << grid[i];
                EXPECT_NEAR(gm[i] / curve->discount(grid[i]), 1.0, 1e-12)
                    << "G2" << (deflator ? " deflator" : "") << ", " << perYear
                    << " a year, t=" << grid[i];
            }
        }
}
