"""Ctrl-C stops every long call, which leaves its objects usable; other Python threads run
while a long call works, and calls from several threads give what they give one after the
other.

Each long call runs in a child process, sized to work for far longer than the test waits;
SIGINT is sent 0.3 s after it starts. The child then runs a small version of the same call
on the same objects and prints its answer, which must be a fresh process's.
"""
import json
import os
import signal
import subprocess
import sys
import threading
import time

import numpy as np
import pytest

import kestrova as k
from support import write_result_npz

TODAY = k.Date(15, 3, 2024)
HERE = os.path.dirname(os.path.abspath(__file__))


# ---- the long calls: each builder gives (run the long call, run a small one) ----

def american():
    return k.core_AmericanOption(k.Option_Put, 100.0, 100.0, 0.03, 0.01, 0.2,
                                 k.Date(15, 3, 2026))


def option_batch():
    opt = american()
    # the evaluation date moves with every point
    big = [float(i % 30) for i in range(50_000)]
    return (lambda: opt.calculateMany("evaldate", "+", big, "npv"),
            lambda: list(opt.calculateMany("evaldate", "+", [0.0, 3.0, 10.0], "npv"))
            + [opt.NPV()])


def option_batch_2d():
    opt = american()
    big = [1.0 + 1e-4 * i for i in range(300)]
    return (lambda: opt.calculateMany2D("vol", "*", big, "rf", "*", big, "npv"),
            lambda: [list(r) for r in opt.calculateMany2D("vol", "*", [1.0, 1.1], "rf", "*",
                                                          [1.0, 0.9], "delta")])


def portfolio_batch():
    book = k.Portfolio([1.0, -2.0], [american(), american()])
    big = [1.0 + 1e-5 * i for i in range(50_000)]
    return (lambda: book.calculateMany("vol", "*", big, "npv"),
            lambda: list(book.calculateMany("vol", "*", [1.0, 1.2], "npv")) + [book.NPV()])


def swap():
    tenors = ["3M", "6M", "1Y", "2Y", "3Y", "5Y", "7Y", "10Y", "20Y"]
    rates = [0.030, 0.031, 0.032, 0.033, 0.034, 0.035, 0.036, 0.037, 0.038]
    curve = k.core_ZeroYieldCurveExt(TODAY, tenors, rates, k.Interpolator1D_Linear,
                                     k.Extrapolator1D_FlatForward, k.SouthKorea(),
                                     k.Actual365Fixed(), k.ModifiedFollowing, k.Compounded)
    index = k.core_IborIndex("krwcd", "3M")
    s = k.core_VanillaSwapCCPExt(k.VanillaSwap_Payer, 1e9,
                                 k.SouthKorea().advance(TODAY, 1, k.Days), k.Period(10, k.Years),
                                 0.034, index, 0.0, "irskrw_krccp")
    s.setPricingEngine(k.core_VanillaSwapExtEngine(curve))
    return s


def swap_batch():
    s = swap()
    big = [1e-4 * i for i in range(2_000_000)]
    # the shifted curves are relinked into the swap's index while the batch runs
    return (lambda: s.calculateMany("parallel", "+", big, "npv"),
            lambda: list(s.calculateMany("parallel", "+", [-10.0, 25.0], "rho")) + [s.NPV()])


def g2_helpers(curve, size):
    handle = k.YieldTermStructureHandle(curve)
    index = k.core_IborIndex("krwcd", k.Period("3M"), 1, k.KRWCurrency(), k.SouthKorea(),
                             k.ModifiedFollowing, True, k.Actual365Fixed(), handle)
    return [k.core_SwaptionHelper(k.Period(m + 1, k.Years), k.Period(n + 1, k.Years),
                                  k.QuoteHandle(k.SimpleQuote(0.22 - 0.005 * (m + n))),
                                  index, k.Period("3M"), k.Actual365Fixed(),
                                  k.Actual365Fixed(), handle)
            for m in range(size) for n in range(size)]


OPTIMISERS = {
    "simplex": lambda: k.Simplex(0.05),
    "levenbergmarquardt": lambda: k.LevenbergMarquardt(),
    "bfgs": lambda: k.BFGS(),
    "conjugategradient": lambda: k.ConjugateGradient(),
    "steepestdescent": lambda: k.SteepestDescent(),
    "differentialevolution": lambda: k.DifferentialEvolution(),
}


