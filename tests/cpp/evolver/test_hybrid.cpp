// Prices on simulated short rates: the run's own deflator makes them martingales at any step.
#include <qle/factories/rsgfactory.hpp>
#include <qle/models/piecewiseconstantparameter2.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/calculations/deflatorcalc.hpp>
#include <sg/evolver/esgmodel.hpp>
#include <sg/evolver/multipathgenerator.hpp>
#include <sg/process/model/equitymodels.hpp>
#include <sg/process/model/processmodelfactory.hpp>
#include <sg/process/model/vasicek1f_model.hpp>

#include <gtest/gtest.h>
#include <ql/math/distributions/normaldistribution.hpp>
#include <ql/math/integrals/gaussianquadratures.hpp>
#include <ql/pricingengines/blackformula.hpp>
#include <ql/quotes/simplequote.hpp>
#include <ql/settings.hpp>
#include <ql/termstructures/volatility/equityfx/blackconstantvol.hpp>
#include <ql/termstructures/yield/flatforward.hpp>
#include <ql/termstructures/yield/zerocurve.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>

#include <cmath>
#include <functional>
#include <ql/shared_ptr.hpp>
#include <string>
#include <vector>

#include "testsupport.hpp"

using namespace QuantLib;
using namespace scenariogenerator;

namespace {

    typedef std::vector<QuantLib::ext::shared_ptr<ProcessModel>> Models;

    //! sample mean and its standard error
    struct PathSample {
        Real sum = 0.0, sum2 = 0.0;
        Size n = 0;
        void add(Real x) {
            sum += x;
            sum2 += x * x;
            ++n;
        }
        Real mean() const { return sum / n; }
        // sum2/n minus mean squared is the biased variance; dividing it by n - 1 gives the squared
        // standard error of the mean. At least two samples are needed, or this divides by zero.
        Real error() const { return std::sqrt((sum2 / n - mean() * mean()) / (n - 1)); }
    };

    class HybridTest : public kestrova_test::QuantLibTest {
      protected:
        // Curves and vols are dated from ref_, so the evaluation date must match; saved_ restores
        // the global settings after the test.
        void SetUp() override { Settings::instance().evaluationDate() = ref_; }

        QuantLib::ext::shared_ptr<YieldTermStructure> flat(Rate r) const {
            return QuantLib::ext::make_shared<FlatForward>(ref_, r, Actual365Fixed(), Continuous);
        }
        //! zero rates at 1, 3 and 5 years, linear in between, flat outside
        QuantLib::ext::shared_ptr<YieldTermStructure> sloped(Rate r1, Rate r3, Rate r5) const {
            // The first two nodes both carry r1, so the curve is flat from ref_ to 1Y.
            // Extrapolation must be on because the grids reach 10 and 30 years, past the last node
            // at 5Y.
            std::vector<Date> dates = {ref_, ref_ + 1 * Years, ref_ + 3 * Years, ref_ + 5 * Years};
            std::vector<Rate> rates = {r1, r1, r3, r5};
            auto c = QuantLib::ext::make_shared<ZeroCurve>(dates, rates, Actual365Fixed());
            c->enableExtrapolation();
            return c;
        }
        QuantLib::ext::shared_ptr<BlackVolTermStructure> vol(Volatility v) const {
            return QuantLib::ext::make_shared<BlackConstantVol>(ref_, NullCalendar(), v,
                                                                Actual365Fixed());
        }
        static QuantLib::ext::shared_ptr<ProcessModel>
        hullWhite(const std::string& name, const QuantLib::ext::shared_ptr<YieldTermStructure>& c,
                  Real a, Real sigma) {
            // Wraps the factory so tests pass plain numbers for the mean reversion and volatility
            // of the Hull-White model.
            return ProcessModelFactory::hw1f(
                name, c, PiecewiseConstantParameter2(std::vector<Time>{1.0}, {a}),
                PiecewiseConstantParameter2(std::vector<Time>{1.0}, {sigma}));
        }

