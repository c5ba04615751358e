"""The callable range-accrual swap of bench_structuredswap.py priced with each regression basis
("linear", "quadratic", "cubic"), in sample and out of sample, side by side with numpy doing the
same Longstaff-Schwartz on the mapped paths (same basis, same fit set).

Usage: PYTHONPATH=build/dev/kestrova python3 bench/bench_regression_bases.py [file.npz]
           [--quick] [--json]
Reports per basis: our time on one thread against numpy's (the ratio), our time on every core,
and the option value in and out of sample (the out-of-sample value is the unbiased one); best
of 3 interleaved rounds (one with --quick). Without a file, writes bench_structuredswap.py's
file first. No ratio was promised for the bases: their cost is what the row documents.
"""
from __future__ import annotations

import itertools
import os
import sys
from typing import Any

import harness
import numpy as np
from bench_structuredswap import NOMINAL, REF, S, T, write

import kestrova as k

SAMPLES = 10000
FILE = "/tmp/bench_structuredswap_df.npz"


def design(x: Any, basis: str, m: int) -> Any:
    if basis == "linear":
        return np.column_stack([np.ones(len(x))] + [x[:, j] for j in range(x.shape[1])])
    z = (x - x[:m].mean(axis=0)) / x[:m].std(axis=0)
    columns = [np.ones(len(x))]
    for degree in range(1, {"quadratic": 2, "cubic": 3}[basis] + 1):
        for combo in itertools.combinations_with_replacement(range(x.shape[1]), degree):
            columns.append(np.prod(z[:, list(combo)], axis=1))
    return np.column_stack(columns)


def rows(quick: bool) -> list[harness.Row]:
    files = [a for a in sys.argv[1:] if not a.startswith("--")]
    path = files[0] if files else FILE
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

    def build(basis: str, out_of_sample: bool, threads: int = 0) -> Any:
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

    names = [str(n) for n in r.columnNames()]
    cube = np.memmap(path, dtype="<f8", mode="r", offset=r.dataOffset(),
                     shape=(S, len(names), T))
    idx = [3 * q for q in range(21)]

    def with_numpy(basis: str, out_of_sample: bool) -> float:
        cd, eq, df = (cube[:, names.index(n), :] for n in ("CD", "EQ", "DF"))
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
        return float(value[valued].mean() - plain[valued].mean())

    values: dict[tuple[str, bool, str], float] = {}

    def ours(basis: str, out_of_sample: bool, threads: int) -> None:
        swap = build(basis, out_of_sample, threads)
        swap.NPV()
        values[basis, out_of_sample, "ours"] = swap.additionalResults()["option"]

    def theirs(basis: str, out_of_sample: bool) -> None:
        values[basis, out_of_sample, "numpy"] = with_numpy(basis, out_of_sample)

    result = []
    for basis, out_of_sample in itertools.product(("linear", "quadratic", "cubic"),
                                                  (False, True)):
        t_all, t_one, t_np = harness.interleaved(
            {"all": lambda b=basis, o=out_of_sample: ours(b, o, 0),
             "one": lambda b=basis, o=out_of_sample: ours(b, o, 1),
             "numpy": lambda b=basis, o=out_of_sample: theirs(b, o)},
            rounds=1 if quick else 3, warmup=False)
        label = basis + (", out of sample" if out_of_sample else "")
        result.append(harness.Row(
            f"exercise regression {label}, one thread", t_one, t_np, "numpy",
            note=f"every core {t_all * 1e3:.1f} ms; option "
            f"{values[basis, out_of_sample, 'ours']:.6f}, numpy "
            f"{values[basis, out_of_sample, 'numpy']:.6f}; {S} scenarios, 19 dates, "
            f"fit on {SAMPLES}"))
    return result


if __name__ == "__main__":
    harness.main(rows)
