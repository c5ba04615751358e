/*
 * Builds random sequence generators wrapped as IRsgWrapper from a random type (pseudo, Sobol,
 * Halton, Faure), a sub type and a transform. The string overload of rsg parses the names; the
 * enum overload checks arguments and dispatches to _pseudo_rsg, _sobol_rsg, _halton_rsg or
 * _faure_rsg. Each of these resolves the seed once, then makes a builder lambda from seed to
 * generator that has already moved past skip sequences. The builder goes to wrapPlain, or, with
 * moment matching, to wrapMatched, which calls it again to estimate means and wraps the generator
 * in MeanMatchedRsg. latinhs_rsg and external_rsg instead wrap an existing generator or a caller's
 * 2-D array.
 */
#include <qle/factories/rsgfactory.hpp>

#include <cstdint>
#include <limits>
#include <ql/errors.hpp>
#include <ql/experimental/math/polarstudenttrng.hpp>
#include <ql/math/distributions/normaldistribution.hpp>
#include <ql/math/distributions/poissondistribution.hpp>
#include <ql/math/randomnumbers/centrallimitgaussianrng.hpp>
#include <ql/math/randomnumbers/faurersg.hpp>
#include <ql/math/randomnumbers/haltonrsg.hpp>
#include <ql/math/randomnumbers/knuthuniformrng.hpp>
#include <ql/math/randomnumbers/lecuyeruniformrng.hpp>
#include <ql/math/randomnumbers/mt19937uniformrng.hpp>
#include <ql/math/randomnumbers/primitivepolynomials.hpp>
#include <ql/math/randomnumbers/ranluxuniformrng.hpp>
#include <ql/math/randomnumbers/seedgenerator.hpp>
#include <ql/math/randomnumbers/sobolrsg.hpp>
#include <qle/math/randomnumbers/boxmullergaussianrsg.hpp>
#include <qle/math/randomnumbers/externalrsgwrapper.hpp>
#include <qle/math/randomnumbers/latinhsrsgwrapper.hpp>
#include <qle/math/randomnumbers/randomtraitparser.hpp>
#include <qle/math/randomnumbers/rsgmomentmatching.hpp>
#include <qle/math/randomnumbers/sequencegenerators.hpp>
#include <utility>

using namespace QuantLib;

namespace scenariogenerator {

    namespace {

        // Every factory function returns this shared handle to the wrapper interface.
        typedef QuantLib::ext::shared_ptr<IRsgWrapper> RsgPtr;

        // Messages shared by every transform that refuses moment matching or low-discrepancy
        // input.
        const char* const mmNotSupported = "Moment Matching is not supported";
        const char* const ldNotSupported = "low-discrepancy not supported";

        // Each _*_rsg runs this again, so calling one directly gets the same checks. sampleNum
        // must be at least 11, while a zero skip and a zero seed both pass.
        void checkArgs(long sampleNum, long dimension, long seed, long skip) {
            QL_REQUIRE(sampleNum > 10, "sampleNum must be bigger than 10");
            QL_REQUIRE(dimension > 0, "dimension must be strict positive");
            QL_REQUIRE(skip >= 0, "skip must be positive");
            QL_REQUIRE(seed >= 0, "seed must be positive");
            // checked before anything of that size is allocated
            QL_REQUIRE(dimension <= RsgFactory::maxDimension,
                       "dimension " << dimension << " exceeds the largest supported, "
                                    << RsgFactory::maxDimension);
        }

        // QuantLib engines take seed 0 as "pick one from the clock"; drawing it here,
        // once, lets the generator report the seed that was actually used. The result file
        // records the seed in a signed 32-bit field: the drawn one must fit it.
        long effectiveSeed(long seed) {
            // A nonzero seed passes through unchanged.
            if (seed != 0)
                return seed;
            // Masking to 31 bits keeps the value inside a signed 32-bit field. A drawn zero would
            // mean "clock" again, so the loop redraws until it is nonzero; for example 0x80000000
            // masks to 0 and is drawn again.
            unsigned long s = 0;
            while (s == 0)
                s = SeedGenerator::instance().get() & 0x7FFFFFFFUL;
            return static_cast<long>(s);
        }

        template <class Build>
        RsgPtr wrapPlain(const std::string& type, const Build& build, long seed, long skip,
                         long sampleNum, RandomTransformType t) {
            // The seed is nonnegative after checkArgs, so the unsigned cast keeps its value.
            auto g = build(static_cast<unsigned long>(seed));
            typedef decltype(g) G;
            // false records that the draws are not moment matched; the wrapper also keeps type,
            // seed, skip and sampleNum.
            return RsgPtr(new RsgWrapper<G>(type, g, seed, skip, sampleNum, false, t));
        }

