"""Configured runs: a TOML file run by the command line equals the same run built in Python,
bit for bit; every mistake in the file is named before anything is simulated; the one-call
`simulate` writes the long form's file."""
import os
import subprocess
import sys
import tomllib

import numpy as np
import pytest

import kestrova as k
from kestrova import config as cfg
from kestrova.configtables import ConfigError

FULL = """\
[run]
date = "2025-01-15"
scenarios = 64
seed = 7
random = "sobol"
output = "run.npz"
report = "run_report"

[grid]
years = 3
per_year = 4

[curves.krw]
tenors = ["1Y", "3Y", "10Y"]
rates = [0.030, 0.032, 0.035]

[curves.fromfile]
file = "curve.csv"

[curves.swaps.bootstrap]
tenors = ["3M", "6M", "1Y", "2Y", "3Y", "5Y"]
kinds = ["cash", "cash", "swap", "swap", "swap", "swap"]
quotes = [0.0300, 0.0305, 0.0310, 0.0318, 0.0325, 0.0336]

[curves.div]
tenors = ["1Y", "10Y"]
rates = [0.010, 0.012]

[volatilities.kospi]
tenors = ["1Y", "3Y"]
vols = [0.20, 0.22]

[[models]]
name = "hw"
type = "hullwhite"
curve = "krw"
a = 0.1
sigma = 0.005
calibrate = { expiries = ["1Y", "2Y"], lengths = ["2Y", "5Y"], vols = [[0.22, 0.20], [0.21, 0.19]] }

[[models]]
name = "hwp"
type = "hullwhite"
curve = "swaps"
a = [0.05, 0.06]
sigma = [0.010, 0.012]
times = [1.0, 3.0]

[[models]]
name = "vasicek"
type = "vasicek"
r0 = 0.02
a = 0.3
mean = 0.04
sigma = 0.01

[[models]]
name = "cir"
type = "cir"
r0 = 0.02
a = 0.5
mean = 0.03
sigma = 0.05

[[models]]
name = "bk"
type = "bk"
curve = "fromfile"
a = 0.1
sigma = 0.2

[[models]]
name = "g2"
type = "g2"
curve = "krw"
a = 0.1
sigma = 0.01
b = 0.3
eta = 0.008
rho = -0.6

[[models]]
name = "kospi"
type = "gbm"
curve = "krw"
spot = 350.0
dividend = 0.01
vol = "kospi"

[[models]]
name = "eq"
type = "gbm"
curve = "krw"
spot = 100.0
dividend = "div"
vol = 0.25

[[models]]
name = "heston"
type = "heston"
curve = "krw"
spot = 55000.0
dividend = 0.01
v0 = 0.06
kappa = 1.8
theta = 0.05
sigma = 0.45
rho = -0.6

[correlation]
"hw,kospi" = 0.3
"g2, heston" = -0.2

[[calculations]]
name = "spot3y"
type = "spot"
model = "hw"
maturity = "3Y"

[[calculations]]
name = "fwd"
type = "forward"
model = "g2"
start = "1Y"
maturity = "3M"
compounding = "simple"

[[calculations]]
name = "df"
type = "discount"
model = "hw"

[[calculations]]
name = "bond2y"
type = "bond"
model = "vasicek"
maturity = 2.0

[[calculations]]
name = "cirret"
type = "bondreturn"
model = "cir"
maturity = "1Y"

[[calculations]]
name = "deflated"
type = "formula"
sources = ["kospi", "df"]
expr = "x1 * x2"

[[calculations]]
name = "kospiret"
type = "return"
source = "kospi"
kind = "logreturn"

[[calculations]]
name = "curvedf"
type = "curve"
curve = "krw"
output = "discount"

[[calculations]]
name = "one"
type = "constant"
value = 1.5
"""

CURVE_CSV = "tenor,rate\n1Y,0.021\n3Y,0.027\n10Y,0.033\n"


def _env():
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(p for p in sys.path if p)
    return env


def kestrova_cmd(*args, cwd, check=True, **kw):
    """`kestrova ...` as a user runs it (python -m kestrova, as the console script does)."""
    r = subprocess.run([sys.executable, "-m", "kestrova", *map(str, args)], cwd=cwd,
                       capture_output=True, text=True, env=_env(), check=False, **kw)
    if check:
        assert r.returncode == 0, r.stderr
    return r


