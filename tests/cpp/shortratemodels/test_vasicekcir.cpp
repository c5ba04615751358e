/*
 * Checks the one-factor Vasicek and CIR models against QuantLib's Vasicek and CoxIngersollRoss,
 * and against closed-form moments. The first test compares affine coefficients, bond prices and
 * bond options. The second simulates paths and compares the sample mean and variance at four grid
 * points. The third checks that arguments given through setParams reach the simulation. The fourth
 * checks the factory-built model curve, and the last tabulates error messages. In the simulation
 * tests prepare runs on a model before simulate, and each simulate callback reads the model's
 * current path.
 */
#include <qle/time/timegrid.hpp>
#include <sg/process/model/cir1f_model.hpp>
#include <sg/process/model/processmodelfactory.hpp>
#include <sg/process/model/vasicek1f_model.hpp>

#include <cmath>
#include <gtest/gtest.h>
#include <ql/models/shortrate/onefactormodels/coxingersollross.hpp>
#include <ql/models/shortrate/onefactormodels/vasicek.hpp>
#include <ql/settings.hpp>
#include <ql/shared_ptr.hpp>
#include <ql/time/calendars/nullcalendar.hpp>

#include "shortratemodelsupport.hpp"
#include "testsupport.hpp"

using namespace QuantLib;
using scenariogenerator::CIR1F_Model;
using scenariogenerator::Vasicek1F_Model;

using kestrova_test::errorOf;
using kestrova_test::Moments;

namespace {

    class ShortRateTest : public kestrova_test::QuantLibTest {
      protected:
        // Every test in the fixture runs with the global evaluation date at today_, the date its
        // grids are built from and the date the curve test advances from.
        ShortRateTest() { Settings::instance().evaluationDate() = today_; }
        Date today_ = Date(15, March, 2024);
    };

    // A and B of an affine model from two bond prices: P(r) = A exp(-B r)
    template <class Model> std::pair<Real, Real> affine(const Model& m, Time t, Time T) {
        // With r = 0 the price is A itself, and with r = 1 the ratio P(1)/P(0) is exp(-B), so B is
        // minus its log. Example: A = 0.9 and B = 2 give P(1) = 0.9 e^-2, a ratio of e^-2, and B =
        // 2 back.
        const Real a = m.discountBond(t, T, 0.0);
        return {a, -std::log(m.discountBond(t, T, 1.0) / a)};
    }

} // namespace

TEST_F(ShortRateTest, VasicekAndCirBondFormulasAgreeWithQuantLib) {
    struct Case {
        Real r0, k, theta, sigma;
    };
    for (const Case& c :
         {Case{0.02, 0.1, 0.04, 0.01}, Case{0.05, 0.8, 0.03, 0.02}, Case{0.01, 0.3, 0.06, 0.15}}) {
        const Vasicek1F_Model ours("v", "Vasicek1F", c.r0, c.k, c.theta, c.sigma);
        // The last argument, 0, is QuantLib's market price of risk lambda.
        const Vasicek theirs(c.r0, c.k, c.theta, c.sigma, 0.0);
        const CIR1F_Model cir("c", "CIR1F", c.r0, c.k, c.theta, c.sigma);
        // QuantLib's CoxIngersollRoss takes theta before the speed, so k and theta swap places
        // against the constructor above.
        const CoxIngersollRoss cirTheirs(c.r0, c.theta, c.k, c.sigma);
        for (Time t : {0.0, 1.5, 6.0}) {
            for (Time tau : {0.25, 2.0, 10.0, 30.0}) {
                const auto v = affine(theirs, t, t + tau);
                // A is held to 1e-13 relative but B only to 1e-11, since QuantLib's B comes out of
                // a ratio and a logarithm of two prices.
                EXPECT_NEAR(ours.A(t, t + tau), v.first, 1e-13 * v.first);
                EXPECT_NEAR(ours.B(t, t + tau), v.second, 1e-11 * v.second);
                const auto w = affine(cirTheirs, t, t + tau);
                EXPECT_NEAR(cir.A(t, t + tau), w.first, 1e-13 * w.first);
                EXPECT_NEAR(cir.B(t, t + tau), w.second, 1e-11 * w.second);
                for (Real r : {0.0, 0.03, 0.09}) {
                    EXPECT_NEAR(ours.onefactor_discountBond(t, t + tau, r),
                                theirs.discountBond(t, t + tau, r), 1e-13);
                    EXPECT_NEAR(cir.onefactor_discountBond(t, t + tau, r),
                                cirTheirs.discountBond(t, t + tau, r), 1e-13);
                }
            }
        }
        // Options expire at 2 on a bond maturing at 5; CIR prices are held to 1e-10, Vasicek
        // prices to 1e-13.
        for (Option::Type type : {Option::Call, Option::Put}) {
            for (Real strike : {0.85, 0.95}) {
                EXPECT_NEAR(ours.discountBondOption(type, strike, 2.0, 5.0),
                            theirs.discountBondOption(type, strike, 2.0, 5.0), 1e-13);
                EXPECT_NEAR(cir.discountBondOption(type, strike, 2.0, 5.0),
                            cirTheirs.discountBondOption(type, strike, 2.0, 5.0), 1e-10)
                    << "CIR " << type << " " << strike;
            }
        }
    }
}

