// Batch requests: validation, shifting of a point, dispatch, and global state after a batch.

#include "testsupport.hpp"

#include <ql/exercise.hpp>
#include <ql/instruments/bonds/zerocouponbond.hpp>
#include <ql/pricingengines/bond/discountingbondengine.hpp>
#include <ql/settings.hpp>
#include <ql/termstructures/yield/flatforward.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <qle/engines/fdvanillaoptiongreeksengine.hpp>
#include <qle/factories/instrumentfactory.hpp>
#include <qle/instruments/calculationmanyhelper.hpp>
#include <qle/instruments/instrumentengine.hpp>
#include <qle/instruments/portfolioinstrument.hpp>
#include <qle/instruments/resultshelper.hpp>

using namespace QuantLib;
using kestrova_test::errorOf;
using Point = OneAssetOptionPortfolioCalculateMany::Parameter;

namespace {

    // Before each test the fixture fixes the evaluation date. It also builds the instruments: a
    // one-year zero-coupon bond priced on a flat 3% curve, used as an unsupported instrument, and
    // an American put from the factory.
    class CalculateManyTest : public kestrova_test::QuantLibTest {
      protected:
        // The batch test checks that the evaluation date returns to exactly this value.
        void SetUp() override { Settings::instance().evaluationDate() = today; }
        QuantLib::ext::shared_ptr<Instrument> bond() const {
            auto b =
                QuantLib::ext::make_shared<ZeroCouponBond>(0, NullCalendar(), 100.0, today + 365);
            b->setPricingEngine(
                QuantLib::ext::make_shared<DiscountingBondEngine>(Handle<YieldTermStructure>(
                    QuantLib::ext::make_shared<FlatForward>(today, 0.03, Actual365Fixed()))));
            return b;
        }
        QuantLib::ext::shared_ptr<Instrument> american() const {
            return QuantLibExt::InstrumentFactory::americanoption_for_greeks(
                Option::Put, 100.0, 100.0, 0.03, 0.01, 0.2, today + 365);
        }
        const Date today = Date(15, January, 2025);
    };

    // Builds a `CalculateManyParameter` inline; the dimension defaults to 1, and because the
    // constructor validates, building alone can throw.
    CalculateManyParameter request(std::vector<std::string> names, std::vector<std::string> ops,
                                   std::vector<std::vector<Real>> values, std::string result,
                                   Size dimension = 1) {
        return CalculateManyParameter(std::move(names), std::move(ops), std::move(values),
                                      std::move(result), dimension);
    }

} // namespace

