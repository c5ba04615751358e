// Cost per grid point of a user formula over three sources against the same combination
// built from the arithmetic wrappers, both evaluated the way a generation evaluates them:
// per simulation, reset the flags and let the calculation pull its sources.

#include <sg/calculations/constantcalc.hpp>
#include <sg/calculations/operatorcalcs.hpp>
#include <sg/calculations/wrappers/binaryfunctionwrapper.hpp>
#include <sg/calculations/wrappers/mathexprfunctionwrapper.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ql/shared_ptr.hpp>
#include <qle/time/timegrid.hpp>
#include <random>
#include <string>
#include <vector>

using scenariogenerator::BinaryFunctionWrapperCalc;
using scenariogenerator::ConstantArrayCalc;
using scenariogenerator::ConstantValueCalc;
using scenariogenerator::MathExprFunctionWrapperCalc;
using scenariogenerator::ProcessValue;
// PV is the one handle type for sources, wrapper combinations and formulas, so each Case can hold
// either kind and run() can time both.
typedef QuantLib::ext::shared_ptr<ProcessValue> PV;

namespace {

    // The n values are drawn uniformly from [0.5, 1.5) with a fixed seed, so every case and
    // repetition sees the same inputs, and no divisor in the x1 / x2 case is near zero.
    PV randomSource(const std::string& name, std::size_t n, unsigned seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> u(0.5, 1.5);
        std::vector<double> v(n);
        for (double& x : v)
            x = u(rng);
        return QuantLib::ext::make_shared<ConstantArrayCalc>(name, v);
    }

    // nanoseconds per grid point of one run of sims simulations
    double run(const PV& calc, const QuantLib::DatedTimeGrid& grid, std::size_t sims,
               double& checksum) {
        // Times the whole batch instead of each call, then divides by sims times grid points to
        // get nanoseconds per point; with 4000 simulations on 121 points the divisor is 484,000.
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t s = 0; s < sims; ++s) {
            // Clearing the flag makes calc_arr recompute instead of returning the array it already
            // holds, as a new simulation would.
            calc->set_calculated_flag(false);
            calc->calc_arr(grid);
            // One value per run, cycling through the points by s modulo the grid size, goes into
            // checksum so the results are used and printed.
            checksum += calc->current_path_arr()[s % grid.size()];
        }
        const auto stop = std::chrono::steady_clock::now();
        return std::chrono::duration<double, std::nano>(stop - start).count() /
               (double(sims) * grid.size());
    }

} // namespace

int main() {
    const std::size_t points = 121, sims = 4000;
    std::vector<double> times(points);
    for (std::size_t i = 0; i < points; ++i)
        times[i] = i / 12.0;
    // Only the 120 positive times i/12 are passed; the zero time at times[0] is left out of the
    // list.
    const QuantLib::DatedTimeGrid grid =
        QuantLib::class_util::build_timeGrid(QuantLib::Date(15, QuantLib::January, 2025),
                                             std::vector<double>(times.begin() + 1, times.end()));
    const PV a = randomSource("a", points, 1), b = randomSource("b", points, 2),
             c = randomSource("c", points, 3);
    using namespace scenariogenerator;

    // x1, x2 and x3 in the formula name the sources in the order a, b, c given to the formula
    // calculation, and wrappers is the same expression built from the overloaded operators.
    struct Case {
        std::string formula;
        PV wrappers;
    };
    // The max case has no operator form, so it is built from a binary function wrapper taking the
    // difference and a zero constant.
    const std::vector<Case> cases = {
        {"x1 * x2 + x3", a * b + c},
        {"(x1 - x2) * x3 + 0.5", (a - b) * c + 0.5},
        {"x1 / x2 - x3 * 2", a / b - c * 2.0},
        {"max(x1 - x2, 0) * x3",
         QuantLib::ext::make_shared<BinaryFunctionWrapperCalc>(
             "m", a - b, QuantLib::ext::make_shared<ConstantValueCalc>("zero", 0.0), "max") *
             c},
    };
    double checksum = 0.0;
    std::printf("%-26s %12s %12s %8s\n", "formula", "formula ns", "wrappers ns", "ratio");
    for (const Case& k : cases) {
        const PV formula = QuantLib::ext::make_shared<MathExprFunctionWrapperCalc>(
            "f", std::vector<PV>{a, b, c}, k.formula);
        // Each calculation is given the grid before any timing, so that setup stays outside run().
        formula->set_array(grid);
        k.wrappers->set_array(grid);
        // alternate the two so that both see the same load of a shared machine; keep the best
        double f = 1e300, w = 1e300;
        // The two are run alternately 25 times and each keeps its minimum; a printed ratio f / w
        // above 1 means the formula is slower.
        for (int rep = 0; rep < 25; ++rep) {
            f = std::min(f, run(formula, grid, sims, checksum));
            w = std::min(w, run(k.wrappers, grid, sims, checksum));
        }
        std::printf("%-26s %12.2f %12.2f %8.2f\n", k.formula.c_str(), f, w, f / w);
    }
    std::printf("(%zu points, %zu simulations per run, best of 25; checksum %g)\n", points, sims,
                checksum);
    return 0;
}
