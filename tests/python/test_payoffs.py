"""Payoff and condition trees on a result file written by numpy, against numpy on the arrays."""
import operator

import numpy as np
import pytest

import kestrova as k
from support import write_result_npz

S, T = 48, 13
NAMES = ["EQ1", "eq2", "Rate"]
REF = k.Date(15, 1, 2025)


@pytest.fixture(scope="module")
def scen(tmp_path_factory):
    grid = k.core_TimeGrid(REF, 1, "month")
    assert len(grid) == T
    rng = np.random.default_rng(7)
    data = 100.0 * np.exp(np.cumsum(rng.normal(0.0, 0.05, (S, len(NAMES), T)), axis=2))
    data[:, 2, :] = rng.normal(0.03, 0.01, (S, T))
    data[3, 0, 5] = np.nan  # one missing value flows through the nodes that read it
    path = str(tmp_path_factory.mktemp("payoffs") / "scen.npz")
    write_result_npz(path, data, NAMES, grid)
    cube = np.load(path)["data"]
    return k.core_ScenarioResult(path), cube, grid


@pytest.fixture(autouse=True)
def on_reference_date():
    k.setEvaluationDate(REF)
    yield
    for name in NAMES:
        k.core_IndexPayoffMC(name)._index().clearFixings()


def idx(name):
    return k.core_IndexPayoffMC(name)


def col(cube, name):
    return cube[:, [n.upper() for n in NAMES].index(name.upper()), :]


def at_index(x, i):
    return x[:, i]


def day_weight(grid, d):
    """Position of a date between the grid dates, linear in days (the grid's own axis)."""
    serials = np.array([g.serialNumber() for g in grid.dates()])
    j = np.searchsorted(serials, d.serialNumber(), side="right") - 1
    if serials[j] == d.serialNumber():
        return j, j, 0.0
    return j, j + 1, (d.serialNumber() - serials[j]) / (serials[j + 1] - serials[j])


def at_date(grid, x, d):
    j1, j2, w = day_weight(grid, d)
    return x[:, j1] if j1 == j2 else (1 - w) * x[:, j1] + w * x[:, j2]


PAYOFFS = [
    ("constant", lambda: k.core_ConstantPayoffMC(2.5), lambda c: np.full(S, 2.5)),
    ("index, any case", lambda: idx("eq1"), lambda c: c("EQ1")),
    ("sum", lambda: idx("EQ1") + idx("eq2"), lambda c: c("EQ1") + c("EQ2")),
    ("difference", lambda: idx("EQ1") - idx("eq2"), lambda c: c("EQ1") - c("EQ2")),
    ("product", lambda: idx("EQ1") * idx("rate"), lambda c: c("EQ1") * c("RATE")),
    ("quotient", lambda: idx("EQ1") / idx("eq2"), lambda c: c("EQ1") / c("EQ2")),
    ("number first", lambda: 3 - 200.0 / idx("eq2") * 2 + 1,
     lambda c: 3 - 200.0 / c("EQ2") * 2 + 1),
    ("negation", lambda: -idx("EQ1"), lambda c: -c("EQ1")),
    ("plus", lambda: +idx("EQ1"), lambda c: c("EQ1")),
    ("linear", lambda: k.core_LinearPayoffMC(idx("rate"), 2.0, 0.01),
     lambda c: 2.0 * c("RATE") + 0.01),
    ("classes", lambda: k.core_AdditionPayoffMC(1.0, k.core_DivisionPayoffMC(
        k.core_MultiplicationPayoffMC(idx("eq1"), 2.0), k.core_SubtractionPayoffMC(idx("eq2"), 1))),
     lambda c: 1.0 + c("EQ1") * 2.0 / (c("EQ2") - 1)),
    ("plus/minus classes", lambda: k.core_PlusPayoffMC(k.core_MinusPayoffMC(idx("eq1"))),
     lambda c: -c("EQ1")),
    ("identity", lambda: k.core_IdentityPayoffMC(idx("eq2")), lambda c: c("EQ2")),
    ("min", lambda: k.core_BinaryFunctionPayoffMC(idx("eq1"), idx("eq2"), "min"),
     lambda c: np.where(c("EQ1") > c("EQ2"), c("EQ2"), c("EQ1"))),
    ("max", lambda: k.core_BinaryFunctionPayoffMC(idx("eq1"), idx("eq2"), "max"),
     lambda c: np.where(c("EQ1") < c("EQ2"), c("EQ2"), c("EQ1"))),
    ("choice", lambda: k.core_ConditionPayoffMC(idx("eq1") > idx("eq2"), idx("eq1"), 0.0),
     lambda c: np.where(c("EQ1") > c("EQ2"), c("EQ1"), 0.0)),
]


