"""Cross-section of every scenario at one grid point, from Python, side by side:
core_ScenarioResult._multiPathAllTPos against numpy.memmap slicing of the same stored
values (fresh map per query, and one map kept open), and pathsArray().

Usage: PYTHONPATH=build/py/kestrova python3 bench/bench_resultfile_numpy.py [file.npz]
           [--quick] [--json]
Without a file, writes /tmp/bench_resultfile_numpy.npz (100,000 x 3 x 121) first
(/tmp/bench_resultfile_numpy_quick.npz, 10,000 x 3 x 121, with --quick). Each query reads
another grid point in each of 10 interleaved rounds; best and median per side. The promise:
a cross-section costs at most 2x a fresh map's slice (the list-returning query also builds a
Python float per value, which the reader's own in-process figure does not).
"""
from __future__ import annotations

import os
import sys
from collections.abc import Callable
from typing import Any

import harness
import numpy as np

import kestrova as k


def write(path: str, S: int = 100000, A: int = 3, T: int = 121) -> None:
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


def cycling(f: Callable[[int], Any]) -> Callable[[], Any]:
    """f over the grid points in turn, a point a call, so no query meets a warm slice."""
    calls = iter(range(1 << 30))
    return lambda: f(next(calls))


def rows(quick: bool) -> list[harness.Row]:
    files = [a for a in sys.argv[1:] if not a.startswith("--")]
    default = "/tmp/bench_resultfile_numpy%s.npz" % ("_quick" if quick else "")
    path = files[0] if files else default
    if not os.path.exists(path):
        write(path, S=10000 if quick else 100000)
    r = k.core_ScenarioResult(path)
    S, A, T = r.simulNum(), r.assetNum(), r.timegridNum()
    off = r.dataOffset()
    with open(path, "rb") as f:  # page cache warm for everybody
        while f.read(1 << 24):
            pass
    kept = np.memmap(path, dtype="<f8", mode="r", offset=off, shape=(S, A, T))
    cube = r.pathsArray()

    def fresh_map(i: int) -> Any:
        m = np.memmap(path, dtype="<f8", mode="r", offset=off, shape=(S, A, T))
        return np.ascontiguousarray(m[:, :, i % T].T)

    def kept_map(i: int) -> Any:
        return np.ascontiguousarray(kept[:, :, i % T].T)

    def paths_array(i: int) -> Any:
        return np.ascontiguousarray(cube[:, :, i % T].T)

    def reader(i: int) -> Any:
        return r._multiPathAllTPos(i % T)

    def reader_numpy(i: int) -> Any:
        return np.array(r._multiPathAllTPos(i % T))

    assert np.array_equal(np.array(reader(5)), fresh_map(5))
    sides = {"numpy.memmap, kept map": kept_map, "pathsArray()": paths_array,
             "_multiPathAllTPos (tuples of floats)": reader,
             "np.array(_multiPathAllTPos)": reader_numpy,
             "numpy.memmap, fresh map": fresh_map}
    times = dict(zip(sides, harness.interleaved_rounds(
        {name: cycling(f) for name, f in sides.items()}, rounds=10)))
    peer = times.pop("numpy.memmap, fresh map")
    result = []
    for name, t in times.items():
        promised = name.startswith("_multiPathAllTPos")
        note = "median %.2f ms vs %.2f ms" % (harness.median(t) * 1e3, harness.median(peer) * 1e3)
        result.append(harness.Row(f"cross-section {S} x {A}, {name}", min(t), min(peer),
                                  "numpy.memmap, fresh map", target=0.5 if promised else None,
                                  note=note + ("; at most 2x a fresh map" if promised else "")))
    return result


if __name__ == "__main__":
    harness.main(rows)
