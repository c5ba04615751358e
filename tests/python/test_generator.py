"""Scenario generation end to end: validation, correlation, file contents read by numpy,
moment matching, and the safety of the result file when a run fails or is killed."""
import json
import math
import os
import signal
import subprocess
import sys
import textwrap
import time

import numpy as np
import pytest

import kestrova as k
from support import flat_forward

TODAY = k.Date(15, 1, 2025)


@pytest.fixture(autouse=True)
def evaluation_date():
    k.Settings.setEvaluationDate(TODAY)


@pytest.fixture
def grid():
    return k.core_TimeEqualGrid(TODAY, 2, 4)  # 9 points


def flat(rate):
    return flat_forward(TODAY, rate)


def const_vol(v):
    return k.core_BlackConstantVol(TODAY, v, k.NullCalendar(), k.Actual365Fixed())


def sobol(samples, dim, skip=0):
    return k.core_Rsg(samples, dim, 1, skip, False, "sobol", "jaeckel", "invnormal")


def gbm(name, vol=0.2, x0=100.0):
    return k.core_GBMModel(name, x0, flat(0.03), flat(0.01), const_vol(vol))


def steps(grid):
    return len(grid) - 1


def draws_of(paths, grid, vol, r=0.03, q=0.01):
    """The standard normal draws that drove a zero-curve-spread GBM path, step by step."""
    dt = np.diff(np.asarray(grid.times()))
    log_ret = np.diff(np.log(paths), axis=-1)
    return (log_ret - (r - q - 0.5 * vol * vol) * dt) / (vol * np.sqrt(dt))


def test_validation_messages(grid, tmp_path):
    n = steps(grid)
    f = str(tmp_path / "v.npz")
    a, b = gbm("Alpha"), gbm("  alPHA ")
    beta, outsider = gbm("Beta"), gbm(" Gamma ")
    on_outsider = k.core_AdditionOperCalc(beta, outsider)
    cases = [
        (lambda: k.core_ScenarioGenerator2([a, on_outsider], [], [[1, 0], [0, 1]], grid,
                                           sobol(16, 2 * n), f, False, "", ""),
         "process model type convert error : Beta+ Gamma "),
        (lambda: k.core_ScenarioGenerator2([a, beta], [outsider], [[1, 0], [0, 1]], grid,
                                           sobol(16, 2 * n), f, False, "", ""),
         "additional calc type conv error :  Gamma "),
        (lambda: k.core_ScenarioGenerator2([a, beta], [k.core_IdentityWrapperCalc("ALPHA", a)],
                                           [[1, 0], [0, 1]], grid, sobol(16, 2 * n), f, False,
                                           "", ""),
         "name duplicated : ALPHA use withName method for name change"
         " (names are compared trimmed and upper-cased; rename one with setName)"),
        (lambda: k.core_ScenarioGenerator2([a, beta], [on_outsider], [[1, 0], [0, 1]], grid,
                                           sobol(16, 2 * n), f, False, "", ""),
         "source_model(Gamma) of calc(Beta+ Gamma ) must be contained in models[Alpha, Beta]"),
        (lambda: k.core_ScenarioGenerator2([a, b], [], [[1, 0], [0, 1]], grid, sobol(16, 2 * n),
                                           f, False, "", ""),
         "name duplicated :   alPHA  use withName method for name change"
         " (names are compared trimmed and upper-cased; rename one with setName)"),
        (lambda: k.core_ScenarioGenerator2([], [], [[1]], grid, sobol(16, n), f, False, "", ""),
         "model is empty"),
        (lambda: k.core_ScenarioGenerator2([a], [], [[1, 0], [0, 1]], grid, sobol(16, n), f,
                                           False, "", ""),
         "correlation matrix_size(2) must be same to model_size(1)"),
        (lambda: k.core_ScenarioGenerator2([a], [], [[1, 0]], grid, sobol(16, n), f, False, "",
                                           ""),
         "square matrix is required - 1, 2"),
        (lambda: k.core_ScenarioGenerator([a], [[1]], grid, sobol(16, n + 1), True, f, False),
         "rsg dimension must be equal to (timegrid size - 1) * total factor_size : 9 != 8*1"),
        (lambda: k.core_ScenarioGenerator([a], [[1]], grid, sobol(16, n), True,
                                          str(tmp_path / "missing" / "x.npz"), False),
         "no directory exist - " + str(tmp_path / "missing")),
    ]
    for call, message in cases:
        with pytest.raises(RuntimeError) as err:
            call()
        assert str(err.value) == message
    assert not os.path.exists(f)