def point_values(cube, grid, when):
    """The columns at a grid index, a time or a date, from numpy alone."""
    times = np.array(grid.times())
    if isinstance(when, int):
        return lambda name: col(cube, name)[:, when]
    if isinstance(when, float):
        j = np.searchsorted(times, when, side="right") - 1
        return lambda name: (col(cube, name)[:, j] * (times[j + 1] - when)
                             + col(cube, name)[:, j + 1] * (when - times[j])) / (times[j + 1]
                                                                                 - times[j])
    return lambda name: at_date(grid, col(cube, name), when)


def whens(grid):
    times = grid.times()
    return [0, 7, T - 1, 0.5 * (times[3] + times[4]), 0.3, grid.dates()[6],
            grid.dates()[6] + 9, REF]


@pytest.mark.parametrize("name,build,truth", PAYOFFS, ids=[p[0] for p in PAYOFFS])
def test_payoff_nodes_against_numpy(scen, name, build, truth):
    r, cube, grid = scen
    p = build()
    for when in whens(grid):
        expected = truth(point_values(cube, grid, when))
        got = p.evaluate(r, when)
        assert got.dtype == np.float64 and got.shape == (S,)
        np.testing.assert_allclose(got, expected, rtol=1e-13, atol=1e-13, equal_nan=True)
    # the vectorised evaluation is the per-scenario one, for every scenario
    for when in (7, grid.dates()[6] + 9):
        got = p.evaluate(r, when)
        one = [p.calculate_path(s, when, r) for s in range(S)]
        np.testing.assert_array_equal(got, np.array(one))


def test_dates_and_window_aggregates_against_numpy(scen):
    r, cube, grid = scen
    dates = [grid.dates()[2], grid.dates()[5] + 10, grid.dates()[9]]
    worst = k.core_BinaryFunctionPayoffMC(idx("eq1") / 100.0, idx("eq2") / 100.0, "min")

    def perf(name):
        return col(cube, name) / 100.0

    # the columns are read at each date, then combined
    on_dates = np.stack([np.minimum(at_date(grid, perf("EQ1"), d), at_date(grid, perf("EQ2"), d))
                         for d in dates], axis=1)
    for func, reduce in (("minimum", np.min), ("maximum", np.max), ("average", np.mean)):
        p = k.core_DatesFunctionPayoffMC(worst, dates, func)
        for when in (0, 11, grid.dates()[4] + 3):
            assert np.allclose(p.evaluate(r, when), reduce(on_dates, axis=1), rtol=1e-14,
                               equal_nan=True)
        assert p.name().endswith(".%s(dates)" % func)
    # the window [date 2, date 8] read up to the point evaluated
    for func, reduce in (("minimum", np.min), ("maximum", np.max), ("average", np.mean)):
        p = k.core_BetweenDatesFunctionPayoffMC(idx("eq2"), grid.dates()[2], grid.dates()[8],
                                                func)
        for i in (2, 5, 8, 12):
            expected = reduce(col(cube, "EQ2")[:, 2:min(i, 8) + 1], axis=1)
            np.testing.assert_allclose(p.evaluate(r, i), expected, rtol=1e-14)
    # all negative: the largest of them, in every form
    neg = -idx("eq2")
    expected = -np.min(col(cube, "EQ2")[:, [1, 4, 6]], axis=1)
    both = k.core_DatesFunctionPayoffMC(neg, [grid.dates()[i] for i in (1, 4, 6)], "maximum")
    np.testing.assert_array_equal(both.evaluate(r, 0), expected)


