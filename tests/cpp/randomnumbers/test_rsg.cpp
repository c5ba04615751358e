/*
 * Tests the random sequence generator factory and its name parsers with gtest. Each test builds
 * generators through RsgFactory::rsg, latinhs_rsg or external_rsg and reads them only through the
 * IRsgWrapper interface (type, dimension, seed, skip, nextSequence, reset, seek). It checks parser
 * round trips, exact error texts and bit-for-bit agreement with QuantLib's own generators. It also
 * checks sample moments, mean matching, seed drawing, Latin hypercube strata, replay of an
 * external table and seeking. Many checks rely on call order: a sequence drawn after reset or seek
 * must equal one drawn earlier from the same or a rebuilt generator.
 */
#include <qle/factories/rsgfactory.hpp>
#include <qle/math/randomnumbers/boxmullergaussianrsg.hpp>
#include <qle/math/randomnumbers/randomtraitparser.hpp>

#include <gtest/gtest.h>
#include <ql/experimental/math/polarstudenttrng.hpp>
#include <ql/math/distributions/normaldistribution.hpp>
#include <ql/math/distributions/poissondistribution.hpp>
#include <ql/math/randomnumbers/boxmullergaussianrng.hpp>
#include <ql/math/randomnumbers/centrallimitgaussianrng.hpp>
#include <ql/math/randomnumbers/faurersg.hpp>
#include <ql/math/randomnumbers/haltonrsg.hpp>
#include <ql/math/randomnumbers/inversecumulativersg.hpp>
#include <ql/math/randomnumbers/knuthuniformrng.hpp>
#include <ql/math/randomnumbers/mt19937uniformrng.hpp>
#include <ql/math/randomnumbers/randomsequencegenerator.hpp>
#include <ql/math/randomnumbers/sobolrsg.hpp>
#include <ql/settings.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testsupport.hpp"

using namespace QuantLib;
using scenariogenerator::RsgFactory;

using kestrova_test::errorOf;

namespace {

    // Test fixture: the SavedSettings member is built before and destroyed after each test body,
    // so whatever it saves covers the whole test.
    class RsgTest : public ::testing::Test {
      protected:
        SavedSettings saved_;
    };

    // All three factories return this shared pointer, so every generator under test is used only
    // through the IRsgWrapper interface.
    typedef QuantLib::ext::shared_ptr<IRsgWrapper> RsgPtr;

    // Calls nextSequence n times and keeps the rows in draw order, so g ends n sequences further
    // on; n = 0 returns an empty vector and leaves g unchanged.
    std::vector<std::vector<Real>> draw(const RsgPtr& g, Size n) {
        std::vector<std::vector<Real>> out;
        for (Size i = 0; i < n; ++i)
            out.push_back(g->nextSequence());
        return out;
    }

    // One generator configuration: random is the family name, sub is the engine or Sobol
    // direction-integer name (empty for halton and faure), mm asks for moment matching, and type
    // is the string type() must report (the engine name for pseudo, a fixed name otherwise).
    struct Kind {
        std::string random, sub, transform;
        bool mm;
        std::string type;
    };

    // every buildable combination of source and transform
    std::vector<Kind> allKinds() {
        // Builds 79 kinds: 5 engines times 8 (six plain transforms plus two mean-matched), 31
        // Sobol kinds and 8 Halton/Faure kinds.
        std::vector<Kind> k;
        const char* engines[] = {"MersenneTwister", "Knuth", "Ranlux3", "Ranlux4", "Lecuyer"};
        const char* pseudoTransforms[] = {"Uniform",   "BoxMullerNormal", "CentralLimitNormal",
                                          "InvNormal", "Possion",         "StudentT"};
        for (const char* e : engines) {
            for (const char* t : pseudoTransforms)
                k.push_back({"pseudo", e, t, false, e});
            // Moment matching is listed only for InvNormal and BoxMullerNormal, the two pseudo
            // transforms that FailuresCarryTheirMessages shows the factory accepts with it.
            k.push_back({"pseudo", e, "InvNormal", true, e});
            k.push_back({"pseudo", e, "BoxMullerNormal", true, e});
        }
        // Ten direction-integer names, each with three transforms, give 30 Sobol kinds; the single
        // mean-matched Sobol kind makes 31.
        const char* sobolDI[] = {"unit",     "jaeckel",  "sobollevitan", "sobollevitanlemieux",
                                 "joekuod5", "joekuod6", "joekuod7",     "kuo",
                                 "kuo2",     "kuo3"};
        // Low-discrepancy families get only Uniform, InvNormal and Possion, because
        // BoxMullerNormal, CentralLimitNormal and StudentT throw "low-discrepancy not supported"
        // for them.
        for (const char* d : sobolDI)
            for (const char* t : {"Uniform", "InvNormal", "Possion"})
                k.push_back({"sobol", d, t, false, "Sobol"});
        k.push_back({"sobol", "jaeckel", "InvNormal", true, "Sobol"});
        for (const char* t : {"Uniform", "InvNormal", "Possion"}) {
            k.push_back({"halton", "", t, false, "Halton"});
            k.push_back({"faure", "", t, false, "Faure"});
        }
        k.push_back({"halton", "", "InvNormal", true, "Halton"});
        k.push_back({"faure", "", "InvNormal", true, "Faure"});
        return k;
    }

} // namespace

