// Generation of two correlated GBM models on a monthly ten-year grid with Sobol draws, timed
// in-process against a hand-fused loop that does the same work: the same draws, correlation,
// steps, bytes and CRC written (the two files are compared byte for byte).
//
//   bench_generator time [scenarios...]   timing (default 10000 100000)
//   bench_generator mem N [mm]            one run of N scenarios, then the peak resident size
#include <qle/factories/rsgfactory.hpp>
#include <qle/math/randomnumbers/randomtraitparser.hpp>
#include <qle/resultfile/scenarioresultwriter.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/evolver/esgmodel.hpp>
#include <sg/evolver/evolverbase.hpp>
#include <sg/evolver/evolverfactory.hpp>
#include <sg/process/model/processmodelfactory.hpp>

#include <ql/settings.hpp>
#include <ql/termstructures/volatility/equityfx/blackconstantvol.hpp>
#include <ql/termstructures/yield/flatforward.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ql/shared_ptr.hpp>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace QuantLib;
using namespace scenariogenerator;

namespace {

    // Both the library run and the fused loop build their curves, vols and starting values from
    // these same constants.
    const Date ref(15, January, 2025);
    const Real rho = 0.5, r = 0.03, q1 = 0.01, q2 = 0.0, vol1 = 0.2, vol2 = 0.3;
    const Real x01 = 100.0, x02 = 50.0;

    QuantLib::ext::shared_ptr<YieldTermStructure> flat(Real rate) {
        return QuantLib::ext::make_shared<FlatForward>(ref, rate, Actual365Fixed(), Continuous);
    }
    QuantLib::ext::shared_ptr<BlackVolTermStructure> vol(Real v) {
        return QuantLib::ext::make_shared<BlackConstantVol>(ref, NullCalendar(), v,
                                                            Actual365Fixed());
    }
    // A 2x2 correlation with 1 on the diagonal and rho off it.
    Matrix corr() {
        Matrix m(2, 2, 1.0);
        m[0][1] = m[1][0] = rho;
        return m;
    }
    // One Sobol configuration for both sides; with dimension 2 * steps the two draw identical
    // sequences.
    QuantLib::ext::shared_ptr<IRsgWrapper> sobol(long n, long dim) {
        return RsgFactory::rsg(n, dim, 1, 0, false, "sobol", "jaeckel", "invnormal");
    }

    // The grid and the two GBM models are built once and reused by every run of both sides.
    struct Setup {
        DatedTimeGrid grid = TimeEqualGrid(ref, 10, 12);
        QuantLib::ext::shared_ptr<ProcessModel> m1 =
            ProcessModelFactory::gbm("EQ1", x01, flat(r), flat(q1), vol(vol1));
        QuantLib::ext::shared_ptr<ProcessModel> m2 =
            ProcessModelFactory::gbm("EQ2", x02, flat(r), flat(q2), vol(vol2));
    };

    // The evolver and its Sobol sequence are built before t0, so only generate() is timed; mm is
    // passed as the generator's last argument (the moment-matched run in mem mode).
    double library(const Setup& s, long n, const std::string& file, bool mm = false) {
        auto evolver = EvolverFactory::scenario_generator2(
            {s.m1, s.m2}, {}, corr(), s.grid, sobol(n, long(2 * (s.grid.size() - 1))), file, mm);
        const auto t0 = std::chrono::steady_clock::now();
        evolver->generate();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }

    // The same generation written out by hand: one loop, constants hoisted, no virtual calls.
    double fused(const Setup& s, long n, const std::string& file) {
        const DatedTimeGrid& grid = s.grid;
        const Size T = grid.size(), steps = T - 1;
        auto rsg = sobol(n, long(2 * steps));
        // Unlike library(), the clock starts before the Cholesky factor and the per-step
        // constants, so the fused time includes its setup.
        const auto t0 = std::chrono::steady_clock::now();

        // The Cholesky factor comes from EsgModel so it is the one the generator uses.
        const Matrix l = EsgModel({s.m1, s.m2}, corr(), false).cholesky_correlation();
        // per-step constants, computed exactly as a step computes them
        std::vector<Real> a1(steps), b1(steps), a2(steps), b2(steps);
        auto rf = flat(r), d1 = flat(q1), d2 = flat(q2);
        for (Size i = 0; i < steps; ++i) {
            // The drift uses the instantaneous forward at the step's end time t; with 3% rates, a
            // 1% dividend and 0.2 vol, mu1 = 0.03 - 0.01 - 0.02 = 0, while mu2 = 0.03 - 0 - 0.045
            // = -0.015, so a2 is about -0.00125 on a monthly step.
            const Time t = grid[i + 1], dt = grid.dt(i);
            const Real fr = rf->forwardRate(t, t, Continuous, NoFrequency, true).rate();
            const Real mu1 = fr - d1->forwardRate(t, t, Continuous, NoFrequency, true).rate() -
                             0.5 * vol1 * vol1;
            const Real mu2 = fr - d2->forwardRate(t, t, Continuous, NoFrequency, true).rate() -
                             0.5 * vol2 * vol2;
            a1[i] = mu1 * dt;
            b1[i] = vol1 * std::sqrt(dt);
            a2[i] = mu2 * dt;
            b2[i] = vol2 * std::sqrt(dt);
        }

        // The random info is copied from the sequence itself so the header matches what the
        // generator writes, which the byte comparison in main needs.
        ScenarioRandomInfo info;
        info.type = rsg->type();
        info.subtype = RandomTraitParser::transform_to_string(rsg->randomTransformType());
        info.seed = rsg->seed();
        info.skip = rsg->skip();
        info.sampleNum = rsg->sampleNum();
        ScenarioResultWriter writer(file, {{"EQ1", "GBM", "", ""}, {"EQ2", "GBM", "", ""}}, info,
                                    grid, false, "", {});
        writer.write_template();
        // The returned fp is what write_data appends to and what end_write_data finishes.
        npy_info data = writer.write_data_start();
        std::vector<Real> p1(T), p2(T), acc1(T, 0.0), acc2(T, 0.0);
        // The first asset takes its draws unchanged and the second mixes both blocks with row 1 of
        // the lower factor; for rho 0.5 that is l10 = 0.5 and l11 = sqrt(0.75), about 0.866.
        const Real l10 = l[1][0], l11 = l[1][1];
        // In each sequence the first steps numbers go to the first asset and the next steps
        // numbers to the second.
        for (long k = 0; k < n; ++k) {
            const std::vector<Real> x = rsg->nextSequence();
            p1[0] = x01;
            p2[0] = x02;
            for (Size i = 0; i < steps; ++i) {
                const Real z1 = x[i];
                const Real z2 = l10 * x[i] + l11 * x[steps + i];
                // Log-normal step: the price is multiplied by exp(mu dt + vol sqrt(dt) z).
                p1[i + 1] = p1[i] * std::exp(a1[i] + b1[i] * z1);
                p2[i + 1] = p2[i] * std::exp(a2[i] + b2[i] * z2);
            }
            // Per scenario the first asset's T values are written, then the second's, giving a
            // scenario, asset, time layout.
            writer.write_data(p1.data(), T, data.fp);
            writer.write_data(p2.data(), T, data.fp);
            for (Size i = 0; i < T; ++i) {
                acc1[i] += p1[i];
                acc2[i] += p2[i];
            }
        }
        writer.end_write_data(data);
        // The records after the data, in this order, must match what the generator writes for main
        // to report the files identical.
        std::vector<Array> average(2, Array(T));
        for (Size i = 0; i < T; ++i) {
            average[0][i] = acc1[i] / n;
            average[1][i] = acc2[i] / n;
        }
        writer.write_singlepath_custom_data("average_data", average);
        writer.write_singlepath_custom_data(
            "analytic_data",
            std::vector<Array>{s.m1->analytic_path(grid), s.m2->analytic_path(grid)});
        writer.write_array2d_data("correlation", corr(), {2, 2});
        writer.write_array2d_data("correlation_chol", l, {2, 2});
        writer.write_input_json_data("input_json", "");
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }

