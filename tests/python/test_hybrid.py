"""Joint runs from Python: prices on simulated short rates, the run's deflator, exchange rates
between two simulated currencies."""
import math
import pathlib
import subprocess
import sys

import numpy as np
import pytest

import kestrova as k
from support import flat_forward

TODAY = k.Date(15, 1, 2025)


@pytest.fixture(autouse=True)
def evaluation_date():
    k.Settings.setEvaluationDate(TODAY)


def vol(v):
    return k.core_BlackConstantVol(TODAY, v, k.NullCalendar(), k.Actual365Fixed())


def hull_white(name, rate, a=0.05, sigma=0.01):
    return k.core_HullWhite1FModel(name, flat_forward(TODAY, rate),
                                   k.core_DeterministicParameter([1.0], [a]),
                                   k.core_DeterministicParameter([1.0], [sigma]))


def generate(models, calcs, corr, grid, samples, path, seed=7):
    factors = sum(m.factors() for m in models)
    rsg = k.core_Rsg(samples, factors * (len(grid) - 1), seed, 0, False, "pseudo",
                     "mersennetwister", "invnormal")
    k.core_ScenarioGenerator2(models, calcs, corr, grid, rsg, str(path), False, "",
                              "{}").generate()
    return np.load(str(path))


def test_equity_on_the_simulated_rate_is_a_martingale_under_the_deflator(tmp_path):
    hw = hull_white("hw", 0.03)
    assert hw.factors() == 1
    equity = k.core_GBMModel("eq", 100.0, flat_forward(TODAY, 0.03), flat_forward(TODAY, 0.01),
                             vol(0.2), rateModel=hw)
    deflator = k.core_DeflatorCalc("d", hw)
    # the integral takes two more draws a step: the generator is sized from factors()
    assert hw.factors() == 3
    grid = k.core_TimeEqualGrid(TODAY, 10, 1)
    data = generate([hw, equity], [deflator], [[1.0, 0.5], [0.5, 1.0]], grid, 20000,
                    tmp_path / "h.npz")["data"]
    assert (data[:, 2, 0] == 1.0).all()
    times = np.array(grid.times())
    for i in (1, 5, 10):
        deflated = data[:, 2, i] * data[:, 1, i] / 100.0
        error = deflated.std(ddof=1) / math.sqrt(len(deflated))
        assert abs(deflated.mean() - math.exp(-0.01 * times[i])) < 3 * error
        d = data[:, 2, i]
        assert abs(d.mean() - math.exp(-0.03 * times[i])) < 3 * d.std(ddof=1) / math.sqrt(len(d))


def test_without_the_keywords_paths_are_unchanged(tmp_path):
    grid = k.core_TimeEqualGrid(TODAY, 2, 4)
    curve, dividend = flat_forward(TODAY, 0.03), flat_forward(TODAY, 0.01)
    runs = []
    for kwargs in ({}, {"rateModel": None}):
        hw = hull_white("hw", 0.03)
        equity = k.core_GBMModel("eq", 100.0, curve, dividend, vol(0.2), **kwargs)
        runs.append(generate([hw, equity], [], [[1.0, 0.3], [0.3, 1.0]], grid, 64,
                             tmp_path / f"p{len(runs)}.npz")["data"])
    np.testing.assert_array_equal(runs[0], runs[1])


def test_exchange_rate_between_two_simulated_currencies(tmp_path):
    krw, usd = hull_white("krw", 0.03), hull_white("usd", 0.045, 0.08, 0.012)
    fx = k.core_GKModel("usdkrw", 1300.0, flat_forward(TODAY, 0.045), flat_forward(TODAY, 0.03),
                        vol(0.1), domesticRateModel=krw, foreignRateModel=usd)
    assert fx.modelType() == "GK"
    calcs = [k.core_DeflatorCalc("dkrw", krw), k.core_DeflatorCalc("dusd", usd)]
    corr = [[1.0, 0.3, -0.2], [0.3, 1.0, 0.4], [-0.2, 0.4, 1.0]]
    grid = k.core_TimeEqualGrid(TODAY, 5, 1)
    data = generate([krw, usd, fx], calcs, corr, grid, 20000, tmp_path / "fx.npz")["data"]
    times = np.array(grid.times())
    for i in (1, 5):
        bond = data[:, 3, i] * data[:, 2, i] / 1300.0
        account = bond / data[:, 4, i]
        for x, expected in ((bond, math.exp(-0.045 * times[i])), (account, 1.0)):
            assert abs(x.mean() - expected) < 3 * x.std(ddof=1) / math.sqrt(len(x))


def test_messages(tmp_path):
    hw = hull_white("hw", 0.03)
    equity = k.core_GBMModel("eq", 100.0, flat_forward(TODAY, 0.03), flat_forward(TODAY, 0.0),
                             vol(0.2), rateModel=hw)
    grid = k.core_TimeEqualGrid(TODAY, 1, 4)
    rsg = k.core_Rsg(16, 4 * 4, 1, 0, False, "pseudo", "mersennetwister", "invnormal")
    cases = [
        (lambda: k.core_ScenarioGenerator2([equity, hw], [], np.eye(2).tolist(), grid, rsg,
                                           str(tmp_path / "x.npz"), False, "", "{}"),
         "rateModel hw of model eq must be in the run before it"),
        (lambda: k.core_ScenarioGenerator2([hw, equity], [], np.eye(2).tolist(), grid,
                                           k.core_Rsg(16, 2 * 4, 1, 0, False, "pseudo",
                                                      "mersennetwister", "invnormal"),
                                           str(tmp_path / "y.npz"), False, "", "{}"),
         "rsg dimension must be equal to (timegrid size - 1) * total factor_size : 8 != 4*4"),
        (lambda: k.core_DeflatorCalc("d", equity),
         "deflator d needs an interest rate model, not eq"),
        (lambda: k.core_GBMModel("e2", 1.0, flat_forward(TODAY, 0.0), flat_forward(TODAY, 0.0),
                                 vol(0.2), rateModel=equity),
         "rateModel of model e2 must be an interest rate model, not eq (GBM)"),
    ]
    for call, message in cases:
        with pytest.raises(RuntimeError) as e:
            call()
        assert str(e.value) == message


def test_the_two_currency_example_passes_its_report(tmp_path):
    """The main job's joint run: every line of its market-consistency report passes."""
    example = pathlib.Path(__file__).resolve().parents[2] / "examples" / "joint_scenarios.py"
    run = subprocess.run([sys.executable, str(example), str(tmp_path / "joint.npz"),
                          str(tmp_path / "report")], capture_output=True, text=True,
                         timeout=600)
    assert run.returncode == 0, run.stdout + run.stderr
    assert "summary:" in run.stdout and "FAIL" not in run.stdout