        /*! Runs S simulations of the models with the model-level correlation and hands the
            multipath's models (after their evolve_all) to visit. */
        void run(const Models& models, const Matrix& correlation, const DatedTimeGrid& grid, Size S,
                 const std::vector<QuantLib::ext::shared_ptr<ProcessValue>>& calcs,
                 const std::function<void()>& visit) const {
            auto esg = QuantLib::ext::make_shared<EsgModel>(models, correlation, false);
            // Models get their locations and offsets, then the grid, then arrays for models and
            // calculations; all must happen before the generator draws.
            esg->set_location_and_random(grid, 1);
            esg->set_timeGrid(grid);
            for (const auto& m : models)
                m->set_array(grid);
            for (const auto& c : calcs)
                c->set_array(grid);
            // One draw per factor per step, so linked models that add factors enlarge the
            // sequence.
            auto rsg = RsgFactory::rsg(S, long(esg->factor_size() * (grid.size() - 1)), 7, 0, false,
                                       "pseudo", "mersennetwister", "invnormal");
            MultiPathGeneratorPerformanceNoGSG gen(esg, grid);
            for (Size s = 0; s < S; ++s) {
                gen.next_with_rng(rsg);
                // as the generator: the models' paths are ready, then the calculations
                for (const auto& m : models)
                    m->set_calculated_flag(true);
                for (const auto& c : calcs)
                    c->calc_arr(grid);
                visit();
                // Clearing the flags after visit mirrors the generator's per-simulation cycle
                // before the next path is drawn.
                for (const auto& m : models)
                    m->set_calculated_flag(false);
                for (const auto& c : calcs)
                    c->set_calculated_flag(false);
            }
        }

        SavedSettings saved_;
        Date ref_ = Date(2, January, 2025);
    };

    // Starts from the identity and sets each listed pair symmetrically; unlisted pairs stay
    // uncorrelated.
    Matrix correlation(Size n, const std::vector<std::pair<std::pair<Size, Size>, Real>>& rho) {
        Matrix m(n, n, 0.0);
        for (Size i = 0; i < n; ++i)
            m[i][i] = 1.0;
        for (const auto& r : rho)
            m[r.first.first][r.first.second] = m[r.first.second][r.first.first] = r.second;
        return m;
    }

    //! (1 - e^(-a t)) / a
    Real B(Real a, Time t) { return (1.0 - std::exp(-a * t)) / a; }

} // namespace

TEST_F(HybridTest, PricesOnSlopedCurvesReproduceTheirForwards) {
    const auto riskFree = sloped(0.01, 0.03, 0.05), dividend = sloped(0.005, 0.01, 0.02);
    const Real x0 = 100.0;
    // Annual and monthly grids; in both, index y * perYear is year y.
    for (Size perYear : {1, 12}) {
        const DatedTimeGrid grid = TimeEqualGrid(ref_, 5, perYear);
        Models models = {
            ProcessModelFactory::gbm("gbm", x0, riskFree, dividend, vol(0.2)),
            ProcessModelFactory::garmanKohlagen("gk", x0, dividend, riskFree, vol(0.1)),
            ProcessModelFactory::heston("heston", x0, riskFree, dividend, 0.04, 1.5, 0.04, 0.3,
                                        -0.6)};
        // Six entries so year y indexes directly; entry 0 stays unused.
        std::vector<std::vector<PathSample>> samples(3, std::vector<PathSample>(6));
        run(models, correlation(3, {{{0, 1}, 0.3}, {{0, 2}, 0.5}}), grid, 40000, {}, [&] {
            for (Size k = 0; k < 3; ++k)
                for (Size y = 1; y <= 5; ++y)
                    samples[k][y].add(models[k]->current_path_arr()[y * perYear]);
        });
        for (Size k = 0; k < 3; ++k) {
            const Array analytic = models[k]->analytic_path(grid);
            for (Size y = 1; y <= 5; ++y) {
                const Time t = grid[y * perYear];
                // The forward x0 * Dq(t) / Dr(t). At 1Y with r = 1% and q = 0.5%, this is 100 *
                // e^-0.005 / e^-0.01, about 100.50.
                const Real forward = x0 * dividend->discount(t) / riskFree->discount(t);
                EXPECT_NEAR(analytic[y * perYear], forward, 1e-12 * forward);
                // Three standard errors allows for Monte Carlo noise while still catching drift
                // errors.
                EXPECT_NEAR(samples[k][y].mean(), forward, 3.0 * samples[k][y].error())
                    << models[k]->name() << " at " << y << "Y, " << perYear << " steps a year";
            }
        }
    }
}

