"""Cross-section of every scenario at one grid point, from Python, side by side:
core_ScenarioResult._multiPathAllTPos against numpy.memmap slicing of the same stored
values (fresh map per query, and one map kept open), and pathsArray().

Usage: PYTHONPATH=build/py/kestrova python3 bench/bench_resultfile_numpy.py [file.npz]
Without a file, writes /tmp/bench_resultfile_numpy.npz (100,000 x 3 x 121) first.
"""
import os
import sys
import time

import numpy as np

import kestrova as k


def write(path, S=100000, A=3, T=121):
    grid = k.core_TimeEqualGrid(k.Date(2, 1, 2025), 10, 12)
    assert len(grid) == T
    w = k.core_ScenarioResultWriter(path, [["m%d" % a, "gbm"] for a in range(A)], "sobol",
                                    "invnormal", False, 1, 0, S, grid, False, "bench", [])
    w.write_template()
    w.write_data_start()
    row = np.arange(T) * 0.001
    for s in range(S):
        for a in range(A):
            w.write_data(row + s + 0.1 * a)
    w.end_write_data()
    w.write_singlepath_custom_data("average_data", [list(row)] * A)


def best(f, reps=10):
    times = []
    for i in range(reps):
        t = time.perf_counter()
        f(i)
        times.append(time.perf_counter() - t)
    return min(times) * 1e3, sorted(times)[len(times) // 2] * 1e3


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "/tmp/bench_resultfile_numpy.npz"
    if not os.path.exists(path):
        write(path)
    r = k.core_ScenarioResult(path)
    S, A, T = r.simulNum(), r.assetNum(), r.timegridNum()
    off = r.dataOffset()
    with open(path, "rb") as f:  # page cache warm for everybody
        while f.read(1 << 24):
            pass
    kept = np.memmap(path, dtype="<f8", mode="r", offset=off, shape=(S, A, T))
    cube = r.pathsArray()

    def fresh_map(i):
        m = np.memmap(path, dtype="<f8", mode="r", offset=off, shape=(S, A, T))
        return np.ascontiguousarray(m[:, :, i % T].T)

    def kept_map(i):
        return np.ascontiguousarray(kept[:, :, i % T].T)

    def paths_array(i):
        return np.ascontiguousarray(cube[:, :, i % T].T)

    def reader(i):
        return r._multiPathAllTPos(i % T)

    def reader_numpy(i):
        return np.array(r._multiPathAllTPos(i % T))

    assert np.array_equal(np.array(reader(5)), fresh_map(5))
    print("%s: %d x %d x %d" % (path, S, A, T))
    base = None
    for name, f in [("numpy.memmap, fresh map", fresh_map), ("numpy.memmap, kept map", kept_map),
                    ("pathsArray()", paths_array),
                    ("_multiPathAllTPos (tuples of floats)", reader),
                    ("np.array(_multiPathAllTPos)", reader_numpy)]:
        b, m = best(f)
        base = base or b
        print("%-40s best %7.2f ms  median %7.2f ms  (%.2fx fresh map)" % (name, b, m, b / base))


if __name__ == "__main__":
    main()
