"""The callable range-accrual swap of bench_structuredswap.py priced with each regression basis
("linear", "quadratic", "cubic"), in sample and out of sample, side by side with numpy doing the
same Longstaff-Schwartz on the mapped paths (same basis, same fit set).

Usage: PYTHONPATH=build/dev/kestrova python3 bench/bench_regression_bases.py [file.npz]
Reports per basis: our time (every core and threads=1), numpy's, the ratio, and the option
value in and out of sample (the out-of-sample value is the unbiased one).
"""
import itertools
import os
import sys
import time

import numpy as np
from bench_structuredswap import NOMINAL, REF, S, T, write

import kestrova as k

SAMPLES = 10000
ROUNDS = 3


def design(x, basis, m):
    if basis == "linear":
        return np.column_stack([np.ones(len(x))] + [x[:, j] for j in range(x.shape[1])])
    z = (x - x[:m].mean(axis=0)) / x[:m].std(axis=0)
    columns = [np.ones(len(x))]
    for degree in range(1, {"quadratic": 2, "cubic": 3}[basis] + 1):
        for combo in itertools.combinations_with_replacement(range(x.shape[1]), degree):
            columns.append(np.prod(z[:, list(combo)], axis=1))
    return np.column_stack(columns)


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "/tmp/bench_structuredswap.npz"
    if not os.path.exists(path):
        write(path)
    k.setEvaluationDate(REF)
    r = k.core_ScenarioResult(path)
    grid = r.timeGrid()
    d = grid.dates()
    cal, dc = k.NullCalendar(), k.Actual365Fixed()
    periods = [(d[3 * q], d[3 * q + 3]) for q in range(20)]
    in_range = k.core_ConditionPayoffMC(
        k.core_RangeConditionMC(k.core_IndexPayoffMC("CD"), 0.0, 0.04), 0.045, 0.0)

    def build(basis, out_of_sample, threads=0):
        rec = [k.core_RateAccrualCouponMC(e, NOMINAL, in_range, s, e, cal, dc)
               for s, e in periods]
        pay = [k.core_FloatingRateCouponMC(e, NOMINAL, s, e, 0, k.core_IndexPayoffMC("CD"), cal,
                                           dc, 1.0, 0.0, False) for s, e in periods]
        exercise = [e for _, e in periods[:-1]]
        option = k.core_StructuredLegExerciseOption(exercise, exercise)
        swap = k.core_StructuredSwap(k.core_VanillaLegInfo(pay, k.KRWCurrency()),
                                     k.core_StructuredLegInfo(rec, k.KRWCurrency(), option))
        swap._setPricingParams_Scen("DF", "DF", ["CD", "EQ"], path, SAMPLES, threads,
                                    regressionBasis=basis, outOfSample=out_of_sample)
        return swap

    cube = np.memmap(path, dtype="<f8", mode="r", offset=r.dataOffset(), shape=(S, 4, T))
    idx = [3 * q for q in range(21)]

    def with_numpy(basis, out_of_sample):
        cd, eq, df = cube[:, 0, :], cube[:, 1, :], cube[:, 2, :]
        tau = np.array([(e.serialNumber() - s.serialNumber()) / 365.0 for s, e in periods])
        ok = ((cd >= 0.0) & (cd <= 0.04)) * 0.045
        rec = np.stack([ok[:, idx[q]:idx[q + 1] + 1].mean(axis=1) for q in range(20)], axis=1)
        rec *= NOMINAL * tau
        pay = cd[:, idx[:-1]] * NOMINAL * tau
        dfs = df[:, idx]
        flows = (rec - pay) * dfs[:, 1:]
        cont = np.zeros(S)
        for q in range(18, -1, -1):
            cont = cont + flows[:, q + 1]
            x = np.column_stack([eq[:, idx[q + 1]], cd[:, idx[q + 1]]] if basis == "linear"
                                else [cd[:, idx[q + 1]], eq[:, idx[q + 1]]])
            X = design(x, basis, SAMPLES)
            y = cont / dfs[:, q + 1]
            coef = np.linalg.lstsq(X[:SAMPLES], y[:SAMPLES], rcond=None)[0]
            cont = np.where(X @ coef < 0.0, 0.0, cont)
        value = flows[:, 0] + cont
        plain = flows.sum(axis=1)
        valued = slice(SAMPLES if out_of_sample else 0, None)
        return value[valued].mean() - plain[valued].mean()

    print(f"{S} scenarios, 19 exercise dates, 2 regression columns, fit on {SAMPLES} scenarios")
    print(f"{'basis':22s} {'ours':>10s} {'ours 1 thr':>10s} {'numpy':>10s} {'ratio':>7s} "
          f"{'option':>12s} {'numpy option':>12s}")
    for basis, out_of_sample in itertools.product(("linear", "quadratic", "cubic"),
                                                  (False, True)):
        times = {"all": [], "one": [], "numpy": []}
        for _ in range(ROUNDS):
            for key, threads in (("all", 0), ("one", 1)):
                swap = build(basis, out_of_sample, threads)
                t0 = time.perf_counter()
                swap.NPV()
                times[key].append(time.perf_counter() - t0)
            t0 = time.perf_counter()
            theirs = with_numpy(basis, out_of_sample)
            times["numpy"].append(time.perf_counter() - t0)
        ours = swap.additionalResults()["option"]
        t_all, t_one, t_np = (min(times[key]) for key in ("all", "one", "numpy"))
        label = basis + (", out of sample" if out_of_sample else "")
        print(f"{label:22s} {t_all * 1e3:8.1f}ms {t_one * 1e3:8.1f}ms {t_np * 1e3:8.1f}ms "
              f"{t_np / t_one:6.2f}x {ours:12.6f} {theirs:12.6f}")


if __name__ == "__main__":
    main()
