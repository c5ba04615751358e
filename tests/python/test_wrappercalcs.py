"""Wrapper, function, formula, return, curve-value, bond-position and constant calculations."""
import math

import pytest

import kestrova as k
from support import flat_forward

NAN = float("nan")


def grid(points=5, per_year=4):
    g = k.core_TimeEqualGrid(k.Date(15, k.January, 2025), (points - 1) // per_year, per_year)
    assert len(g) == points
    return g


def src(name, values):
    """A source with a fixed path, as a model would have produced it."""
    return k.core_ConstantArrayCalc(name, values)


def same(expected, actual, tol=1e-12):
    assert len(expected) == len(actual), (expected, list(actual))
    for e, a in zip(expected, actual):
        if math.isnan(e):
            assert math.isnan(a), (expected, list(actual))
        else:
            assert a == pytest.approx(e, abs=tol, rel=tol), (expected, list(actual))


# ---- user formulas -------------------------------------------------------------------------

R1 = [0.03, 0.01, 0.02, -0.01, 0.0]
R2 = [0.01, 0.02, 0.02, 0.01, 0.0]
R3 = [2.0, 4.0, 1.0, 9.0, 0.5]


@pytest.mark.parametrize("formula, n, expected", [
    ("max(x1 - x2, 0)", 2, [0.02, 0, 0, 0, 0]),
    # t is the grid's own year fraction
    ("x1 * exp(-0.05 * t)", 1, lambda times: [v * math.exp(-0.05 * t)
                                              for v, t in zip(R1, times)]),
    ("t_idx", 1, [0, 1, 2, 3, 4]),
    ("x1 > 0 ? x1 : 0", 1, [0.03, 0.01, 0.02, 0, 0]),
    ("if(x3 >= 4, x3, -x3)", 3, [-2, 4, -1, 9, -0.5]),
    ("x3^2 + sqrt(x3) - abs(x1)", 3, [v * v + math.sqrt(v) - abs(u) for u, v in zip(R1, R3)]),
    ("min(x1, x2) + log(x3) + sin(pi) + cos(0)", 3,
     [min(a, b) + math.log(c) + 1 for a, b, c in zip(R1, R2, R3)]),
    ("x3 == 4 || x3 < 1", 3, [0, 1, 0, 0, 1]),
    ("x1 / x2", 2, [3, 0.5, 1, -1, NAN]),
])
def test_formula_table(formula, n, expected):
    sources = [src("r1", R1), src("r2", R2), src("r3", R3)][:n]
    calc = k.core_MathExprFunctionWrapperCalc("f", sources, formula)
    if callable(expected):
        expected = expected(grid().times())
    assert calc.outputType() == "mathexprfunction_[" + formula + "]"
    assert calc.expression() == formula
    assert calc.sourceNum() == n
    assert calc.sourceName() == ", ".join(["r1", "r2", "r3"][:n])
    same(expected, calc.calculatePath([R1, R2, R3][:n], grid()))
    # the analytic path is the formula over the sources' own (fixed) paths
    same(expected, calc.analyticPath(grid()))


@pytest.mark.parametrize("formula, diagnostic", [
    ("x1 + x3", 'Unexpected token "x3" found at position 5.'),
    ("x1 + foo(x2)", 'Unexpected token "foo" found at position 5.'),
    ("(x1 + x2", "Missing parenthesis"),
    ("x1 +", None),
    ("x1 = x2", None),
])
def test_formula_errors(formula, diagnostic):
    with pytest.raises(RuntimeError) as err:
        k.core_MathExprFunctionWrapperCalc("f", [src("a", R1), src("b", R2)], formula)
    head = "math expr parsing error : " + formula + "\n"
    text = str(err.value)
    assert text.startswith(head) and len(text) > len(head)
    if diagnostic is not None:
        assert text == head + diagnostic


def test_formula_path_count_and_empty_list():
    calc = k.core_MathExprFunctionWrapperCalc("f", [src("a", R1), src("b", R2)], "x1 + x2")
    with pytest.raises(RuntimeError, match=r"^array size\(3\) must be same to inputs size\(2\)$"):
        calc.calculatePath([R1, R2, R3], grid())
    with pytest.raises(RuntimeError, match="^processvalue list is empty$"):
        k.core_MathExprFunctionWrapperCalc("f", [], "1")


# ---- wrappers ------------------------------------------------------------------------------

def test_point_wrappers():
    a, b, c = src("a", R1), src("b", R2), src("c", R3)
    cases = [
        (k.core_LinearOperWrapperCalc("l", a, 2.0, 0.01), "linearoperwrapper", [R1],
         [2 * v + 0.01 for v in R1]),
        (k.core_UnaryFunctionWrapperCalc("u", c, "Exp"), "unaryfunction_Exp", [R3],
         [math.exp(v) for v in R3]),
        (k.core_UnaryFunctionWrapperCalc("u", c, "log"), "unaryfunction_log", [R3],
         [math.log(v) for v in R3]),
        (k.core_BinaryFunctionWrapperCalc("m", a, b, "MIN"), "binaryfunction_MIN", [R1, R2],
         [min(x, y) for x, y in zip(R1, R2)]),
        (k.core_BinaryFunctionWrapperCalc("m", a, b, "max"), "binaryfunction_max", [R1, R2],
         [max(x, y) for x, y in zip(R1, R2)]),
        (k.core_MultaryFunctionWrapperCalc("m", [a, b, c], "max"), "multaryfunction_max",
         [R1, R2, R3], [max(x) for x in zip(R1, R2, R3)]),
        (k.core_MultaryFunctionWrapperCalc("m", [a, b, c], "min"), "multaryfunction_min",
         [R1, R2, R3], [min(x) for x in zip(R1, R2, R3)]),
        (k.core_FundWrapperCalc("f", [0.5, 0.5], [a, b]), "fund", [R1, R2],
         [(x + y) / 2 for x, y in zip(R1, R2)]),
    ]
    for calc, tag, inputs, expected in cases:
        assert calc.outputType() == tag
        same(expected, calc.calculatePath(inputs, grid()))
        same(expected, calc.analyticPath(grid()))


def test_wrapper_errors():
    a, b = src("a", R1), src("b", R2)
    with pytest.raises(RuntimeError,
                       match="^unknown unary function type : sqrt\navailable - log, exp$"):
        k.core_UnaryFunctionWrapperCalc("u", a, "sqrt")
    with pytest.raises(RuntimeError,
                       match="^unknown unary function type : avg\navailable - min, max$"):
        k.core_BinaryFunctionWrapperCalc("u", a, b, "avg")
    with pytest.raises(RuntimeError,
                       match="^unknown multary function type : sum\navailable - min, max$"):
        k.core_MultaryFunctionWrapperCalc("u", [a, b], "sum")
    with pytest.raises(RuntimeError, match="^processvalues and weights must be same size$"):
        k.core_FundWrapperCalc("f", [0.2, 0.3, 0.5], [a, b])
    with pytest.raises(RuntimeError, match="^weights is empty$"):
        k.core_FundWrapperCalc("f", [], [a, b])


@pytest.mark.parametrize("shift, fill, expected", [
    (2, None, [1, 1, 1, 2, 3]),
    (-2, None, [3, 4, 5, 4, 4]),
    (2, -7.0, [-7, -7, 1, 2, 3]),
    (-2, 0.0, [3, 4, 5, 0, 0]),
    (0, None, [1, 2, 3, 4, 5]),
])
def test_shift(shift, fill, expected):
    a = src("a", [1, 2, 3, 4, 5])
    calc = (k.core_ShiftWrapperCalc("s", a, shift) if fill is None
            else k.core_ShiftWrapperCalc("s", a, shift, fill))
    assert calc.outputType() == "shift"
    same(expected, calc.calculatePath([1, 2, 3, 4, 5], grid()))
    same(expected, calc.analyticPath(grid()))


@pytest.mark.parametrize("shift", [5, -5])
def test_shift_beyond_the_grid(shift):
    calc = k.core_ShiftWrapperCalc("s", src("a", [1, 2, 3, 4, 5]), shift)
    with pytest.raises(RuntimeError,
                       match=r"^shift\(%d\) is greater than timegrid size\(5\)$" % shift):
        calc.analyticPath(grid())


def test_overwrite():
    a = src("a", [1, 2, 3, 4, 5])
    calc = k.core_OverwriteWrapperCalc("o", a, 1, [7, 8])
    assert calc.outputType() == "overwrite"
    same([1, 7, 8, 4, 5], calc.calculatePath([1, 2, 3, 4, 5], grid()))
    # a window past the end keeps what fits, for that grid only
    calc = k.core_OverwriteWrapperCalc("o", a, 3, [7, 8, 9])
    same([1, 2, 3, 7, 8], calc.analyticPath(grid()))
    same([1, 2, 3, 7], calc.calculatePath([1, 2, 3, 4], grid()))
    same([1, 2, 3, 7, 8, 9, 0, 0, 0], calc.analyticPath(grid(9)))
    with pytest.raises(RuntimeError, match="^start_pos must be positive$"):
        k.core_OverwriteWrapperCalc("o", a, -1, [1.0]).analyticPath(grid())
    with pytest.raises(RuntimeError, match="^vaules is empty$"):
        k.core_OverwriteWrapperCalc("o", a, 0, []).analyticPath(grid())


# ---- returns -------------------------------------------------------------------------------

@pytest.mark.parametrize("rule, expected", [
    ("return", [1, 0.1, -0.1]),
    ("RETURNS", [1, 0.1, -0.1]),
    ("logreturn", [1, math.log(1.1), math.log(0.9)]),
    ("LogReturns", [1, math.log(1.1), math.log(0.9)]),
    ("cumreturn", [1, 0.1, -0.01]),
    ("cumlogreturn", [1, math.log(1.1), math.log(0.99)]),
    ("diff", [0, 10, -11]),
])
def test_return_rules(rule, expected):
    calc = k.core_ReturnWrapperCalc("r", src("x", [100, 110, 99]), rule)
    assert calc.outputType() == "return"
    assert calc.sourceName() == "x"
    same(expected, calc.calculatePath([100, 110, 99], grid()))
    flat = calc.calculatePath([5, 5, 5, 5], grid())
    same([0, 0, 0, 0] if rule == "diff" else [1, 0, 0, 0], flat)


def test_unknown_return_type():
    with pytest.raises(RuntimeError) as err:
        k.core_ReturnWrapperCalc("r", src("x", R1), "simple")
    assert str(err.value) == ("unknown return type : simple\n"
                              "available - return, logreturn, cumreturn, cumlogreturn, diff")


# ---- curve values --------------------------------------------------------------------------

def flat_curve(rate=0.03):
    return flat_forward(k.Date(15, k.January, 2025), rate, convention=k.Following)


@pytest.mark.parametrize("output, comp, value", [
    ("spot", k.Continuous, lambda t: 0.03),
    ("Spot", k.Continuous, lambda t: 0.03),
    ("forward_3m", k.Continuous, lambda t: 0.03),
    ("FORWARD_1Y", k.Compounded, lambda t: math.exp(0.03) - 1),
    ("discount", k.Continuous, lambda t: math.exp(-0.03 * t)),
])
def test_yield_curve_values(output, comp, value):
    g = grid()
    calc = k.core_YieldCurveValueCalc("y", flat_curve(), output, comp)
    assert calc.outputType() == output
    assert calc.modelType() == "yieldcurve" and calc.sourceName() == "yieldcurve"
    assert calc.sourceNum() == 0
    same([value(t) for t in g.times()], calc.analyticPath(g))
    same([value(t) for t in g.times()][:3], calc.calculatePath([9, 9, 9], g))


def test_yield_curve_value_errors():
    calc = k.core_YieldCurveValueCalc("y", flat_curve(), "par", k.Continuous)
    with pytest.raises(RuntimeError) as err:
        calc.analyticPath(grid())
    assert str(err.value) == ("unknown return type : par\n"
                              "available - spot, forward_(1Y, 3M, ... , ex - forward_3m), "
                              "discount")
    with pytest.raises(RuntimeError, match="^1 array is required$"):
        k.core_YieldCurveValueCalc("y", flat_curve(), "spot", k.Continuous).calculatePath(
            [[1, 2], [1, 2]], grid())


# ---- bond position and constants -----------------------------------------------------------

@pytest.mark.parametrize("notional, rate, years", [(100.0, 0.04, 1), (1e6, 0.035, 5),
                                                   (100.0, 0.0, 3)])
def test_bond_position_prices_like_quantlib(notional, rate, years):
    ql = pytest.importorskip("QuantLib")
    today = ql.Date(15, ql.January, 2025)
    ql.Settings.instance().evaluationDate = today
    ql_curve = ql.FlatForward(today, 0.032, ql.Actual365Fixed(), ql.Continuous)
    # yearly coupons: a year of Actual/365 is 365 days, so dates and times agree
    leg = [ql.SimpleCashFlow(notional * rate + (notional if i == years else 0.0), today + 365 * i)
           for i in range(1, years + 1)]
    price = ql.CashFlows.npv(leg, ql.YieldTermStructureHandle(ql_curve), False, today, today)

    curve = flat_curve(0.032)
    bond = k.core_FixedRateCMBondPositionCalc("b", src("r", [0.03] * 5), notional, rate,
                                              k.Period(1, k.Years), k.Period(years, k.Years),
                                              curve)
    assert bond.outputType() == "fixedratecmbond"
    assert bond.cashflowCount() == years
    same([price] * 5, bond.analyticPath(grid()), tol=1e-10)
    # the tenors may be given as text
    bond = k.core_FixedRateCMBondPositionCalc("b", src("r", [0.03] * 5), notional, rate, "1Y",
                                              "%dY" % years, curve)
    same([price] * 3, bond.calculatePath([0.05, 0.05, 0.05], grid()), tol=1e-10)


def test_bond_position_errors():
    r, curve = src("r", R1), flat_curve()
    with pytest.raises(RuntimeError, match="^no cashflow exist : 0$"):
        k.core_FixedRateCMBondPositionCalc("b", r, 1, 1, "1Y", "6M", curve)
    with pytest.raises(RuntimeError, match="^compoundFactor is not positive : 0$"):
        k.core_FixedRateCMBondPositionCalc("b", r, 1, 1, k.Period(0, k.Months),
                                           k.Period(1, k.Years), curve)


def test_constants():
    v = k.core_ConstantValueCalc("v", 0.03)
    assert (v.sourceName(), v.outputType(), v.modelType(), v.sourceNum()) == \
        ("0.030000", "constantvalue", "constantvalue", 0)
    same([0.03] * 5, v.analyticPath(grid()))
    same([0.03] * 2, v.calculatePath([7, 8], grid()))
    c = k.core_ConstantArrayCalc("c", [1, 2, 3])
    assert (c.sourceName(), c.outputType()) == ("1.000000, ...", "constantarray")
    same([1, 2, 3, 0, 0], c.analyticPath(grid()))
    same([1, 2, 3, 4, 5], k.core_ConstantArrayCalc("c", list(range(1, 8))).analyticPath(grid()))
    with pytest.raises(RuntimeError, match="^values is empty$"):
        k.core_ConstantArrayCalc("c", [])


# ---- in a generation -----------------------------------------------------------------------

def test_calculations_in_a_generation(tmp_path):
    np = pytest.importorskip("numpy")
    today = k.Date(15, k.January, 2025)
    k.setEvaluationDate(today)
    curve = flat_curve(0.03)
    model = k.core_HullWhite1FModel("hw", curve, k.core_DeterministicParameter([1.0], [0.1]),
                                    k.core_DeterministicParameter([1.0], [0.01]))
    spot = k.core_SpotRateCalc("spot", model, 1.0, k.Continuous)
    spread = k.core_SubtractionOperCalc(spot, model)  # a source outside the list
    calcs = [
        # listed before the spot rate it reads; the result file keeps output types of at most
        # 30 bytes, so the formula is short
        k.core_MathExprFunctionWrapperCalc("formula", [spot, model], "x1>x2?t:x2"),
        spot,
        k.core_ReturnWrapperCalc("diff", spread, "diff"),
        k.core_ShiftWrapperCalc("lag", model, 1),
        k.core_OverwriteWrapperCalc("over", model, 2, [0.5, 0.6]),
        k.core_FundWrapperCalc("fund", [2.0, -1.0], [spot, model]),
        k.core_YieldCurveValueCalc("curve", curve, "discount", k.Continuous),
        k.core_FixedRateCMBondPositionCalc("bond", spot, 100.0, 0.05, "1Y", "2Y", curve),
        k.core_ConstantValueCalc("const", 0.25),
    ]
    grid = k.core_TimeEqualGrid(today, 2, 4)
    n = 20
    rsg = k.core_Rsg(n, len(grid) - 1, 7, 0, False, "pseudo", "mersennetwister",
                     "boxmullernormal")
    path = str(tmp_path / "calcs.npz")
    k.core_ScenarioGenerator2([model], calcs, k.IdentityMatrix(1), grid, rsg, path, False, "",
                              "{}").generate()
    reader = k.core_ScenarioResult(path)
    names = list(reader.columnNames())
    assert names == ["hw"] + [c.getName() for c in calcs]
    paths = np.asarray(reader.pathsArray())
    col = {name: paths[:, j, :] for j, name in enumerate(names)}
    t = np.asarray(grid.times())
    r, s = col["hw"], col["spot"]
    assert np.ptp(r[:, 1:], axis=0).min() > 0  # the scenarios differ
    np.testing.assert_allclose(col["formula"], np.where(s > r, t, r), atol=1e-15)
    assert 0 < (s > r).sum() < s.size
    np.testing.assert_allclose(col["diff"][:, 1:], np.diff(s - r, axis=1), atol=1e-15)
    assert (col["diff"][:, 0] == 0).all()
    np.testing.assert_array_equal(col["lag"], np.column_stack([r[:, 0], r[:, :-1]]))
    over = r.copy()
    over[:, 2:4] = [0.5, 0.6]
    np.testing.assert_array_equal(col["over"], over)
    np.testing.assert_allclose(col["fund"], 2 * s - r, atol=1e-15)
    np.testing.assert_allclose(col["curve"], np.tile(np.exp(-0.03 * t), (n, 1)), rtol=1e-12)
    shift = s - s[:, :1]
    np.testing.assert_allclose(
        col["bond"], 5 * np.exp(-(shift + 0.03)) + 105 * np.exp(-2 * (shift + 0.03)), rtol=1e-12)
    assert (col["const"] == 0.25).all()


def test_long_formula_and_many_sources_in_a_generation(tmp_path):
    """Descriptive texts longer than their result-file field are cut, not refused."""
    np = pytest.importorskip("numpy")
    today = k.Date(15, 1, 2025)
    k.setEvaluationDate(today)
    curve = k.core_FlatForward(today, 0.03, k.Calendar("kr"), k.Actual365Fixed(),
                               k.ModifiedFollowing, k.Continuous)
    hw = k.core_HullWhite1FModel("hw", curve, k.core_DeterministicParameter([1.0], [0.05]),
                                 k.core_DeterministicParameter([1.0], [0.01]))
    spot = k.core_SpotRateCalc("spot", hw, k.Period(3, k.Years), k.Continuous)
    formula = "if(x1 > x2, x1 - x2, 0) * 100 + max(x1, x2) + x3 * 0"
    f = k.core_MathExprFunctionWrapperCalc("f", [hw, spot, spot], formula)
    g = k.core_TimeEqualGrid(today, 2, 12)
    rsg = k.core_Rsg(64, len(g) - 1, 1, 0, False, "sobol", "jaeckel", "invnormal")
    path = str(tmp_path / "formula.npz")
    k.core_ScenarioGenerator2([hw], [spot, f], k.IdentityMatrix(1), g, rsg, path, False,
                              "", "{}").generate()
    z = np.load(path)
    record = z["models"][2]
    assert record["name"] == b"f"
    assert len(record["output_type"]) == 30
    assert ("mathexprfunction_[" + formula).encode().startswith(record["output_type"])
    d = z["data"]
    x1, x2 = d[:, 0, :], d[:, 1, :]
    expected = np.where(x1 > x2, x1 - x2, 0) * 100 + np.maximum(x1, x2)
    assert np.abs(expected - d[:, 2, :]).max() < 1e-12
