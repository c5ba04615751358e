"""Structured swaps priced from a numpy-written result file, against numpy pricing the same
coupons, discounting and least-squares termination on the same arrays."""
import itertools
import os

import numpy as np
import pytest

import kestrova as k
from support import write_result_npz

REF = k.Date(15, 1, 2025)
NAMES = ["CD", "EQ", "DF", "R"]
SOURCES = ["hw", "EQ", "R", "R"]  # the discount factors were derived from the short rate
NOMINAL = 100.0
RANGE = (0.02, 0.04)


def grid24():
    return k.core_TimeEqualGrid(REF, 3, 12)  # monthly, 37 points: 8 quarters and some more


def make_data(grid, s, rng=None):
    t = np.array(grid.times())
    n = len(t)
    if rng is None:  # every scenario the same: rates rising through the range
        cd = np.tile(0.025 + 0.035 * t / t[-1], (s, 1))
        eq = np.tile(100.0 + 10 * t, (s, 1))
        r = np.full((s, n), 0.03)
    else:
        cd = 0.03 + np.cumsum(rng.normal(0.0, 0.004, (s, n)), axis=1)
        eq = 100.0 * np.exp(np.cumsum(rng.normal(0.0, 0.05, (s, n)), axis=1))
        r = 0.03 + np.cumsum(rng.normal(0.0, 0.002, (s, n)), axis=1)
    df = np.exp(-r * t)
    return np.stack([cd, eq, df, r], axis=1)


def write(tmp_path, name, grid, data):
    path = str(tmp_path / name)
    write_result_npz(path, data, NAMES, grid, SOURCES)
    return path


@pytest.fixture(autouse=True)
def on_reference_date():
    k.setEvaluationDate(REF)


def quarters(grid):
    d = grid.dates()
    # accrual periods on grid dates, paid two days after their end
    return [(d[3 * q], d[3 * q + 3], d[3 * q + 3] + 2) for q in range(8)]


def range_payoff():
    return k.core_ConditionPayoffMC(k.core_RangeConditionMC(k.core_IndexPayoffMC("cd"),
                                                            *RANGE), 0.05, 0.0)


def legs(grid, option=None, with_option_on="rec"):
    dc = k.Actual365Fixed()
    rec = [k.core_RateAccrualCouponMC(p, NOMINAL, range_payoff(), s, e, k.NullCalendar(), dc)
           for s, e, p in quarters(grid)]
    pay = [k.core_FloatingRateCouponMC(p, NOMINAL, s, e, 0, k.core_IndexPayoffMC("CD"),
                                       k.NullCalendar(), dc, 1.0, 0.001, False)
           for s, e, p in quarters(grid)]
    rec_leg = k.core_StructuredLegInfo(rec, k.KRWCurrency(),
                                       option if with_option_on == "rec" else None)
    pay_leg = k.core_StructuredLegInfo(pay, k.KRWCurrency(),
                                       option if with_option_on == "pay" else None)
    return pay, rec, pay_leg, rec_leg


def place(grid, d):
    """A date on the grid's own axis: (time, grid point at or before it, its time)."""
    serials = np.array([x.serialNumber() for x in grid.dates()])
    times = np.array(grid.times())
    j = np.searchsorted(serials, d.serialNumber(), side="right") - 1
    if serials[j] == d.serialNumber():
        return times[j], j, times[j]
    w = (d.serialNumber() - serials[j]) / (serials[j + 1] - serials[j])
    return times[j] + (times[j + 1] - times[j]) * w, j, times[j]


def df(cube, grid, d):
    t, b, tb = place(grid, d)
    return cube[:, 2, b] * np.exp(-cube[:, 3, b] * (t - tb))


def index_of(grid, d):
    return [x.serialNumber() for x in grid.dates()].index(d.serialNumber())


def numpy_amounts(cube, grid):
    """Per coupon and scenario: (payment date, pay amount, receive amount)."""
    flows = []
    for s, e, p in quarters(grid):
        i, j = index_of(grid, s), index_of(grid, e)
        tau = (e.serialNumber() - s.serialNumber()) / 365.0
        cd = cube[:, 0, :]
        pay = (cd[:, i] + 0.001) * NOMINAL * tau
        in_range = np.where((cd[:, i:j + 1] >= RANGE[0]) & (cd[:, i:j + 1] <= RANGE[1]),
                            0.05, 0.0)
        rec = in_range.mean(axis=1) * NOMINAL * tau
        flows.append((p, pay, rec))
    return flows


