/*
 * Tests G2Ext_Model, a two-factor short-rate model whose rate is x + y + phi. Closed forms for
 * bonds, bond options and swaptions are checked against QuantLib's G2. Simulated factors are
 * checked against their exact variances and covariance, and the simulated discount against the
 * curve. Further tests cover the path operations (spot, forward, bond and Libor) and moment
 * matching across recorded paths. The last tests show that setParams reaches the coefficients and
 * compare error messages. Each simulating test prepares the model on a grid before simulating.
 */
#include <qle/time/timegrid.hpp>
#include <sg/process/model/g2ext_model.hpp>
#include <sg/process/model/processmodelfactory.hpp>

#include <cmath>
#include <gtest/gtest.h>
#include <ql/exercise.hpp>
#include <ql/indexes/ibor/euribor.hpp>
#include <ql/instruments/makevanillaswap.hpp>
#include <ql/models/shortrate/twofactormodels/g2.hpp>
#include <ql/pricingengines/swaption/g2swaptionengine.hpp>
#include <ql/settings.hpp>
#include <ql/shared_ptr.hpp>
#include <ql/termstructures/yield/zerocurve.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>

#include "shortratemodelsupport.hpp"
#include "testsupport.hpp"

using namespace QuantLib;
using scenariogenerator::G2Ext_Model;

using kestrova_test::errorOf;
using kestrova_test::Moments;

namespace {

    // Same evaluation date and six-pillar zero curve as the Black-Karasinski tests, so both models
    // are fitted to identical data.
    class G2Test : public kestrova_test::QuantLibTest {
      protected:
        G2Test() {
            Settings::instance().evaluationDate() = today_;
            std::vector<Date> dates;
            const std::vector<Rate> rates = {0.010, 0.015, 0.022, 0.027, 0.030, 0.032};
            for (Integer y : {0, 1, 2, 5, 10, 30})
                dates.push_back(today_ + Period(y, Years));
            curve_ = Handle<YieldTermStructure>(
                QuantLib::ext::make_shared<ZeroCurve>(dates, rates, Actual365Fixed()));
        }
        Date today_ = Date(15, March, 2024);
        Handle<YieldTermStructure> curve_;
    };

    // Arguments in constructor order. The three rows cover negative, positive and zero factor
    // correlation.
    struct Params {
        Real a, sigma, b, eta, rho;
    };
    const Params cases[] = {
        {0.1, 0.01, 0.3, 0.008, -0.7}, {0.5, 0.02, 0.05, 0.005, 0.4}, {0.2, 0.015, 0.8, 0.01, 0.0}};

} // namespace

TEST_F(G2Test, BondsOptionsAndSwaptionsAgreeWithQuantLibsG2) {
    for (const Params& p : cases) {
        const G2Ext_Model ours("g2", "G2EXT", curve_, p.a, p.sigma, p.b, p.eta, p.rho, {});
        const auto theirs = QuantLib::ext::make_shared<G2>(curve_, p.a, p.sigma, p.b, p.eta, p.rho);
        // t, tau, x and y are each varied over a small grid. Bond prices must agree to a relative
        // 1e-13.
        for (Time t : {0.0, 1.0, 4.0})
            for (Time tau : {0.5, 3.0, 15.0})
                for (Real x : {-0.02, 0.0, 0.01})
                    for (Real y : {-0.01, 0.015}) {
                        const Real expected = theirs->discountBond(t, t + tau, x, y);
                        EXPECT_NEAR(ours.discountBond(t, t + tau, x, y), expected,
                                    1e-13 * expected);
                    }
        // The options expire at 2 and are written on a bond maturing at 6, compared with an
        // absolute 1e-14.
        for (Option::Type type : {Option::Call, Option::Put})
            for (Real strike : {0.85, 0.95})
                EXPECT_NEAR(ours.discountBondOption(type, strike, 2.0, 6.0),
                            theirs->discountBondOption(type, strike, 2.0, 6.0), 1e-14);

        const auto index = QuantLib::ext::make_shared<Euribor6M>(curve_);
        // Five-year swaps that start in 1 or 5 years, at two strikes, as payers and receivers.
        // Each swaption is exercised on its swap's start date.
        for (Integer start : {1, 5}) {
            for (Rate strike : {0.02, 0.03}) {
                for (Swap::Type type : {Swap::Payer, Swap::Receiver}) {
                    const ext::shared_ptr<VanillaSwap> swap =
                        MakeVanillaSwap(Period(5, Years), index, strike, Period(start, Years))
                            .withType(type);
                    Swaption swaption(
                        swap, QuantLib::ext::make_shared<EuropeanExercise>(swap->startDate()));
                    swaption.setPricingEngine(
                        QuantLib::ext::make_shared<G2SwaptionEngine>(theirs, 3.0, 20));
                    Swaption::arguments arguments;
                    swaption.setupArguments(&arguments);
                    // The same range of 3.0 and 20 intervals passed to both implementations gives
                    // agreement to 1e-10.
                    EXPECT_NEAR(ours.swaption(arguments, strike, 3.0, 20), swaption.NPV(), 1e-10)
                        << "start " << start << " strike " << strike;
                    // converged by default: QuantLib's rule at range 10 and 400 intervals
                    swaption.setPricingEngine(
                        boost::make_shared<G2SwaptionEngine>(theirs, 10.0, 400));
                    const Real converged = swaption.NPV();
                    EXPECT_NEAR(ours.swaption(arguments, strike, Null<Real>(), Null<Size>()),
                                converged, 1e-7 * converged)
                        << "start " << start << " strike " << strike;
                }
            }
        }
    }
}