def test_conditions_against_numpy(scen):
    r, cube, grid = scen
    a, b = idx("eq1"), idx("EQ2")
    na, nb = col(cube, "EQ1")[:, 4], col(cube, "EQ2")[:, 4]
    ops = {"<": operator.lt, "<=": operator.le, "==": operator.eq, "!=": operator.ne,
           ">": operator.gt, ">=": operator.ge}
    words = {"<": "lt", "<=": "le", "==": "eq", "!=": "ne", ">": "gt", ">=": "ge"}
    for token, op in ops.items():
        for operand in (token, words[token]):
            c = k.core_RelationalConditionMC(a, operand, b)
            assert isinstance(c, k.core_ConditionMC)
            np.testing.assert_array_equal(c.evaluate(r, 4), op(na, nb))
            np.testing.assert_array_equal(
                k.core_RelationalConditionMC(a, operand, 100.0).evaluate(r, 4), op(na, 100.0))
            np.testing.assert_array_equal(
                k.core_RelationalConditionMC(100.0, operand, b).evaluate(r, 4), op(100.0, nb))
        np.testing.assert_array_equal(op(a, 100).evaluate(r, 4), op(na, 100.0))
        np.testing.assert_array_equal(op(a, b).evaluate(r, 4), op(na, nb))
    rng = k.core_RangeConditionMC(a, 95.0, 105.0)
    np.testing.assert_array_equal(rng.evaluate(r, 4), (na >= 95.0) & (na <= 105.0))
    c1, c2 = a > 100.0, b > 100.0
    table = [
        (k.core_ANDConditionMC(c1, c2), (na > 100) & (nb > 100)),
        (k.core_ANDConditionMC([c1, c2, rng]), (na > 100) & (nb > 100) & (na <= 105)),
        (k.core_ORConditionMC(c1, c2), (na > 100) | (nb > 100)),
        (k.core_XORConditionMC(c1, c2), (na > 100) ^ (nb > 100)),
        (k.core_NOTConditionMC(c1), ~(na > 100)),
        (c1 & ~c2 | (c1 ^ c2), ((na > 100) & ~(nb > 100)) | ((na > 100) ^ (nb > 100))),
    ]
    for cond, expected in table:
        got = cond.evaluate(r, 4)
        assert got.dtype == np.bool_
        np.testing.assert_array_equal(got, expected)
    dates = [grid.dates()[i] for i in (3, 6, 9)]
    on = col(cube, "EQ1")[:, [3, 6, 9]] > 100.0
    for operand, expected in (("&&", on.all(axis=1)), ("and", on.all(axis=1)),
                              ("||", on.any(axis=1)), ("or", on.any(axis=1))):
        d = k.core_DatesConditionMC(c1, dates, operand)
        np.testing.assert_array_equal(d.evaluate(r, 1), expected)
        # after the test the path is where it was: the index next to it reads point 1
        p = k.core_ConditionPayoffMC(d, idx("eq1"), idx("eq1"))
        np.testing.assert_array_equal(p.evaluate(r, 1), col(cube, "EQ1")[:, 1])
        p = k.core_ConditionPayoffMC(d, idx("eq1"), idx("eq1"))
        np.testing.assert_allclose(p.evaluate(r, grid.dates()[1] + 5),
                                   at_date(grid, col(cube, "EQ1"), grid.dates()[1] + 5),
                                   rtol=1e-14)


def test_history_from_index_fixings(scen):
    r, cube, grid = scen
    eq1 = idx("EQ1")
    fix = eq1._index()
    assert isinstance(fix, k.core_IndexMC) and fix.name() == "EQ1"
    fix.addFixing(REF - 20, 1.0)
    fix.addFixing(REF - 10, 2.0)
    assert fix.fixing(REF - 10) == 2.0
    # two past dates (1 and 2) and one simulated (point 4)
    avg = k.core_DatesFunctionPayoffMC(eq1, [REF - 20, REF - 10, grid.dates()[4]], "average")
    np.testing.assert_allclose(avg.evaluate(r, 0), (1.0 + 2.0 + col(cube, "EQ1")[:, 4]) / 3,
                               rtol=1e-14)
    mx = k.core_DatesFunctionPayoffMC(-eq1, [REF - 20, REF - 10], "maximum")
    np.testing.assert_array_equal(mx.evaluate(r, 3), np.full(S, -1.0))
    # a window whose past runs over every day: each needs a fixing
    with pytest.raises(RuntimeError, match="Missing EQ1 fixing for"):
        k.core_BetweenDatesFunctionPayoffMC(eq1, REF - 20, grid.dates()[2], "average") \
            .evaluate(r, 2)
    win = k.core_BetweenDatesFunctionPayoffMC(eq1, REF - 10, grid.dates()[2], "average")
    for d in range(9):
        fix.addFixing(REF - 9 + d, 3.0)
    past = 2.0 + 9 * 3.0
    np.testing.assert_allclose(win.evaluate(r, 2), (past + col(cube, "EQ1")[:, :3].sum(axis=1))
                               / (10 + 3), rtol=1e-14)
    # a window with no past part averages the grid values alone
    fresh = k.core_BetweenDatesFunctionPayoffMC(eq1, REF, grid.dates()[3], "average")
    np.testing.assert_allclose(fresh.evaluate(r, 3), col(cube, "EQ1")[:, :4].mean(axis=1),
                               rtol=1e-14)
    # dates conditions: the past decides without reading the path
    failed = k.core_DatesConditionMC(eq1 > 1.5, [REF - 20, grid.dates()[2]], "&&")
    np.testing.assert_array_equal(failed.evaluate(r, 0), np.zeros(S, bool))
    held = k.core_DatesConditionMC(eq1 > 1.5, [REF - 10, grid.dates()[2]], "||")
    np.testing.assert_array_equal(held.evaluate(r, 0), np.ones(S, bool))
    # only the chosen branch reads history: "eq2" has none
    safe = k.core_DatesConditionMC(k.core_ConditionPayoffMC(eq1 > 0, eq1, idx("eq2")) > 1.5,
                                   [REF - 10], "&&")
    np.testing.assert_array_equal(safe.evaluate(r, 0), np.ones(S, bool))


