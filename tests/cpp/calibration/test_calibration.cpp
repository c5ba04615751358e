/*
 * Tests calibration of short-rate models to swaption and cap volatilities. The fixture builds one
 * extrapolating zero curve, Hull-White and G2 models on it, and a 3x3 ATM swaption volatility
 * matrix whose helpers come one per used cell in row order. Fits through ModelCalibrator and
 * Calibrator are compared with QuantLib's own calibration, or run on volatilities implied from a
 * known model so that its parameters and prices must come back. Other tests check that a
 * calibrated model simulates the price it fits, pin the error messages, and compare the extended
 * swaption helper with QuantLib's helper bit for bit.
 */
#include <qle/engines/twofactorswaptionengine.hpp>
#include <qle/factories/makevanillaswapext.hpp>
#include <qle/indexes/iborindexext.hpp>
#include <qle/models/piecewiseconstantparameter2.hpp>
#include <qle/models/swaptionhelperext.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/calibrator/calibrationhelper.hpp>
#include <sg/calibrator/calibrationmarketdata.hpp>
#include <sg/calibrator/calibrator.hpp>
#include <sg/calibrator/modelcalibrator.hpp>
#include <sg/process/model/bk1f_model.hpp>
#include <sg/process/model/g2ext_model.hpp>
#include <sg/process/model/hullwhite1factor_model.hpp>

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <ql/currencies/asia.hpp>
#include <ql/indexes/iborindex.hpp>
#include <ql/math/optimization/levenbergmarquardt.hpp>
#include <ql/math/solvers1d/brent.hpp>
#include <ql/models/shortrate/calibrationhelpers/caphelper.hpp>
#include <ql/models/shortrate/calibrationhelpers/swaptionhelper.hpp>
#include <ql/models/shortrate/onefactormodels/hullwhite.hpp>
#include <ql/models/shortrate/twofactormodels/g2.hpp>
#include <ql/pricingengines/capfloor/analyticcapfloorengine.hpp>
#include <ql/pricingengines/swap/discountingswapengine.hpp>
#include <ql/pricingengines/swaption/blackswaptionengine.hpp>
#include <ql/pricingengines/swaption/jamshidianswaptionengine.hpp>
#include <ql/quotes/simplequote.hpp>
#include <ql/shared_ptr.hpp>
#include <ql/termstructures/yield/flatforward.hpp>
#include <ql/termstructures/yield/zerocurve.hpp>
#include <ql/time/calendars/southkorea.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <string>
#include <vector>

#include "../shortratemodels/shortratemodelsupport.hpp"
#include "testsupport.hpp"

using namespace QuantLib;
using kestrova_test::errorOf;
using scenariogenerator::G2Ext_Model;
using scenariogenerator::HullWhite1Factor_Model;

namespace {