TEST_F(G2Test, SimulatedFactorsHaveTheClosedFormMomentsAndReproduceTheCurve) {
    const DatedTimeGrid grid = class_util::build_timeGrid(today_, 10, 12, "month", 1, 1);
    const Params p = cases[0];
    G2Ext_Model m("g2", "G2EXT", curve_, p.a, p.sigma, p.b, p.eta, p.rho, {});
    kestrova_test::prepare(m, grid);
    const std::vector<Size> points = {1, 12, 60, 120};
    std::vector<Moments> x(points.size()), y(points.size()), xy(points.size()),
        discount(points.size());
    // 20000 paths with seed 9. On each one, x, y, their product and the discount are recorded at
    // four grid points.
    kestrova_test::simulate(m, grid, 20000, 9, [&]() {
        const Array& r = m.current_path_arr();
        Real integral = 0.0;
        Size j = 0;
        for (Size i = 0; i < grid.size(); ++i) {
            if (j < points.size() && points[j] == i) {
                x[j].add(m.x_path_arr()[i]);
                y[j].add(m.y_path_arr()[i]);
                xy[j].add(m.x_path_arr()[i] * m.y_path_arr()[i]);
                discount[j].add(std::exp(-integral));
                ++j;
            }
            // the trapezoid rule: phi follows the curve's forwards within a step
            if (i + 1 < grid.size())
                integral += 0.5 * (r[i] + r[i + 1]) * grid.dt(i);
            // Exact equality: each simulated rate must be the sum of the x factor, phiGrid and the
            // y factor at that point.
            EXPECT_EQ(r[i], m.x_path_arr()[i] + m.phiGrid()[i] + m.y_path_arr()[i]);
        }
    });
    for (Size j = 0; j < points.size(); ++j) {
        const Time t = grid[points[j]];
        // Exact variances and covariance of the zero-mean factors at time t. For cases[0] at t =
        // 1, vx = 0.0001/0.2 × (1 − e^(−0.2)), about 9.06e-5.
        const Real vx = p.sigma * p.sigma / (2 * p.a) * (1 - std::exp(-2 * p.a * t));
        const Real vy = p.eta * p.eta / (2 * p.b) * (1 - std::exp(-2 * p.b * t));
        const Real cxy = p.rho * p.sigma * p.eta / (p.a + p.b) * (1 - std::exp(-(p.a + p.b) * t));
        const Real n = x[j].n;
        // For a normal sample of size n, the mean has standard deviation sqrt(v/n) and the sample
        // variance about v·sqrt(2/n). Each bound allows four of these.
        EXPECT_NEAR(x[j].mean(), 0.0, 4.0 * std::sqrt(vx / n)) << t;
        EXPECT_NEAR(y[j].mean(), 0.0, 4.0 * std::sqrt(vy / n)) << t;
        EXPECT_NEAR(x[j].variance(), vx, 4.0 * vx * std::sqrt(2.0 / n)) << t;
        EXPECT_NEAR(y[j].variance(), vy, 4.0 * vy * std::sqrt(2.0 / n)) << t;
        // the variance of a product of jointly normal variables is vx vy + cxy^2
        EXPECT_NEAR(xy[j].mean(), cxy, 4.0 * std::sqrt((vx * vy + cxy * cxy) / n)) << t;
        EXPECT_NEAR(discount[j].mean(), curve_->discount(t), 4.0 * discount[j].error()) << t;
        // analytic_path holds phi at each grid point, the mean rate when both factors are centred.
        EXPECT_NEAR(m.analytic_path(grid)[points[j]], m.phi(t), 1e-16);
    }
}

