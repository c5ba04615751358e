"""The shared part of the Python benchmarks: timing, side-by-side rounds and one table.

A benchmark module adopts it in three steps:

    import harness

    def rows(quick: bool) -> list[harness.Row]:
        ours, peer = harness.interleaved({"ours": run_ours, "peer": run_peer}, rounds=5)
        return [harness.Row("my workload", ours, peer, "numpy", target=1.0)]

    if __name__ == "__main__":
        harness.main(rows)

Run alone it prints its own rows; ``python bench/run_all.py`` finds every ``bench_*.py``
that calls ``harness.main`` and prints one table of all of them. Each module runs in its own
process (QuantLib's settings are process-wide, and a peer such as QuantLib-Python runs in a
child process of the module).

Figures are seconds unless a row names another unit (lower is better). The ratio is
peer / ours: above 1 we are faster. A row's target is the ratio it must reach. Rounds are
interleaved (ours, peer, ours, peer, ...) and each side keeps its best round, so that a burst
of load elsewhere on the machine hits both sides alike instead of one. ``clock="cpu"`` times
the CPU of this process and its children instead of the wall clock, for machines shared
with other work.
"""
from __future__ import annotations

import argparse
import json
import math
import os
import resource
import sys
import time
from collections.abc import Callable, Iterable, Mapping, Sequence
from dataclasses import asdict, dataclass
from typing import Any, Literal, TypeVar

Clock = Literal["wall", "cpu"]
R = TypeVar("R")


def cpu_seconds() -> float:
    """User and system CPU time of this process and of its waited-for children."""
    me = resource.getrusage(resource.RUSAGE_SELF)
    kids = resource.getrusage(resource.RUSAGE_CHILDREN)
    return me.ru_utime + me.ru_stime + kids.ru_utime + kids.ru_stime


def _now(clock: Clock) -> float:
    return time.perf_counter() if clock == "wall" else cpu_seconds()


def timed(f: Callable[[], object], clock: Clock = "wall") -> float:
    """Seconds one call of f takes on the given clock."""
    start = _now(clock)
    f()
    return _now(clock) - start


def best(f: Callable[[], object], runs: int = 5, clock: Clock = "wall") -> float:
    """The shortest of ``runs`` calls of f: the figure least disturbed by other work."""
    return min(timed(f, clock) for _ in range(max(1, runs)))


def best_prepared(prepare: Callable[[], tuple[Any, ...]], run: Callable[..., R],
                  runs: int = 5, clock: Clock = "wall") -> tuple[float, R]:
    """The shortest of ``runs`` calls of run(*prepare()), prepare left out of the time, and
    the last call's result."""
    times = []
    for _ in range(max(1, runs)):
        args = prepare()
        start = _now(clock)
        result = run(*args)
        times.append(_now(clock) - start)
    return min(times), result


def interleaved_rounds(sides: Mapping[str, Callable[[], object]], rounds: int = 5,
                       clock: Clock = "wall", warmup: bool = True) -> list[list[float]]:
    """Every round's time of each side, every round running every side once, in the order
    given: for a module that reports more than the best (a median, a spread)."""
    names = list(sides)
    if warmup:
        for name in names:
            sides[name]()
    times: dict[str, list[float]] = {name: [] for name in names}
    for _ in range(max(1, rounds)):
        for name in names:
            times[name].append(timed(sides[name], clock))
    return [times[name] for name in names]


def interleaved(sides: Mapping[str, Callable[[], object]], rounds: int = 5,
                clock: Clock = "wall", warmup: bool = True) -> list[float]:
    """Best time of each side over ``rounds`` rounds, every round running every side once,
    in the order given. Returned in the same order."""
    return [min(t) for t in interleaved_rounds(sides, rounds, clock, warmup)]


