/*
 * Checks the scenario generator's path calculations: fixed-value sources, formulas parsed from
 * text, function wrappers, weighted funds, shift, overwrite, return rules, yield-curve values and
 * a fixed-rate bond position. Each calculation is run two ways. In a generation, set_array lays
 * the path out on the grid, calc_arr evaluates it, and the calculated flag is cleared as after
 * each simulation. On given paths, test_calc_arr takes one input array per source. Both runs must
 * give the same path. Errors at construction, layout or evaluation must produce the exact messages
 * compared.
 */
#include <sg/calculations/bondpositioncalc.hpp>
#include <sg/calculations/constantcalc.hpp>
#include <sg/calculations/operatorcalcs.hpp>
#include <sg/calculations/returnwrappercalc.hpp>
#include <sg/calculations/termstructurecalc.hpp>
#include <sg/calculations/wrappercalcs.hpp>
#include <sg/calculations/wrappers/binaryfunctionwrapper.hpp>
#include <sg/calculations/wrappers/mathexprfunctionwrapper.hpp>
#include <sg/calculations/wrappers/multaryfunctionwrapper.hpp>
#include <sg/calculations/wrappers/unaryfunctionwrapper.hpp>

#include <gtest/gtest.h>
#include <ql/cashflows/cashflows.hpp>
#include <ql/cashflows/simplecashflow.hpp>
#include <ql/math/interpolations/linearinterpolation.hpp>
#include <ql/settings.hpp>
#include <ql/termstructures/yield/flatforward.hpp>
#include <ql/termstructures/yield/zerocurve.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <ql/time/daycounters/thirty360.hpp>
#include <ql/utilities/null.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <ql/shared_ptr.hpp>
#include <string>
#include <vector>

#include "testsupport.hpp"

using namespace QuantLib;
using namespace scenariogenerator;

using kestrova_test::errorOf;

namespace {

    class WrapperCalcsTest : public kestrova_test::QuantLibTest {
      protected:
    };

    typedef QuantLib::ext::shared_ptr<ProcessValue> PV;

    // a source with a fixed path: what a model would have produced in a simulation
    PV source(const std::string& name, const std::vector<Real>& path) {
        // ConstantArrayCalc replays its fixed values as the path, so each wrapper above it reads a
        // known input.
        return QuantLib::ext::make_shared<ConstantArrayCalc>(name, path);
    }

    // Times are i · step, e.g. 4 points at 0.5 give 0, 0.5, 1, 1.5. Each date is a fixed start
    // date plus t · 365 days rounded to the nearest day, so t = 0.5 adds 183.
    DatedTimeGrid gridOf(Size points, Time step = 0.5) {
        std::vector<Time> times;
        for (Size i = 0; i < points; ++i)
            times.push_back(i * step);
        // the calculations here read times only; the dates just follow them
        std::vector<Date> dates;
        for (Time t : times)
            dates.push_back(Date(15, January, 2025) + Integer(t * 365.0 + 0.5));
        return DatedTimeGrid(times.begin(), times.end(), dates);
    }

    // the path a calculation writes inside a generation: layout, then evaluation on demand
    std::vector<Real> generated(const PV& calc, const DatedTimeGrid& grid) {
        // Layout comes before evaluation, in the order a generation uses.
        calc->set_array(grid);
        calc->calc_arr(grid);
        // the generator's reset after each simulation
        const Array& a = calc->current_path_arr();
        std::vector<Real> path(a.begin(), a.end());
        // Clearing the flag, as the generator does after each simulation, lets the same
        // calculation be generated again, e.g. on a second grid in the Overwrite test.
        calc->set_calculated_flag(false);
        return path;
    }

    std::vector<Real> calculated(const PV& calc, const std::vector<std::vector<double>>& inputs,
                                 const DatedTimeGrid& grid) {
        // The input arrays go to the calculation in source order. How long the result is depends
        // on the calculation, the arrays and the grid, and several tests below pin that down.
        Array a = calc->test_calc_arr(inputs, grid);
        return std::vector<Real>(a.begin(), a.end());
    }

    // EXPECT_NEAR cannot compare NaN or infinities. So NaN must meet NaN, and an infinity must
    // equal one of the same sign, while finite points are compared within tol.
    void expectPath(const std::vector<Real>& expected, const std::vector<Real>& actual,
                    const std::string& what, Real tol = 1e-14) {
        ASSERT_EQ(expected.size(), actual.size()) << what;
        for (Size i = 0; i < expected.size(); ++i) {
            if (std::isnan(expected[i]))
                EXPECT_TRUE(std::isnan(actual[i])) << what << " at " << i;
            else if (std::isinf(expected[i]))
                EXPECT_EQ(expected[i], actual[i]) << what << " at " << i;
            else
                EXPECT_NEAR(expected[i], actual[i], tol) << what << " at " << i;
        }
    }

    const Real kNaN = std::numeric_limits<Real>::quiet_NaN();

    // Taking a reference lets calculations built on the stack, not only shared ones, run on given
    // paths.
    Array calcOn(ProcessValue& pv, const std::vector<std::vector<double>>& inputs,
                 const DatedTimeGrid& grid) {
        return pv.test_calc_arr(inputs, grid);
    }

} // namespace

// ---- user formulas ----------------------------------------------------------------------