def _python_long_form(folder):
    """The FULL run built by hand with the module's classes."""
    today = k.Date(15, 1, 2025)
    k.setEvaluationDate(today)
    nc, dc, mf, cont = k.NullCalendar(), k.Actual365Fixed(), k.ModifiedFollowing, k.Continuous
    lin, ff = k.Interpolator1D_Linear, k.Extrapolator1D_FlatForward
    krw = k.core_ZeroYieldCurveExt(today, ["1Y", "3Y", "10Y"], [0.030, 0.032, 0.035], lin, ff,
                                   nc, dc, mf, cont)
    fromfile = k.core_ZeroYieldCurveExt(today, ["1Y", "3Y", "10Y"], [0.021, 0.027, 0.033], lin,
                                        ff, nc, dc, mf, cont)
    swaps = k.core_BootstapSwapCurveCCP(today, ["3M", "6M", "1Y", "2Y", "3Y", "5Y"],
                                        ["cash", "cash", "swap", "swap", "swap", "swap"],
                                        [0.0300, 0.0305, 0.0310, 0.0318, 0.0325, 0.0336], lin,
                                        k.FlatExtrapolation("forward"), "IRSKRW_KRCCP", False)
    div = k.core_ZeroYieldCurveExt(today, ["1Y", "10Y"], [0.010, 0.012], lin, ff, nc, dc, mf,
                                   cont)
    P = k.core_DeterministicParameter
    hw = k.core_HullWhite1FModel("hw", krw, P([1.0], [0.1]), P([1.0], [0.005]))
    handle = k.YieldTermStructureHandle(krw)
    cd = k.core_IborIndex("krwcd", "3M")
    cd.setYieldCurve(krw)
    vols = {("1Y", "2Y"): 0.22, ("1Y", "5Y"): 0.20, ("2Y", "2Y"): 0.21, ("2Y", "5Y"): 0.19}
    helpers = [k.core_SwaptionHelper(k.Period(e), k.Period(n), k.QuoteHandle(k.SimpleQuote(v)),
                                     cd, k.Period("3M"), dc, dc, handle)
               for (e, n), v in vols.items()]
    fitted = k.core_ModelCalibrator().calibrate_model(
        hw, helpers, k.LevenbergMarquardt(), k.EndCriteria(200, 20, 1e-10, 1e-10, 1e-10),
        k.PositiveConstraint())
    hwp = k.core_HullWhite1FModel("hwp", swaps, P([1.0, 3.0], [0.05, 0.06]),
                                  P([1.0, 3.0], [0.010, 0.012]))
    vas = k.core_Vasicek1FModel("vasicek", 0.02, 0.3, 0.04, 0.01)
    cir = k.core_CIR1FModel("cir", 0.02, 0.5, 0.03, 0.05)
    bk = k.core_BK1FModel("bk", fromfile, P([1.0], [0.1]), P([1.0], [0.2]))
    g2 = k.core_GTwoExtModel("g2", krw, 0.1, 0.01, 0.3, 0.008, -0.6)
    flat_div = k.core_FlatForward(today, 0.01, nc, dc, mf, cont)
    vts = k.core_BlackVarianceCurve(today, [k.Period("1Y"), k.Period("3Y")], [0.20, 0.22], lin,
                                    "NULL")
    kospi = k.core_GBMModel("kospi", 350.0, krw, flat_div, vts)
    eq = k.core_GBMModel("eq", 100.0, krw, div, k.core_BlackConstantVol(today, 0.25, nc, dc))
    heston = k.core_HestonModel("heston", 55000.0, krw, k.core_FlatForward(today, 0.01, nc, dc,
                                                                           mf, cont),
                                0.06, 1.8, 0.05, 0.45, -0.6)
    models = [hw, hwp, vas, cir, bk, g2, kospi, eq, heston]
    df = k.core_DiscountFactorCalc("df", hw, exact=True)
    calcs = [k.core_SpotRateCalc("spot3y", hw, k.Period("3Y"), k.Continuous),
             k.core_ForwardRateCalc("fwd", g2, k.Period("1Y"), k.Period("3M"), k.Simple),
             df,
             k.core_DiscountBondCalc("bond2y", vas, 2.0),
             k.core_DiscountBondReturnCalc("cirret", cir, k.Period("1Y"), True)]
    calcs.append(k.core_MathExprFunctionWrapperCalc("deflated", [kospi, df], "x1 * x2"))
    calcs += [k.core_ReturnWrapperCalc("kospiret", kospi, "logreturn"),
              k.core_YieldCurveValueCalc("curvedf", krw, "discount", k.Continuous),
              k.core_ConstantValueCalc("one", 1.5)]
    corr = np.eye(9)
    corr[0, 6] = corr[6, 0] = 0.3
    corr[5, 8] = corr[8, 5] = -0.2
    grid = k.core_TimeEqualGrid(today, 3, 4)
    rsg = k.core_Rsg(64, 11 * 12, 7, 0, False, "sobol", "jaeckel", "invnormal")
    path = str(folder / "python.npz")
    k.core_ScenarioGenerator2(models, calcs, corr.tolist(), grid, rsg, path, False, "",
                              "{}").generate()
    return path, fitted