def test_second_model_draws_are_correlated(grid, tmp_path):
    rho, n, S = -0.35, steps(grid), 64
    f = str(tmp_path / "c.npz")
    gen = k.core_ScenarioGenerator([gbm("a", 0.2), gbm("b", 0.3)], [[1, rho], [rho, 1]], grid,
                                   sobol(S, 2 * n), True, f, False)
    assert gen.generated()
    data = np.load(f)["data"]
    twin = sobol(S, 2 * n)
    x = np.array([list(twin.nextSequence()) for _ in range(S)])
    z0 = draws_of(data[:, 0, :], grid, 0.2)
    z1 = draws_of(data[:, 1, :], grid, 0.3)
    np.testing.assert_allclose(z0, x[:, :n], atol=1e-9)
    np.testing.assert_allclose(z1, rho * x[:, :n] + math.sqrt(1 - rho * rho) * x[:, n:],
                               atol=1e-9)


def test_file_contents_through_numpy(grid, tmp_path):
    n, S = steps(grid), 32
    f = str(tmp_path / "f.npz")
    corr = [[1.0, 0.4], [0.4, 1.0]]
    models = [gbm("eq1"), k.core_HestonModel("eq2", 50.0, flat(0.03), flat(0.0), 0.04, 1.2,
                                               0.05, 0.4, -0.6)]
    payload = json.dumps({"run": "test", "n": 3})
    gen = k.core_ScenarioGenerator2(models, [], corr, grid, sobol(S, 3 * n, 2), f, False,
                                    "abc123", payload)
    assert not gen.generated()
    gen.generate()
    assert gen.generated() and gen.timeStamp()
    z = np.load(f)
    assert z["data"].shape == (S, 2, n + 1)
    assert list(z["models"]["name"]) == [b"eq1", b"eq2"]
    assert list(z["models"]["model_type"]) == [b"GBM", b"Heston"]
    np.testing.assert_allclose(z["timegrid"]["time"], grid.times())
    np.testing.assert_allclose(z["average_data"], z["data"].mean(axis=0), rtol=1e-13)
    np.testing.assert_allclose(z["analytic_data"][0], models[0].analyticPath(grid))
    np.testing.assert_array_equal(z["correlation"], corr)
    # the Heston model takes factors 1 and 2; its second is uncorrelated with everything here
    factor_corr = np.array([[1, 0.4, 0], [0.4, 1, 0], [0, 0, 1]])
    np.testing.assert_allclose(z["correlation_chol"], np.linalg.cholesky(factor_corr),
                               atol=1e-15)
    # the caller's JSON as given, completed with the run's own record of its models
    text = z["input_json"]["contents"][0].decode()
    assert text.startswith(payload[:-1] + ', "generator": ')
    stored = json.loads(text)
    assert set(stored.pop("generator")["models"]) == {"eq1", "eq2"}
    assert stored == json.loads(payload)
    assert z["gen_info"]["hashcode"][0] == b"abc123"
    assert z["gen_info"]["skip"][0] == 2
    np.testing.assert_array_equal(z["data"][:, :, 0], [[100.0, 50.0]] * S)


def test_moment_matching_hits_the_analytic_path(grid, tmp_path):
    n, S = steps(grid), 50
    f = str(tmp_path / "mm.npz")
    models = [gbm("a", 0.3), k.core_HestonModel("h", 20.0, flat(0.02), flat(0.01), 0.06, 2.0,
                                                  0.04, 0.5, -0.5)]
    total = k.core_AdditionOperCalc(models[0], models[1])
    rsg = k.core_Rsg(S, 3 * n, 11, 0, False, "pseudo", "mersennetwister", "invnormal")
    k.core_ScenarioGenerator2(models, [total], [[1, 0.2], [0.2, 1]], grid, rsg, f, True, "",
                              "").generate()
    z = np.load(f)
    analytic = z["analytic_data"]
    data = z["data"]
    assert data.shape == (S, 3, n + 1)
    np.testing.assert_allclose(data[:, :2, :].mean(axis=0), analytic, rtol=1e-12)
    # the calculation is evaluated on the matched paths
    np.testing.assert_allclose(data[:, 2, :], data[:, 0, :] + data[:, 1, :], rtol=1e-15)
    np.testing.assert_allclose(z["mm_average_data"][:2], analytic, rtol=1e-12)
    np.testing.assert_allclose(z["mm_average_data"][2], analytic.sum(axis=0), rtol=1e-12)
    # "average_data" keeps the unmatched averages, which a small sample misses
    assert np.abs(z["average_data"] - analytic).max() > 1e-3
    assert z["gen_info"]["model_moment_match"][0] == 1