TEST_F(HybridTest, EquityOnHullWhiteIsAMartingaleUnderTheRunsDeflator) {
    const auto curve = sloped(0.01, 0.03, 0.05), dividend = flat(0.01);
    const Real x0 = 100.0;
    for (Real rho : {-0.8, 0.0, 0.5}) {
        for (Size perYear : {1, 12}) {
            const DatedTimeGrid grid = TimeEqualGrid(ref_, 30, perYear);
            auto hw = hullWhite("hw", curve, 0.05, 0.01);
            auto gbm = ProcessModelFactory::gbm("gbm", x0, curve, dividend, vol(0.2));
            // The equity is linked to hw, so its drift uses the simulated short rate.
            auto hybrid = QuantLib::ext::make_shared<GeneralizedBlackScholes_Model>(
                "eq", "GBM", x0, dividend, curve, vol(0.2), hw);
            auto deflator = QuantLib::ext::make_shared<DeflatorCalc>("d", hw);
            // Linking the equity raised hw's factor count to 3; on its own it has 1, as the last
            // test shows.
            EXPECT_EQ(hw->factors(), 3u);
            const std::vector<Size> years = {1, 5, 10, 30};
            std::vector<PathSample> ds(4), d(4);
            run({hw, hybrid}, correlation(2, {{{0, 1}, rho}}), grid, 50000, {deflator}, [&] {
                for (Size j = 0; j < years.size(); ++j) {
                    const Size i = years[j] * perYear;
                    const Real D = deflator->current_path_arr()[i];
                    // The deflated price divided by x0 should average to the dividend discount,
                    // since dividends leak out of a deflated stock.
                    ds[j].add(D * hybrid->current_path_arr()[i] / x0);
                    d[j].add(D);
                }
            });
            for (Size j = 0; j < years.size(); ++j) {
                const Time t = grid[years[j] * perYear];
                EXPECT_NEAR(ds[j].mean() / dividend->discount(t), 1.0,
                            3.0 * ds[j].error() / dividend->discount(t))
                    << "rho " << rho << ", " << years[j] << "Y, " << perYear << " steps a year";
                // The deflator alone must average to the curve's discount factor, which checks the
                // deflator independently of the equity.
                EXPECT_NEAR(d[j].mean(), curve->discount(t), 3.0 * d[j].error())
                    << "rho " << rho << ", " << years[j] << "Y, " << perYear << " steps a year";
            }
        }
    }
}