TEST_F(ShortRateTest, SimulatedShortRatesHaveTheClosedFormMoments) {
    // Points 1, 12, 60 and 120 are read below, so the grid must hold at least 121 points.
    const DatedTimeGrid grid = class_util::build_timeGrid(today_, 10, 12, "month", 1, 1);
    struct Case {
        Real r0, k, theta, sigma;
    };
    // the second CIR case sits close to the Feller bound from a low rate: its steps often
    // leave the quadratic branch for the one with a mass at zero
    for (const Case& c : {Case{0.02, 0.3, 0.04, 0.1}, Case{0.002, 0.5, 0.03, 0.17}}) {
        // Vasicek gets a tenth of each sigma, the scale s repeats below. For the second case 2 k
        // theta = 2 * 0.5 * 0.03 = 0.03 while sigma^2 = 0.0289, just inside the Feller bound.
        Vasicek1F_Model vasicek("v", "Vasicek1F", c.r0, c.k, c.theta, c.sigma * 0.1);
        CIR1F_Model cir("c", "CIR1F", c.r0, c.k, c.theta, c.sigma);
        for (scenariogenerator::IR_1FactorModel* m :
             std::initializer_list<scenariogenerator::IR_1FactorModel*>{&vasicek, &cir}) {
            kestrova_test::prepare(*m, grid);
            const std::vector<Size> points = {1, 12, 60, 120};
            std::vector<Moments> moments(points.size());
            // Drops to the smallest value seen on any path; only the CIR check at the end reads
            // it.
            Real lowest = 1.0;
            // 20000 paths; each call adds the current path's values at the four points to their
            // moments and lowers lowest.
            kestrova_test::simulate(*m, grid, 20000, 7, [&]() {
                const Array& p = m->current_path_arr();
                for (Size j = 0; j < points.size(); ++j)
                    moments[j].add(p[points[j]]);
                lowest = std::min(lowest, *std::min_element(p.begin(), p.end()));
            });
            const bool isCir = m == &cir;
            const Real k = c.k, theta = c.theta, s = isCir ? c.sigma : c.sigma * 0.1;
            for (Size j = 0; j < points.size(); ++j) {
                const Time t = grid[points[j]];
                const Real e = std::exp(-k * t);
                // Both models share this mean. Example: k = 0.3, theta = 0.04, r0 = 0.02 at t = 1
                // give e = 0.7408 and a mean of 0.0148 + 0.0104 = 0.0252.
                const Real mean = e * c.r0 + (1.0 - e) * theta;
                // Only CIR's variance depends on r0, through its first term.
                const Real variance = isCir ? c.r0 * s * s / k * (e - e * e) +
                                                  theta * s * s / (2 * k) * (1 - e) * (1 - e)
                                            : s * s / (2 * k) * (1 - e * e);
                EXPECT_NEAR(moments[j].mean(), mean, 4.0 * moments[j].error())
                    << m->model_type() << " t=" << t;
                // the error of a sample variance: sqrt((m4 - var^2) / n), bounded here by a
                // generous kurtosis of 9 for the skewed CIR law
                const Real kurtosis = isCir ? 9.0 : 3.0;
                // With n = 20000 the bound is 4 * sqrt(2/20000) = 4% of the variance for Vasicek
                // and 4 * sqrt(8/20000) = 8% for CIR.
                EXPECT_NEAR(moments[j].variance(), variance,
                            4.0 * variance * std::sqrt((kurtosis - 1.0) / moments[j].n))
                    << m->model_type() << " t=" << t;
                EXPECT_NEAR(m->analytic_path(grid)[points[j]], mean, 1e-15);
            }
            // CIR rates must stay non-negative on every path, including steps taken on the branch
            // with a mass at zero.
            if (isCir)
                EXPECT_GE(lowest, 0.0);
        }
    }
}