// Family, transform, engine and direction-integer names are parsed without regard to case, and
// "crude" parses to the same value as "pseudo".
TEST_F(RsgTest, ParsersAcceptAnyCaseAndPrintCanonicalNames) {
    EXPECT_EQ(RandomTraitParser::random_parse("sObOl"), Sobol);
    EXPECT_EQ(RandomTraitParser::random_parse("crude"), Pseudo);
    EXPECT_EQ(RandomTraitParser::random_parse("PSEUDO"), Pseudo);
    EXPECT_EQ(RandomTraitParser::random_parse("halton"), Halton);
    EXPECT_EQ(RandomTraitParser::random_parse("Faure"), Faure);
    const char* transforms[] = {"uniform",   "boxmullernormal", "centrallimitnormal",
                                "invnormal", "possion",         "studentt"};
    // Relies on the transform enum values running 0 to 5 in this array's order; the printed names
    // are lowercased only for comparison, since transform_to_string returns capitalised names.
    for (int i = 0; i < 6; ++i) {
        const RandomTransformType t = RandomTraitParser::transform_parse(transforms[i]);
        EXPECT_EQ(int(t), i);
        std::string lower = RandomTraitParser::transform_to_string(t);
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        EXPECT_EQ(lower, transforms[i]);
    }
    const char* crudes[] = {"MersenneTwister", "Knuth", "Ranlux3", "Ranlux4", "Lecuyer"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(int(RandomTraitParser::crude_parse(crudes[i])), i);
        EXPECT_EQ(RandomTraitParser::crude_to_string(i), crudes[i]);
    }
    // The integer overload maps 4 to "Pseudo" and an unmapped value such as 9 to "unknown";
    // External has no transform name and also prints "unknown".
    EXPECT_EQ(RandomTraitParser::random_to_string(4), "Pseudo");
    EXPECT_EQ(RandomTraitParser::random_to_string(9), "unknown");
    EXPECT_EQ(RandomTraitParser::transform_to_string(External), "unknown");
    EXPECT_EQ(SobolDirectionIntegersParser::parse("JoeKuoD7"), SobolRsg::JoeKuoD7);
    EXPECT_EQ(Convert::stringToSobolDI("kuo3"), SobolRsg::Kuo3);
    EXPECT_EQ(Convert::stringToSobolDI("SobolLevitanLemieux"), SobolRsg::SobolLevitanLemieux);
}