def design(cube, at, regression_cols, basis, m):
    """The regression's functions at a grid point: QuantLib's order-1 monomials (constant,
    then the variables last first) or every product of up to two or three variables, the
    variables centred and scaled on the fit sample."""
    if basis == "linear":
        return np.column_stack([np.ones(cube.shape[0])]
                               + [cube[:, c, at] for c in regression_cols[::-1]])
    x = np.column_stack([cube[:, c, at] for c in regression_cols])
    z = (x - x[:m].mean(axis=0)) / x[:m].std(axis=0)
    order = {"quadratic": 2, "cubic": 3}[basis]
    columns = [np.ones(cube.shape[0])]
    for degree in range(1, order + 1):
        for combo in itertools.combinations_with_replacement(range(len(regression_cols)),
                                                             degree):
            columns.append(np.prod(z[:, list(combo)], axis=1))
    return np.column_stack(columns)


def numpy_lsm(cube, grid, exercise, regression_cols, samples=1000, basis="linear",
              out_of_sample=False):
    flows = numpy_amounts(cube, grid)
    final = flows[-1][0]
    placed = [d for d in exercise if d > REF and d <= final]
    if placed[-1] != final:
        placed.append(final)
    S = cube.shape[0]
    m = min(S, samples)
    P, V = np.zeros(S), np.zeros(S)

    def period(a, b):
        base = df(cube, grid, a)
        aP = sum(f[1] * df(cube, grid, f[0]) / base for f in flows if a < f[0] <= b)
        aV = sum(f[2] * df(cube, grid, f[0]) / base for f in flows if a < f[0] <= b)
        return np.zeros(S) + aP, np.zeros(S) + aV

    coefficients = []
    for kk in range(len(placed) - 2, -1, -1):
        a, b = placed[kk], placed[kk + 1]
        f = df(cube, grid, b) / df(cube, grid, a)
        aP, aV = period(a, b)
        y = aV - aP + V * f - P * f
        X = design(cube, grid.closestIndex_Date(a), regression_cols, basis, m)
        coef = np.linalg.lstsq(X[:m], y[:m], rcond=None)[0]
        coefficients.insert(0, coef)
        P, V = P * f + aP, V * f + aV
        stop = X @ coef < 0
        P[stop], V[stop] = 0.0, 0.0
    f = df(cube, grid, placed[0]) / df(cube, grid, REF)
    aP, aV = period(REF, placed[0])
    valued = slice(m if out_of_sample else 0, S)
    return (aV - aP + V * f - P * f)[valued].mean(), coefficients


def test_swap_without_option_against_numpy(tmp_path):
    grid = grid24()
    cube = make_data(grid, 200, np.random.default_rng(3))
    path = write(tmp_path, "swap.npz", grid, cube)
    pay, rec, pay_leg, rec_leg = legs(grid)
    swap = k.core_StructuredSwap(pay_leg, rec_leg)
    swap._setPricingParams_Scen("df", "DF", ["CD"], path)
    npv = swap.NPV()
    res = swap.additionalResults()
    flows = numpy_amounts(cube, grid)
    pay_pv = sum((f[1] * df(cube, grid, f[0])).mean() for f in flows)
    rec_pv = sum((f[2] * df(cube, grid, f[0])).mean() for f in flows)
    assert res["payleg_npv"] == pytest.approx(-pay_pv, rel=1e-12)
    assert res["recleg_npv"] == pytest.approx(rec_pv, rel=1e-12)
    assert npv == pytest.approx(rec_pv - pay_pv, rel=1e-10) and res["npv"] == npv
    assert "option" not in res and "regression_indexes" not in res
    assert "calculate_time" not in res and "calculate_end_timestamp" not in res
    for c, f in zip(pay, flows):
        np.testing.assert_allclose(c.accumulate_amounts(), f[1], rtol=1e-13)
        np.testing.assert_allclose(c.accumulate_discounts(), df(cube, grid, f[0]), rtol=1e-13)
        assert c.amount() == pytest.approx(f[1].mean(), rel=1e-13)
        assert c.pv() == pytest.approx((f[1] * df(cube, grid, f[0])).mean(), rel=1e-13)
    # one discount column for both legs: the same factors
    for p, r in zip(pay, rec):
        assert p.accumulate_discounts() == r.accumulate_discounts()
    # a floating coupon fixed on a grid date pays exactly (gearing * value + spread) * bps
    s, e, p = quarters(grid)[2]
    bps = NOMINAL * ((e.serialNumber() - s.serialNumber()) / 365.0)
    np.testing.assert_array_equal(pay[2].accumulate_amounts(),
                                  (1.0 * cube[:, 0, index_of(grid, s)] + 0.001) * bps)
    # portfolios sum their instruments
    other = k.core_StructuredSwap(rec_leg, pay_leg)
    other._setPricingParams_Scen("DF", "DF", ["CD"], path)
    assert k.Portfolio([2.0, -1.0], [swap, other]).NPV() == pytest.approx(
        2.0 * npv + npv, rel=1e-12)
    assert k.Portfolio([3.0], [swap, other, swap]).NPV() == pytest.approx(3.0 * npv, rel=1e-12)


