"""Values as callers hold them: dates as datetime, numpy and ISO text, the vocabularies as text,
QuantLib-Python's value types one by one and in lists; everything else refused naming what is
accepted."""

import datetime

import numpy as np
import pytest

import kestrova as k
from support import flat_forward, write_result_npz

ql = pytest.importorskip("QuantLib")

DAY = k.Date(15, 1, 2025)
LATER = k.Date(15, 1, 2026)

# Every form a Date is taken in, each standing for 15 January 2025.
DATE_FORMS = [
    ("Date", DAY),
    ("datetime.date", datetime.date(2025, 1, 15)),
    ("datetime.datetime", datetime.datetime(2025, 1, 15, 17, 30)),
    ("datetime64[D]", np.datetime64("2025-01-15")),
    ("datetime64[ns]", np.datetime64("2025-01-15T23:59:59.999999999")),
    ("ISO text", "2025-01-15"),
    ("QuantLib Date", ql.Date(15, 1, 2025)),
]


@pytest.fixture(autouse=True)
def evaluation_date():
    k.setEvaluationDate(DAY)


def later(form):
    """The same form, one year on (a list of dates mixes the forms)."""
    if isinstance(form, str):
        return "2026-01-15"
    if isinstance(form, np.datetime64):
        return form + np.timedelta64(365, "D")
    if isinstance(form, (datetime.date, datetime.datetime)):
        return form.replace(year=2026)
    return k.Date(15, 1, 2026) if isinstance(form, k.Date) else ql.Date(15, 1, 2026)


def option(maturity):
    return k.core_EuropeanOption(k.Option_Call, 100.0, 100.0, 0.03, 0.01, 0.2, maturity)


@pytest.fixture(scope="module")
def scen(tmp_path_factory):
    grid = k.core_TimeGrid(DAY, 1, "month")
    data = np.arange(2 * 1 * len(grid), dtype=float).reshape(2, 1, len(grid)) + 100.0
    path = str(tmp_path_factory.mktemp("conversions") / "scen.npz")
    write_result_npz(path, data, ["EQ"], grid)
    result = k.core_ScenarioResult(path)
    result.grid = grid
    return result


@pytest.mark.parametrize("form", [f for _, f in DATE_FORMS], ids=[n for n, _ in DATE_FORMS])
def test_every_date_form_is_taken_wherever_a_date_is(form, scen):
    curve = flat_forward(DAY, 0.03)
    assert k.Date(form) == DAY
    assert curve.discount(later(form)) == curve.discount(LATER)
    assert k.core_FlatForward(form, 0.03, "null", "act365f", "mf", "continuous").referenceDate() \
        == DAY
    assert tuple(k.DateVector([form, later(form)])) == (DAY, LATER)
    exercise = k.core_StructuredLegExerciseOption([later(form)], [later(form)])
    assert exercise.dates() == (LATER,)
    assert option(later(form)).NPV() == option(LATER).NPV()
    payoff = k.core_IndexPayoffMC("EQ")
    np.testing.assert_array_equal(payoff.evaluate(scen, form), payoff.evaluate(scen, DAY))
    far = option(k.Date(15, 1, 2027))
    by_serial = far.calculateMany("maturitydate", "=", [LATER.serialNumber()], "npv")
    assert far.calculateMany("maturitydate", "=", [later(form)], "npv") == by_serial
    assert far.calculateMany(["maturitydate"], ["="], [[later(form)]], "npv") == by_serial
    assert far.calculateMany2D("spot", "*", [1.0], "maturitydate", "=", [later(form)],
                               "npv") == ((by_serial[0],),)
    assert by_serial[0] == pytest.approx(option(LATER).NPV(), rel=1e-12)


def test_grid_dates_go_back_into_dates(scen):
    stored = scen.gridDates()
    assert stored.dtype.kind == "M"
    dates = [k.Date(d) for d in stored]
    assert dates == list(scen.grid.dates()) and dates[0] == DAY
    assert tuple(k.DateVector(stored)) == tuple(dates)


def test_the_vocabularies_are_taken_as_text():
    by_text = k.core_FlatForward(DAY, 0.03, "null", "act365f", "mf", "continuous")
    by_object = k.core_FlatForward(DAY, 0.03, k.NullCalendar(), k.Actual365Fixed(),
                                   k.ModifiedFollowing, k.Continuous)
    assert by_text.discount(LATER) == by_object.discount(LATER)
    assert by_text.calendar() == k.NullCalendar()
    assert by_text.dayCounter() == k.Actual365Fixed()
    korea = k.SouthKorea(k.SouthKorea.KRX)
    assert k.core_FlatForward(DAY, 0.03, "kr", "act360", "following", "simple").calendar() \
        == korea
    assert korea.adjust(k.Date(1, 3, 2025), "mf") == korea.adjust(k.Date(1, 3, 2025),
                                                                   k.ModifiedFollowing)
    cd = k.core_IborIndex("krwcd", "3M")
    same = k.core_IborIndex("CD", k.Period(3, k.Months), 1, "krw", "kr", "mf", False, "act365f")
    assert same.currency() == cd.currency() == k.KRWCurrency()
    assert same.fixingCalendar() == korea and same.dayCounter() == k.Actual365Fixed()