// Each failing call must produce exactly the listed text from errorOf, including the "available -
// ..." lists after the newline. rsg takes sampleNum, dimension, seed, skip, moment matching,
// family, sub and transform in that order, as the single-fault cases show.
TEST_F(RsgTest, FailuresCarryTheirMessages) {
    // Twelve rows of three values, used below with sampleNum 13 so that only the row-count check
    // fails.
    const std::vector<std::vector<Real>> table12(12, std::vector<Real>(3, 0.5));
    struct Case {
        std::function<void()> call;
        std::string message;
    };
    // Shown rules: sampleNum must exceed 10, dimension must be above 0, skip and seed must not be
    // negative, and moment matching is refused for every transform except invnormal and
    // boxmullernormal. A Sobol skip must stay below 2^32, so 5000000000 fails because it exceeds
    // 4294967296.
    const std::vector<Case> cases = {
        {[] { RandomTraitParser::random_parse("lattice"); },
         "unknown randomtype : lattice\navailable - pseudo, sobol, halton, faure"},
        {[] { RandomTraitParser::transform_parse("gamma"); },
         "unknown random transform type : gamma\navailable - uniform, boxmullernormal, "
         "centrallimitnormal, invnormal, possion, studentt"},
        {[] { RandomTraitParser::crude_parse("mt"); },
         "unknown psuedo randomtype : mt\navailable - mersennetwister, knuth, ranlux3, "
         "ranlux4, lecuyer"},
        {[] { SobolDirectionIntegersParser::parse("x"); },
         "unknown sobol directionInteger type : x\navailable - unit, jaeckel, sobollevitan, "
         "sobollevitanlemieux, joekuod5, joekuod6, joekuod7, kuo, kuo2, kuo3"},
        {[] { RsgFactory::rsg(10, 5, 1, 0, false, "pseudo", "knuth", "uniform"); },
         "sampleNum must be bigger than 10"},
        {[] { RsgFactory::rsg(11, 0, 1, 0, false, "pseudo", "knuth", "uniform"); },
         "dimension must be strict positive"},
        {[] { RsgFactory::rsg(11, 5, 1, -1, false, "pseudo", "knuth", "uniform"); },
         "skip must be positive"},
        {[] { RsgFactory::rsg(11, 5, -1, 0, false, "pseudo", "knuth", "uniform"); },
         "seed must be positive"},
        // checks run in order: sampleNum before dimension before skip before seed
        {[] { RsgFactory::rsg(5, -5, -1, -1, false, "pseudo", "knuth", "uniform"); },
         "sampleNum must be bigger than 10"},
        {[] { RsgFactory::rsg(11, 5, 1, 0, false, RandomType(7), "", Uniform); },
         "unknown randomType : 7"},
        {[] { RsgFactory::rsg(11, 5, 1, 0, false, "pseudo", "mt", "uniform"); },
         "unknown psuedo randomtype : mt\navailable - mersennetwister, knuth, ranlux3, "
         "ranlux4, lecuyer"},
        {[] { RsgFactory::rsg(11, 5, 1, 0, false, "sobol", "jk", "uniform"); },
         "unknown sobol directionInteger type : jk\navailable - unit, jaeckel, sobollevitan, "
         "sobollevitanlemieux, joekuod5, joekuod6, joekuod7, kuo, kuo2, kuo3"},
        {[] { RsgFactory::rsg(11, 5, 1, 0, true, "pseudo", "knuth", "uniform"); },
         "Moment Matching is not supported"},
        {[] { RsgFactory::rsg(11, 5, 1, 0, true, "pseudo", "knuth", "centrallimitnormal"); },
         "Moment Matching is not supported"},
        {[] { RsgFactory::rsg(11, 5, 1, 0, true, "pseudo", "knuth", "possion"); },
         "Moment Matching is not supported"},
        {[] { RsgFactory::rsg(11, 5, 1, 0, true, "pseudo", "knuth", "studentt"); },
         "Moment Matching is not supported"},
        {[] { RsgFactory::rsg(11, 5, 1, 0, true, "sobol", "jaeckel", "uniform"); },
         "Moment Matching is not supported"},
        {[] { RsgFactory::rsg(11, 5, 1, 0, true, "halton", "", "possion"); },
         "Moment Matching is not supported"},
        {[] { RsgFactory::rsg(11, 5, 1, 0, false, "sobol", "jaeckel", "boxmullernormal"); },
         "low-discrepancy not supported"},
        {[] { RsgFactory::rsg(11, 5, 1, 0, true, "halton", "", "centrallimitnormal"); },
         "low-discrepancy not supported"},
        {[] { RsgFactory::rsg(11, 5, 1, 0, false, "faure", "", "studentt"); },
         "low-discrepancy not supported"},
        {[] { RsgFactory::rsg(11, 5, 1, 0, false, Pseudo, "knuth", RandomTransformType(9)); },
         "unknown randomTransformType : 9"},
        {[] { RsgFactory::rsg(11, 5, 1, 5000000000L, false, "sobol", "jaeckel", "uniform"); },
         "skip must be less than 2^32 for sobol - 5000000000"},
        {[] { RsgFactory::external_rsg(12, 3, {}); }, "arr2d size must be positive"},
        {[] {
             // Row 0 has three values and passes; row 1 has only two, fewer than dimension 3, so
             // the error names index 1.
             RsgFactory::external_rsg(2, 3, {{1, 2, 3}, {1, 2}});
         },
         "arr2d[1] size must be greater than or equal to dimension(3)"},
        {[&] { RsgFactory::external_rsg(13, 3, table12); },
         "array size(12) must be same to sampleNum(13)"},
        {[] {
             // A row longer than the dimension fails with a different message from a short row, so
             // too-short and too-long rows are checked separately.
             RsgFactory::external_rsg(2, 2, {{1, 2}, {1, 2, 3}});
         },
         "array[1] size must be same to dimension(2)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.call), c.message);
    // sampleNum 11 is the smallest accepted
    EXPECT_NO_THROW(RsgFactory::rsg(11, 5, 1, 0, false, "pseudo", "knuth", "uniform"));
}

// For each of the 79 kinds: reported metadata, row size, finite values, identical replay after
// reset, and the meaning of skip. Each generator is built with sampleNum 50 and skip 0, and skip +
// 3 = 8 sequences are drawn.
TEST_F(RsgTest, EveryKindBuildsResetsAndSkips) {
    const long dim = 7, seed = 42, skip = 5;
    for (const Kind& k : allKinds()) {
        SCOPED_TRACE(k.random + "/" + k.sub + "/" + k.transform + (k.mm ? "/mm" : ""));
        // Skip is 0 here; the skipped variant is built separately below so its draws can be lined
        // up against these.
        RsgPtr g = RsgFactory::rsg(50, dim, seed, 0, k.mm, k.random, k.sub, k.transform);
        EXPECT_EQ(g->type(), k.type);
        EXPECT_EQ(g->dimension(), dim);
        EXPECT_EQ(g->sampleNum(), 50);
        EXPECT_EQ(g->skip(), 0);
        EXPECT_EQ(g->seed(), seed);
        EXPECT_EQ(g->isMomentMatching(), k.mm);
        // Compared as printed names, because the generator returns an enum while the kind holds a
        // string.
        EXPECT_EQ(RandomTraitParser::transform_to_string(g->randomTransformType()),
                  RandomTraitParser::transform_to_string(
                      RandomTraitParser::transform_parse(k.transform)));
        const auto first = draw(g, skip + 3);
        for (const auto& s : first) {
            ASSERT_EQ(s.size(), Size(dim));
            for (Real x : s)
                ASSERT_TRUE(std::isfinite(x));
        }
        // Possion with mean 1 yields small integers, so two seven-value rows can coincide by
        // chance.
        if (k.transform != "Possion") // discrete: equal draws are legitimate
            EXPECT_NE(first[0], first[1]);
        g->reset();
        EXPECT_EQ(draw(g, skip + 3), first);
        // Only unmatched kinds are compared, because a mean-matched generator subtracts a mean
        // taken over its own sample, and that sample changes when the start moves.
        if (!k.mm) {
            // skip k: the first sequence is the (k+1)-th of the unskipped generator
            RsgPtr s = RsgFactory::rsg(50, dim, seed, skip, false, k.random, k.sub, k.transform);
            EXPECT_EQ(s->skip(), skip);
            const auto afterSkip = draw(s, 3);
            // With skip 5 the three draws must equal first[5], first[6] and first[7] of the
            // unskipped generator.
            EXPECT_EQ(afterSkip, std::vector<std::vector<Real>>(first.begin() + skip, first.end()));
            s->reset();
            // Reset on a skipped generator returns to the skipped start, not to the unskipped
            // first sequence.
            EXPECT_EQ(s->nextSequence(), first[skip]);
        }
    }
}

// Each factory generator must match, exactly, the QuantLib generator built with the same engine,
// seed and dimension, so the factory adds no transform or reordering of its own.
TEST_F(RsgTest, SequencesMatchQuantLibsOwnGenerators) {
    const Size dim = 6;
    {
        RsgPtr g = RsgFactory::rsg(100, dim, 7, 0, false, "pseudo", "mersennetwister", "invnormal");
        InverseCumulativeRsg<RandomSequenceGenerator<MersenneTwisterUniformRng>,
                             InverseCumulativeNormal>
            ql(RandomSequenceGenerator<MersenneTwisterUniformRng>(dim,
                                                                  MersenneTwisterUniformRng(7)));
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(g->nextSequence(), ql.nextSequence().value);
    }
    {
        RsgPtr g = RsgFactory::rsg(100, dim, 7, 0, false, "pseudo", "knuth", "uniform");
        RandomSequenceGenerator<KnuthUniformRng> ql(dim, KnuthUniformRng(7));
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(g->nextSequence(), ql.nextSequence().value);
    }
    {
        // Sobol is checked at dimension 40 with seed 9 and JoeKuoD7 direction integers.
        RsgPtr g = RsgFactory::rsg(100, 40, 9, 0, false, "sobol", "joekuod7", "uniform");
        SobolRsg ql(40, 9, SobolRsg::JoeKuoD7);
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(g->nextSequence(), ql.nextSequence().value);
    }
    {
        RsgPtr g = RsgFactory::rsg(100, dim, 9, 0, false, "halton", "", "uniform");
        // The factory's Halton output equals HaltonRsg with seed 9, randomStart on and randomShift
        // off.
        HaltonRsg ql(dim, 9, true, false);
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(g->nextSequence(), ql.nextSequence().value);
    }
    typedef RandomSequenceGenerator<MersenneTwisterUniformRng> MtSeq;
    typedef MersenneTwisterUniformRng Mt;
    struct Case {
        RsgPtr ours;
        std::function<std::vector<Real>()> quantlib;
    };
    // Copies the generator into a shared_ptr so the std::function holding the lambda stays
    // copyable while keeping one generator state, which each call advances by one sequence.
    auto seq = [](auto g) {
        auto p = std::make_shared<decltype(g)>(g);
        return [p] { return p->nextSequence().value; };
    };
    // The QuantLib counterparts show the factory's fixed parameters: Student t with 2 degrees of
    // freedom, Poisson with mean 1, and Faure built without the seed 3.
    const std::vector<Case> cases = {
        {RsgFactory::rsg(100, dim, 3, 0, false, "pseudo", "mersennetwister", "centrallimitnormal"),
         seq(RandomSequenceGenerator<CLGaussianRng<Mt>>(dim, CLGaussianRng<Mt>(Mt(3))))},
        {RsgFactory::rsg(100, dim, 3, 0, false, "pseudo", "mersennetwister", "studentt"),
         seq(RandomSequenceGenerator<PolarStudentTRng<Mt>>(dim, PolarStudentTRng<Mt>(2.0, Mt(3))))},
        {RsgFactory::rsg(100, dim, 3, 0, false, "pseudo", "mersennetwister", "possion"),
         seq(InverseCumulativeRsg<MtSeq, InverseCumulativePoisson>(MtSeq(dim, Mt(3)),
                                                                   InverseCumulativePoisson(1.0)))},
        {RsgFactory::rsg(100, dim, 3, 0, false, "faure", "", "invnormal"),
         seq(InverseCumulativeRsg<FaureRsg, InverseCumulativeNormal>(FaureRsg(dim)))},
        {RsgFactory::rsg(100, dim, 3, 0, false, "sobol", "kuo2", "possion"),
         seq(InverseCumulativeRsg<SobolRsg, InverseCumulativePoisson>(
             SobolRsg(dim, 3, SobolRsg::Kuo2), InverseCumulativePoisson(1.0)))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ours->type() + "/" +
                     RandomTraitParser::transform_to_string(c.ours->randomTransformType()));
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(c.ours->nextSequence(), c.quantlib());
    }
}

// Each sequence uses ceil(dim/2) polar pairs. For dim 5 that is 3 pairs, giving 6 normals of which
// 5 are used, so the next sequence starts with a fresh pair.
TEST_F(RsgTest, BoxMullerIsThePolarMethodAndDropsTheLastOddValue) {
    // QuantLib's scalar Box-Muller generator uses the same polar draws pair by pair
    for (Size dim : {4, 5}) {
        SCOPED_TRACE(dim);
        RsgPtr g = RsgFactory::rsg(100, long(dim), 3, 0, false, "pseudo", "mersennetwister",
                                   "boxmullernormal");
        // The extra parentheses make this an object definition instead of a function declaration.
        BoxMullerGaussianRng<MersenneTwisterUniformRng> ql((MersenneTwisterUniformRng(3)));
        for (int s = 0; s < 50; ++s) {
            const std::vector<Real> x = g->nextSequence();
            ASSERT_EQ(x.size(), dim);
            for (Size i = 0; i < dim; ++i)
                ASSERT_EQ(x[i], ql.next().value);
            if (dim % 2 == 1)
                ql.next(); // the dropped second value of the last pair
        }
    }
}

// Mean tolerance is 5 standard errors over n*dim = 100000 values; for uniform that is
// 5*sqrt((1/12)/100000), about 0.0046. Variance must be within 5 percent.
TEST_F(RsgTest, TransformsHaveTheirMoments) {
    // sample mean and variance over all positions, within 5 standard errors
    struct Case {
        std::string random, transform;
        Real mean, variance;
    };
    const std::vector<Case> cases = {
        {"pseudo", "uniform", 0.5, 1.0 / 12.0},
        {"pseudo", "boxmullernormal", 0.0, 1.0},
        {"pseudo", "centrallimitnormal", 0.0, 1.0},
        {"pseudo", "invnormal", 0.0, 1.0},
        {"pseudo", "possion", 1.0, 1.0},
        {"sobol", "invnormal", 0.0, 1.0},
        {"halton", "possion", 1.0, 1.0},
        {"faure", "uniform", 0.5, 1.0 / 12.0},
    };
    const Size n = 20000, dim = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.random + "/" + c.transform);
        // Halton and Faure also receive "mersennetwister" as sub, and the build must still succeed
        // for them.
        const std::string sub = c.random == "sobol" ? "jaeckel" : "mersennetwister";
        RsgPtr g = RsgFactory::rsg(long(n), long(dim), 11, 0, false, c.random, sub, c.transform);
        Real sum = 0.0, sum2 = 0.0;
        for (Size j = 0; j < n; ++j)
            for (Real x : g->nextSequence()) {
                sum += x;
                sum2 += x * x;
            }
        // Population variance over all positions, computed as E[x^2] - m^2.
        const Real m = sum / (n * dim), v = sum2 / (n * dim) - m * m;
        EXPECT_NEAR(m, c.mean, 5.0 * std::sqrt(c.variance / (n * dim)));
        EXPECT_NEAR(v, c.variance, 0.05 * c.variance);
    }
    // Student t with 2 degrees of freedom: median 0, P(|T| < 1) = 1/sqrt(3)
    RsgPtr t = RsgFactory::rsg(long(n), long(dim), 11, 0, false, "pseudo", "lecuyer", "studentt");
    // Student t with 2 degrees of freedom has no finite variance, so proportions are tested. With
    // p about 0.577 the tolerance is 5*sqrt(p(1-p)/100000), about 0.0078.
    Size inside = 0, positive = 0;
    for (Size j = 0; j < n; ++j)
        for (Real x : t->nextSequence()) {
            inside += std::fabs(x) < 1.0;
            positive += x > 0.0;
        }
    const Real p = 1.0 / std::sqrt(3.0), total = Real(n * dim);
    EXPECT_NEAR(inside / total, p, 5.0 * std::sqrt(p * (1 - p) / total));
    EXPECT_NEAR(positive / total, 0.5, 5.0 * std::sqrt(0.25 / total));
}

