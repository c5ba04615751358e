"""A joint run on the simulated short rate timed against the same run on the curve.

    PYTHONPATH=build/dev/kestrova python3 bench/bench_hybrid.py [samples]

Both runs generate a Hull-White model and a GBM equity, correlated, on a monthly ten-year grid
(121 points) with Mersenne-Twister draws into a result file, with the model's discount factor:
- hybrid: the equity drifts on the simulated short rate (rateModel=) and the discount factor is
  the run's deflator (core_DeflatorCalc), the rate's integral drawn exactly with it (two more
  draws a step);
- deterministic: the equity drifts on its curve and the discount factor is the exact
  conditional one of core_DiscountFactorCalc.
Each figure is the best of three runs; the target is hybrid <= 1.25 x deterministic.
"""
import os
import sys
import tempfile
import time

import kestrova as k


def run(samples: int, hybrid: bool, directory: str) -> float:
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
    generator = k.core_ScenarioGenerator2([hw, equity], [discount], [[1.0, 0.3], [0.3, 1.0]],
                                          grid, rsg, path, False, "", "{}")
    start = time.perf_counter()
    generator.generate()
    return time.perf_counter() - start


def main() -> None:
    samples = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
    with tempfile.TemporaryDirectory() as directory:
        plain = min(run(samples, False, directory) for _ in range(3))
        hybrid = min(run(samples, True, directory) for _ in range(3))
    print(f"{samples} scenarios x 121 points: deterministic drift {plain:.2f} s, "
          f"hybrid {hybrid:.2f} s, ratio {hybrid / plain:.2f}")


if __name__ == "__main__":
    main()