TEST_F(WrapperCalcsTest, FormulaTable) {
    const std::vector<Real> r1 = {0.03, 0.01, 0.02, -0.01};
    const std::vector<Real> r2 = {0.01, 0.02, 0.02, 0.01};
    const std::vector<Real> r3 = {2.0, 4.0, 1.0, 9.0};
    const DatedTimeGrid grid = gridOf(4, 0.5); // 0, 0.5, 1, 1.5
    // Sources says how many of r1, r2, r3 the formula receives as x1, x2, x3. Expected holds one
    // value per grid point.
    struct Case {
        std::string formula;
        Size sources;
        std::vector<Real> expected;
    };
    // Worked points: x1 + x2 · x3 at point 0 is 0.03 + 0.01 · 2 = 0.05. 2^3^2 groups to the right,
    // 2^9 = 512, and -x3^2 negates the square, giving -4. sum(x1, x2, 1) + avg(x3, 1) gives 1.04 +
    // 1.5 = 2.54. Comparisons give 1 or 0, and round(2.5) gives 3. Dividing by 0 gives an infinity
    // signed like x1, and log of -0.01 gives NaN.
    const std::vector<Case> cases = {
        {"max(x1 - x2, 0)", 2, {0.02, 0.0, 0.0, 0.0}},
        {"x1 * exp(-0.05 * t)",
         1,
         {0.03, 0.01 * std::exp(-0.025), 0.02 * std::exp(-0.05), -0.01 * std::exp(-0.075)}},
        {"t_idx", 1, {0, 1, 2, 3}},
        {"t", 3, {0, 0.5, 1.0, 1.5}},
        {"x1 + x2 * x3", 3, {0.05, 0.09, 0.04, 0.08}},
        {"x3^2 - sqrt(x3)", 3, {4 - std::sqrt(2.0), 14, 0, 78}},
        {"2^3^2", 1, {512, 512, 512, 512}},
        {"-x3^2", 3, {-4, -16, -1, -81}},
        {"x1 > 0 ? x1 : 0", 1, {0.03, 0.01, 0.02, 0}},
        {"if(x1 > x2, 1, -1)", 2, {1, -1, -1, -1}},
        {"x1 > 0.015 ? (x3 > 3 ? 1 : 2) : (x3 < 2 ? 3 : 4)", 3, {2, 4, 2, 4}},
        {"sum(x1, x2, 1) + avg(x3, 1)", 3, {2.54, 3.53, 2.04, 6.0}},
        {"if(x3 >= 4 && x3 != 9, x3, if(x3 < 2, -x3, 0))", 3, {0, 4, -1, 0}},
        {"x3 == 4 || x3 <= 1", 3, {0, 1, 1, 0}},
        {"!(x3 > 3)", 3, {1, 0, 1, 0}},
        {"min(x1, x2, 0.015)", 2, {0.01, 0.01, 0.015, -0.01}},
        {"abs(x1) + log(exp(x3))", 3, {2.03, 4.01, 1.02, 9.01}},
        {"log10(100) + ln(1) + pow(x3, 0.5)", 3, {2 + std::sqrt(2.0), 4, 3, 5}},
        {"sin(pi / 2) + cos(0) + tan(0) + atan(1) * 4 - pi", 1, {2, 2, 2, 2}},
        {"floor(x3 / 4) + ceil(0.2) + round(2.5) + trunc(-1.7) + x3 % 4",
         3,
         {0 + 1 + 3 - 1 + 2, 1 + 1 + 3 - 1 + 0, 0 + 1 + 3 - 1 + 1, 2 + 1 + 3 - 1 + 1}},
        {"epsilon * 1e10 + 1e-3 * 2", 1, {1.002, 1.002, 1.002, 1.002}},
        {"x3 < inf", 3, {1, 1, 1, 1}},
        {"-inf",
         1,
         {-std::numeric_limits<Real>::infinity(), -std::numeric_limits<Real>::infinity(),
          -std::numeric_limits<Real>::infinity(), -std::numeric_limits<Real>::infinity()}},
        {"x1 / 0",
         1,
         {std::numeric_limits<Real>::infinity(), std::numeric_limits<Real>::infinity(),
          std::numeric_limits<Real>::infinity(), -std::numeric_limits<Real>::infinity()}},
        {"log(x1)", 1, {std::log(0.03), std::log(0.01), std::log(0.02), kNaN}},
    };
    const std::vector<PV> all = {source("r1", r1), source("r2", r2), source("r3", r3)};
    for (const Case& c : cases) {
        // The first c.sources of r1, r2, r3 become x1, x2, … in that order.
        std::vector<PV> pvs(all.begin(), all.begin() + c.sources);
        PV calc;
        // A formula the parser rejects fails only its own case, and the loop goes on, so one bad
        // case does not hide the rest.
        try {
            calc = QuantLib::ext::make_shared<MathExprFunctionWrapperCalc>("f", pvs, c.formula);
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.formula << ": " << e.what();
            continue;
        }
        expectPath(c.expected, generated(calc, grid), c.formula + " in a generation", 1e-12);
        // The given paths are cut to the case's source count, because the calculation demands one
        // array per source.
        std::vector<std::vector<double>> inputs = {r1, r2, r3};
        inputs.resize(c.sources);
        expectPath(c.expected, calculated(calc, inputs, grid), c.formula + " on given paths",
                   1e-12);
        // type() carries the formula text in brackets.
        EXPECT_EQ("mathexprfunction_[" + c.formula + "]", calc->type());
        // Every formula calculation is expected to report that it runs by block.
        EXPECT_TRUE(
            QuantLib::ext::dynamic_pointer_cast<MathExprFunctionWrapperCalc>(calc)->runs_by_block())
            << c.formula;
    }
}