    class CalibrationTest : public kestrova_test::QuantLibTest {
      protected:
        // The evaluation date is set before the curve is built, so the curve's reference date is
        // today_.
        CalibrationTest() {
            Settings::instance().evaluationDate() = today_;
            std::vector<Date> dates;
            // Zero rates rising from 3.0% to 3.7% at 0, 1, 2, 5, 10 and 30 years.
            std::vector<Rate> rates = {0.030, 0.031, 0.033, 0.035, 0.036, 0.037};
            for (Integer y : {0, 1, 2, 5, 10, 30})
                dates.push_back(today_ + Period(y, Years));
            curve_ = QuantLib::ext::make_shared<ZeroCurve>(dates, rates, Actual365Fixed());
            curve_->enableExtrapolation();
        }
        QuantLib::ext::shared_ptr<HullWhite1Factor_Model> hullWhite(Real a, Real sigma) const {
            return QuantLib::ext::make_shared<HullWhite1Factor_Model>(
                "hw", "HullWhite1F", Handle<YieldTermStructure>(curve_),
                PiecewiseConstantParameter2(std::vector<Time>{1.0}, {a}),
                PiecewiseConstantParameter2(std::vector<Time>{1.0}, {sigma}), std::vector<Date>());
        }
        // Arguments follow the G2 order a, sigma, b, eta, rho.
        QuantLib::ext::shared_ptr<G2Ext_Model> g2(Real a, Real sigma, Real b, Real eta,
                                                  Real rho) const {
            return QuantLib::ext::make_shared<G2Ext_Model>("g2", "G2Ext",
                                                           Handle<YieldTermStructure>(curve_), a,
                                                           sigma, b, eta, rho, std::vector<Date>());
        }
        //! a 3x3 ATM matrix with one unused cell
        QuantLib::ext::shared_ptr<CalibrationSwaptionVolMatrix> matrix() const {
            // Rows are option tenors 1, 2 and 3 years and columns swap tenors 2, 3 and 5 years;
            // the false flag drops the (2Y, 3Y) cell.
            return QuantLib::ext::make_shared<CalibrationSwaptionVolMatrix>(
                "krw", curve_, std::vector<Period>{1 * Years, 2 * Years, 3 * Years},
                std::vector<Period>{2 * Years, 3 * Years, 5 * Years},
                std::vector<std::vector<Real>>{
                    {0.22, 0.21, 0.20}, {0.21, 0.20, 0.19}, {0.20, 0.19, 0.18}},
                std::vector<std::vector<bool>>{
                    {true, true, true}, {true, false, true}, {true, true, true}});
        }
        Date today_ = Date(15, March, 2024);
        QuantLib::ext::shared_ptr<YieldTermStructure> curve_;
    };

    // Copies the model's parameter array into a vector so results compare with EXPECT_EQ.
    std::vector<Real> paramsOf(const CalibratedModel& m) {
        Array p = m.params();
        return std::vector<Real>(p.begin(), p.end());
    }

} // namespace

TEST_F(CalibrationTest, MatrixHoldsOneHelperPerUsedCell) {
    auto data = matrix();
    // Nine cells less the one unused cell leave eight helpers.
    EXPECT_EQ(data->helpers().size(), 8u);
    EXPECT_EQ(data->errorType(), BlackCalibrationHelper::RelativePriceError);
    EXPECT_EQ(data->name(), "krw");
    // the second row's unused middle cell is skipped: the fifth helper is (2Y, 5Y)
    EXPECT_EQ(data->helpers()[4]->volatility()->value(), 0.19);
}

TEST_F(CalibrationTest, HullWhiteMatchesQuantLibsCalibrationOnTheSameHelpers) {
    auto data = matrix();
    auto ours = hullWhite(0.1, 0.005);
    // The final false selects the finite-difference Jacobian, the same setting QuantLib's
    // calibration below gets.
    LevenbergMarquardt method(1e-8, 1e-8, 1e-8, false);
    // At most 50 iterations, 5 of them stationary, with tolerances near machine precision.
    EndCriteria criteria(50, 5, 1e-15, 1e-15, 1e-15);
    std::vector<Real> fitted = ModelCalibrator::calibrate_model(
        ours, data->calibrationHelpers(), method, criteria, PositiveConstraint());
    ASSERT_EQ(fitted.size(), 2u);
    // The returned vector is exactly the model's parameters after the fit.
    EXPECT_EQ(fitted, paramsOf(*ours));

    auto theirs =
        QuantLib::ext::make_shared<HullWhite>(Handle<YieldTermStructure>(curve_), 0.1, 0.005);
    // This engine replaces the one our calibration set on the shared helpers, so our fit must run
    // first.
    auto engine = QuantLib::ext::make_shared<JamshidianSwaptionEngine>(
        theirs, Handle<YieldTermStructure>(curve_));
    for (const auto& h : data->helpers())
        h->setPricingEngine(engine);
    LevenbergMarquardt method2(1e-8, 1e-8, 1e-8, false);
    theirs->calibrate(data->calibrationHelpers(), method2, criteria, PositiveConstraint());
    std::vector<Real> expected = paramsOf(*theirs);
    for (Size i = 0; i < 2; ++i)
        EXPECT_NEAR(fitted[i], expected[i], 1e-8) << i;
    EXPECT_GT(fitted[1], 0.007); // far from where it started

    // the matrix calibrator runs the same calibration
    auto again = hullWhite(0.1, 0.005);
    // Constructing a Calibrator with a fresh model and matrix runs the whole calibration.
    Calibrator(again, matrix(), {}, true);
    for (Size i = 0; i < 2; ++i)
        EXPECT_NEAR(paramsOf(*again)[i], expected[i], 1e-8) << i;
}