def test_least_squares_termination_against_numpy(tmp_path):
    grid = grid24()
    cube = make_data(grid, 1500, np.random.default_rng(11))
    path = write(tmp_path, "lsm.npz", grid, cube)
    exercise = [grid.dates()[3 * q] for q in range(1, 8)]
    option = k.core_StructuredLegExerciseOption(exercise, [d + 2 for d in exercise])
    for on in ("rec", "pay"):
        pay, rec, pay_leg, rec_leg = legs(grid, option, on)
        swap = k.core_StructuredSwap(pay_leg, rec_leg)
        swap._setPricingParams_Scen("DF", "DF", ["cd", "EQ"], path)
        npv = swap.NPV()
        res = swap.additionalResults()
        expected, coefficients = numpy_lsm(cube, grid, exercise, [0, 1])
        assert npv == pytest.approx(expected, rel=1e-10)
        assert res["option"] == pytest.approx(npv - (res["recleg_npv"] + res["payleg_npv"]),
                                              rel=1e-10)
        assert res["regression_indexes"] == ["CD", "EQ"] and res["regression_dim"] == 2
        got = np.array(res["regression_coefficients"])
        np.testing.assert_allclose(got, np.array(coefficients), rtol=1e-10, atol=1e-10)
    # portfolios of structured swaps give their figures by name
    other = k.core_StructuredSwap(rec_leg, pay_leg)
    other._setPricingParams_Scen("DF", "DF", ["CD"], path)
    book = k.Portfolio([2.0, -1.0], [swap, other])
    for name in ("npv", "option", "recleg_npv", "accrual"):
        mine, theirs = swap.additionalResults()[name], other.additionalResults()[name]
        assert book.results(name) == (mine, theirs)
        assert book.get_results(name) == (2.0 * mine - theirs,)
    with pytest.raises(RuntimeError, match="available - npv, accrual, "):
        book.get_results("delta")
    # the sample cap is the caller's
    swap._setPricingParams_Scen("DF", "DF", ["CD", "EQ"], path, 1500)
    assert swap.NPV() == pytest.approx(numpy_lsm(cube, grid, exercise, [0, 1], 1500)[0],
                                       rel=1e-10)


