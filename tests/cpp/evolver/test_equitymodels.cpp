/*
 * These tests check the equity and FX process models against closed forms. Models come from
 * ProcessModelFactory or from direct constructors. Some runs go through scenario_generator2, which
 * writes an npz file that ScenarioResultReader reads back; others step the models by hand through
 * EsgModel, which needs set_location_and_random, then set_timeGrid, then set_array on each model
 * before any evolve. The checks cover deterministic zero-volatility paths, martingale means within
 * four standard errors, Heston variance moments, how the random draws are laid out across factors,
 * and per-step local volatility. Each test writes into its own temporary directory, which TearDown
 * deletes.
 */
#include <qle/factories/rsgfactory.hpp>
#include <qle/resultfile/scenarioresultreader.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/evolver/esgmodel.hpp>
#include <sg/evolver/evolverbase.hpp>
#include <sg/evolver/evolverfactory.hpp>
#include <sg/evolver/multipathgenerator.hpp>
#include <sg/process/model/equitymodels.hpp>
#include <sg/process/model/processmodelfactory.hpp>

#include <gtest/gtest.h>
#include <ql/math/randomnumbers/mt19937uniformrng.hpp>
#include <ql/math/randomnumbers/randomsequencegenerator.hpp>
#include <ql/math/randomnumbers/rngtraits.hpp>
#include <ql/quotes/simplequote.hpp>
#include <ql/settings.hpp>
#include <ql/termstructures/volatility/equityfx/blackconstantvol.hpp>
#include <ql/termstructures/volatility/equityfx/blackvariancesurface.hpp>
#include <ql/termstructures/yield/flatforward.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>

#include <cmath>
#include <filesystem>
#include <functional>
#include <ql/shared_ptr.hpp>
#include <string>
#include <vector>

#include "testsupport.hpp"

using namespace QuantLib;
using namespace scenariogenerator;
namespace fs = std::filesystem;

using kestrova_test::errorOf;

namespace {

    class EquityModelTest : public kestrova_test::QuantLibTest {
      protected:
        void SetUp() override {
            Settings::instance().evaluationDate() = ref_;
            // The directory name holds the process id and the test name, so concurrent runs and
            // different tests never share result files.
            dir_ = fs::temp_directory_path() /
                   ("kestrova_eq_test_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
            fs::create_directories(dir_);
        }
        void TearDown() override { fs::remove_all(dir_); }
        std::string file(const std::string& name) const { return (dir_ / name).string(); }

        QuantLib::ext::shared_ptr<YieldTermStructure> flat(Rate r) const {
            return QuantLib::ext::make_shared<FlatForward>(ref_, r, Actual365Fixed(), Continuous);
        }
        QuantLib::ext::shared_ptr<BlackVolTermStructure> vol(Volatility v) const {
            return QuantLib::ext::make_shared<BlackConstantVol>(ref_, NullCalendar(), v,
                                                                Actual365Fixed());
        }

        // QuantLib's SavedSettings restores the global settings, evaluation date included, when
        // the fixture is destroyed.
        SavedSettings saved_;
        Date ref_ = Date(2, January, 2025);
        fs::path dir_;
    };

    // scenario_generator2 takes ProcessValue pointers, so the models are copied into a vector of
    // their base type.
    std::vector<QuantLib::ext::shared_ptr<ProcessValue>>
    values(std::initializer_list<QuantLib::ext::shared_ptr<ProcessModel>> l) {
        return std::vector<QuantLib::ext::shared_ptr<ProcessValue>>(l.begin(), l.end());
    }

