"""Runs cut into scenario ranges, on this process, on worker processes and on Dask, give the
file a single run writes, byte for byte; progress reports, other threads and Ctrl-C."""
import os
import signal
import subprocess
import sys
import textwrap
import threading
import time
import zipfile

import pytest

import kestrova as k
from kestrova import parallel

TODAY = k.Date(15, 1, 2025)


def builder(kind="sobol", mm=False, samples=40, rsg_mm=False, skip=3):
    """A build function: Hull-White, GBM and Heston with calculations on a quarterly grid."""
    def build():
        # nothing of the module's types from outside: Dask pickles the function by value
        TODAY = k.Date(15, 1, 2025)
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
        grid = k.core_TimeEqualGrid(TODAY, 3, 4)  # 13 points
        corr = [[1, 0.2, 0.1], [0.2, 1, 0.3], [0.1, 0.3, 1]]
        dim = 4 * (len(grid) - 1)
        if kind == "sobol":
            rsg = k.core_Rsg(samples, dim, 7, skip, rsg_mm, "sobol", "jaeckel", "invnormal")
        elif kind == "boxmuller":
            rsg = k.core_Rsg(samples, dim, 7, skip, rsg_mm, "pseudo", "mersennetwister",
                             "boxmullernormal")
        elif kind == "pseudo":
            rsg = k.core_Rsg(samples, dim, 7, skip, rsg_mm, "pseudo", "mersennetwister",
                             "invnormal")
        else:
            rsg = k.core_Rsg(samples, dim, 7, skip, rsg_mm, kind, "", "invnormal")
        return k.core_ScenarioGenerator2([hw, gbm, heston], calcs, corr, grid, rsg, "unused.npz",
                                         mm, "hash", '{"a": 1}')
    return build


def single(build, path):
    gen = build()
    gen._run(None)  # generate() into the generator's own file, as a user would
    os.replace("unused.npz", path)
    return open(path, "rb").read()


@pytest.fixture(autouse=True)
def in_tmp(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)


CASES = [("sobol", False, False), ("sobol", True, False), ("pseudo", False, False),
         ("pseudo", True, True), ("boxmuller", True, False), ("halton", False, False)]


@pytest.mark.parametrize("kind, mm, rsg_mm", CASES)
def test_any_range_split_gives_the_single_run_bytes(tmp_path, kind, mm, rsg_mm):
    build = builder(kind, mm, rsg_mm=rsg_mm)
    expected = single(build, str(tmp_path / "single.npz"))
    for ranges in (1, 2, 3, 7, 40):
        out = str(tmp_path / ("r%d.npz" % ranges))
        gen = parallel.generate(build, out, ranges=ranges)
        assert gen.generated()
        assert open(out, "rb").read() == expected, ranges
    assert sorted(os.listdir(tmp_path)) == sorted(
        ["single.npz"] + ["r%d.npz" % r for r in (1, 2, 3, 7, 40)])
    # and a standard reader agrees, CRCs included
    with zipfile.ZipFile(out) as z:
        assert z.testzip() is None


@pytest.mark.parametrize("kind, mm", [("sobol", True), ("pseudo", False)])
def test_worker_processes_give_the_single_run_bytes(tmp_path, kind, mm):
    build = builder(kind, mm, samples=90)
    expected = single(build, str(tmp_path / "single.npz"))
    for workers in (2, 3):
        out = str(tmp_path / ("w%d.npz" % workers))
        parallel.generate(build, out, workers=workers)
        assert open(out, "rb").read() == expected, workers
    # the generator's own generate(workers=...) forks copies of itself
    gen = build()
    gen.generate(workers=2)
    assert open("unused.npz", "rb").read() == expected


