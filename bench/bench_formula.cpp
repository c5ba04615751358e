// Cost per grid point of a user formula over three sources against the same combination
// built from the arithmetic wrappers, both evaluated the way a generation evaluates them:
// per simulation, reset the flags and let the calculation pull its sources.

#include <sg/calculations/constantcalc.hpp>
#include <sg/calculations/operatorcalcs.hpp>
#include <sg/calculations/wrappers/mathexprfunctionwrapper.hpp>

#include <ql/timegrid.hpp>
#include <boost/make_shared.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using scenariogenerator::ConstantArrayCalc;
using scenariogenerator::MathExprFunctionWrapperCalc;
using scenariogenerator::ProcessValue;
typedef boost::shared_ptr<ProcessValue> PV;

namespace {

    PV randomSource(const std::string& name, std::size_t n, unsigned seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> u(0.5, 1.5);
        std::vector<double> v(n);
        for (double& x : v)
            x = u(rng);
        return boost::make_shared<ConstantArrayCalc>(name, v);
    }

    // best of several runs, in nanoseconds per grid point
    double nsPerPoint(const PV& calc, const QuantLib::TimeGrid& grid, std::size_t sims,
                      double& checksum) {
        calc->set_array(grid);
        double best = 1e300;
        for (int rep = 0; rep < 7; ++rep) {
            const auto start = std::chrono::steady_clock::now();
            for (std::size_t s = 0; s < sims; ++s) {
                calc->set_calculated_flag(false);
                calc->calc_arr(grid);
                checksum += calc->current_path_arr()[s % grid.size()];
            }
            const auto stop = std::chrono::steady_clock::now();
            const double ns = std::chrono::duration<double, std::nano>(stop - start).count();
            best = std::min(best, ns / (double(sims) * grid.size()));
        }
        return best;
    }

}

int main() {
    const std::size_t points = 121, sims = 20000;
    std::vector<double> times(points);
    for (std::size_t i = 0; i < points; ++i)
        times[i] = i / 12.0;
    const QuantLib::TimeGrid grid(times.begin(), times.end());
    const PV a = randomSource("a", points, 1), b = randomSource("b", points, 2),
             c = randomSource("c", points, 3);
    using namespace scenariogenerator;

    struct Case {
        std::string formula;
        PV wrappers;
    };
    const std::vector<Case> cases = {
        {"x1 * x2 + x3", a * b + c},
        {"(x1 - x2) * x3 + 0.5", (a - b) * c + 0.5},
        {"x1 / x2 - x3 * 2", a / b - c * 2.0},
    };
    double checksum = 0.0;
    std::printf("%-24s %12s %12s %8s\n", "formula", "formula ns", "wrappers ns", "ratio");
    for (const Case& k : cases) {
        const PV formula = boost::make_shared<MathExprFunctionWrapperCalc>(
            "f", std::vector<PV>{a, b, c}, k.formula);
        const double f = nsPerPoint(formula, grid, sims, checksum);
        const double w = nsPerPoint(k.wrappers, grid, sims, checksum);
        std::printf("%-24s %12.2f %12.2f %8.2f\n", k.formula.c_str(), f, w, f / w);
    }
    std::printf("(%zu points, %zu simulations per run, best of 7; checksum %g)\n", points, sims,
                checksum);
    return 0;
}