TEST_F(G2Test, RateOperationsPriceBondsFromBothFactors) {
    const DatedTimeGrid grid = class_util::build_timeGrid(today_, 2, 4, "quarter", 1, 1);
    const Params p = cases[1];
    G2Ext_Model m("g2", "G2EXT", curve_, p.a, p.sigma, p.b, p.eta, p.rho, {});
    kestrova_test::prepare(m, grid);
    // One path with seed 4 is enough here, because each operation is checked against discountBond
    // on the same factor values.
    kestrova_test::simulate(m, grid, 1, 4, [] {});
    const Array& path = m.current_path_arr();
    Array spot(grid.size()), spot2(grid.size()), bond(grid.size()), forward(grid.size()),
        forward2(grid.size());
    // Spot rates to a horizon of 2 are computed once with precomputed coefficients and once
    // without, and the two must match exactly.
    m.spot_calc(grid, path, spot, 2.0, m.preCalculatedValues_spot_calc(grid, 2.0));
    m.spot_calc(grid, path, spot2, 2.0);
    m.discountBond_calc(grid, path, bond, 2.0);
    // The forward runs from t + 1 to t + 1.5.
    m.forward_calc(grid, path, forward, 1.0, 0.5,
                   m.preCalculatedValues_forward_calc(grid, 1.0, 0.5));
    m.forward_calc(grid, path, forward2, 1.0, 0.5);
    // the forms without coefficients build the same coefficients on the spot
    Array libor(grid.size()), libor2(grid.size());
    const Period tenor(6, Months);
    m.libor_calc(grid, path, libor, Array(), tenor, NullCalendar(), Actual365Fixed(), Following,
                 false,
                 m.preCalculatedValues_libor_calc(grid, tenor, NullCalendar(), Actual365Fixed(),
                                                  Following, false));
    m.libor_calc(grid, path, libor2, Array(), tenor, NullCalendar(), Actual365Fixed(), Following,
                 false);
    for (Size i = 0; i < grid.size(); ++i) {
        const Time t = grid[i];
        const Real x = m.x_path_arr()[i], y = m.y_path_arr()[i];
        EXPECT_EQ(libor2[i], libor[i]);
        // Libor's accrual runs from the grid date to that date advanced by 6M under Following on
        // NullCalendar, measured in Actual/365 Fixed.
        const Real delta = Actual365Fixed().yearFraction(
            grid.dates()[i], NullCalendar().advance(grid.dates()[i], tenor, Following));
        // Simple rate from the bond over the accrual: (1/P − 1)/delta.
        EXPECT_NEAR(libor[i], (1.0 / m.discountBond(t, t + delta, x, y) - 1.0) / delta, 1e-13);
        const Real p2 = m.discountBond(t, t + 2.0, x, y);
        EXPECT_NEAR(bond[i], p2, 1e-15);
        // The spot rate is the continuously compounded yield of the two-year bond, -log(P)/2.
        EXPECT_NEAR(spot[i], -std::log(p2) / 2.0, 1e-15);
        EXPECT_EQ(spot2[i], spot[i]);
        // Continuously compounded forward between the 1-year and 1.5-year bonds: log(P1/P1.5)/0.5.
        const Real f =
            std::log(m.discountBond(t, t + 1.0, x, y) / m.discountBond(t, t + 1.5, x, y)) / 0.5;
        EXPECT_NEAR(forward[i], f, 1e-14);
        EXPECT_EQ(forward2[i], forward[i]);
    }
}

