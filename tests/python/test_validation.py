"""kestrova.validation on generated files: a sound set passes, a broken drift is caught, the
report command writes its plots and page; the streamed statistics are numpy's on the file."""
import json
import os
import subprocess
import sys

import numpy as np
import pytest

import kestrova as k
from kestrova import validation as v
from support import flat_forward

TODAY = (15, 1, 2025)
SCENARIOS = 8192


def _generate(path, today, equity_shift=0.0):
    """Hull-White on a rising curve with its exact discount factor, a GBM index discounted on
    the same curve (its drift shifted by equity_shift), monthly over three years."""
    tenors = ["1Y", "2Y", "3Y", "5Y"]
    rates = [0.020, 0.024, 0.027, 0.030]
    curve = k.core_ZeroYieldCurveExt(today, tenors, rates, k.Interpolator1D_Linear,
                                     k.Extrapolator1D_FlatForward, k.NullCalendar(),
                                     k.Actual365Fixed(), k.ModifiedFollowing, k.Continuous)
    hw = k.core_HullWhite1FModel("hw", curve, k.core_DeterministicParameter([1.0], [0.05]),
                                 k.core_DeterministicParameter([1.0], [0.012]))
    riskfree = curve if equity_shift == 0.0 else k.core_ZeroYieldCurveExt(
        today, tenors, [r + equity_shift for r in rates], k.Interpolator1D_Linear,
        k.Extrapolator1D_FlatForward, k.NullCalendar(), k.Actual365Fixed(),
        k.ModifiedFollowing, k.Continuous)
    vol = k.core_BlackConstantVol(today, 0.2, k.NullCalendar(), k.Actual365Fixed())
    gbm = k.core_GBMModel("index", 100.0, riskfree, flat_forward(today, 0.01), vol)
    df = k.core_DiscountFactorCalc("df", hw, exact=True)
    bond = k.core_DiscountBondCalc("bond2y", hw, 2.0)
    grid = k.core_TimeEqualGrid(today, 3, 12)
    rsg = k.core_Rsg(SCENARIOS, 2 * (len(grid) - 1), 1, 0, False, "sobol", "jaeckel", "invnormal")
    times = list(grid.times()) + [5.0]
    stored = {"curve": {"times": times, "discounts": [curve.discount(t) for t in times]},
              "dividends": {"index": 0.01}}
    # the index's drift takes deterministic rates: it is a martingale under the stochastic
    # deflator only when its shocks are independent of the rate's
    k.core_ScenarioGenerator2([hw, gbm], [df, bond], [[1.0, 0.0], [0.0, 1.0]], grid, rsg,
                              str(path), False, "", json.dumps(stored)).generate()
    return curve


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    d = tmp_path_factory.mktemp("validation")
    today = k.Date(*TODAY)
    k.setEvaluationDate(today)
    good, broken = d / "good.npz", d / "broken.npz"
    curve = _generate(good, today)
    _generate(broken, today, equity_shift=0.01)
    return good, broken, curve


def test_a_sound_set_passes_every_check(files):
    good, _, curve = files
    _, results, _ = v.run_checks(str(good), curve=curve, bonds={"bond2y": 2.0})
    kinds = {(r.kind, r.column) for r in results}
    assert kinds == {("zcb", "df"), ("zcb-bond", "bond2y"), ("martingale", "index")}
    for r in results:
        assert r.line_passed, r
        assert np.all(np.isfinite(r.z))


def test_a_drift_shifted_by_one_percent_is_flagged(files):
    _, broken, curve = files
    _, results, _ = v.run_checks(str(broken), curve=curve)
    by_kind = {r.kind: r for r in results}
    assert by_kind["zcb"].line_passed  # the rates are sound
    m = by_kind["martingale"]
    assert not m.line_passed
    # the deflated index grows by about 1 % a year: z far beyond the bound at three years
    assert m.z[-1] > 2 * m.bound
    assert m.value[-1] / m.expected[-1] == pytest.approx(np.exp(0.03), abs=8 * m.stderr[-1])


