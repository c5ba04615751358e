"""Main job: a GBM equity and a Heston equity on zero curves, correlated, simulated on a
monthly ten-year grid with Sobol draws into a result file, read back and summarised."""
import json
import math
import os
import shutil
import tempfile
import time

import kestrova as k

ref = k.Date(15, 1, 2025)
k.Settings.setEvaluationDate(ref)

# Market: a KRW-like zero curve, a flat dividend curve, a constant Black volatility.
tenors = ["3M", "6M", "1Y", "2Y", "3Y", "5Y", "7Y", "10Y", "20Y"]
zeros = [0.0310, 0.0305, 0.0298, 0.0290, 0.0288, 0.0290, 0.0295, 0.0300, 0.0305]
riskfree = k.core_ZeroYieldCurveExt(ref, tenors, zeros, k.Interpolator1D_Linear,
                                    k.Extrapolator1D_FlatForward, k.NullCalendar(),
                                    k.Actual365Fixed(), k.ModifiedFollowing, k.Continuous)
dividend = k.core_FlatForward(ref, 0.015, k.NullCalendar(), k.Actual365Fixed(),
                              k.ModifiedFollowing, k.Continuous)
volatility = k.core_BlackConstantVol(ref, 0.22, k.NullCalendar(), k.Actual365Fixed())

# Models: a GBM index and a Heston stock, correlated at 0.6 between their price factors.
kospi = k.core_GBMModel("KOSPI200", 350.0, riskfree, dividend, volatility)
stock = k.core_HestonModel("SAMSUNG", 55000.0, riskfree, dividend, 0.06, 1.8, 0.05, 0.45, -0.6)
correlation = [[1.0, 0.6], [0.6, 1.0]]

grid = k.core_TimeEqualGrid(ref, 10, 12)  # monthly, ten years: 121 points
scenarios = 4096
factors = 1 + 2  # GBM: one factor; Heston: price and variance
rsg = k.core_Rsg(scenarios, factors * (len(grid) - 1), 1, 0, False, "sobol", "jaeckel",
                 "invnormal")

out_dir = tempfile.mkdtemp(prefix="kestrova_main_")
result_file = os.path.join(out_dir, "equity_scenarios.npz")
generator = k.core_ScenarioGenerator2([kospi, stock], [], correlation, grid, rsg, result_file,
                                      False, "main-job",
                                      json.dumps({"job": "main", "scenarios": scenarios}))
start = time.time()
generator.generate()
elapsed = time.time() - start

print("kestrova", k.__version__)
print("generated %d scenarios x %d columns x %d points in %.2f s (%s)"
      % (scenarios, 2, len(grid), elapsed, generator.timeStamp()))
print("result file %s, %.1f MB" % (result_file, os.path.getsize(result_file) / 1e6))

# Read back: every scenario of each column at a few dates, against the analytic forward.
result = k.core_ScenarioResult(result_file)
paths = result.pathsArray()  # (scenarios, columns, grid points), mapped from the file
analytic = result.analytic_multiPath()
print("columns:", ", ".join(result.assetNames()), "| random:", result.randomType(),
      result.randomSubtype(), "| simulations:", result.simulNum())
print()
print("%-9s %-10s %6s %14s %14s %10s %8s" % ("column", "date", "t", "MC average",
                                             "analytic", "std.err", "z"))
for years in (1, 3, 5, 10):
    i = 12 * years
    date = grid.date_at(i)
    for column, name in enumerate(result.assetNames()):
        values = paths[:, column, i]
        mean = float(values.mean())
        se = float(values.std(ddof=1)) / math.sqrt(len(values))
        expected = analytic[column][i]
        print("%-9s %-10s %6.2f %14.4f %14.4f %10.4f %8.2f"
              % (name, date.ISO(), grid.times()[i], mean, expected, se, (mean - expected) / se))
print()
print("analytic: the forward of each price, x0 Q(t) / P(t) on its risk-free and dividend curves")
del paths, result
shutil.rmtree(out_dir)