// A mean-matched generator must give a per-coordinate sample mean of zero over its N sequences.
// Each value equals the raw value minus the raw per-coordinate mean over those same N sequences,
// and this holds after N draws and after reset too.
TEST_F(RsgTest, MeanMatchedSequencesAverageToZero) {
    struct Case {
        std::string random, sub, transform;
        long dim, skip;
    };
    const std::vector<Case> cases = {{"pseudo", "mersennetwister", "invnormal", 4, 0},
                                     {"pseudo", "ranlux3", "invnormal", 4, 3},
                                     {"pseudo", "knuth", "boxmullernormal", 5, 2},
                                     {"sobol", "kuo", "invnormal", 6, 7},
                                     {"halton", "", "invnormal", 3, 0}};
    // N serves as sampleNum and as the number of draws, so the zero-mean check covers exactly the
    // sample the mean is taken over.
    const long N = 257;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.random + "/" + c.sub + "/" + c.transform);
        RsgPtr mm = RsgFactory::rsg(N, c.dim, 5, c.skip, true, c.random, c.sub, c.transform);
        RsgPtr raw = RsgFactory::rsg(N, c.dim, 5, c.skip, false, c.random, c.sub, c.transform);
        std::vector<Real> sum(c.dim, 0.0), rawSum(c.dim, 0.0);
        for (long j = 0; j < N; ++j) {
            // Both generators share seed and skip, so z is the unmatched value at the same
            // position as x.
            const std::vector<Real> x = mm->nextSequence(), z = raw->nextSequence();
            ASSERT_EQ(x.size(), Size(c.dim));
            for (long i = 0; i < c.dim; ++i) {
                sum[i] += x[i];
                rawSum[i] += z[i];
            }
        }
        for (long i = 0; i < c.dim; ++i)
            EXPECT_NEAR(sum[i] / N, 0.0, 1e-13);
        // beyond N the same mean vector still shifts the unmatched values
        const std::vector<Real> x = mm->nextSequence(), z = raw->nextSequence();
        for (long i = 0; i < c.dim; ++i)
            EXPECT_NEAR(x[i], z[i] - rawSum[i] / N, 1e-13);
        mm->reset();
        raw->reset();
        const std::vector<Real> x0 = mm->nextSequence(), z0 = raw->nextSequence();
        for (long i = 0; i < c.dim; ++i)
            EXPECT_NEAR(x0[i], z0[i] - rawSum[i] / N, 1e-13);
    }
}