        template <class Build>
        RsgPtr wrapMatched(const std::string& type, const Build& build, long seed, long skip,
                           long sampleNum, RandomTransformType t) {
            // g is built by value, so the separate build with the same seed and sampleNum inside
            // momentMatching_rsg_for_parallel leaves g at its start.
            auto g = build(static_cast<unsigned long>(seed));
            typedef decltype(g) G;
            std::vector<Real> mean = RsgMomentMatching::momentMatching_rsg_for_parallel(
                build, static_cast<unsigned long>(seed), static_cast<Size>(sampleNum), 1);
            // The estimated means move into MeanMatchedRsg, and true records that moment matching
            // is on.
            return RsgPtr(new RsgWrapper<MeanMatchedRsg<G>>(
                type, MeanMatchedRsg<G>(g, std::move(mean)), seed, skip, sampleNum, true, t));
        }

        template <class Build>
        RsgPtr wrap(const std::string& type, const Build& build, long seed, long skip,
                    long sampleNum, bool mm, RandomTransformType t) {
            // Only the transforms that route through wrap accept moment matching; the others call
            // wrapPlain after refusing mm.
            return mm ? wrapMatched(type, build, seed, skip, sampleNum, t)
                      : wrapPlain(type, build, seed, skip, sampleNum, t);
        }

        template <class E>
        RsgPtr pseudoRsg(const std::string& type, long sampleNum, Size dim, long seed, long skip,
                         bool mm, RandomTransformType t) {
            // Draws dim uniforms from engine E per sample; the other transforms are built over
            // this or over E directly.
            typedef RngSequence<E> USG;
            switch (t) {
            case Uniform: {
                QL_REQUIRE(!mm, mmNotSupported);
                // Each builder captures dim and skip by value and discards skip whole sequences
                // after construction. A rebuilt generator is therefore at the same position as the
                // first.
                auto build = [dim, skip](unsigned long s) {
                    USG g(dim, E(s));
                    discardSequences(g, static_cast<Size>(skip));
                    return g;
                };
                return wrapPlain(type, build, seed, skip, sampleNum, t);
            }
            case BoxMullerNormal: {
                auto build = [dim, skip](unsigned long s) {
                    BoxMullerGaussianRsg<E> g(dim, E(s));
                    discardSequences(g, static_cast<Size>(skip));
                    return g;
                };
                return wrap(type, build, seed, skip, sampleNum, mm, t);
            }
            case CentralLimitNormal: {
                QL_REQUIRE(!mm, mmNotSupported);
                auto build = [dim, skip](unsigned long s) {
                    RngSequence<CLGaussianRng<E>> g(dim, CLGaussianRng<E>(E(s)));
                    discardSequences(g, static_cast<Size>(skip));
                    return g;
                };
                return wrapPlain(type, build, seed, skip, sampleNum, t);
            }
            case InvNormal: {
                auto build = [dim, skip](unsigned long s) {
                    // Maps each uniform through the inverse normal CDF; moment matching is
                    // allowed.
                    InverseCumulativeSequence<USG, InverseCumulativeNormal> g(USG(dim, E(s)));
                    discardSequences(g, static_cast<Size>(skip));
                    return g;
                };
                return wrap(type, build, seed, skip, sampleNum, mm, t);
            }
            case Possion: {
                QL_REQUIRE(!mm, mmNotSupported);
                auto build = [dim, skip](unsigned long s) {
                    // Poisson draws by inverse CDF with mean fixed at 1.0.
                    InverseCumulativeSequence<USG, InverseCumulativePoisson> g(
                        USG(dim, E(s)), InverseCumulativePoisson(1.0));
                    discardSequences(g, static_cast<Size>(skip));
                    return g;
                };
                return wrapPlain(type, build, seed, skip, sampleNum, t);
            }
            case StudentT: {
                QL_REQUIRE(!mm, mmNotSupported);
                auto build = [dim, skip](unsigned long s) {
                    // Student-t draws with 2.0 degrees of freedom from the polar method.
                    RngSequence<PolarStudentTRng<E>> g(dim, PolarStudentTRng<E>(2.0, E(s)));
                    discardSequences(g, static_cast<Size>(skip));
                    return g;
                };
                return wrapPlain(type, build, seed, skip, sampleNum, t);
            }
            default:
                // An unhandled transform fails with its integer value.
                QL_FAIL("unknown randomTransformType : " << int(t));
            }
        }

