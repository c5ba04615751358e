"""A 5-year callable range-accrual swap (20 quarterly coupons on each leg, 19 exercise dates,
2 regression variables) on a 100,000-scenario file, side by side in one run:
  - core_StructuredSwap with _setPricingParams_Scen (the least-squares engine), and
  - the same pricing vectorised in numpy on the stored paths mapped read-only.
Rows: the engine on one thread (threads=1) and on every core (the default) against numpy
(target: 3x faster), best of interleaved rounds; and the anonymous memory (RssAnon: not the
file's mapped pages) the engine adds at its peak, against what its coupons record (2 doubles per
coupon and scenario) plus 64 MB (target: within it).

    PYTHONPATH=build/dev/kestrova python3 bench/bench_structuredswap.py [--quick] [--cpu]

Without the file, writes /tmp/bench_structuredswap_df.npz (about 200 MB; --quick: 20,000
scenarios in /tmp/bench_structuredswap_quick.npz) first. --cpu times the one-thread rows on
this process's CPU time instead of the wall clock (for a machine busy with other work).
"""
import os
import sys
import threading
import time

import harness
import numpy as np

import kestrova as k

S, T = 100000, 61
REF = k.Date(2, 1, 2025)
NOMINAL = 100.0


def write(path, S=S):
    grid = k.core_TimeEqualGrid(REF, 5, 12)
    assert len(grid) == T
    # the discount factors are a discount-factor calculation on the short rate R
    names = [["CD", "hw1f"], ["EQ", "gbm"], ["R", "hw1f"]]
    calcs = [["DF", "hw1f", "discountfactor", "R"]]
    w = k.core_ScenarioResultWriter(path, names, "pseudo", "invnormal", False, 1, 0, S, grid,
                                    False, "bench", calcs)
    w.write_template()
    w.write_data_start()
    rng = np.random.default_rng(1)
    t = np.array(grid.times())
    for first in range(0, S, 5000):
        n = min(5000, S - first)
        r = 0.03 + np.cumsum(rng.normal(0.0, 0.002, (n, T)), axis=1)
        cd = r + 0.002 + rng.normal(0.0, 0.001, (n, T))
        eq = 100.0 * np.exp(np.cumsum(rng.normal(0.0, 0.05, (n, T)), axis=1))
        block = np.stack([cd, eq, r, np.exp(-r * t)], axis=1)
        for s in range(n):
            for a in range(4):
                w.write_data(block[s, a])
    w.end_write_data()
    w.write_singlepath_custom_data("average_data", [[0.0] * T] * 4)


def rss_anon():
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("RssAnon:"):
                return int(line.split()[1]) * 1024


def peak_anon_during(f):
    base, peak, done = rss_anon(), [0], [False]

    def watch():
        while not done[0]:
            peak[0] = max(peak[0], rss_anon())
            time.sleep(0.002)
    th = threading.Thread(target=watch)
    th.start()
    try:
        out = f()
    finally:
        done[0] = True
        th.join()
    return out, max(peak[0], rss_anon()) - base


