"""What a generation does with the place it writes to, with runs that are stopped, and with
requests too large to start."""
import fcntl
import os
import signal
import subprocess
import sys
import textwrap

import numpy as np
import pytest

import kestrova as k

TODAY = k.Date(15, 1, 2025)


@pytest.fixture(autouse=True)
def evaluation_date():
    k.Settings.setEvaluationDate(TODAY)


def small_generator(target, samples=32, years=2):
    grid = k.core_TimeEqualGrid(TODAY, years, 4)  # 4 points a year
    m = k.core_GBMConstModel("a", 100.0, 0.03, 0.0, 0.2)
    rsg = k.core_Rsg(samples, len(grid) - 1, 1, 0, False, "pseudo", "mersennetwister",
                     "invnormal")
    return k.core_ScenarioGenerator([m], [[1]], grid, rsg, False, str(target), False)


def partials(directory, name):
    return sorted(n for n in os.listdir(directory) if n.startswith("." + name + ".partial_"))


def test_target_table(tmp_path):
    """Each kind of thing that may sit at the target, and what a run does with it. A refusal
    comes before any simulation: the runs below would take minutes if they started."""
    regular = tmp_path / "regular.npz"
    regular.write_bytes(b"old")
    directory = tmp_path / "dir.npz"
    directory.mkdir()
    fifo = tmp_path / "fifo.npz"
    os.mkfifo(fifo)
    elsewhere = tmp_path / "elsewhere.bin"
    elsewhere.write_bytes(b"kept")
    link = tmp_path / "link.npz"
    link.symlink_to(elsewhere)
    refused = [
        (directory, "cannot replace {} : it is a directory"),
        (fifo, "cannot replace {} : it is a FIFO"),
        (tmp_path / "missing" / "x.npz", "no directory exist - " + str(tmp_path / "missing")),
        ("", "result file name is empty"),
    ]
    if os.path.exists("/dev/null"):
        refused.append(("/dev/null", "cannot replace {} : it is a character device"))
    for target, message in refused:
        gen = small_generator(target, samples=50_000_000)
        with pytest.raises(RuntimeError) as err:
            gen.generate()
        assert str(err.value) == message.format(target)
        assert not gen.generated()
    assert directory.is_dir() and os.listdir(directory) == []
    assert fifo.is_fifo()
    # a regular file and a symbolic link are replaced; the link's own target is untouched
    for target in (regular, link):
        small_generator(target).generate()
        assert not target.is_symlink()
        assert np.load(target)["data"].shape == (32, 1, 9)
    assert elsewhere.read_bytes() == b"kept"
    assert [n for n in os.listdir(tmp_path) if ".partial_" in n] == []


def test_stale_partial_files_go_and_live_ones_stay(tmp_path):
    """A run removes every partial file of its directory that no live run holds, whatever
    target it was for; held ones and names of another form stay."""
    target = tmp_path / "r.npz"
    stale = [tmp_path / ".r.npz.partial_0123456789abcdef",  # what killed runs left
             tmp_path / ".q.npz.partial_0123456789abcdef",  # into another target
             tmp_path / ".other name.npz.partial_Z0123456789abcde"]
    for f in stale:
        f.write_bytes(b"x" * 4096)
    live = [tmp_path / ".r.npz.partial_ABCDEFGHIJKLMNOP",
            tmp_path / ".q.npz.partial_ABCDEFGHIJKLMNOP"]
    for f in live:
        f.write_bytes(b"y" * 4096)
    others = [".r.npz.partial_short", "r.npz.partial_0123456789abcdef", ".partial_0123456789abcdef",
              "q.npz"]
    for name in others:
        (tmp_path / name).write_bytes(b"z")
    # a run still writing its partial file holds a lock on it
    with open(live[0], "rb") as held_r, open(live[1], "rb") as held_q:
        fcntl.flock(held_r, fcntl.LOCK_EX)
        fcntl.flock(held_q, fcntl.LOCK_EX)
        small_generator(target).generate()
        assert all(f.exists() for f in live)
    assert not any(f.exists() for f in stale)
    for name in others:
        assert (tmp_path / name).read_bytes() == b"z"
    # once nobody holds them, the next run into the directory takes them for leftovers,
    # whichever target it writes
    small_generator(tmp_path / "another.npz").generate()
    assert not any(f.exists() for f in live)
    assert partials(tmp_path, "r.npz") == [".r.npz.partial_short"]


