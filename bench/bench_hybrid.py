"""A joint run on the simulated short rate timed against the same run on the curve.

    PYTHONPATH=build/dev/kestrova python3 bench/bench_hybrid.py [samples] [--quick] [--json]

Both runs generate a Hull-White model and a GBM equity, correlated, on a monthly ten-year grid
(121 points) with Mersenne-Twister draws into a result file, with the model's discount factor:
- hybrid: the equity drifts on the simulated short rate (rateModel=) and the discount factor is
  the run's deflator (core_DeflatorCalc), the rate's integral drawn exactly with it (two more
  draws a step);
- deterministic: the equity drifts on its curve and the discount factor is the exact
  conditional one of core_DiscountFactorCalc.
Each figure is the best of three interleaved rounds of building and generating (the build
takes a millisecond), on the wall clock and on the CPU clock (what a machine shared with other
work blurs least); the target is hybrid <= 1.25 x deterministic. 100,000 scenarios, 10,000
with --quick.
"""
from __future__ import annotations

import os
import sys
import tempfile
from collections.abc import Callable

import harness

import kestrova as k


def run(samples: int, hybrid: bool, directory: str) -> Callable[[], None]:
    def build_and_generate() -> None:
        today = k.Date(15, 1, 2025)
        k.setEvaluationDate(today)
        curve = k.core_FlatForward(today, 0.03, k.NullCalendar(), k.Actual365Fixed(),
                                   k.ModifiedFollowing, k.Continuous)
        dividend = k.core_FlatForward(today, 0.01, k.NullCalendar(), k.Actual365Fixed(),
                                      k.ModifiedFollowing, k.Continuous)
        vol = k.core_BlackConstantVol(today, 0.2, k.NullCalendar(), k.Actual365Fixed())
        hw = k.core_HullWhite1FModel("hw", curve, k.core_DeterministicParameter([1.0], [0.05]),
                                     k.core_DeterministicParameter([1.0], [0.01]))
        if hybrid:
            equity = k.core_GBMModel("eq", 100.0, curve, dividend, vol, rateModel=hw)
            discount = k.core_DeflatorCalc("d", hw)
        else:
            equity = k.core_GBMModel("eq", 100.0, curve, dividend, vol)
            discount = k.core_DiscountFactorCalc("d", hw, exact=True)
        grid = k.core_TimeEqualGrid(today, 10, 12)
        factors = hw.factors() + equity.factors()
        rsg = k.core_Rsg(samples, factors * (len(grid) - 1), 1, 0, False, "pseudo",
                         "mersennetwister", "invnormal")
        path = os.path.join(directory, "hybrid.npz" if hybrid else "plain.npz")
        k.core_ScenarioGenerator2([hw, equity], [discount], [[1.0, 0.3], [0.3, 1.0]], grid, rsg,
                                  path, False, "", "{}").generate()
    return build_and_generate


def rows(quick: bool) -> list[harness.Row]:
    numbers = [a for a in sys.argv[1:] if a.isdigit()]
    samples = int(numbers[0]) if numbers else 10_000 if quick else 100_000
    result = []
    with tempfile.TemporaryDirectory(dir=os.environ.get("BENCH_DIR")) as directory:
        sides = {"hybrid": run(samples, True, directory),
                 "deterministic": run(samples, False, directory)}
        for clock in ("wall", "cpu"):
            hybrid, plain = harness.interleaved(sides, rounds=3, clock=clock, warmup=False)
            result.append(harness.Row(
                f"hybrid run (HW + GBM, deflator), {samples} x 121 ({clock})", hybrid, plain,
                "deterministic drift", target=0.8, note="target: hybrid <= 1.25 x deterministic"))
    return result


if __name__ == "__main__":
    harness.main(rows)
