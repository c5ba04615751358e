"""Generation on several processes against one, side by side in one run.

    PYTHONPATH=build/dev/kestrova python3 bench/bench_parallel.py [scenarios ...]
    PYTHONPATH=build/dev/kestrova python3 bench/bench_parallel.py --json|--quick  (table rows)

BENCH_DIR chooses where the files go (/dev/shm takes the disk out of the figures);
BENCH_RUNS=1 runs the typical request only.

For each scenario count: the typical request (Hull-White with a spot-rate and a discount-factor
calculation, monthly over ten years, Sobol) and a Heston + GBM + Hull-White run with
calculations, each with workers=1 and workers=2 (local processes), then the same on a Dask
LocalCluster of two workers; the files are checked to be identical. Also: the time from Ctrl-C
to KeyboardInterrupt, and the peak memory of a worker against the scenario count.
"""
import os
import resource
import signal
import subprocess
import sys
import tempfile
import textwrap
import time

import harness

import kestrova as k
from kestrova import parallel

TODAY = k.Date(15, 1, 2025)


def typical(samples):
    def build():
        k.Settings.setEvaluationDate(TODAY)
        tenors = ["3M", "6M", "1Y", "2Y", "3Y", "5Y", "7Y", "10Y", "15Y", "20Y"]
        rates = [0.0310, 0.0305, 0.0298, 0.0295, 0.0301, 0.0315, 0.0327, 0.0340, 0.0352, 0.0358]
        curve = k.core_ZeroYieldCurveExt(TODAY, tenors, rates, k.Interpolator1D_Linear,
                                         k.Extrapolator1D_FlatForward, k.NullCalendar(),
                                         k.Actual365Fixed(), k.ModifiedFollowing, k.Continuous)
        hw = k.core_HullWhite1FModel("hw1f", curve, k.core_DeterministicParameter([1.0], [0.05]),
                                     k.core_DeterministicParameter([1.0], [0.01]))
        calcs = [k.core_SpotRateCalc("spot3y", hw, k.Period(3, k.Years), k.Continuous),
                 k.core_DiscountFactorCalc("discount", hw)]
        grid = k.core_TimeEqualGrid(TODAY, 10, 12)
        rsg = k.core_Rsg(samples, len(grid) - 1, 1, 0, False, "sobol", "jaeckel", "invnormal")
        return k.core_ScenarioGenerator2([hw], calcs, k.IdentityMatrix(1), grid, rsg,
                                         "unused.npz", False, "", "{}")
    return build


def mixed(samples):
    def build():
        k.Settings.setEvaluationDate(TODAY)
        curve = k.core_ZeroYieldCurveExt(TODAY, ["1Y", "5Y", "10Y"], [0.03, 0.032, 0.035],
                                         k.Interpolator1D_Linear, k.Extrapolator1D_FlatForward,
                                         k.NullCalendar(), k.Actual365Fixed(),
                                         k.ModifiedFollowing, k.Continuous)
        flat = k.core_FlatForward(TODAY, 0.01, k.NullCalendar(), k.Actual365Fixed(),
                                  k.ModifiedFollowing, k.Continuous)
        vol = k.core_BlackConstantVol(TODAY, 0.2, k.NullCalendar(), k.Actual365Fixed())
        hw = k.core_HullWhite1FModel("hw", curve, k.core_DeterministicParameter([1.0], [0.05]),
                                     k.core_DeterministicParameter([1.0], [0.01]))
        gbm = k.core_GBMModel("gbm", 100.0, curve, flat, vol)
        heston = k.core_HestonModel("heston", 50.0, curve, flat, 0.04, 1.5, 0.05, 0.4, -0.6)
        calcs = [k.core_SpotRateCalc("spot", hw, k.Period(3, k.Years), k.Continuous),
                 k.core_DiscountFactorCalc("df", hw), k.core_AdditionOperCalc(gbm, heston)]
        grid = k.core_TimeEqualGrid(TODAY, 10, 12)
        corr = [[1, 0.2, 0.1], [0.2, 1, 0.3], [0.1, 0.3, 1]]
        rsg = k.core_Rsg(samples, 4 * (len(grid) - 1), 1, 0, False, "sobol", "jaeckel",
                         "invnormal")
        return k.core_ScenarioGenerator2([hw, gbm, heston], calcs, corr, grid, rsg, "unused.npz",
                                         False, "", "{}")
    return build


def timed(f):
    """Wall time, and CPU time of this process and its children."""
    c, start = harness.cpu_seconds(), time.perf_counter()
    f()
    return time.perf_counter() - start, harness.cpu_seconds() - c


def critical_cpu(f):
    """CPU time of this process plus half of its children's: the wall time of a run whose
    two workers share the work evenly, each on a core of its own."""
    def split():
        me = resource.getrusage(resource.RUSAGE_SELF)
        kids = resource.getrusage(resource.RUSAGE_CHILDREN)
        return me.ru_utime + me.ru_stime, kids.ru_utime + kids.ru_stime
    (m0, k0) = split()
    f()
    (m1, k1) = split()
    return (m1 - m0) + (k1 - k0) / 2