def test_display_texts_and_names():
    a, b = idx("EQ1"), idx("eq2")
    assert (a + b).name() == "EQ1+eq2"
    assert (2 * a).name() == "2.000000*EQ1"
    assert (a / 4).name() == "EQ1/4.000000"
    assert (-a).name() == "-1.000000*EQ1"
    assert (+a).name() == "(+1)*EQ1"
    assert k.core_BinaryFunctionPayoffMC(a, b, "max").name() == "max(EQ1,eq2)"
    assert k.core_ConditionPayoffMC(a > b, a, 1.0).name() == "true(EQ1), false(1.000000)"
    assert k.core_RangeConditionMC(a, 1, 2).name() == "EQ1 in [1.000000,2.000000]"
    assert k.core_ANDConditionMC(a > 1, b <= 2).name() == "EQ1>1.000000 && eq2<=2.000000"
    assert k.core_NOTConditionMC(a > b).name() == "!EQ1>eq2"
    assert (a * b + idx("eq1")).index_names() == ("EQ1", "eq1", "eq2")
    assert (a + 1).model_names() == ()
    with pytest.raises(TypeError, match="evaluate"):
        bool(a == b)


ERRORS = [
    (lambda: k.core_BinaryFunctionPayoffMC(idx("a"), idx("b"), "Max"),
     "unknown func_name for BinaryFunctionPayoffMC - Max availables are [min, max]"),
    (lambda: k.core_DatesFunctionPayoffMC(idx("a"), [REF], "avg"),
     "unknown func_name for DatesFunctionPayoffMC - avg availables are "
     "[minimum, maximum, average]"),
    (lambda: k.core_BetweenDatesFunctionPayoffMC(idx("a"), REF, REF + 1, "max"),
     "unknown func_name for BetweenDatesFunctionPayoffMC - max availables are "
     "[minimum, maximum, average]"),
    (lambda: k.core_DatesFunctionPayoffMC(idx("a"), [], "minimum"), "dates is empty"),
    (lambda: k.core_BetweenDatesFunctionPayoffMC(idx("a"), REF + 1, REF, "minimum"),
     "startDate(January 16th, 2025) must be strictly earlier than endDate(January 15th, 2025)"),
    (lambda: k.core_RelationalConditionMC(idx("a"), "=>", 1.0),
     "unknown operand for RelationalCondition - => availables are [<, <=, ==, !=, >, >=]"),
    (lambda: k.core_DatesConditionMC(idx("a") > 1, [REF], "&"),
     "unknown operand for DatesCondition - & availables are [&&, ||]"),
    (lambda: k.core_ANDConditionMC([idx("a") > 1]), "at least 2 conditions is required"),
    (lambda: k.core_XORConditionMC(None, idx("a") > 1), "first condition is null"),
    (lambda: k.core_NOTConditionMC(None), "condition is null"),
    (lambda: k.core_RangeConditionMC(None, 0, 1), "payoffMC is null"),
    (lambda: k.core_IdentityPayoffMC(None), "payoffMC is null"),
    (lambda: k.core_AdditionPayoffMC(None, idx("a")), "first payoffMC is null"),
]


