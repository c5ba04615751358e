/*
 * Checks that every payoff and condition node gives, bit for bit, the same result for a block of
 * scenarios as for each path on its own. The fixture builds S paths over 13 monthly grid dates
 * with two columns, EQ and R, plus 40 days of fixing history before the reference date.
 * `expectSameBits` walks blocks of up to `capacity` paths and moves the block and each path to the
 * same grid point. It then compares `calc_block`/`check_block` with `calc_payoff`/`check` by raw
 * bytes, so NaNs and signed zeros must match exactly. The Tripwire condition throws when it is
 * read on scenarios it was told to skip, which checks that AND, OR and branch nodes leave
 * already-decided scenarios alone.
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
#include <qle/instruments/payoff/scenarioblock.hpp>

#include "testsupport.hpp"
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

using namespace QuantLib;

namespace {

    // more scenarios than a block holds, the last block partial
    const Size S = ScenarioBlock::capacity + 44, T = 13;
    Date ref() { return Date(15, January, 2025); }

    // Values that put each comparison below on both sides across scenarios, with NaNs and
    // infinities in the rate column (which the weighted reads turn into NaNs).
    Real value(Size s, Size k, Size i) {
        // The rate column is NaN on every 17th scenario from 3, and infinite at step 6 on every
        // 29th scenario from 5. Otherwise EQ is 90 + (7s mod 23) + i, roughly 90..124 and so on
        // both sides of 100. R is 0.01*(s mod 11) - 0.02 + 0.001i, which spans negative and
        // positive values.
        if (k == 1 && s % 17 == 3)
            return std::numeric_limits<Real>::quiet_NaN();
        if (k == 1 && s % 29 == 5 && i == 6)
            return std::numeric_limits<Real>::infinity();
        return k == 0 ? 90.0 + (s * 7 % 23) + i : 0.01 * Real(s % 11) - 0.02 + 0.001 * i;
    }

    //! fails on the scenarios it was told never to be asked about
    class Tripwire : public ConditionMC {
      public:
        explicit Tripwire(std::set<Size> forbidden) : forbidden_(std::move(forbidden)) {}
        std::string name() const override { return "tripwire"; }
        bool check(const ScenarioPath& p) const override {
            // The message names the scenario that was read; where reading is allowed, the result
            // is true on even scenarios.
            QL_REQUIRE(!forbidden_.count(p.scenCount), "read on path " << p.scenCount);
            return p.scenCount % 2 == 0;
        }
        // Date checks are always false.
        bool check(const Date&) const override { return false; }
        void setLocation(const LocationHelper&) const override {}
        std::vector<std::string> index_names() const override { return {}; }
        std::vector<std::string> model_names() const override { return {}; }

      private:
        std::set<Size> forbidden_;
    };

    class PayoffBlockTest : public kestrova_test::QuantLibTest {
      protected:
        PayoffBlockTest() {
            Settings::instance().evaluationDate() = ref();
            TimeSeries<Real> eq, r;
            // Fixings for the 40 days before the reference date: EQ is 80 + (j mod 7) and R is
            // 0.001*(j mod 5). Past dates in the tests read from this history.
            for (Size j = 1; j <= 40; ++j) {
                eq[ref() - j] = 80.0 + Real(j % 7);
                r[ref() - j] = 0.001 * Real(j % 5);
            }
            IndexManager::instance().setHistory("EQ", eq);
            IndexManager::instance().setHistory("R", r);
            std::vector<Date> d;
            std::vector<Time> t;
            for (Size i = 0; i < T; ++i) {
                // Grid point i is ref + i months, with its time from Actual/Actual ISDA, so grid
                // point 0 is the reference date itself.
                d.push_back(ref() + Period(int(i), Months));
                t.push_back(ActualActual(ActualActual::ISDA).yearFraction(ref(), d.back()));
            }
            grid_ = DatedTimeGrid(t.begin(), t.end(), d);
            for (Size s = 0; s < S; ++s) {
                std::vector<ext::shared_ptr<Array>> data;
                for (Size k = 0; k < 2; ++k) {
                    auto a = ext::make_shared<Array>(T);
                    for (Size i = 0; i < T; ++i)
                        (*a)[i] = value(s, k, i);
                    data.push_back(a);
                }
                // Each path carries its scenario number s, which Tripwire tests, along with the
                // two columns on the shared grid.
                paths_.emplace_back(s, 2, data, grid_);
            }
        }
        //! the points every tree is read at: a grid point, a time and dates between points
        std::vector<GridPoint> points() const {
            const ActualActual dc(ActualActual::ISDA);
            // The points are grid index 5, the time midway between points 5 and 6, 9 days after
            // grid date 6, exactly grid date 8, and grid index 0.
            return {GridPoint::index(5, grid_), GridPoint::time(0.5 * (grid_[5] + grid_[6]), grid_),
                    GridPoint::date(LinearInterpolationHelper(grid_.dates()[6] + 9, grid_, dc)),
                    GridPoint::date(LinearInterpolationHelper(grid_.dates()[8], grid_, dc)),
                    GridPoint::index(0, grid_)};
        }
        /*! every scenario at every point, evaluated on its own and in blocks, compared
            bit for bit */
        template <class Node, class One, class Block>
        void expectSameBits(const Node& node, One one, Block inBlock) {
            SCOPED_TRACE(node->name());
            // EQ maps to column 0 and R to column 1, matching the columns {0, 1} the block is
            // built with.
            node->setLocation(LocationHelper({{"EQ", 0}, {"R", 1}}, grid_, NullCalendar()));
            std::vector<const ScenarioPath*> all;
            for (const auto& p : paths_)
                all.push_back(&p);
            ScenarioBlock block(2, grid_, {0, 1});
            for (const GridPoint& at : points()) {
                // Blocks start at multiples of `capacity`, and the final block holds S - s0 = 44
                // paths.
                for (Size s0 = 0; s0 < S; s0 += ScenarioBlock::capacity) {
                    block.view(all.data() + s0, std::min(ScenarioBlock::capacity, S - s0));
                    block.moveTo(at);
                    auto got = inBlock(block);
                    // A node may move the block to read other dates, but it must leave the block
                    // at the point it was given.
                    EXPECT_EQ(block.pos(), at.pos) << "the block is back at its point";
                    for (Size i = 0; i < block.size(); ++i) {
                        paths_[s0 + i].moveTo(at);
                        const auto expected = one(paths_[s0 + i]);
                        // The conversion to `expected`'s type turns a `vector<bool>` element into
                        // a plain bool, so that `memcmp` compares like with like.
                        const decltype(expected) value = got[i];
                        EXPECT_EQ(std::memcmp(&value, &expected, sizeof(expected)), 0)
                            << "scenario " << s0 + i << " at grid index " << at.pos << ", t "
                            << at.t << ": " << value << " for " << expected;
                    }
                }
            }
        }
        void expectSameBits(const ext::shared_ptr<PayoffMC>& p) {
            expectSameBits(
                p, [&](const ScenarioPath& path) { return p->calc_payoff(path); },
                [&](const ScenarioBlock& b) {
                    std::vector<Real> out(b.size());
                    p->calc_block(b, out.data());
                    return out;
                });
        }
        void expectSameBits(const ext::shared_ptr<ConditionMC>& c) {
            expectSameBits(
                c, [&](const ScenarioPath& path) { return c->check(path); },
                [&](const ScenarioBlock& b) {
                    // A fixed buffer is enough because a block never holds more than `capacity`
                    // scenarios.
                    bool out[ScenarioBlock::capacity];
                    c->check_block(b, out);
                    return std::vector<bool>(out, out + b.size());
                });
        }
        DatedTimeGrid grid_;
        std::vector<ScenarioPath> paths_;
    };

    ext::shared_ptr<PayoffMC> idx(const char* n) { return ext::make_shared<IndexPayoffMC>(n); }

} // namespace

