/*
 * Checks the scenario generator that EvolverFactory::scenario_generator2 builds. It covers input
 * validation messages, how correlated draws reach each model, factor-level correlation and draw
 * placement, the columns and averages of the written result file, moment matching, failure
 * handling and re-placing models that two generators share. WalkModel is a random walk whose
 * increments are exactly the draws it receives, so a path shows which draws a model got. TwiceCalc
 * doubles its source and can be told to throw at a chosen simulation. Each test gets its own
 * directory with TMPDIR pointed inside it, so staging files can be found afterwards. A second
 * Sobol generator built with the same arguments replays the generator's draws, so the tests can
 * rebuild the expected paths by hand.
 */
#include <qle/factories/rsgfactory.hpp>
#include <qle/resultfile/scenarioresultreader.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/calculations/additionalcalc.hpp>
#include <sg/evolver/esgmodel.hpp>
#include <sg/evolver/evolverfactory.hpp>
#include <sg/evolver/evolverfilecalc.hpp>
#include <sg/evolver/multipathgenerator.hpp>
#include <sg/process/model/processmodel.hpp>

#include <gtest/gtest.h>
#include <ql/processes/ornsteinuhlenbeckprocess.hpp>
#include <ql/settings.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ql/shared_ptr.hpp>
#include <string>
#include <vector>

#include "testsupport.hpp"

using namespace QuantLib;
using namespace scenariogenerator;
namespace fs = std::filesystem;

using kestrova_test::errorOf;

namespace {

    // Test-only one-factor model: a random walk from 1 driven by the draws, so its path
    // shows exactly which draws it received; its expectation is 1 everywhere.
    class WalkModel : public ProcessModel {
      public:
        // evolve_all never reads process_; it exists only so process_list has a process to append
        // for this model.
        explicit WalkModel(const std::string& name, Size factors = 1)
            : ProcessModel(name, "WALK"), factors_(factors) {
            process_ = QuantLib::ext::make_shared<OrnsteinUhlenbeckProcess>(0.0, 1.0, 1.0);
        }
        Size factors() const override { return factors_; }
        // location_ is the slot in the multipath assigned through process_list, so each model
        // reads only its own column.
        Real value(const MultiPath& path, Size t) const override { return path[location_].at(t); }
        // Only counts calls, so tests can check how often the per-grid setup runs for a model.
        void set_timeGrid(const DatedTimeGrid&) const override { ++gridSets; }
        // A walk from 1 with zero-mean draws has expectation 1 at every point; the moment-matching
        // test compares the matched averages against this value.
        void analytic_value(Array& out, const DatedTimeGrid& grid, int) const override {
            for (Size i = 0; i < out.size(); ++i)
                out[i] = 1.0;
        }
        // Records where this model's path goes (location) and where its first factor's draws start
        // in the sequence (randomIndex), both chosen by the caller.
        void process_list(std::vector<QuantLib::ext::shared_ptr<StochasticProcess>>& list,
                          Size location, Size randomIndex) override {
            list.push_back(process_);
            location_ = location;
            random_index_ = randomIndex;
        }
        // Draws are laid out factor by factor: the block for factor j is rnd[j*n .. j*n+n-1], with
        // n the number of grid steps. With n = 8 and random_index_ = 1, the walk reads rnd[8..15].
        // Only the first factor's block is read, even when factors_ is 2. Each draw is also kept
        // in random_arr_ from index 1, so tests can compare received draws directly.
        void evolve_all(const DatedTimeGrid& grid, const std::vector<double>& rnd, Size,
                        MultiPath& path) const override {
            const Size n = grid.size() - 1;
            Path& p = path[location_];
            p[0] = current_path_arr_[0] = 1.0;
            for (Size i = 0; i < n; ++i) {
                const Real z = rnd[random_index_ * n + i];
                random_arr_[i + 1] = z;
                p[i + 1] = current_path_arr_[i + 1] = p[i] + z;
            }
        }
        // Public and mutable so const overrides can bump it and tests can read it.
        mutable int gridSets = 0;