TEST_F(WrapperCalcsTest, FormulaErrorsAtConstruction) {
    const std::vector<PV> two = {source("r1", {1, 2}), source("r2", {3, 4})};
    struct Case {
        std::string formula;
        std::string diagnostic; // the parser's own words, after the newline
    };
    // An empty diagnostic means only that some diagnostic follows the head, not its wording.
    const std::vector<Case> cases = {
        {"x1 + x3", "Unexpected token \"x3\" found at position 5."},
        {"foo(x1)", "Unexpected token \"foo\" found at position 0."},
        {"(x1 + x2", "Missing parenthesis"},
        {"x1 +* x2", ""},
        {"x1 x2", ""},
        {"", ""},
        {"min()", ""},
        {"x1 ? 1", ""},
        // '=' would assign to an input in the parser; a formula only reads its inputs
        {"x1 = 2", "assignment is not allowed at position 3; compare with \"==\""},
        {"x1 += 2", ""},
        // muParser reads a comma list as several results; a path has one value per point
        {"x1, x2", "one value is expected, the formula gives 2"},
    };
    for (const Case& c : cases) {
        // Building the calculation parses the formula, so these errors appear before any grid is
        // given.
        const std::string msg = errorOf([&] { MathExprFunctionWrapperCalc("f", two, c.formula); });
        // Each message begins with a fixed head that repeats the formula and ends in a newline,
        // and the diagnostic follows.
        const std::string head = "math expr parsing error : " + c.formula + "\n";
        EXPECT_EQ(head, msg.substr(0, head.size())) << c.formula;
        EXPECT_GT(msg.size(), head.size()) << c.formula << ": no diagnostic";
        if (!c.diagnostic.empty())
            EXPECT_EQ(c.diagnostic, msg.substr(head.size())) << c.formula;
    }
    // No sources at all is refused with its own message, without the parse head.
    EXPECT_EQ("processvalue list is empty",
              errorOf([] { MathExprFunctionWrapperCalc("f", {}, "1"); }));
    // the parser reads a C string: "x1\0 + x2" would silently compute x1
    EXPECT_EQ(errorOf([&] {
                  // The explicit length 7 keeps the NUL inside the string. A find result of 0
                  // means the message begins with the NUL diagnostic.
                  MathExprFunctionWrapperCalc("f", two, std::string("x1\0 + x2", 7));
              }).find("formula contains a NUL byte at position 2"),
              0u);
    // comparisons with '=' in them are not assignments
    EXPECT_NO_THROW(MathExprFunctionWrapperCalc("f", two, "(x1 <= x2) + (x1 >= x2) + (x1 != x2)"));
}

TEST_F(WrapperCalcsTest, FormulaChecksPathCount) {
    const DatedTimeGrid grid = gridOf(3);
    PV calc = QuantLib::ext::make_shared<MathExprFunctionWrapperCalc>(
        "f", std::vector<PV>{source("a", {1, 2, 3}), source("b", {1, 2, 3})}, "x1 + x2");
    // Two sources need exactly two input arrays, so three or one are refused with both counts in
    // the message.
    EXPECT_EQ("array size(3) must be same to inputs size(2)", errorOf([&] {
                  calcOn(*calc, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, grid);
              }));
    EXPECT_EQ("array size(1) must be same to inputs size(2)", errorOf([&] {
                  calcOn(*calc, {{1, 2, 3}}, grid);
              }));
    // a formula over the same source twice sees it in both places
    PV a = source("a", {1, 2, 3});
    PV twice = QuantLib::ext::make_shared<MathExprFunctionWrapperCalc>("f", std::vector<PV>{a, a},
                                                                       "x1 * x2");
    // Both slots read a, so x1 · x2 is a² = 1, 4, 9.
    expectPath({1, 4, 9}, generated(twice, grid), "x1 * x2 on a, a");
    // source_name joins the names with ", ", and source_num counts slots, duplicates included.
    EXPECT_EQ("a, a", twice->source_name());
    EXPECT_EQ(2U, twice->source_num());
}

TEST_F(WrapperCalcsTest, FormulaMatchesArithmeticWrappers) {
    // long enough to span several blocks of the formula's evaluation, with a partial last one
    const Size points = 150;
    // These are smooth paths that change sign. xc never drops below 0.5, so dividing by x3 stays
    // finite.
    std::vector<Real> xa(points), xb(points), xc(points);
    for (Size i = 0; i < points; ++i) {
        xa[i] = std::sin(0.37 * i) + 0.1;
        xb[i] = std::cos(0.11 * i) - 0.2;
        xc[i] = 0.5 + 0.01 * i;
    }
    PV a = source("a", xa), b = source("b", xb), c = source("c", xc);
    const DatedTimeGrid grid = gridOf(points, 1.0 / 12);
    struct Case {
        std::string formula;
        PV built;
    };
    // Each formula is paired with the same result built another way, from operator overloads on
    // calculations or from a function wrapper. Both "max(x1, x2)" and the ternary must equal the
    // binary max.
    const std::vector<Case> cases = {
        {"x1 * x2 + x3 / 2 - 1", a * b + c / 2.0 - 1.0},
        {"(x1 - x2) * x3 + 0.5", (a - b) * c + 0.5},
        {"2 - x1 / x3", 2.0 - a / c},
        {"max(x1, x2)", QuantLib::ext::make_shared<BinaryFunctionWrapperCalc>("m", a, b, "max")},
        {"x1 > x2 ? x1 : x2",
         QuantLib::ext::make_shared<BinaryFunctionWrapperCalc>("m", a, b, "max")},
        {"exp(x3)", QuantLib::ext::make_shared<UnaryFunctionWrapperCalc>("e", c, "exp")},
        {"t_idx + t", QuantLib::ext::make_shared<ConstantArrayCalc>("c",
                                                                    [&] {
                                                                        // t_idx + t has no wrapper to mirror, so its
                                                                        // expected path is written out as index i plus grid
                                                                        // time i / 12.
                                                                        std::vector<Real> v(points);
                                                                        for (Size i = 0; i < points;
                                                                             ++i)
                                                                            v[i] = i + grid[i];
                                                                        return v;
                                                                    }())},
    };
    for (const Case& k : cases) {
        // Each formula gets all three sources, even when it reads fewer.
        PV formula = QuantLib::ext::make_shared<MathExprFunctionWrapperCalc>(
            "f", std::vector<PV>{a, b, c}, k.formula);
        // Over 150 points, including a partial last block, the formula must match the built path
        // within 1e-14.
        expectPath(generated(k.built, grid), generated(formula, grid), k.formula, 1e-14);
    }
}

