#include <gtest/gtest.h>
#include <ql/settings.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <qle/instruments/payoff/conditionmc.hpp>
#include <qle/instruments/payoff/datespayoffmc.hpp>
#include <qle/instruments/payoff/payoffmc.hpp>

#include "testsupport.hpp"
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

using namespace QuantLib;

namespace {

    const Size S = 150, T = 13; // more paths than a block holds, the last block partial
    Date ref() { return Date(15, January, 2025); }

    // Values that put each comparison below on both sides across paths, with NaNs.
    Real value(Size s, Size k, Size i) {
        if (k == 1 && s % 17 == 3)
            return std::numeric_limits<Real>::quiet_NaN();
        return k == 0 ? 90.0 + (s * 7 % 23) + i : 0.01 * Real(s % 11) - 0.02 + 0.001 * i;
    }

    //! fails on the paths it was told never to be asked about
    class Tripwire : public ConditionMC {
      public:
        explicit Tripwire(std::set<Size> forbidden) : forbidden_(std::move(forbidden)) {}
        std::string name() const override { return "tripwire"; }
        bool check(const ScenarioPath& p) const override {
            QL_REQUIRE(!forbidden_.count(p.scenCount), "read on path " << p.scenCount);
            return p.scenCount % 2 == 0;
        }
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
            std::vector<Date> d;
            std::vector<Time> t;
            for (Size i = 0; i < T; ++i) {
                d.push_back(ref() + Period(int(i), Months));
                t.push_back(Real(d.back() - ref()) / 365.0);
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
                paths_.emplace_back(s, 2, data, grid_);
            }
        }
        //! every path at point 5, evaluated one by one and in blocks, compared bit for bit
        template <class Node, class One, class Block>
        void expectSameBits(const Node& node, One one, Block block) {
            node->setLocation(LocationHelper({{"EQ", 0}, {"R", 1}}, grid_, NullCalendar()));
            for (auto& p : paths_)
                p.set_current_underlyings(5);
            std::vector<const ScenarioPath*> all;
            for (const auto& p : paths_)
                all.push_back(&p);
            for (Size s0 = 0; s0 < S; s0 += PathBlock::capacity) {
                const PathBlock b{all.data() + s0, std::min(PathBlock::capacity, S - s0)};
                auto got = block(b);
                for (Size i = 0; i < b.size; ++i) {
                    const auto expected = one(b[i]);
                    const decltype(expected) value = got[i];
                    EXPECT_EQ(std::memcmp(&value, &expected, sizeof(expected)), 0)
                        << node->name() << " on path " << s0 + i;
                }
            }
        }
        void expectSameBits(const ext::shared_ptr<PayoffMC>& p) {
            expectSameBits(
                p, [&](const ScenarioPath& path) { return p->calc_payoff(path); },
                [&](const PathBlock& b) {
                    std::vector<Real> out(b.size);
                    p->calc_block(b, out.data());
                    return out;
                });
        }
        void expectSameBits(const ext::shared_ptr<ConditionMC>& c) {
            expectSameBits(
                c, [&](const ScenarioPath& path) { return c->check(path); },
                [&](const PathBlock& b) {
                    bool out[PathBlock::capacity];
                    c->check_block(b, out);
                    return std::vector<bool>(out, out + b.size);
                });
        }
        DatedTimeGrid grid_;
        std::vector<ScenarioPath> paths_;
    };

    ext::shared_ptr<PayoffMC> idx(const char* n) { return ext::make_shared<IndexPayoffMC>(n); }

} // namespace

TEST_F(PayoffBlockTest, TreesGiveEachPathItsOwnBits) {
    auto eq = idx("EQ"), r = idx("R");
    auto up = eq > 100.0, low = r < 0.0;
    const std::vector<ext::shared_ptr<PayoffMC>> payoffs = {
        MakeConstantPayoffMCPtr(2.5),
        (eq * 2.0 - 5.0) / r + 1.0,
        3.0 - eq / (r * 100.0),
        ext::make_shared<LinearPayoffMC>(eq, 0.3, 0.1),
        +eq,
        makeBinaryFunctionPayoffMC(eq / 100.0, r * 50.0, "min"),
        makeBinaryFunctionPayoffMC(eq / 100.0, r * 50.0, "max"),
        ext::make_shared<MinArrayPayoffMC>(
            std::vector<ext::shared_ptr<PayoffMC>>{r, eq / 1000.0, r * 2.0}),
        ext::make_shared<MaxArrayPayoffMC>(std::vector<ext::shared_ptr<PayoffMC>>{r, r - 0.01}),
        ext::make_shared<ConditionPayoffMC>(up, eq - 100.0, r),
        ext::make_shared<ConditionPayoffMC>(ext::make_shared<ANDConditionMC>(up, low), 1.0, 0.0),
        ext::make_shared<ConditionPayoffMC>(low, eq, 0.0),
        ext::make_shared<ConditionPayoffMC>(up, -1.0, r),
        ext::make_shared<ConditionPayoffMC>(ext::make_shared<ConstConditionMC>(true), eq, 0.0),
        ext::make_shared<MinimumDatesPayoffMC>(
            eq, std::vector<Date>{ref() + 31, ref() + 95, ref() + 200}),
    };
    for (const auto& p : payoffs)
        expectSameBits(p);
    const std::vector<ext::shared_ptr<ConditionMC>> conditions = {
        up,
        low,
        100.0 <= eq,
        eq == r,
        eq != 95.0,
        ext::make_shared<RangeConditionMC>(r, -0.01, 0.03),
        ext::make_shared<ANDConditionMC>(std::vector<ext::shared_ptr<ConditionMC>>{up, low, up}),
        ext::make_shared<ORConditionMC>(low, up),
        ext::make_shared<XORConditionMC>(low, up),
        ext::make_shared<NOTConditionMC>(low),
    };
    for (const auto& c : conditions)
        expectSameBits(c);
}

TEST_F(PayoffBlockTest, ConditionsAndBranchesReadOnlyThePathsTheyDecide) {
    // Paths 0..2 hold "first", 3..S do not: what follows is never read on the others.
    std::set<Size> decided, undecided;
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
    auto onlyTrue = ext::make_shared<ConditionPayoffMC>(
        gate, ext::make_shared<ConditionPayoffMC>(ext::make_shared<Tripwire>(decided), 1.0, 2.0),
        ext::make_shared<ConditionPayoffMC>(ext::make_shared<Tripwire>(undecided), 3.0, 4.0));
    expectSameBits(onlyTrue);
}