@pytest.fixture(scope="module")
def full_run(tmp_path_factory):
    """FULL run from the command line in a subprocess."""
    folder = tmp_path_factory.mktemp("full")
    (folder / "scenarios.toml").write_text(FULL)
    (folder / "curve.csv").write_text(CURVE_CSV)
    r = kestrova_cmd("run", "scenarios.toml", "--no-plots", cwd=folder)
    return folder, r


def test_the_command_line_run_equals_the_python_long_form(full_run, tmp_path):
    folder, r = full_run
    path, fitted = _python_long_form(tmp_path)
    ours, theirs = k.core_ScenarioResult(str(folder / "run.npz")), k.core_ScenarioResult(path)
    assert list(ours.columnNames()) == list(theirs.columnNames())
    assert len(ours.columnNames()) == 18
    a, b = np.asarray(ours.pathsArray()), np.asarray(theirs.pathsArray())
    assert a.shape == (64, 18, 13)
    assert np.array_equal(a, b)          # every model, calculation and scenario, to the bit
    assert "calibrated hw: " + ", ".join(f"{v:.6g}" for v in fitted) in r.stdout
    # the configuration is kept with the results, with its SHA-256 as the file's hash
    import hashlib
    import json
    sha = hashlib.sha256(FULL.encode()).hexdigest()
    assert ours.hashCode() == sha
    from kestrova.validation import ScenarioFile
    doc = ScenarioFile(str(folder / "run.npz")).input_json()
    assert doc["config"] == FULL and doc["config_sha256"] == sha
    assert doc["dividends"]["kospi"] == 0.01 and doc["dividends"]["heston"] == 0.01
    _, discounts = doc["dividends"]["eq"]          # a dividend curve: its discounts
    assert np.isclose(discounts[-1], np.exp(-(0.010 + 0.002 * 2 / 9) * 3.0), rtol=1e-4)
    assert np.allclose(doc["curve"]["discounts"][-1], np.exp(-0.032 * 3.0), rtol=1e-12)
    json.dumps(doc)
    # and the report was written beside it
    assert (folder / "run_report" / "index.html").exists()
    assert "report: " in r.stdout


def test_run_config_from_a_dict_equals_the_file(full_run, tmp_path, monkeypatch):
    import tomllib
    folder, _ = full_run
    data = tomllib.loads(FULL)
    data["run"]["output"] = str(tmp_path / "dict.npz")
    data["curves"]["fromfile"]["file"] = str(folder / "curve.csv")
    reader = k.run_config(data)
    assert np.array_equal(np.asarray(reader.pathsArray()),
                          np.asarray(k.core_ScenarioResult(str(folder / "run.npz")).pathsArray()))


SMALL = """\
[run]
date = "2025-01-15"
scenarios = 20
output = "small.npz"

[grid]
years = 1
per_year = 12

[curves.krw]
tenors = ["1Y", "10Y"]
rates = [0.03, 0.035]

[[models]]
name = "hw"
type = "hullwhite"
curve = "krw"
a = 0.1
sigma = 0.01

[[models]]
name = "kospi"
type = "gbm"
curve = "krw"
spot = 100.0
vol = 0.2

[correlation]
"hw,kospi" = 0.3

[[calculations]]
name = "df"
type = "discount"
model = "hw"
"""

