/*
 * Tests the defaults and arrays of ProcessValue and ProcessModel with small derived classes: one
 * that counts hooks, an Ornstein-Uhlenbeck model built on QuantLib's process, and one that
 * overrides only the required members. set_array sizes the per-grid arrays and fills the analytic
 * path. process_list fixes a model's location in the multipath and its index into a factor-major
 * random sequence, which evolve_all then reads. Accumulating paths, averaging them and moment
 * matching rely on those arrays; messages and empty results of the base's optional operations are
 * checked as well.
 */
#include <sg/process/model/processmodel.hpp>
#include <sg/processvalue.hpp>

#include <gtest/gtest.h>
#include <ql/math/distributions/normaldistribution.hpp>
#include <ql/math/randomnumbers/inversecumulativersg.hpp>
#include <ql/math/randomnumbers/mt19937uniformrng.hpp>
#include <ql/math/randomnumbers/randomsequencegenerator.hpp>
#include <ql/processes/ornsteinuhlenbeckprocess.hpp>
#include <ql/settings.hpp>

#include <cmath>
#include <functional>
#include <ql/shared_ptr.hpp>
#include <string>
#include <vector>

#include "testsupport.hpp"

using namespace QuantLib;
using scenariogenerator::DebugPrintInfo;
using scenariogenerator::ProcessModel;
using scenariogenerator::ProcessValue;

using kestrova_test::errorOf;

namespace {

    class ProcessValueTest : public ::testing::Test {
      protected:
        SavedSettings saved_;
    };

    // A derived value that only counts the hooks the base calls.
    class CountingValue : public ProcessValue {
      public:
        using ProcessValue::test_calc_arr;
        explicit CountingValue(const std::string& name) : ProcessValue(name) {}
        Array analytic_path(const DatedTimeGrid& grid) const override {
            return Array(grid.size(), 1.0);
        }
        std::string model_type() const override { return "COUNT"; }
        std::string source_name() const override { return "SRC"; }
        std::string type() const override { return "OUT"; }
        Size source_num() const override { return 2; }
        // Counts each call, so a test can see how often calc_arr runs this hook.
        void calc_addi_arr(const DatedTimeGrid&) override { ++calls; }
        int calls = 0;
    };

    // Test-only one-factor model: Ornstein-Uhlenbeck with an analytic mean, evolved by
    // QuantLib's exact OU step, following the evolve_all contract.
    class OuModel : public ProcessModel {
      public:
        OuModel(const std::string& name, Real x0, Real speed, Real vol, Real level)
            : ProcessModel(name, "OUTEST"),
              ou_(QuantLib::ext::make_shared<OrnsteinUhlenbeckProcess>(speed, vol, x0, level)) {
            // The base's process_ holds the same process as ou_.
            process_ = ou_;
        }
        Size factors() const override { return 1; }
        Real value(const MultiPath& path, Size t) const override { return path[location_].at(t); }
        void set_timeGrid(const DatedTimeGrid&) const override {}
        void analytic_value(Array& out, const DatedTimeGrid& grid, int) const override {
            for (Size i = 0; i < grid.size(); ++i)
                out[i] = ou_->expectation(0.0, ou_->x0(), grid[i]);
        }
        // Registers the process and records where this model's path and draws sit; evolve_all and
        // value depend on both.
        void process_list(std::vector<QuantLib::ext::shared_ptr<StochasticProcess>>& list,
                          Size location, Size randomIndex) override {
            list.push_back(process_);
            location_ = location;
            random_index_ = randomIndex;
        }
        void evolve_all(const DatedTimeGrid& grid, const std::vector<double>& rnd, Size,
                        MultiPath& path) const override {
            // n steps for n + 1 points; a one-point grid gives n = 0 and reads no draws.
            const Size n = grid.size() - 1;
            Path& p = path[location_];
            p[0] = current_path_arr_[0] = ou_->x0();
            for (Size i = 0; i < n; ++i) {
                // Factor-major layout: this model's n draws are the block that starts at
                // random_index_ * n.
                const Real dw = rnd[random_index_ * n + i];
                p[i + 1] = current_path_arr_[i + 1] = ou_->evolve(grid[i], p[i], grid.dt(i), dw);
                // random_arr_[0] is not written here and keeps what set_array put there.
                random_arr_[i + 1] = dw;
            }
        }

      private:
        QuantLib::ext::shared_ptr<OrnsteinUhlenbeckProcess> ou_;
    };

    // A model that leaves every optional operation to the base.
    class BareModel : public ProcessModel {
      public:
        explicit BareModel(const std::string& name) : ProcessModel(name, "BARE") {}
        Size factors() const override { return 2; }
        Real value(const MultiPath&, Size) const override { return 0.0; }
        void set_timeGrid(const DatedTimeGrid&) const override {}
        void process_list(std::vector<QuantLib::ext::shared_ptr<StochasticProcess>>&, Size,
                          Size) override {}
    };

