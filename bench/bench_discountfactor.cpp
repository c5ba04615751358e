// Cost per grid point of the exact discount factor (each step's conditional discount given
// the short rate at both ends) against the left-point sum, on one Hull-White model, evaluated
// the way a generation evaluates them: per simulation, the model's path, then the calculation.
// Both run in the same process on the same paths, interleaved path by path.

#include <qle/models/piecewiseconstantparameter2.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/calculations/ratecalcs.hpp>
#include <sg/process/model/hullwhite1factor_model.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ql/math/randomnumbers/boxmullergaussianrng.hpp>
#include <ql/math/randomnumbers/mt19937uniformrng.hpp>
#include <ql/settings.hpp>
#include <ql/shared_ptr.hpp>
#include <ql/termstructures/yield/flatforward.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <vector>

using namespace QuantLib;
using namespace scenariogenerator;

int main() {
    const Date today(15, January, 2025);
    Settings::instance().evaluationDate() = today;
    const Handle<YieldTermStructure> curve(
        QuantLib::ext::make_shared<FlatForward>(today, 0.03, Actual365Fixed(), Continuous));
    auto model = QuantLib::ext::make_shared<HullWhite1Factor_Model>(
        "hw", "HullWhite1F", curve, PiecewiseConstantParameter2(std::vector<Time>{1.0}, {0.05}),
        PiecewiseConstantParameter2(std::vector<Time>{1.0}, {0.012}), std::vector<Date>());
    auto sum = QuantLib::ext::make_shared<DiscountFactorCalc>("sum", model);
    auto exact = QuantLib::ext::make_shared<DiscountFactorCalc>("exact", model, true);
    const DatedTimeGrid grid = class_util::build_timeGrid(today, 10, 12, "custom", 1, 1);
    std::vector<QuantLib::ext::shared_ptr<StochasticProcess>> processes;
    model->process_list(processes, 0, 0);
    model->set_timeGrid(grid);
    model->set_array(grid);
    sum->set_array(grid);
    exact->set_array(grid);

    const std::size_t sims = 2000, rounds = 60;
    std::vector<double> draws((grid.size() - 1) * sims);
    BoxMullerGaussianRng<MersenneTwisterUniformRng> rng(MersenneTwisterUniformRng(1));
    for (double& z : draws)
        z = rng.next().value;
    MultiPath multipath(1, grid);
    double checksum = 0.0, best[2] = {1e300, 1e300};
    const QuantLib::ext::shared_ptr<DiscountFactorCalc> calcs[2] = {sum, exact};
    for (std::size_t r = 0; r < rounds; ++r) {
        // both calculations on each simulated path, one after the other: a load that comes and
        // goes hits the two alike
        double ns[2] = {0.0, 0.0};
        for (std::size_t s = 0; s < sims; ++s) {
            std::vector<double> z(draws.begin() + s * (grid.size() - 1),
                                  draws.begin() + (s + 1) * (grid.size() - 1));
            model->evolve_all(grid, z, 1, multipath);
            for (int c = 0; c < 2; ++c) {
                calcs[c]->set_calculated_flag(false);
                model->set_calculated_flag(true);
                const auto start = std::chrono::steady_clock::now();
                calcs[c]->calc_arr(grid);
                ns[c] += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() -
                                                                  start)
                             .count();
                checksum += calcs[c]->current_path_arr()[grid.size() - 1];
            }
        }
        for (int c = 0; c < 2; ++c)
            best[c] = std::min(best[c], ns[c] / (double(sims) * grid.size()));
    }
    std::printf("discount factor, %zu simulations x %zu points, best of %zu rounds\n", sims,
                grid.size(), rounds);
    std::printf("  left-point sum  %6.2f ns/point\n", best[0]);
    std::printf("  exact bridge    %6.2f ns/point  (%.2fx)\n", best[1], best[1] / best[0]);
    std::printf("(checksum %.6f)\n", checksum);
    return 0;
}