def rows(quick=False):
    scenarios = 20000 if quick else S
    path = "/tmp/bench_structuredswap_%s.npz" % ("quick" if quick else "df")
    if not os.path.exists(path):
        write(path, scenarios)
    k.setEvaluationDate(REF)
    r = k.core_ScenarioResult(path)
    grid = r.timeGrid()
    d = grid.dates()
    with open(path, "rb") as f:
        while f.read(1 << 24):
            pass
    cal, dc = k.NullCalendar(), k.Actual365Fixed()
    periods = [(d[3 * q], d[3 * q + 3]) for q in range(20)]
    in_range = k.core_ConditionPayoffMC(
        k.core_RangeConditionMC(k.core_IndexPayoffMC("CD"), 0.0, 0.04), 0.045, 0.0)

    def build(threads=0):
        rec = [k.core_RateAccrualCouponMC(e, NOMINAL, in_range, s, e, cal, dc)
               for s, e in periods]
        pay = [k.core_FloatingRateCouponMC(e, NOMINAL, s, e, 0, k.core_IndexPayoffMC("CD"), cal,
                                           dc, 1.0, 0.0, False) for s, e in periods]
        exercise = [e for _, e in periods[:-1]]
        option = k.core_StructuredLegExerciseOption(exercise, exercise)
        swap = k.core_StructuredSwap(k.core_VanillaLegInfo(pay, k.KRWCurrency()),
                                     k.core_StructuredLegInfo(rec, k.KRWCurrency(), option))
        swap._setPricingParams_Scen("DF", "DF", ["CD", "EQ"], path, threads=threads)
        return swap

    cube = np.memmap(path, dtype="<f8", mode="r", offset=r.dataOffset(),
                     shape=(scenarios, 4, T))
    idx = [3 * q for q in range(21)]

    def with_numpy():
        cd, eq, df = cube[:, 0, :], cube[:, 1, :], cube[:, 3, :]
        tau = np.array([(e.serialNumber() - s.serialNumber()) / 365.0 for s, e in periods])
        ok = ((cd >= 0.0) & (cd <= 0.04)) * 0.045
        rec = np.stack([ok[:, idx[q]:idx[q + 1] + 1].mean(axis=1) for q in range(20)], axis=1)
        rec *= NOMINAL * tau
        pay = cd[:, idx[:-1]] * NOMINAL * tau
        dfs = df[:, idx]  # payments on grid dates: the stored factors
        flows = (rec - pay) * dfs[:, 1:]  # discounted to the reference date
        npv0 = flows.sum(axis=1).mean()
        # value at the current exercise date of what follows, to date 0
        cont = np.zeros(scenarios)
        for q in range(18, -1, -1):  # exercise at the end of period q
            cont = cont + flows[:, q + 1]
            X = np.column_stack([np.ones(scenarios), cd[:, idx[q + 1]], eq[:, idx[q + 1]]])
            y = cont / dfs[:, q + 1]
            coef = np.linalg.lstsq(X[:1000], y[:1000], rcond=None)[0]
            cont = np.where(X @ coef < 0.0, 0.0, cont)
        return (flows[:, 0] + cont).mean(), npv0

    def side_by_side(threads, clock):
        """Best of interleaved rounds, the engine's and numpy's; each round prices a swap
        built outside the timed call (a pricing binds its coupons to the file again)."""
        ours, peer = [], []
        for _ in range(3 if quick else 7):
            swap = build(threads)
            ours.append(harness.timed(swap.NPV, clock))
            peer.append(harness.timed(with_numpy, clock))
        return min(ours), min(peer), swap.NPV()

    npv_np, npv0_np = with_numpy()
    clock = "cpu" if "--cpu" in sys.argv else "wall"
    t_one, t_np, npv_one = side_by_side(1, clock)
    t_all, t_np_all, npv = side_by_side(0, "wall")
    assert abs(npv - npv_np) < 1e-9 * max(1.0, abs(npv)), (npv, npv_np)
    assert npv_one == npv, (npv_one, npv)
    _, extra = peak_anon_during(build().NPV)
    recorded = 2 * 8 * scenarios * 40
    cores = len(os.sched_getaffinity(0))
    note = "npv %.6f (numpy %.6f)" % (npv, npv_np)
    return [
        harness.Row(f"structured swap {scenarios // 1000}k x 19 dates, one thread", t_one, t_np,
                    "numpy", target=3.0, note=note + (" cpu time" if clock == "cpu" else "")),
        harness.Row(f"structured swap {scenarios // 1000}k x 19 dates, {cores} cores", t_all,
                    t_np_all, "numpy", target=3.0),
        harness.Row("structured swap peak anonymous memory", extra / 2**20,
                    recorded / 2**20 + 64.0, "records + 64 MB", target=1.0, unit="MB"),
    ]


if __name__ == "__main__":
    harness.main(rows)