TEST_F(CalibrationTest, FixedSigmaStaysAndNoHelpersChangeNothing) {
    auto m = hullWhite(0.1, 0.005);
    LevenbergMarquardt method;
    EndCriteria criteria(50, 5, 1e-15, 1e-15, 1e-15);
    // With no helpers there is nothing to fit, so the starting a and sigma come back unchanged.
    EXPECT_EQ(ModelCalibrator::calibrate_model(m, {}, method, criteria),
              (std::vector<Real>{0.1, 0.005}));
    // The fixed flags hold sigma at its start while a is fitted.
    std::vector<Real> fitted =
        ModelCalibrator::calibrate_model(m, matrix()->calibrationHelpers(), method, criteria,
                                         PositiveConstraint(), {}, {false, true});
    EXPECT_EQ(fitted[1], 0.005);
    EXPECT_NE(fitted[0], 0.1);
}

TEST_F(CalibrationTest, G2CalibrationRepricesEveryHelper) {
    // market volatilities implied from a G2 model: a fit must find prices within tolerance
    auto data = matrix();
    auto truth = g2(0.3, 0.01, 0.05, 0.008, -0.6);
    // model_engine picks the engine for the model's type; for G2 it must be a two-factor swaption
    // engine.
    auto truthEngine = ModelCalibrator::model_engine(truth);
    ASSERT_TRUE(QuantLib::ext::dynamic_pointer_cast<TwoFactorSwaptionEngine>(truthEngine));
    std::vector<QuantLib::ext::shared_ptr<BlackCalibrationHelper>> helpers;
    std::vector<QuantLib::ext::shared_ptr<SimpleQuote>> quotes;
    for (const auto& h : data->helpers()) {
        h->setPricingEngine(truthEngine);
        Real price = h->modelValue();
        // Accuracy 1e-12, at most 500 evaluations, volatility searched between 0.001 and 2.0.
        Volatility vol = h->impliedVolatility(price, 1e-12, 500, 0.001, 2.0);
        quotes.push_back(QuantLib::ext::make_shared<SimpleQuote>(vol));
    }
    // rebuild the vols matrix from the implied ones, cell by cell
    std::vector<std::vector<Real>> vols = data->vols();
    // k walks the quotes in helper order, which is row order over used cells, so each implied vol
    // lands in its own cell.
    Size k = 0;
    for (Size i = 0; i < vols.size(); ++i)
        for (Size j = 0; j < vols[i].size(); ++j)
            if (data->use()[i][j])
                vols[i][j] = quotes[k++]->value();
    auto market = QuantLib::ext::make_shared<CalibrationSwaptionVolMatrix>(
        "g2", curve_, data->optionTenors(), data->swapTenors(), vols, data->use());

    // eight helpers do not pin down five parameters: the correlation is held at the truth's
    auto fit = g2(0.2, 0.012, 0.08, 0.006, -0.6);
    LevenbergMarquardt method;
    EndCriteria criteria(400, 40, 1e-12, 1e-12, 1e-12);
    ModelCalibrator::calibrate_model(fit, market->calibrationHelpers(), method, criteria,
                                     Constraint(), {}, {false, false, false, false, true});
    EXPECT_EQ(fit->rho(), -0.6);
    // The calibration error is checked against 1e-4 for every helper.
    for (const auto& h : market->helpers())
        EXPECT_LT(std::fabs(h->calibrationError()), 1e-4)
            << h->modelValue() << " " << h->marketValue();
}