# (replace this, by that) in SMALL: the message names the table, the key and the line
MISTAKES = [
    ('a = 0.1\n', 'a = 0.1\nalpha = 0.2\n',
     "line 19: [[models]] #1 (hw), key 'alpha': unknown key; accepted: name, type, curve, a"),
    ('scenarios = 20', 'scenarios = "20"',
     "line 3: [run], key 'scenarios': must be an integer, not a text"),
    ('scenarios = 20', 'scenarios = 5', "[run], key 'scenarios': must be at least 11, not 5"),
    ('type = "gbm"', 'type = "gmb"',
     ("line 23: [[models]] #2 (kospi), key 'type': unknown model type 'gmb'; available - "
     "hullwhite, bk, vasicek, cir, g2, gbm, heston, gk")),
    ('curve = "krw"\na = 0.1', 'curve = "usd"\na = 0.1',
     "line 17: [[models]] #1 (hw), key 'curve': no curve 'usd'; curves: krw"),
    ('"hw,kospi" = 0.3', '"hw,kospi" = 0.3\n"kospi,hw" = 0.4',
     "[correlation], key 'kospi,hw': given twice with different values"),
    ('"hw,kospi" = 0.3', '"hw,kospy" = 0.3', "key 'hw,kospy': no model 'kospy'"),
    ('"hw,kospi" = 0.3', 'matrix = [[1.0, 0.3], [0.2, 1.0]]',
     "line 29: [correlation], key 'matrix': not symmetric: element (2, 1) is 0.2, (1, 2) is 0.3"),
    ('"hw,kospi" = 0.3', 'matrix = [[1.0, 1.2], [1.2, 1.0]]',
     "line 29: [correlation], key 'matrix': not positive definite"),
    ('"hw,kospi" = 0.3', '"hw,kospi" = 1.5', "key 'hw,kospi': must lie in [-1, 1], not 1.5"),
    ('model = "hw"', 'model = "kospi"',
     ("line 34: [[calculations]] #1 (df), key 'model': a discount calculation needs an "
     "interest-rate model")),
    ('type = "discount"', 'type = "discounts"',
     "[[calculations]] #1 (df), key 'type': unknown calculation type 'discounts'"),
    ('per_year = 12', 'per_year = 12\nsteps = 4', "line 9: [grid], key 'steps': unknown key"),
    ('date = "2025-01-15"', 'date = "15/01/2025"', "line 2: [run], key 'date': not an ISO date"),
    ('rates = [0.03, 0.035]', 'rates = [0.03]', "[curves.krw], key 'rates': has 1 values for 2"),
    ('tenors = ["1Y", "10Y"]', 'tenors = ["1Y", "10X"]', ("[curves.krw], key 'tenors': not a "
     "tenor '10X'")),
    ('rates = [0.03, 0.035]', 'rates = [0.03, 0.035]\ndaycounter = "act366"',
     "[curves.krw], key 'daycounter': unknown daycounter name available - act360"),
    ('name = "kospi"', 'name = "HW"', ("[[models]] #2 (HW), key 'name': 'HW' is taken by "
     "[[models]] #1")),
    ('spot = 100.0', 'spot = true', "key 'spot': must be a number, not a boolean"),
    ('[grid]', '[grids]', "[grids]: unknown table"),
    ('scenarios = 20', 'scenarios = 20\nscenarios = 30', ("not valid TOML: Cannot overwrite a "
     "value (at line 4")),
]


@pytest.mark.parametrize("old,new,message", MISTAKES, ids=[m[2][:40] for m in MISTAKES])
def test_each_mistake_is_named_before_anything_runs(tmp_path, old, new, message):
    assert old in SMALL
    path = tmp_path / "bad.toml"
    path.write_text(SMALL.replace(old, new, 1))
    with pytest.raises(cfg.ConfigError) as e:
        cfg.load(str(path))
    assert message in str(e.value)
    assert str(e.value).startswith(str(path))


