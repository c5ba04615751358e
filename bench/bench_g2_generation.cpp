// G2 generation in C++, timed in one process: the generator (G2 model, 3Y spot rate, monthly
// ten-year grid, Sobol draws of two factors, result file) against a hand-fused loop of the same
// work (the same draws, the exact correlated two-factor step, the spot rate as
// -ln(A exp(-B_x x - B_y y)) / T, the bytes written with their CRC). The peak resident set
// after each size shows whether memory grows with the number of scenarios.
//
//     bench_g2_generation [samples ...]     (default 10000 100000)

#include <qle/factories/rsgfactory.hpp>
#include <qle/time/timegrid.hpp>
#include <qle/utilities/dataparsers.hpp>
#include <sg/calculations/ratecalcs.hpp>
#include <sg/evolver/evolverbase.hpp>
#include <sg/evolver/evolverfactory.hpp>
#include <sg/process/model/g2ext_model.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ql/math/matrix.hpp>
#include <ql/settings.hpp>
#include <ql/shared_ptr.hpp>
#include <ql/termstructures/yield/zerocurve.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <string>
#include <sys/resource.h>
#include <vector>
#include <zlib.h>

using namespace QuantLib;
using namespace scenariogenerator;

namespace {

    // The 3-year maturity is shared by the generator's spot-rate calculation and the fused loop's
    // A, B and divisor, so both compute the same rate.
    const Real spotT = 3.0;

    // Returns the shortest of runs wall times in seconds, so a run slowed by other load on the
    // machine is not the one reported.
    template <class F> double best_of(int runs, F f) {
        double best = 1e300;
        for (int i = 0; i < runs; ++i) {
            auto start = std::chrono::steady_clock::now();
            f();
            std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
            best = std::min(best, d.count());
        }
        return best;
    }

    // ru_maxrss is the process's peak resident size so far, taken here as kilobytes; main divides
    // by 1024 to print MB.
    long peak_kb() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    }

    // Both sides get their draws from this one factory call with the same arguments, so with
    // dimension 2n they see the same sequences.
    QuantLib::ext::shared_ptr<IRsgWrapper> sobol(Size samples, Size dim) {
        return RsgFactory::rsg(long(samples), long(dim), 1, 0, false, "sobol", "jaeckel",
                               "invnormal");
    }

    // Everything the fused loop needs, taken from the same model once.
    struct Fused {
        // Per-step coefficients of the exact step (decays and the lower-triangular standard
        // deviations) and, per grid point, A and the two B factors of the spot rate.
        std::vector<Real> phi, dx, dy, sxx, syx, syy, A, Bx, By;
        unsigned long checksum = 0;

        void run(Size samples, const TimeGrid& grid, const std::string& file) {
            const Size n = grid.size() - 1;
            // Each sequence has 2n numbers: the first n drive x, and the second n are mixed with
            // them to drive y.
            QuantLib::ext::shared_ptr<IRsgWrapper> rsg = sobol(samples, 2 * n);
            std::FILE* fp = std::fopen(file.c_str(), "wb");
            // One scenario's row: grid.size() short rates, then grid.size() spot rates, written
            // and checksummed as one block.
            std::vector<double> row(2 * grid.size());
            uLong crc = crc32(0L, Z_NULL, 0);
            for (Size s = 0; s < samples; ++s) {
                const std::vector<Real> z = rsg->nextSequence();
                const Real* z1 = z.data();
                const Real* z2 = z.data() + n;
                Real x = 0.0, y = 0.0;
                double* rates = row.data();
                double* spots = row.data() + grid.size();
                // At time zero x and y are 0, so the exponential is 1 and the spot rate reduces to
                // -ln(A[0]) / T.
                rates[0] = phi[0];
                spots[0] = -std::log(A[0]) / spotT;
                for (Size i = 0; i < n; ++i) {
                    // y takes z1 through syx as well as its own z2 through syy, which correlates
                    // the two factors.
                    x = dx[i] * x + sxx[i] * z1[i];
                    y = dy[i] * y + syx[i] * z1[i] + syy[i] * z2[i];
                    rates[i + 1] = x + phi[i + 1] + y;
                    spots[i + 1] =
                        -std::log(A[i + 1] * std::exp(-Bx[i + 1] * x - By[i + 1] * y)) / spotT;
                }
                const Size bytes = row.size() * sizeof(double);
                // The CRC runs over exactly the bytes written and carries across all scenarios; it
                // lands in checksum once the file is closed.
                crc = crc32(crc, reinterpret_cast<const Bytef*>(row.data()), uInt(bytes));
                std::fwrite(row.data(), 1, bytes, fp);
            }
            std::fclose(fp);
            checksum = crc;
        }
    };

} // namespace