TEST_F(CalibrationTest, CapHelpersCalibrateOnTheModelsCapEngine) {
    // caps (and, for Hull-White, swaptions beside them) quoted at the volatilities QuantLib's
    // own model implies: the fit must reprice them all and find the model's arguments again
    Handle<YieldTermStructure> handle(curve_);
    // A three-month index with one fixing day on the KRX calendar, end of month on,
    // Actual365Fixed.
    auto index = QuantLib::ext::make_shared<IborIndex>(
        "krwcd", 3 * Months, 1, KRWCurrency(), SouthKorea(SouthKorea::KRX), ModifiedFollowing, true,
        Actual365Fixed(), handle);
    using Quotes = std::vector<QuantLib::ext::shared_ptr<SimpleQuote>>;
    // Five quarterly caps from 2 to 10 years; their quotes are placeholders until set from the
    // truth model.
    auto caps = [&](Quotes& quotes) {
        std::vector<QuantLib::ext::shared_ptr<BlackCalibrationHelper>> helpers;
        for (Integer years : {2, 3, 5, 7, 10}) {
            quotes.push_back(QuantLib::ext::make_shared<SimpleQuote>(0.2));
            helpers.push_back(QuantLib::ext::make_shared<CapHelper>(
                years * Years, Handle<Quote>(quotes.back()), index, Quarterly, Actual365Fixed(),
                false, handle));
        }
        return helpers;
    };
    // Swaptions into four-year swaps at 1 and 3 years, each adding its quote after the caps'.
    auto swaptions = [&](Quotes& quotes) {
        std::vector<QuantLib::ext::shared_ptr<BlackCalibrationHelper>> helpers;
        for (Integer years : {1, 3}) {
            quotes.push_back(QuantLib::ext::make_shared<SimpleQuote>(0.2));
            helpers.push_back(QuantLib::ext::make_shared<SwaptionHelper>(
                years * Years, 4 * Years, Handle<Quote>(quotes.back()), index, 3 * Months,
                Actual365Fixed(), Actual365Fixed(), handle));
        }
        return helpers;
    };
    auto hwTruth = QuantLib::ext::make_shared<HullWhite>(handle, 0.08, 0.012);
    auto g2Truth = QuantLib::ext::make_shared<G2>(handle, 0.3, 0.01, 0.05, 0.008, -0.6);
    struct Case {
        QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel> fit;
        QuantLib::ext::shared_ptr<PricingEngine> capEngine, swaptionEngine;
        Constraint constraint;
        std::vector<bool> fixed;
        std::vector<Real> expected;
    };
    // The Hull-White case fits caps and swaptions with both parameters free; the G2 case has no
    // swaption engine, so only caps are used.
    const std::vector<Case> cases = {
        {hullWhite(0.1, 0.008),
         QuantLib::ext::make_shared<AnalyticCapFloorEngine>(hwTruth, handle),
         QuantLib::ext::make_shared<JamshidianSwaptionEngine>(hwTruth, handle),
         PositiveConstraint(),
         {},
         {0.08, 0.012}},
        // five caps do not pin down two factors: b and eta are held at the truth's
        {g2(0.2, 0.006, 0.05, 0.008, -0.6),
         QuantLib::ext::make_shared<AnalyticCapFloorEngine>(g2Truth, handle),
         nullptr,
         NoConstraint(),
         {false, false, true, true},
         {0.3, 0.01, 0.05, 0.008, -0.6}},
    };
    for (const auto& c : cases) {
        Quotes quotes;
        auto helpers = caps(quotes);
        for (const auto& h : helpers)
            h->setPricingEngine(c.capEngine);
        if (c.swaptionEngine) {
            for (const auto& h : swaptions(quotes)) {
                h->setPricingEngine(c.swaptionEngine);
                helpers.push_back(h);
            }
        }
        // Caps are pushed first, then swaptions, so quotes[i] belongs to helpers[i]; each quote
        // becomes the vol implied by the truth model's price.
        for (Size i = 0; i < helpers.size(); ++i)
            quotes[i]->setValue(
                helpers[i]->impliedVolatility(helpers[i]->modelValue(), 1e-14, 500, 0.001, 2.0));
        LevenbergMarquardt method(1e-12, 1e-12, 1e-12);
        EndCriteria criteria(400, 40, 1e-14, 1e-14, 1e-14);
        std::vector<Real> fitted = ModelCalibrator::calibrate_model(
            c.fit,
            std::vector<QuantLib::ext::shared_ptr<CalibrationHelper>>(helpers.begin(),
                                                                      helpers.end()),
            method, criteria, c.constraint, {}, c.fixed);
        ASSERT_EQ(fitted.size(), c.expected.size());
        for (Size i = 0; i < fitted.size(); ++i)
            EXPECT_NEAR(fitted[i], c.expected[i], 1e-6 * std::fabs(c.expected[i])) << i;
        for (const auto& h : helpers)
            EXPECT_NEAR(h->modelValue(), h->marketValue(), 1e-7 * h->marketValue());
    }
}