// With seed 0 the factory draws its own seed, reports it through seed() as a positive value, and
// gives two builds different seeds; rebuilding with that reported seed reproduces the sequences.
TEST_F(RsgTest, SeedZeroDrawsOneReportedSeed) {
    struct Case {
        std::string random, sub, transform;
        bool mm;
    };
    // Sobol at dimension 60 initialises its higher direction integers from the seed
    const std::vector<Case> cases = {{"pseudo", "mersennetwister", "invnormal", false},
                                     {"pseudo", "knuth", "boxmullernormal", true},
                                     {"pseudo", "ranlux4", "uniform", false},
                                     {"sobol", "jaeckel", "uniform", false},
                                     {"halton", "", "uniform", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.random + "/" + c.sub);
        RsgPtr a = RsgFactory::rsg(20, 60, 0, 2, c.mm, c.random, c.sub, c.transform);
        RsgPtr b = RsgFactory::rsg(20, 60, 0, 2, c.mm, c.random, c.sub, c.transform);
        EXPECT_GT(a->seed(), 0);
        EXPECT_NE(a->seed(), b->seed());
        EXPECT_NE(draw(a, 1), draw(b, 1));
        a->reset();
        // a has been reset and keeps skip 2, so the rebuilt generator must match it from the first
        // skipped sequence on.
        RsgPtr again = RsgFactory::rsg(20, 60, a->seed(), 2, c.mm, c.random, c.sub, c.transform);
        EXPECT_EQ(draw(again, 3), draw(a, 3));
    }
    // Faure takes no seed: nothing is drawn
    EXPECT_EQ(RsgFactory::rsg(20, 3, 0, 0, false, "faure", "", "uniform")->seed(), 0);
}

