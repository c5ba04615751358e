/*
 * Drives the calculation framework with a model whose path is fixed, so every expected value is
 * simple arithmetic. The free functions simulate and reset play the generator: models fill and
 * flag their paths, the listed calculations run, and then every listed flag is cleared. The tests
 * cover caching of a shared source within a simulation, operator names, types, values and analytic
 * paths, the identity alias, and the length rules and messages of caller-supplied paths. They also
 * cover layout sizing and the order in which find_models returns models.
 */
#include <qle/time/timegrid.hpp>
#include <sg/calculations/additionalcalc.hpp>
#include <sg/calculations/operatorcalcs.hpp>
#include <sg/process/model/processmodel.hpp>

#include <functional>
#include <gtest/gtest.h>
#include <ql/settings.hpp>
#include <ql/shared_ptr.hpp>
#include <string>
#include <vector>

#include "testsupport.hpp"

using namespace QuantLib;
using namespace scenariogenerator;

using kestrova_test::errorOf;

namespace {

    class CalculationFrameworkTest : public ::testing::Test {
      protected:
        SavedSettings saved_;
        DatedTimeGrid grid_ =
            class_util::build_timeGrid(Date(15, March, 2024), 1, 4, "custom", 1, 1); // five points
    };

    // A model whose path is fixed: point i holds base + i; counts its evaluations.
    class FixedModel : public ProcessModel {
      public:
        FixedModel(const std::string& name, Real base) : ProcessModel(name, "FIXED"), base_(base) {}
        Size factors() const override { return 1; }
        // This reads the model's own factor row at location_ from a multipath. None of these tests
        // drive it.
        Real value(const MultiPath& path, Size t) const override { return path[location_].at(t); }
        void set_timeGrid(const DatedTimeGrid&) const override {}
        // The analytic path is ten times the simulated one, so each assertion shows which path a
        // calculation read.
        void analytic_value(Array& out, const DatedTimeGrid& grid, int) const override {
            for (Size i = 0; i < out.size(); ++i)
                out[i] = 10.0 * (base_ + i);
        }
        void process_list(std::vector<QuantLib::ext::shared_ptr<StochasticProcess>>&, Size,
                          Size) override {}
        // This writes the array that set_array sized. Before sizing, the loop does nothing.
        void simulate() {
            for (Size i = 0; i < current_path_arr_.size(); ++i)
                current_path_arr_[i] = base_ + i;
        }

      private:
        Real base_;
    };

    // Doubles its source and counts how often it runs.
    class CountingDouble : public UnaryWrapperCalc {
      public:
        using UnaryWrapperCalc::UnaryWrapperCalc;
        std::string type() const override { return "double"; }
        // runs is mutable because calculate_path is const. It counts real evaluations, not cache
        // hits.
        void calculate_path(const Array& x, const DatedTimeGrid&, Array& out) const override {
            ++runs;
            for (Size i = 0; i < out.size(); ++i)
                out[i] = 2.0 * x[i];
        }
        mutable int runs = 0;
    };

    class ListSum : public MultaryWrapperCalc {
      public:
        using MultaryWrapperCalc::MultaryWrapperCalc;
        std::string type() const override { return "sum"; }
        void calculate_path(const std::vector<const Array*>& xs, const DatedTimeGrid&,
                            Array& out) const override {
            // Each output point is reset before summing, since out may hold the previous
            // simulation's values.
            for (Size i = 0; i < out.size(); ++i) {
                out[i] = 0.0;
                for (const Array* x : xs)
                    out[i] += (*x)[i];
            }
        }
    };

    // Without a calculate_path override, calling test_calc_arr on this class reaches the base's
    // not-implemented error.
    class ListUnimplemented : public MultaryWrapperCalc {
      public:
        using MultaryWrapperCalc::MultaryWrapperCalc;
        std::string type() const override { return "none"; }
    };

    // One simulation as the generator drives it: models first, flagged, then the listed
    // calculations on demand, then the reset.
    void simulate(const std::vector<QuantLib::ext::shared_ptr<FixedModel>>& models,
                  const std::vector<QuantLib::ext::shared_ptr<ProcessValue>>& calcs,
                  const DatedTimeGrid& grid) {
        // Models must be simulated and flagged before any calculation runs, because calculations
        // read their sources' current paths.
        for (const auto& m : models) {
            m->simulate();
            m->set_calculated_flag(true);
        }
        for (const auto& c : calcs)
            c->calc_arr(grid);
    }