TEST_F(PayoffBlockTest, EveryNodeGivesEachScenarioItsOwnBits) {
    auto eq = idx("EQ"), r = idx("R");
    // The comparison operators build conditions: `up` is EQ above 100 and `low` is R below 0, and
    // the threshold data puts both on either side across scenarios.
    auto up = eq > 100.0, low = r < 0.0;
    // `future` lies entirely after the reference date. `mixed` adds two dates read from history
    // and one grid date.
    const std::vector<Date> future = {ref() + 31, ref() + 95, ref() + 200},
                            mixed = {ref() - 20, ref() - 3, ref() + 95, grid_.dates()[7]};
    // `start` is 10 days before the reference date, so the between-dates ranges span history as
    // well as grid dates.
    const Date start = ref() - 10, end = grid_.dates()[7] + 11;
    using P = ext::shared_ptr<PayoffMC>;
    const std::vector<P> payoffs = {
        MakeConstantPayoffMCPtr(2.5),
        eq,
        r,
        +eq,
        ext::make_shared<LinearPayoffMC>(eq, 0.3, 0.1),
        eq + 1.5,
        2.0 + r,
        eq - 100.0,
        100.0 - eq,
        r * 3.0,
        -r,
        eq / 7.0,
        1.0 / r,
        eq + r,
        eq - r,
        eq * r,
        eq / r,
        (eq * 2.0 - 5.0) / r + 1.0,
        3.0 - eq / (r * 100.0),
        makeBinaryFunctionPayoffMC(eq / 100.0, r * 50.0, "min"),
        makeBinaryFunctionPayoffMC(eq / 100.0, r * 50.0, "max"),
        ext::make_shared<MinArrayPayoffMC>(std::vector<P>{r, eq / 1000.0, r * 2.0}),
        ext::make_shared<MaxArrayPayoffMC>(std::vector<P>{r, r - 0.01}),
        ext::make_shared<ConditionPayoffMC>(up, eq - 100.0, r),
        ext::make_shared<ConditionPayoffMC>(ext::make_shared<ANDConditionMC>(up, low), 1.0, 0.0),
        ext::make_shared<ConditionPayoffMC>(low, eq, 0.0),
        ext::make_shared<ConditionPayoffMC>(up, -1.0, r),
        ext::make_shared<ConditionPayoffMC>(ext::make_shared<ConstConditionMC>(true), eq, 0.0),
        ext::make_shared<MinimumDatesPayoffMC>(eq, future),
        ext::make_shared<MaximumDatesPayoffMC>(r, future),
        ext::make_shared<AverageDatesPayoffMC>(eq, mixed),
        ext::make_shared<MinimumDatesPayoffMC>(eq - r, mixed),
        ext::make_shared<MinimumBetweenDatesPayoffMC>(eq, start, end),
        ext::make_shared<MaximumBetweenDatesPayoffMC>(r * 2.0, ref(), end),
        ext::make_shared<AverageBetweenDatesPayoffMC>(eq, start, end),
        // a column held by the first operand while the second reads other dates
        eq * ext::make_shared<AverageDatesPayoffMC>(eq, future),
        r - ext::make_shared<MaximumBetweenDatesPayoffMC>(r, ref(), end) * eq,
        ext::make_shared<ConditionPayoffMC>(
            ext::make_shared<ANDDatesConditionMC>(eq > 95.0, future), eq,
            ext::make_shared<MinimumDatesPayoffMC>(r, future)),
    };
    for (const auto& p : payoffs)
        expectSameBits(p);
    const std::vector<ext::shared_ptr<ConditionMC>> conditions = {
        ext::make_shared<ConstConditionMC>(false),
        up,
        low,
        100.0 <= eq,
        eq == r,
        eq != 95.0,
        r >= 0.0,
        0.0 > r,
        eq < r * 1000.0,
        eq <= 100.0,
        ext::make_shared<RangeConditionMC>(r, -0.01, 0.03),
        ext::make_shared<ANDConditionMC>(std::vector<ext::shared_ptr<ConditionMC>>{up, low, up}),
        ext::make_shared<ORConditionMC>(low, up),
        ext::make_shared<XORConditionMC>(low, up),
        ext::make_shared<NOTConditionMC>(low),
        ext::make_shared<ANDDatesConditionMC>(eq > 95.0, future),
        ext::make_shared<ORDatesConditionMC>(r > 0.005, future),
        ext::make_shared<ORDatesConditionMC>(eq > 90.0, mixed),
        ext::make_shared<ANDDatesConditionMC>(eq > 90.0, mixed),
    };
    for (const auto& c : conditions)
        expectSameBits(c);
}