// The checks run in this order: empty names, empty operands, empty values, names versus operands
// count, empty result name, then dimension. Each case breaks only the first check that should
// fail, and both 3 and 0 are rejected as dimensions.
TEST_F(CalculateManyTest, RequestIsCheckedInOrder) {
    struct Case {
        std::function<void()> build;
        std::string message;
    };
    const std::vector<Case> cases = {
        {[] { request({}, {}, {}, "", 3); }, "parameterNames is empty"},
        {[] { request({"spot"}, {}, {}, "", 3); }, "operands is empty"},
        {[] { request({"spot"}, {"*"}, {}, "", 3); }, "values is empty"},
        {[] {
             request({"spot", "vol"}, {"*"}, {{1.0}}, "", 3);
         },
         "parameterNames size(2) must be equal to operands size(1)"},
        {[] { request({"spot"}, {"*"}, {{1.0}}, "", 3); }, "resultName is empty"},
        {[] { request({"spot"}, {"*"}, {{1.0}}, "npv", 3); }, "dimension is only 1 or 2"},
        {[] { request({"spot"}, {"*"}, {{1.0}}, "npv", 0); }, "dimension is only 1 or 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.build), c.message);
    // In dimension 2, the rows come from the first values vector (3 entries) and the columns from
    // the second (2); dimension 1 always gives one column.
    const auto grid = request({"spot", "vol"}, {"*", "="}, {{1, 2, 3}, {4, 5}}, "npv", 2);
    EXPECT_EQ(grid.results_rows(), 3u);
    EXPECT_EQ(grid.results_columns(), 2u);
    EXPECT_EQ(request({"spot"}, {"*"}, {{1, 2, 3}}, "npv").results_columns(), 1u);
}

TEST_F(CalculateManyTest, OperandsAndShiftedFields) {
    // With current value 10 and operand value 2, the expected results are + 12, - 8, * 20, / 5 and
    // = 2, and "max" also gives 2.
    const std::vector<std::pair<std::string, Real>> ops = {{"+", 12.0}, {"-", 8.0}, {"*", 20.0},
                                                           {"/", 5.0},  {"=", 2.0}, {"max", 2.0}};
    for (const auto& op : ops)
        EXPECT_EQ(OneAssetOptionPortfolioCalculateMany::calc_operand(op.first, 10.0, 2.0),
                  op.second)
            << op.first;

    Point base;
    base.spot_ = 100.0;
    base.rf_ = 0.03;
    base.div_ = 0.01;
    base.vol_ = 0.2;
    base.strike_ = 95.0;
    base.evalDate_ = today;
    base.maturity_d_ = today + 365;
    base.maturity_t_ = 1.0;
    base.dayCounter_ = Actual365Fixed();

    // `clone` applies each name/operator/value triple to a copy of the point.
    auto shifted = [&](const std::string& name, const std::string& op, Real v) {
        return base.clone({name}, {op}, {v});
    };
    // Field names match whatever the letter case.
    EXPECT_EQ(shifted("SPOT", "*", 1.1).spot_, 100.0 * 1.1);
    EXPECT_EQ(shifted("Rf", "+", 0.01).rf_, 0.03 + 0.01);
    EXPECT_EQ(shifted("div", "=", 0.02).div_, 0.02);
    EXPECT_EQ(shifted("vol", "-", 0.05).vol_, 0.2 - 0.05);
    // 95 / 5 gives 19.
    EXPECT_EQ(shifted("strike", "/", 5.0).strike_, 19.0);
    // 1.5 years of Actual365Fixed is 547.5 days, and the maturity date moves to today+548.
    const Point byTime = shifted("maturityTime", "+", 0.5);
    EXPECT_EQ(byTime.maturity_t_, 1.5);
    EXPECT_EQ(byTime.maturity_d_, today + 548);
    // Adding 73 days makes the maturity 438 days away, and the time is recomputed as 438/365.
    const Point byDate = shifted("maturitydate", "+", 73.0);
    EXPECT_EQ(byDate.maturity_d_, today + 438);
    EXPECT_DOUBLE_EQ(byDate.maturity_t_, 438.0 / 365.0);
    // The evaluation date is given as a serial number; moving it 73 days later shortens the
    // maturity time to (365-73)/365 = 292/365.
    const Point byEval = shifted("evaldate", "=", (today + 73).serialNumber());
    EXPECT_EQ(byEval.evalDate_, today + 73);
    EXPECT_DOUBLE_EQ(byEval.maturity_t_, 292.0 / 365.0);
    // "volatility" is not one of the recognized names, so no field changes.
    const Point none = shifted("volatility", "*", 3.0);
    EXPECT_EQ(none.vol_, base.vol_);
    EXPECT_EQ(none.spot_, base.spot_);
    // several names apply in order
    const Point both = base.clone({"spot", "spot"}, {"+", "*"}, {10.0, 2.0});
    EXPECT_EQ(both.spot_, 220.0);
}

TEST_F(CalculateManyTest, GridErrorsAndDispatch) {
    const auto option = american();
    // The factory option's engine is a `PortfolioCalculateMany`; in dimension 2 it needs exactly
    // two names and two values vectors.
    auto engine =
        QuantLib::ext::dynamic_pointer_cast<PortfolioCalculateMany>(pricingEngineOf(*option));
    ASSERT_TRUE(engine);
    EXPECT_EQ(errorOf([&] {
                  engine->calculateMany(option, request({"spot", "vol", "rf"}, {"*", "*", "*"},
                                                        {{1.0}, {1.0}, {1.0}}, "npv", 2));
              }),
              "parameter names size must be 2");
    EXPECT_EQ(
        errorOf([&] {
            engine->calculateMany(option, request({"spot", "vol"}, {"*", "*"}, {{1.0}}, "npv", 2));
        }),
        "column size must be 2");
    // The helper rejects the bond outright, while the engine called directly reports that it needs
    // a European-type option.
    EXPECT_EQ(errorOf([&] {
                  QuantLibExt::CalculationManyHelper::calculate_many(
                      bond(), request({"spot"}, {"*"}, {{1.0}}, "npv"));
              }),
              "not support instrument");
    EXPECT_EQ(
        errorOf([&] { engine->calculateMany(bond(), request({"spot"}, {"*"}, {{1.0}}, "npv")); }),
        "european option type instrument is required");
    // Rows multiply spot by 0.9 and 1.1, and columns set vol to 0.1, 0.2 and 0.3. The strike-100
    // put pays 10 at spot 90 for any vol and 0 at spot 110.
    const Matrix m = QuantLibExt::CalculationManyHelper::calculate_many(
        option, request({"spot", "vol"}, {"*", "="}, {{0.9, 1.1}, {0.1, 0.2, 0.3}}, "payoff", 2));
    ASSERT_EQ(m.rows(), 2u);
    ASSERT_EQ(m.columns(), 3u);
    EXPECT_NEAR(m[0][2], 10.0, 1e-12);
    EXPECT_EQ(m[1][0], 0.0);
}

// A batch that changes the evaluation date must restore it, both when the batch throws (in
// dimension 1 and 2) and when it completes. The second evaldate lies past the one-year maturity,
// which makes the batch fail.
TEST_F(CalculateManyTest, EvaluationDateComesBackAfterEveryBatch) {
    const auto option = american();
    const Real past = (today + 400).serialNumber();
    for (Size dimension : {1, 2}) {
        const auto failing =
            dimension == 1
                ? request({"evaldate"}, {"="}, {{Real((today + 5).serialNumber()), past}}, "npv")
                : request({"evaldate", "spot"}, {"=", "*"},
                          {{Real((today + 5).serialNumber()), past}, {1.0}}, "npv", 2);
        EXPECT_NE(
            errorOf([&] { QuantLibExt::CalculationManyHelper::calculate_many(option, failing); }),
            "<no error>");
        EXPECT_EQ(Settings::instance().evaluationDate(), today);
    }
    QuantLibExt::CalculationManyHelper::calculate_many(
        option, request({"evaldate"}, {"="}, {{Real((today + 5).serialNumber())}}, "npv"));
    EXPECT_EQ(Settings::instance().evaluationDate(), today);
}

TEST_F(CalculateManyTest, EngineAndResultsMessages) {
    VanillaOption european(QuantLib::ext::make_shared<PlainVanillaPayoff>(Option::Put, 100.0),
                           QuantLib::ext::make_shared<EuropeanExercise>(today + 365));
    european.setPricingEngine(
        QuantLib::ext::make_shared<FDVanillaOptionGreeksEngine>(100.0, 0.03, 0.0, 0.2));
    // This engine fails on a European exercise.
    EXPECT_EQ(errorOf([&] { european.NPV(); }), "unknown exercise type");

    const auto option = american();
    auto portfolio = QuantLib::ext::make_shared<PortfolioInstrument>(
        std::vector<Real>{1.0}, std::vector<QuantLib::ext::shared_ptr<Instrument>>{option, bond()});
    // The portfolio does not provide an "npv" result, and asking a non-portfolio instrument for
    // results is rejected.
    EXPECT_EQ(errorOf([&] { QuantLibExt::ResultsHelper::results(portfolio, "npv"); }),
              "not support results : npv");
    EXPECT_EQ(errorOf([&] { QuantLibExt::ResultsHelper::results(option, "npv"); }),
              "portfolio type is required");
    EXPECT_EQ(errorOf([&] {
                  // The null member sits at index 1, and the message gives that index.
                  PortfolioInstrument({1.0}, {option, nullptr});
              }),
              "instrument 1 is null");
    EXPECT_FALSE(portfolio->isExpired());
}
