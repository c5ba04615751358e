/*
 * Checks the Monte Carlo payoff and condition trees against a small scenario file written for each
 * test: five scenarios of an "EQ" column and a derived "rate" column on a monthly grid of thirteen
 * points. The values come from a closed formula, so every expectation can be recomputed by hand.
 * PayoffTest writes the file and opens a ScenarioResultReader in SetUp. Each test then evaluates
 * nodes per scenario and grid point, by time, by date, vectorised over scenarios, or against index
 * history on past dates. Separate tests cover the grid's directional lookup, the error messages of
 * constructors and factories, and the bound on tree depth.
 */
#include <gtest/gtest.h>
#include <ql/indexes/indexmanager.hpp>
#include <ql/settings.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/daycounters/actualactual.hpp>
#include <qle/instruments/payoff/conditionmc.hpp>
#include <qle/instruments/payoff/datesconditionmc.hpp>
#include <qle/instruments/payoff/datespayoffmc.hpp>
#include <qle/instruments/payoff/payoffmc.hpp>
#include <qle/instruments/payoff/scenariocube.hpp>
#include <qle/resultfile/scenarioresultreader.hpp>
#include <qle/resultfile/scenarioresultwriter.hpp>

#include "testsupport.hpp"
#include <cmath>
#include <cstdio>
#include <unistd.h>

using namespace QuantLib;
using kestrova_test::errorOf;

namespace {

    // S scenarios and T grid points; T is also the length of every column written, so grid index T
    // is the first one out of range.
    const Size S = 5, T = 13;
    // Columns "EQ" and "rate"; value of scenario s, column k, grid point i.
    Real value(Size s, Size k, Size i) {
        // EQ dips by 7 on every third point, so minima and maxima over dates are not simply the
        // first or last date; e.g. s = 1, i = 3 gives 100 + 3 + 6 - 7 = 102, and the rate for s =
        // 0, i = 4 is 0.01 + 0.004 = 0.014.
        return k == 0 ? 100.0 + 3.0 * s + 2.0 * i - (i % 3 == 0 ? 7.0 : 0.0)
                      : 0.01 * (1 + s) + 0.001 * i;
    }

    // The evaluation date of the fixture and the first date of the grid.
    Date ref() { return Date(15, January, 2025); }

    // Point i is ref plus i months, with its time the Actual/Actual ISDA year fraction from ref,
    // so point 0 is ref at time 0 and point 12 falls one year later.
    DatedTimeGrid monthlyGrid() {
        std::vector<Date> d;
        std::vector<Time> t;
        for (Size i = 0; i < T; ++i) {
            d.push_back(ref() + Period(int(i), Months));
            t.push_back(ActualActual(ActualActual::ISDA).yearFraction(ref(), d.back()));
        }
        return DatedTimeGrid(t.begin(), t.end(), d);
    }

    // The name carries the process id and a counter, so each SetUp in a process, and each
    // concurrent test process, gets its own file.
    std::string writeFile() {
        static int n = 0;
        std::string file =
            "payoffs_" + std::to_string(::getpid()) + "_" + std::to_string(n++) + ".npz";
        std::vector<ScenarioColumnInfo> models = {{"EQ", "gbm", "", ""}},
                                        calcs = {{"rate", "spot", "spotratecalc", "EQ"}};
        ScenarioRandomInfo rsg;
        rsg.type = "Sobol";
        rsg.subtype = "InvNormal";
        rsg.sampleNum = S;
        ScenarioResultWriter w(file, models, rsg, monthlyGrid(), false, "h", calcs);
        w.write_template();
        w.write_data_start();
        // Data go out scenario by scenario, the EQ column then the rate column, each T values
        // long, in the order the model and the calc were declared; the average block is all zeros.
        std::vector<Real> col(T);
        std::vector<std::vector<Real>> avg(2, std::vector<Real>(T, 0.0));
        for (Size s = 0; s < S; ++s)
            for (Size k = 0; k < 2; ++k) {
                for (Size i = 0; i < T; ++i)
                    col[i] = value(s, k, i);
                w.write_data(col);
            }
        w.end_write_data();
        w.write_singlepath_custom_data("average_data", avg);
        return file;
    }

