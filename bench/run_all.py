"""Every Python benchmark in one table.

    PYTHONPATH=build/dev/kestrova python3 bench/run_all.py [--quick] [name ...]

Runs each ``bench_*.py`` of this directory that calls ``harness.main`` (the registry is the
directory: a new benchmark joins by adopting the harness), one after the other, each in its own
process, and prints one table: workload, ours, peer, ratio (peer / ours) and target. Names
given on the command line pick modules by substring. A module that fails gets a row saying so
and the others still run.
"""
from __future__ import annotations

import argparse
import os
import subprocess
import sys
import time
from pathlib import Path

import harness

HERE = Path(__file__).resolve().parent


def registered() -> list[Path]:
    """The benchmark modules that adopted the harness, by name."""
    return sorted(p for p in HERE.glob("bench_*.py") if "harness.main(" in p.read_text())


def run(module: Path, quick: bool) -> list[harness.Row]:
    command = [sys.executable, str(module), "--json"] + (["--quick"] if quick else [])
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(
        [str(HERE)] + [p for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p]))
    done = subprocess.run(command, capture_output=True, text=True, env=env, cwd=HERE,
                          check=False)
    rows = harness.parse_rows(done.stdout)
    if done.returncode != 0:
        last = (done.stderr.strip().splitlines() or [f"exit {done.returncode}"])[-1]
        rows.append(harness.Row(module.stem, float("nan"), note="FAILED: " + last[:120]))
    return rows


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("names", nargs="*", help="run only modules whose name holds one of these")
    parser.add_argument("--quick", action="store_true", help="smaller workloads")
    args = parser.parse_args()
    modules = [m for m in registered() if not args.names or any(n in m.stem for n in args.names)]
    rows: list[harness.Row] = []
    for module in modules:
        start = time.perf_counter()
        print(f"running {module.stem} ...", file=sys.stderr, flush=True)
        rows.extend(run(module, args.quick))
        print("  %.0f s" % (time.perf_counter() - start), file=sys.stderr, flush=True)
    load = os.getloadavg()[0] if hasattr(os, "getloadavg") else float("nan")
    print(f"load average at the end: {load:.1f} on {os.cpu_count() or 0} cores")
    print(harness.table(rows))


if __name__ == "__main__":
    main()