    // grids with dates, as the generation passes them
    DatedTimeGrid yearGrid(Size steps, Time horizon) {
        // Times are even fractions of the horizon; dates add times * 365 days, truncated: for 4
        // steps over a year, 0, 91, 182, 273 and 365 days.
        std::vector<Time> times;
        std::vector<Date> dates;
        for (Size i = 0; i <= steps; ++i) {
            times.push_back(horizon * i / steps);
            dates.push_back(Date(15, January, 2024) + Integer(times.back() * 365));
        }
        return DatedTimeGrid(times.begin(), times.end(), dates);
    }

    // Five points at quarter years.
    const DatedTimeGrid grid4 = yearGrid(4, 1.0);

} // namespace

TEST_F(ProcessValueTest, ValueDefaults) {
    CountingValue v("spot");
    EXPECT_EQ(v.name(), "spot");
    v.set_name("fwd");
    EXPECT_EQ(v.name(), "fwd");
    EXPECT_FALSE(v.is_calculated());
    v.set_calculated_flag(true);
    EXPECT_TRUE(v.is_calculated());
    // calc_arr runs calc_addi_arr once but leaves current_path_arr empty; only set_array sizes it
    // to the grid.
    v.calc_arr(grid4);
    EXPECT_EQ(v.calls, 1);
    EXPECT_EQ(v.current_path_arr().size(), Size(0));
    v.set_array(grid4);
    EXPECT_EQ(v.current_path_arr(), Array(5, 0.0));
    // The message uses the name at the time of the call, fwd after the rename.
    EXPECT_EQ(errorOf([&] {
                  v.test_calc_arr(std::vector<std::vector<double>>{{1.0, 2.0}, {3.0}}, grid4);
              }),
              "not support - fwd");
}

TEST_F(ProcessValueTest, ModelDefaultsAndFailures) {
    BareModel m("bare");
    EXPECT_EQ(m.model_type(), "BARE");
    EXPECT_EQ(m.source_name(), "");
    EXPECT_EQ(m.type(), "");
    EXPECT_EQ(m.source_num(), Size(0));
    EXPECT_EQ(m.location(), Size(0));
    EXPECT_EQ(m.random_index(), Size(0));
    // process() is null until a derived model sets process_.
    EXPECT_FALSE(m.process());
    EXPECT_TRUE(m.aver_path_arr(0).empty());
    EXPECT_TRUE(m.test_generate(1, 2, 3, 4).empty());
    // On a bare model these base operations do nothing; the test only needs them not to throw.
    m.set_model_internal_random(grid4, 7);
    m.save_calibrated_parameter("x");
    m.set_result_array_ptr(QuantLib::ext::make_shared<Array>(3), {{"a", 1}});

    ProcessValue& v = m;
    std::vector<double> rnd(4, 0.0);
    std::vector<std::vector<double>> rnd2(2, rnd);
    MultiPath mp(1, grid4);
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { v.test_calc_arr(std::vector<std::vector<double>>{{1.0}}, grid4); },
         "not support - bare"},
        {[&] { m.analytic_path(grid4); }, "not implemented - bare"},
        {[&] { m.set_array(grid4); }, "not implemented - bare"},
        {[&] { m.evolve_all(grid4, rnd, 1, mp); }, "not implemented"},
        {[&] { m.evolve_all(grid4, rnd, rnd, rnd, 1, mp); }, "not implemented"},
        {[&] { m.evolve_all(grid4, rnd2, 1, mp); }, "not implemented"},
        {[&] { m.calculate_factor_aver_path_arr(); }, "no accumulated path to average - bare"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.first), c.second);
    // no debug series unless requested, and only the known one
    EXPECT_TRUE(m.debug_value_print(grid4).empty());
}

TEST_F(ProcessValueTest, SetArrayLaysOutArraysAndAnalyticPath) {
    OuModel m("r", 0.03, 0.5, 0.01, 0.05);
    m.set_array(grid4);
    const Array expected = m.analytic_path(grid4);
    ASSERT_EQ(expected.size(), Size(5));
    for (Size i = 0; i < 5; ++i)
        EXPECT_NEAR(expected[i], 0.05 + (0.03 - 0.05) * std::exp(-0.5 * grid4[i]), 1e-15);
    EXPECT_EQ(m.analytic_path_arr(), expected);
    // set_array zeroes the other arrays and the path count.
    EXPECT_EQ(m.current_path_arr(), Array(5, 0.0));
    EXPECT_EQ(m.accumulated_path_arr(0), Array(5, 0.0));
    EXPECT_EQ(m.aver_path_arr(0), Array(5, 0.0));
    EXPECT_EQ(m.random_arr(), Array(5, 0.0));
    EXPECT_EQ(m.path_count(), Size(0));

    m.add_debug_print_list("UNCONDITIONALEXPECTATION");
    // Adding the same name twice still yields one debug series.
    m.add_debug_print_list("UNCONDITIONALEXPECTATION");
    const std::vector<DebugPrintInfo> dbg = m.debug_value_print(grid4);
    ASSERT_EQ(dbg.size(), Size(1));
    EXPECT_EQ(dbg[0].name, "UNCONDITIONALEXPECTATION");
    EXPECT_EQ(dbg[0].values, std::vector<Real>(expected.begin(), expected.end()));
}