    class PayoffTest : public kestrova_test::QuantLibTest {
      protected:
        // The evaluation date is set before the file is written, so the grid and the evaluation
        // date share ref unless a test moves it.
        void SetUp() override {
            Settings::instance().evaluationDate() = ref();
            file_ = writeFile();
            reader_.reset(new ScenarioResultReader(file_));
        }
        // Releases the reader first, so the file is not removed while it is still open.
        void TearDown() override {
            reader_.reset();
            std::remove(file_.c_str());
        }
        // Evaluates node p for scenario s at grid index i, through the overload that takes a Size
        // as the point.
        Real at(const ext::shared_ptr<PayoffMC>& p, Size s, Size i) const {
            return p->calculate_path(s, i, *reader_, NullCalendar());
        }
        std::string file_;
        std::unique_ptr<ScenarioResultReader> reader_;
    };

    // A leaf on "eq"; the tests expect it to read the EQ column, as "RATE" reads rate, whatever
    // the case of the name.
    ext::shared_ptr<PayoffMC> eq() { return ext::make_shared<IndexPayoffMC>("eq"); }

} // namespace

// Direction -1 picks the last point strictly before x (1.0 gives 0, not 1), +1 the first point at
// or after x, and 0 the nearest, with the tie at 0.5 going down; x outside the grid clamps to the
// first or last point.
TEST(TimeGridDirectionTest, ClosestIndexByDirection) {
    std::vector<Time> t = {0.0, 1.0, 2.0, 3.0};
    std::vector<Date> d = {ref(), ref() + 365, ref() + 730, ref() + 1095};
    DatedTimeGrid g(t.begin(), t.end(), d);
    struct Case {
        Time x;
        Integer dir;
        Size expected;
    } cases[] = {{-1.0, -1, 0}, {0.0, -1, 0}, {0.5, -1, 0}, {0.5, 1, 1}, {0.5, 0, 0},  {0.6, 0, 1},
                 {1.0, -1, 0},  {1.0, 1, 1},  {2.9, -1, 2}, {3.0, 1, 3}, {3.5, -1, 3}, {3.5, 1, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(g.closestIndex(c.x, c.dir), c.expected) << c.x << " " << c.dir;
    EXPECT_EQ(g.closestIndex(1.4), 1u); // QuantLib's own rule stays reachable
}

TEST_F(PayoffTest, NodesOnGridPoints) {
    auto r = ext::make_shared<IndexPayoffMC>("RATE");
    // Built as ((eq * 2 - 5) / RATE) + 1; for s = 0 at point 4 that is (216 - 5) / 0.014 + 1,
    // about 15072.43.
    auto p = (eq() * 2.0 - 5.0) / r + 1.0;
    for (Size s = 0; s < S; ++s)
        for (Size i : {Size(0), Size(4), T - 1})
            EXPECT_DOUBLE_EQ(at(p, s, i), (value(s, 0, i) * 2.0 - 5.0) / value(s, 1, i) + 1.0);
    // The expected list puts RATE before eq, which is byte order rather than the order the
    // operands were combined.
    EXPECT_EQ(p->index_names(), (std::vector<std::string>{"RATE", "eq"}));
    // Names join the operand names without brackets and print constants with six decimals, so a
    // name does not show how the tree is grouped.
    EXPECT_EQ(p->name(), "eq*2.000000-5.000000/RATE+1.000000");
    // Negation is named as a product with -1, unary plus as a product with (+1).
    EXPECT_EQ((-eq())->name(), "-1.000000*eq");
    EXPECT_EQ((+eq())->name(), "(+1)*eq");
    EXPECT_EQ((3.0 - eq())->name(), "3.000000-eq");
}

TEST_F(PayoffTest, MovesByTimeAndDate) {
    const DatedTimeGrid& g = reader_->timeGrid();
    // Halfway in time between points 3 and 4 the value is the mean of the two: for s = 1, (102 +
    // 111) / 2 = 106.5.
    Time mid = 0.5 * (g[3] + g[4]);
    EXPECT_DOUBLE_EQ(eq()->calculate_path(Size(1), mid, *reader_, NullCalendar()),
                     0.5 * (value(1, 0, 3) + value(1, 0, 4)));
    // On a grid time, including the last one, the point's own values.
    EXPECT_EQ(eq()->calculate_path(Size(2), g.back(), *reader_, NullCalendar()),
              value(2, 0, T - 1));
    // EXPECT_EQ rather than NEAR: a grid time must hit its point exactly, not be interpolated onto
    // it.
    EXPECT_EQ(eq()->calculate_path(Size(2), g[5], *reader_, NullCalendar()), value(2, 0, 5));
    // A date on a grid date is that point; between two, linear in days.
    EXPECT_EQ(eq()->calculate_path(Size(0), g.dates()[6], *reader_, NullCalendar()),
              value(0, 0, 6));
    Date d = g.dates()[6] + 10;
    // Point 6 is 15 July 2025 and point 7 is 15 August 2025, so w = 10 / 31.
    Real w = 10.0 / (g.dates()[7] - g.dates()[6]);
    EXPECT_NEAR(eq()->calculate_path(Size(0), d, *reader_, NullCalendar()),
                (1 - w) * value(0, 0, 6) + w * value(0, 0, 7), 1e-12);
    // Dates before the evaluation date are refused, and grid index T is one past the last point.
    EXPECT_EQ(errorOf([&] { eq()->calculate_path(Size(0), ref() - 1, *reader_, NullCalendar()); }),
              "date must be later than evaluationDate");
    EXPECT_EQ(errorOf([&] { eq()->calculate_path(Size(0), Size(T), *reader_, NullCalendar()); }),
              "t_pos is not exist - t_pos must be smaller than timegrid_num");
}

TEST_F(PayoffTest, DatesNodesReadTheGridAxisAndRestoreThePoint) {
    const DatedTimeGrid& g = reader_->timeGrid();
    std::vector<Date> obs = {g.dates()[2], g.dates()[5], g.dates()[9]};
    // Each dates node aggregates eq over the three observation dates, whatever point it is
    // evaluated at.
    auto worst = makeDatesFunctionPayoffMC(eq(), obs, "minimum");
    auto best = makeDatesFunctionPayoffMC(eq(), obs, "maximum");
    auto mean = makeDatesFunctionPayoffMC(eq(), obs, "average");
    // evaluated next to the index at point 7: the dates node must not move it
    auto sum = worst + eq() + best + mean;
    for (Size s = 0; s < S; ++s) {
        Real a = value(s, 0, 2), b = value(s, 0, 5), c = value(s, 0, 9);
        // For s = 0 the dates read 104, 110 and 111 and point 7 reads 114, giving 104 + 114 + 111
        // + 108.33.
        Real expected =
            std::min({a, b, c}) + value(s, 0, 7) + std::max({a, b, c}) + (a + b + c) / 3.0;
        EXPECT_NEAR(at(sum, s, 7), expected, 1e-12);
    }
    // The grid's reference date differs from the evaluation date: dates stay on the grid.
    Settings::instance().evaluationDate() = ref() - 40;
    // Evaluated at point 0, the node still reads points 2, 5 and 9: for s = 1 the maximum of 107,
    // 113 and 114 is 114.
    auto late = makeDatesFunctionPayoffMC(eq(), obs, "maximum");
    EXPECT_EQ(late->calculate_path(Size(1), Size(0), *reader_, NullCalendar()),
              std::max({value(1, 0, 2), value(1, 0, 5), value(1, 0, 9)}));
}

TEST_F(PayoffTest, BetweenDatesWindowAndPastAggregates) {
    const DatedTimeGrid& g = reader_->timeGrid();
    // A window over the grid dates of points 2 to 6; evaluated at a point inside it, only the
    // window's points up to that point count.
    auto avg = makeBetweenDatesFunctionPayoffMC(eq(), g.dates()[2], g.dates()[6], "average");
    auto mx = makeBetweenDatesFunctionPayoffMC(-eq(), g.dates()[2], g.dates()[6], "maximum");
    for (Size s = 0; s < S; ++s) {
        // up to the current point 4 only: points 2, 3, 4
        Real expected = (value(s, 0, 2) + value(s, 0, 3) + value(s, 0, 4)) / 3.0;
        // For s = 0: (104 + 99 + 108) / 3, about 103.67.
        EXPECT_NEAR(at(avg, s, 4), expected, 1e-12);
        // At point 10 the whole window lies in the past, so all five points count; for s = 0 the
        // smallest EQ is 99 at point 3, so the maximum of -eq is -99.
        Real m = -std::min(
            {value(s, 0, 2), value(s, 0, 3), value(s, 0, 4), value(s, 0, 5), value(s, 0, 6)});
        EXPECT_EQ(at(mx, s, 10), m); // all negative: the largest of them
        // two windows in one tree: the second sees the point the first found
        EXPECT_NEAR(at(avg + avg, s, 4), 2 * expected, 1e-12);
    }
    // nothing to aggregate: before the window, or a historical date before any past date
    EXPECT_NE(errorOf([&] { at(avg, 0, 1); }).find("no past fixing and no simulated value"),
              std::string::npos);
    // Past part from the index history: 2 past days of 1 and 2, then the grid from E.
    IndexManager::instance().clearHistory("EQ");
    // Clearing first leaves exactly the two fixings set here in the EQ history.
    TimeSeries<Real> h;
    h[ref() - 2] = 1.0;
    h[ref() - 1] = 2.0;
    IndexManager::instance().setHistory("EQ", h);
    // The window starts two days before ref and ends at point 1; at point 1 for s = 3 it averages
    // 1, 2, 102 and 111 to 54.
    auto part = makeBetweenDatesFunctionPayoffMC(eq(), ref() - 2, g.dates()[1], "average");
    EXPECT_NEAR(at(part, 3, 1), (1.0 + 2.0 + value(3, 0, 0) + value(3, 0, 1)) / 4.0, 1e-12);
    // Unlike the window, the dates node reads a later grid date even at point 0: for s = 3, (1 + 2
    // + 108) / 3 = 37.
    auto dates = makeDatesFunctionPayoffMC(eq(), {ref() - 2, ref() - 1, g.dates()[3]}, "average");
    EXPECT_NEAR(at(dates, 3, 0), (1.0 + 2.0 + value(3, 0, 3)) / 3.0, 1e-12);
    // historical: the mean of what is known on the day, not the past counted twice
    EXPECT_DOUBLE_EQ(dates->calc_payoff(ref() - 1), 1.5);
    EXPECT_DOUBLE_EQ(dates->calc_payoff(ref() - 2), 1.0);
    EXPECT_NE(errorOf([&] { dates->calc_payoff(ref() - 5); }).find("no past date on or before"),
              std::string::npos);
}

TEST_F(PayoffTest, ConditionsShortCircuitAndNaN) {
    // A leaf on "rate", which the index history does not hold, so reading it on a past date fails,
    // as the message below shows.
    auto missing = ext::make_shared<IndexPayoffMC>("rate");
    // only the chosen branch is read: history of "rate" does not exist
    TimeSeries<Real> h;
    h[ref() - 1] = 5.0;
    IndexManager::instance().setHistory("EQ", h);
    // EQ's fixing of 5 is positive, so the condition picks eq and missing is not read.
    auto choice = ext::make_shared<ConditionPayoffMC>(eq() > 0.0, eq(), missing);
    EXPECT_EQ(choice->calc_payoff(ref() - 1), 5.0);
    EXPECT_EQ(errorOf([&] { missing->calc_payoff(ref() - 1); }),
              "Missing rate fixing for January 14th, 2025");
    // AND stops at the false constant and OR at the true one; reading missing > 0.0 would throw.
    auto both =
        ext::make_shared<ANDConditionMC>(ext::make_shared<ConstConditionMC>(false), missing > 0.0);
    EXPECT_FALSE(both->check(ref() - 1));
    auto either =
        ext::make_shared<ORConditionMC>(ext::make_shared<ConstConditionMC>(true), missing > 0.0);
    EXPECT_TRUE(either->check(ref() - 1));
    // NaN compares false with everything, so a range holding every finite number still excludes
    // it, != holds and NaN == NaN fails.
    Real nan = std::numeric_limits<Real>::quiet_NaN();
    auto n = MakeConstantPayoffMCPtr(nan);
    EXPECT_FALSE(ext::make_shared<RangeConditionMC>(n, -1e300, 1e300)->check(ref()));
    EXPECT_TRUE((n != 1.0)->check(ref()));
    EXPECT_FALSE((n == n)->check(ref()));
    // The lower bound of a range is inclusive: 1.0 lies in [1.0, 2.0].
    EXPECT_TRUE(
        ext::make_shared<RangeConditionMC>(MakeConstantPayoffMCPtr(1.0), 1.0, 2.0)->check(ref()));
}

TEST_F(PayoffTest, VectorisedEqualsOneByOne) {
    const DatedTimeGrid& g = reader_->timeGrid();
    // True when EQ is at least 105 on the date of point 3 or of point 6; for s = 0 those read 99
    // and 105, so it holds.
    auto cond = makeDatesConditionMC(eq() >= 105.0, {g.dates()[3], g.dates()[6]}, "||");
    // Pays min(eq / 100, 1.1) when the condition holds and 0 otherwise.
    auto p = ext::make_shared<ConditionPayoffMC>(
        cond, makeBinaryFunctionPayoffMC(eq() / 100.0, MakeConstantPayoffMCPtr(1.1), "min"),
        eq() * 0.0);
    for (Size i = 0; i < T; ++i) {
        // evaluate returns one value per scenario at a point, and the condition one flag byte per
        // scenario; both must equal the path-by-path results exactly.
        std::vector<Real> all = p->evaluate(*reader_, ScenarioPoint::gridIndex(i), NullCalendar());
        std::vector<unsigned char> flags =
            cond->evaluate(*reader_, ScenarioPoint::gridIndex(i), NullCalendar());
        ASSERT_EQ(all.size(), S);
        for (Size s = 0; s < S; ++s) {
            EXPECT_EQ(all[s], at(p, s, i));
            EXPECT_EQ(bool(flags[s]), cond->check_path(s, i, *reader_, NullCalendar()));
        }
    }
}

TEST(PayoffMessagesTest, Table) {
    kestrova_test::QuantLibStateGuard guard;
    Settings::instance().evaluationDate() = ref();
    ext::shared_ptr<PayoffMC> none;
    ext::shared_ptr<ConditionMC> noc;
    // Each case runs only inside errorOf, which must see exactly the given message; function and
    // operand names are case-sensitive, so "Max" and "=>" are refused.
    struct Case {
        std::function<void()> f;
        std::string message;
    } cases[] = {
        {[&] { IdentityPayoffMC x(none); }, "payoffMC is null"},
        {[&] { AdditionPayoffMC x(none, eq()); }, "first payoffMC is null"},
        {[&] { AdditionPayoffMC x(eq(), none); }, "second payoffMC is null"},
        {[&] {
             // A null inside a list is reported with its position.
             MinArrayPayoffMC x(std::vector<ext::shared_ptr<PayoffMC>>{eq(), none});
         },
         "payoffMC[1] is null"},
        {[&] { MaxArrayPayoffMC x(std::vector<ext::shared_ptr<PayoffMC>>{}); },
         "payoff list is empty"},
        {[&] { makeBinaryFunctionPayoffMC(eq(), eq(), "Max"); },
         "unknown func_name for BinaryFunctionPayoffMC - Max availables are [min, max]"},
        {[&] { makeDatesFunctionPayoffMC(eq(), {ref()}, "mean"); },
         "unknown func_name for DatesFunctionPayoffMC - mean availables are [minimum, maximum, "
         "average]"},
        {[&] { makeBetweenDatesFunctionPayoffMC(eq(), ref(), ref() + 1, "min"); },
         "unknown func_name for BetweenDatesFunctionPayoffMC - min availables are [minimum, "
         "maximum, average]"},
        {[&] { makeDatesFunctionPayoffMC(eq(), {}, "minimum"); }, "dates is empty"},
        {[&] { makeBetweenDatesFunctionPayoffMC(eq(), ref(), ref(), "minimum"); },
         "startDate(January 15th, 2025) must be strictly earlier than endDate(January 15th, "
         "2025)"},
        {[&] { makeRelationalConditionMC(eq(), "=>", 1.0); },
         "unknown operand for RelationalCondition - => availables are [<, <=, ==, !=, >, >=]"},
        {[&] { makeDatesConditionMC(eq() > 1.0, {ref()}, "&"); },
         "unknown operand for DatesCondition - & availables are [&&, ||]"},
        {[&] { ANDConditionMC x(std::vector<ext::shared_ptr<ConditionMC>>{eq() > 1.0}); },
         "at least 2 conditions is required"},
        {[&] {
             ORConditionMC x(std::vector<ext::shared_ptr<ConditionMC>>{eq() > 1.0, noc});
         },
         "condition[1] is null"},
        {[&] { XORConditionMC x(noc, eq() > 1.0); }, "first condition is null"},
        {[&] { XORConditionMC x(eq() > 1.0, noc); }, "second condition is null"},
        {[&] { NOTConditionMC x(noc); }, "condition is null"},
        {[&] { RangeConditionMC x(none, 0, 1); }, "payoffMC is null"},
        {[&] { ANDDatesConditionMC x(eq() > 1.0, {}); }, "dates is empty"},
        {[&] { ANDDatesConditionMC(eq() > 1.0, {ref()}).check(ref()); },
         "date must be earlier than evaluationDate"},
        {[&] { eq()->calc_payoff(ref() - 3); }, "Missing eq fixing for January 12th, 2025"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.f), c.message);
}

// Trees are evaluated, named and destroyed by recursion: a chain deep enough to overflow the
// stack must be refused when it is built, whatever node would make it too deep.
TEST(PayoffDepthTest, TreesDeeperThanTheBoundAreRefusedAtConstruction) {
    kestrova_test::QuantLibStateGuard guard;
    Settings::instance().evaluationDate() = ref();
    // chain(n) nests additions to the left, ((eq + eq) + eq) for n = 3, and a leaf counts as one
    // level, so its depth is n.
    auto chain = [](Size levels) {
        ext::shared_ptr<PayoffMC> p = eq();
        for (Size i = 1; i < levels; ++i)
            p = ext::make_shared<AdditionPayoffMC>(p, eq());
        return p;
    };
    const Size bound = PathCalculatableMC::maxDepth;
    const ext::shared_ptr<PayoffMC> deepest = chain(bound);
    EXPECT_EQ(deepest->depth(), bound);
    EXPECT_EQ(chain(bound - 1)->depth(), bound - 1);
    // Every case below must fail with this message, naming one level more than the bound.
    const std::string tooDeep = "the tree would be " + std::to_string(bound + 1) +
                                " levels deep; at most " + std::to_string(bound) +
                                " are supported (sum many terms as a balanced tree, or "
                                "aggregate over dates with one node)";
    // A condition adds a level like any node, so a relational condition over this chain is exactly
    // at the bound.
    const ext::shared_ptr<PayoffMC> shallow = chain(bound - 1);
    // Each entry puts one node over deepest, as an operand, an array element, the aggregated
    // payoff or either side of a relation.
    std::function<void()> oneMore[] = {
        [&] { IdentityPayoffMC x(deepest); },
        [&] { AdditionPayoffMC x(eq(), deepest); },
        [&] {
            MaxArrayPayoffMC x(std::vector<ext::shared_ptr<PayoffMC>>{eq(), deepest});
        },
        [&] { makeDatesFunctionPayoffMC(deepest, {ref()}, "minimum"); },
        [&] { RangeConditionMC x(deepest, 0.0, 1.0); },
        [&] { makeRelationalConditionMC(deepest, ">", 1.0); },
        [&] { makeRelationalConditionMC(eq(), ">", deepest); },
        // a condition over a chain one level short, then a node over the condition
        [&] { NOTConditionMC x(makeRelationalConditionMC(shallow, ">", 1.0)); },
        [&] { ConditionPayoffMC x(makeRelationalConditionMC(shallow, ">", 1.0), 1.0, 0.0); },
        [&] { makeDatesConditionMC(makeRelationalConditionMC(shallow, ">", 1.0), {ref()}, "&&"); },
    };
    for (const auto& f : oneMore)
        EXPECT_EQ(errorOf(f), tooDeep);
    // width costs nothing: a balanced sum of 4096 leaves is 13 levels deep
    std::vector<ext::shared_ptr<PayoffMC>> level(4096, eq());
    // Pairs neighbours level by level; 4096 is 2^12, so every level has an even size and level[i +
    // 1] always exists.
    while (level.size() > 1) {
        std::vector<ext::shared_ptr<PayoffMC>> up;
        for (Size i = 0; i < level.size(); i += 2)
            up.push_back(ext::make_shared<AdditionPayoffMC>(level[i], level[i + 1]));
        level.swap(up);
    }
    EXPECT_EQ(level[0]->depth(), 13U);
}