def calibration(optimiser):
    def build():
        curve = k.core_FlatForward(TODAY, 0.03, k.NullCalendar(), k.Actual365Fixed(),
                                   k.ModifiedFollowing, k.Continuous)
        model = k.core_GTwoExtModel("g2", curve, 0.5, 0.01, 0.05, 0.01, -0.7)
        helpers, many = g2_helpers(curve, 3), g2_helpers(curve, 8)
        calibrator = k.core_ModelCalibrator()
        # no tolerance is ever met: only the iteration limit ends the big fit
        endless = k.EndCriteria(10**7, 10**7 - 1, 0.0, 0.0, 0.0)
        constraint = (k.NonhomogeneousBoundaryConstraint([1e-3, 1e-4, 1e-3, 1e-4, -0.99],
                                                         [2.0, 0.1, 2.0, 0.1, 0.99])
                      if optimiser == "differentialevolution" else k.NoConstraint())

        def small():
            method = (k.DifferentialEvolution(10, 0.5, 0.9, 42)
                      if optimiser == "differentialevolution" else OPTIMISERS[optimiser]())
            fitted = calibrator.calibrate_model(model, helpers, method,
                                                k.EndCriteria(30, 10, 1e-8, 1e-8, 1e-8),
                                                constraint)
            return list(fitted) + list(calibrator.errors())
        return (lambda: calibrator.calibrate_model(model, many, OPTIMISERS[optimiser](),
                                                   endless, constraint),
                small)
    return build


def scenario_file(scenarios):
    grid = k.core_TimeEqualGrid(TODAY, 3, 12)
    t = np.array(grid.times())
    rng = np.random.default_rng(7)
    cd = 0.03 + np.cumsum(rng.normal(0.0, 0.004, (scenarios, len(t))), axis=1)
    df = np.exp(-0.03 * t) * np.ones((scenarios, 1))
    path = os.path.join(os.environ.get("KESTROVA_INTERRUPT_DIR", "."), "scen.npz")
    write_result_npz(path, np.stack([cd, df], axis=1), ["CD", "DF"], grid, ["CD", "CD"],
                     ["model", "discountfactor"])
    return grid, k.core_ScenarioResult(path)


def wide(payoff, nodes):
    # a payoff of many nodes (a balanced sum, so not deep): each scenario costs as much as
    # the nodes
    terms = [payoff * (1.0 + 1e-6 * i) for i in range(nodes)]
    while len(terms) > 1:
        terms = [a + b for a, b in zip(terms[::2], terms[1::2])] + terms[len(terms) & ~1:]
    return terms[0] * (1.0 / nodes)


def payoff_evaluate():
    grid, reader = scenario_file(50_000)
    big = wide(k.core_IndexPayoffMC("CD"), 100_000)
    small = wide(k.core_IndexPayoffMC("CD"), 3)
    return (lambda: big.evaluate(reader, 12),
            lambda: [float(x) for x in small.evaluate(reader, k.Date(15, 3, 2025))[:5]])


def structured_npv():
    grid, reader = scenario_file(20_000)
    d = grid.dates()
    dc = k.Actual365Fixed()

    def swap_of(nodes):
        # accrued daily on a payoff of many nodes
        rec = [k.core_RateAccrualCouponMC(d[3 * q + 3] + 2, 100.0,
                                          wide(k.core_IndexPayoffMC("CD"), nodes), d[3 * q],
                                          d[3 * q + 3], k.NullCalendar(), dc)
               for q in range(8)]
        pay = [k.core_FloatingRateCouponMC(d[3 * q + 3] + 2, 100.0, d[3 * q], d[3 * q + 3], 0,
                                           k.core_IndexPayoffMC("CD"), k.NullCalendar(), dc,
                                           1.0, 0.001, False)
               for q in range(8)]
        s = k.core_StructuredSwap(k.core_StructuredLegInfo(pay, k.KRWCurrency(), None),
                                  k.core_StructuredLegInfo(rec, k.KRWCurrency(), None))
        s._setPricingParams_Scen("DF", "DF", ["CD"], reader.filename(), threads=2)
        return s
    big, small = swap_of(20_000), swap_of(3)
    return (lambda: big.NPV(), lambda: [small.NPV(), small.additionalResults()["payleg_npv"]])


