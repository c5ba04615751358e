"""A 5-year callable range-accrual swap (20 quarterly coupons on each leg, 19 exercise dates,
2 regression variables) on a 100,000-scenario file, side by side in one run:
  - core_StructuredSwap with _setPricingParams_Scen (the least-squares engine), and
  - the same pricing vectorised in numpy on the stored paths mapped read-only.
The engine runs on every core (the default) and on one thread (threads=1); the medians of seven
interleaved rounds are compared. Also the anonymous memory (RssAnon: not the file's mapped
pages) the engine adds at its peak, against what its coupons record (2 doubles per coupon and
scenario).

Usage: PYTHONPATH=build/dev/kestrova python3 bench/bench_structuredswap.py [file.npz]
Without a file, writes /tmp/bench_structuredswap.npz (about 200 MB) first.
"""
import os
import sys
import threading
import time

import numpy as np

import kestrova as k

S, T = 100000, 61
REF = k.Date(2, 1, 2025)
NOMINAL = 100.0


def write(path):
    grid = k.core_TimeEqualGrid(REF, 5, 12)
    assert len(grid) == T
    names = [["CD", "hw1f"], ["EQ", "gbm"], ["DF", "hw1f"], ["R", "hw1f"]]
    w = k.core_ScenarioResultWriter(path, names, "pseudo", "invnormal", False, 1, 0, S, grid,
                                    False, "bench", [])
    w.write_template()
    w.write_data_start()
    rng = np.random.default_rng(1)
    t = np.array(grid.times())
    for first in range(0, S, 5000):
        n = min(5000, S - first)
        r = 0.03 + np.cumsum(rng.normal(0.0, 0.002, (n, T)), axis=1)
        cd = r + 0.002 + rng.normal(0.0, 0.001, (n, T))
        eq = 100.0 * np.exp(np.cumsum(rng.normal(0.0, 0.05, (n, T)), axis=1))
        block = np.stack([cd, eq, np.exp(-r * t), r], axis=1)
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


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "/tmp/bench_structuredswap.npz"
    if not os.path.exists(path):
        write(path)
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

    cube = np.memmap(path, dtype="<f8", mode="r", offset=r.dataOffset(), shape=(S, 4, T))
    times = np.array(grid.times())
    idx = [3 * q for q in range(21)]

    def with_numpy():
        cd, eq, df = cube[:, 0, :], cube[:, 1, :], cube[:, 2, :]
        tau = np.array([(e.serialNumber() - s.serialNumber()) / 365.0 for s, e in periods])
        ok = ((cd >= 0.0) & (cd <= 0.04)) * 0.045
        rec = np.stack([ok[:, idx[q]:idx[q + 1] + 1].mean(axis=1) for q in range(20)], axis=1)
        rec *= NOMINAL * tau
        pay = cd[:, idx[:-1]] * NOMINAL * tau
        dfs = df[:, idx]  # payments on grid dates: the stored factors
        flows = (rec - pay) * dfs[:, 1:]  # discounted to the reference date
        npv0 = flows.sum(axis=1).mean()
        cont = np.zeros(S)  # value at the current exercise date of what follows, to date 0
        for q in range(18, -1, -1):  # exercise at the end of period q
            cont = cont + flows[:, q + 1]
            X = np.column_stack([np.ones(S), cd[:, idx[q + 1]], eq[:, idx[q + 1]]])
            y = cont / dfs[:, q + 1]
            coef = np.linalg.lstsq(X[:1000], y[:1000], rcond=None)[0]
            cont = np.where(X @ coef < 0.0, 0.0, cont)
        return (flows[:, 0] + cont).mean(), npv0

    # Rounds alternate the three so that a slow spell of a shared machine hits them alike.
    rounds = 7
    times = {"numpy": [], "all": [], "one": []}
    cpu = {"numpy": [], "one": []}  # one thread each: CPU time is what a busy machine blurs least
    for _ in range(rounds):
        t0, c0 = time.perf_counter(), time.process_time()
        npv_np, npv0_np = with_numpy()
        times["numpy"].append(time.perf_counter() - t0)
        cpu["numpy"].append(time.process_time() - c0)
        for key, threads in (("all", 0), ("one", 1)):
            swap = build(threads)
            t0, c0 = time.perf_counter(), time.process_time()
            value = swap.NPV()
            times[key].append(time.perf_counter() - t0)
            if key in cpu:
                cpu[key].append(time.process_time() - c0)
            if key == "all":
                npv = value
            else:
                npv_one = value
    t_np, t_en, t_one = (sorted(times[k])[rounds // 2] for k in ("numpy", "all", "one"))
    c_np, c_one = (sorted(cpu[k])[rounds // 2] for k in ("numpy", "one"))
    swap = build()
    _, extra = peak_anon_during(swap.NPV)
    res = swap.additionalResults()
    recorded = 2 * 8 * S * 40
    print("%d scenarios x %d points x 4 columns, 20 coupons a leg, 19 exercise dates" % (S, T))
    print("numpy, vectorised on the mapped paths  %8.1f ms  npv %.6f (no option %.6f)"
          % (t_np * 1e3, npv_np, npv0_np))
    print("MCStructuredSwapEngine, %d cores        %8.1f ms  npv %.6f (no option %.6f)  "
          "%.2fx faster" % (len(os.sched_getaffinity(0)), t_en * 1e3, npv, npv - res["option"],
                            t_np / t_en))
    print("MCStructuredSwapEngine, threads=1      %8.1f ms  npv %.6f                     "
          "%.2fx faster" % (t_one * 1e3, npv_one, t_np / t_one))
    print("CPU time, one thread each: numpy %.1f ms, engine %.1f ms: %.2fx faster"
          % (c_np * 1e3, c_one * 1e3, c_np / c_one))
    print("peak anonymous memory added %.1f MB; recorded amounts %.1f MB; + 64 MB allowed"
          % (extra / 2**20, recorded / 2**20))


if __name__ == "__main__":
    main()