@pytest.mark.parametrize("basis", ["linear", "quadratic", "cubic"])
def test_regression_bases_and_out_of_sample_valuation_against_numpy(tmp_path, basis):
    grid = grid24()
    cube = make_data(grid, 1500, np.random.default_rng(11))
    path = write(tmp_path, "bases.npz", grid, cube)
    exercise = [grid.dates()[3 * q] for q in range(1, 8)]
    option = k.core_StructuredLegExerciseOption(exercise, [d + 2 for d in exercise])
    _, _, pay_leg, rec_leg = legs(grid, option)
    swap = k.core_StructuredSwap(pay_leg, rec_leg)
    flows = numpy_amounts(cube, grid)
    plain = sum(((f[2] - f[1]) * df(cube, grid, f[0])) for f in flows)
    for out_of_sample in (False, True):
        swap._setPricingParams_Scen("DF", "DF", ["cd", "EQ"], path, 600,
                                    regressionBasis=basis.upper() if out_of_sample else basis,
                                    outOfSample=out_of_sample)
        npv = swap.NPV()
        res = swap.additionalResults()
        expected, coefficients = numpy_lsm(cube, grid, exercise, [0, 1], 600, basis,
                                           out_of_sample)
        assert npv == pytest.approx(expected, rel=1e-9)
        np.testing.assert_allclose(np.array(res["regression_coefficients"]),
                                   np.array(coefficients), rtol=1e-7, atol=1e-9)
        assert res["regression_order"] == {"linear": 1, "quadratic": 2, "cubic": 3}[basis]
        assert len(coefficients[0]) == {"linear": 3, "quadratic": 6, "cubic": 10}[basis]
        assert res["valued_scenarios"] == (900 if out_of_sample else 1500)
        # the right is valued on the scenarios valued
        valued = slice(600 if out_of_sample else 0, None)
        assert res["option"] == pytest.approx(npv - plain[valued].mean(), rel=1e-9)
    with pytest.raises(RuntimeError, match="unknown regression basis - quartic\n"
                                           "available - linear, quadratic, cubic"):
        swap._setPricingParams_Scen("DF", "DF", ["CD"], path, regressionBasis="quartic")
    swap._setPricingParams_Scen("DF", "DF", ["CD"], path, 1500, outOfSample=True)
    with pytest.raises(RuntimeError, match=r"out-of-sample valuation needs more scenarios "
                                           r"\(1500\) than regression samples \(1500\)"):
        swap.NPV()


def test_thread_count_changes_no_result(tmp_path):
    grid = grid24()
    path = write(tmp_path, "threads.npz", grid, make_data(grid, 4000, np.random.default_rng(5)))
    exercise = [grid.dates()[3 * q] for q in range(1, 8)]
    option = k.core_StructuredLegExerciseOption(exercise, exercise)
    runs = []
    for threads in (1, 3):
        pay, rec, pay_leg, rec_leg = legs(grid, option)
        swap = k.core_StructuredSwap(pay_leg, rec_leg)
        swap._setPricingParams_Scen("DF", "DF", ["CD", "EQ"], path, threads=threads)
        swap.NPV()
        res = {key: v for key, v in swap.additionalResults().items() if "time" not in key}
        runs.append((res, [(c.accumulate_amounts(), c.accumulate_discounts())
                           for c in pay + rec]))
    assert runs[0] == runs[1]


def test_priced_from_the_file_the_reader_opened(tmp_path):
    # a reader keeps reading the file it opened, whatever its name now leads to
    grid = grid24()
    data = make_data(grid, 50, np.random.default_rng(8))
    path = write(tmp_path, "held.npz", grid, data)
    other = write(tmp_path, "other.npz", grid, data + 1.0)
    reader = k.core_ScenarioResult(path)
    os.replace(other, path)
    np.testing.assert_array_equal(k.core_IndexPayoffMC("EQ").evaluate(reader, 3), data[:, 1, 3])