    // Only the listed values are cleared here. The first test shows the reset also reaches
    // unlisted sources through their users.
    void reset(const std::vector<QuantLib::ext::shared_ptr<FixedModel>>& models,
               const std::vector<QuantLib::ext::shared_ptr<ProcessValue>>& calcs) {
        for (const auto& m : models)
            m->set_calculated_flag(false);
        for (const auto& c : calcs)
            c->set_calculated_flag(false);
    }

} // namespace

// When sourceFirst is false, shared is reached only through plus and times, and times uses it
// twice. It must still run once per simulation, three times in all. At i = 2: shared = 6, plus =
// 7, times = 36.
TEST_F(CalculationFrameworkTest, SharedSourceIsComputedOncePerSimulationInAnyOrder) {
    for (bool sourceFirst : {true, false}) {
        auto model = QuantLib::ext::make_shared<FixedModel>("r", 1.0);
        auto shared = QuantLib::ext::make_shared<CountingDouble>("twice", model);
        QuantLib::ext::shared_ptr<ProcessValue> plus = shared + 1.0;
        QuantLib::ext::shared_ptr<ProcessValue> times = shared * shared;
        std::vector<QuantLib::ext::shared_ptr<ProcessValue>> calcs =
            sourceFirst ? std::vector<QuantLib::ext::shared_ptr<ProcessValue>>{shared, plus, times}
                        : std::vector<QuantLib::ext::shared_ptr<ProcessValue>>{plus, times};
        for (auto& c : calcs)
            c->set_array(grid_);
        model->set_array(grid_);
        for (int sim = 0; sim < 3; ++sim) {
            simulate({model}, calcs, grid_);
            reset({model}, calcs);
        }
        EXPECT_EQ(shared->runs, 3) << "sourceFirst=" << sourceFirst;
        for (Size i = 0; i < grid_.size(); ++i) {
            EXPECT_DOUBLE_EQ(plus->current_path_arr()[i], 2.0 * (1.0 + i) + 1.0);
            EXPECT_DOUBLE_EQ(times->current_path_arr()[i], 4.0 * (1.0 + i) * (1.0 + i));
        }
        // the reset reached the unlisted source through its users
        EXPECT_FALSE(shared->is_calculated());
    }
}

TEST_F(CalculationFrameworkTest, SameObjectAsBothSources) {
    auto model = QuantLib::ext::make_shared<FixedModel>("a", 3.0);
    auto twice = QuantLib::ext::make_shared<CountingDouble>("a2", model);
    // The same object on both sides must be evaluated once and read twice. At i = 0 the sum is 4 ×
    // 3 = 12.
    QuantLib::ext::shared_ptr<ProcessValue> sum = twice + twice;
    EXPECT_EQ(sum->name(), "a2+a2");
    EXPECT_EQ(sum->source_name(), "a2, a2");
    EXPECT_EQ(sum->model_type(), "FIXED, FIXED");
    EXPECT_EQ(sum->source_num(), 2u);
    sum->set_array(grid_);
    simulate({model}, {sum}, grid_);
    EXPECT_EQ(twice->runs, 1);
    for (Size i = 0; i < grid_.size(); ++i)
        EXPECT_DOUBLE_EQ(sum->current_path_arr()[i], 4.0 * (3.0 + i));
}

