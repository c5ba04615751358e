"""kestrova export against pandas: time and peak memory of writing a result file's paths as
CSV and Parquet (wide layout: one row per scenario and date, a field per column).

    python bench/bench_export.py                    # 100,000 scenarios x 4 columns x 121 points
    python bench/bench_export.py --memory           # 1,000,000 x 2 x 121: our peak memory only
    python bench/bench_export.py --quick            # 2,000 x 4 x 121

Each export runs in its own process, one run a side, ours first; peak memory is that process's
maximum resident set. pandas is given the same values as one DataFrame (what a user would
build from pathsArray()) and writes it with to_csv / to_parquet. Targets: at least as fast as
pandas, and memory flat: at most 200 MB whatever the size (the bound of the 1,000,000-scenario
export).
"""
from __future__ import annotations

import argparse
import os
import subprocess
import sys
import tempfile
from collections.abc import Callable

import harness

BOUND_MB = 200.0


def make_file(path: str, scenarios: int, columns: int) -> None:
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


def measure(code: str, *args: str) -> float:
    """Peak resident megabytes of a child process running code, run beside its output (the
    source tree's kestrova/ would shadow the installed package)."""
    tail = "\nimport resource\nprint(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)\n"
    r = subprocess.run([sys.executable, "-c", code + tail, *args], capture_output=True,
                       text=True, check=False, cwd=os.path.dirname(args[1]))
    if r.returncode:
        raise SystemExit(r.stderr)
    return int(r.stdout.split()[-1]) / 1024.0


def recorded(peaks: dict[str, float], side: str, code: str, *args: str) -> Callable[[], None]:
    """A run of measure() that keeps its peak under the side's name (the harness keeps the
    time)."""
    def run() -> None:
        peaks[side] = measure(code, *args)
    return run


def rows(quick: bool) -> list[harness.Row]:
    p = argparse.ArgumentParser()
    p.add_argument("--scenarios", type=int, default=2_000 if quick else 100_000)
    p.add_argument("--columns", type=int, default=4)
    p.add_argument("--memory", action="store_true",
                   help="1,000,000 x 2 x 121, our exports only: peak memory must stay < 200 MB")
    p.add_argument("--formats", default="csv,parquet")
    a, _ = p.parse_known_args()
    if a.memory:
        a.scenarios, a.columns = 1_000_000, 2
    shape = f"{a.scenarios} x {a.columns} x 121"
    result = []
    with tempfile.TemporaryDirectory(dir=os.environ.get("BENCH_DIR")) as d:
        src = os.path.join(d, "run.npz")
        made = harness.timed(lambda: make_file(src, a.scenarios, a.columns))
        result.append(harness.Row(f"result file to export, {shape}", made,
                                  note=f"simulate(); {os.path.getsize(src) / 2**20:.0f} MB"))
        for fmt in a.formats.split(","):
            ours, theirs = os.path.join(d, "ours." + fmt), os.path.join(d, "pandas." + fmt)
            peaks: dict[str, float] = {}
            sides = {"ours": recorded(peaks, "ours", _OURS, src, ours, "wide")}
            if not a.memory:
                sides["pandas"] = recorded(peaks, "pandas", _PANDAS, src, theirs)
            times = harness.interleaved(sides, rounds=1, warmup=False)
            size = os.path.getsize(ours) / 2**20
            workload = f"export {fmt}, {shape} (wide)"
            if a.memory:
                result.append(harness.Row(workload, times[0],
                                          note=f"{size:.0f} MB written; no peer"))
            else:
                result.append(harness.Row(workload, times[0], times[1], "pandas", target=1.0,
                                          note=f"{size:.0f} MB written"))
            pandas_peak = f"pandas peak {peaks['pandas']:.0f} MB" if "pandas" in peaks else ""
            result.append(harness.Row(workload + ", peak memory", peaks["ours"], BOUND_MB,
                                      "bound", target=1.0, unit="MB", note=pandas_peak))
            for f in (ours, theirs):
                if os.path.exists(f):
                    os.unlink(f)
    return result


if __name__ == "__main__":
    harness.main(rows)