def test_lists_of_quantlib_python_value_types_convert():
    exercise = k.core_StructuredLegExerciseOption([ql.Date(15, 1, 2026)], [ql.Date(19, 1, 2026)])
    assert exercise.dates() == (LATER,)
    tenors = [ql.Period(1, ql.Years), ql.Period("2Y")]
    ql_curve = k.core_BlackVarianceCurve(DAY, tenors, [0.2, 0.25], k.Interpolator1D.Linear,
                                         ql.NullCalendar(), ql.Actual365Fixed(), "mf")
    own = k.core_BlackVarianceCurve(DAY, [k.Period("1Y"), k.Period("2Y")], [0.2, 0.25],
                                    k.Interpolator1D.Linear, k.NullCalendar(),
                                    k.Actual365Fixed(), k.ModifiedFollowing)
    assert ql_curve.blackVol(1.5, 1.0) == own.blackVol(1.5, 1.0)
    condition = k.core_DatesConditionMC(k.core_IndexPayoffMC("EQ") > 0.0,
                                        [ql.Date(15, 2, 2025), "2025-03-15"], "and")
    assert isinstance(condition, k.core_ConditionMC)
    assert k.Matrix(ql.Matrix([[1.0, 0.3], [0.3, 1.0]])) == k.Matrix([[1.0, 0.3], [0.3, 1.0]])


def _ql_curve():
    return ql.FlatForward(0, ql.NullCalendar(), 0.05, ql.Actual365Fixed())


DATE_TEXT = 'ISO text such as "2025-01-15"'
REFUSED = [
    ("date text", lambda: k.Date("15/01/2025"), RuntimeError,
     "cannot read '15/01/2025' as a Date: a Date is given as"),
    ("date text as argument", lambda: flat_forward(DAY, 0.03).discount("2026/01/15"),
     TypeError, DATE_TEXT),
    ("date text in a list", lambda: k.DateVector(["2026-01-15", "tomorrow"]), TypeError,
     "cannot read 'tomorrow' as a Date"),
    ("NaT", lambda: k.Date(np.datetime64("NaT")), ValueError, "NaT"),
    ("calendar text", lambda: k.core_FlatForward(DAY, 0.03, "nul", "act365f", "mf",
                                                 "continuous"),
     ValueError, "cannot read 'nul' as a Calendar: unknown calendar name\navailable - null"),
    ("day counter text", lambda: k.core_FlatForward(DAY, 0.03, "null", "a365", "mf",
                                                    "continuous"),
     ValueError, "available - act360, act365f"),
    ("convention text", lambda: k.core_FlatForward(DAY, 0.03, "null", "act365f", "mff",
                                                   "continuous"),
     ValueError, "available - modifiedfollowing, following"),
    ("compounding text", lambda: k.core_FlatForward(DAY, 0.03, "null", "act365f", "mf", "cont"),
     ValueError, "unknown compounding name"),
    ("quote as a date", lambda: flat_forward(DAY, 0.03).discount(ql.SimpleQuote(1.0)),
     TypeError, "expected a kestrova Date, got QuantLib.QuantLib.SimpleQuote"),
    ("quote as a date argument", lambda: k.core_StructuredLegExerciseOption(
        [ql.SimpleQuote(1.0)], [DAY]),
     TypeError, "expected a kestrova Date, got QuantLib.QuantLib.SimpleQuote"),
    ("quote as an evaluation date", lambda: k.core_IndexPayoffMC("EQ").evaluate(
        None, ql.SimpleQuote(1.0)),
     TypeError, "when must be a grid index (int), a time in years (float) or a date"),
    ("QuantLib curve in a handle", lambda: k.YieldTermStructureHandle(_ql_curve()),
     TypeError, "expected a kestrova YieldTermStructure, got QuantLib.QuantLib.FlatForward"),
    ("QuantLib handle", lambda: k.core_IborIndex(
        "CD", k.Period(3, k.Months), 1, "krw", "kr", "mf", False, "act365f",
        ql.YieldTermStructureHandle(_ql_curve())),
     TypeError, "expected a kestrova YieldTermStructureHandle, got "
                "QuantLib.QuantLib.YieldTermStructureHandle"),
    ("QuantLib array as a matrix", lambda: k.Matrix(ql.Array(2, 1.0)), TypeError,
     "expected a kestrova Matrix, got QuantLib.QuantLib.Array"),
]


@pytest.mark.parametrize("make, error, text", [r[1:] for r in REFUSED],
                         ids=[r[0] for r in REFUSED])
def test_refusals_name_what_is_accepted(make, error, text):
    with pytest.raises(error) as e:
        make()
    assert text in str(e.value)
    assert "Possible C/C++ prototypes" not in str(e.value)


def test_a_quantlib_matrix_is_a_correlation(tmp_path):
    curve = flat_forward(DAY, 0.03)
    grid = k.core_TimeEqualGrid(DAY, 1, 4)

    def run(corr, name):
        rsg = k.core_Rsg(16, len(grid) - 1, 7, 0, False, "sobol", "jaeckel", "invnormal")
        hw = k.core_HullWhite1FModel("hw", curve, k.core_DeterministicParameter([1.0], [0.05]),
                                     k.core_DeterministicParameter([1.0], [0.01]))
        path = str(tmp_path / name)
        k.core_ScenarioGenerator2([hw], [], corr, grid, rsg, path, False, "", "{}").generate()
        return np.load(path)["data"]

    np.testing.assert_array_equal(run(ql.Matrix([[1.0]]), "ql.npz"), run([[1.0]], "k.npz"))
    with pytest.raises(TypeError, match="expected a kestrova Matrix, got QuantLib.QuantLib.Array"):
        run(ql.Array(1, 1.0), "array.npz")
