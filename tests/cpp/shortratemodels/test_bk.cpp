/*
 * Tests BK1F_Model, a one-factor Black-Karasinski short-rate model. The fitted drift phi is
 * checked against QuantLib's BlackKarasinski tree, and 20000 simulated paths are checked for
 * positive rates and means that match the curve and the analytic path. A hand-driven evolve_all is
 * replayed step by step through bk_process(), and a test shows that arguments given to setParams
 * reach that process. Each test builds its model through the fixture, and simulation needs the
 * model prepared on the grid first. The last test compares error messages verbatim.
 */
#include <qle/models/piecewiseconstantparameter2.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/process/model/bk1f_model.hpp>
#include <sg/process/model/processmodelfactory.hpp>

#include <cmath>
#include <gtest/gtest.h>
#include <ql/models/shortrate/onefactormodels/blackkarasinski.hpp>
#include <ql/settings.hpp>
#include <ql/shared_ptr.hpp>
#include <ql/termstructures/yield/zerocurve.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>

#include "shortratemodelsupport.hpp"
#include "testsupport.hpp"

using namespace QuantLib;
using scenariogenerator::BK1F_Model;

using kestrova_test::errorOf;
using kestrova_test::Moments;

namespace {

    // Sets the evaluation date and builds a zero curve from six pillars, running from today out to
    // 30 years. Every model built in these tests is fitted to this curve.
    class BlackKarasinskiTest : public kestrova_test::QuantLibTest {
      protected:
        BlackKarasinskiTest() {
            Settings::instance().evaluationDate() = today_;
            std::vector<Date> dates;
            const std::vector<Rate> rates = {0.010, 0.015, 0.022, 0.027, 0.030, 0.032};
            for (Integer y : {0, 1, 2, 5, 10, 30})
                dates.push_back(today_ + Period(y, Years));
            curve_ = Handle<YieldTermStructure>(
                QuantLib::ext::make_shared<ZeroCurve>(dates, rates, Actual365Fixed()));
        }
        // Builds a model fitted to the fixture curve. Setting forward to true gives a model that
        // the Messages test expects to fail in set_timeGrid.
        QuantLib::ext::shared_ptr<BK1F_Model> model(Real a, Real sigma,
                                                    bool forward = false) const {
            return QuantLib::ext::make_shared<BK1F_Model>(
                "bk", "BK1F", curve_, PiecewiseConstantParameter2(std::vector<Time>{1.0}, {a}),
                PiecewiseConstantParameter2(std::vector<Time>{1.0}, {sigma}), forward,
                std::vector<Date>());
        }
        Date today_ = Date(15, March, 2024);
        Handle<YieldTermStructure> curve_;
    };

} // namespace

TEST_F(BlackKarasinskiTest, TreeFitAgreesWithQuantLibsBlackKarasinski) {
    // Only set_timeGrid is called before reading phi and theta, so the fit is done on the time
    // grid alone, without a process list.
    const DatedTimeGrid grid = class_util::build_timeGrid(today_, 10, 12, "month", 1, 1);
    for (Real a : {0.05, 0.2}) {
        for (Real sigma : {0.1, 0.3}) {
            auto m = model(a, sigma);
            m->set_timeGrid(grid);
            const BlackKarasinski theirs(curve_, a, sigma);
            const auto tree = QuantLib::ext::dynamic_pointer_cast<OneFactorModel::ShortRateTree>(
                theirs.tree(grid));
            ASSERT_TRUE(tree);
            // the tree discounts node j of step i by exp(-exp(phi_i + x_ij) dt_i)
            for (Size i = 0; i + 1 < grid.size(); ++i) {
                // This inverts the tree's discount at node 0: discount = exp(-exp(phi + x) dt)
                // gives phi = log(-log(discount)/dt) - x. phi()[i + 1] is compared because the
                // model's phi has one more entry than the grid.
                const Real phi =
                    std::log(-std::log(tree->discount(i, 0)) / grid.dt(i)) - tree->underlying(i, 0);
                // both solve to the same 1e-7 accuracy, from sums rounded differently
                EXPECT_NEAR(m->phi()[i + 1], phi, 1e-7) << "a=" << a << " step " << i;
            }
            const std::vector<Real>& theta = m->theta();
            ASSERT_EQ(theta.size(), grid.size());
            // theta has one entry per grid point, and its last entry repeats the one before it.
            EXPECT_EQ(theta.back(), theta[theta.size() - 2]);
            EXPECT_EQ(m->phi().size(), grid.size() + 1);
        }
    }
}