@pytest.mark.parametrize("moment_matching", [False, True])
def test_failed_run_leaves_no_partial_or_staging_file(grid, tmp_path, monkeypatch,
                                                     moment_matching):
    staging = tmp_path / "staging"
    staging.mkdir()
    monkeypatch.setenv("TMPDIR", str(staging))
    n = steps(grid)
    # the target is a directory: the run completes but cannot take the target's place
    target = tmp_path / "taken.npz"
    target.mkdir()
    (target / "inside").write_text("kept")
    gen = k.core_ScenarioGenerator([gbm("a")], [[1]], grid, sobol(32, n), False, str(target),
                                   moment_matching)
    with pytest.raises(RuntimeError, match="^cannot replace "):
        gen.generate()
    assert not gen.generated()
    assert (target / "inside").read_text() == "kept"
    assert sorted(os.listdir(tmp_path)) == ["staging", "taken.npz"]
    assert os.listdir(staging) == []
    # a completed run leaves only its result
    f = str(tmp_path / "ok.npz")
    k.core_ScenarioGenerator([gbm("a")], [[1]], grid, sobol(32, n), True, f, moment_matching)
    assert sorted(os.listdir(tmp_path)) == ["ok.npz", "staging", "taken.npz"]
    assert os.listdir(staging) == []


KILL_SCRIPT = textwrap.dedent("""
    import sys, kestrova as k
    today = k.Date(15, 1, 2025)
    k.Settings.setEvaluationDate(today)
    grid = k.core_TimeEqualGrid(today, 10, 12)
    m = k.core_GBMConstModel("a", 100.0, 0.03, 0.0, 0.2)
    rsg = k.core_Rsg(int(sys.argv[2]), 120, 1, 0, False, "sobol", "jaeckel", "invnormal")
    print("start", flush=True)
    k.core_ScenarioGenerator([m], [[1]], grid, rsg, True, sys.argv[1], sys.argv[3] == "1")
""")


@pytest.mark.parametrize("moment_matching", ["0", "1"])
def test_killed_run_leaves_the_previous_result_intact(tmp_path, moment_matching):
    staging = tmp_path / "staging"
    staging.mkdir()
    f = str(tmp_path / "result.npz")
    env = dict(os.environ, TMPDIR=str(staging))
    subprocess.run([sys.executable, "-c", KILL_SCRIPT, f, "200", moment_matching], env=env,
                   check=True, capture_output=True)
    before = open(f, "rb").read()
    proc = subprocess.Popen([sys.executable, "-c", KILL_SCRIPT, f, "5000000", moment_matching],
                            env=env, stdout=subprocess.PIPE)
    assert proc.stdout.readline().strip() == b"start"
    time.sleep(1.0)  # well into the simulations
    proc.send_signal(signal.SIGKILL)
    proc.wait()
    assert open(f, "rb").read() == before
    # what the killed run wrote lies beside the target under another name
    for name in os.listdir(tmp_path):
        if name.startswith(".result.npz.partial_"):
            os.remove(tmp_path / name)
    assert np.load(f)["data"].shape == (200, 1, 121)
    # the staging file was unlinked as soon as it was created
    assert os.listdir(staging) == []


def bridged_run(tmp_path, construction, samples=4096, mm=False, name="pc.npz", pseudo=False):
    """Hull-White (with its exact discount factor) and two correlated GBMs, Sobol draws (or
    pseudo-random ones, independent from draw to draw as standard errors assume)."""
    g = k.core_TimeEqualGrid(TODAY, 2, 12)  # 25 points
    hw = k.core_HullWhite1FModel("hw", flat(0.03), k.core_DeterministicParameter([1.0], [0.05]),
                                 k.core_DeterministicParameter([1.0], [0.01]))
    df = k.core_DiscountFactorCalc("df", hw, exact=True)
    a, b = gbm("a"), gbm("b", vol=0.3)
    corr = [[1.0, 0.0, 0.0], [0.0, 1.0, 0.5], [0.0, 0.5, 1.0]]
    f = str(tmp_path / name)
    rsg = (k.core_Rsg(samples, 3 * steps(g), 7, 0, False, "pseudo", "mersennetwister",
                      "invnormal") if pseudo else sobol(samples, 3 * steps(g), 5))
    gen = k.core_ScenarioGenerator2([hw, a, b], [df], corr, g, rsg, f, mm, "", "{}",
                                    pathConstruction=construction)
    gen.generate()
    return f, g, gen