@pytest.mark.parametrize("build,message", ERRORS, ids=[m for _, m in ERRORS])
def test_construction_messages(build, message):
    with pytest.raises(RuntimeError) as e:
        build()
    assert str(e.value) == message


def test_none_is_refused_in_lists():
    with pytest.raises(TypeError, match="new_core_ORConditionMC"):
        k.core_ORConditionMC([idx("a") > 1, None])


def test_evaluation_messages(scen):
    r, cube, grid = scen
    p = idx("EQ1")
    table = [
        (lambda: idx("nope").evaluate(r, 0), RuntimeError,
         "index does not exist in scenario - nope"),
        (lambda: p.calculate_path(0, REF - 1, r), RuntimeError,
         "date must be later than evaluationDate"),
        (lambda: p.evaluate(r, REF - 1), RuntimeError, "date must be later than evaluationDate"),
        (lambda: p.evaluate(r, T), RuntimeError,
         "t_pos is not exist - t_pos must be smaller than timegrid_num"),
        (lambda: p.evaluate(r, -0.5), RuntimeError, "t must be positive"),
        (lambda: p.calculate_path(S, 0, r), RuntimeError,
         "scenario is not exist - scenCount must be smaller than simul_num"),
        (lambda: p.evaluate(r, "5Y"), TypeError, "when must be a grid index"),
        (lambda: k.core_BetweenDatesFunctionPayoffMC(p, grid.dates()[3], grid.dates()[5],
                                                     "maximum").evaluate(r, 1),
         RuntimeError, "no past fixing and no simulated value in the window"),
    ]
    for call, kind, message in table:
        with pytest.raises(kind) as e:
            call()
        assert message in str(e.value)
    # by time at exactly the last grid time: the last point's values
    np.testing.assert_array_equal(p.evaluate(r, grid.times()[-1]), col(cube, "EQ1")[:, -1])
    assert p.calculate_path(2, grid.times()[-1], r) == col(cube, "EQ1")[2, -1]


def test_dates_past_the_grid_are_refused_as_the_reader_refuses_them(scen):
    r, cube, grid = scen
    last = grid.dates()[-1]
    with pytest.raises(RuntimeError) as e:
        r._multiPathTPosInterpolateDate(0, last + 1)
    message = str(e.value)  # the reader's own refusal
    assert message.startswith("date must be smaller than or equal to scenario maxDate(")
    p = idx("EQ1")
    dates = [grid.dates()[2], last + 400]
    table = [
        lambda: p.evaluate(r, k.Date(1, 1, 2100)),
        lambda: p.evaluate(r, last + 1),
        lambda: p.calculate_path(0, k.Date(1, 1, 2100), r),
        lambda: k.core_DatesFunctionPayoffMC(p, dates, "average").evaluate(r, 0),
        lambda: k.core_BetweenDatesFunctionPayoffMC(p, grid.dates()[2], last + 1,
                                                    "maximum").evaluate(r, T - 1),
        lambda: k.core_DatesConditionMC(p > 50.0, dates, "||").evaluate(r, 0),
        lambda: k.core_ConditionPayoffMC(k.core_DatesConditionMC(p > 50.0, dates, "&&"), 1.0,
                                         0.0).calculate_path(0, 0, r),
    ]
    for call in table:
        with pytest.raises(RuntimeError) as e:
            call()
        assert str(e.value) == message
    # the last grid date itself is a point of the grid
    np.testing.assert_array_equal(p.evaluate(r, last), col(cube, "EQ1")[:, -1])
    avg = k.core_DatesFunctionPayoffMC(p, [grid.dates()[2], last], "average")
    np.testing.assert_array_equal(avg.evaluate(r, 0),
                                  (col(cube, "EQ1")[:, 2] + col(cube, "EQ1")[:, -1]) / 2)


def test_too_deep_a_tree_is_refused_when_built():
    # a long chain of + would overflow the stack of the recursive evaluation and end the
    # process: it is refused at the node that makes it too deep, naming the depth
    p = idx("eq1")
    with pytest.raises(RuntimeError, match="the tree would be 1001 levels deep; at most 1000"):
        for _ in range(5000):
            p = p + idx("eq2")
    assert p.name().count("+") == 999
