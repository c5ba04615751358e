"""kestrova and QuantLib-Python in one process: no shared globals, foreign objects refused or
converted by value, in either import order."""
import subprocess
import sys
import textwrap

import pytest

pytest.importorskip("QuantLib")

# Each module gets its own evaluation date, builds a curve and prices with it; the other
# module's date must not move. Run in both import orders, each in a fresh interpreter.
_BOTH_MODULES = """
import math
{imports}

k.setEvaluationDate(k.Date(15, 1, 2025))
ql.Settings.instance().evaluationDate = ql.Date(20, 6, 2031)
assert k.Settings.getEvaluationDate() == k.Date(15, 1, 2025)
assert ql.Settings.instance().evaluationDate == ql.Date(20, 6, 2031)

kc = k.core_FlatForward(k.Date(15, 1, 2025), 0.03, k.NullCalendar(), k.Actual365Fixed(),
                        k.ModifiedFollowing, k.Continuous)
qc = ql.FlatForward(0, ql.NullCalendar(), 0.05, ql.Actual365Fixed())
assert qc.referenceDate() == ql.Date(20, 6, 2031)
assert abs(kc.discount(2.0) - math.exp(-0.06)) < 1e-14
assert abs(qc.discount(2.0) - math.exp(-0.10)) < 1e-14

# Fixings live in each module's own history.
ql_index = ql.Euribor6M()
ql_index.addFixing(ql.Date(19, 6, 2031), 0.042)
cd = k.core_IborIndex("krwcd", "3M")
cd.addFixing(k.Date(14, 1, 2025), 0.0351)
assert cd.fixing(k.Date(14, 1, 2025)) == 0.0351
assert ql_index.fixing(ql.Date(19, 6, 2031)) == 0.042

# A generation through kestrova while QuantLib-Python holds a different date.
grid = k.core_TimeEqualGrid(k.Date(15, 1, 2025), 1, 4)
rsg = k.core_Rsg(64, len(grid) - 1, 7, 0, False, "sobol", "jaeckel", "invnormal")
hw = k.core_HullWhite1FModel("hw", kc, k.core_DeterministicParameter([1.0], [0.05]),
                             k.core_DeterministicParameter([1.0], [0.01]))
import os, tempfile
path = os.path.join(tempfile.mkdtemp(), "mixed.npz")
k.core_ScenarioGenerator2([hw], [], [[1.0]], grid, rsg, path, False, "", "{{}}").generate()
assert k.core_ScenarioResult(path).simulNum() == 64

# Value types convert by value; everything else is refused with a TypeError.
assert kc.discount(k.Date(15, 1, 2027)) == kc.discount(ql.Date(15, 1, 2027))
assert k.Date(ql.Date(15, 1, 2027)) == k.Date(15, 1, 2027)
assert k.Actual360() == ql.Actual360()
curve = k.core_FlatForward(ql.Date(15, 1, 2025), 0.03, ql.TARGET(), ql.Actual360(),
                           k.ModifiedFollowing, k.Continuous)
assert curve.dayCounter().name() == "Actual/360"
assert curve.calendar().name() == ql.TARGET().name()
try:
    k.core_GBMModel("EQ", 100.0, qc, kc, k.core_BlackConstantVol(k.Date(15, 1, 2025), 0.2,
                                                                   k.NullCalendar(),
                                                                   k.Actual365Fixed()))
except TypeError as e:
    assert "YieldTermStructure" in str(e), str(e)
else:
    raise AssertionError("a QuantLib-Python curve was accepted")

assert k.Settings.getEvaluationDate() == k.Date(15, 1, 2025)
assert ql.Settings.instance().evaluationDate == ql.Date(20, 6, 2031)
print("ok")
"""


@pytest.mark.parametrize(
    "imports",
    ["import kestrova as k\nimport QuantLib as ql", "import QuantLib as ql\nimport kestrova as k"],
    ids=["kestrova-first", "quantlib-first"],
)
def test_both_modules_in_one_process(imports):
    code = textwrap.dedent(_BOTH_MODULES).format(imports=imports)
    run = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                         timeout=120)
    assert run.returncode == 0, run.stderr[-3000:]
    assert run.stdout.strip() == "ok"


# In this process too (the test above shows the two modules keep apart): QuantLib-Python's
# value types are converted by value, anything else is refused naming the expected class.
def _converted_and_refused():
    import QuantLib as ql

    import kestrova as k
    today = k.Date(15, 1, 2025)

    def curve(calendar=None, day_counter=None):
        return k.core_FlatForward(today, 0.03, calendar or k.NullCalendar(),
                                  day_counter or k.Actual365Fixed(), k.ModifiedFollowing,
                                  k.Continuous)

    converted = [
        ("Date", lambda: k.core_TimeEqualGrid(ql.Date(15, 1, 2025), 1, 4).refDate(), today),
        ("Date by value", lambda: k.InterestRate(0.03, k.Actual365Fixed(), k.Continuous,
                                                 k.Annual).compoundFactor(
            ql.Date(15, 1, 2025), ql.Date(15, 1, 2026)),
         k.InterestRate(0.03, k.Actual365Fixed(), k.Continuous, k.Annual).compoundFactor(
             today, k.Date(15, 1, 2026))),
        ("Period", lambda: today + ql.Period(3, ql.Months), k.Date(15, 4, 2025)),
        ("Calendar", lambda: curve(calendar=ql.TARGET()).calendar().name(), "TARGET"),
        ("Calendar market", lambda: curve(calendar=ql.UnitedStates(
            ql.UnitedStates.GovernmentBond)).calendar().name(),
         k.UnitedStates(k.UnitedStates.GovernmentBond).name()),
        ("DayCounter", lambda: curve(day_counter=ql.Actual360()).dayCounter().name(),
         "Actual/360"),
        ("DayCounter equality", lambda: k.Thirty360(k.Thirty360_BondBasis)
         == ql.Thirty360(ql.Thirty360.BondBasis), True),
        ("Currency", lambda: k.Money(ql.USDCurrency(), 2.5).currency().code(), "USD"),
    ]
    refused = [
        ("curve", lambda: k.core_GBMModel(
            "EQ", 100.0, ql.FlatForward(0, ql.NullCalendar(), 0.03, ql.Actual365Fixed()),
            curve(), k.core_BlackConstantVol(today, 0.2, k.NullCalendar(),
                                             k.Actual365Fixed())),
         "expected a kestrova YieldTermStructure"),
        ("quote", lambda: k.QuoteHandle(ql.SimpleQuote(1.0)), "kestrova Quote"),
        ("joint calendar", lambda: curve(calendar=ql.JointCalendar(ql.TARGET(), ql.Japan())),
         "to a kestrova Calendar"),
        ("day counter of no known name", lambda: curve(day_counter=ql.Business252()),
         "to a kestrova DayCounter"),
    ]
    return converted, refused


_CONVERTED, _REFUSED = _converted_and_refused()


@pytest.mark.parametrize("make, expected", [(m, e) for _, m, e in _CONVERTED],
                         ids=[n for n, _, _ in _CONVERTED])
def test_value_types_of_quantlib_python_are_converted(make, expected):
    assert make() == expected


@pytest.mark.parametrize("make, text", [(m, t) for _, m, t in _REFUSED],
                         ids=[n for n, _, _ in _REFUSED])
def test_other_objects_of_quantlib_python_are_refused(make, text):
    with pytest.raises(TypeError) as e:
        make()
    assert text in str(e.value)