def test_streamed_statistics_are_numpys_on_the_whole_file(files):
    good, _, curve = files
    f, results, fans = v.run_checks(str(good), curve=curve)
    reader = k.core_ScenarioResult(str(good))
    paths = np.array(reader.pathsArray())  # the whole file, for this small check only
    names = list(reader.assetNames())
    d = paths[:, names.index("df"), :]
    x = paths[:, names.index("index"), :]
    zcb = next(r for r in results if r.kind == "zcb")
    mart = next(r for r in results if r.kind == "martingale")
    np.testing.assert_allclose(zcb.value, d.mean(axis=0), rtol=1e-12)
    np.testing.assert_allclose(zcb.stderr, d.std(axis=0, ddof=1) / np.sqrt(len(d)), rtol=1e-6,
                               atol=1e-15)
    np.testing.assert_allclose(mart.value, (x * d).mean(axis=0) / 100.0, rtol=1e-12)
    np.testing.assert_allclose(mart.expected, np.exp(-0.01 * f.times), rtol=1e-14)
    # fan percentiles from the histograms: within a bin of numpy's
    levels, q = fans["index"]
    width = (x.max(axis=0) - x.min(axis=0)) / 1000
    for li, p in enumerate(levels):
        exact = np.percentile(x, p, axis=0)
        assert np.all(np.abs(q[li] - exact) <= 2 * width + 1e-12), p
    # small blocks give the same sums
    small = v.ScenarioFile(str(good), block_bytes=1 << 12)
    assert small.block < f.block
    total = sum(b[:, names.index("df"), :].sum(axis=0) for _, b in small.blocks())
    np.testing.assert_allclose(total / f.simulations, d.mean(axis=0), rtol=1e-12)


def test_the_report_command_writes_plots_and_a_page_naming_every_column(files, tmp_path):
    pytest.importorskip("matplotlib")
    good, _, _ = files
    out = tmp_path / "report"
    run = subprocess.run([sys.executable, "-m", "kestrova.validation", str(good), "--out",
                          str(out), "--bonds", json.dumps({"bond2y": 2.0})],
                         capture_output=True, text=True, env=dict(os.environ))
    assert run.returncode == 0, run.stderr
    assert "report: %s" % (out / "index.html") in run.stdout
    page = (out / "index.html").read_text()
    for name in k.core_ScenarioResult(str(good)).assetNames():
        assert name in page
        assert (out / ("fan_%s.png" % name)).stat().st_size > 1000
    for png in ("martingale_index.png", "zcb_df.png", "zcb-bond_bond2y.png"):
        assert (out / png).read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
        assert png in page


def test_a_curve_given_by_points_is_not_extrapolated(files):
    good, _, _ = files
    with pytest.raises(ValueError, match="cover times 0 to 1"):
        v.run_checks(str(good), curve=([0.0, 1.0], [1.0, 0.98]))


def test_a_deflated_payoff_against_its_price():
    rng = np.random.default_rng(5)
    payoff = rng.exponential(2.0, 20000)
    ok = v.expectation_check("swaption", "payer", payoff, 0.5, 1.0)
    assert ok.line_passed and abs(ok.z[0]) < ok.bound
    off = v.expectation_check("swaption", "payer", payoff, 0.5, 1.1)
    assert not off.line_passed
    assert v.critical_z(0.05) == pytest.approx(1.959963984540054, rel=1e-12)


# --- what the generator stores, and a report that needs nothing by hand ----------------------

def _dividend_run(path, today, with_rates):
    """A GBM index paying a 2 % dividend yield on a rising curve, alone or beside Hull-White
    (uncorrelated) with two discount-factor columns; monthly over two years."""
    curve = k.core_ZeroYieldCurveExt(today, ["1Y", "5Y"], [0.02, 0.03], k.Interpolator1D_Linear,
                                     k.Extrapolator1D_FlatForward, k.NullCalendar(),
                                     k.Actual365Fixed(), k.ModifiedFollowing, k.Continuous)
    vol = k.core_BlackConstantVol(today, 0.2, k.NullCalendar(), k.Actual365Fixed())
    gbm = k.core_GBMModel("kospi", 100.0, curve, flat_forward(today, 0.02), vol)
    grid = k.core_TimeEqualGrid(today, 2, 12)
    models, calcs = [gbm], []
    if with_rates:
        hw = k.core_HullWhite1FModel("hw", curve, k.core_DeterministicParameter([1.0], [0.05]),
                                     k.core_DeterministicParameter([1.0], [0.01]))
        models = [hw, gbm]
        calcs = [k.core_DiscountFactorCalc("df", hw, exact=True),
                 k.core_DiscountFactorCalc("df_leftpoint", hw)]
    rsg = k.core_Rsg(SCENARIOS, len(models) * (len(grid) - 1), 1, 0, False, "sobol", "jaeckel",
                     "invnormal")
    k.core_ScenarioGenerator2(models, calcs, k.IdentityMatrix(len(models)), grid, rsg,
                              str(path), False, "", '{"desk": "alm"}').generate()
    return curve, grid


