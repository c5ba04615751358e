"""Time and peak memory of the validation report (checks, fan charts, HTML) on a result file
of 100,000 scenarios and 4 columns (Hull-White, a GBM index, the exact discount factor and a
bond price; monthly, ten years): the file is streamed in blocks, so the peak stays far below
the file's size. Generation and report each run in a fresh process.

    PYTHONPATH=build/dev/kestrova python3 bench/bench_validation.py [scenarios]
"""
import os
import subprocess
import sys
import tempfile

GENERATE = r"""
import json, sys
import kestrova as k
n, path = int(sys.argv[1]), sys.argv[2]
today = k.Date(15, 1, 2025)
k.Settings.setEvaluationDate(today)
curve = k.core_FlatForward(today, 0.03, k.NullCalendar(), k.Actual365Fixed(),
                           k.ModifiedFollowing, k.Continuous)
hw = k.core_HullWhite1FModel("hw", curve, k.core_DeterministicParameter([1.0], [0.05]),
                             k.core_DeterministicParameter([1.0], [0.012]))
vol = k.core_BlackConstantVol(today, 0.2, k.NullCalendar(), k.Actual365Fixed())
nodiv = k.core_FlatForward(today, 0.0, k.NullCalendar(), k.Actual365Fixed(),
                           k.ModifiedFollowing, k.Continuous)
gbm = k.core_GBMModel("index", 100.0, curve, nodiv, vol)
grid = k.core_TimeEqualGrid(today, 10, 12)
rsg = k.core_Rsg(n, 2 * (len(grid) - 1), 1, 0, False, "sobol", "jaeckel", "invnormal")
times = list(grid.times()) + [t + 5.0 for t in grid.times() if t > 5.0]
stored = {"curve": {"times": times, "discounts": [curve.discount(t) for t in times]}}
k.core_ScenarioGenerator2([hw, gbm], [k.core_DiscountFactorCalc("df", hw, exact=True),
                                      k.core_DiscountBondCalc("bond5y", hw, 5.0)],
                          [[1, 0], [0, 1]], grid, rsg, path, False, "",
                          json.dumps(stored)).generate()
"""

REPORT = r"""
import resource, sys, time
from kestrova.validation import write_report
import kestrova, matplotlib.pyplot
base = resource.getrusage(resource.RUSAGE_SELF)
t = time.time()
index, results = write_report(sys.argv[1], sys.argv[2], bonds={"bond5y": 5.0})
t = time.time() - t
u = resource.getrusage(resource.RUSAGE_SELF)
print("report: %.2f s (cpu %.2f s), peak RSS %d MB (%d MB after the imports), %d check lines, "
      "all pass: %s" % (t, u.ru_utime + u.ru_stime - base.ru_utime - base.ru_stime,
                        u.ru_maxrss // 1024, base.ru_maxrss // 1024, len(results),
                        all(r.line_passed for r in results)))
"""

n = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
with tempfile.TemporaryDirectory() as d:
    path = os.path.join(d, "bench.npz")
    subprocess.run([sys.executable, "-c", GENERATE, str(n), path], check=True)
    print("file: %d scenarios, 4 columns x 121 points, %.0f MB" % (n, os.path.getsize(path) / 1e6))
    subprocess.run([sys.executable, "-c", REPORT, path, os.path.join(d, "report")], check=True)