TEST_F(G2Test, MomentMatchingCentresBothFactors) {
    const DatedTimeGrid grid = class_util::build_timeGrid(today_, 2, 4, "quarter", 1, 1);
    const Params p = cases[0];
    G2Ext_Model m("g2", "G2EXT", curve_, p.a, p.sigma, p.b, p.eta, p.rho, {});
    kestrova_test::prepare(m, grid);
    std::vector<Array> records;
    // Each of 50 paths is added into the running factor sums, and its factors are copied into
    // records.
    kestrova_test::simulate(m, grid, 50, 2, [&]() {
        m.accumulate_current_path_arr();
        records.push_back(m.current_factor_arr());
    });
    // The average must be taken after every path has been added and before any momentmatching
    // call. Otherwise the centring would use partial sums.
    m.calculate_factor_aver_path_arr();
    const Size n = grid.size();
    Array sumX(n, 0.0), sumY(n, 0.0), sumR(n, 0.0);
    for (Array& record : records) {
        // momentmatching centres the factors of one record and writes the rebuilt rate back into
        // that record.
        m.momentmatching(record);
        for (Size i = 0; i < n; ++i) {
            sumX[i] += m.x_path_arr()[i];
            sumY[i] += m.y_path_arr()[i];
            sumR[i] += m.current_path_arr()[i];
            EXPECT_EQ(record[i], m.current_path_arr()[i]);
        }
    }
    for (Size i = 0; i < n; ++i) {
        // Once matched, x and y average to zero over the records, to within rounding.
        EXPECT_NEAR(sumX[i] / records.size(), 0.0, 1e-17);
        EXPECT_NEAR(sumY[i] / records.size(), 0.0, 1e-17);
        // With both factors centred, the average of r = x + y + phi is phi at each grid time.
        EXPECT_NEAR(sumR[i] / records.size(), m.phi(grid[i]), 1e-15);
    }
}

TEST_F(G2Test, CoefficientsFollowTheCurrentArguments) {
    const DatedTimeGrid grid = class_util::build_timeGrid(today_, 1, 4, "quarter", 1, 1);
    // With rho set to 0, every cross term stdYX must be zero.
    G2Ext_Model m("g2", "G2EXT", curve_, 0.1, 0.01, 0.3, 0.008, 0.0, {});
    kestrova_test::prepare(m, grid);
    for (Size i = 0; i + 1 < grid.size(); ++i)
        EXPECT_EQ(m.stdYX()[i], 0.0); // uncorrelated factors take separate draws
    Array params(5);
    // a = 0.2, sigma = 0.02, b = 0.4, eta = 0.01, rho = 0. The model must be prepared again for
    // its coefficients to follow.
    params[0] = 0.2, params[1] = 0.02, params[2] = 0.4, params[3] = 0.01, params[4] = 0.0;
    m.setParams(params);
    kestrova_test::prepare(m, grid);
    const Real dt = grid.dt(0);
    // stdXX = sqrt(sigma²/(2a)(1 − e^(−2a dt))), where 2a is 0.4 here. decayY is e^(−b dt), with b
    // also 0.4.
    EXPECT_NEAR(m.stdXX()[0], std::sqrt(0.02 * 0.02 / 0.4 * (1 - std::exp(-0.4 * dt))), 1e-16);
    EXPECT_NEAR(m.decayY()[0], std::exp(-0.4 * dt), 1e-16);
    EXPECT_EQ(m.g2_process()->sigma(0.0), 0.02);
    // phiGrid is refitted too, matching phi at the second grid time.
    EXPECT_EQ(m.phiGrid()[1], m.phi(grid[1]));
}

TEST_F(G2Test, Messages) {
    using scenariogenerator::ProcessModelFactory;
    const DatedTimeGrid grid = class_util::build_timeGrid(today_, 1, 4, "quarter", 1, 1);
    G2Ext_Model m("g2", "G2EXT", curve_, 0.1, 0.01, 0.3, 0.008, -0.5, {});
    kestrova_test::prepare(m, grid);
    Array out(grid.size());
    struct Case {
        std::function<void()> call;
        std::string message;
    };
    // The factory rejects a zero sigma and a negative a, naming the offending value in the
    // message.
    const std::vector<Case> cases = {
        {[&] { ProcessModelFactory::g2ext("g2", curve_.currentLink(), 0.1, 0.0, 0.3, 0.008, 0.1); },
         "0: invalid value"},
        {[&] {
             ProcessModelFactory::g2ext("g2", curve_.currentLink(), -0.1, 0.01, 0.3, 0.008, 0.1);
         },
         "-0.1: invalid value"},
        {[&] { m.dynamics(); }, "not implemented"},
        {[&] { m.rate(0.0); }, "not implemeted"},
        {[&] { m.modelCapPrice(); }, "not implemeted"},
        {[&] { m.discountBond(0.0, 1.0, Array(1, 0.0)); },
         "two factors model needs two inputs to compute discount bond"},
        {[&] {
             // forward_calc is given only one set of precomputed values, which is rejected because
             // it needs two.
             m.forward_calc(grid, out, out, 0.0, 1.0, {m.preCalculatedValues_spot_calc(grid, 1.0)});
         },
         "PreCalculatedValues_IRModel's size must 2"},
        {[&] { m.swaption_engine(); }, "not support from this model( swaption_engine ) : G2EXT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.call), c.message);
}