def test_csv_inputs_read_as_their_inline_forms(tmp_path):
    (tmp_path / "vols.csv").write_text("expiry,2Y,5Y\n1Y,0.22,0.20\n2Y,0.21,0.19\n")
    (tmp_path / "curve.csv").write_text("1Y,0.03\n10Y,0.035\n")
    inline = SMALL.replace("a = 0.1\n", 'a = 0.1\ncalibrate = { expiries = ["1Y", "2Y"], '
                           'lengths = ["2Y", "5Y"], vols = [[0.22, 0.20], [0.21, 0.19]] }\n')
    files = SMALL.replace("a = 0.1\n", 'a = 0.1\ncalibrate = { file = "vols.csv" }\n').replace(
        'tenors = ["1Y", "10Y"]\nrates = [0.03, 0.035]', 'file = "curve.csv"')
    (tmp_path / "inline.toml").write_text(inline)
    (tmp_path / "files.toml").write_text(files)
    a, b = cfg.load(str(tmp_path / "inline.toml")), cfg.load(str(tmp_path / "files.toml"))
    assert a.models[0].calibrate == b.models[0].calibrate
    assert (a.curves["krw"].tenors, a.curves["krw"].rates) == (b.curves["krw"].tenors,
                                                              b.curves["krw"].rates)
    dated = SMALL.replace("per_year = 12", 'frequency = "endofmonth"')
    (tmp_path / "dated.toml").write_text(dated)
    built = cfg.build(cfg.load(str(tmp_path / "dated.toml")))
    assert str(built.grid.dates()[1]) == str(k.Date(31, 1, 2025))


VASICEK = """\
[[models]]
name = "hw"
type = "vasicek"
r0 = 0.03
a = 0.3
mean = 0.035
sigma = 0.01
calibrate = { expiries = ["1Y", "2Y"], lengths = ["2Y", "5Y"], vols = [[0.22, 0.20]] }
"""


def test_models_on_their_own_curves_calibrate_and_deflate(tmp_path):
    """Vasicek carries its own curve: calibration and the report's curve use it."""
    hw = '[[models]]\nname = "hw"\ntype = "hullwhite"\ncurve = "krw"\na = 0.1\nsigma = 0.01\n'
    assert hw in SMALL
    (tmp_path / "v.toml").write_text(SMALL.replace(hw, VASICEK.replace(
        "[[0.22, 0.20]]", "[[0.22, 0.20], [0.21, 0.19]]")))
    built = cfg.build(cfg.load(str(tmp_path / "v.toml")))
    fitted = built.calibrations["hw"]
    model = built.models[0]
    assert fitted == [model.r0(), model.alpha(), model.longterm(), model.sigma()]
    assert fitted != [0.03, 0.3, 0.035, 0.01]
    import json
    doc = json.loads(built.json_input())
    curve = model.fittingCurve().currentLink()
    assert doc["curve"]["discounts"][-1] == curve.discount(doc["curve"]["times"][-1])


def test_a_mistake_from_the_command_line_is_one_line_and_writes_nothing(tmp_path):
    (tmp_path / "bad.toml").write_text(SMALL.replace("a = 0.1\n", "a = 0.1\nalpha = 2\n"))
    r = kestrova_cmd("run", "bad.toml", cwd=tmp_path, check=False)
    assert r.returncode == 1
    assert r.stderr.count("\n") == 1 and "Traceback" not in r.stderr
    assert "key 'alpha': unknown key" in r.stderr and "line 19" in r.stderr
    assert os.listdir(tmp_path) == ["bad.toml"]


def test_a_run_on_two_processes_writes_the_same_paths(tmp_path):
    (tmp_path / "one.toml").write_text(SMALL.replace("scenarios = 20", "scenarios = 40\nseed = 3"))
    (tmp_path / "two.toml").write_text(SMALL.replace("scenarios = 20", "scenarios = 40\nseed = 3\n"
                                                     "workers = 2"))
    one = k.run_config(str(tmp_path / "one.toml"), output=str(tmp_path / "one.npz"))
    two = k.run_config(str(tmp_path / "two.toml"), output=str(tmp_path / "two.npz"))
    assert np.array_equal(np.asarray(one.pathsArray()), np.asarray(two.pathsArray()))
    # a drawn seed is drawn once for every range, and recorded
    (tmp_path / "drawn.toml").write_text(SMALL.replace("scenarios = 20", "scenarios = 40\n"
                                                       "workers = 2"))
    drawn = k.run_config(str(tmp_path / "drawn.toml"))
    assert 0 < drawn.seed() < 2**31


def test_command_line_overrides_are_kept_with_the_configuration(tmp_path):
    (tmp_path / "small.toml").write_text(SMALL)
    kestrova_cmd("run", "small.toml", "--scenarios", 30, "--seed", 3, "--output", "o.npz",
                 "--no-report", cwd=tmp_path)
    from kestrova.validation import ScenarioFile
    doc = ScenarioFile(str(tmp_path / "o.npz")).input_json()
    assert doc["overrides"] == {"scenarios": 30, "seed": 3} and doc["config"] == SMALL
    reader = k.core_ScenarioResult(str(tmp_path / "o.npz"))
    assert reader.simulNum() == 30 and reader.seed() == 3
    r = kestrova_cmd("run", "small.toml", "--workers", 0, cwd=tmp_path, check=False)
    assert r.returncode == 1 and "--workers must be at least 1" in r.stderr