TEST_F(HybridTest, LogPriceAndRateIntegralHaveTheirJointLaw) {
    const Real a = 0.1, sigma = 0.015, sigmaS = 0.25, rho = -0.4, T = 10.0;
    const Real I = sigma * sigma / (a * a) * (T - 2.0 * B(a, T) + B(2.0 * a, T));
    const Real cross = rho * sigma * sigmaS * (T - B(a, T)) / a;
    const Real varS = I + sigmaS * sigmaS * T + 2.0 * cross, cov = I + cross;
    for (Size perYear : {1, 12}) {
        const DatedTimeGrid grid = TimeEqualGrid(ref_, Size(T), perYear);
        auto hw = hullWhite("hw", flat(0.03), a, sigma);
        auto eq = QuantLib::ext::make_shared<GeneralizedBlackScholes_Model>(
            "eq", "GBM", 1.0, flat(0.0), flat(0.03), vol(sigmaS), hw);
        auto deflator = QuantLib::ext::make_shared<DeflatorCalc>("d", hw);
        const Size S = 50000, n = grid.size() - 1;
        Real sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
        run({hw, eq}, correlation(2, {{{0, 1}, rho}}), grid, S, {deflator}, [&] {
            const Real x = std::log(eq->current_path_arr()[n]);
            // The test takes minus the log of the deflator as the integral of the short rate, so
            // its variance should be I.
            const Real y = -std::log(deflator->current_path_arr()[n]);
            sx += x;
            sy += y;
            sxx += x * x;
            syy += y * y;
            sxy += x * y;
        });
        // Unbiased sample variances and covariance from the running sums.
        const Real vx = (sxx - sx * sx / S) / (S - 1), vy = (syy - sy * sy / S) / (S - 1);
        const Real cxy = (sxy - sx * sy / S) / (S - 1);
        // For normal samples, a sample variance has standard error about var * sqrt(2/(S-1)), so
        // three of those set the tolerance.
        EXPECT_NEAR(vy, I, 3.0 * I * std::sqrt(2.0 / (S - 1))) << perYear;
        EXPECT_NEAR(vx, varS, 3.0 * varS * std::sqrt(2.0 / (S - 1))) << perYear;
        // The normal-theory standard error of a sample covariance is sqrt((var_x var_y +
        // cov^2)/(S-1)).
        EXPECT_NEAR(cxy, cov, 3.0 * std::sqrt((varS * I + cov * cov) / (S - 1))) << perYear;
    }
}

TEST_F(HybridTest, EquityOnG2AndVasicekIsAMartingaleUnderTheRunsDeflator) {
    const auto curve = sloped(0.01, 0.03, 0.05), dividend = flat(0.01);
    auto vasicek =
        QuantLib::ext::make_shared<Vasicek1F_Model>("v", "Vasicek1F", 0.02, 0.3, 0.04, 0.01);
    struct Case {
        QuantLib::ext::shared_ptr<ProcessModel> model;
        Size factors;
        std::function<Real(Time)> bond;
    };
    // G2 is fitted to the curve, so its bond is the curve's discount. Vasicek is not, so its own
    // bond price from r0 is expected. The counts are the factors after an equity is linked.
    const std::vector<Case> cases = {
        {ProcessModelFactory::g2ext("g2", curve, 0.1, 0.01, 0.3, 0.008, -0.6), 4,
         [&](Time t) { return curve->discount(t); }},
        {vasicek, 3, [&](Time t) { return vasicek->discountBond(0.0, t, vasicek->r0()); }}};
    for (const Case& c : cases) {
        for (Size perYear : {1, 12}) {
            const DatedTimeGrid grid = TimeEqualGrid(ref_, 10, perYear);
            auto eq = QuantLib::ext::make_shared<GeneralizedBlackScholes_Model>(
                "eq", "GBM", 100.0, dividend, curve, vol(0.2), c.model);
            auto deflator = QuantLib::ext::make_shared<DeflatorCalc>("d", c.model);
            EXPECT_EQ(c.model->factors(), c.factors);
            std::vector<PathSample> ds(3), d(3);
            const std::vector<Size> years = {1, 5, 10};
            run({c.model, eq}, correlation(2, {{{0, 1}, 0.5}}), grid, 50000, {deflator}, [&] {
                for (Size j = 0; j < years.size(); ++j) {
                    const Size i = years[j] * perYear;
                    const Real D = deflator->current_path_arr()[i];
                    // Compared to the dividend discount directly, with no division as in the
                    // Hull-White test.
                    ds[j].add(D * eq->current_path_arr()[i] / 100.0);
                    d[j].add(D);
                }
            });
            for (Size j = 0; j < years.size(); ++j) {
                const Time t = grid[years[j] * perYear];
                EXPECT_NEAR(ds[j].mean(), dividend->discount(t), 3.0 * ds[j].error())
                    << c.model->name() << " " << years[j] << "Y, " << perYear;
                EXPECT_NEAR(d[j].mean(), c.bond(t), 3.0 * d[j].error())
                    << c.model->name() << " " << years[j] << "Y, " << perYear;
            }
        }
    }
}

