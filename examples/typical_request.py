"""The typical request: a Hull-White model fitted to a zero curve, simulated on a monthly ten-year
grid with 10,000 Sobol paths; the spot rate of every scenario is read back at a date.

The model is fitted to its curve: the mean simulated discount factor along the paths must give
back the curve's discount factors, which the summary shows next to each other. The discount
factor takes each month's exact conditional discount given the short rate at both ends; the
left-point sum of the short rate, kept beside it, drifts off the curve on a monthly grid.

    python3 examples/typical_request.py [output.npz]
"""
import json
import math
import os
import sys
import tempfile
import time
from collections.abc import Sequence

import kestrova as k

today = k.Date(15, 1, 2025)
k.setEvaluationDate(today)

# A zero curve from tenors and continuously compounded rates.
tenors = ["3M", "6M", "1Y", "2Y", "3Y", "5Y", "7Y", "10Y", "15Y", "20Y"]
rates = [0.0310, 0.0305, 0.0298, 0.0295, 0.0301, 0.0315, 0.0327, 0.0340, 0.0352, 0.0358]
curve = k.core_ZeroYieldCurveExt(today, tenors, rates, k.Interpolator1D_Linear,
                                 k.Extrapolator1D_FlatForward, k.NullCalendar(),
                                 k.Actual365Fixed(), k.ModifiedFollowing, k.Continuous)

# Hull-White with mean reversion 5% and short-rate volatility 1%.
hw = k.core_HullWhite1FModel("hw1f", curve, k.core_DeterministicParameter([1.0], [0.05]),
                             k.core_DeterministicParameter([1.0], [0.01]))

# The spot rate of three-year bonds at every grid point; the discount factors along the path
# are there to check the model against its curve.
spot = k.core_SpotRateCalc("spot3y", hw, k.Period(3, k.Years), k.Continuous)
discount = k.core_DiscountFactorCalc("discount", hw, exact=True)
leftpoint = k.core_DiscountFactorCalc("discount_leftpoint", hw)

grid = k.core_TimeEqualGrid(today, 10, 12)  # monthly, ten years: 121 points
samples, dimension = 10000, len(grid) - 1
rsg = k.core_Rsg(samples, dimension, 1, 0, False, "sobol", "jaeckel", "invnormal")

path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(tempfile.mkdtemp(), "typical.npz")
# The curve on the grid travels with the results, for the validation report.
times = list(grid.times())
stored = {"curve": {"times": times, "discounts": [curve.discount(t) for t in times]}}
generator = k.core_ScenarioGenerator2([hw], [spot, discount, leftpoint], k.IdentityMatrix(1),
                                      grid, rsg, path, False, "", json.dumps(stored))
start = time.perf_counter()
generator.generate()
elapsed = time.perf_counter() - start

result = k.core_ScenarioResult(path)
names = list(result.assetNames())
print("kestrova %s: Hull-White (a=%.2f, sigma=%.2f) on a %d-point zero curve" % (
    k.__version__, hw.alphaPara()[0], hw.sigmaPara()[0], len(tenors)))
print("generated %d scenarios x %d grid points (Sobol, dimension %d) in %.2f s -> %s (%.1f MB)"
      % (result.simulNum(), result.timegridNum(), dimension, elapsed, path,
         os.path.getsize(path) / 1e6))
print("columns: %s" % ", ".join(names))

at = k.Date(15, 7, 2030)
spots = sorted(result._multiPathAllTPosInterpolateDate(at)[names.index("spot3y")])
mean = sum(spots) / len(spots)
print("\n3Y spot rate at %s over %d scenarios: mean %.4f%%, 5%% %.4f%%, 95%% %.4f%%" % (
    at.ISO(), len(spots), 100 * mean, 100 * spots[len(spots) // 20],
    100 * spots[len(spots) * 19 // 20]))

print("\nthe model reproduces its curve (mean discount factor along the paths: exact conditional")
print("discount per month, and the short rate summed from the start of each step):")
print("%-10s  %8s  %10s  %9s  %12s  %10s" % ("date", "time", "exact", "std.err", "left-point",
                                              "curve"))


def mean_and_error(values: Sequence[float]) -> tuple[float, float]:
    n = len(values)
    m = sum(values) / n
    return m, math.sqrt(sum((v - m) ** 2 for v in values) / (n - 1) / n)


for months in (6, 12, 24, 60, 84, 120):
    row = result._multiPathAllTPos(months)
    m, se = mean_and_error(row[names.index("discount")])
    left, _ = mean_and_error(row[names.index("discount_leftpoint")])
    t = grid.times()[months]
    print("%-10s  %8.4f  %10.6f  %9.6f  %12.6f  %10.6f" % (grid.dates()[months].ISO(), t, m, se,
                                                          left, curve.discount(t)))
