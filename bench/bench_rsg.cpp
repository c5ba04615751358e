// Draw cost per value of every generator kind, through IRsgWrapper, against
// QuantLib's bare sequence generator of the same composition.
//
//   bench_rsg [dimension = 120] [sequences per timing = 200] [timings = 200]
//
// Many short timings, of which the best counts, keep the figures steady on a shared machine.
#include <qle/factories/rsgfactory.hpp>
#include <qle/math/randomnumbers/boxmullergaussianrsg.hpp>

#include <ql/experimental/math/polarstudenttrng.hpp>
#include <ql/math/distributions/normaldistribution.hpp>
#include <ql/math/distributions/poissondistribution.hpp>
#include <ql/math/randomnumbers/boxmullergaussianrng.hpp>
#include <ql/math/randomnumbers/centrallimitgaussianrng.hpp>
#include <ql/math/randomnumbers/faurersg.hpp>
#include <ql/math/randomnumbers/haltonrsg.hpp>
#include <ql/math/randomnumbers/inversecumulativersg.hpp>
#include <ql/math/randomnumbers/knuthuniformrng.hpp>
#include <ql/math/randomnumbers/lecuyeruniformrng.hpp>
#include <ql/math/randomnumbers/mt19937uniformrng.hpp>
#include <ql/math/randomnumbers/randomsequencegenerator.hpp>
#include <ql/math/randomnumbers/ranluxuniformrng.hpp>
#include <ql/math/randomnumbers/sobolrsg.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace QuantLib;
using scenariogenerator::RsgFactory;

namespace {

    // Each timing adds its sum here; a volatile store gives the draws an observable effect, so
    // they cannot be dropped as unused work.
    volatile double sink = 0.0;

    // ns per value of one timing of `draws` sequences
    double timeOnce(const std::function<double()>& drawOne, Size draws, Size dim) {
        double acc = 0.0;
        const auto t0 = std::chrono::steady_clock::now();
        for (Size i = 0; i < draws; ++i)
            acc += drawOne();
        const auto t1 = std::chrono::steady_clock::now();
        sink = sink + acc;
        // The result is nanoseconds per drawn value. For example, 200 sequences of dimension 120
        // taking 2.4 ms give 2.4e6 / 24000 = 100 ns.
        return std::chrono::duration<double, std::nano>(t1 - t0).count() / double(draws * dim);
    }

    // Summing reads every value of a sequence, so the whole sequence counts as used by the timing.
    double sum(const std::vector<Real>& v) {
        double s = 0.0;
        for (Real x : v)
            s += x;
        return s;
    }

    template <class G> std::function<double()> bare(const G& g) {
        // The generator is copied into a shared_ptr so the closure can call the non-const
        // nextSequence on its own state and stay copyable; the caller's generator is not advanced.
        auto p = std::make_shared<G>(g);
        return [p] { return sum(p->nextSequence().value); };
    }

    std::function<double()> wrapped(const QuantLib::ext::shared_ptr<IRsgWrapper>& g) {
        return [g] { return sum(g->nextSequence()); };
    }

    // Wrapper and bare timings alternate so that both see the same machine load; the
    // best of each is reported.
    void row(const std::string& name, const std::function<double()>& w,
             const std::function<double()>& b, Size draws, Size dim, int reps) {
        // Both minima start at 1e300 so that the first timing replaces them.
        double tw = 1e300, tb = 1e300;
        for (int r = 0; r < reps; ++r) {
            tw = std::min(tw, timeOnce(w, draws, dim));
            // An empty bare function marks a kind with no QuantLib counterpart. Only the wrapper
            // is then timed, and dashes are printed in place of the bare figures.
            if (b)
                tb = std::min(tb, timeOnce(b, draws, dim));
        }
        if (b)
            std::printf("%-44s %9.2f %9.2f %+8.1f%%\n", name.c_str(), tw, tb,
                        100.0 * (tw - tb) / tb);
        else
            std::printf("%-44s %9.2f %9s %9s\n", name.c_str(), tw, "-", "-");
        // Flushing shows each row as soon as it is measured, which matters in long runs.
        std::fflush(stdout);
    }

    // Every engine gets Uniform and InvNormal rows; the remaining kinds are timed only for
    // MersenneTwister, because of the early return below.
    template <class E> void pseudoRows(const std::string& e, Size dim, Size draws, int reps) {
        typedef RandomSequenceGenerator<E> Usg;
        const long d = long(dim);
        // Each wrapper is built by the factory with seed 42 and dimension d, the same seed the
        // bare generators use.
        auto w = [&](const char* t) {
            return wrapped(RsgFactory::rsg(100, d, 42, 0, false, "pseudo", e, t));
        };
        row(e + " Uniform", w("uniform"), bare(Usg(dim, E(42))), draws, dim, reps);
        row(e + " InvNormal", w("invnormal"),
            bare(InverseCumulativeRsg<Usg, InverseCumulativeNormal>(Usg(dim, E(42)))), draws, dim,
            reps);
        if (e != "MersenneTwister")
            return;
        row(e + " BoxMullerNormal", w("boxmullernormal"),
            bare(RandomSequenceGenerator<BoxMullerGaussianRng<E>>(dim,
                                                                  BoxMullerGaussianRng<E>(E(42)))),
            draws, dim, reps);
        row(e + " CentralLimitNormal", w("centrallimitnormal"),
            bare(RandomSequenceGenerator<CLGaussianRng<E>>(dim, CLGaussianRng<E>(E(42)))), draws,
            dim, reps);
        // The kind string "possion" is passed to the factory exactly as written. The bare side
        // inverts a Poisson distribution with mean 1.0.
        row(e + " Possion", w("possion"),
            bare(InverseCumulativeRsg<Usg, InverseCumulativePoisson>(
                Usg(dim, E(42)), InverseCumulativePoisson(1.0))),
            draws, dim, reps);
        // The bare side is QuantLib's polar Student t generator with 2.0 degrees of freedom.
        row(e + " StudentT", w("studentt"),
            bare(
                RandomSequenceGenerator<PolarStudentTRng<E>>(dim, PolarStudentTRng<E>(2.0, E(42)))),
            draws, dim, reps);
        // Mean-matched rows pass true as the fifth argument, and draws × reps (40000 with the
        // defaults) where the other rows pass 100. The bare side stays the plain generator, so the
        // overhead column includes whatever mean matching adds.
        row(e + " InvNormal mean-matched",
            wrapped(RsgFactory::rsg(long(draws * reps), d, 42, 0, true, "pseudo", e, "invnormal")),
            bare(InverseCumulativeRsg<Usg, InverseCumulativeNormal>(Usg(dim, E(42)))), draws, dim,
            reps);
        row(e + " BoxMullerNormal mean-matched",
            wrapped(RsgFactory::rsg(long(draws * reps), d, 42, 0, true, "pseudo", e,
                                    "boxmullernormal")),
            bare(RandomSequenceGenerator<BoxMullerGaussianRng<E>>(dim,
                                                                  BoxMullerGaussianRng<E>(E(42)))),
            draws, dim, reps);
    }

} // namespace