TEST_F(CalibrationTest, CalibratedHullWhiteSimulatesWhatItPrices) {
    auto m = hullWhite(0.1, 0.002);
    LevenbergMarquardt method;
    EndCriteria criteria(50, 5, 1e-15, 1e-15, 1e-15);
    ModelCalibrator::calibrate_model(m, matrix()->calibrationHelpers(), method, criteria,
                                     PositiveConstraint());
    // The fit has moved sigma from 0.002 to above 0.006.
    ASSERT_GT(m->sigma(0.0), 0.006);

    // a payer swaption expiring in 2 years on a 3-year quarterly swap at 3.6%: a put on the
    // coupon bond, priced by Jamshidian's decomposition on the model's bond prices
    const Time T = 2.0;
    const Real K = 0.036, tau = 0.25;
    std::vector<Time> pay;
    std::vector<Real> c;
    // Twelve quarterly payments from 2.25 to 5 years; each coupon is 0.036 * 0.25 = 0.009 and the
    // last also carries the notional 1.
    for (Size i = 1; i <= 12; ++i) {
        pay.push_back(T + tau * i);
        c.push_back(K * tau + (i == 12 ? 1.0 : 0.0));
    }
    // Value at T of the coupon bond under the model, given the short rate r at T.
    auto bond = [&](Real r) {
        Real s = 0.0;
        for (Size i = 0; i < pay.size(); ++i)
            s += c[i] * m->discountBond(T, pay[i], r);
        return s;
    };
    // Brent finds the short rate at which the bond is worth par, to 1e-14, starting at 0.03 with
    // step 0.01.
    Real rStar = Brent().solve([&](Real r) { return bond(r) - 1.0; }, 1e-14, 0.03, 0.01);
    Real price = 0.0;
    // Each coupon becomes a put on its zero bond struck at that bond's price at rStar, and their
    // sum prices the swaption.
    for (Size i = 0; i < pay.size(); ++i)
        price +=
            c[i] * m->discountBondOption(Option::Put, m->discountBond(T, pay[i], rStar), T, pay[i]);

    // the same payoff on simulated short rates, discounted along each path
    auto grid = QuantLib::ext::make_shared<TimeEqualGrid>(today_, 2, 52);
    ASSERT_NEAR(grid->back(), T, 1e-12);
    kestrova_test::prepare(*m, *grid);
    kestrova_test::Moments payoff;
    // 20000 paths from seed 11; each path's short rates are integrated by the trapezoid rule for
    // discounting.
    kestrova_test::simulate(*m, *grid, 20000, 11, [&]() {
        const Array& r = m->current_path_arr();
        Real integral = 0.0;
        for (Size i = 1; i < grid->size(); ++i)
            integral += 0.5 * (r[i - 1] + r[i]) * grid->dt(i - 1);
        // The payer swaption pays max(1 - bond, 0) at T, with the bond valued at the path's final
        // short rate.
        payoff.add(std::exp(-integral) * std::max(1.0 - bond(r[grid->size() - 1]), 0.0));
    });
    // The Monte Carlo mean must lie within four standard errors of the analytic price.
    EXPECT_NEAR(payoff.mean(), price, 4.0 * payoff.error()) << payoff.error();
}

