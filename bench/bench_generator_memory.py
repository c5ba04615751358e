"""Peak memory and time of a generation from Python: two correlated GBM models on a monthly
ten-year grid, Sobol draws, plain and moment-matched, each size in a fresh process.

    PYTHONPATH=build/py/kestrova python3 bench/bench_generator_memory.py [scenarios...]
"""
import os
import subprocess
import sys
import tempfile

CHILD = r"""
import os, resource, sys, time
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
t = time.time()
gen.generate()
t = time.time() - t
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
print("%9d %-15s %8.2f s  peak RSS %7d kB (before %7d kB)  file %7.1f MB"
      % (n, "moment-matched" if mm else "plain", t, peak, before,
         os.path.getsize(path) / 1e6))
"""

counts = [int(a) for a in sys.argv[1:]] or [10000, 100000, 1000000]
with tempfile.TemporaryDirectory() as d:
    for mm in ("0", "1"):
        for n in counts:
            subprocess.run([sys.executable, "-c", CHILD, str(n), mm, os.path.join(d, "b.npz")],
                           check=True)