@pytest.fixture(scope="module")
def dividend_files(tmp_path_factory):
    d = tmp_path_factory.mktemp("dividends")
    today = k.Date(*TODAY)
    k.setEvaluationDate(today)
    joint, alone = d / "joint.npz", d / "alone.npz"
    curve, grid = _dividend_run(joint, today, True)
    _dividend_run(alone, today, False)
    return joint, alone, curve, grid


def test_the_generator_stores_curves_and_keeps_the_callers_json(dividend_files):
    joint, _, curve, grid = dividend_files
    text = v.ScenarioFile(joint).stored_text()
    assert text.startswith('{"desk": "alm", "generator": ')
    stored = json.loads(text)
    assert stored["desk"] == "alm"
    models = stored["generator"]["models"]
    times = np.array(grid.times())
    np.testing.assert_array_equal(models["hw"]["discount"], [curve.discount(t) for t in times])
    assert "dividend" not in models["hw"] and models["hw"]["links"] == {}
    np.testing.assert_allclose(models["kospi"]["dividend"], np.exp(-0.02 * times), rtol=1e-15)
    np.testing.assert_array_equal(models["kospi"]["discount"], models["hw"]["discount"])
    assert stored["generator"]["calculations"] == {}  # no calculation links to another model


@pytest.mark.parametrize("text, message", [
    ("{not json", "json_input is not valid JSON: "),
    ("[1, 2]", "json_input must be a JSON object (or empty), not an array"),
    ('"text"', "json_input must be a JSON object (or empty), not a string"),
    ('{"a": 1} {"b": 2}', "json_input is not valid JSON: "),
    ('{"generator": {}}',
     'json_input must not use the key "generator": the run writes its own record there'),
])
def test_invalid_input_json_is_refused_at_construction(tmp_path, text, message):
    today = k.Date(*TODAY)
    k.setEvaluationDate(today)
    grid = k.core_TimeEqualGrid(today, 1, 4)
    gbm = k.core_GBMConstModel("e", 100.0, 0.02, 0.0, 0.2)
    rsg = k.core_Rsg(16, len(grid) - 1, 1, 0, False, "sobol", "jaeckel", "invnormal")
    with pytest.raises(RuntimeError) as e:
        k.core_ScenarioGenerator2([gbm], [], [[1.0]], grid, rsg, str(tmp_path / "x.npz"), False,
                                  "", text)
    assert str(e.value).startswith(message), str(e.value)
    assert not (tmp_path / "x.npz").exists()


def test_a_dividend_paying_equity_passes_without_extra_arguments(dividend_files):
    joint, alone, _, _ = dividend_files
    f, results, _ = v.run_checks(str(joint))
    lines = {(r.kind, r.column): r for r in results}
    assert set(lines) == {("zcb", "df"), ("martingale", "kospi")}
    for r in results:
        assert r.line_passed, r
    m = lines["martingale", "kospi"]
    np.testing.assert_allclose(m.expected, np.exp(-0.02 * f.times), rtol=1e-15)
    assert m.pairing == "deflator df of hw, on the same curve (no link stored)"
    assert lines["zcb", "df"].pairing == "curve of hw (stored)"
    # the other discount column is not silently left out
    assert [(s.kind, s.column) for s in f.skipped] == [("zcb", "df_leftpoint")]
    assert "another discount-factor column of hw (tested: df)" in f.skipped[0].reason
    # an equity alone: deflated by its own curve
    f, results, _ = v.run_checks(str(alone))
    assert [(r.kind, r.column, r.line_passed) for r in results] == [
        ("martingale", "kospi", True)]
    assert results[0].pairing.startswith("its own discount curve")
    assert f.skipped == []