// atol gives 0 for a non-numeric argument, which then runs as a size of zero.
int main(int argc, char** argv) {
    std::vector<Size> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(Size(std::atol(argv[i])));
    if (sizes.empty())
        sizes = {10000, 100000};

    const Date today(15, January, 2025);
    Settings::instance().evaluationDate() = today;
    const std::vector<std::string> tenors = {"3M", "6M", "1Y",  "2Y",  "3Y",
                                             "5Y", "7Y", "10Y", "15Y", "20Y"};
    const std::vector<Rate> rates = {0.0310, 0.0305, 0.0298, 0.0295, 0.0301,
                                     0.0315, 0.0327, 0.0340, 0.0352, 0.0358};
    // The curve starts at today with the 3M rate, so it is flat from today to the first pillar.
    std::vector<Date> dates = {today};
    std::vector<Rate> zeros = {rates[0]};
    for (Size i = 0; i < tenors.size(); ++i) {
        dates.push_back(NullCalendar().advance(today, QuantLibExt::PeriodParser::parse(tenors[i])));
        zeros.push_back(rates[i]);
    }
    auto curve = QuantLib::ext::make_shared<ZeroCurve>(dates, zeros, Actual365Fixed(),
                                                       NullCalendar(), Linear(), Continuous);
    curve->enableExtrapolation();
    auto g2 =
        QuantLib::ext::make_shared<G2Ext_Model>("g2", "G2EXT", Handle<YieldTermStructure>(curve),
                                                0.1, 0.01, 0.3, 0.008, -0.6, std::vector<Date>());
    auto spot = QuantLib::ext::make_shared<SpotRateCalc>("spot3y", g2, spotT, Continuous);
    // Ten years at twelve steps a year.
    const DatedTimeGrid grid = TimeEqualGrid(today, 10, 12);

    // the fused loop's coefficients: the model's own exact-step coefficients and A, B
    g2->set_timeGrid(grid);
    Fused fused;
    // The coefficients are read after set_timeGrid so they belong to this grid.
    fused.phi = g2->phiGrid();
    fused.dx = g2->decayX();
    fused.dy = g2->decayY();
    fused.sxx = g2->stdXX();
    fused.syx = g2->stdYX();
    fused.syy = g2->stdYY();
    // Bx and By depend only on the maturity and the mean reversions, so they are equal at every
    // point; they are stored per point to be indexed like A.
    for (Size i = 0; i < grid.size(); ++i) {
        fused.A.push_back(g2->A(grid[i], grid[i] + spotT));
        fused.Bx.push_back(g2->B(g2->a(), spotT));
        fused.By.push_back(g2->B(g2->b(), spotT));
    }

    const std::string dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    std::printf("%9s  %12s  %12s  %9s  %14s\n", "scenarios", "generate s", "fused s", "fused/gen",
                "peak RSS MB");
    for (Size samples : sizes) {
        // Building the generator and its Sobol sequence is inside the timed lambda, as is the
        // fused loop's own Sobol setup.
        const double ours = best_of(3, [&] {
            QuantLib::ext::shared_ptr<IEvolverBase> g = EvolverFactory::scenario_generator2(
                {g2}, {spot}, Matrix(1, 1, 1.0), grid, sobol(samples, 2 * (grid.size() - 1)),
                dir + "/bench_g2_kestrova.npz", false);
            g->generate();
        });
        // The peak never decreases within the process, so for later sizes it also covers earlier
        // runs.
        const long peak = peak_kb();
        const double hand =
            best_of(3, [&] { fused.run(samples, grid, dir + "/bench_g2_fused.bin"); });
        // A fused/gen ratio below 1 means the hand-fused loop is faster; the CRC is the one from
        // the last fused run.
        std::printf("%9zu  %12.4f  %12.4f  %9.2f  %14.1f   (crc %08lx)\n", samples, ours, hand,
                    hand / ours, peak / 1024.0, fused.checksum);
    }
    std::remove((dir + "/bench_g2_kestrova.npz").c_str());
    std::remove((dir + "/bench_g2_fused.bin").c_str());
    return 0;
}
