#include <qle/time/timegrid.hpp>
#include <sg/calculations/ratecalcs.hpp>
#include <sg/process/model/vasicek1f_model.hpp>

#include <boost/make_shared.hpp>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <ql/math/randomnumbers/boxmullergaussianrng.hpp>
#include <ql/math/randomnumbers/mt19937uniformrng.hpp>
#include <ql/settings.hpp>
#include <vector>

#include "testsupport.hpp"

using namespace QuantLib;
using namespace scenariogenerator;

namespace {

    class ExactDiscountTest : public kestrova_test::QuantLibTest {
      protected:
        ExactDiscountTest() { Settings::instance().evaluationDate() = today_; }

        // lays the model and the calculation out as a generation does
        static void layout(const boost::shared_ptr<IR_ProcessModel>& m,
                           const boost::shared_ptr<ProcessValue>& calc, const DatedTimeGrid& grid) {
            std::vector<boost::shared_ptr<StochasticProcess>> processes;
            m->process_list(processes, 0, 0);
            m->set_timeGrid(grid);
            m->set_array(grid);
            calc->set_array(grid);
        }
        // one simulation: the model's path, then the calculation, then the reset
        static Array simulate(const boost::shared_ptr<IR_ProcessModel>& m,
                              const boost::shared_ptr<ProcessValue>& calc,
                              const DatedTimeGrid& grid, const std::vector<double>& draws) {
            MultiPath multipath(m->factors(), grid);
            m->evolve_all(grid, draws, 1, multipath);
            m->set_calculated_flag(true);
            calc->calc_arr(grid);
            const Array result = calc->current_path_arr();
            m->set_calculated_flag(false);
            calc->set_calculated_flag(false);
            return result;
        }
        /* mean and standard error of the exact discount factor at the given points over
           `paths` monthly simulations of ten years (`draws` standard normals per path) */
        struct Estimate {
            std::vector<Real> mean, error;
        };
        Estimate average(const boost::shared_ptr<IR_ProcessModel>& m, const DatedTimeGrid& grid,
                         const std::vector<Size>& points, Size paths, Size draws) const {
            auto exact = boost::make_shared<DiscountFactorCalc>("exact", m, true);
            layout(m, exact, grid);
            std::vector<Real> sum(points.size(), 0.0), sumsq(points.size(), 0.0);
            BoxMullerGaussianRng<MersenneTwisterUniformRng> rng(
                MersenneTwisterUniformRng(20240315));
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
                e.error.push_back(std::sqrt((sumsq[k] / paths - mean * mean) / (paths - 1.0)));
            }
            return e;
        }

        Date today_ = Date(15, March, 2024);
        const DatedTimeGrid grid_ = class_util::build_timeGrid(today_, 10, 12, "custom", 1, 1);
        const std::vector<Size> points_ = {12, 24, 60, 120};
    };

} // namespace

TEST_F(ExactDiscountTest, VasicekAverageIsTheModelsBondPrice) {
    const Real r0 = 0.02, k = 0.3, theta = 0.045, sigma = 0.015;
    auto m = boost::make_shared<Vasicek1F_Model>("v", "Vasicek1F", r0, k, theta, sigma);
    const Estimate e = average(m, grid_, points_, 40000, grid_.size() - 1);
    for (Size j = 0; j < points_.size(); ++j)
        EXPECT_NEAR(e.mean[j], m->discountBond(0.0, grid_[points_[j]], r0), 3.0 * e.error[j])
            << "t=" << grid_[points_[j]];
}

// Each step is E[exp(-integral of r) | r_i, r_(i+1)]: the Gaussian conditioning redone from
// the closed-form moments of (integral of x, x_h) given x_0, x = r - theta.
TEST_F(ExactDiscountTest, VasicekStepIsTheConditionalExpectationPathByPath) {
    const Real r0 = 0.02, k = 0.3, theta = 0.045, sigma = 0.015;
    auto m = boost::make_shared<Vasicek1F_Model>("v", "Vasicek1F", r0, k, theta, sigma);
    auto exact = boost::make_shared<DiscountFactorCalc>("exact", m, true);
    layout(m, exact, grid_);
    BoxMullerGaussianRng<MersenneTwisterUniformRng> rng(MersenneTwisterUniformRng(7));
    std::vector<double> draws(grid_.size() - 1);
    for (Size p = 0; p < 3; ++p) {
        for (double& z : draws)
            z = 2.0 * rng.next().value;
        const Array d = simulate(m, exact, grid_, draws);
        const Array& r = m->current_path_arr();
        for (Size i : {Size(0), Size(7), Size(40), Size(118)}) {
            const Time h = grid_.dt(i);
            const Real e = std::exp(-k * h), x0 = r[i] - theta, x1 = r[i + 1] - theta;
            const Real s2 = sigma * sigma;
            const Real varX = s2 * (1.0 - e * e) / (2.0 * k);
            const Real cov = s2 * (1.0 - e) * (1.0 - e) / (2.0 * k * k);
            const Real varI = s2 / (k * k) * (h - 2.0 * (1.0 - e) / k + (1.0 - e * e) / (2.0 * k));
            const Real mean = x0 * (1.0 - e) / k + cov / varX * (x1 - e * x0);
            const Real variance = varI - cov * cov / varX;
            const Real expected = std::exp(-theta * h - mean + 0.5 * variance);
            EXPECT_NEAR(d[i + 1] / d[i], expected, 1e-12) << "path " << p << " step " << i;
        }
    }
}