def test_a_reader_keeps_its_map_only_while_the_file_holds_it(tmp_path):
    grid = grid24()
    data = make_data(grid, 50, np.random.default_rng(9))
    path = write(tmp_path, "kept.npz", grid, data)
    reader = k.core_ScenarioResult(path)
    eq = k.core_IndexPayoffMC("EQ")
    for _ in range(2):  # the second reads through the map the first left with the reader
        np.testing.assert_array_equal(eq.evaluate(reader, 3), data[:, 1, 3])
    # nobody is held back between evaluations: a truncation goes through at once, and the
    # next evaluation reads no kept page past the new end (a fault) but fails
    os.truncate(path, os.path.getsize(path) // 2)
    with pytest.raises(RuntimeError):
        eq.evaluate(reader, 3)


def test_deterministic_option_is_the_intrinsic_termination_value(tmp_path):
    grid = grid24()
    cube = make_data(grid, 8)
    path = write(tmp_path, "flat.npz", grid, cube)
    exercise = [grid.dates()[3 * q] for q in range(1, 8)]
    option = k.core_StructuredLegExerciseOption(exercise, exercise)
    pay, rec, pay_leg, rec_leg = legs(grid, option)
    swap = k.core_StructuredSwap(pay_leg, rec_leg)
    swap._setPricingParams_Scen("DF", "DF", ["CD"], path)
    swap.NPV()
    res = swap.additionalResults()
    flows = numpy_amounts(cube, grid)
    value = [(f[2] - f[1])[0] * df(cube, grid, f[0])[0] for f in flows]
    held = sum(value)
    stops = [sum(v for f, v in zip(flows, value) if f[0] <= d) for d in exercise]
    assert max(stops) > held  # terminating early is worth something here
    assert res["option"] == pytest.approx(max(stops + [held]) - held, rel=1e-10)


def test_sample_set_too_small(tmp_path):
    grid = grid24()
    path = write(tmp_path, "two.npz", grid, make_data(grid, 2, np.random.default_rng(1)))
    exercise = [grid.dates()[3 * q] for q in range(1, 8)]
    option = k.core_StructuredLegExerciseOption(exercise, exercise)
    pay, rec, pay_leg, rec_leg = legs(grid, option)
    swap = k.core_StructuredSwap(pay_leg, rec_leg)
    swap._setPricingParams_Scen("DF", "DF", ["CD", "EQ"], path)
    with pytest.raises(RuntimeError, match="sample set is too small"):
        swap.NPV()


def test_messages(tmp_path):
    grid = grid24()
    path = write(tmp_path, "m.npz", grid, make_data(grid, 4, np.random.default_rng(2)))
    d = grid.dates()
    dc, cal, cd = k.Actual365Fixed(), k.NullCalendar(), k.core_IndexPayoffMC("CD")
    pay, rec, pay_leg, rec_leg = legs(grid)

    def priced(payd, recd, names=("CD",), p=pay_leg, r=rec_leg):
        s = k.core_StructuredSwap(p, r)
        s._setPricingParams_Scen(payd, recd, list(names), path)
        return s.NPV()

    old = k.core_StructuredLegInfo([k.core_RateAccrualCouponMC(
        REF - 1, 1.0, range_payoff(), REF - 90, REF - 1, cal, dc)], k.KRWCurrency())
    past = k.core_StructuredLegExerciseOption([REF - 30], [REF - 28])
    table = [
        (lambda: k.core_VanillaLegInfo([], k.KRWCurrency()), "coupons is empty"),
        (lambda: k.core_VanillaLegInfo([rec[1], rec[0]], k.KRWCurrency()),
         "coupons must be pre-ordered by paymentDate"),
        (lambda: k.core_StructuredLegExerciseOption([], []), "exerciseDates is empty"),
        (lambda: k.core_StructuredLegExerciseOption([d[3]], []),
         "exerciseDates size must be same to settlementDates size"),
        (lambda: k.core_StructuredLegExerciseOption([d[3], d[3]], [d[4], d[5]]),
         "exerciseDates must be increasing"),
        (lambda: k.core_StructuredLegExerciseOption([d[3], d[4]], [d[5], d[5]]),
         "settlementDates must be increasing"),
        (lambda: k.core_StructuredLegExerciseOption([d[3]], [d[4]], [1.0, 2.0]),
         "exerciseDates size must be same to amounts size"),
        (lambda: k.core_FloatingRateCouponMC(d[3], 1.0, d[0], d[3], 0, cd + 0.0, cal, dc),
         "IndexPayoffMC type is required"),
        (lambda: k.core_FloatingRateCouponMC(d[3], 1.0, d[0], d[3], 0, cd, cal, dc, 0.0),
         "Null gearing not allowed - 0"),
        (lambda: k.core_FloatingRateCouponMC(d[3], 0.0, d[0], d[3], 0, cd, cal, dc),
         "negative notional is not allowed - 0"),
        (lambda: k.core_FloatingRateCouponMC(d[3], 1.0, d[3], d[0], 0, cd, cal, dc),
         ") must be earlier or equal to than endDate("),
        (lambda: k.core_FloatingRateCouponMC(d[2], 1.0, d[0], d[3], 0, cd, cal, dc),
         ") must be later or equal to than endDate("),
        (lambda: priced("nope", "DF"), "discount item for payLeg is not found - NOPE"),
        (lambda: priced("DF", "nope"), "discount item for recLeg is not found - NOPE"),
        (lambda: priced("CD", "DF"), "rate column 'hw' of discount item CD for payLeg is not "
                                     "found"),
        (lambda: priced("DF", "DF", ()), "regression_index_names is empty"),
        (lambda: priced("DF", "DF", p=old), "payLeg has no coupon paid after the evaluation "
                                           "date"),
        (lambda: priced("DF", "DF", ("nope",), r=k.core_StructuredLegInfo(
            rec, k.KRWCurrency(), k.core_StructuredLegExerciseOption([d[3]], [d[3]]))),
         "regression index does not exist in scenario - NOPE"),
        (lambda: priced("DF", "DF", r=k.core_StructuredLegInfo(rec, k.KRWCurrency(), past)),
         "no exercise date after the evaluation date"),
        (lambda: k.core_AccumulateCouponMC(d[3], []), "coupons is empty"),
        # a coupon paid, or fixed, after the file's last date has no scenario value
        (lambda: priced("DF", "DF", r=k.core_StructuredLegInfo(
            rec + [k.core_RateAccrualCouponMC(d[-1] + 400, NOMINAL, range_payoff(), d[-3],
                                              d[-1] + 400, cal, dc)], k.KRWCurrency())),
         "date must be smaller than or equal to scenario maxDate("),
        (lambda: priced("DF", "DF", p=k.core_StructuredLegInfo(
            pay + [k.core_FloatingRateCouponMC(d[-1] + 400, NOMINAL, d[-1], d[-1] + 300, 0, cd,
                                               cal, dc, 1.0, 0.0, True)], k.KRWCurrency())),
         "date must be smaller than or equal to scenario maxDate("),
        (lambda: k.core_AccumulateCouponMC(d[6], rec[:2]).accrual(), "not implemented"),
    ]
    for call, message in table:
        with pytest.raises(RuntimeError) as e:
            call()
        assert message in str(e.value)
    # a nominal of -1 is accepted
    k.core_FloatingRateCouponMC(d[3], -1.0, d[0], d[3], 0, cd, cal, dc)


def test_native_coupons_from_python(tmp_path):
    grid = grid24()
    cube = make_data(grid, 50, np.random.default_rng(5))
    path = write(tmp_path, "c.npz", grid, cube)
    d, cal, dc = grid.dates(), k.NullCalendar(), k.Actual365Fixed()
    eq, cd = k.core_IndexPayoffMC("EQ"), k.core_IndexPayoffMC("CD")
    simple = k.core_SimpleCouponMC(d[4] + 2, d[4], eq / 100.0, cal)
    rate = k.core_RateCouponMC(d[6] + 2, 10.0, d[3], d[6], d[6], cd, cal, dc)
    called = k.core_AutoCallableCouponMC(d[6], eq >= 100.0, rate)
    compound = k.core_CompoundCouponMC(d[9] + 2, d[9], eq / 100.0, rate)
    accumulate = k.core_AccumulateCouponMC(d[9] + 2, [simple, rate])
    assert simple.nominal() == 1.0 and simple.accrualStartDate() == d[4]
    leg = k.core_VanillaLegInfo([simple, rate, called, compound, accumulate], k.KRWCurrency())
    swap = k.core_StructuredSwap(k.core_VanillaLegInfo(
        [k.core_SimpleCouponMC(d[1], d[1], k.core_ConstantPayoffMC(0.0), cal)],
        k.KRWCurrency()), leg)
    swap._setPricingParams_Scen("DF", "DF", ["CD"], path)
    swap.NPV()
    tau_rate = (d[6].serialNumber() - d[3].serialNumber()) / 365.0
    tau_comp = (d[9].serialNumber() + 2 - d[6].serialNumber()) / 365.0
    simple_np = cube[:, 1, 4] / 100.0
    rate_np = 10.0 * cube[:, 0, 6] * tau_rate
    np.testing.assert_allclose(simple.accumulate_amounts(), simple_np, rtol=1e-13)
    np.testing.assert_allclose(rate.accumulate_amounts(), rate_np, rtol=1e-13)
    np.testing.assert_allclose(called.accumulate_amounts(), rate_np, rtol=1e-13)
    np.testing.assert_allclose(compound.accumulate_amounts(),
                               cube[:, 1, 9] / 100.0 * rate_np * tau_comp, rtol=1e-13)
    np.testing.assert_allclose(accumulate.accumulate_amounts(), simple_np + rate_np,
                               rtol=1e-13)