def bootstrap():
    krx = k.SouthKorea()
    index = k.core_IborIndex("KrwCD", k.Period(3, k.Months), 1, k.KRWCurrency(), krx,
                             k.ModifiedFollowing, False, k.Actual365Fixed())
    mc = k.core_VanillaSwapMarketConvension(krx, k.Actual365Fixed(), k.ModifiedFollowing, 1,
                                            k.Period(3, k.Months), index, "IRSKRW_KRCCP")

    def curve(years):
        # a global interpolator: every pillar's solve prices every swap again
        return k.core_BootstrapCurve(TODAY, ["%dY" % y for y in range(1, years + 1)],
                                     ["swap"] * years,
                                     [0.03 + 1e-5 * y for y in range(years)],
                                     k.Interpolator1D_MonotonicCubicNaturalSpline,
                                     k.FlatExtrapolation("forward"), mc)

    def small():
        c = curve(8)
        # the bootstrap leaves the evaluation date at the curve's reference date
        return [c.zeroRate(1.0 * i, k.Compounded).rate() for i in range(1, 6)] + [
            k.Settings.getEvaluationDate().serialNumber()]
    return lambda: curve(140), small


CASES = {
    "option_batch": option_batch,
    "option_batch_2d": option_batch_2d,
    "portfolio_batch": portfolio_batch,
    "swap_batch": swap_batch,
    "payoff_evaluate": payoff_evaluate,
    "structured_npv": structured_npv,
    "bootstrap": bootstrap,
    **{"calibration_" + name: calibration(name) for name in OPTIMISERS},
}


def state():
    """What the calls must leave as they found it."""
    manager = k.IndexManager.instance()
    fixings = {name: list(manager.historyValues(name)) for name in manager.histories()}
    return {"evaluationDate": k.Settings.getEvaluationDate().serialNumber(),
            "fixings": {name: values for name, values in fixings.items() if values}}


def child(name, mode):
    """Runs in the child process: "fresh" prints the small call's answer; "interrupt" runs the
    long call until SIGINT, then the small one."""
    k.Settings.setEvaluationDate(TODAY)
    big, small = CASES[name]()
    if mode == "interrupt":
        before = state()
        print("ready", flush=True)
        try:
            big()
            print("finished", flush=True)
            return
        except KeyboardInterrupt:
            print("interrupted", flush=True)
        assert state() == before, (state(), before)
    print("result " + json.dumps(small()), flush=True)