        // The transforms a low-discrepancy sequence supports, over a builder of the
        // raw sequence positioned after the skip.
        template <class LdBuild>
        RsgPtr lowDiscrepancyRsg(const std::string& type, const LdBuild& ld, long sampleNum,
                                 long seed, long skip, bool mm, RandomTransformType t) {
            // Only Uniform, InvNormal and Possion are offered over a low-discrepancy sequence.
            // InvNormal alone may be moment matched.
            switch (t) {
            case Uniform:
                QL_REQUIRE(!mm, mmNotSupported);
                return wrapPlain(type, ld, seed, skip, sampleNum, t);
            case InvNormal: {
                // ld is captured by reference; build is only called during this function, while ld
                // is still alive in the caller.
                auto build = [&ld](unsigned long s) {
                    auto u = ld(s);
                    return InverseCumulativeSequence<decltype(u), InverseCumulativeNormal>(u);
                };
                return wrap(type, build, seed, skip, sampleNum, mm, t);
            }
            case Possion: {
                QL_REQUIRE(!mm, mmNotSupported);
                auto build = [&ld](unsigned long s) {
                    auto u = ld(s);
                    return InverseCumulativeSequence<decltype(u), InverseCumulativePoisson>(
                        u, InverseCumulativePoisson(1.0));
                };
                return wrapPlain(type, build, seed, skip, sampleNum, t);
            }
            // These transforms fail for every low-discrepancy type.
            case BoxMullerNormal:
            case CentralLimitNormal:
            case StudentT:
                QL_FAIL(ldNotSupported);
            default:
                QL_FAIL("unknown randomTransformType : " << int(t));
            }
        }

    } // namespace

    RsgPtr RsgFactory::rsg(long sampleNum, long dimension, long seed, long skip,
                           bool isMomentMatching, const std::string& randomType,
                           const std::string& subType, const std::string& randomTransformType) {
        // The names are parsed before checkArgs runs, so a bad name fails before any argument
        // error.
        const RandomType rt = RandomTraitParser::random_parse(randomType);
        const RandomTransformType tt = RandomTraitParser::transform_parse(randomTransformType);
        return rsg(sampleNum, dimension, seed, skip, isMomentMatching, rt, subType, tt);
    }

    RsgPtr RsgFactory::rsg(long sampleNum, long dimension, long seed, long skip,
                           bool isMomentMatching, RandomType randomType, const std::string& subType,
                           RandomTransformType randomTransformType) {
        checkArgs(sampleNum, dimension, seed, skip);
        // Switching on the integer lets value 4 reach the Pseudo branch even though it is no named
        // value.
        switch (static_cast<int>(randomType)) {
        case Pseudo:
        case 4: // legacy alias of Pseudo
            return _pseudo_rsg(sampleNum, dimension, seed, skip, isMomentMatching, subType,
                               randomTransformType);
        case Sobol:
            return _sobol_rsg(sampleNum, dimension, seed, skip, isMomentMatching, subType,
                              randomTransformType);
        case Halton:
            return _halton_rsg(sampleNum, dimension, seed, skip, isMomentMatching, subType,
                               randomTransformType);
        case Faure:
            return _faure_rsg(sampleNum, dimension, seed, skip, isMomentMatching, subType,
                              randomTransformType);
        default:
            QL_FAIL("unknown randomType : " << static_cast<int>(randomType));
        }
    }

    RsgPtr RsgFactory::_pseudo_rsg(long sampleNum, long dimension, long seed, long skip,
                                   bool isMomentMatching, const std::string& subType,
                                   RandomTransformType t) {
        checkArgs(sampleNum, dimension, seed, skip);
        // subType picks the uniform engine. The recorded type is crude_to_string of the parsed
        // value, not subType as given.
        const CrudeRandomType crude = RandomTraitParser::crude_parse(subType);
        const Size dim = static_cast<Size>(dimension);
        // The seed is resolved once, so every rebuild by the builder and the wrapper's record use
        // the same value.
        const long s = effectiveSeed(seed);
        const std::string type = RandomTraitParser::crude_to_string(crude);
        switch (crude) {
        case MersenneTwister:
            return pseudoRsg<MersenneTwisterUniformRng>(type, sampleNum, dim, s, skip,
                                                        isMomentMatching, t);
        case Knuth:
            return pseudoRsg<KnuthUniformRng>(type, sampleNum, dim, s, skip, isMomentMatching, t);
        case Ranlux3:
            return pseudoRsg<Ranlux3UniformRng>(type, sampleNum, dim, s, skip, isMomentMatching, t);
        case Ranlux4:
            return pseudoRsg<Ranlux4UniformRng>(type, sampleNum, dim, s, skip, isMomentMatching, t);
        case Lecuyer:
            return pseudoRsg<LecuyerUniformRng>(type, sampleNum, dim, s, skip, isMomentMatching, t);
        default:
            QL_FAIL("unknown subType : " << static_cast<int>(crude));
        }
    }