def test_dask_local_cluster_gives_the_single_run_bytes(tmp_path, monkeypatch):
    distributed = pytest.importorskip("distributed")
    build = builder("sobol", True, samples=50)
    expected = single(build, str(tmp_path / "single.npz"))
    out = str(tmp_path / "dask.npz")
    # a cluster in this process starts in a fraction of the time of one of processes
    # (client="local"), which the benchmark runs
    with distributed.LocalCluster(n_workers=1, threads_per_worker=1, processes=False,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        parallel.generate(build, out, client=client, ranges=5)
        assert open(out, "rb").read() == expected
        # as from a worker on another machine: the bytes travel back with the results
        os.remove(out)
        monkeypatch.setattr(parallel, "_WRITE_IN_PLACE", False)
        parallel.generate(build, out, client=client, ranges=3)
        assert open(out, "rb").read() == expected


def test_seek_positions_every_generator_exactly():
    cases = [(100, 13, "sobol", "jaeckel", "invnormal", 5, False),
             (100, 13, "sobol", "kuo", "uniform", 0, False),
             (100, 13, "halton", "", "invnormal", 4, True),
             (100, 13, "faure", "", "uniform", 2, False),
             (100, 13, "pseudo", "mersennetwister", "boxmullernormal", 3, True),
             (100, 13, "pseudo", "knuth", "centrallimitnormal", 1, False),
             (100, 13, "pseudo", "lecuyer", "studentt", 0, False),
             (100, 13, "pseudo", "ranlux3", "possion", 2, False),
             (100, 13, "pseudo", "mersennetwister", "uniform", 6, False)]
    for samples, dim, kind, sub, transform, skip, mm in cases:
        rsg = k.core_Rsg(samples, dim, 11, skip, mm, kind, sub, transform)
        drawn = [list(rsg.nextSequence()) for _ in range(30)]
        for n in (0, 1, 17, 29, 5):
            rsg.seek(n)
            assert list(rsg.nextSequence()) == drawn[n], (kind, sub, transform, n)
    table = [[float(i * 10 + j) for j in range(4)] for i in range(12)]
    ext = k.core_RsgExternal(12, 4, table)
    ext.seek(7)
    assert list(ext.nextSequence()) == table[7]
    lhs = k.core_RsgLatinHs(k.core_Rsg(20, 4, 1, 0, False, "pseudo", "mersennetwister",
                                       "uniform"), 4, "uniform")
    with pytest.raises(RuntimeError, match="^a Latin-hypercube generator cannot be positioned"):
        lhs.seek(3)


def test_progress_reports_increasing_counts_ending_at_the_total(tmp_path):
    build = builder("sobol", True, samples=30)
    seen = []
    parallel.generate(build, str(tmp_path / "p.npz"), ranges=6,
                      progress=lambda done, total: seen.append((done, total)))
    assert seen and seen[-1] == (60, 60)  # both passes of a moment-matched run
    assert all(b[0] > a[0] for a, b in zip(seen, seen[1:]))
    seen.clear()
    gen = build()
    gen.generate(progress=lambda done, total: seen.append((done, total)))
    assert seen[-1] == (60, 60)
    assert all(b[0] > a[0] for a, b in zip(seen, seen[1:]))

    def fails(done, total):
        raise ValueError("stop here")
    with pytest.raises(ValueError, match="^stop here$"):
        build().generate(progress=fails)
    assert not [n for n in os.listdir(tmp_path) if "partial" in n]


def test_other_threads_run_during_generate(tmp_path):
    build = builder("sobol", False, samples=50000)
    gen = build()
    ticks = []
    stop = threading.Event()
    def count():
        while not stop.is_set():
            ticks.append(time.perf_counter())
            time.sleep(0.001)
    thread = threading.Thread(target=count)
    seen = []
    def progress(done, total):
        seen.append(done)
    thread.start()
    try:
        time.sleep(0.01)
        start = time.perf_counter()
        gen.generate(progress=progress)
        end = time.perf_counter()
    finally:
        stop.set()
        thread.join()
    assert seen and seen[-1] == 50000
    # the other thread went on while the simulation ran: with the interpreter lock held for the
    # whole run it could tick only at the progress reports
    during = [t for t in ticks if start < t < end]
    assert len(during) >= max(10, 2 * len(seen))


STOP_SCRIPT = textwrap.dedent("""
    import sys, time, kestrova as k
    from kestrova import parallel
    today = k.Date(15, 1, 2025)
    def build():
        k.Settings.setEvaluationDate(today)
        grid = k.core_TimeEqualGrid(today, 10, 12)
        m = k.core_GBMConstModel("a", 100.0, 0.03, 0.0, 0.2)
        rsg = k.core_Rsg(int(sys.argv[2]), 120, 1, 0, False, "sobol", "jaeckel", "invnormal")
        return k.core_ScenarioGenerator([m], [[1]], grid, rsg, False, sys.argv[1], False)
    workers = int(sys.argv[3])
    def progress(done, total):
        if done:
            print("running", flush=True)
    try:
        parallel.generate(build, sys.argv[1], workers=workers, progress=progress)
    except KeyboardInterrupt:
        print("interrupted %.3f" % time.monotonic(), flush=True)
        raise
""")


@pytest.mark.parametrize("workers", [1, 2])
def test_ctrl_c_keeps_the_previous_file_and_leaves_no_partial(tmp_path, workers):
    f = str(tmp_path / "result.npz")
    subprocess.run([sys.executable, "-c", STOP_SCRIPT, f, "200", "1"], check=True,
                   capture_output=True)
    before = open(f, "rb").read()
    proc = subprocess.Popen([sys.executable, "-c", STOP_SCRIPT, f, "5000000", str(workers)],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    assert proc.stdout.readline().strip() == b"running"
    time.sleep(0.3)
    sent = time.monotonic()
    proc.send_signal(signal.SIGINT)
    out, err = proc.communicate(timeout=20)
    assert err.strip().endswith(b"KeyboardInterrupt")
    line = [l for l in out.split(b"\n") if l.startswith(b"interrupted")]
    assert line, out
    print("Ctrl-C latency %.3f s" % (float(line[0].split()[1]) - sent))
    assert open(f, "rb").read() == before
    assert os.listdir(tmp_path) == ["result.npz"]