def run_child(name, mode, tmp_path, signal_after=None):
    """The child's answer, and the seconds from SIGINT to its KeyboardInterrupt."""
    # the child runs here: the caller's module path must not depend on where it ran
    path = os.pathsep.join(os.path.abspath(p)
                           for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p)
    env = dict(os.environ, KESTROVA_INTERRUPT_DIR=str(tmp_path), PYTHONPATH=path)
    proc = subprocess.Popen(
        [sys.executable, "-c", f"import test_interrupt as t; t.child({name!r}, {mode!r})"],
        cwd=HERE, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    latency = None
    try:
        if signal_after is not None:
            line = proc.stdout.readline()
            assert line.strip() == "ready", line + proc.stderr.read()
            time.sleep(signal_after)
            sent = time.monotonic()
            proc.send_signal(signal.SIGINT)
            line = proc.stdout.readline()
            latency = time.monotonic() - sent
            assert line.strip() == "interrupted", (name, line, proc.stderr.read())
        # read through the streams the lines above were read from: their buffers may hold
        # the rest already
        out, err = proc.stdout.read(), proc.stderr.read()
        proc.wait(timeout=300)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    assert proc.returncode == 0, err
    results = [line for line in out.splitlines() if line.startswith("result ")]
    assert results, (name, out, err, proc.returncode)
    return json.loads(results[-1][len("result "):]), latency


@pytest.mark.parametrize("name", sorted(CASES))
def test_ctrl_c_stops_the_call_and_leaves_its_objects_usable(name, tmp_path):
    fresh, _ = run_child(name, "fresh", tmp_path)
    again, latency = run_child(name, "interrupt", tmp_path, signal_after=0.3)
    # the target is half a second; the bound leaves room for a loaded machine
    assert latency < 3.0
    assert again == fresh


# ---- threads ----

@pytest.fixture
def today():
    saved = k.Settings.getEvaluationDate()
    k.Settings.setEvaluationDate(TODAY)
    yield TODAY
    k.Settings.setEvaluationDate(saved)


def test_other_threads_run_python_while_a_long_call_works(today):
    opt = american()
    ticks = []
    done = threading.Event()

    def count():
        while not done.is_set():
            ticks.append(time.monotonic())
            time.sleep(0.001)

    counter = threading.Thread(target=count)
    counter.start()
    try:
        start = time.monotonic()
        opt.calculateMany("vol", "*", [1.0 + 1e-4 * i for i in range(300)], "npv")
        end = time.monotonic()
    finally:
        done.set()
        counter.join()
    during = [t for t in ticks if start < t < end]
    # held by the call, the interpreter lock would let the counter tick once or twice at most
    assert end - start > 0.1 and len(during) > 20


def test_threads_pricing_together_give_the_answers_one_after_the_other(today):
    opts = [k.core_AmericanOption(k.Option_Put, 100.0, strike, 0.03, 0.01, 0.2,
                                  k.Date(15, 3, 2026)) for strike in (90.0, 100.0, 110.0)]
    points = [1.0 + 0.01 * i for i in range(40)]

    def price(o):
        # the evaluation date is moved and put back by every point of these batches
        return (tuple(o.calculateMany("evaldate", "+", points, "npv")),
                tuple(o.calculateMany("vol", "*", points, "delta")))

    alone = [price(o) for o in opts]
    for o in opts:
        o.recalculate()
    together = [None] * len(opts)

    def work(i):
        for _ in range(3):
            together[i] = price(opts[i])

    threads = [threading.Thread(target=work, args=(i,)) for i in range(len(opts))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert together == alone
    assert k.Settings.getEvaluationDate() == TODAY


def test_a_callback_of_a_long_call_may_call_the_module(today, tmp_path):
    curve = k.core_FlatForward(TODAY, 0.03, k.NullCalendar(), k.Actual365Fixed(),
                               k.ModifiedFollowing, k.Continuous)
    hw = k.core_HullWhite1FModel("hw", curve, k.core_DeterministicParameter([1.0], [0.1]),
                                 k.core_DeterministicParameter([1.0], [0.01]))
    grid = k.core_TimeEqualGrid(TODAY, 2, 12)
    rsg = k.core_Rsg(2000, len(grid) - 1, 7, 0, False, "pseudo", "mersennetwister",
                     "invnormal")
    gen = k.core_ScenarioGenerator2([hw], [], k.IdentityMatrix(1), grid, rsg,
                                    str(tmp_path / "cb.npz"), False, "", "{}")
    seen = []
    gen.generate(progress=lambda done, total: seen.append(k.Date(15, 3, 2024).serialNumber()))
    assert seen and set(seen) == {TODAY.serialNumber()}


def test_a_process_forked_during_another_threads_call_can_call_the_module(today):
    # a process pool forked while another thread is inside the module: the child has no such
    # thread, and must not wait at its first call for a lock that thread held
    opt = american()
    inside = threading.Event()
    worker = threading.Thread(target=lambda: (inside.set(), opt.calculateMany(
        "vol", "*", [1.0 + 1e-4 * i for i in range(300)], "npv")))
    worker.start()
    inside.wait()
    time.sleep(0.05)
    pid = os.fork()
    if pid == 0:  # the child: one call, then out without running the parent's cleanup
        try:
            os._exit(0 if k.Date(15, 3, 2024).serialNumber() > 0 else 1)
        finally:
            os._exit(2)
    try:
        deadline = time.monotonic() + 20.0
        while time.monotonic() < deadline:
            done, status = os.waitpid(pid, os.WNOHANG)
            if done:
                break
            time.sleep(0.01)
        else:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            pytest.fail("the forked child waited for the module's lock")
        assert os.waitstatus_to_exitcode(status) == 0
    finally:
        worker.join()