int main(int argc, char** argv) {
    // std::atol and std::atoi give 0 for a non-numeric argument.
    const Size dim = argc > 1 ? Size(std::atol(argv[1])) : 120;
    const Size draws = argc > 2 ? Size(std::atol(argv[2])) : 200;
    const int reps = argc > 3 ? std::atoi(argv[3]) : 200;
    std::printf("dimension %zu, %zu sequences, best of %d\n", dim, draws, reps);
    std::printf("%-44s %9s %9s %9s\n", "kind", "wrapper", "bare QL", "overhead");
    std::printf("%-44s %9s %9s\n", "", "ns/value", "ns/value");
    pseudoRows<MersenneTwisterUniformRng>("MersenneTwister", dim, draws, reps);
    pseudoRows<KnuthUniformRng>("Knuth", dim, draws, reps);
    pseudoRows<Ranlux3UniformRng>("Ranlux3", dim, draws, reps);
    pseudoRows<Ranlux4UniformRng>("Ranlux4", dim, draws, reps);
    pseudoRows<LecuyerUniformRng>("Lecuyer", dim, draws, reps);

    const long d = long(dim);
    // Sobol sequences with QuantLib's Jaeckel direction integers and seed 42 on both sides.
    row("Sobol(Jaeckel) Uniform",
        wrapped(RsgFactory::rsg(100, d, 42, 0, false, "sobol", "jaeckel", "uniform")),
        bare(SobolRsg(dim, 42, SobolRsg::Jaeckel)), draws, dim, reps);
    row("Sobol(Jaeckel) InvNormal",
        wrapped(RsgFactory::rsg(100, d, 42, 0, false, "sobol", "jaeckel", "invnormal")),
        bare(InverseCumulativeRsg<SobolRsg, InverseCumulativeNormal>(
            SobolRsg(dim, 42, SobolRsg::Jaeckel))),
        draws, dim, reps);
    row("Sobol(Jaeckel) InvNormal mean-matched",
        wrapped(
            RsgFactory::rsg(long(draws * reps), d, 42, 0, true, "sobol", "jaeckel", "invnormal")),
        bare(InverseCumulativeRsg<SobolRsg, InverseCumulativeNormal>(
            SobolRsg(dim, 42, SobolRsg::Jaeckel))),
        draws, dim, reps);
    // HaltonRsg takes dimension, seed 42, a random start (true) and no random shift (false).
    row("Halton InvNormal",
        wrapped(RsgFactory::rsg(100, d, 42, 0, false, "halton", "", "invnormal")),
        bare(InverseCumulativeRsg<HaltonRsg, InverseCumulativeNormal>(
            HaltonRsg(dim, 42, true, false))),
        draws, dim, reps);
    // QuantLib's FaureRsg takes only the dimension, so the bare side has no seed.
    row("Faure InvNormal", wrapped(RsgFactory::rsg(100, d, 42, 0, false, "faure", "", "invnormal")),
        bare(InverseCumulativeRsg<FaureRsg, InverseCumulativeNormal>(FaureRsg(dim))), draws, dim,
        reps);
    // The Latin hypercube wrapper is built over a Mersenne Twister uniform wrapper; it has no bare
    // counterpart to compare against.
    auto base = RsgFactory::rsg(100, d, 42, 0, false, "pseudo", "mersennetwister", "uniform");
    row("LatinHS InvNormal over MT", wrapped(RsgFactory::latinhs_rsg(base, d, "invnormal")),
        nullptr, draws, dim, reps);
    // The external table holds draws rows of dim values, each 0.25.
    std::vector<std::vector<double>> table(draws, std::vector<double>(dim, 0.25));
    auto ext = RsgFactory::external_rsg(long(draws), d, table);
    // the table holds one timing's worth of rows: start over when it runs out
    auto used = std::make_shared<Size>(0);
    auto replay = [ext, used, draws] {
        // The post-increment counts the sequences already read. With draws = 200, calls 1 to 200
        // read rows 0 to 199. The 201st call sees 200, resets the generator, records itself as the
        // first read and reads row 0.
        if ((*used)++ == draws) {
            ext->reset();
            *used = 1;
        }
        return sum(ext->nextSequence());
    };
    row("External", replay, nullptr, draws, dim, reps);
    return 0;
}