// Parameters passed through setParams, not those of the constructors, must drive the simulation
// and the initial value.
TEST_F(ShortRateTest, AModelSimulatesWithTheArgumentsItHasWhenTheGridIsSet) {
    const DatedTimeGrid grid = class_util::build_timeGrid(today_, 2, 4, "quarter", 1, 1);
    Vasicek1F_Model vasicek("v", "Vasicek1F", 0.02, 0.1, 0.04, 0.01);
    CIR1F_Model cir("c", "CIR1F", 0.02, 0.1, 0.04, 0.01);
    // as a calibration does: new arguments through setParams
    Array params(4);
    // From the expectations below the order is r0, speed, long-term level, sigma: r0 0.03, k 0.5,
    // theta 0.05, sigma 0.02.
    params[0] = 0.03, params[1] = 0.5, params[2] = 0.05, params[3] = 0.02;
    vasicek.setParams(params);
    cir.setParams(params);
    for (scenariogenerator::IR_1FactorModel* m :
         std::initializer_list<scenariogenerator::IR_1FactorModel*>{&vasicek, &cir}) {
        kestrova_test::prepare(*m, grid);
        Moments end;
        kestrova_test::simulate(*m, grid, 20000, 3,
                                [&]() { end.add(m->current_path_arr()[grid.size() - 1]); });
        const Real e = std::exp(-0.5 * grid.back());
        EXPECT_NEAR(end.mean(), e * 0.03 + (1 - e) * 0.05, 4.0 * end.error()) << m->model_type();
        // Both the path's first value and the process's initial value must be exactly the new r0.
        EXPECT_EQ(m->current_path_arr()[0], 0.03);
        EXPECT_EQ(m->process()->initialValues()[0], 0.03);
    }
    // Exact Vasicek standard deviation over the first step, sqrt(sigma^2/(2k) (1 - exp(-2k dt)));
    // for dt = 0.25 this is sqrt(0.0004 * 0.2212) = 0.0094.
    const Real expectedStd =
        std::sqrt(0.02 * 0.02 / (2 * 0.5) * (1 - std::exp(-2 * 0.5 * grid.dt(0))));
    EXPECT_NEAR(vasicek.stepStdDev()[0], expectedStd, 1e-15);
}

TEST_F(ShortRateTest, ModelCurveReproducesTheAffineBondPrices) {
    // The factory returns a general model pointer; the cast and ASSERT_TRUE make sure it is a
    // Vasicek1F_Model before use.
    auto m = QuantLib::ext::dynamic_pointer_cast<Vasicek1F_Model>(
        scenariogenerator::ProcessModelFactory::vasicek1f("v", 0.02, 0.2, 0.04, 0.01));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->model_type(), "Vasicek1F");
    const auto curve = m->model_yieldcurve();
    // 3k months puts the dates 1, 10 and 50 years out; each discount must match the closed-form
    // bond price from time 0 at r0 = 0.02.
    for (Size k : {Size(4), Size(40), Size(200)}) {
        const Date d = NullCalendar().advance(today_, Period(3 * Integer(k), Months));
        const Time t = curve->timeFromReference(d);
        EXPECT_NEAR(curve->discount(d), m->onefactor_discountBond(0.0, t, 0.02), 1e-14);
    }
}

TEST_F(ShortRateTest, ConstructionAndOperationMessages) {
    using scenariogenerator::ProcessModelFactory;
    const DatedTimeGrid grid = class_util::build_timeGrid(today_, 1, 4, "quarter", 1, 1);
    Vasicek1F_Model v("v", "Vasicek1F", 0.02, 0.1, 0.04, 0.01);
    struct Case {
        std::function<void()> call;
        std::string message;
    };
    // Each call must throw, and errorOf must return exactly the listed message; the CIR calls
    // break the Feller bound (0.1^2 = 0.01) or start from a zero rate.
    const std::vector<Case> cases = {
        {[] { ProcessModelFactory::vasicek1f("v", 0.0, 0.1, 0.04, 0.01); },
         "R0 - 0 : invalid value , PositiveConstraint"},
        {[] { ProcessModelFactory::vasicek1f("v", 0.02, -0.1, 0.04, 0.01); },
         "Speed - -0.1 : invalid value , PositiveConstraint"},
        {[] { ProcessModelFactory::vasicek1f("v", 0.02, 0.1, 0.0, 0.01); },
         "LongTerm - 0 : invalid value , PositiveConstraint"},
        {[] { ProcessModelFactory::vasicek1f("v", 0.02, 0.1, 0.04, 0.0); },
         "Sigma - 0 : invalid value , PositiveConstraint"},
        // Feller: sigma^2 < 2 k theta = 0.008
        {[] { ProcessModelFactory::cir1f("c", 0.02, 0.1, 0.04, 0.1); }, "0.1: invalid value"},
        {[] { ProcessModelFactory::cir1f("c", 0.0, 0.1, 0.04, 0.01); }, "0: invalid value"},
        {[&] { v.dynamics(); }, "not implemented"},
        {[&] { v.discount(1.0); }, "not implemented"},
        {[&] { v.rate(1.0); }, "not implemeted"},
        {[&] { v.modelSwaptionPrice(); }, "not implemeted"},
        {[&] {
             Array out(grid.size());
             // A list holding one precalculated value goes where forward_calc's size check wants
             // two.
             v.forward_calc(grid, out, out, 0.0, 1.0, {v.preCalculatedValues_spot_calc(grid, 1.0)});
         },
         "PreCalculatedValues_IRModel's size must 2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.call), c.message);
}