def _command(*args):
    return subprocess.run([sys.executable, "-m", "kestrova.validation", *map(str, args)],
                          capture_output=True, text=True, env=dict(os.environ), check=False)


def test_the_command_passes_a_dividend_run_and_lists_what_it_did_not_check(dividend_files,
                                                                            tmp_path):
    joint, _, _, _ = dividend_files
    run = _command(joint, "--out", tmp_path / "r", "--no-plots")
    assert run.returncode == 0, run.stdout + run.stderr
    out = run.stdout.splitlines()
    assert any(line.startswith("martingale kospi") and line.endswith(
        "pass  deflator df of hw, on the same curve (no link stored)") for line in out), out
    assert any(line.startswith("zcb        df_leftpoint     not checked: another "
                               "discount-factor column of hw") for line in out), out
    assert "summary: 2 of 2 lines pass, 1 checks not made" in out
    page = (tmp_path / "r" / "index.html").read_text()
    assert "Checks not made" in page and "df_leftpoint" in page


@pytest.mark.parametrize("args, message", [
    (("{missing}",), "no result file {missing}"),
    (("{text}",), "{text} is not a readable result file: "),
    (("{joint}", "--deflator", "kospi"),
     ("deflator kospi is not a discount-factor column: it is the path of a GBM model; "
      "available - df, df_leftpoint")),
    (("{joint}", "--prices", "nope"),
     "no column 'nope' in {joint}; available - hw, kospi, df, df_leftpoint"),
    (("{joint}", "--curve", "{times: 1}"), "--curve is not valid JSON: "),
    (("{joint}", "--bonds", "[1]"), '--bonds must be {"column": maturity in years}'),
    (("{old}",), "the JSON stored in {old} is not valid JSON ("),
])
def test_user_errors_are_one_line_and_exit_2(dividend_files, tmp_path, args, message):
    joint, _, _, _ = dividend_files
    text = tmp_path / "notes.txt"
    text.write_text("not a result file")
    names = {"missing": tmp_path / "missing.npz", "text": text, "joint": joint,
             "old": tmp_path / "old.npz"}
    if "{old}" in args:  # written before the generator checked its JSON
        _linked_file(names["old"], S=50, stored="{'curve': nan}")
    run = _command(*[a.format(**names) if a.startswith("{") and a.endswith("}") and
                     a[1:-1] in names else a for a in args], "--out", tmp_path / "r",
                   "--no-plots")
    assert run.returncode == 2
    assert run.stdout == ""
    lines = run.stderr.splitlines()
    assert len(lines) == 1, run.stderr
    for name, value in names.items():
        message = message.replace("{" + name + "}", str(value))
    assert lines[0].startswith("python -m kestrova.validation: error: " + message), lines[0]


# --- pairings from stored links: an equity on a rate model, an exchange rate between two ------
# --- simulated currencies (paths written by numpy, rates deterministic) ----------------------

