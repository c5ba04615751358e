// Test support for short-rate models: sample moments of simulated columns.
#ifndef kestrova_tests_cpp_shortratemodels_shortratemodelsupport_hpp
#define kestrova_tests_cpp_shortratemodels_shortratemodelsupport_hpp

// Simulation helpers shared by the short-rate model tests.

#include <ql/math/array.hpp>
#include <ql/math/randomnumbers/boxmullergaussianrng.hpp>
#include <ql/math/randomnumbers/mt19937uniformrng.hpp>
#include <ql/methods/montecarlo/multipath.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/process/model/processmodel.hpp>

#include <cmath>
#include <vector>

namespace kestrova_test {

    //! sets the model on the grid, as the generator does
    inline void prepare(scenariogenerator::ProcessModel& m, const QuantLib::DatedTimeGrid& grid) {
        std::vector<QuantLib::ext::shared_ptr<QuantLib::StochasticProcess>> processes;
        m.process_list(processes, 0, 0);
        m.set_timeGrid(grid);
        m.set_array(grid);
    }

    /*! Runs n simulations with Mersenne-Twister normals (factors blocks of draws per
        simulation) and hands every one to \p visit(model) after its evolve_all. */
    template <class Visit>
    void simulate(const scenariogenerator::ProcessModel& m, const QuantLib::DatedTimeGrid& grid,
                  QuantLib::Size n, unsigned long seed, Visit visit) {
        QuantLib::BoxMullerGaussianRng<QuantLib::MersenneTwisterUniformRng> rng(
            (QuantLib::MersenneTwisterUniformRng(seed)));
        std::vector<double> draws(m.factors() * (grid.size() - 1));
        QuantLib::MultiPath multipath(1, grid);
        for (QuantLib::Size p = 0; p < n; ++p) {
            for (double& z : draws)
                z = rng.next().value;
            m.evolve_all(grid, draws, 1, multipath);
            visit();
        }
    }

    //! running mean and variance of a sample
    struct Moments {
        double sum = 0.0, sum2 = 0.0;
        QuantLib::Size n = 0;
        void add(double x) {
            sum += x;
            sum2 += x * x;
            ++n;
        }
        double mean() const { return sum / n; }
        double variance() const { return sum2 / n - mean() * mean(); }
        //! standard error of the mean
        double error() const { return std::sqrt(variance() / n); }
    };

} // namespace kestrova_test

#endif