TEST_F(CalculationFrameworkTest, OperatorNamesClassesAndValues) {
    auto r = QuantLib::ext::make_shared<FixedModel>("r", 2.0);
    auto s = QuantLib::ext::make_shared<FixedModel>("s", 4.0);
    QuantLib::ext::shared_ptr<ProcessValue> pr = r, ps = s;
    struct Case {
        QuantLib::ext::shared_ptr<ProcessValue> calc;
        std::string name, type;
        std::function<Real(Real, Real)> expected; // of r(i), s(i)
    };
    // Unary plus gives type "" and unary minus is multiplication by −1. At i = 1, r = 3 and s = 5,
    // so r/s = 0.6, and the analytic path gives 30/50 = 0.6.
    const std::vector<Case> cases = {
        {+pr, "(+1)*r", "", [](Real x, Real) { return x; }},
        {-pr, "(-1)*r", "multiplication", [](Real x, Real) { return -x; }},
        {pr + ps, "r+s", "addition", [](Real x, Real y) { return x + y; }},
        {pr - ps, "r-s", "subtraction", [](Real x, Real y) { return x - y; }},
        {pr * ps, "r*s", "multiplication", [](Real x, Real y) { return x * y; }},
        {pr / ps, "r/s", "division", [](Real x, Real y) { return x / y; }},
        {pr + 2.5, "r+2.500000", "addition", [](Real x, Real) { return x + 2.5; }},
        {pr - 2.5, "r-2.500000", "subtraction", [](Real x, Real) { return x - 2.5; }},
        {pr * 2.5, "r*2.500000", "multiplication", [](Real x, Real) { return x * 2.5; }},
        {pr / 2.5, "r/2.500000", "division", [](Real x, Real) { return x / 2.5; }},
        {2.5 + pr, "2.500000+r", "addition", [](Real x, Real) { return 2.5 + x; }},
        {2.5 - pr, "2.500000-r", "subtraction", [](Real x, Real) { return 2.5 - x; }},
        {2.5 * pr, "2.500000*r", "multiplication", [](Real x, Real) { return 2.5 * x; }},
        {2.5 / pr, "2.500000/r", "division", [](Real x, Real) { return 2.5 / x; }},
    };
    for (const Case& c : cases) {
        c.calc->set_array(grid_);
        // Each case is simulated and then reset, so the next case starts with uncached models.
        simulate({r, s}, {c.calc}, grid_);
        EXPECT_EQ(c.calc->name(), c.name);
        EXPECT_EQ(c.calc->type(), c.type) << c.name;
        for (Size i = 0; i < grid_.size(); ++i)
            EXPECT_DOUBLE_EQ(c.calc->current_path_arr()[i], c.expected(2.0 + i, 4.0 + i))
                << c.name << " at " << i;
        // analytic path: the same formula on the sources' analytic paths
        const Array analytic = c.calc->analytic_path(grid_);
        for (Size i = 0; i < grid_.size(); ++i)
            EXPECT_DOUBLE_EQ(analytic[i], c.expected(10.0 * (2.0 + i), 10.0 * (4.0 + i)))
                << c.name << " at " << i;
        reset({r, s}, {c.calc});
    }
    // reversed constants share the non-reversed classes where the operation commutes
    EXPECT_TRUE(
        QuantLib::ext::dynamic_pointer_cast<MultiplicationConstUnderlyingWrapperCalc>(2.5 * pr));
    EXPECT_TRUE(QuantLib::ext::dynamic_pointer_cast<AdditionConstUnderlyingWrapperCalc>(2.5 + pr));
    EXPECT_TRUE(
        QuantLib::ext::dynamic_pointer_cast<SubtractionConstReverseUnderlyingWrapperCalc>(1 - pr));
    EXPECT_TRUE(
        QuantLib::ext::dynamic_pointer_cast<DivisionConstReverseUnderlyingWrapperCalc>(1 / pr));
}

TEST_F(CalculationFrameworkTest, IdentityIsATransparentAlias) {
    auto model = QuantLib::ext::make_shared<FixedModel>("r", 1.0);
    auto twice = QuantLib::ext::make_shared<CountingDouble>("r2", model);
    IdentityWrapperCalc id("alias", twice);
    id.set_array(grid_);
    simulate({model}, {}, grid_);
    id.calc_arr(grid_);
    // The alias exposes its source's array itself, not a copy, and reports the source's type and
    // model type.
    EXPECT_EQ(&id.current_path_arr(), &twice->current_path_arr());
    EXPECT_EQ(id.type(), "double");
    EXPECT_EQ(id.model_type(), "FIXED");
    EXPECT_EQ(id.source_name(), "r");
    EXPECT_EQ(id.name(), "alias");
    // test_calc_arr on the alias returns its single input unchanged.
    const Array passed = id.test_calc_arr({Array{1.0, 2.0, 3.0}}, grid_);
    EXPECT_EQ(passed, (Array{1.0, 2.0, 3.0}));
}