// `gate` is true only on scenarios 0..2. An AND must read its second operand only there, and an OR
// after NOT `gate` likewise, so Tripwire forbids `decided` (3..S-1). A branch reads only the side
// each scenario takes.
TEST_F(PayoffBlockTest, ConditionsAndBranchesReadOnlyTheScenariosTheyDecide) {
    // Scenarios 0..2 hold "first", 3..S do not: what follows is never read on the others.
    std::set<Size> decided, undecided;
    // Despite their names, `undecided` holds 0..2 and `decided` holds the rest.
    for (Size s = 0; s < S; ++s)
        (s < 3 ? undecided : decided).insert(s);
    class FirstThree : public Tripwire {
      public:
        FirstThree() : Tripwire({}) {}
        bool check(const ScenarioPath& p) const override { return p.scenCount < 3; }
    };
    auto gate = ext::make_shared<FirstThree>();
    expectSameBits(ext::make_shared<ANDConditionMC>(gate, ext::make_shared<Tripwire>(decided)));
    expectSameBits(ext::make_shared<ORConditionMC>(ext::make_shared<NOTConditionMC>(gate),
                                                   ext::make_shared<Tripwire>(decided)));
    // The true branch is only reached on 0..2, so its Tripwire forbids 3..S-1. The false branch is
    // only reached on 3..S-1, so its Tripwire forbids 0..2.
    auto onlyTrue = ext::make_shared<ConditionPayoffMC>(
        gate, ext::make_shared<ConditionPayoffMC>(ext::make_shared<Tripwire>(decided), 1.0, 2.0),
        ext::make_shared<ConditionPayoffMC>(ext::make_shared<Tripwire>(undecided), 3.0, 4.0));
    expectSameBits(onlyTrue);
    // a dates test reads its later dates only where the earlier ones left it open
    const std::vector<Date> dates = {ref() + 31, ref() + 95};
    expectSameBits(ext::make_shared<ANDDatesConditionMC>(
        ext::make_shared<ANDConditionMC>(gate, ext::make_shared<Tripwire>(decided)), dates));
}