// With dimension 16 over a 16-dimensional uniform base, each sequence puts exactly one value in
// each interval [k/16, (k+1)/16). Seed, skip and sampleNum are reported from the base.
TEST_F(RsgTest, LatinHypercubeHitsEveryStratumOnce) {
    const long n = 16;
    RsgPtr base = RsgFactory::rsg(100, n, 21, 3, false, "pseudo", "mersennetwister", "uniform");
    RsgPtr lhs = RsgFactory::latinhs_rsg(base, n, "Uniform");
    EXPECT_EQ(lhs->type(), "LatinHS");
    EXPECT_EQ(lhs->dimension(), n);
    EXPECT_EQ(lhs->seed(), 21);
    EXPECT_EQ(lhs->skip(), 3);
    EXPECT_EQ(lhs->sampleNum(), 100);
    EXPECT_EQ(lhs->randomTransformType(), Uniform);
    for (int s = 0; s < 20; ++s) {
        std::vector<Real> v = lhs->nextSequence();
        std::vector<int> strata;
        for (Real x : v)
            strata.push_back(int(std::floor(n * x)));
        std::sort(strata.begin(), strata.end());
        for (long k = 0; k < n; ++k)
            ASSERT_EQ(strata[k], k);
    }
    // InvNormal: the cumulative normal of every value lies in its own stratum
    RsgPtr normal = RsgFactory::latinhs_rsg(base, n, "invnormal");
    // The cumulative normal turns each normal value back into a uniform, so the same stratum count
    // applies to the invnormal transform.
    CumulativeNormalDistribution cdf;
    std::vector<int> strata;
    for (Real x : normal->nextSequence())
        strata.push_back(int(std::floor(n * cdf(x))));
    std::sort(strata.begin(), strata.end());
    for (long k = 0; k < n; ++k)
        EXPECT_EQ(strata[k], k);
    // reset goes back to the base's first sequence (the shuffle order is not reset)
    lhs->reset();
    // lhs->reset also reset base, since base now yields its first sequence; lhs and base share one
    // generator state.
    const std::vector<Real> u = base->nextSequence();
    base->reset();
    const std::vector<Real> v = lhs->nextSequence();
    for (long i = 0; i < n; ++i)
        EXPECT_NEAR(n * v[i] - std::floor(n * v[i]), u[i], 1e-12);
}