TEST_F(ProcessValueTest, EvolveFindsItsDrawsThroughItsRandomIndex) {
    // two models share one factor-major sequence: model k reads block k
    OuModel a("a", 0.03, 0.5, 0.01, 0.05), b("b", 1.0, 2.0, 0.2, 0.0);
    std::vector<QuantLib::ext::shared_ptr<StochasticProcess>> list;
    a.process_list(list, 0, 0);
    b.process_list(list, 1, a.factors());
    ASSERT_EQ(list.size(), Size(2));
    EXPECT_EQ(b.location(), Size(1));
    EXPECT_EQ(b.random_index(), Size(1));
    a.set_array(grid4);
    b.set_array(grid4);
    const std::vector<double> rnd = {0.1, -0.2, 0.3, -0.4, 1.0, 2.0, -1.0, 0.5};
    MultiPath mp(2, grid4);
    // OuModel ignores the third argument; the block size comes from the grid.
    a.evolve_all(grid4, rnd, 2, mp);
    b.evolve_all(grid4, rnd, 2, mp);
    // A reference OU with b's speed, volatility, start and level, stepped by hand on b's draws.
    OrnsteinUhlenbeckProcess ou(2.0, 0.2, 1.0, 0.0);
    Real x = 1.0;
    EXPECT_EQ(b.value(mp, 0), 1.0);
    for (Size i = 0; i < 4; ++i) {
        x = ou.evolve(grid4[i], x, grid4.dt(i), rnd[4 + i]);
        EXPECT_EQ(b.value(mp, i + 1), x);
        EXPECT_EQ(b.current_path_arr()[i + 1], x);
        EXPECT_EQ(b.random_arr()[i + 1], rnd[4 + i]);
        EXPECT_EQ(a.random_arr()[i + 1], rnd[i]);
    }
    EXPECT_EQ(b.random_arr()[0], 0.0);
    // Index 5 is past the five points of grid4, and the path's checked access refuses it.
    EXPECT_EQ(errorOf([&] { b.value(mp, 5); }),
              "index (5) must be less than 5: array access out of range");

    // a grid of one point: only the initial value, no draws
    const std::vector<Time> zero(1, 0.0);
    const DatedTimeGrid one(zero.begin(), zero.end(), {Date(15, January, 2024)});
    ASSERT_EQ(one.size(), Size(1));
    OuModel c("c", 0.7, 1.0, 0.1, 0.0);
    c.set_array(one);
    MultiPath single(1, one);
    // With no steps no draw is read, so an empty sequence is enough.
    c.evolve_all(one, {}, 1, single);
    EXPECT_EQ(c.current_path_arr(), Array(1, 0.7));
}

TEST_F(ProcessValueTest, MomentMatchingMovesTheAverageOntoTheAnalyticPath) {
    const DatedTimeGrid grid = yearGrid(8, 2.0);
    OuModel m("r", 0.03, 0.3, 0.02, 0.06);
    std::vector<QuantLib::ext::shared_ptr<StochasticProcess>> list;
    m.process_list(list, 0, 0);
    m.set_array(grid);
    typedef RandomSequenceGenerator<MersenneTwisterUniformRng> Usg;
    // Eight normals per path, one per step of the nine-point grid.
    InverseCumulativeRsg<Usg, InverseCumulativeNormal> rsg(Usg(8, MersenneTwisterUniformRng(5)));
    const Size n = 500;
    std::vector<Array> paths;
    MultiPath mp(1, grid);
    for (Size j = 0; j < n; ++j) {
        m.evolve_all(grid, rsg.nextSequence().value, 1, mp);
        // Each evolved path is added to the running sum, and a copy is kept to average directly.
        m.accumulate_current_path_arr();
        paths.push_back(m.current_factor_arr());
    }
    EXPECT_EQ(m.path_count(), n);
    m.calculate_factor_aver_path_arr();
    Array direct(grid.size(), 0.0);
    for (const Array& p : paths)
        direct += p;
    for (Size i = 0; i < grid.size(); ++i)
        EXPECT_NEAR(m.aver_path_arr(0)[i], direct[i] / n, 1e-15);

    Array matchedSum(grid.size(), 0.0);
    // p is a copy, so paths keeps the unmatched values for the checks below.
    for (Array p : paths) {
        // momentmatching changes p in place and stores the result as the current path; the test
        // checks it only through its effect, that the matched paths average to the analytic path.
        m.momentmatching(p);
        EXPECT_EQ(m.current_path_arr(), p);
        matchedSum += p;
    }
    for (Size i = 0; i < grid.size(); ++i)
        EXPECT_NEAR(matchedSum[i] / n, m.analytic_path_arr()[i], 1e-15);

    // an average already equal to the analytic path leaves a path unchanged
    m.set_aver_path_arr(0, m.analytic_path_arr());
    Array p = paths[3];
    m.momentmatching(p);
    EXPECT_EQ(p, paths[3]);

    // a later set_array starts accumulation afresh
    m.set_array(grid);
    EXPECT_EQ(m.path_count(), Size(0));
    EXPECT_EQ(m.accumulated_path_arr(0), Array(grid.size(), 0.0));
}
