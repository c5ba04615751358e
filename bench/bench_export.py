"""kestrova export against pandas: time and peak memory of writing a result file's paths as
CSV and Parquet (wide layout: one row per scenario and date, a field per column).

    python bench/bench_export.py                    # 100,000 scenarios x 4 columns x 121 points
    python bench/bench_export.py --memory           # 1,000,000 x 2 x 121: our peak memory only

Each export runs in its own process; peak memory is that process's maximum resident set.
pandas is given the same values as one DataFrame (what a user would build from
pathsArray()) and writes it with to_csv / to_parquet.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

_HERE = os.path.dirname(os.path.abspath(__file__))


def make_file(path, scenarios, columns):
    import kestrova as k
    today = k.Date(15, 1, 2025)
    k.setEvaluationDate(today)
    models = [k.core_GBMConstModel(f"eq{i}", 100.0, 0.03, 0.01, 0.2) for i in range(columns)]
    grid = k.core_TimeEqualGrid(today, 10, 12)
    k.simulate(models, grid, path, scenarios, seed=1, random="pseudo")


_OURS = """
import sys
from kestrova.export import export
export(sys.argv[1], sys.argv[2], layout=sys.argv[3])
"""

_PANDAS = """
import sys
import numpy as np
import pandas as pd
import kestrova as k
r = k.core_ScenarioResult(sys.argv[1])
paths = np.asarray(r.pathsArray())                  # read into memory, as pandas needs it
S, C, T = paths.shape
frame = pd.DataFrame(paths.transpose(0, 2, 1).reshape(S * T, C),
                     columns=[str(n) for n in r.columnNames()])
frame.insert(0, "scenario", np.repeat(np.arange(S), T))
frame.insert(1, "date", np.tile(r.gridDates(), S))
frame.insert(2, "time", np.tile(r.gridTimes(), S))
if sys.argv[2].endswith(".csv"):
    frame.to_csv(sys.argv[2], index=False)
else:
    frame.to_parquet(sys.argv[2], index=False)
"""


def measure(code, *args):
    """(seconds, peak resident megabytes) of a child process running code."""
    tail = "\nimport resource\nprint(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)\n"
    start = time.perf_counter()
    r = subprocess.run([sys.executable, "-c", code + tail, *args], capture_output=True,
                       text=True, check=False)
    seconds = time.perf_counter() - start
    if r.returncode:
        raise SystemExit(r.stderr)
    return seconds, int(r.stdout.split()[-1]) / 1024.0


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--scenarios", type=int, default=100_000)
    p.add_argument("--columns", type=int, default=4)
    p.add_argument("--memory", action="store_true",
                   help="1,000,000 x 2 x 121, our exports only: peak memory must stay < 200 MB")
    p.add_argument("--formats", default="csv,parquet")
    a = p.parse_args()
    if a.memory:
        a.scenarios, a.columns = 1_000_000, 2
    with tempfile.TemporaryDirectory(dir=os.environ.get("BENCH_DIR")) as d:
        src = os.path.join(d, "run.npz")
        t0 = time.perf_counter()
        make_file(src, a.scenarios, a.columns)
        made = time.perf_counter() - t0
        print(f"file: {a.scenarios} scenarios x {a.columns} columns x 121 points, "
              f"{os.path.getsize(src) / 2**20:.0f} MB, made in {made:.1f} s")
        for fmt in a.formats.split(","):
            out = os.path.join(d, "ours." + fmt)
            ours = measure(_OURS, src, out, "wide")
            size = os.path.getsize(out) / 2**20
            os.unlink(out)
            line = (f"{fmt:<8} ours   {ours[0]:7.1f} s  peak {ours[1]:7.0f} MB  "
                    f"({size:.0f} MB written)")
            if a.memory:
                print(line + ("  OK" if ours[1] < 200 else "  OVER 200 MB"))
                continue
            print(line)
            theirs = measure(_PANDAS, src, os.path.join(d, "pandas." + fmt))
            os.unlink(os.path.join(d, "pandas." + fmt))
            print(f"{fmt:<8} pandas {theirs[0]:7.1f} s  peak {theirs[1]:7.0f} MB")
            print(f"{fmt:<8} ratio  time {theirs[0] / ours[0]:.2f} (pandas / ours)")


if __name__ == "__main__":
    main()