TEST_F(CalibrationTest, Failures) {
    using Rows = std::vector<std::vector<Real>>;
    using Flags = std::vector<std::vector<bool>>;
    const std::vector<Period> two = {1 * Years, 2 * Years}, none;
    const Rows vols = {{0.2, 0.2}, {0.2, 0.2}};
    const Flags use = {{true, true}, {true, true}};
    auto make = [&](const std::vector<Period>& o, const std::vector<Period>& s, const Rows& v,
                    const Flags& u) {
        // Captures by value, so each case owns its inputs and builds the matrix only when errorOf
        // runs it.
        return [=] { CalibrationSwaptionVolMatrix("m", curve_, o, s, v, u); };
    };
    auto bk = QuantLib::ext::make_shared<scenariogenerator::BK1F_Model>(
        "bk", "BK1F", Handle<YieldTermStructure>(curve_),
        PiecewiseConstantParameter2(std::vector<Time>{1.0}, {0.1}),
        PiecewiseConstantParameter2(std::vector<Time>{1.0}, {0.1}), false, std::vector<Date>());
    LevenbergMarquardt method;
    EndCriteria criteria(50, 5, 1e-15, 1e-15, 1e-15);
    // The first cases reject bad matrix shapes; the last two reject a two-factor model and a
    // Black-Karasinski calibration.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {make(none, two, vols, use), "option tenor is empty"},
        {make(two, none, vols, use), "swap tenor is empty"},
        {make(two, two, {}, use), "vol data is empty"},
        {make(two, two, {{0.2, 0.2}}, use),
         "mismatch between number of option dates (2) and number of rows (1) in vol data"},
        {make(two, two, {{0.2}, {0.2}}, use),
         "mismatch between number of swap tenors (2) and number of columns (1) in vol data"},
        {make(two, two, {{0.2, 0.2}, {0.2}}, use),
         "row 1 of vol data has 1 values; the number of swap tenors is 2"},
        {make(two, two, vols, {}),
         "mismatch between number of option dates (2) and number of rows (0) in vol using"},
        {make(two, two, vols, {{true, true}, {true}}),
         "row 1 of vol using has 1 values; the number of swap tenors is 2"},
        {[&] { Calibrator(g2(0.1, 0.01, 0.1, 0.01, 0.0), matrix(), {}, true); },
         "single factor affine model needed."},
        {[&] {
             ModelCalibrator::calibrate_model(bk, matrix()->calibrationHelpers(), method, criteria);
         },
         "not implemeted"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.first), c.second);
}

TEST_F(CalibrationTest, ModelSwaptionPricesTheAtOrOutOfTheMoneySide) {
    auto m = hullWhite(0.05, 0.009);
    const Period expiry = 2 * Years, tenor = 5 * Years;
    // A Null strike prices the at-the-money swaption.
    const Real atm =
        QuantLibExt::CalibrationHelper::model_swaption(m, expiry, tenor, Null<Real>(), "KRW");
    // the fair rate of the underlying, as the pricer builds it
    Calendar krx = SouthKorea(SouthKorea::KRX);
    // Exercise falls on the KRX business day after the expiry period, and the swap starts one
    // business day later.
    Date exercise = krx.advance(today_, expiry, ModifiedFollowing, false);
    Date start = krx.advance(exercise, 1, Days, ModifiedFollowing, false);
    auto index = MakeIborIndexExt("KRWCD", "3M");
    index->setYieldCurve(curve_);
    // A receiver swap with zero fixed rate and spread; only its fair rate is used.
    auto swap =
        MakeVanillaSwapExt(VanillaSwap::Receiver, 1.0, start, tenor, 0.0, index, 0.0, "DEFAULT");
    swap->setPricingEngine(
        QuantLib::ext::make_shared<DiscountingSwapEngine>(Handle<YieldTermStructure>(curve_)));
    const Rate fair = swap->fairRate();
    // Strike at the fair rate, under a different family string, must give the ATM price.
    EXPECT_NEAR(QuantLibExt::CalibrationHelper::model_swaption(m, expiry, tenor, fair, "X"), atm,
                1e-12);
    EXPECT_EQ(QuantLibExt::CalibrationHelper::model_swaption(m, expiry, tenor, Null<Real>(),
                                                             "another family"),
              atm);
    // away from the money on either side the option priced is the cheaper, out-of-the-money one
    for (Real shift : {-0.01, 0.01}) {
        Real p =
            QuantLibExt::CalibrationHelper::model_swaption(m, expiry, tenor, fair + shift, "KRW");
        EXPECT_GT(p, 0.0) << shift;
        EXPECT_LT(p, atm) << shift;
    }
    EXPECT_EQ(errorOf([&] {
                  QuantLibExt::CalibrationHelper::model_swaption(g2(0.1, 0.01, 0.1, 0.01, 0.0),
                                                                 expiry, tenor, 0.03, "KRW");
              }),
              "single factor affine model needed.");
    // the matrix calibration on the model's own curve
    QuantLibExt::CalibrationHelper::calibrate_swaption(
        m, {1 * Years, 2 * Years}, {2 * Years, 5 * Years}, {{0.22, 0.20}, {0.21, 0.19}},
        {{true, true}, {true, true}}, {}, "krw");
    EXPECT_NE(paramsOf(*m)[1], 0.009);
}