def test_brownian_bridge_keeps_the_law_of_the_increments(tmp_path):
    f, g, gen = bridged_run(tmp_path, "BrownianBridge", samples=20000, pseudo=True)
    assert gen.pathConstruction() == "brownianbridge"
    assert k.core_ScenarioResult(f).pathConstruction() == "brownianbridge"
    with np.load(f) as z:
        data = z["data"]
        assert z["gen_info"]["path_construction"][0] == b"brownianbridge"
    S = data.shape[0]
    za, zb = draws_of(data[:, 1], g, 0.2), draws_of(data[:, 2], g, 0.3)
    se_mean, se_var = 1 / math.sqrt(S), math.sqrt(2 / S)
    for zz in (za, zb):
        assert np.all(np.abs(zz.mean(axis=0)) < 3 * se_mean)
        assert np.all(np.abs(zz.var(axis=0) - 1) < 3 * se_var)
    rho = np.array([np.corrcoef(za[:, i], zb[:, i])[0, 1] for i in range(za.shape[1])])
    assert np.all(np.abs(rho - 0.5) < 3 * (1 - 0.25) / math.sqrt(S))
    # the same draws, another path: not the incremental run's paths
    f2, _, _ = bridged_run(tmp_path, "incremental", samples=20000, name="inc.npz", pseudo=True)
    with np.load(f2) as z:
        assert not np.array_equal(z["data"], data)


def test_incremental_construction_is_the_default_and_unsaid(tmp_path):
    default = str(tmp_path / "default.npz")
    g = k.core_TimeEqualGrid(TODAY, 2, 12)
    k.core_ScenarioGenerator([gbm("a")], [[1.0]], g, sobol(64, steps(g)), True, default, False)
    f, _, gen = bridged_run(tmp_path, "incremental")
    assert gen.pathConstruction() == "incremental"
    explicit = str(tmp_path / "explicit.npz")
    k.core_ScenarioGenerator([gbm("a")], [[1.0]], g, sobol(64, steps(g)), True, explicit, False,
                             pathConstruction="incremental")
    assert open(default, "rb").read() == open(explicit, "rb").read()
    for path in (default, f):
        assert k.core_ScenarioResult(path).pathConstruction() == "incremental"
        with np.load(path) as z:
            assert "path_construction" not in z["gen_info"].dtype.names
    with pytest.raises(RuntimeError, match="^unknown path construction : bridge\n"
                                           "available - incremental, brownianbridge$"):
        bridged_run(tmp_path, "bridge")


@pytest.mark.parametrize("mm", [False, True])
def test_brownian_bridge_paths_price_the_curve_and_stay_martingales(tmp_path, mm):
    f, g, _ = bridged_run(tmp_path, "brownianbridge", samples=8192, mm=mm)
    t = np.asarray(g.times())
    with np.load(f) as z:
        data = z["data"]
    S = data.shape[0]
    curve = flat(0.03)
    df = data[:, 3]
    expected = np.array([curve.discount(x) for x in t])
    se = df.std(axis=0) / math.sqrt(S) + 1e-15
    assert np.all(np.abs(df.mean(axis=0) - expected) <= 3 * se)
    # each equity deflated by its own carry is a martingale
    for col in (1, 2):
        deflated = data[:, col] * np.exp(-(0.03 - 0.01) * t)
        se = deflated.std(axis=0) / math.sqrt(S) + 1e-12
        assert np.all(np.abs(deflated.mean(axis=0) - 100.0) <= 3 * se)
    if mm:
        analytic = k.core_ScenarioResult(f)
        with np.load(f) as z:
            assert np.allclose(data[:, :3].mean(axis=0), z["analytic_data"], rtol=1e-12,
                               atol=1e-12)
        del analytic