// ---- wrappers -----------------------------------------------------------------------------

TEST_F(WrapperCalcsTest, PointWrappers) {
    const DatedTimeGrid grid = gridOf(4);
    PV a = source("a", {0.03, -1.0, 0.0, kNaN});
    PV b = source("b", {0.01, -1.0, 2.0, 1.0});
    PV c = source("c", {0.02, 5.0, -3.0, 1.0});
    struct Case {
        PV calc;
        std::string type;
        std::vector<Real> expected;
    };
    // Function names match without regard to case, and type() keeps the spelling given. The linear
    // wrapper with 2.0 and 0.01 gives 2 · x + 0.01, e.g. 0.03 → 0.07, and NaN stays NaN. A fund is
    // the weighted sum of its sources, so weights 2, -1, 3 over b, c, b give 5 · b − c, e.g. 5 ·
    // 0.01 − 0.02 = 0.03. At the last point the multary max over b, c, a gives b's 1, although a
    // is NaN.
    const std::vector<Case> cases = {
        {QuantLib::ext::make_shared<LinearOperWrapperCalc>("l", a, 2.0, 0.01),
         "linearoperwrapper",
         {0.07, -1.99, 0.01, kNaN}},
        {QuantLib::ext::make_shared<UnaryFunctionWrapperCalc>("u", b, "Exp"),
         "unaryfunction_Exp",
         {std::exp(0.01), std::exp(-1.0), std::exp(2.0), std::exp(1.0)}},
        {QuantLib::ext::make_shared<UnaryFunctionWrapperCalc>("u", b, "LOG"),
         "unaryfunction_LOG",
         {std::log(0.01), kNaN, std::log(2.0), 0.0}},
        // ties and NaN take the first source
        {QuantLib::ext::make_shared<BinaryFunctionWrapperCalc>("m", a, b, "min"),
         "binaryfunction_min",
         {0.01, -1.0, 0.0, kNaN}},
        {QuantLib::ext::make_shared<BinaryFunctionWrapperCalc>("m", b, a, "MAX"),
         "binaryfunction_MAX",
         {0.03, -1.0, 2.0, 1.0}},
        {QuantLib::ext::make_shared<MultaryFunctionWrapperCalc>("m", std::vector<PV>{b, c, a},
                                                                "max"),
         "multaryfunction_max",
         {0.03, 5.0, 2.0, 1.0}},
        {QuantLib::ext::make_shared<MultaryFunctionWrapperCalc>("m", std::vector<PV>{b, c, a},
                                                                "Min"),
         "multaryfunction_Min",
         {0.01, -1.0, -3.0, 1.0}},
        {QuantLib::ext::make_shared<MultaryFunctionWrapperCalc>("m", std::vector<PV>{c}, "max"),
         "multaryfunction_max",
         {0.02, 5.0, -3.0, 1.0}},
        {QuantLib::ext::make_shared<FundWrapperCalc>("f", std::vector<Real>{0.5, 0.5},
                                                     std::vector<PV>{b, c}),
         "fund",
         {0.015, 2.0, -0.5, 1.0}},
        {QuantLib::ext::make_shared<FundWrapperCalc>("f", std::vector<Real>{2.0, -1.0, 3.0},
                                                     std::vector<PV>{b, c, b}),
         "fund",
         {0.03, -10.0, 13.0, 4.0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.type, c.calc->type());
        expectPath(c.expected, generated(c.calc, grid), c.type + " in a generation");
        std::vector<std::vector<double>> inputs;
        // The input arrays are rebuilt from the calculation's own sources, reached through
        // whichever of the multary, unary or binary interfaces it casts to. That way the run on
        // given paths sees the data the generation saw.
        for (Size j = 0; j < c.calc->source_num(); ++j) {
            QuantLib::ext::shared_ptr<MultaryWrapperCalc> m =
                QuantLib::ext::dynamic_pointer_cast<MultaryWrapperCalc>(c.calc);
            PV s =
                m ? m->pv_list()[j]
                  : (QuantLib::ext::dynamic_pointer_cast<UnaryWrapperCalc>(c.calc)
                         ? QuantLib::ext::dynamic_pointer_cast<UnaryWrapperCalc>(c.calc)->base_pv()
                         : (j == 0 ? QuantLib::ext::dynamic_pointer_cast<BinaryWrapperCalc>(c.calc)
                                         ->base_pv1()
                                   : QuantLib::ext::dynamic_pointer_cast<BinaryWrapperCalc>(c.calc)
                                         ->base_pv2()));
            // Every source here is a ConstantArrayCalc, so its stored values are the input path.
            const std::vector<Real>& v =
                QuantLib::ext::dynamic_pointer_cast<ConstantArrayCalc>(s)->values();
            inputs.push_back(std::vector<double>(v.begin(), v.end()));
        }
        expectPath(c.expected, calculated(c.calc, inputs, grid), c.type + " on given paths");
    }
}

TEST_F(WrapperCalcsTest, FunctionAndFundErrors) {
    PV a = source("a", {1, 2}), b = source("b", {1, 2});
    // Unknown function names are refused at construction. Each message lists the names that
    // wrapper accepts.
    EXPECT_EQ("unknown unary function type : sqrt\navailable - log, exp",
              errorOf([&] { UnaryFunctionWrapperCalc("u", a, "sqrt"); }));
    EXPECT_EQ("unknown unary function type : avg\navailable - min, max",
              errorOf([&] { BinaryFunctionWrapperCalc("u", a, b, "avg"); }));
    EXPECT_EQ("unknown multary function type : sum\navailable - min, max", errorOf([&] {
                  MultaryFunctionWrapperCalc("u", {a, b}, "sum");
              }));
    // A fund needs at least one source, at least one weight, and as many weights as sources.
    EXPECT_EQ("processvalue list is empty", errorOf([&] { FundWrapperCalc("f", {1.0}, {}); }));
    EXPECT_EQ("weights is empty", errorOf([&] { FundWrapperCalc("f", {}, {a, b}); }));
    EXPECT_EQ("processvalues and weights must be same size", errorOf([&] {
                  FundWrapperCalc("f", {0.2, 0.3, 0.5}, {a, b});
              }));
    FundWrapperCalc fund("f", {0.5, 0.5}, {a, b});
    // The counts are checked again when the fund is evaluated: three input arrays against two
    // weights fail.
    EXPECT_EQ("array size(3) must be same to weights size(2)", errorOf([&] {
                  calcOn(fund, {{1, 2}, {1, 2}, {1, 2}}, gridOf(2));
              }));
}

TEST_F(WrapperCalcsTest, Shift) {
    const std::vector<Real> x = {1, 2, 3, 4, 5}; // a, b, c, d, e
    const DatedTimeGrid grid = gridOf(5);
    PV a = source("a", x);
    const Real none = Null<Real>();
    struct Case {
        int shift;
        Real fill;
        std::vector<Real> expected;
    };
    // A positive shift moves values later, e.g. shift 2 puts x[0] at point 2, and a negative one
    // moves them earlier. Vacated points take the fill when one is given. With Null, a positive
    // shift repeats the first value there, e.g. 1, 1 before 1, 2, 3. A shift of 0 leaves the path
    // as it is.
    const std::vector<Case> cases = {
        {2, none, {1, 1, 1, 2, 3}},  {-2, none, {3, 4, 5, 4, 4}}, {2, -7, {-7, -7, 1, 2, 3}},
        {-2, -7, {3, 4, 5, -7, -7}}, {0, -7, {1, 2, 3, 4, 5}},    {4, none, {1, 1, 1, 1, 1}},
        {-4, none, {5, 2, 2, 2, 2}}, {1, 0.0, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        PV calc = QuantLib::ext::make_shared<ShiftWrapperCalc>("s", a, c.shift, c.fill);
        const std::string what = "shift " + std::to_string(c.shift);
        expectPath(c.expected, generated(calc, grid), what);
        // The same shift rules hold on a given path.
        expectPath(c.expected, calculated(calc, {x}, grid), what + " on a given path");
        EXPECT_EQ("shift", calc->type());
    }
    // the grid bounds the shift at layout
    for (int s : {5, -5, 9}) {
        // On a five-point grid, shifts of 5 or more either way fail at layout. The message
        // compares the shift with the grid size.
        ShiftWrapperCalc calc("s", a, s);
        EXPECT_EQ("shift(" + std::to_string(s) + ") is greater than timegrid size(5)",
                  errorOf([&] { calc.set_array(grid); }));
    }
    // a caller-supplied path shorter than the shift is refused rather than read out of bounds
    ShiftWrapperCalc shortPath("s", a, -3);
    // The size compared is the given path's 3, not the grid's 5.
    EXPECT_EQ("shift(-3) is greater than timegrid size(3)", errorOf([&] {
                  calcOn(shortPath, {{1, 2, 3}}, grid);
              }));
    // a longer path than the grid is cut to the grid first
    expectPath({2, 3, 4, 5, 5},
               calculated(QuantLib::ext::make_shared<ShiftWrapperCalc>("s", a, -1),
                          {{1, 2, 3, 4, 5, 6, 7}}, grid),
               "shift -1 on a long path");
}

TEST_F(WrapperCalcsTest, Overwrite) {
    const std::vector<Real> x = {1, 2, 3, 4, 5, 6};
    PV a = source("a", x);
    struct Case {
        int start;
        std::vector<Real> values;
        Size gridSize;
        std::vector<Real> expected;
    };
    // start is the first overwritten point, counted from 0. values replace the path from there.
    const std::vector<Case> cases = {
        // outside the window the path is the source's
        {1, {7, 8}, 6, {1, 7, 8, 4, 5, 6}},
        {0, {7}, 6, {7, 2, 3, 4, 5, 6}},
        {4, {7, 8}, 6, {1, 2, 3, 4, 7, 8}},
        // a window running past the grid keeps the values that fit
        {3, {7, 8, 9}, 4, {1, 2, 3, 7}},
        // a window starting past the grid leaves the source's path
        {6, {7}, 6, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        // gridSize sets how many points the generation has, which cuts a window that would run
        // past it.
        PV calc = QuantLib::ext::make_shared<OverwriteWrapperCalc>("o", a, c.start, c.values);
        const DatedTimeGrid grid = gridOf(c.gridSize);
        const std::string what = "overwrite at " + std::to_string(c.start);
        expectPath(c.expected, generated(calc, grid), what);
        expectPath(c.expected, calculated(calc, {x}, grid), what + " on a given path");
    }
    // a short grid cuts the window for that generation only
    PV calc =
        QuantLib::ext::make_shared<OverwriteWrapperCalc>("o", a, 3, std::vector<Real>{7, 8, 9});
    // The same calculation is laid out again, on a four-point and then a six-point grid. It writes
    // all three values on the longer grid, and values() still holds three, so the cut changed only
    // one generation's path.
    expectPath({1, 2, 3, 7}, generated(calc, gridOf(4)), "short grid");
    expectPath({1, 2, 3, 7, 8, 9}, generated(calc, gridOf(6)), "long grid afterwards");
    EXPECT_EQ(3U, QuantLib::ext::dynamic_pointer_cast<OverwriteWrapperCalc>(calc)->values().size());
    EXPECT_EQ("overwrite", calc->type());

    // A negative start or an empty value list passes construction and is refused at layout, and
    // the empty list also at evaluation.
    OverwriteWrapperCalc negative("o", a, -1, {1.0});
    EXPECT_EQ("start_pos must be positive", errorOf([&] { negative.set_array(gridOf(4)); }));
    OverwriteWrapperCalc empty("o", a, 0, {});
    EXPECT_EQ("vaules is empty", errorOf([&] { empty.set_array(gridOf(4)); }));
    EXPECT_EQ("vaules is empty", errorOf([&] { calcOn(empty, {{1, 2}}, gridOf(4)); }));
}

// ---- returns ------------------------------------------------------------------------------

TEST_F(WrapperCalcsTest, ReturnRules) {
    const std::vector<Real> x = {100, 110, 99};
    PV a = source("a", x);
    const DatedTimeGrid grid = gridOf(3);
    struct Case {
        std::string rule;
        std::vector<Real> expected;
    };
    // With x = 100, 110, 99: return gives 110/100 − 1 = 0.1 and 99/110 − 1 = −0.1. cumreturn
    // measures from the first value, 99/100 − 1 = −0.01, and the log rules take logs of the same
    // ratios. diff gives 10 and −11. The first point is 0 for diff and 1 for every other rule.
    // Names match without regard to case, with or without a trailing s.
    const std::vector<Case> cases = {
        {"return", {1, 0.1, -0.1}},
        {"Returns", {1, 0.1, -0.1}},
        {"logreturn", {1, std::log(1.1), std::log(0.9)}},
        {"LOGRETURNS", {1, std::log(1.1), std::log(0.9)}},
        {"cumreturn", {1, 0.1, -0.01}},
        {"CUMRETURNS", {1, 0.1, -0.01}},
        {"cumlogreturn", {1, std::log(1.1), std::log(0.99)}},
        {"cumLogReturns", {1, std::log(1.1), std::log(0.99)}},
        {"diff", {0, 10, -11}},
    };
    for (const Case& c : cases) {
        PV calc = QuantLib::ext::make_shared<ReturnWrapperCalc>("r", a, c.rule);
        // type() is "return" whatever the rule.
        EXPECT_EQ("return", calc->type());
        EXPECT_EQ("a", calc->source_name());
        expectPath(c.expected, generated(calc, grid), c.rule);
        expectPath(c.expected, calculated(calc, {x}, grid), c.rule + " on a given path");
        // a constant path: no movement
        const std::vector<Real> flat = calculated(calc, {{5, 5, 5, 5}}, gridOf(4));
        // On a constant path every point after the first is 0, whatever the rule.
        expectPath(c.rule == "diff" ? std::vector<Real>{0, 0, 0, 0} : std::vector<Real>{1, 0, 0, 0},
                   flat, c.rule + " on a constant path");
        // a one-point grid keeps only the first value
        expectPath({c.rule == "diff" ? 0.0 : 1.0}, generated(calc, gridOf(1)),
                   c.rule + " on one point");
    }
    // An unknown rule is refused at construction, and the message lists the accepted names.
    EXPECT_EQ("unknown return type : simple\n"
              "available - return, logreturn, cumreturn, cumlogreturn, diff",
              errorOf([&] { ReturnWrapperCalc("r", a, "simple"); }));
    // the analytic path is the rule applied to the source's analytic path
    ReturnWrapperCalc r("r", a, "diff");
    // For diff the analytic path must equal the source's values turned into differences: 0, 10,
    // −11.
    const Array analytic = r.analytic_path(grid);
    expectPath({0, 10, -11}, std::vector<Real>(analytic.begin(), analytic.end()), "analytic diff");
}

// ---- curve values -------------------------------------------------------------------------

TEST_F(WrapperCalcsTest, YieldCurveValues) {
    const Date today(15, January, 2025);
    Settings::instance().evaluationDate() = today;
    // A flat 3% continuously compounded curve gives each output in closed form.
    auto flat = QuantLib::ext::make_shared<FlatForward>(today, 0.03, Actual365Fixed(), Continuous);
    const DatedTimeGrid grid = gridOf(5, 0.25);
    struct Case {
        std::string output;
        Compounding comp;
        std::function<Real(Time)> expected;
    };
    // Outputs match without regard to case, and the compounding changes the quoted rate. For
    // example, a 1Y compounded forward on the curve is e^0.03 − 1. The discount is e^(−0.03 t).
    const std::vector<Case> cases = {
        {"spot", Continuous, [](Time) { return 0.03; }},
        {"SPOT", Continuous, [](Time) { return 0.03; }},
        {"Spot", Simple,
         [](Time t) {
             // The simple rate is undefined at t = 0, so the expectation takes it at t = 0.0001
             // instead.
             const Time tt = t == 0.0 ? 0.0001 : t;
             return (std::exp(0.03 * tt) - 1.0) / tt;
         }},
        {"forward_3m", Continuous, [](Time) { return 0.03; }},
        {"FORWARD_1Y", Compounded, [](Time) { return std::exp(0.03) - 1.0; }},
        {"discount", Continuous, [](Time t) { return std::exp(-0.03 * t); }},
    };
    for (const Case& c : cases) {
        PV calc = QuantLib::ext::make_shared<YieldCurveValueCalc>("y", flat, c.output, c.comp);
        // type() returns the output name exactly as given.
        EXPECT_EQ(c.output, calc->type());
        std::vector<Real> expected;
        for (Size i = 0; i < grid.size(); ++i)
            expected.push_back(c.expected(grid[i]));
        expectPath(expected, generated(calc, grid), c.output, 1e-12);
        // simulations leave it alone
        calc->set_calculated_flag(false);
        // The curve does not depend on the simulation, so evaluating again after the flag is
        // cleared must give the same values.
        calc->calc_arr(grid);
        expectPath(
            expected,
            std::vector<Real>(calc->current_path_arr().begin(), calc->current_path_arr().end()),
            c.output + " after another simulation", 1e-12);
        Array analytic = calc->analytic_path(grid);
        expectPath(expected, std::vector<Real>(analytic.begin(), analytic.end()),
                   c.output + " analytic", 1e-12);
        // A three-value input path cuts the result to three points, whatever values it holds.
        expected.resize(3);
        expectPath(expected, calculated(calc, {{9, 9, 9}}, grid), c.output + " on a given path",
                   1e-12);
    }
    YieldCurveValueCalc calc("y", flat, "spot", Continuous);
    EXPECT_EQ("yieldcurve", calc.model_type());
    EXPECT_EQ("yieldcurve", calc.source_name());
    EXPECT_EQ(0U, calc.source_num());
    // Although the calculation has no sources, evaluation on given paths demands exactly one
    // array, and a one-value array is refused too.
    EXPECT_EQ("1 array is required", errorOf([&] { calcOn(calc, {{1, 2}, {1, 2}}, grid); }));
    EXPECT_EQ("too small array size, 2 more required1",
              errorOf([&] { calcOn(calc, {{1}}, grid); }));

    // the output type is checked when the calculation is laid out, not when built
    YieldCurveValueCalc unknown("y", flat, "par", Continuous);
    // An unknown output is refused at layout, with the accepted forms listed.
    EXPECT_EQ("unknown return type : par\n"
              "available - spot, forward_(1Y, 3M, ... , ex - forward_3m), discount",
              errorOf([&] { unknown.set_array(grid); }));
    YieldCurveValueCalc noTenor("y", flat, "forward", Continuous);
    // A forward without a tenor is also refused at layout. Only the failure is checked, not its
    // wording.
    EXPECT_NE("<no error>", errorOf([&] { noTenor.set_array(grid); }));
}

// ---- bond position and constants ----------------------------------------------------------

TEST_F(WrapperCalcsTest, BondPositionPricesLikeQuantLib) {
    const Date today(15, January, 2025);
    Settings::instance().evaluationDate() = today;
    // 30/360 makes every 3M date a whole quarter of a year, so the bond's times and
    // QuantLib's dates are the same points of the curve
    const DayCounter dc = Thirty360(Thirty360::BondBasis);
    // The zero-rate nodes run from today to 10Y. The curve is linear in the zero rate and uses the
    // same 30/360 basis.
    std::vector<Date> dates = {today, today + 6 * Months, today + 2 * Years, today + 5 * Years,
                               today + 10 * Years};
    std::vector<Rate> zeros = {0.02, 0.021, 0.025, 0.03, 0.032};
    auto curve = QuantLib::ext::make_shared<InterpolatedZeroCurve<Linear>>(dates, zeros, dc);

    struct Case {
        Real notional, rate;
        Period tenor, maturity;
        Size flows;
    };
    // The expected flow count is maturity over tenor: 1Y/3M = 4, 5Y/6M = 10, 7Y/1Y = 7 and 10Y/1M
    // = 120.
    for (const Case& c : std::vector<Case>{{100.0, 0.04, 3 * Months, 1 * Years, 4},
                                           {1e6, 0.035, 6 * Months, 5 * Years, 10},
                                           {100.0, 0.03, 1 * Years, 7 * Years, 7},
                                           {100.0, 0.03, 1 * Months, 10 * Years, 120}}) {
        auto bond = QuantLib::ext::make_shared<FixedRateCMBondPositionCalc>(
            "bond", source("r", {0.03, 0.03, 0.03, 0.03}), c.notional, c.rate, c.tenor, c.maturity,
            curve);
        EXPECT_EQ(c.flows, bond->cashflowCount()) << c.maturity;

        Leg leg;
        // The reference leg takes the bond's own coupon time, so only the discounting is compared.
        // Each flow pays notional · rate · couponTime, and the last one adds the notional.
        const Real coupon = c.notional * c.rate * bond->couponTime();
        for (Size k = 1; k <= c.flows; ++k)
            leg.push_back(QuantLib::ext::make_shared<SimpleCashFlow>(
                coupon + (k == c.flows ? c.notional : 0.0), today + c.tenor * Integer(k)));
        // The NPV is taken on the same curve as of today, with no flow falling on today.
        const Real price = CashFlows::npv(leg, *curve, false, today, today);

        const std::vector<Real> path = generated(bond, gridOf(4));
        // The source rate holds at 0.03 on all four points, so each point must equal the QuantLib
        // price, within 1e-9 per unit of notional.
        expectPath(std::vector<Real>(4, price), path, "constant source", 1e-9 * c.notional);
        EXPECT_EQ("fixedratecmbond", bond->type());
        EXPECT_EQ("r", bond->source_name());
    }
}

TEST_F(WrapperCalcsTest, BondPositionMovesWithTheRate) {
    const Date today(15, January, 2025);
    Settings::instance().evaluationDate() = today;
    auto flat = QuantLib::ext::make_shared<FlatForward>(today, 0.03, Actual365Fixed(), Continuous);
    PV r = source("r", {0.03, 0.04, 0.02});
    FixedRateCMBondPositionCalc bond("b", r, 100.0, 0.05, 1 * Years, 2 * Years, flat);
    // Annual 5% coupons on 100 for two years pay 5 at t = 1 and 105 at t = 2, discounted
    // continuously at y.
    auto price = [](Real y) { return 5.0 * std::exp(-y) + 105.0 * std::exp(-2.0 * y); };
    // On the flat 3% curve, each rate in the given path must price the bond as if the curve stood
    // at that rate.
    Array path = calcOn(bond, {{0.03, 0.04, 0.02}}, gridOf(3));
    expectPath({price(0.03), price(0.04), price(0.02)}, std::vector<Real>(path.begin(), path.end()),
               "shifted flat curve", 1e-12);

    // Output names match without regard to case: duration maps to 1 and convexity to 2. Any other
    // name is refused, and the message lists the two.
    EXPECT_EQ(1, bond.get_output_map("Duration"));
    EXPECT_EQ(2, bond.get_output_map("CONVEXITY"));
    EXPECT_EQ("unknown output : dv01\navailable - duration, convexity",
              errorOf([&] { bond.get_output_map("dv01"); }));
    // A zero tenor, a zero maturity, and a tenor longer than the maturity are each refused at
    // construction. The last one leaves no cash flow, as in 1Y against 6M.
    EXPECT_EQ("compoundFactor is not positive : 0", errorOf([&] {
                  FixedRateCMBondPositionCalc("b", r, 1, 1, 0 * Months, 1 * Years, flat);
              }));
    EXPECT_EQ("maturity_t is not positive : 0", errorOf([&] {
                  FixedRateCMBondPositionCalc("b", r, 1, 1, 3 * Months, 0 * Years, flat);
              }));
    EXPECT_EQ("no cashflow exist : 0", errorOf([&] {
                  FixedRateCMBondPositionCalc("b", r, 1, 1, 1 * Years, 6 * Months, flat);
              }));
    // 7Y / 7W is 52 periods, which floating point puts a hair below 52
    EXPECT_EQ(
        52U, FixedRateCMBondPositionCalc("b", r, 1, 1, 7 * Weeks, 7 * Years, flat).cashflowCount());
    // The bond has one rate source, so two input arrays are refused.
    EXPECT_EQ("array size(2) must be same to inputs size(1)", errorOf([&] {
                  calcOn(bond, {{1, 2}, {1, 2}}, gridOf(2));
              }));
}

TEST_F(WrapperCalcsTest, Constants) {
    ConstantValueCalc v("v", 0.03);
    // The source name of a constant value is the value printed with six decimals.
    EXPECT_EQ("0.030000", v.source_name());
    EXPECT_EQ("constantvalue", v.type());
    EXPECT_EQ("constantvalue", v.model_type());
    EXPECT_EQ(0U, v.source_num());
    // Layout alone fills every grid point with the value, without calc_arr.
    v.set_array(gridOf(4));
    expectPath({0.03, 0.03, 0.03, 0.03},
               std::vector<Real>(v.current_path_arr().begin(), v.current_path_arr().end()),
               "value laid out");
    // On a given path, the result takes that path's length of two, whatever values it holds.
    expectPath(
        {0.03, 0.03},
        calculated(QuantLib::ext::make_shared<ConstantValueCalc>("v", 0.03), {{7, 8}}, gridOf(4)),
        "value on a path");
    // With an empty input array, the result takes the grid's length of 3.
    Array onGrid = v.test_calc_arr(std::vector<Array>{Array()}, gridOf(3));
    EXPECT_EQ(3U, onGrid.size());

    const DatedTimeGrid five = gridOf(5);
    PV three = source("c", {1, 2, 3});
    PV seven = source("c", {1, 2, 3, 4, 5, 6, 7});
    // With fewer values than grid points the rest are filled with 0, and extra values are cut to
    // the grid.
    expectPath({1, 2, 3, 0, 0}, generated(three, five), "three values on five points");
    expectPath({1, 2, 3, 4, 5}, generated(seven, five), "seven values on five points");
    Array analytic = three->analytic_path(five);
    expectPath({1, 2, 3, 0, 0}, std::vector<Real>(analytic.begin(), analytic.end()), "analytic");
    // On given paths, a constant array keeps its own values cut to the path's length, or all of
    // them when the path is empty.
    expectPath({1, 2}, calculated(three, {{9, 9}}, five), "array on a short path");
    expectPath({1, 2, 3}, calculated(three, {{}}, five), "array without a path");
    // The source name shows the first value with six decimals, followed by ", ...".
    EXPECT_EQ("1.000000, ...", three->source_name());
    EXPECT_EQ("constantarray", three->type());
    // An empty value list is refused at construction.
    EXPECT_EQ("values is empty", errorOf([] { ConstantArrayCalc("c", {}); }));
}