TEST_F(BlackKarasinskiTest, PathsStayPositiveAndReproduceTheCurveInTheMean) {
    const DatedTimeGrid grid = class_util::build_timeGrid(today_, 10, 12, "month", 1, 1);
    // a volatility at which an Euler step on r often jumps below zero
    for (Real sigma : {0.2, 0.8}) {
        auto m = model(0.1, sigma);
        kestrova_test::prepare(*m, grid);
        const std::vector<Size> points = {1, 12, 60, 120};
        std::vector<Moments> discount(points.size()), rate(points.size());
        Real lowest = 1.0;
        bool finite = true;
        // Each visit reads the path that the latest evolve_all left in current_path_arr().
        kestrova_test::simulate(*m, grid, 20000, 5, [&]() {
            const Array& r = m->current_path_arr();
            Real integral = 0.0;
            Size j = 0;
            for (Size i = 0; i < grid.size(); ++i) {
                // Values are recorded before step i is added to the integral. The discount at
                // point i therefore covers rates on [0, t_i] only, and point 0 would give exactly
                // 1.
                if (j < points.size() && points[j] == i) {
                    discount[j].add(std::exp(-integral));
                    rate[j].add(r[i]);
                    ++j;
                }
                // The left-point rule: r[i] weights the step that follows it, and the last grid
                // point has no following step, so it adds zero.
                integral += r[i] * (i + 1 < grid.size() ? grid.dt(i) : 0.0);
                lowest = std::min(lowest, r[i]);
                finite = finite && std::isfinite(r[i]);
            }
        });
        // lowest starts at 1.0, so the check fails if any simulated rate is zero or negative.
        EXPECT_GT(lowest, 0.0);
        EXPECT_TRUE(finite);
        const Array analytic = m->analytic_path(grid);
        for (Size j = 0; j < points.size(); ++j) {
            const Size i = points[j];
            // Four standard errors of the sample mean allow for Monte Carlo noise while still
            // catching a drift fitted to the wrong curve.
            EXPECT_NEAR(discount[j].mean(), curve_->discount(grid[i]), 4.0 * discount[j].error())
                << "sigma=" << sigma << " t=" << grid[i];
            EXPECT_NEAR(rate[j].mean(), analytic[i], 4.0 * rate[j].error())
                << "sigma=" << sigma << " t=" << grid[i];
        }
    }
}

TEST_F(BlackKarasinskiTest, ModelStepIsTheProcessStepOnTheFittedTheta) {
    auto m = model(0.1, 0.25);
    const DatedTimeGrid grid = class_util::build_timeGrid(today_, 3, 4, "quarter", 1, 1);
    kestrova_test::prepare(*m, grid);
    std::vector<double> draws(grid.size() - 1);
    for (Size i = 0; i < draws.size(); ++i)
        draws[i] = 3.0 * std::sin(1.0 + i);
    MultiPath multipath(1, grid);
    m->evolve_all(grid, draws, 1, multipath);
    Real r = multipath[0][0];
    // The first simulated rate is exp(phi[1]).
    EXPECT_NEAR(std::log(r), m->phi()[1], 1e-15);
    for (Size i = 0; i + 1 < grid.size(); ++i) {
        // Each step is replayed through the process on the previous rate, with step index i + 1.
        // Steps must agree to a relative 1e-14.
        r = m->bk_process()->evolve(grid[i], r, grid.dt(i), draws[i], i + 1);
        EXPECT_NEAR(multipath[0][i + 1], r, 1e-14 * r) << i;
    }
}

TEST_F(BlackKarasinskiTest, RecalibratedArgumentsReachTheSimulation) {
    auto m = model(0.1, 0.2);
    Array params(2);
    params[0] = 0.3;
    params[1] = 0.05;
    // params[0] is read as a and params[1] as sigma, as shown by sigma(0) being 0.05 and the 0.6 =
    // 2a in the variance below.
    m->setParams(params);
    const DatedTimeGrid grid = class_util::build_timeGrid(today_, 1, 4, "quarter", 1, 1);
    kestrova_test::prepare(*m, grid);
    EXPECT_EQ(m->bk_process()->sigma(0.0), 0.05);
    EXPECT_EQ(m->bk_process()->theta(), m->theta());
    // the same arguments again: a new process, and the kept fit must still reach it
    m->setParams(params);
    kestrova_test::prepare(*m, grid);
    ASSERT_FALSE(m->bk_process()->theta().empty());
    EXPECT_EQ(m->bk_process()->theta(), m->theta());
    // The log variance over dt is sigma²/(2a)(1 − e^(−2a dt)). With a = 0.3, sigma = 0.05 and dt =
    // 0.25, that is 0.0025/0.6 × (1 − e^(−0.15)).
    EXPECT_NEAR(m->bk_process()->logVariance(0.0, 0.25),
                0.05 * 0.05 / 0.6 * (1.0 - std::exp(-0.6 * 0.25)), 1e-16);
}

TEST_F(BlackKarasinskiTest, Messages) {
    const DatedTimeGrid grid = class_util::build_timeGrid(today_, 1, 4, "quarter", 1, 1);
    auto m = model(0.1, 0.2);
    auto forward = model(0.1, 0.2, true);
    struct Case {
        std::function<void()> call;
        std::string message;
    };
    // The expected texts are compared character for character, so their spelling must match the
    // thrown messages exactly.
    const std::vector<Case> cases = {
        {[&] { m->A(0.0, 1.0); }, "not implemeted"},
        {[&] {
             Array out(grid.size());
             m->spot_calc(grid, out, out, 1.0);
         },
         "not implemeted"},
        {[&] { m->dynamics(); }, "not implemented"},
        {[&] { m->rate(0.0); }, "not implemeted"},
        {[&] { forward->set_timeGrid(grid); }, "not implemented - forward measure"},
        {[&] { model(-0.1, 0.2); }, "negative a given"},
        {[&] { model(0.1, -0.2); }, "negative sigma given"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.call), c.message);
    // The factory returns a model whose type string is "BK1F", matching the type given when
    // building through the constructor.
    EXPECT_EQ(scenariogenerator::ProcessModelFactory::bk1f(
                  "bk", curve_.currentLink(),
                  PiecewiseConstantParameter2(std::vector<Time>{1.0}, {0.1}),
                  PiecewiseConstantParameter2(std::vector<Time>{1.0}, {0.2}))
                  ->model_type(),
              "BK1F");
}
