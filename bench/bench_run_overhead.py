"""The cost of `kestrova run scenarios.toml` over the same run written in Python: both as a
fresh process (interpreter start, import, build, generate, write), best of a few rounds,
interleaved. Target: at most 0.2 s more, a ratio of python / (python + 0.2 s).

    python bench/bench_run_overhead.py [--scenarios 10000] [--rounds 5] [--quick] [--json]

--quick: 2,000 scenarios, 3 rounds.
"""
from __future__ import annotations

import argparse
import os
import subprocess
import sys
import tempfile
from collections.abc import Callable

import harness

CONFIG = """\
[run]
date = "2025-01-15"
scenarios = %(scenarios)d
seed = 1
output = "toml.npz"
report = false

[grid]
years = 10
per_year = 12

[curves.krw]
tenors = ["1Y", "5Y", "10Y"]
rates = [0.030, 0.032, 0.034]

[[models]]
name = "hw"
type = "hullwhite"
curve = "krw"
a = 0.05
sigma = 0.01

[[models]]
name = "kospi"
type = "gbm"
curve = "krw"
spot = 350.0
dividend = 0.01
vol = 0.2

[correlation]
"hw,kospi" = 0.3

[[calculations]]
name = "spot3y"
type = "spot"
model = "hw"
maturity = "3Y"

[[calculations]]
name = "df"
type = "discount"
model = "hw"
"""

PYTHON = """\
import kestrova as k
today = k.Date(15, 1, 2025)
k.setEvaluationDate(today)
nc, dc, mf, cont = k.NullCalendar(), k.Actual365Fixed(), k.ModifiedFollowing, k.Continuous
curve = k.core_ZeroYieldCurveExt(today, ["1Y", "5Y", "10Y"], [0.030, 0.032, 0.034],
                                 k.Interpolator1D_Linear, k.Extrapolator1D_FlatForward,
                                 nc, dc, mf, cont)
hw = k.core_HullWhite1FModel("hw", curve, k.core_DeterministicParameter([1.0], [0.05]),
                             k.core_DeterministicParameter([1.0], [0.01]))
kospi = k.core_GBMModel("kospi", 350.0, curve, k.core_FlatForward(today, 0.01, nc, dc, mf, cont),
                        k.core_BlackConstantVol(today, 0.2, nc, dc))
calcs = [k.core_SpotRateCalc("spot3y", hw, k.Period("3Y"), cont),
         k.core_DiscountFactorCalc("df", hw, exact=True)]
grid = k.core_TimeEqualGrid(today, 10, 12)
rsg = k.core_Rsg(%(scenarios)d, 2 * 120, 1, 0, False, "sobol", "jaeckel", "invnormal")
k.core_ScenarioGenerator2([hw, kospi], calcs, [[1, .3], [.3, 1]], grid, rsg, "python.npz",
                          False, "", "{}").generate()
"""


def child(args: list[str], cwd: str) -> Callable[[], None]:
    def run() -> None:
        subprocess.run(args, cwd=cwd, check=True, capture_output=True)
    return run


def rows(quick: bool) -> list[harness.Row]:
    p = argparse.ArgumentParser()
    p.add_argument("--scenarios", type=int, default=2_000 if quick else 10_000)
    p.add_argument("--rounds", type=int, default=3 if quick else 5)
    a, _ = p.parse_known_args()
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "scenarios.toml"), "w") as f:
            f.write(CONFIG % {"scenarios": a.scenarios})
        with open(os.path.join(d, "run.py"), "w") as f:
            f.write(PYTHON % {"scenarios": a.scenarios})
        python, toml = harness.interleaved(
            {"python": child([sys.executable, "run.py"], d),
             "toml": child([sys.executable, "-m", "kestrova", "run", "scenarios.toml", "-q"],
                           d)}, rounds=a.rounds, warmup=False)
        import numpy as np

        import kestrova as k
        same = np.array_equal(np.asarray(k.core_ScenarioResult(os.path.join(d, "toml.npz"))
                                         .pathsArray()),
                              np.asarray(k.core_ScenarioResult(os.path.join(d, "python.npz"))
                                         .pathsArray()))
        # what the command adds, measured in this process: reading and checking the file,
        # and the command line's own imports
        from kestrova import config
        path = os.path.join(d, "scenarios.toml")
        check = harness.best(lambda: config.load(path), runs=20)
        imports = harness.timed(lambda: __import__("kestrova.cli"))
    workload = f"kestrova run, {a.scenarios} x 4 x 121, fresh process"
    return [harness.Row(workload, toml, python, "the same run in a python script",
                        target=python / (python + 0.2),
                        note=f"overhead {toml - python:+.3f} s (at most 0.2 s); "
                        f"same paths: {same}"),
            harness.Row("kestrova run: configuration load and check", check,
                        note=f"the command's imports {imports * 1e3:.1f} ms")]


if __name__ == "__main__":
    harness.main(rows)