TEST_F(HybridTest, HestonOnHullWhiteIsAMartingaleUnderTheRunsDeflator) {
    const auto curve = sloped(0.01, 0.03, 0.05), dividend = flat(0.01);
    for (Size perYear : {1, 12}) {
        const DatedTimeGrid grid = TimeEqualGrid(ref_, 10, perYear);
        auto hw = hullWhite("hw", curve, 0.05, 0.01);
        auto heston = QuantLib::ext::make_shared<Heston_Model>(
            "h", "Heston", Handle<Quote>(QuantLib::ext::make_shared<SimpleQuote>(100.0)),
            Handle<YieldTermStructure>(curve), Handle<YieldTermStructure>(dividend), 0.04, 1.5,
            0.04, 0.3, -0.6, hw);
        auto deflator = QuantLib::ext::make_shared<DeflatorCalc>("d", hw);
        std::vector<PathSample> ds(3);
        const std::vector<Size> years = {1, 5, 10};
        // Only the deflated Heston price is checked here, not the deflator's mean.
        run({hw, heston}, correlation(2, {{{0, 1}, 0.5}}), grid, 50000, {deflator}, [&] {
            for (Size j = 0; j < years.size(); ++j) {
                const Size i = years[j] * perYear;
                ds[j].add(deflator->current_path_arr()[i] * heston->current_path_arr()[i] / 100.0);
            }
        });
        for (Size j = 0; j < years.size(); ++j) {
            const Time t = grid[years[j] * perYear];
            EXPECT_NEAR(ds[j].mean(), dividend->discount(t), 3.0 * ds[j].error())
                << years[j] << "Y, " << perYear;
        }
    }
}