// The helper keeps its swaption's arguments between prices: every price must still be
// QuantLib's helper's, to the bit, whatever moved in between.
TEST_F(CalibrationTest, SwaptionHelperExtPricesAsQuantLibsHelperWhateverMoves) {
    auto quote = QuantLib::ext::make_shared<SimpleQuote>(0.2);
    // A relinkable handle lets one linkTo reach both helpers and the index at once.
    RelinkableHandle<YieldTermStructure> curve(curve_);
    auto index =
        QuantLib::ext::make_shared<IborIndex>("krwcd", 3 * Months, 1, KRWCurrency(), SouthKorea(),
                                              ModifiedFollowing, false, Actual365Fixed(), curve);
    auto ours = QuantLib::ext::make_shared<SwaptionHelperExt>(
        2 * Years, 5 * Years, Handle<Quote>(quote), index, 3 * Months, Actual365Fixed(),
        Actual365Fixed(), curve);
    auto theirs = QuantLib::ext::make_shared<SwaptionHelper>(
        2 * Years, 5 * Years, Handle<Quote>(quote), index, 3 * Months, Actual365Fixed(),
        Actual365Fixed(), curve);
    auto model = QuantLib::ext::make_shared<HullWhite>(curve, 0.1, 0.01);
    auto jamshidian = QuantLib::ext::make_shared<JamshidianSwaptionEngine>(model, curve);
    auto black = QuantLib::ext::make_shared<BlackSwaptionEngine>(curve, Handle<Quote>(quote));
    // Compares model value and calibration error bit for bit after each change.
    auto same = [&](const std::string& after) {
        EXPECT_EQ(ours->modelValue(), theirs->modelValue()) << after;
        EXPECT_EQ(ours->calibrationError(), theirs->calibrationError()) << after;
    };
    for (const auto& engine :
         std::vector<QuantLib::ext::shared_ptr<PricingEngine>>{jamshidian, black}) {
        ours->setPricingEngine(engine);
        theirs->setPricingEngine(engine);
        same("first price");
        model->setParams(Array{0.05, 0.02});
        same("new model parameters");
        quote->setValue(0.25);
        same("new volatility");
        auto steeper = QuantLib::ext::make_shared<FlatForward>(today_, 0.05, Actual365Fixed());
        curve.linkTo(steeper);
        same("relinked curve");
        // The evaluation date moves a week and is then restored, along with the curve, quote and
        // parameters, so the second engine starts from the same state.
        Settings::instance().evaluationDate() = today_ + 7;
        same("moved evaluation date");
        Settings::instance().evaluationDate() = today_;
        curve.linkTo(curve_);
        quote->setValue(0.2);
        model->setParams(Array{0.1, 0.01});
        same("everything back");
    }
}
