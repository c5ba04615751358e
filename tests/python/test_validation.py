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