def rows(quick):
    """Two local workers against one on the typical request (200,000 scenarios, 50,000 when
    quick), interleaved rounds: the wall clock, and the idle-machine figure from CPU times
    (the parent's own CPU plus half of the workers'), which a machine shared with other work
    leaves meaningful."""
    n = 50_000 if quick else 200_000
    build = typical(n)
    with tempfile.TemporaryDirectory(dir=os.environ.get("BENCH_DIR")) as d:
        os.chdir(d)
        one, two = os.path.join(d, "one.npz"), os.path.join(d, "two.npz")
        wall1, wall2 = harness.interleaved({
            "one": lambda: parallel.generate(build, one, workers=1),
            "two": lambda: parallel.generate(build, two, workers=2)}, rounds=3)
        cpu1 = min(critical_cpu(lambda: parallel.generate(build, one, workers=1))
                   for _ in range(2))
        cpu2 = min(critical_cpu(lambda: parallel.generate(build, two, workers=2))
                   for _ in range(2))
        identical = same(one, two)
    note = "" if identical else "FILES DIFFER"
    return [harness.Row("2 workers vs 1, typical, %d (wall)" % n, wall2, wall1, "1 worker",
                        target=1.8, note=note),
            harness.Row("2 workers vs 1, typical, %d (cpu, idle 2 cores)" % n, cpu2, cpu1,
                        "1 worker", target=1.8, note=note)]


def same(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        while True:
            x, y = fa.read(1 << 24), fb.read(1 << 24)
            if x != y:
                return False
            if not x:
                return True


STOP = textwrap.dedent("""
    import sys, time, kestrova as k
    from kestrova import parallel
    sys.path.insert(0, sys.argv[3])
    from bench_parallel import typical
    def progress(done, total):
        if done:
            print("running", flush=True)
    try:
        parallel.generate(typical(3_000_000), sys.argv[1], workers=int(sys.argv[2]),
                          progress=progress)
    except KeyboardInterrupt:
        print("interrupted %.6f" % time.monotonic(), flush=True)
""")


def ctrl_c_latency(directory, workers):
    f = os.path.join(directory, "stop.npz")
    proc = subprocess.Popen([sys.executable, "-c", STOP, f, str(workers),
                             os.path.dirname(os.path.abspath(__file__))],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    proc.stdout.readline()
    time.sleep(1.0)
    sent = time.monotonic()
    proc.send_signal(signal.SIGINT)
    out, _ = proc.communicate(timeout=60)
    line = [x for x in out.split(b"\n") if x.startswith(b"interrupted")][0]
    leftovers = [n for n in os.listdir(directory) if n.startswith(".stop.npz")]
    return float(line.split()[1]) - sent, leftovers


WORKER_RSS = textwrap.dedent("""
    import resource, sys
    from kestrova import parallel
    sys.path.insert(0, sys.argv[3])
    from bench_parallel import typical
    parallel.generate(typical(int(sys.argv[2])), sys.argv[1], workers=2)
    print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
""")


def worker_peak_mb(directory, samples):
    f = os.path.join(directory, "rss.npz")
    out = subprocess.run([sys.executable, "-c", WORKER_RSS, f, str(samples),
                          os.path.dirname(os.path.abspath(__file__))],
                         check=True, capture_output=True).stdout
    os.remove(f)
    return int(out.split()[-1]) / 1024.0


def main():
    counts = [int(a) for a in sys.argv[1:]] or [100_000]
    with tempfile.TemporaryDirectory(dir=os.environ.get("BENCH_DIR")) as d:
        os.chdir(d)
        print("load average before: %.1f %.1f %.1f (2 cores)" % os.getloadavg())
        client = None
        try:
            from distributed import Client, LocalCluster
            start = time.perf_counter()
            client = Client(LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                         dashboard_address=None))
            print("Dask LocalCluster of 2 processes started in %.2f s"
                  % (time.perf_counter() - start))
        except ImportError:
            print("distributed is not installed: no Dask figures")
        for n in counts:
            runs = (("typical", typical(n)), ("heston+gbm+hw", mixed(n)))
            for name, build in runs[:int(os.environ.get("BENCH_RUNS", "2"))]:
                one, two = os.path.join(d, "one.npz"), os.path.join(d, "two.npz")
                g = build()
                t0, c0 = timed(g.generate)
                os.remove("unused.npz")
                t1, c1 = timed(lambda b=build, f=one: parallel.generate(b, f, workers=1))
                t2, c2 = timed(lambda b=build, f=two: parallel.generate(b, f, workers=2))
                ok = same(one, two)
                print("%-14s %9d scenarios: generate() %6.2f s (cpu %6.2f); workers=1 %6.2f s "
                      "(cpu %6.2f); workers=2 %6.2f s (cpu %6.2f): speedup %.2fx wall, %.2fx if "
                      "the cpu spread evenly over 2 free cores; identical %s"
                      % (name, n, t0, c0, t1, c1, t2, c2, t1 / t2, c1 / (c2 / 2), ok), flush=True)
                if client is not None:
                    dask = os.path.join(d, "dask.npz")
                    td, _ = timed(lambda b=build, f=dask: parallel.generate(b, f, client=client))
                    print("%-14s %9d scenarios: Dask LocalCluster %6.2f s, %.2fx the local "
                          "processes, identical %s" % (name, n, td, td / t2, same(one, dask)),
                          flush=True)
                    os.remove(dask)
                os.remove(one)
                os.remove(two)
        if client is not None:
            client.close()
        for workers in (1, 2):
            latency, left = ctrl_c_latency(d, workers)
            print("Ctrl-C to KeyboardInterrupt, workers=%d: %.3f s, partial files left: %s"
                  % (workers, latency, left or "none"), flush=True)
        for n in (20_000, 80_000):
            print("peak memory of a worker, typical request, %d scenarios: %.0f MB"
                  % (n, worker_peak_mb(d, n)), flush=True)


if __name__ == "__main__":
    if any(a in sys.argv for a in ("--json", "--quick")):
        harness.main(rows)
    else:
        main()
