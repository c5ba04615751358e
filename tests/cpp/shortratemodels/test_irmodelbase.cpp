#include <qle/models/piecewiseconstantparameter2.hpp>
#include <qle/processes/gridprocess.hpp>
#include <qle/processes/hullwhite1factorprocess.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/process/model/ir2factormodel.hpp>

#include <functional>
#include <gtest/gtest.h>
#include <ql/settings.hpp>
#include <ql/shared_ptr.hpp>
#include <ql/termstructures/yield/flatforward.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <string>
#include <vector>

#include "testsupport.hpp"

using namespace QuantLib;
using namespace scenariogenerator;

using kestrova_test::errorOf;

namespace {

    class IrModelBaseTest : public kestrova_test::QuantLibTest {
      protected:
        IrModelBaseTest() { Settings::instance().evaluationDate() = today_; }
        Date today_ = Date(15, March, 2024);
    };

    // x moves by dw1, y by 2 dw2: the path shows which draw went where.
    class TwoWalks : public StochasticProcessExt {
      public:
        // Zero drift and diffusion plus an overridden evolve make the draws the only thing that
        // moves the state.
        TwoWalks() : StochasticProcessExt(2) {}
        Size size() const override { return 2; }
        Size factors() const override { return 2; }
        // The starting values 1 and 2 give a starting sum of 3.
        Array initialValues() const override { return Array{1.0, 2.0}; }
        Array drift(Time, const Array&) const override { return Array(2, 0.0); }
        Matrix diffusion(Time, const Array&) const override { return Matrix(2, 2, 0.0); }
        using StochasticProcessExt::evolve;
        Array evolve(Time, const Array& x0, Time, const Array& dw) const override {
            return Array{x0[0] + dw[0], x0[1] + 2.0 * dw[1]};
        }
    };

    class SumModel : public IR_2FactorModel {
      public:
        SumModel() : IR_2FactorModel("sum", "SUM2F") {
            process_ = QuantLib::ext::make_shared<TwoWalks>();
        }
        using IR_2FactorModel::value;
        Real value(const Array& state, Size, Time) const override { return state[0] + state[1]; }
        // The path is read at location_, the slot that process_list recorded.
        Real value(const MultiPath& path, Size t) const override { return path[location_].at(t); }
        void set_timeGrid(const DatedTimeGrid&) const override {}
        void analytic_value(Array& out, const DatedTimeGrid&, int) const override {}
        // The process is appended to the shared list, and the slot and draw index it was given are
        // remembered.
        void process_list(std::vector<QuantLib::ext::shared_ptr<StochasticProcess>>& list,
                          Size location, Size randomIndex) override {
            list.push_back(process_);
            location_ = location;
            random_index_ = randomIndex;
        }
    };

    // This model overrides only these four members, so every other operation falls through to the
    // base's refusal.
    class BareTwoFactor : public IR_2FactorModel {
      public:
        BareTwoFactor() : IR_2FactorModel("bare", "G2EXT") {}
        Real value(const MultiPath&, Size) const override { return 0.0; }
        void set_timeGrid(const DatedTimeGrid&) const override {}
        void analytic_value(Array&, const DatedTimeGrid&, int) const override {}
        void process_list(std::vector<QuantLib::ext::shared_ptr<StochasticProcess>>&, Size,
                          Size) override {}
    };

} // namespace

TEST_F(IrModelBaseTest, TwoFactorPathReadsItsDrawsAndKeepsPerFactorArrays) {
    SumModel m;
    std::vector<QuantLib::ext::shared_ptr<StochasticProcess>> processes;
    // The model takes path slot 1 and random index 1.
    m.process_list(processes, 1, 1); // placed after a one-factor model
    const DatedTimeGrid grid = class_util::build_timeGrid(today_, 1, 4, "custom", 1, 1);
    const Size n = grid.size() - 1;
    m.set_array(grid);
    // factor by factor: block 0 belongs to the other model, blocks 1 and 2 to this one
    std::vector<double> draws(3 * n);
    for (Size i = 0; i < draws.size(); ++i)
        draws[i] = 100.0 * (i / n) + i % n;
    MultiPath multipath(2, grid);
    m.evolve_all(grid, draws, 2, multipath);
    Real x = 1.0, y = 2.0;
    // Slot 1 of the multipath starts at the sum 1 + 2.
    EXPECT_EQ(multipath[1][0], 3.0);
    for (Size i = 0; i < n; ++i) {
        const Real z1 = 100.0 + i, z2 = 200.0 + i;
        x += z1;
        y += 2.0 * z2;
        EXPECT_EQ(m.x_path_arr()[i + 1], x);
        EXPECT_EQ(m.y_path_arr()[i + 1], y);
        EXPECT_EQ(m.current_path_arr()[i + 1], x + y);
        EXPECT_EQ(multipath[1][i + 1], x + y);
        // Each factor's draw is stored at i + 1, which matches the path index it produced.
        EXPECT_EQ(m.random_arr()[i + 1], z1);
        EXPECT_EQ(m.random_arr2()[i + 1], z2);
    }
    // current_factor_arr lays out three grid-length blocks in order: the sum, then x, then y.
    const Array all = m.current_factor_arr();
    ASSERT_EQ(all.size(), 3 * grid.size());
    EXPECT_EQ(all[grid.size() - 1], m.current_path_arr()[n]);
    EXPECT_EQ(all[2 * grid.size() - 1], m.x_path_arr()[n]);
    EXPECT_EQ(all[3 * grid.size() - 1], m.y_path_arr()[n]);

    // two accumulated simulations: the averages per factor
    m.accumulate_current_path_arr();
    m.accumulate_current_path_arr();
    m.calculate_factor_aver_path_arr();
    EXPECT_EQ(m.aver_path_arr(1)[n], x);
    EXPECT_EQ(m.aver_path_arr(2)[n], y);
    EXPECT_EQ(m.aver_path_arr(0)[n], x + y);
    EXPECT_EQ(m.accumulated_path_arr(2)[n], 2.0 * y);
    // Only factor 1's average is replaced; factor 0 keeps its start value of 3.
    m.set_aver_path_arr(1, Array(grid.size(), 7.0));
    EXPECT_EQ(m.aver_path_arr(1)[0], 7.0);
    EXPECT_EQ(m.aver_path_arr(0)[0], 3.0);
}