def test_simulate_equals_the_long_form(tmp_path):
    today = k.Date(15, 1, 2025)
    k.setEvaluationDate(today)
    curve = k.core_FlatForward(today, 0.03, k.NullCalendar(), k.Actual365Fixed(),
                               k.ModifiedFollowing, k.Continuous)
    hw = k.core_HullWhite1FModel("hw", curve, k.core_DeterministicParameter([1.0], [0.1]),
                                 k.core_DeterministicParameter([1.0], [0.01]))
    stock = k.core_HestonModel("stock", 100.0, curve, curve, 0.04, 1.5, 0.04, 0.3, -0.5)
    spot = k.core_SpotRateCalc("spot", hw, k.Period("2Y"), k.Continuous)
    grid = k.core_TimeEqualGrid(today, 2, 12)
    reader = k.simulate([hw, stock], grid, tmp_path / "short.npz", 50, calcs=[spot],
                        correlation={("HW", "stock"): 0.4}, seed=3, moment_matching=True)
    rsg = k.core_Rsg(50, 3 * 24, 3, 0, True, "sobol", "jaeckel", "invnormal")
    long_path = str(tmp_path / "long.npz")
    k.core_ScenarioGenerator2([hw, stock], [spot], [[1, .4], [.4, 1]], grid, rsg, long_path,
                              True, "", "{}").generate()
    assert np.array_equal(np.asarray(reader.pathsArray()),
                          np.asarray(k.core_ScenarioResult(long_path).pathsArray()))
    # the keyword defaults of the long form are the same run
    rsg = k.core_Rsg(50, 3 * 24, seed=3, isMomentMatching=True)
    k.core_ScenarioGenerator2([hw, stock], [spot], [[1, .4], [.4, 1]], grid, rsg,
                              str(tmp_path / "kw.npz"), processMomentMatch=True).generate()
    with open(long_path, "rb") as a, open(tmp_path / "kw.npz", "rb") as b:
        sa, sb = a.read(), b.read()
    assert len(sa) == len(sb)
    assert np.array_equal(np.asarray(k.core_ScenarioResult(str(tmp_path / "kw.npz"))
                                     .pathsArray()), np.asarray(reader.pathsArray()))
    pseudo = k.core_Rsg(20, 4, seed=5, randomType="pseudo")
    assert pseudo.type().lower().startswith("pseudo") or "mersenne" in pseudo.type().lower()


def test_simulate_names_a_wrong_correlation_pair(tmp_path):
    today = k.Date(15, 1, 2025)
    k.setEvaluationDate(today)
    curve = k.core_FlatForward(today, 0.03, k.NullCalendar(), k.Actual365Fixed(),
                               k.ModifiedFollowing, k.Continuous)
    hw = k.core_HullWhite1FModel("hw", curve, k.core_DeterministicParameter([1.0], [0.1]),
                                 k.core_DeterministicParameter([1.0], [0.01]))
    with pytest.raises(ValueError, match="no model 'g2'"):
        k.simulate([hw], k.core_TimeEqualGrid(today, 1, 4), tmp_path / "x.npz", 20,
                   correlation={"hw,g2": 0.1})
    assert not (tmp_path / "x.npz").exists()


def test_ctrl_c_during_a_run_leaves_no_output(tmp_path):
    import signal
    import time
    text = SMALL.replace("scenarios = 20", "scenarios = 2000000").replace(
        "years = 1", "years = 30")
    (tmp_path / "big.toml").write_text(text)
    p = subprocess.Popen([sys.executable, "-m", "kestrova", "run", "big.toml", "--progress",
                          "--no-report"], cwd=tmp_path, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True, env=_env())
    # the progress line shows once the simulation runs
    deadline = time.monotonic() + 120
    seen = ""
    while time.monotonic() < deadline and "scenario" not in seen:
        seen += p.stderr.read(1)
    assert "scenario" in seen
    p.send_signal(signal.SIGINT)
    _out, err = p.communicate(timeout=60)
    assert p.returncode == 130, err
    assert "interrupted" in err and "Traceback" not in err
    assert sorted(os.listdir(tmp_path)) == ["big.toml"]