    std::vector<char> bytesOf(const std::string& f) {
        std::ifstream in(f, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }

    long peakKb() {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return u.ru_maxrss;
    }

} // namespace

int main(int argc, char** argv) {
    Settings::instance().evaluationDate() = ref;
    // Any first argument other than fused or mem selects timing, and the scenario counts are read
    // from the second argument on.
    const std::string mode = argc > 1 ? argv[1] : "time";
    // KESTROVA_BENCH_DIR=/dev/shm takes the disk out of the comparison
    const char* base = std::getenv("KESTROVA_BENCH_DIR");
    // The process id in the directory name keeps concurrent runs from writing the same files.
    const std::string dir = std::string(base ? base : "/tmp") + "/kestrova_bench_generator_" +
                            std::to_string(::getpid());
    // The directory is made through the shell; if that fails, main returns 1 before any run.
    std::string cmd = "mkdir -p " + dir;
    if (std::system(cmd.c_str()) != 0)
        return 1;
    Setup s;
    int rc = 0;
    if (mode == "fused") {
        const long n = argc > 2 ? std::atol(argv[2]) : 10000;
        std::printf("fused %ld: %.3f s\n", n, fused(s, n, dir + "/fused.npz"));
    } else if (mode == "mem") {
        const long n = argc > 2 ? std::atol(argv[2]) : 10000;
        const bool mm = argc > 3 && std::string(argv[3]) == "mm";
        // The peak before the run is printed too, so the printout shows how much the run itself
        // added.
        const long before = peakKb();
        const double secs = library(s, n, dir + "/lib.npz", mm);
        std::printf("scenarios %8ld %s: %.2f s, peak RSS %ld kB (before the run %ld kB)\n", n,
                    mm ? "moment-matched" : "plain", secs, peakKb(), before);
    } else {
        std::vector<long> counts;
        for (int i = 2; i < argc; ++i)
            counts.push_back(std::atol(argv[i]));
        if (counts.empty())
            counts = {10000, 100000};
        std::printf("%10s %12s %12s %8s %s\n", "scenarios", "library s", "fused s", "ratio",
                    "files");
        for (long n : counts) {
            // Five repetitions per count, each side keeping its shortest time.
            double bestLib = 1e300, bestFused = 1e300;
            for (int rep = 0; rep < 5; ++rep) {
                // alternate the order so neither pays the other's writeback
                if (rep % 2 == 0) {
                    bestLib = std::min(bestLib, library(s, n, dir + "/lib.npz"));
                    bestFused = std::min(bestFused, fused(s, n, dir + "/fused.npz"));
                } else {
                    bestFused = std::min(bestFused, fused(s, n, dir + "/fused.npz"));
                    bestLib = std::min(bestLib, library(s, n, dir + "/lib.npz"));
                }
            }
            // Each repetition overwrites both files, so the comparison covers the files of the
            // last repetition; a difference makes main return 2.
            const bool same = bytesOf(dir + "/lib.npz") == bytesOf(dir + "/fused.npz");
            if (!same)
                rc = 2;
            std::printf("%10ld %12.3f %12.3f %8.2f %s\n", n, bestLib, bestFused,
                        bestLib / bestFused, same ? "identical" : "DIFFERENT");
        }
    }
    // The whole per-process directory is removed, whatever mode ran.
    cmd = "rm -rf " + dir;
    (void)std::system(cmd.c_str());
    return rc;
}