def _linked_file(path, foreign_drift_error=0.0, S=4000, stored=None):
    today = k.Date(*TODAY)
    grid = k.core_TimeEqualGrid(today, 2, 12)
    t = np.array(grid.times())
    rng = np.random.default_rng(3)
    rd, rf, q, sx, se = 0.035, 0.045, 0.02, 0.1, 0.2
    w = np.cumsum(np.concatenate([np.zeros((S, 1)), rng.normal(0, 1, (S, len(t) - 1)) *
                                  np.sqrt(np.diff(t))], axis=1), axis=1)
    w = np.concatenate([w, -w])  # antithetic
    v = np.cumsum(np.concatenate([np.zeros((S, 1)), rng.normal(0, 1, (S, len(t) - 1)) *
                                  np.sqrt(np.diff(t))], axis=1), axis=1)
    v = np.concatenate([v, -v])
    n = 2 * S
    fx = 1300.0 * np.exp((rd - rf + foreign_drift_error - 0.5 * sx * sx) * t + sx * w)
    eq = 2500.0 * np.exp((rd - q - 0.5 * se * se) * t + se * v)
    dd, df = np.tile(np.exp(-rd * t), (n, 1)), np.tile(np.exp(-rf * t), (n, 1))
    cube = np.stack([np.tile(rd, (n, len(t))), np.tile(rf, (n, len(t))), fx, eq, dd, df], axis=1)
    models = [["krw", "HullWhite1F"], ["usd", "HullWhite1F"], ["usdkrw", "GK"], ["kospi", "GBM"]]
    calcs = [["d_krw", "DeflatorCalc", "deflator", "krw"],
             ["d_usd", "DeflatorCalc", "deflator", "usd"]]
    writer = k.core_ScenarioResultWriter(str(path), models, "pseudo", "invnormal", False, 1, 0, n,
                                         grid, False, "", calcs)
    writer.write_template()
    writer.write_data_start()
    for s in range(n):
        for a in range(cube.shape[1]):
            writer.write_data(list(cube[s, a]))
    writer.end_write_data()
    writer.write_singlepath_custom_data("average_data", cube.mean(axis=0).tolist())
    writer.write_singlepath_custom_data("analytic_data", cube.mean(axis=0)[:4].tolist())
    writer.write_array2d_data("correlation", np.eye(4).tolist(), 4, 4)
    writer.write_array2d_data("correlation_chol", np.eye(4).tolist(), 4, 4)
    curve = list(np.exp(-rd * t))
    record = {"generator": {
        "models": {"krw": {"type": "HullWhite1F", "discount": curve, "links": {}},
                   "usd": {"type": "HullWhite1F", "discount": list(np.exp(-rf * t)),
                           "links": {}},
                   "usdkrw": {"type": "GK", "discount": curve,
                              "dividend": list(np.exp(-rf * t)),
                              "links": {"domesticRateModel": "krw",
                                        "foreignRateModel": "usd"}},
                   "kospi": {"type": "GBM", "discount": curve,
                             "dividend": list(np.exp(-q * t)), "links": {"rateModel": "krw"}}},
        "calculations": {"d_krw": {"type": "deflator", "links": {"rateModel": "krw"}},
                         "d_usd": {"type": "deflator", "links": {"rateModel": "usd"}}}}}
    writer.write_input_json_data("input_json", json.dumps(record) if stored is None else stored)


def test_stored_links_pair_each_price_with_its_deflator_in_domestic_terms(tmp_path):
    good, off = tmp_path / "good.npz", tmp_path / "off.npz"
    _linked_file(good)
    _linked_file(off, foreign_drift_error=0.01)
    f, results, _ = v.run_checks(str(good))
    lines = {(r.kind, r.column): r for r in results}
    assert set(lines) == {("zcb", "d_krw"), ("martingale", "kospi"), ("fx-bond", "usdkrw"),
                          ("fx-account", "usdkrw")}
    for r in results:
        assert r.line_passed, r
    assert lines["martingale", "kospi"].pairing == "deflator d_krw of rate model krw (stored link)"
    assert lines["fx-bond", "usdkrw"].pairing == (
        "foreign bond in domestic terms: deflator d_krw of krw, curve of usd")
    assert lines["fx-account", "usdkrw"].pairing == (
        "foreign bank account in domestic terms: d_krw x usdkrw / d_usd")
    assert [(s.kind, s.column) for s in f.skipped] == [("zcb", "d_usd")]
    assert "domestic terms" in f.skipped[0].reason
    # a foreign rate 1 % too low under the domestic measure: both identities flag it
    _, results, _ = v.run_checks(str(off))
    flagged = {(r.kind, r.column) for r in results if not r.line_passed}
    assert flagged == {("fx-bond", "usdkrw"), ("fx-account", "usdkrw")}


@pytest.mark.parametrize("text, members", [
    ("", {}),
    ("{}", {}),
    (' {"a": [1, {"b": "}"}]} \n', {"a": [1, {"b": "}"}]}),
])
def test_the_record_completes_any_json_object(tmp_path, text, members):
    today = k.Date(*TODAY)
    k.setEvaluationDate(today)
    grid = k.core_TimeEqualGrid(today, 1, 4)
    gbm = k.core_GBMConstModel("e", 100.0, 0.02, 0.0, 0.2)
    rsg = k.core_Rsg(16, len(grid) - 1, 1, 0, False, "sobol", "jaeckel", "invnormal")
    path = tmp_path / "x.npz"
    k.core_ScenarioGenerator2([gbm], [], [[1.0]], grid, rsg, str(path), False, "",
                              text).generate()
    stored = json.loads(v.ScenarioFile(path).stored_text())
    assert set(stored.pop("generator")["models"]) == {"e"}
    assert stored == members