// The LHS dimension must be a multiple of the base dimension, at least as large. Twelve over a
// base of 4 gives three blocks, each holding one value per quarter of [0, 1).
TEST_F(RsgTest, LatinHypercubeBlocksAndFailures) {
    RsgPtr base = RsgFactory::rsg(100, 4, 21, 0, false, "sobol", "jaeckel", "uniform");
    RsgPtr lhs = RsgFactory::latinhs_rsg(base, 12, "uniform");
    EXPECT_EQ(lhs->dimension(), 12);
    const std::vector<Real> v = lhs->nextSequence();
    ASSERT_EQ(v.size(), Size(12));
    // Block b holds positions 4b to 4b+3.
    for (int b = 0; b < 3; ++b) {
        std::vector<int> strata;
        for (int i = 0; i < 4; ++i)
            strata.push_back(int(std::floor(4 * v[4 * b + i])));
        std::sort(strata.begin(), strata.end());
        EXPECT_EQ(strata, (std::vector<int>{0, 1, 2, 3}));
    }
    RsgPtr normal = RsgFactory::rsg(100, 4, 21, 0, false, "pseudo", "knuth", "invnormal");
    // Rejected below: dimension below the base's, a dimension that is not a multiple, transforms
    // other than uniform or invnormal, a non-uniform base, a null base and an unknown transform
    // name.
    EXPECT_EQ(errorOf([&] { RsgFactory::latinhs_rsg(base, 3, "uniform"); }),
              "LHS dimension must be larger than baseRsg dimension");
    EXPECT_EQ(errorOf([&] { RsgFactory::latinhs_rsg(base, 6, "uniform"); }),
              "dimension is not valid with baseRsg's dimension - multiple by each other");
    EXPECT_EQ(errorOf([&] { RsgFactory::latinhs_rsg(base, 4, "studentt"); }),
              "LHS transform must be uniform or invnormal - StudentT");
    EXPECT_EQ(errorOf([&] { RsgFactory::latinhs_rsg(normal, 4, "uniform"); }),
              "baseRsg must produce uniforms - InvNormal");
    EXPECT_EQ(errorOf([&] { RsgFactory::latinhs_rsg(RsgPtr(), 4, "uniform"); }), "baseRsg is null");
    EXPECT_EQ(errorOf([&] { RsgFactory::latinhs_rsg(base, 4, "beta"); }),
              "unknown random transform type : beta\navailable - uniform, boxmullernormal, "
              "centrallimitnormal, invnormal, possion, studentt");
}

