"""An autocall-style payoff tree (about 20 nodes: two indexes, a worst-of over 8 observation
dates, a condition, a cap, a discount column) over 100,000 scenarios x 121 points x 4 columns,
side by side in one run, 15 interleaved rounds (medians of wall clock and of CPU time: on a
shared machine the CPU time is what other processes blur least):
  - payoff.evaluate(result, t_pos): bound once, every scenario read in place from the file,
    column at a time over blocks of scenarios; the reader keeps its map of the file between
    calls, as the memmap below keeps its own;
  - numpy on the stored paths mapped read-only (numpy.memmap on the data entry: what
    numpy.load(..., mmap_mode="r") gives for the .npy; numpy does not map members of an .npz);
  - a Python loop over payoff.calculate_path(s, t_pos, result), timed on the first
    2,000 scenarios and scaled to all of them.

Usage: PYTHONPATH=build/dev/kestrova python3 bench/bench_payoffs.py [file.npz]
Without a file, writes /tmp/bench_payoffs.npz (about 390 MB) first.
"""
import os
import sys
import time

import numpy as np

import kestrova as k

S, A, T = 100000, 4, 121
OBS = [15 * j for j in range(1, 9)]
LAST = T - 1


def write(path):
    grid = k.core_TimeEqualGrid(k.Date(2, 1, 2025), 10, 12)
    assert len(grid) == T
    names = [["EQ1", "gbm"], ["EQ2", "gbm"], ["RATE", "hw1f"], ["DF", "hw1f"]]
    w = k.core_ScenarioResultWriter(path, names, "pseudo", "invnormal", False, 1, 0, S, grid,
                                    False, "bench", [])
    w.write_template()
    w.write_data_start()
    rng = np.random.default_rng(1)
    times = np.array(grid.times())
    for first in range(0, S, 5000):
        n = min(5000, S - first)
        block = np.empty((n, A, T))
        z = rng.normal(0.0, 0.06, (n, 2, T))
        z[:, :, 0] = 0.0
        block[:, 0, :] = 100.0 * np.exp(np.cumsum(z[:, 0, :], axis=1))
        block[:, 1, :] = 50.0 * np.exp(np.cumsum(z[:, 1, :], axis=1))
        block[:, 2, :] = 0.03 + rng.normal(0.0, 0.002, (n, T)).cumsum(axis=1)
        block[:, 3, :] = np.exp(-block[:, 2, :] * times)
        for s in range(n):
            for a in range(A):
                w.write_data(block[s, a])
    w.end_write_data()
    w.write_singlepath_custom_data("average_data", [[0.0] * T] * A)


def tree(grid):
    eq1, eq2, df = (k.core_IndexPayoffMC(n) for n in ("eq1", "eq2", "df"))
    worst = k.core_BinaryFunctionPayoffMC(eq1 / 100.0, eq2 / 50.0, "min")
    worst_of = k.core_DatesFunctionPayoffMC(worst, [grid.dates()[i] for i in OBS], "minimum")
    upside = k.core_BinaryFunctionPayoffMC(worst - 1.0, k.core_ConstantPayoffMC(0.0), "max")
    capped = k.core_BinaryFunctionPayoffMC(upside * 1.5, k.core_ConstantPayoffMC(0.3), "min")
    return k.core_ConditionPayoffMC(worst_of >= 0.7, capped + 1.0, worst) * df


def with_numpy(d):
    eq1, eq2, df = d[:, 0, :], d[:, 1, :], d[:, 3, :]
    worst_of = np.minimum(eq1[:, OBS] / 100.0, eq2[:, OBS] / 50.0).min(axis=1)
    worst = np.minimum(eq1[:, LAST] / 100.0, eq2[:, LAST] / 50.0)
    capped = np.minimum(np.maximum(worst - 1.0, 0.0) * 1.5, 0.3)
    return np.where(worst_of >= 0.7, capped + 1.0, worst) * df[:, LAST]


def timed(f, reps):
    times = []
    for _ in range(reps):
        t = time.perf_counter()
        out = f()
        times.append(time.perf_counter() - t)
    return sorted(times)[len(times) // 2], out


def median(xs):
    return sorted(xs)[len(xs) // 2]


def interleaved(fs, rounds):
    """Medians of wall and CPU time of each f, the fs taking turns in every round so that a
    slow spell of a shared machine hits them alike; and each f's last result."""
    wall, cpu, out = [[] for _ in fs], [[] for _ in fs], [None] * len(fs)
    for _ in range(rounds):
        for i, f in enumerate(fs):
            w, c = time.perf_counter(), time.process_time()
            out[i] = f()
            cpu[i].append(time.process_time() - c)
            wall[i].append(time.perf_counter() - w)
    return [median(x) for x in wall], [median(x) for x in cpu], out


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "/tmp/bench_payoffs.npz"
    if not os.path.exists(path):
        write(path)
    k.setEvaluationDate(k.Date(2, 1, 2025))  # the file's reference date
    r = k.core_ScenarioResult(path)
    assert (r.simulNum(), r.assetNum(), r.timegridNum()) == (S, A, T)
    with open(path, "rb") as f:  # page cache warm for everybody
        while f.read(1 << 24):
            pass
    grid = r.timeGrid()
    p = tree(grid)
    mapped = np.memmap(path, dtype="<f8", mode="r", offset=r.dataOffset(), shape=(S, A, T))

    (t_np, t_ev), (c_np, c_ev), (v_np, v_ev) = interleaved(
        [lambda: with_numpy(mapped), lambda: p.evaluate(r, LAST)], 15)
    np.testing.assert_allclose(v_ev, v_np, rtol=1e-15, atol=0.0)
    n = 2000
    t_loop, v_loop = timed(lambda: np.array([p.calculate_path(s, LAST, r) for s in range(n)]), 1)
    np.testing.assert_array_equal(v_loop, v_ev[:n])
    t_loop_all = t_loop * S / n

    print("tree: %s" % p.name())
    print("%d scenarios x %d points x %d columns" % (S, T, A))
    print("medians of 15 interleaved rounds, wall clock (CPU time)")
    print("numpy on the mapped paths      %8.1f ms (%6.1f ms)" % (t_np * 1e3, c_np * 1e3))
    print("evaluate(result, t_pos)        %8.1f ms (%6.1f ms)  %.2fx numpy's time (CPU %.2fx)"
          % (t_ev * 1e3, c_ev * 1e3, t_ev / t_np, c_ev / c_np))
    print("loop over calculate_path       %8.1f ms  (scaled from %d; evaluate is %.0fx faster)"
          % (t_loop_all * 1e3, n, t_loop_all / t_ev))


if __name__ == "__main__":
    main()