      private:
        Size factors_;
    };

    // Test-only calculation: twice its source; it can be told to fail at a given simulation.
    class TwiceCalc : public UnaryWrapperCalc {
      public:
        TwiceCalc(const std::string& name, QuantLib::ext::shared_ptr<ProcessValue> base,
                  int failAt = -1)
            : UnaryWrapperCalc(name, std::move(base)), failAt_(failAt) {}
        std::string type() const override { return "twice"; }
        // Resetting count_ here makes the failure point count simulations from the latest grid
        // setup, not from construction.
        void set_array(const DatedTimeGrid& grid) override {
            UnaryWrapperCalc::set_array(grid);
            count_ = 0;
        }
        void calculate_path(const Array& source, const DatedTimeGrid&, Array& out) const override {
            // count_ is compared before it increments, so failAt_ = 17 throws on the eighteenth
            // call. The default -1 never matches because count_ starts at 0. The message text is
            // what the failure test compares.
            QL_REQUIRE(count_++ != failAt_, "planned failure at simulation " << failAt_);
            for (Size i = 0; i < out.size(); ++i)
                out[i] = 2.0 * source[i];
        }

      private:
        int failAt_;
        mutable int count_ = 0;
    };

    class GeneratorTest : public ::testing::Test {
      protected:
        void SetUp() override {
            // The process id and the test name keep concurrent runs and different tests out of
            // each other's directories.
            dir_ = fs::temp_directory_path() /
                   ("kestrova_gen_test_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
            // Clears anything left by an earlier crashed run, so leftovers() sees only this test's
            // files.
            fs::remove_all(dir_);
            fs::create_directories(dir_ / "tmp");
            // staging files must land here, where the test can look for leftovers
            const char* old = std::getenv("TMPDIR");
            oldTmp_ = old ? old : "";
            hadTmp_ = old != nullptr;
            ::setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
        }
        void TearDown() override {
            if (hadTmp_)
                ::setenv("TMPDIR", oldTmp_.c_str(), 1);
            else
                ::unsetenv("TMPDIR");
            fs::remove_all(dir_);
        }
        // Builds a path inside the test directory for result files.
        std::string file(const std::string& name) const { return (dir_ / name).string(); }
        //! staging files in the temporary directory and partial archives next to targets
        std::vector<std::string> leftovers() const {
            std::vector<std::string> out;
            // Anything in tmp counts, since a successful or failed run should leave that directory
            // empty.
            for (const auto& e : fs::directory_iterator(dir_ / "tmp"))
                out.push_back(e.path().string());
            for (const auto& e : fs::directory_iterator(dir_))
                if (e.path().filename().string().find("partial") != std::string::npos)
                    out.push_back(e.path().string());
            return out;
        }

        SavedSettings saved_;
        fs::path dir_;
        std::string oldTmp_;
        bool hadTmp_ = false;
        // 2 years at 4 steps a year gives n = 8 steps, so a one-factor model consumes 8 draws per
        // simulation.
        DatedTimeGrid grid_ = TimeEqualGrid(Date(15, March, 2024), 2, 4); // 9 points
    };

    // Matrix(2, 2, 1.0) fills every entry with 1, so only the off-diagonal needs overwriting to
    // get a unit diagonal.
    Matrix corr2(Real rho) {
        Matrix m(2, 2, 1.0);
        m[0][1] = m[1][0] = rho;
        return m;
    }

    // Tests rely on two calls with equal arguments giving equal sequences; the twin generators
    // replay what the generator under test drew.
    QuantLib::ext::shared_ptr<IRsgWrapper> sobol(long samples, long dim, long skip = 0,
                                                 bool mm = false) {
        return RsgFactory::rsg(samples, dim, 1, skip, mm, "sobol", "jaeckel", "invnormal");
    }