// The external generator returns the table rows in order, reports type External with seed 0 and
// skip 0, throws on the 13th draw, and restarts at row 0 after reset.
TEST_F(RsgTest, ExternalTableIsReplayedThenExhausted) {
    std::vector<std::vector<Real>> table;
    for (int r = 0; r < 12; ++r)
        table.push_back({r + 0.1, r + 0.2, r + 0.3});
    RsgPtr g = RsgFactory::external_rsg(12, 3, table);
    EXPECT_EQ(g->type(), "External");
    EXPECT_EQ(g->seed(), 0);
    EXPECT_EQ(g->skip(), 0);
    EXPECT_FALSE(g->isMomentMatching());
    EXPECT_EQ(g->randomTransformType(), External);
    EXPECT_EQ(draw(g, 12), table);
    EXPECT_EQ(errorOf([&] { g->nextSequence(); }), "not enough external array size - 12");
    g->reset();
    EXPECT_EQ(g->nextSequence(), table[0]);
}

// seek(n) makes the next draw the n-th sequence counted from the skipped start (skip 2 here), no
// matter what was drawn before. For uniform kinds the loop runs the unmatched case twice, because
// mean matching is refused for uniform.
TEST_F(RsgTest, SeekGivesTheSequenceOfThatPositionWhateverWasDrawnBefore) {
    // low-discrepancy, pseudo-random, transformed and mean-matched kinds
    const std::vector<std::vector<std::string>> kinds = {
        {"sobol", "joekuod7", "invnormal"}, {"sobol", "unit", "uniform"},
        {"halton", "", "invnormal"},        {"pseudo", "mersennetwister", "boxmullernormal"},
        {"pseudo", "knuth", "invnormal"},   {"pseudo", "ranlux4", "uniform"}};
    for (const auto& kind : kinds)
        for (bool mm : {false, kind[2] != "uniform"}) {
            auto g = RsgFactory::rsg(40, 9, 5, 2, mm, kind[0], kind[1], kind[2]);
            std::vector<std::vector<Real>> drawn;
            for (int i = 0; i < 25; ++i)
                drawn.push_back(g->nextSequence());
            // after draws, backwards, forwards, to the start; the draws then go on from there
            for (Size n : {Size(11), Size(3), Size(23), Size(0)}) {
                g->seek(n);
                EXPECT_EQ(g->nextSequence(), drawn[n]) << kind[0] << " " << kind[2] << " " << n;
                EXPECT_EQ(g->nextSequence(), drawn[n + 1]) << kind[0] << " " << kind[2];
            }
        }
}
