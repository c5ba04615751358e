"""Time and peak memory of the validation report (checks, fan charts, HTML) on a result file
of 100,000 scenarios and 4 columns (Hull-White, a GBM index, the exact discount factor and a
bond price; monthly, ten years): the file is streamed in blocks, so the peak stays far below
the file's size. Generation and report each run in a fresh process.

    PYTHONPATH=build/dev/kestrova python3 bench/bench_validation.py [scenarios] [--quick] [--json]

50,000 scenarios with --quick. The memory row holds what the report adds to the resident set
beyond its imports to the size of the file (a report that streams never holds the file).
"""
from __future__ import annotations

import json
import os
import subprocess
import sys
import tempfile

import harness

HERE = os.path.dirname(os.path.abspath(__file__))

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
import json, resource, sys
sys.path.insert(0, sys.argv[3])
import harness
from kestrova.validation import write_report
import kestrova, matplotlib.pyplot
base = resource.getrusage(resource.RUSAGE_SELF)
t, (index, results) = harness.best_prepared(
    lambda: (), lambda: write_report(sys.argv[1], sys.argv[2], bonds={"bond5y": 5.0}), runs=1)
u = resource.getrusage(resource.RUSAGE_SELF)
print(json.dumps({"seconds": t, "cpu": u.ru_utime + u.ru_stime - base.ru_utime - base.ru_stime,
                  "peak_mb": u.ru_maxrss / 1024, "imports_mb": base.ru_maxrss / 1024,
                  "lines": len(results), "passed": all(r.line_passed for r in results)}))
"""


def rows(quick: bool) -> list[harness.Row]:
    numbers = [a for a in sys.argv[1:] if a.isdigit()]
    n = int(numbers[0]) if numbers else 50_000 if quick else 100_000
    with tempfile.TemporaryDirectory(dir=os.environ.get("BENCH_DIR")) as d:
        path = os.path.join(d, "bench.npz")
        # the children run beside the file: the source tree's kestrova/ would shadow the
        # installed package
        subprocess.run([sys.executable, "-c", GENERATE, str(n), path], check=True, cwd=d)
        size = os.path.getsize(path) / 1e6
        out = subprocess.run([sys.executable, "-c", REPORT, path, os.path.join(d, "report"),
                              HERE], check=True, stdout=subprocess.PIPE, text=True,
                             cwd=d).stdout
    m = json.loads(out.splitlines()[-1])
    workload = f"validation report, {n} x 4 x 121"
    return [harness.Row(workload, m["seconds"],
                        note="cpu %.2f s; %d check lines, all pass: %s" % (
                            m["cpu"], m["lines"], m["passed"])),
            harness.Row(workload + ", memory beyond imports", m["peak_mb"] - m["imports_mb"],
                        size, "file size", target=1.0, unit="MB",
                        note="peak RSS %.0f MB, %.0f MB after the imports" % (
                            m["peak_mb"], m["imports_mb"]))]


if __name__ == "__main__":
    harness.main(rows)