    RsgPtr RsgFactory::_sobol_rsg(long sampleNum, long dimension, long seed, long skip,
                                  bool isMomentMatching, const std::string& subType,
                                  RandomTransformType t) {
        checkArgs(sampleNum, dimension, seed, skip);
        // subType selects the Sobol direction integers.
        const SobolRsg::DirectionIntegers di = SobolDirectionIntegersParser::parse(subType);
        // SobolRsg allocates its direction integers before it checks this
        QL_REQUIRE(dimension <= PPMT_MAX_DIM,
                   "dimensionality " << dimension << " exceeds the number of available "
                                     << "primitive polynomials modulo two (" << PPMT_MAX_DIM
                                     << ")");
        // SobolRsg::skipTo takes a 32-bit count; a larger one would wrap silently.
        QL_REQUIRE(skip <= static_cast<long>(std::numeric_limits<std::uint_least32_t>::max()),
                   "skip must be less than 2^32 for sobol - " << skip);
        const Size dim = static_cast<Size>(dimension);
        const long s = effectiveSeed(seed);
        // skipTo jumps straight to position skip, and only when skip is positive. The sequence
        // wrapper is also given the skip count.
        auto ld = [dim, skip, di](unsigned long sd) {
            SobolRsg g(dim, sd, di);
            if (skip > 0)
                g.skipTo(static_cast<std::uint_least32_t>(skip));
            return LowDiscrepancySequence<SobolRsg>(g, static_cast<Size>(skip));
        };
        return lowDiscrepancyRsg("Sobol", ld, sampleNum, s, skip, isMomentMatching, t);
    }

    RsgPtr RsgFactory::_halton_rsg(long sampleNum, long dimension, long seed, long skip,
                                   bool isMomentMatching, const std::string&,
                                   RandomTransformType t) {
        checkArgs(sampleNum, dimension, seed, skip);
        const Size dim = static_cast<Size>(dimension);
        const long s = effectiveSeed(seed);
        // HaltonRsg with random start on and random shift off, so the seed sets the starting
        // point.
        auto ld = [dim, skip](unsigned long sd) {
            LowDiscrepancySequence<HaltonRsg> g(HaltonRsg(dim, sd, true, false));
            discardSequences(g, static_cast<Size>(skip));
            return g;
        };
        return lowDiscrepancyRsg("Halton", ld, sampleNum, s, skip, isMomentMatching, t);
    }

    RsgPtr RsgFactory::_faure_rsg(long sampleNum, long dimension, long seed, long skip,
                                  bool isMomentMatching, const std::string&,
                                  RandomTransformType t) {
        checkArgs(sampleNum, dimension, seed, skip);
        const Size dim = static_cast<Size>(dimension);
        // the Faure sequence takes no seed: the given one is only recorded
        auto ld = [dim, skip](unsigned long) {
            // The extra parentheses stop the line from being parsed as a function declaration.
            LowDiscrepancySequence<FaureRsg> g((FaureRsg(dim)));
            discardSequences(g, static_cast<Size>(skip));
            return g;
        };
        // The raw seed is passed, not effectiveSeed's, so a zero seed is recorded as zero.
        return lowDiscrepancyRsg("Faure", ld, sampleNum, seed, skip, isMomentMatching, t);
    }

    RsgPtr RsgFactory::latinhs_rsg(const RsgPtr& baseRsg, long dimension,
                                   const std::string& randomTransformType) {
        // The transform name is parsed before the null check, so a bad name fails first.
        const RandomTransformType t = RandomTraitParser::transform_parse(randomTransformType);
        QL_REQUIRE(baseRsg, "baseRsg is null");
        QL_REQUIRE(dimension <= maxDimension,
                   "dimension " << dimension << " exceeds the largest supported, " << maxDimension);
        // The LHS dimension may not be smaller than the base generator's.
        QL_REQUIRE(dimension >= baseRsg->dimension(),
                   "LHS dimension must be larger than baseRsg dimension");
        // Equal dimensions take the Type1 wrapper; a larger dimension takes Type2.
        if (dimension == baseRsg->dimension())
            return RsgPtr(new RsgLatinHsWrapper_Type1(baseRsg, dimension, t));
        return RsgPtr(new RsgLatinHsWrapper_Type2(baseRsg, dimension, t));
    }

    RsgPtr RsgFactory::external_rsg(long sampleNum, long dimension,
                                    const std::vector<std::vector<double>>& arr2d) {
        // Every row must hold at least dimension values, and longer rows are allowed. sampleNum is
        // not compared with the row count here.
        QL_REQUIRE(!arr2d.empty(), "arr2d size must be positive");
        for (Size i = 0; i < arr2d.size(); ++i)
            QL_REQUIRE(static_cast<long>(arr2d[i].size()) >= dimension,
                       "arr2d[" << i << "] size must be greater than or equal to dimension("
                                << dimension << ")");
        return RsgPtr(new ExternalRsgWrapper_2d(sampleNum, dimension, arr2d));
    }

} // namespace scenariogenerator