def median(xs: Sequence[float]) -> float:
    """The middle figure (the upper one of an even count)."""
    return sorted(xs)[len(xs) // 2]


def alternate_with_child(ours: Sequence[Callable[[], object]],
                         child: Callable[[int], Sequence[float]], rounds: int = 5,
                         runs: int = 10) -> tuple[list[float], list[float]]:
    """Best times of our workloads and of a peer that runs in a child process (which times
    itself ``runs`` times per call and returns its best per workload), in ``rounds`` rounds
    that alternate the two sides, so that load elsewhere on the machine hits both alike."""
    mine = [math.inf] * len(ours)
    theirs: list[float] = []
    for _ in range(max(1, rounds)):
        mine = [min(m, best(f, runs)) for m, f in zip(mine, ours)]
        peer = list(child(runs))
        theirs = peer if not theirs else [min(a, b) for a, b in zip(theirs, peer)]
    return mine, theirs


def load_note() -> str:
    """The machine's one-minute load average, for rows timed on a shared machine."""
    return "load %.1f" % os.getloadavg()[0] if hasattr(os, "getloadavg") else ""


@dataclass
class Row:
    """One line of the table: a workload timed against its peer."""

    workload: str
    ours: float
    peer: float | None = None
    peer_name: str = ""
    target: float | None = None  # the ratio peer / ours to reach
    note: str = ""
    unit: str = "s"  # "s": seconds; anything else: plain figures in that unit (errors, ...)

    @property
    def ratio(self) -> float | None:
        if self.peer is None or not self.ours > 0:
            return None
        return self.peer / self.ours

    @property
    def met(self) -> bool | None:
        if self.target is None or self.ratio is None:
            return None
        return self.ratio >= self.target


def _figure(x: float | None, unit: str) -> str:
    if x is None or math.isnan(x):
        return "-"
    if unit != "s":
        return f"{x:.3g}{(' ' + unit) if unit else ''}"
    if x >= 1.0:
        return f"{x:.2f} s"
    if x >= 1e-3:
        return "%.2f ms" % (x * 1e3)
    return "%.1f us" % (x * 1e6)


def table(rows: Iterable[Row]) -> str:
    """The rows as a fixed-width table: workload, ours, peer, ratio, target."""
    lines = [("workload", "ours", "peer", "ratio", "target", "")]
    for r in rows:
        ratio = "-" if r.ratio is None else f"{r.ratio:.2f}x"
        target = "-" if r.target is None else f">= {r.target:.2f}x"
        mark = {True: "ok", False: "BELOW", None: ""}[r.met]
        peer = _figure(r.peer, r.unit) + (f" ({r.peer_name})" if r.peer_name else "")
        note = mark + ("  " + r.note if r.note else "")
        lines.append((r.workload, _figure(r.ours, r.unit), peer, ratio, target, note))
    widths = [max(len(line[i]) for line in lines) for i in range(5)]
    out = []
    for n, line in enumerate(lines):
        cells = [line[0].ljust(widths[0])] + [c.rjust(w) for c, w in zip(line[1:5], widths[1:])]
        out.append("  ".join(cells + [line[5]]).rstrip())
        if n == 0:
            out.append("  ".join("-" * w for w in widths))
    return "\n".join(out)


def main(rows: Callable[[bool], Sequence[Row]], argv: Sequence[str] | None = None) -> None:
    """The command line of a benchmark module: its table, or its rows as JSON lines for
    run_all.py (--json); --quick for smaller workloads."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--json", action="store_true", help="rows as JSON, one per line")
    parser.add_argument("--quick", action="store_true", help="smaller workloads")
    args, _ = parser.parse_known_args(argv)
    result = list(rows(args.quick))
    if args.json:
        for r in result:
            print("ROW " + json.dumps(asdict(r)))
    else:
        print(table(result))
    sys.stdout.flush()


def parse_rows(output: str) -> list[Row]:
    """The rows a module printed with --json."""
    return [Row(**json.loads(line[4:])) for line in output.splitlines() if line.startswith("ROW ")]