TEST_F(CalculationFrameworkTest, CallerSuppliedPathsAndTheirMessages) {
    auto r = QuantLib::ext::make_shared<FixedModel>("r", 1.0);
    auto s = QuantLib::ext::make_shared<FixedModel>("s", 1.0);
    auto unary = QuantLib::ext::make_shared<CountingDouble>("u", r);
    AdditionWrapperCalc binary("b", r, s);
    ListSum list("l", {r, s});
    // lengths: min(path length, grid size)
    EXPECT_EQ(unary->test_calc_arr({Array(7, 1.0)}, grid_), Array(5, 2.0));
    EXPECT_EQ(unary->test_calc_arr({Array(3, 1.0)}, grid_), Array(3, 2.0));
    EXPECT_EQ(binary.test_calc_arr({Array(7, 1.0), Array(7, 2.0)}, grid_), Array(5, 3.0));
    EXPECT_EQ(list.test_calc_arr({Array(2, 1.0), Array(2, 2.0), Array(2, 4.0)}, grid_),
              Array(2, 7.0));
    // the Python-facing form takes plain vectors
    EXPECT_EQ(unary->test_calc_arr(std::vector<std::vector<double>>{{1.0, 2.0}}, grid_),
              (Array{2.0, 4.0}));

    ListUnimplemented bare("bare", {r});
    struct Case {
        std::function<void()> call;
        std::string message;
    };
    // Each case pairs a call with the exact text of the error it raises. errorOf captures that
    // message.
    const std::vector<Case> cases = {
        {[&] { unary->test_calc_arr(std::vector<Array>{}, grid_); }, "1 array is required"},
        {[&] {
             unary->test_calc_arr({Array(2), Array(2)}, grid_);
         },
         "1 array is required"},
        {[&] { unary->test_calc_arr({Array(1)}, grid_); },
         "too small array size, 2 more required1"},
        {[&] { binary.test_calc_arr({Array(3)}, grid_); }, "2 array is required"},
        {[&] {
             binary.test_calc_arr({Array(1), Array(1)}, grid_);
         },
         "too small array size, 2 more required1"},
        {[&] {
             binary.test_calc_arr({Array(3), Array(4)}, grid_);
         },
         "each array size must be same"},
        {[&] { list.test_calc_arr(std::vector<Array>{}, grid_); }, "array demension is empty"},
        {[&] {
             list.test_calc_arr({Array(3), Array(1)}, grid_);
         },
         "too small array size : 1"},
        {[&] {
             list.test_calc_arr({Array(3), Array(4)}, grid_);
         },
         "all array size must be same"},
        {[&] { bare.test_calc_arr({Array(3)}, grid_); },
         "multarywrapper is not implemented - bare"},
        {[&] { ListSum("empty", {}); }, "processvalue list is empty"},
        {[&] { r->test_calc_arr({Array(3)}, grid_); }, "not support - r"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.call), c.message);
}

TEST_F(CalculationFrameworkTest, LayoutSizesEverySourceAndFindModelsWalksTheGraph) {
    auto a = QuantLib::ext::make_shared<FixedModel>("a", 1.0);
    auto b = QuantLib::ext::make_shared<FixedModel>("b", 1.0);
    QuantLib::ext::shared_ptr<ProcessValue> pa = a, pb = b;
    QuantLib::ext::shared_ptr<ProcessValue> onA1 =
        QuantLib::ext::make_shared<CountingDouble>("x", a);
    QuantLib::ext::shared_ptr<ProcessValue> onA2 =
        QuantLib::ext::make_shared<CountingDouble>("y", a);
    QuantLib::ext::shared_ptr<ProcessValue> list = QuantLib::ext::make_shared<ListSum>(
        "l", std::vector<QuantLib::ext::shared_ptr<ProcessValue>>{pb, onA1});
    // The walk goes onA1 to a, onA2 to a, then the list's b and its onA1 to a again. That gives a,
    // a, b, a.
    QuantLib::ext::shared_ptr<ProcessValue> top = (onA1 + onA2) * list;

    std::vector<std::string> names;
    for (const auto& m : utils::find_models(top))
        names.push_back(m->name());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "a", "b", "a"}));
    EXPECT_TRUE(
        utils::find_models(QuantLib::ext::make_shared<ListSum>(
                               "c", std::vector<QuantLib::ext::shared_ptr<ProcessValue>>{pa}))
            .size() == 1);

    // Laying out only the top value must size every nested source, including the model's analytic
    // path.
    top->set_array(grid_);
    EXPECT_EQ(top->current_path_arr().size(), grid_.size());
    EXPECT_EQ(onA2->current_path_arr().size(), grid_.size());
    EXPECT_EQ(a->analytic_path_arr().size(), grid_.size());
    EXPECT_EQ(list->source_name(), "b, x");
    EXPECT_EQ(list->model_type(), "FIXED, FIXED");
}