TEST_F(IrModelBaseTest, OperationsAModelDoesNotProvideFailNamingThemAndTheType) {
    BareTwoFactor m;
    const DatedTimeGrid grid = class_util::build_timeGrid(today_, 1, 4, "custom", 1, 1);
    Array path(grid.size(), 0.01), out(grid.size());
    const Array none;
    struct Case {
        std::function<void()> call;
        std::string operation;
    };
    const std::vector<Case> cases = {
        {[&] { m.spot_calc(grid, path, out, 1.0); }, "spot_calc"},
        {[&] { m.forward_calc(grid, path, out, 1.0, 1.0); }, "forward_calc"},
        {[&] { m.discountBond_calc(grid, path, out, 1.0); }, "discountBond_calc"},
        {[&] { m.discountBondReturn_calc(grid, path, out, 1.0); }, "discountBondReturn_calc"},
        {[&] { m.discountBondReturnConstMaturity_calc(grid, path, out, 1.0); },
         "discountBondReturnConstMaturity_calc"},
        {[&] {
             m.libor_calc(grid, path, out, none, Period(3, Months), Calendar(), Actual365Fixed(),
                          Following, false);
         },
         "libor_calc"},
        {[&] {
             m.swap_calc(grid, path, out, none, Period(1, Years), Period(5, Years), {}, {}, 5.0,
                         Calendar(), Actual365Fixed());
         },
         "swap_calc"},
        {[&] { m.model_yieldcurve(); }, "model_yieldcurve"},
        {[&] { m.swaption_engine(); }, "swaption_engine"},
        {[&] { static_cast<IR_2FactorModel&>(m).value(Array(2), 0, 0.0); }, "value"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.call), "not support from this model( " + c.operation + " ) : G2EXT");
}

TEST_F(IrModelBaseTest, PositiveProcessRefusesNegativeRates) {
    Handle<YieldTermStructure> curve(
        QuantLib::ext::make_shared<FlatForward>(today_, 0.01, Actual365Fixed()));
    const PiecewiseConstantParameter2 a(std::vector<Time>{1.0}, {0.1});
    const PiecewiseConstantParameter2 sigma(std::vector<Time>{1.0}, {0.01});
    const HullWhite1FactorProcess plain(curve, a, sigma);
    // The last argument selects the behaviour below zero: with 1 the rate is floored to 0.0, with
    // 0 it stays at its starting 0.01.
    const HullWhite1FactorPositiveProcess floored(curve, a, sigma, 1);
    const HullWhite1FactorPositiveProcess kept(curve, a, sigma, 0);
    // a draw large enough to take the rate below zero, then a small one
    for (Real dw : {-20.0, 0.3}) {
        const Real r = plain.evolve(0.0, 0.01, 0.25, dw, 1);
        // When the plain step stays positive, both positive variants must return it unchanged.
        if (r > 0.0) {
            EXPECT_EQ(floored.evolve(0.0, 0.01, 0.25, dw, 1), r);
            EXPECT_EQ(kept.evolve(0.0, 0.01, 0.25, dw, 1), r);
        } else {
            EXPECT_EQ(floored.evolve(0.0, 0.01, 0.25, dw, 1), 0.0);
            EXPECT_EQ(kept.evolve(0.0, 0.01, 0.25, dw, 1), 0.01);
        }
    }
    // This confirms that the −20 draw really reached the negative branch.
    EXPECT_LT(plain.evolve(0.0, 0.01, 0.25, -20.0, 1), 0.0);
}
