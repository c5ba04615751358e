import math

import numpy as np
import pytest

import kestrova as k
from support import flat_forward

QL = pytest.importorskip("QuantLib")

TODAY = (15, 3, 2024)


flat = flat_forward


def hull_white(curve, a=0.1, sigma=0.01, name="hw"):
    return k.core_HullWhite1FModel(name, curve, k.core_DeterministicParameter([1.0], [a]),
                                   k.core_DeterministicParameter([1.0], [sigma]))


def ql_date(d):
    return QL.Date(d.dayOfMonth(), d.month(), d.year())


@pytest.mark.parametrize("maturity, compounding, convert", [
    (0.5, k.Continuous, lambda R, T: R),
    (0.5, k.Simple, lambda R, T: (math.exp(R * T) - 1) / T),
    (3.0, k.Compounded, lambda R, T: math.exp(R) - 1),
    (1.0, k.SimpleThenCompounded, lambda R, T: (math.exp(R * T) - 1) / T),
    (1.0001, k.SimpleThenCompounded, lambda R, T: math.exp(R) - 1),
])
def test_spot_rate_compounding_conversions(today, maturity, compounding, convert):
    model = hull_white(flat(today, 0.03))
    grid = k.core_TimeEqualGrid(today, 2, 4)
    path = [0.01, 0.03, -0.01, 0.05, 0.02, 0.0, 0.04, 0.03, 0.02]
    spot = k.core_SpotRateCalc("spot", model, maturity, compounding)
    values = spot.calculatePath(path, grid)
    for t, r, v in zip(grid.times(), path, values):
        continuous = model.model_spot(t, maturity, r)
        assert v == pytest.approx(convert(continuous, maturity), rel=1e-12, abs=1e-15)


def test_libor_and_swap_rates_on_a_flat_curve_have_closed_forms(today):
    f = 0.03
    model = hull_white(flat(today, f), sigma=0.0)  # the short rate stays at f
    curve = k.YieldTermStructureHandle(flat(today, f))
    libor = k.core_IborIndex("TEST", k.Period(6, k.Months), 2, k.EURCurrency(), k.WeekendsOnly(),
                             k.ModifiedFollowing, False, k.Actual360(), curve)
    swap_index = k.core_SwapIndex("TESTSWAP", k.Period(5, k.Years), 2, k.EURCurrency(),
                                  k.WeekendsOnly(), k.Period(1, k.Years), k.ModifiedFollowing,
                                  k.Actual365Fixed(), libor)
    grid = k.core_TimeGrid(today, 3, "quarter")
    path = [f] * len(grid)
    fixed = k.core_LiborCalc("fixed", model, libor, 0.0123).calculatePath(path, grid)
    floating = k.core_LiborCalc("libor", model, libor).calculatePath(path, grid)
    swap = k.core_SwapRateCalc("swap", model, swap_index).calculatePath(path, grid)

    cal, dc = QL.WeekendsOnly(), QL.Actual360()
    start = ql_date(today)
    pay = [QL.Actual365Fixed().yearFraction(start, cal.advance(start, QL.Period(n, QL.Years),
                                                               QL.ModifiedFollowing))
           for n in range(1, 6)]
    accruals = np.diff([0.0] + pay)
    swap_rate = (1 - math.exp(-f * pay[-1])) / sum(a * math.exp(-f * p)
                                                   for a, p in zip(accruals, pay))
    for i, d in enumerate(grid.dates()):
        qd = ql_date(d)
        delta = dc.yearFraction(qd, cal.advance(qd, QL.Period(6, QL.Months), QL.ModifiedFollowing))
        expected = (math.exp(f * delta) - 1) / delta
        assert floating[i] == pytest.approx(expected, rel=1e-10)
        assert fixed[i] == (0.0123 if i == 0 else pytest.approx(expected, rel=1e-10))
        assert swap[i] == pytest.approx(swap_rate, rel=1e-10)