TEST_F(HybridTest, ExchangeRateOnTwoHullWhiteModelsHoldsItsIdentitiesAndOptionPrice) {
    const auto domestic = sloped(0.02, 0.03, 0.035), foreign = sloped(0.04, 0.035, 0.03);
    const Real ad = 0.05, sd = 0.01, af = 0.08, sf = 0.012, sX = 0.12, x0 = 1300.0;
    const Real rdf = 0.3, rdX = -0.2, rfX = 0.4;
    const std::vector<Size> years = {1, 5, 10};
    const DatedTimeGrid grid = TimeEqualGrid(ref_, 10, 4);
    auto hd = hullWhite("krw", domestic, ad, sd), hf = hullWhite("usd", foreign, af, sf);
    auto fx = QuantLib::ext::make_shared<GarmanKohlagen_Model>(
        "usdkrw", "GK", Handle<Quote>(QuantLib::ext::make_shared<SimpleQuote>(x0)),
        Handle<YieldTermStructure>(foreign), Handle<YieldTermStructure>(domestic),
        Handle<BlackVolTermStructure>(vol(sX)), hd, hf);
    // One deflator per currency, so domestic and foreign deflated quantities can both be formed.
    auto dd = QuantLib::ext::make_shared<DeflatorCalc>("dd", hd);
    auto df = QuantLib::ext::make_shared<DeflatorCalc>("df", hf);
    // Order is domestic rate, foreign rate, FX, matching the model order passed to run.
    const Matrix rho = correlation(3, {{{0, 1}, rdf}, {{0, 2}, rdX}, {{1, 2}, rfX}});
    std::vector<PathSample> bond(3), account(3), call(3);
    std::vector<Real> strikes;
    for (Size y : years) {
        const Time t = grid[y * 4];
        // Strikes sit 5% above each maturity's FX forward, so the calls are out of the money.
        strikes.push_back(x0 * foreign->discount(t) / domestic->discount(t) * 1.05);
    }
    run({hd, hf, fx}, rho, grid, 50000, {dd, df}, [&] {
        for (Size j = 0; j < years.size(); ++j) {
            const Size i = years[j] * 4;
            const Real D = dd->current_path_arr()[i], X = fx->current_path_arr()[i];
            // A foreign zero bond converted at X and deflated domestically should average to the
            // foreign discount factor.
            bond[j].add(D * X / x0);
            // Dividing by the foreign deflator turns this into the foreign money-market account in
            // domestic terms, whose deflated value should average to 1.
            account[j].add(D * X / df->current_path_arr()[i] / x0);
            call[j].add(D * std::max(X - strikes[j], 0.0));
        }
    });
    for (Size j = 0; j < years.size(); ++j) {
        const Time T = grid[years[j] * 4];
        EXPECT_NEAR(bond[j].mean(), foreign->discount(T), 3.0 * bond[j].error()) << years[j];
        EXPECT_NEAR(account[j].mean(), 1.0, 3.0 * account[j].error()) << years[j];
        // the FX forward to T is lognormal under the domestic T-forward measure, with the
        // variance of sigma_X dW_X - sigma_f B_f(s, T) dW_f + sigma_d B_d(s, T) dW_d
        const GaussLegendreIntegration quadrature(64);
        // Gauss-Legendre works on [-1, 1]; s = T(z+1)/2 maps it onto [0, T], and 0.5 * T is the
        // Jacobian.
        const Real variance = 0.5 * T * quadrature([&](Real z) {
                                  const Time s = 0.5 * T * (z + 1.0);
                                  const Real bf = sf * B(af, T - s), bd = sd * B(ad, T - s);
                                  return sX * sX + bf * bf + bd * bd - 2.0 * rfX * sX * bf +
                                         2.0 * rdX * sX * bd - 2.0 * rdf * bf * bd;
                              });
        const Real forward = x0 * foreign->discount(T) / domestic->discount(T);
        // The quadrature variance is total, so its square root is the standard deviation given to
        // the Black formula, discounted on the domestic curve.
        const Real price = blackFormula(Option::Call, strikes[j], forward, std::sqrt(variance),
                                        domestic->discount(T));
        EXPECT_NEAR(call[j].mean(), price, 3.0 * call[j].error()) << years[j];
    }
}

TEST_F(HybridTest, RunsCheckTheirRateModelsAndCountTheirDraws) {
    auto hw = hullWhite("hw", flat(0.03), 0.05, 0.01);
    EXPECT_EQ(hw->factors(), 1u);
    auto eq = QuantLib::ext::make_shared<GeneralizedBlackScholes_Model>(
        "eq", "GBM", 100.0, flat(0.0), flat(0.03), vol(0.2), hw);
    // Creating a linked equity model raised hw's factors from 1 to 3.
    EXPECT_EQ(hw->factors(), 3u);
    // The link is recorded on the dependent model only, under "rateModel", and not on the rate
    // model.
    EXPECT_EQ(eq->linkedModels().at("rateModel"), "hw");
    EXPECT_TRUE(hw->linkedModels().empty());
    DeflatorCalc d("d", hw);
    EXPECT_EQ(d.model_type(), "DeflatorCalc");
    EXPECT_EQ(d.linkedModels().at("rateModel"), "hw");
    // EsgModel rejects a model that comes before its linked rate model in the list.
    EXPECT_EQ(kestrova_test::errorOf([&] {
                  EsgModel({eq, hw}, correlation(2, {}), false);
              }),
              "rateModel hw of model eq must be in the run before it");
    // Built without rate models, the FX model records no links.
    auto gk = ProcessModelFactory::garmanKohlagen("fx", 1.0, flat(0.01), flat(0.02), vol(0.1));
    EXPECT_TRUE(gk->linkedModels().empty());
}