    // A missing file yields an empty vector, which the failure test rules out before comparing
    // contents.
    std::vector<char> bytesOf(const std::string& f) {
        std::ifstream in(f, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }

} // namespace

TEST_F(GeneratorTest, ValidationMessagesInOrder) {
    auto a = QuantLib::ext::make_shared<WalkModel>("Alpha");
    auto b = QuantLib::ext::make_shared<WalkModel>("Beta");
    // Differs from "Alpha" only in case and surrounding spaces yet is reported as a duplicate, so
    // names are compared after trimming and case-folding. The message quotes the name as given.
    auto aCase = QuantLib::ext::make_shared<WalkModel>("  alPHA ");
    auto outsider = QuantLib::ext::make_shared<WalkModel>(" Gamma ");
    auto calcOnA = QuantLib::ext::make_shared<TwiceCalc>("twiceA", a);
    // The source model " Gamma " is not in the run; the expected message shows its name trimmed.
    auto calcOnOutsider = QuantLib::ext::make_shared<TwiceCalc>("twiceG", outsider);
    // A calculation whose name collides, ignoring case, with model "Beta" must be rejected like a
    // duplicate model.
    auto calcNamedBeta = QuantLib::ext::make_shared<TwiceCalc>("BETA", a);
    const Size n = grid_.size() - 1;
    // Dimension 2 * 8 = 16 fits two one-factor models on this grid; only the rsg-dimension cases
    // change it.
    auto rsg2 = sobol(16, long(2 * n));
    const std::string f = file("v.npz");
    using PV = std::vector<QuantLib::ext::shared_ptr<ProcessValue>>;

    struct Case {
        std::function<void()> call;
        std::string message;
    };
    const std::vector<Case> cases = {
        {[&] {
             // A calculation passed among the models is rejected by type.
             EvolverFactory::scenario_generator2({a, calcOnA}, {}, corr2(0), grid_, rsg2, f, false);
         },
         "process model type convert error : twiceA"},
        {[&] {
             EvolverFactory::scenario_generator2({a, aCase}, {}, corr2(0), grid_, rsg2, f, false);
         },
         "name duplicated :   alPHA  use withName method for name change"},
        {[&] {
             // A model passed among the calculations is rejected by type.
             EvolverFactory::scenario_generator2({a, b}, {a}, corr2(0), grid_, rsg2, f, false);
         },
         "additional calc type conv error : Alpha"},
        {[&] {
             EvolverFactory::scenario_generator2({a, b}, {calcNamedBeta}, corr2(0), grid_, rsg2, f,
                                                 false);
         },
         "name duplicated : BETA use withName method for name change"},
        {[&] {
             EvolverFactory::scenario_generator2({a, b}, {calcOnA, calcOnOutsider}, corr2(0), grid_,
                                                 rsg2, f, false);
         },
         "source_model(Gamma) of calc(twiceG) must be contained in models[Alpha, Beta]"},
        {[&] { EvolverFactory::scenario_generator2({}, {}, Matrix(), grid_, rsg2, f, false); },
         "model is empty"},
        {[&] {
             EvolverFactory::scenario_generator2({a, b}, {}, Matrix(2, 3, 0.0), grid_, rsg2, f,
                                                 false);
         },
         "square matrix is required - 2, 3"},
        {[&] {
             EvolverFactory::scenario_generator2({a, b}, {}, Matrix(3, 3, 0.0), grid_, rsg2, f,
                                                 false);
         },
         "correlation matrix_size(3) must be same to model_size(2)"},
        {[&] {
             // 17 draws against 8 steps times 2 factors; the message spells out both sides.
             EvolverFactory::scenario_generator2({a, b}, {}, corr2(0), grid_,
                                                 sobol(16, long(2 * n + 1)), f, false);
         },
         "rsg dimension must be equal to (timegrid size - 1) * total factor_size : 17 != 8*2"},
        {[&] {
             // The same 16-dimension generator is too large for a single one-factor model: 16 !=
             // 8*1.
             EvolverFactory::scenario_generator2({a}, {}, Matrix(1, 1, 1.0), grid_, rsg2, f, false);
         },
         "rsg dimension must be equal to (timegrid size - 1) * total factor_size : 16 != 8*1"},
        {[&] {
             // Building EsgModel directly reports the size check against the total factor count,
             // worded differently from the factory's model-count check.
             EsgModel({a, b}, Matrix(3, 3, 0.0), true);
         },
         "correlation matrix_size(3) must be same to total_factor_size(2) in models"},
        {[] {
             std::vector<Real> out;
             convertToRndSequence2(Matrix(2, 2, 0.0), {}, out);
         },
         "sequence is empty"},
        {[] {
             std::vector<Real> out(3);
             // Three draws cannot be split over a 2 x 2 correlation.
             convertToRndSequence2(Matrix(2, 2, 0.0), {1, 2, 3}, out);
         },
         "matrix dim does not match to randSequence size"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.call), c.message);

    // the exact dimension passes, with calculations in any order
    EXPECT_NO_THROW(EvolverFactory::scenario_generator2(PV{a, b}, PV{calcOnA}, corr2(0.3), grid_,
                                                        rsg2, f, false));
}

// With model-level correlation rho, a must get the first block of draws unchanged and b must get
// rho times it plus sqrt(1 - rho^2) times the second block. These are the two rows of the Cholesky
// factor of corr2(rho).
TEST_F(GeneratorTest, CorrelatedDrawsOfTwoOneFactorModels) {
    const Real rho = 0.6;
    auto a = QuantLib::ext::make_shared<WalkModel>("a");
    auto b = QuantLib::ext::make_shared<WalkModel>("b");
    auto model = QuantLib::ext::make_shared<EsgModel>(
        std::vector<QuantLib::ext::shared_ptr<ProcessModel>>{a, b}, corr2(rho), false);
    const Size n = grid_.size() - 1;
    // Assigns each model its location and draw offset before paths are sized and generated.
    model->set_location_and_random(grid_, 1);
    a->set_array(grid_);
    b->set_array(grid_);
    auto rsg = sobol(32, long(2 * n));
    auto twin = sobol(32, long(2 * n));
    MultiPathGeneratorPerformanceNoGSG gen(model, grid_);
    // Twenty simulations check that the mapping holds on every draw and not only the first.
    for (int s = 0; s < 20; ++s) {
        gen.next_with_rng(rsg);
        const std::vector<Real> x = twin->nextSequence();
        for (Size i = 0; i < n; ++i) {
            EXPECT_DOUBLE_EQ(a->random_arr()[i + 1], x[i]);
            EXPECT_NEAR(b->random_arr()[i + 1], rho * x[i] + std::sqrt(1 - rho * rho) * x[n + i],
                        1e-14);
        }
    }
}

TEST_F(GeneratorTest, SingleModelSeesTheSequenceUnchanged) {
    // a two-factor model alone: the generator hands over the raw draws, both factors
    auto m = QuantLib::ext::make_shared<WalkModel>("solo", 2);
    auto model = QuantLib::ext::make_shared<EsgModel>(
        std::vector<QuantLib::ext::shared_ptr<ProcessModel>>{m}, Matrix(1, 1, 1.0), false);
    const Size n = grid_.size() - 1;
    model->set_location_and_random(grid_, 1);
    m->set_array(grid_);
    auto rsg = sobol(16, long(2 * n));
    auto twin = sobol(16, long(2 * n));
    MultiPathGeneratorPerformanceNoGSG gen(model, grid_);
    gen.next_with_rng(rsg);
    // A single model with the identity correlation must receive the sequence exactly as drawn,
    // with no transformation applied.
    EXPECT_EQ(gen.last_sequence(), twin->nextSequence());
    // The Cholesky factor is sized by factors (2), not by models (1).
    EXPECT_EQ(model->cholesky_correlation().rows(), 2u);
}

// Model a has two factors, so the 3 x 3 model correlation must expand to 4 x 4 at factor level.
// Each model's first factor carries the model-level correlation, and a's second factor stays
// uncorrelated with everything. Factor order follows model order: a0, a1, b, c.
TEST_F(GeneratorTest, FactorLevelCorrelationAndPlacement) {
    auto a = QuantLib::ext::make_shared<WalkModel>("a", 2);
    auto b = QuantLib::ext::make_shared<WalkModel>("b");
    auto c = QuantLib::ext::make_shared<WalkModel>("c");
    Matrix corr(3, 3, 1.0);
    corr[0][1] = corr[1][0] = 0.5;
    corr[0][2] = corr[2][0] = -0.2;
    corr[1][2] = corr[2][1] = 0.1;
    EsgModel model({a, b, c}, corr, false);
    EXPECT_EQ(model.factor_size(), 4u);
    Matrix f = model.make_extended_by_factor_correlation();
    const Real expected[4][4] = {
        {1, 0, 0.5, -0.2}, {0, 1, 0, 0}, {0.5, 0, 1, 0.1}, {-0.2, 0, 0.1, 1}};
    for (Size i = 0; i < 4; ++i)
        for (Size j = 0; j < 4; ++j)
            EXPECT_EQ(f[i][j], expected[i][j]);
    // Multiplying the factor back by its transpose must reproduce the extended matrix, which
    // checks the factor actually produced.
    const Matrix& l = model.cholesky_correlation();
    Matrix back = l * transpose(l);
    for (Size i = 0; i < 4; ++i)
        for (Size j = 0; j < 4; ++j)
            EXPECT_NEAR(back[i][j], expected[i][j], 1e-14);
    model.set_location_and_random(grid_, 7);
    // Draw offsets count factors: a starts at 0, b after a's two factors at 2, c at 3. The
    // location counts models, so c sits at 2.
    EXPECT_EQ(a->random_index(), 0u);
    EXPECT_EQ(b->random_index(), 2u);
    EXPECT_EQ(c->random_index(), 3u);
    EXPECT_EQ(c->location(), 2u);
}

TEST_F(GeneratorTest, PlainRunWritesEveryColumnAndSummary) {
    auto a = QuantLib::ext::make_shared<WalkModel>("a");
    auto b = QuantLib::ext::make_shared<WalkModel>("b");
    auto twice = QuantLib::ext::make_shared<TwiceCalc>("twice_b", b);
    // skip = 3 starts both generators three sequences in, and the twin must be built with the same
    // skip to match.
    const Size n = grid_.size() - 1, S = 64, skip = 3;
    auto rsg = sobol(S, long(2 * n), skip);
    auto twin = sobol(S, long(2 * n), skip);
    const std::string f = file("plain.npz");
    auto evolver =
        EvolverFactory::scenario_generator2({a, b}, {twice}, corr2(-0.4), grid_, rsg, f, false);
    // Building the generator already sets the time grid on each model once.
    EXPECT_EQ(a->gridSets, 1);
    evolver->setJsonInput("{\"k\": 1}");
    EXPECT_FALSE(evolver->generated());
    evolver->generate();
    // the per-grid setup done at construction serves the first run
    EXPECT_EQ(a->gridSets, 1);
    EXPECT_TRUE(evolver->generated());
    EXPECT_FALSE(evolver->timeStamp().empty());
    // A successful run must leave no staging file in tmp and no partial archive beside the target.
    EXPECT_TRUE(leftovers().empty());

    ScenarioResultReader reader(f);
    ASSERT_EQ(reader.simulNum(), S);
    // Three columns: the two models plus the one calculation.
    ASSERT_EQ(reader.assetNum(), 3u);
    EXPECT_EQ(reader.calcNum(), 1u);
    // A fresh EsgModel with the same correlation provides the Cholesky rows used to rebuild b's
    // increments independently.
    Matrix l = EsgModel({a, b}, corr2(-0.4), false).cholesky_correlation();
    std::vector<std::vector<Real>> sums(3, std::vector<Real>(n + 1, 0.0));
    for (Size s = 0; s < S; ++s) {
        // the first simulation uses the generator's sequence after the skipped ones
        const std::vector<Real> x = twin->nextSequence();
        const auto paths = reader.multiPath(s);
        Real wa = 1.0, wb = 1.0;
        for (Size i = 0; i < n; ++i) {
            wa += x[i];
            // b's draw at step i mixes the first block, x[i], and the second, x[n + i], through
            // row 1 of the factor.
            wb += l[1][0] * x[i] + l[1][1] * x[n + i];
            EXPECT_NEAR(paths[0][i + 1], wa, 1e-12);
            EXPECT_NEAR(paths[1][i + 1], wb, 1e-12);
            // Doubling is exact in floating point, so equality is required here rather than a
            // tolerance.
            EXPECT_EQ(paths[2][i + 1], 2.0 * paths[1][i + 1]);
        }
        for (Size k = 0; k < 3; ++k)
            for (Size i = 0; i <= n; ++i)
                sums[k][i] += paths[k][i];
    }
    // The stored average must equal the plain mean over all S simulations, calculation column
    // included.
    const auto average = reader.average_multiPath();
    ASSERT_EQ(average.size(), 3u);
    for (Size k = 0; k < 3; ++k)
        for (Size i = 0; i <= n; ++i)
            EXPECT_NEAR(average[k][i], sums[k][i] / S, 1e-12);
    // Analytic paths exist only for models, so there are two, not three.
    EXPECT_EQ(reader.analytic_multiPath().size(), 2u);
    // Without moment matching no matched average is written.
    EXPECT_TRUE(reader.mm_average_multiPath().empty());
}

TEST_F(GeneratorTest, MomentMatchingHitsTheAnalyticPath) {
    auto a = QuantLib::ext::make_shared<WalkModel>("a");
    auto b = QuantLib::ext::make_shared<WalkModel>("b");
    auto twice = QuantLib::ext::make_shared<TwiceCalc>("twice_a", a);
    const Size n = grid_.size() - 1, S = 40;
    auto rsg =
        RsgFactory::rsg(S, long(2 * n), 5, 0, false, "pseudo", "mersennetwister", "invnormal");
    const std::string f = file("mm.npz");
    auto evolver =
        EvolverFactory::scenario_generator2({a, b}, {twice}, corr2(0.25), grid_, rsg, f, true);
    evolver->generate();
    EXPECT_TRUE(leftovers().empty());

    ScenarioResultReader reader(f);
    // The file records that moment matching was applied.
    EXPECT_EQ(reader.modelMomentMatch(), 1);
    std::vector<std::vector<Real>> sums(3, std::vector<Real>(n + 1, 0.0));
    for (Size s = 0; s < S; ++s) {
        const auto paths = reader.multiPath(s);
        for (Size k = 0; k < 3; ++k)
            for (Size i = 0; i <= n; ++i)
                sums[k][i] += paths[k][i];
        // The calculation doubles the stored path of a, so calculations see the matched model
        // paths.
        for (Size i = 0; i <= n; ++i)
            EXPECT_DOUBLE_EQ(paths[2][i], 2.0 * paths[0][i]);
    }
    const auto average = reader.average_multiPath();
    const auto mm = reader.mm_average_multiPath();
    ASSERT_EQ(average.size(), 2u); // unmatched, models only
    ASSERT_EQ(mm.size(), 3u);
    bool moved = false;
    for (Size k = 0; k < 2; ++k)
        for (Size i = 0; i <= n; ++i) {
            // Stored paths average to the analytic value 1 to 1e-12, so the paths written out are
            // the matched ones.
            EXPECT_NEAR(sums[k][i] / S, 1.0, 1e-12);
            EXPECT_NEAR(mm[k][i], 1.0, 1e-12);
            // Some raw average must stray from 1 by more than 1e-3; otherwise matching would have
            // had nothing to correct and the test would prove nothing.
            moved = moved || std::fabs(average[k][i] - 1.0) > 1e-3;
        }
    EXPECT_TRUE(moved); // the raw averages did differ from the expectation
    // The calculation built on matched paths averages to 2 times 1.
    for (Size i = 0; i <= n; ++i)
        EXPECT_NEAR(mm[2][i], 2.0, 1e-12);
}

TEST_F(GeneratorTest, FailedRunKeepsThePreviousResultAndLeavesNoFile) {
    auto a = QuantLib::ext::make_shared<WalkModel>("a");
    const Size n = grid_.size() - 1, S = 32;
    const std::string f = file("keep.npz");
    // The failure behaviour is checked both without and with moment matching.
    for (bool mm : {false, true}) {
        // A successful run first writes a reference file that the failing run must not touch.
        auto good = EvolverFactory::scenario_generator2(
            {a}, {QuantLib::ext::make_shared<TwiceCalc>("ok", a)}, Matrix(1, 1, 1.0), grid_,
            sobol(S, long(n)), f, mm);
        good->generate();
        const std::vector<char> before = bytesOf(f);
        ASSERT_FALSE(before.empty());
        // Fails at simulation 17 of 32, partway through, when a partial output could exist.
        auto bad = EvolverFactory::scenario_generator2(
            {a}, {QuantLib::ext::make_shared<TwiceCalc>("boom", a, 17)}, Matrix(1, 1, 1.0), grid_,
            sobol(S, long(n)), f, mm);
        EXPECT_EQ(errorOf([&] { bad->generate(); }), "planned failure at simulation 17");
        EXPECT_FALSE(bad->generated());
        // The earlier file must survive byte for byte after the failure.
        EXPECT_EQ(bytesOf(f), before);
        // No staging or partial files may remain after a failure either.
        EXPECT_TRUE(leftovers().empty());
    }
    // a missing directory fails before anything is created
    auto nodir = EvolverFactory::scenario_generator2({a}, {}, Matrix(1, 1, 1.0), grid_,
                                                     sobol(S, long(n)), file("no/such.npz"), false);
    // The message names the missing parent directory, not the target file.
    EXPECT_EQ(errorOf([&] { nodir->generate(); }), "no directory exist - " + file("no"));
}

TEST_F(GeneratorTest, ModelsSharedByTwoGeneratorsArePlacedAgainAtEachRun) {
    auto a = QuantLib::ext::make_shared<WalkModel>("a");
    auto b = QuantLib::ext::make_shared<WalkModel>("b");
    const Size n = grid_.size() - 1, S = 16;
    auto first = EvolverFactory::scenario_generator2({a, b}, {}, corr2(0.0), grid_,
                                                     sobol(S, long(2 * n)), file("1.npz"), false);
    // the second generator puts b first; the first must still find b at index 1
    auto second = EvolverFactory::scenario_generator2({b}, {}, Matrix(1, 1, 1.0), grid_,
                                                      sobol(S, long(n)), file("2.npz"), false);
    // The second generator's construction placed b at location 0; this run must place it back at 1
    // before evolving.
    first->generate();
    ScenarioResultReader reader(file("1.npz"));
    auto twin = sobol(S, long(2 * n));
    const std::vector<Real> x = twin->nextSequence();
    const auto paths = reader.multiPath(0);
    // b's first increment is draw x[n], the start of the second block, so it read from offset n.
    EXPECT_NEAR(paths[1][1], 1.0 + x[n], 1e-14);
    EXPECT_EQ(b->location(), 1u);
    // a later run sets its models up again, once
    const int before = a->gridSets;
    first->generate();
    // Each later run calls set_timeGrid exactly once more per model, unlike the first run, which
    // reuses the setup done at construction.
    EXPECT_EQ(a->gridSets, before + 1);
}