def test_mean_discount_factor_of_a_generation_reproduces_the_curve(today, tmp_path):
    curve = k.core_ZeroYieldCurveExt(today, ["1Y", "3Y", "10Y"], [0.02, 0.028, 0.034],
                                     k.Interpolator1D_Linear, k.Extrapolator1D_FlatForward,
                                     k.NullCalendar(), k.Actual365Fixed(), k.ModifiedFollowing,
                                     k.Continuous)
    model = hull_white(curve, 0.08, 0.01)
    df = k.core_DiscountFactorCalc("df", model)
    bond = k.core_DiscountBondCalc("bond", model, k.Period(2, k.Years))
    grid = k.core_TimeEqualGrid(today, 4, 52)
    n = 10000
    rsg = k.core_Rsg(n, len(grid) - 1, 5, 0, False, "pseudo", "mersennetwister",
                     "boxmullernormal")
    path = str(tmp_path / "df.npz")
    k.core_ScenarioGenerator2([model], [df, bond], k.IdentityMatrix(1), grid, rsg, path, False,
                              "", "{}").generate()
    reader = k.core_ScenarioResult(path)
    for i in (13, 52, 104, 208):
        t = grid.times()[i]
        values = np.array(reader._multiPathAllTPos(i)[1])
        se = values.std() / math.sqrt(n)
        # the left-point rule on weekly steps misses about dt/2 * f' * t of the integral
        quadrature = 0.5 * grid.dt(0) * 0.01 * t
        assert abs(values.mean() - curve.discount(t)) < 4 * se + quadrature, t
        # a bond price discounted along the path averages to the curve's price as well
        priced = np.array(reader._multiPathAllTPos(i)[2]) * values
        assert abs(priced.mean() - curve.discount(t + 2.0)) < 4 * priced.std() / math.sqrt(n) \
            + quadrature, t


def test_operator_classes_names_and_values(today):
    model = hull_white(flat(today, 0.03))
    r = k.core_SpotRateCalc("r", model, 1.0, k.Continuous)
    s = k.core_SpotRateCalc("s", model, 5.0, k.Continuous)
    grid = k.core_TimeEqualGrid(today, 1, 4)
    x, y = [1.0, 2.0, 4.0, 5.0, 8.0], [2.0, 2.0, 1.0, 4.0, 0.5]
    cases = [
        (k.core_PlusOperCalc(r), "(+1)*r", "spotrate", [x], lambda a, b: a),
        (k.core_MinusOperCalc(r), "(-1)*r", "multiplication", [x], lambda a, b: -a),
        (k.core_AdditionOperCalc(r, s), "r+s", "addition", [x, y], lambda a, b: a + b),
        (k.core_SubtractionOperCalc(r, s), "r-s", "subtraction", [x, y], lambda a, b: a - b),
        (k.core_MultiplicationOperCalc(r, s), "r*s", "multiplication", [x, y],
         lambda a, b: a * b),
        (k.core_DivisionOperCalc(r, s), "r/s", "division", [x, y], lambda a, b: a / b),
        (k.core_AdditionOperCalc(r, 2.5), "r+2.500000", "addition", [x], lambda a, b: a + 2.5),
        (k.core_SubtractionOperCalc(1, r), "1.000000-r", "subtraction", [x], lambda a, b: 1 - a),
        (k.core_MultiplicationOperCalc(2.5, r), "2.500000*r", "multiplication", [x],
         lambda a, b: 2.5 * a),
        (k.core_DivisionOperCalc(1, r), "1.000000/r", "division", [x], lambda a, b: 1 / a),
        (k.core_DivisionOperCalc(r, 4), "r/4.000000", "division", [x], lambda a, b: a / 4),
    ]
    for calc, name, output, inputs, f in cases:
        assert calc.getName() == name and calc.outputType() == output, name
        assert list(calc.calculatePath(inputs, grid)) == pytest.approx(
            [f(a, b) for a, b in zip(x, y)], rel=1e-15), name
    total = k.core_AdditionOperCalc(r, s)
    assert total.sourceName() == "r, s" and total.modelType() == "HullWhite1F, HullWhite1F"
    assert isinstance(k.core_IdentityWrapperCalc("alias", r), k.core_ProcessValue)


def test_rate_calculation_messages(today):
    model = hull_white(flat(today, 0.03))
    spot = k.core_SpotRateCalc("spot", model, 1.0, k.Continuous)
    grid = k.core_TimeEqualGrid(today, 1, 4)
    cases = [
        (lambda: k.core_SpotRateCalc("x", spot, 1.0, k.Continuous),
         "interest rate model is required"),
        (lambda: k.core_DiscountFactorCalc("x", k.core_MinusOperCalc(spot)),
         "interest rate model is required"),
        (lambda: spot.calculatePath([[0.01, 0.02], [0.01, 0.02]], grid), "1 array is required"),
        (lambda: spot.calculatePath([0.01], grid), "too small array size, 2 more required1"),
        (lambda: k.core_AdditionOperCalc(spot, spot).calculatePath([[1.0, 2.0]], grid),
         "2 array is required"),
    ]
    for call, message in cases:
        with pytest.raises(RuntimeError) as e:
            call()
        assert str(e.value) == message
    # a forward period of zero length becomes a tenth of a basis point of a year
    fwd = k.core_ForwardRateCalc("f", model, k.Period(1, k.Years), k.Period(0, k.Days),
                                 k.Continuous)
    value = fwd.calculatePath([0.03, 0.03], grid)[0]
    assert value == pytest.approx(model.model_forward(0.0, 1.0, 1.0001, 0.03), rel=1e-13)