def test_run_that_cannot_fit_is_refused_before_it_starts(tmp_path):
    target = tmp_path / "huge.npz"
    gen = small_generator(target, samples=2**31 - 1, years=100)  # 7 TB of paths
    with pytest.raises(RuntimeError, match="^result file .*huge.npz needs [0-9]{13} bytes but "
                                           "only [0-9]+ are free on its file system$"):
        gen.generate()
    assert os.listdir(tmp_path) == []


@pytest.mark.parametrize("case, message", [
    (lambda: k.core_Rsg(100, 10**8, 1, 0, False, "pseudo", "mersennetwister", "invnormal"),
     "dimension 100000000 exceeds the largest supported, 16777216"),
    (lambda: k.core_Rsg(100, 10**7, 1, 0, False, "sobol", "jaeckel", "invnormal"),
     "dimensionality 10000000 exceeds the number of available primitive polynomials modulo "
     "two (21200)"),
])
def test_oversized_generators_are_refused_before_allocating(case, message):
    import resource
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    with pytest.raises(RuntimeError) as err:
        case()
    assert str(err.value) == message
    # kilobytes: nothing near the 0.8 to 1.8 GB these used to take
    assert resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before < 100_000


STOP_SCRIPT = textwrap.dedent("""
    import sys, kestrova as k
    what = sys.argv[1]
    if what == "skip":
        print("start", flush=True)
        k.core_Rsg(100, 120, 1, 10**12, False, "pseudo", "mersennetwister", "invnormal")
    elif what == "mean":
        print("start", flush=True)
        k.core_Rsg(10**12, 120, 1, 0, True, "pseudo", "mersennetwister", "invnormal")
    else:
        today = k.Date(15, 1, 2025)
        k.Settings.setEvaluationDate(today)
        grid = k.core_TimeEqualGrid(today, 10, 12)
        m = k.core_GBMConstModel("a", 100.0, 0.03, 0.0, 0.2)
        rsg = k.core_Rsg(int(sys.argv[3]), 120, 1, 0, False, "sobol", "jaeckel", "invnormal")
        g = k.core_ScenarioGenerator([m], [[1]], grid, rsg, False, sys.argv[2], what == "mm")
        print("start", flush=True)
        g.generate()
    print("finished", flush=True)
""")


def run_and_signal(args, sig, delay=0.5):
    proc = subprocess.Popen([sys.executable, "-c", STOP_SCRIPT] + args,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    assert proc.stdout.readline().strip() == b"start"
    try:
        proc.wait(timeout=delay)
    except subprocess.TimeoutExpired:
        pass
    assert proc.returncode is None, "the work ended before it could be stopped"
    proc.send_signal(sig)
    out, err = proc.communicate(timeout=10)
    return proc.returncode, out, err


@pytest.mark.parametrize("what", ["skip", "mean"])
def test_sigint_stops_long_preparation(what):
    code, out, err = run_and_signal([what], signal.SIGINT)
    assert code != 0 and b"finished" not in out
    assert err.strip().endswith(b"KeyboardInterrupt")


@pytest.mark.parametrize("what", ["plain", "mm"])
@pytest.mark.parametrize("sig", [signal.SIGINT, signal.SIGTERM])
def test_stopped_run_keeps_the_previous_result_and_leaves_no_partial(tmp_path, what, sig):
    f = str(tmp_path / "result.npz")
    subprocess.run([sys.executable, "-c", STOP_SCRIPT, what, f, "200"], check=True,
                   capture_output=True)
    before = open(f, "rb").read()
    code, out, err = run_and_signal([what, f, "5000000"], sig)
    if sig == signal.SIGINT:
        assert err.strip().endswith(b"KeyboardInterrupt")
    else:
        assert code == -signal.SIGTERM
    assert b"finished" not in out
    assert open(f, "rb").read() == before
    assert os.listdir(tmp_path) == ["result.npz"]


def test_killed_run_leftover_is_removed_by_the_next_run(tmp_path):
    f = str(tmp_path / "result.npz")
    proc = subprocess.Popen([sys.executable, "-c", STOP_SCRIPT, "plain", f, "5000000"],
                            stdout=subprocess.PIPE)
    assert proc.stdout.readline().strip() == b"start"
    try:
        proc.wait(timeout=0.5)
    except subprocess.TimeoutExpired:
        pass
    proc.kill()
    proc.wait()
    assert len(partials(tmp_path, "result.npz")) == 1
    small_generator(f).generate()
    assert os.listdir(tmp_path) == ["result.npz"]