JOINT = """
[run]
date = "2025-01-15"
scenarios = 200
seed = 42
output = "joint.npz"

[grid]
years = 2
per_year = 12

[curves.krw]
tenors = ["1Y", "5Y"]
rates = [0.029, 0.031]

[curves.usd]
tenors = ["1Y", "5Y"]
rates = [0.043, 0.039]

[[models]]
name = "KRW"
type = "hullwhite"
curve = "krw"
a = 0.05
sigma = 0.008

[[models]]
name = "USD"
type = "hullwhite"
curve = "usd"
a = 0.06
sigma = 0.01

[[models]]
name = "USDKRW"
type = "gk"
curve = "krw"
foreign_curve = "usd"
spot = 1450.0
vol = 0.09
domestic_rate_model = "KRW"
foreign_rate_model = "USD"

[[models]]
name = "KOSPI"
type = "gbm"
curve = "krw"
spot = 350.0
dividend = 0.018
vol = 0.22
rate_model = "KRW"

[correlation]
"KRW,USD" = 0.35
"KRW,USDKRW" = -0.25
"KRW,KOSPI" = 0.2

[[calculations]]
name = "D_KRW"
type = "deflator"
model = "KRW"
"""


def test_a_joint_run_in_two_currencies_equals_the_python_form(tmp_path, monkeypatch):
    """gk, the rate-model links of prices and the deflator, configured as in Python."""
    monkeypatch.chdir(tmp_path)
    (tmp_path / "joint.toml").write_text(JOINT)
    kestrova_cmd("run", "joint.toml", "--no-report", cwd=tmp_path)
    today = k.Date(15, 1, 2025)
    k.setEvaluationDate(today)

    def zero(rates):
        return k.core_ZeroYieldCurveExt(today, ["1Y", "5Y"], rates, k.Interpolator1D_Linear,
                                        k.Extrapolator1D_FlatForward, k.NullCalendar(),
                                        k.Actual365Fixed(), k.ModifiedFollowing, k.Continuous)

    def vol(v):
        return k.core_BlackConstantVol(today, v, k.NullCalendar(), k.Actual365Fixed())

    def const(v):
        return k.core_DeterministicParameter([1.0], [v])

    krw, usd = zero([0.029, 0.031]), zero([0.043, 0.039])
    hw_krw = k.core_HullWhite1FModel("KRW", krw, const(0.05), const(0.008))
    hw_usd = k.core_HullWhite1FModel("USD", usd, const(0.06), const(0.01))
    fx = k.core_GKModel("USDKRW", 1450.0, usd, krw, vol(0.09), domesticRateModel=hw_krw,
                        foreignRateModel=hw_usd)
    div = k.core_FlatForward(today, 0.018, k.NullCalendar(), k.Actual365Fixed(),
                             k.ModifiedFollowing, k.Continuous)
    kospi = k.core_GBMModel("KOSPI", 350.0, krw, div, vol(0.22), rateModel=hw_krw)
    reader = k.simulate([hw_krw, hw_usd, fx, kospi], k.core_TimeEqualGrid(today, 2, 12),
                        tmp_path / "python.npz", 200,
                        calcs=[k.core_DeflatorCalc("D_KRW", hw_krw)],
                        correlation={"KRW,USD": 0.35, "KRW,USDKRW": -0.25, "KRW,KOSPI": 0.2},
                        seed=42)
    assert np.array_equal(np.asarray(reader.pathsArray()),
                          np.asarray(k.core_ScenarioResult("joint.npz").pathsArray()))


@pytest.mark.parametrize("old,new,message", [
    ('\nrate_model = "KRW"', '\nrate_model = "KOSPI"', "key 'rate_model': no rate model 'KOSPI' "
     "before this one"),
    ('\nrate_model = "KRW"', '\nrate_model = "USDKRW"', "key 'rate_model': 'USDKRW' is a gk model, "
     "not an interest-rate model"),
    ('\nmodel = "KRW"', '\nmodel = "KOSPI"', "a deflator calculation needs an interest-rate model"),
    ('foreign_curve = "usd"', 'foreign_curve = "eur"', "key 'foreign_curve': no curve 'eur'"),
])
def test_joint_run_mistakes_are_named(tmp_path, old, new, message):
    with pytest.raises(ConfigError) as e:
        k.run_config(tomllib.loads(JOINT.replace(old, new)))
    assert message in str(e.value)
