"""Peak memory and time of a generation from Python: two correlated GBM models on a monthly
ten-year grid, Sobol draws, plain and moment-matched, each size in a fresh process.

    PYTHONPATH=build/py/kestrova python3 bench/bench_generator_memory.py [scenarios...]
        [--quick] [--json]

Sizes 10,000, 100,000 and 1,000,000 scenarios (1,000, 10,000 and 100,000 with --quick). The
promise is memory flat in the number of scenarios (the run streams to its file): each larger
size's peak resident memory is held to 1.1 x the smallest size's peak.
"""
from __future__ import annotations

import json
import os
import subprocess
import sys
import tempfile

import harness

CHILD = r"""
import json, os, resource, sys, time
import kestrova as k
n, mm, path = int(sys.argv[1]), sys.argv[2] == "1", sys.argv[3]
today = k.Date(15, 1, 2025)
k.Settings.setEvaluationDate(today)
def flat(r):
    return k.core_FlatForward(today, r, k.NullCalendar(), k.Actual365Fixed(),
                              k.ModifiedFollowing, k.Continuous)
vol = lambda v: k.core_BlackConstantVol(today, v, k.NullCalendar(), k.Actual365Fixed())
models = [k.core_GBMModel("EQ1", 100.0, flat(0.03), flat(0.01), vol(0.2)),
          k.core_GBMModel("EQ2", 50.0, flat(0.03), flat(0.0), vol(0.3))]
grid = k.core_TimeEqualGrid(today, 10, 12)
rsg = k.core_Rsg(n, 2 * (len(grid) - 1), 1, 0, False, "sobol", "jaeckel", "invnormal")
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
gen = k.core_ScenarioGenerator2(models, [], [[1, .5], [.5, 1]], grid, rsg, path, mm, "", "")
t = time.perf_counter()
gen.generate()
t = time.perf_counter() - t
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
print(json.dumps({"seconds": t, "peak_kb": peak, "before_kb": before,
                  "file_mb": os.path.getsize(path) / 1e6}))
"""


def measure(n: int, mm: str, path: str) -> dict[str, float]:
    # run beside the file: the source tree's kestrova/ would shadow the installed package
    out = subprocess.run([sys.executable, "-c", CHILD, str(n), mm, path], check=True,
                         stdout=subprocess.PIPE, text=True, cwd=os.path.dirname(path)).stdout
    return dict(json.loads(out.splitlines()[-1]))


def rows(quick: bool) -> list[harness.Row]:
    counts = ([int(a) for a in sys.argv[1:] if a.isdigit()]
              or ([1000, 10000, 100000] if quick else [10000, 100000, 1000000]))
    result = []
    with tempfile.TemporaryDirectory(dir=os.environ.get("BENCH_DIR")) as d:
        for mm in ("0", "1"):
            mode = "moment-matched" if mm == "1" else "plain"
            smallest = None
            for n in counts:
                m = measure(n, mm, os.path.join(d, "b.npz"))
                peak = m["peak_kb"] / 1024.0
                note = (f"{m['seconds']:.2f} s, file {m['file_mb']:.1f} MB, "
                        f"{m['before_kb'] / 1024.0:.1f} MB before the run")
                if smallest is None:
                    smallest = peak
                    result.append(harness.Row(f"generation peak RSS, {mode}, {n}", peak,
                                              unit="MB", note=note + "; the flat reference"))
                else:
                    result.append(harness.Row(f"generation peak RSS, {mode}, {n}", peak,
                                              1.1 * smallest, f"1.1 x at {counts[0]}",
                                              target=1.0, unit="MB", note=note))
    return result


if __name__ == "__main__":
    harness.main(rows)