    // mean and standard error of a sample
    std::pair<Real, Real> meanAndError(const std::vector<Real>& x) {
        Real s = 0, s2 = 0;
        for (Real v : x) {
            s += v;
            s2 += v * v;
        }
        const Real n = x.size(), m = s / n;
        return {m, std::sqrt((s2 / n - m * m) / (n - 1))};
    }

} // namespace

// With zero volatility, every scenario and the analytic path must equal x0 * ((1 + r) / (1 +
// q))^t, which treats r and q as annually compounded. At t = 1 that is 250 * 1.035 / 1.01 ≈
// 256.19.
TEST_F(EquityModelTest, ZeroVolatilityGbmConstFollowsTheAnalyticPath) {
    const Real r = 0.035, q = 0.01, x0 = 250.0;
    auto model = ProcessModelFactory::gbm_const("kospi", x0, r, q, 0.0);
    DatedTimeGrid grid = TimeEqualGrid(ref_, 5, 12);
    // The grid includes t = 0, so there is one step fewer than there are points.
    const Size n = grid.size() - 1;
    // The generator is sized 16 by n, matching the 16 scenarios read back and the single draw per
    // step of one factor.
    auto evolver = EvolverFactory::scenario_generator2(
        values({model}), {}, Matrix(1, 1, 1.0), grid,
        RsgFactory::rsg(16, long(n), 1, 0, false, "sobol", "jaeckel", "invnormal"), file("z.npz"),
        false);
    evolver->generate();
    ScenarioResultReader reader(file("z.npz"));
    const auto analytic = reader.analytic_multiPath()[0];
    for (Size s = 0; s < 16; ++s) {
        const auto path = reader.multiPath(s)[0];
        for (Size i = 0; i <= n; ++i) {
            const Real expected = x0 * std::pow((1 + r) / (1 + q), grid[i]);
            // The tolerance is relative (1e-9 of the expected value), because the prices grow well
            // above 1.
            EXPECT_NEAR(path[i], expected, 1e-9 * expected);
            EXPECT_NEAR(analytic[i], expected, 1e-9 * expected);
        }
    }
}

// The factory path and direct construction must store the same inputs and produce the same flat,
// annually compounded curves.
TEST_F(EquityModelTest, GbmConstKeepsItsInputsAndPricesOnFlatAnnualCurves) {
    const Real rf = 0.03, div = 0.01, vol = 0.25;
    auto built = QuantLib::ext::dynamic_pointer_cast<GBMConst_Model>(
        ProcessModelFactory::gbm_const("kospi", 100.0, rf, div, vol));
    ASSERT_TRUE(built);
    const GBMConst_Model direct("kospi", 100.0, rf, div, vol);
    const std::vector<const GBMConst_Model*> models = {built.get(), &direct};
    for (const GBMConst_Model* m : models) {
        EXPECT_EQ(m->model_type(), "GBMCONST");
        EXPECT_EQ(m->x0(), 100.0);
        EXPECT_EQ(m->rf(), rf);
        EXPECT_EQ(m->div(), div);
        EXPECT_EQ(m->vol(), vol);
        EXPECT_EQ(m->riskFreeTS()->referenceDate(), ref_);
        EXPECT_EQ(m->dividendTS()->referenceDate(), ref_);
        for (Time t : {0.25, 1.0, 7.5}) {
            // The discount is (1 + rf)^-t; at t = 7.5 with rf = 3% that is about 0.8012.
            EXPECT_NEAR(m->riskFreeTS()->discount(t), std::pow(1 + rf, -t), 1e-15) << t;
            EXPECT_NEAR(m->dividendTS()->discount(t), std::pow(1 + div, -t), 1e-15) << t;
            // The volatility is the same at any strike, 80 included.
            EXPECT_EQ(m->blackVolTS()->blackVol(t, 80.0), vol) << t;
        }
    }
    // A NaN dividend yield must be refused with a message that names div.
    EXPECT_NE(errorOf([&] { GBMConst_Model("eq", 100.0, rf, std::nan(""), vol); }).find("div"),
              std::string::npos);
}

// A price times P_r(t) / P_q(t) should average to x0. At t = 3 the factor is exp(-0.09) /
// exp(-0.03) = exp(-0.06) ≈ 0.942.
TEST_F(EquityModelTest, DiscountedGbmPriceIsAMartingale) {
    const Real r = 0.03, q = 0.01, x0 = 100.0;
    auto rf = flat(r);
    auto model = ProcessModelFactory::gbm("spx", x0, rf, flat(q), vol(0.25));
    DatedTimeGrid grid = TimeEqualGrid(ref_, 3, 4);
    // 20000 Mersenne Twister paths with a fixed seed keep the four-standard-error bound both
    // reproducible and tight.
    const Size n = grid.size() - 1, S = 20000;
    auto evolver = EvolverFactory::scenario_generator2(
        values({model}), {}, Matrix(1, 1, 1.0), grid,
        RsgFactory::rsg(S, long(n), 42, 0, false, "pseudo", "mersennetwister", "invnormal"),
        file("m.npz"), false);
    evolver->generate();
    ScenarioResultReader reader(file("m.npz"));
    // The first, middle and last grid points are checked, so an error that builds up over the path
    // would show.
    for (Size i : {Size(1), n / 2, n}) {
        // one list of all scenarios per column
        const auto prices = reader.multiPathAllTPos(i).at(0);
        ASSERT_EQ(prices.size(), S);
        std::vector<Real> discounted;
        for (Real price : prices)
            discounted.push_back(price * rf->discount(grid[i]) / flat(q)->discount(grid[i]));
        const auto [mean, se] = meanAndError(discounted);
        EXPECT_NEAR(mean, x0, 4 * se) << "grid point " << i;
    }
}

// The Heston process is stepped by hand without the generator. Each path uses 2n normals: the
// first n go to dw[0] and the last n to dw[1].
TEST_F(EquityModelTest, HestonVarianceMomentsAndPriceMartingale) {
    const Real v0 = 0.05, kappa = 1.5, theta = 0.04, sigma = 0.6, rho = -0.7, r = 0.02;
    auto rfh = Handle<YieldTermStructure>(flat(r));
    auto qh = Handle<YieldTermStructure>(flat(0.0));
    HestonProcessExt process(rfh, qh, Handle<Quote>(QuantLib::ext::make_shared<SimpleQuote>(1.0)),
                             v0, kappa, theta, sigma, rho);
    // 16 steps over two years, so dt = 0.125.
    TimeGrid grid(2.0, 16);
    process.set_timeGrid(grid);
    const Size S = 40000, n = grid.size() - 1;
    PseudoRandom::rsg_type rng = PseudoRandom::make_sequence_generator(2 * n, 7);
    std::vector<Real> vT, discountedS;
    for (Size s = 0; s < S; ++s) {
        const std::vector<Real>& z = rng.nextSequence().value;
        Array x = process.initialValues(), dw(2);
        for (Size i = 0; i < n; ++i) {
            dw[0] = z[i];
            dw[1] = z[n + i];
            // evolve receives the step number i + 1 alongside the time and dt of step i.
            x = process.evolve(grid[i], x, grid.dt(i), dw, i + 1);
        }
        vT.push_back(x[1]);
        discountedS.push_back(x[0] * std::exp(-r * grid.back()));
    }
    // the scheme matches the first two conditional moments of the variance, which are
    // affine in the starting variance, so the unconditional ones are exact too
    const Real T = grid.back(), e = std::exp(-kappa * T);
    // With T = 2, e = exp(-3) ≈ 0.0498, so the mean variance is 0.04 + 0.01 * 0.0498 ≈ 0.0405.
    const Real mean = theta + (v0 - theta) * e;
    // The two terms are about 0.00057 and 0.00433, so the exact variance of v_T is about 0.0049.
    const Real var = v0 * sigma * sigma * e * (1 - e) / kappa +
                     theta * sigma * sigma * (1 - e) * (1 - e) / (2 * kappa);
    const auto [m, se] = meanAndError(vT);
    EXPECT_NEAR(m, mean, 4 * se);
    std::vector<Real> sq;
    for (Real v : vT)
        sq.push_back((v - mean) * (v - mean));
    const auto [m2, se2] = meanAndError(sq);
    EXPECT_NEAR(m2, var, 4 * se2);
    const auto [ms, ses] = meanAndError(discountedS);
    // With a zero dividend, a spot of 1 and the price discounted at r, the mean must be 1.
    EXPECT_NEAR(ms, 1.0, 4 * ses);
}

// Heston uses two random factors, so gbm2's draws start at factor index 3, not 2.
TEST_F(EquityModelTest, HestonTakesTwoFactorsAndTheNextModelStartsAfterThem) {
    auto gbm1 = ProcessModelFactory::gbm("g1", 100, flat(0.02), flat(0.0), vol(0.2));
    auto heston =
        ProcessModelFactory::heston("h", 50, flat(0.02), flat(0.01), 0.04, 1.0, 0.04, 0.3, -0.5);
    auto gbm2 = ProcessModelFactory::gbm("g2", 10, flat(0.02), flat(0.0), vol(0.3));
    EXPECT_EQ(heston->factors(), 2u);
    DatedTimeGrid grid = TimeEqualGrid(ref_, 1, 4);
    const Size n = grid.size() - 1;
    // uncorrelated: each factor sees its own raw draws
    Matrix id(3, 3, 0.0);
    for (Size i = 0; i < 3; ++i)
        id[i][i] = 1.0;
    auto esg = QuantLib::ext::make_shared<EsgModel>(
        std::vector<QuantLib::ext::shared_ptr<ProcessModel>>{gbm1, heston, gbm2}, id, false);
    // This call order is needed before the path generator can draw: locations and random indices
    // first, then the time grid, then each model's arrays.
    esg->set_location_and_random(grid, 1);
    esg->set_timeGrid(grid);
    for (const auto& m : esg->models())
        m->set_array(grid);
    // The dimension is 4n: four factors (gbm1, Heston's two, gbm2) times n steps.
    auto rsg = RsgFactory::rsg(16, long(4 * n), 1, 0, false, "sobol", "jaeckel", "invnormal");
    MultiPathGeneratorPerformanceNoGSG gen(esg, grid);
    gen.next_with_rng(rsg);
    const auto& x = gen.last_sequence();
    auto h = QuantLib::ext::dynamic_pointer_cast<Heston_Model>(heston);
    EXPECT_EQ(heston->random_index(), 1u);
    EXPECT_EQ(gbm2->random_index(), 3u);
    // The draw vector is factor-major: factor k's draws fill x[k*n] to x[k*n + n - 1]. Each model
    // array is indexed by step from 1, so element i + 1 holds the draw for step i.
    for (Size i = 0; i < n; ++i) {
        EXPECT_EQ(gbm1->random_arr()[i + 1], x[i]);
        EXPECT_EQ(h->random_arr()[i + 1], x[n + i]);
        EXPECT_EQ(h->random_arr2()[i + 1], x[2 * n + i]);
        EXPECT_EQ(gbm2->random_arr()[i + 1], x[3 * n + i]);
    }
}

// All three analytic paths must equal the forward 100 * exp(r * t). For the Garman-Kohlhagen model
// the foreign curve is the first one (0) and the domestic the second (r), so its forward grows at
// r too.
TEST_F(EquityModelTest, AnalyticPathsAreTheForwards) {
    const Real r = 0.05;
    DatedTimeGrid grid = TimeEqualGrid(ref_, 2, 2);
    auto gbm = ProcessModelFactory::gbm("g", 100, flat(r), flat(0.0), vol(0.2));
    auto heston = ProcessModelFactory::heston("h", 100, flat(r), flat(0.0), 0.04, 1, 0.04, 0.3, 0);
    auto gk = ProcessModelFactory::garmanKohlagen("fx", 100, flat(0.0), flat(r), vol(0.1));
    const Array a = gbm->analytic_path(grid), b = heston->analytic_path(grid),
                c = gk->analytic_path(grid);
    for (Size i = 0; i < grid.size(); ++i) {
        EXPECT_NEAR(a[i], 100 * std::exp(r * grid[i]), 1e-11);
        EXPECT_NEAR(b[i], a[i], 1e-11);
        EXPECT_NEAR(c[i], a[i], 1e-11);
    }
}

// Messages must match exactly, not as substrings. The last two cases build a process and then call
// evolve or expectation on it.
TEST_F(EquityModelTest, NullInputsFailAtConstruction) {
    auto c = flat(0.01);
    auto v = vol(0.2);
    QuantLib::ext::shared_ptr<YieldTermStructure> noCurve;
    QuantLib::ext::shared_ptr<BlackVolTermStructure> noVol;
    struct Case {
        std::function<void()> call;
        std::string message;
    };
    const std::vector<Case> cases = {
        {[&] { ProcessModelFactory::gbm("a", 1, noCurve, c, v); },
         "risk-free curve of model a is null"},
        {[&] { ProcessModelFactory::gbm("a", 1, c, noCurve, v); },
         "dividend curve of model a is null"},
        {[&] { ProcessModelFactory::gbm("a", 1, c, c, noVol); }, "volatility of model a is null"},
        {[&] { ProcessModelFactory::heston("h", 1, noCurve, c, .04, 1, .04, .3, 0); },
         "risk-free curve of model h is null"},
        {[&] { ProcessModelFactory::heston("h", 1, c, noCurve, .04, 1, .04, .3, 0); },
         "dividend curve of model h is null"},
        {[&] { ProcessModelFactory::garmanKohlagen("fx", 1, noCurve, c, v); },
         "foreign curve of model fx is null"},
        {[&] { ProcessModelFactory::garmanKohlagen("fx", 1, c, noCurve, v); },
         "domestic curve of model fx is null"},
        {[&] { ProcessModelFactory::garmanKohlagen("fx", 1, c, c, noVol); },
         "volatility of model fx is null"},
        {[&] { GeneralizedBlackScholes_Model("m", "GBM", 1, c, noCurve, v); },
         "risk-free curve of model m is null"},
        {[&] { GeneralizedBlackScholesProcess3(1, c, c, noVol).evolve(0, 1, 1, 0); },
         "volatility of the Black-Scholes process is null"},
        {[&] { GeneralizedBlackScholesProcess3(1, c, c, v).expectation(0, 1, 1); },
         "not implemented"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(errorOf(k.call), k.message);
}

TEST_F(EquityModelTest, CurveSharedByModelsOnDifferentGridsKeepsEachGridsValues) {
    // one curve, two zero-volatility models on it, built on different grids and generated
    // after both were built: each must follow its own analytic path
    auto curve = QuantLib::ext::make_shared<FlatForward>(ref_, 0.03, Actual365Fixed(), Continuous);
    auto m1 = ProcessModelFactory::gbm("m1", 100, curve, flat(0.0), vol(0.0));
    auto m2 = ProcessModelFactory::gbm("m2", 100, curve, flat(0.01), vol(0.0));
    DatedTimeGrid g1 = TimeEqualGrid(ref_, 2, 12), g2 = TimeEqualGrid(ref_, 4, 3);
    auto e1 = EvolverFactory::scenario_generator2(
        values({m1}), {}, Matrix(1, 1, 1.0), g1,
        RsgFactory::rsg(11, long(g1.size() - 1), 1, 0, false, "sobol", "jaeckel", "invnormal"),
        file("1.npz"), false);
    auto e2 = EvolverFactory::scenario_generator2(
        values({m2}), {}, Matrix(1, 1, 1.0), g2,
        RsgFactory::rsg(11, long(g2.size() - 1), 1, 0, false, "sobol", "jaeckel", "invnormal"),
        file("2.npz"), false);
    // Both generators are built before either runs, so e1 generates after m2 has been set up on g2
    // with the same curve object.
    e1->generate();
    e2->generate();
    for (const auto& [f, grid, q] :
         {std::make_tuple(file("1.npz"), g1, 0.0), std::make_tuple(file("2.npz"), g2, 0.01)}) {
        ScenarioResultReader reader(f);
        // With zero volatility every scenario is the same path, so any index serves.
        const auto path = reader.multiPath(3)[0];
        ASSERT_EQ(path.size(), grid.size());
        for (Size i = 0; i < grid.size(); ++i)
            EXPECT_NEAR(path[i], 100 * std::exp((0.03 - q) * grid[i]), 1e-9);
    }
}

namespace {

    // A Black surface QuantLib cannot tell apart from a strike-dependent one: the step
    // evaluates it at every step for the current price.
    class SkewVol : public BlackVolatilityTermStructure {
      public:
        SkewVol(const Date& ref, Real base, Real slope)
            : BlackVolatilityTermStructure(ref, NullCalendar(), Following, Actual365Fixed()),
              base_(base), slope_(slope) {}
        // The unbounded date and strike range keeps QuantLib's range checks from rejecting any
        // lookup.
        Date maxDate() const override { return Date::maxDate(); }
        Real minStrike() const override { return 0.0; }
        Real maxStrike() const override { return QL_MAX_REAL; }
        // Every strike asked for is appended in call order, so a test can count the lookups and
        // see which price each one used.
        mutable std::vector<Real> strikes;

      protected:
        Volatility blackVolImpl(Time, Real strike) const override {
            strikes.push_back(strike);
            // The volatility is linear in the strike: base 0.05 and slope 0.002 at a price of 100
            // give 0.25.
            return base_ + slope_ * strike;
        }

      private:
        Real base_, slope_;
    };

} // namespace

TEST_F(EquityModelTest, StepVolatilityIsTakenAtTheCurrentPrice) {
    DatedTimeGrid grid = TimeEqualGrid(ref_, 1, 12);
    const Size n = grid.size() - 1;
    // Builds and prepares a GBM on v, evolves five scenarios from one Sobol generator, and returns
    // copies of the paths together with the model, whose random_arr holds the last scenario's
    // draws.
    auto run = [&](const QuantLib::ext::shared_ptr<BlackVolTermStructure>& v) {
        auto m = ProcessModelFactory::gbm("g", 100, flat(0.03), flat(0.01), v);
        EsgModel esg({m}, Matrix(1, 1, 1.0), false);
        esg.set_location_and_random(grid, 1);
        esg.set_timeGrid(grid);
        m->set_array(grid);
        auto rsg = RsgFactory::rsg(16, long(n), 3, 0, false, "sobol", "jaeckel", "invnormal");
        MultiPath path(1, grid);
        std::vector<Array> out;
        for (int s = 0; s < 5; ++s) {
            m->evolve_all(grid, rsg->nextSequence(), 1, path);
            out.push_back(m->current_path_arr());
        }
        return std::make_pair(out, m);
    };
    // a flat skew evaluated step by step gives exactly the precomputed constant-volatility path
    auto fast = run(vol(0.2)).first;
    auto flatSkew = QuantLib::ext::make_shared<SkewVol>(ref_, 0.2, 0.0);
    auto slow = run(flatSkew).first;
    for (Size s = 0; s < fast.size(); ++s)
        for (Size i = 0; i <= n; ++i)
            EXPECT_EQ(fast[s][i], slow[s][i]);
    // 5 scenarios times n steps: the flat skew surface is read exactly once per step.
    EXPECT_EQ(flatSkew->strikes.size(), 5 * n);
    // with a real skew every step uses the volatility at the price it starts from
    auto skew = QuantLib::ext::make_shared<SkewVol>(ref_, 0.05, 0.002);
    auto [paths, model] = run(skew);
    const Array& last = paths.back();
    const Array& z = model->random_arr();
    for (Size i = 0; i < n; ++i) {
        // The volatility is taken at the price at the start of step i in the last scenario.
        const Real sigma = 0.05 + 0.002 * last[i];
        // On flat curves these instantaneous forwards at the step end are just 0.03 and 0.01.
        const Real fr =
            flat(0.03)->forwardRate(grid[i + 1], grid[i + 1], Continuous, NoFrequency, true).rate();
        const Real fq =
            flat(0.01)->forwardRate(grid[i + 1], grid[i + 1], Continuous, NoFrequency, true).rate();
        // This is a log-Euler step. The draw is z[i + 1] because random_arr starts its steps at
        // index 1.
        const Real expected = last[i] * std::exp((fr - fq - 0.5 * sigma * sigma) * grid.dt(i) +
                                                 sigma * std::sqrt(grid.dt(i)) * z[i + 1]);
        EXPECT_NEAR(last[i + 1], expected, 1e-12 * expected);
        // The last n recorded strikes belong to the last scenario; the i-th of them must be that
        // scenario's price at the start of step i.
        EXPECT_EQ(skew->strikes[skew->strikes.size() - n + i], last[i]);
    }
}

TEST_F(EquityModelTest, GarmanKohlhagenStepsOnTheLocalVolatility) {
    DatedTimeGrid grid = TimeEqualGrid(ref_, 2, 4);
    const Size n = grid.size() - 1;
    const Real rd = 0.035, rfx = 0.01, s0 = 1300.0;
    // zero volatility: the rate grows with the domestic-foreign differential of the forwards
    auto still = ProcessModelFactory::garmanKohlagen("usdkrw", s0, flat(rfx), flat(rd), vol(0.0));
    EsgModel esg({still}, Matrix(1, 1, 1.0), false);
    esg.set_location_and_random(grid, 1);
    esg.set_timeGrid(grid);
    still->set_array(grid);
    MultiPath path(1, grid);
    // With zero volatility the constant draws of 0.7 leave the path unchanged.
    still->evolve_all(grid, std::vector<double>(n, 0.7), 1, path);
    for (Size i = 0; i <= n; ++i)
        EXPECT_NEAR(path[0][i], s0 * std::exp((rd - rfx) * grid[i]), 1e-9 * s0);

    // a Black surface with a smile: sigma is QuantLib's local volatility at (t, price)
    std::vector<Date> dates = {ref_ + Period(1, Years), ref_ + Period(3, Years)};
    std::vector<Real> strikes = {1000.0, 1300.0, 1600.0};
    // Rows are strikes (1000, 1300, 1600) and columns are the two dates, the layout
    // BlackVarianceSurface expects.
    Matrix vols(3, 2);
    vols[0][0] = 0.14;
    vols[0][1] = 0.13;
    vols[1][0] = 0.10;
    vols[1][1] = 0.11;
    vols[2][0] = 0.12;
    vols[2][1] = 0.125;
    auto surface = QuantLib::ext::make_shared<BlackVarianceSurface>(
        ref_, NullCalendar(), dates, strikes, vols, Actual365Fixed());
    auto smile = ProcessModelFactory::garmanKohlagen("smile", s0, flat(rfx), flat(rd), surface);
    auto gk = QuantLib::ext::dynamic_pointer_cast<GarmanKohlagen_Model>(smile);
    auto process =
        QuantLib::ext::dynamic_pointer_cast<GeneralizedBlackScholesProcess2>(smile->process());
    ASSERT_TRUE(process);
    // A surface with a smile makes the volatility depend on the price, so it cannot be precomputed
    // per step.
    EXPECT_FALSE(process->volatilityIndependentOfPrice());
    // A plain QuantLib process on the same curves and surface; its diffusion gives the local
    // volatility the model's process must match.
    GeneralizedBlackScholesProcess reference(
        Handle<Quote>(QuantLib::ext::make_shared<SimpleQuote>(s0)),
        Handle<YieldTermStructure>(flat(rfx)), Handle<YieldTermStructure>(flat(rd)),
        Handle<BlackVolTermStructure>(surface));
    for (Real t : {0.25, 1.0, 2.5})
        for (Real x : {1100.0, 1300.0, 1500.0})
            EXPECT_NEAR(process->diffusion(t, x), reference.diffusion(t, x), 1e-12);
    EsgModel esg2({smile}, Matrix(1, 1, 1.0), false);
    esg2.set_location_and_random(grid, 1);
    esg2.set_timeGrid(grid);
    smile->set_array(grid);
    std::vector<double> z(n);
    // Deterministic draws sin(1 + i) in [-1, 1] make the steps reproducible without a generator.
    // Here the draw for step i is z[i], not z[i + 1].
    for (Size i = 0; i < n; ++i)
        z[i] = std::sin(1.0 + i);
    smile->evolve_all(grid, z, 1, path);
    for (Size i = 0; i < n; ++i) {
        // The local volatility is read at the start of the step, at (grid[i], x). On flat curves
        // the drift is just rd - rfx.
        const Real x = path[0][i], sigma = reference.diffusion(grid[i], x);
        const Real expected = x * std::exp((rd - rfx - 0.5 * sigma * sigma) * grid.dt(i) +
                                           sigma * std::sqrt(grid.dt(i)) * z[i]);
        EXPECT_NEAR(path[0][i + 1], expected, 1e-9 * expected);
    }
    // Evolving the model must not change its stored spot.
    EXPECT_EQ(gk->x0(), s0);
}
