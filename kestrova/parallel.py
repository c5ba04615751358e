"""Scenario generation on several processes or on a Dask cluster.

A run is cut into scenario ranges. Each range is simulated by a generator that a worker builds
for itself with the caller's ``build`` function, positioned exactly at the range's first
scenario; its bytes go to their place in the result file and its columns are summed exactly
where it runs. The file is the one a single process writes, byte for byte: exact sums merge
into the same bits in any order, the CRC-32 of the paths is chained from the ranges' own, and
a moment-matched run first gathers every range's raw paths to take the averages that both its
passes need.

    import kestrova as k
    from kestrova import parallel

    def build():
        ...  # curves, models, calculations, grid, random sequence generator
        return k.core_ScenarioGenerator2(models, calcs, corr, grid, rsg, "result.npz",
                                         False, "", "")

    if __name__ == "__main__":   # workers must not run the script's body again
        parallel.generate(build, "result.npz", workers=2)                 # local processes
        parallel.generate(build, "result.npz", client="local", workers=2) # a Dask LocalCluster
        parallel.generate(build, "result.npz", client="tcp://host:8786")  # a Dask scheduler

``build`` runs once here (for the file's records and summaries) and once in every worker; each
call must return an equal generator with a fresh random sequence generator (same models, grid,
generator kind, seed and skip). Local workers are forked, so ``build`` may be any callable; for
Dask it must be picklable by cloudpickle, and the workers must have kestrova installed. The
Latin-hypercube generator cannot be positioned and is refused.

Ctrl-C (SIGINT) and SIGTERM stop the run within a fraction of a second: the workers are ended,
the partial file is removed, the previous result file stays as it was, and KeyboardInterrupt
is raised (SIGTERM then ends the process as it would have). Local workers end with the process
that started them, even when it is killed outright.
"""
from __future__ import annotations

import contextlib
import ctypes
import os
import signal
import socket
import tempfile
import threading
import time
from collections.abc import Callable, Iterator, Sequence
from dataclasses import dataclass, field
from types import FrameType
from typing import Any, Literal, Protocol

import kestrova as _k

__all__ = ["generate", "split"]

Build = Callable[[], Any]
Report = Callable[[int, int], object]
# what a range gives back: the record sizes of a staging range; the CRC-32 and packed exact
# column sums of a data range
RangeResult = list[int] | tuple[int, bytes]

# Ranges are cut so that none carries more than this many bytes of paths: a Dask result is
# held in memory until it is written.
_RANGE_BYTES = 64 << 20

# Dask workers on the client's machine write their ranges into the client's file (the tests turn
# this off to take the route of a remote worker).
_WRITE_IN_PLACE = True


def split(total: int, parts: int) -> list[tuple[int, int]]:
    """[first, last) ranges cutting ``total`` scenarios into ``parts`` nearly equal pieces."""
    parts = max(1, min(int(parts), int(total)))
    bounds = [total * i // parts for i in range(parts + 1)]
    return [(bounds[i], bounds[i + 1]) for i in range(parts) if bounds[i] < bounds[i + 1]]


@dataclass(frozen=True)
class _Task:
    """One scenario range of one pass, and where its bytes go."""

    kind: Literal["stage", "data"]
    first: int
    last: int
    file: str
    offset: int = 0
    averages: list[list[float]] = field(default_factory=list)

    @property
    def scenarios(self) -> int:
        return self.last - self.first


class _Ticker:
    """Forwards (done, total) to the caller's report, only when the count has moved."""

    def __init__(self, report: Report | None, total: int) -> None:
        self.report = report
        self.total = total
        self.last = -1

    def __call__(self, done: int) -> None:
        if self.report is not None and done != self.last:
            self.last = done
            self.report(done, self.total)

    def shifted(self, by: int) -> Callable[[int], None]:
        return lambda done: self(by + done)


@contextlib.contextmanager
def _progress(progress: Report | bool | None) -> Iterator[Report | None]:
    """The callable the simulation reports (done, total) to: the caller's, a tqdm bar for
    True, or None."""
    if progress is None or progress is False:
        yield None
    elif progress is True:
        from tqdm import tqdm

        bar = tqdm(unit="scenario")

        def report(done: int, total: int) -> None:
            if bar.total != total:
                bar.total = total
                bar.refresh()
            bar.update(done - bar.n)

        try:
            yield report
        finally:
            bar.close()
    elif callable(progress):
        yield progress
    else:
        raise TypeError("progress must be None, True or a callable taking (done, total)")


class _Terminated(BaseException):
    """SIGTERM arrived while a run was going on."""


@contextlib.contextmanager
def _terminable() -> Iterator[None]:
    """Turns SIGTERM into _Terminated for the duration, so that the run cleans up; the signal
    is then delivered again to its previous handler."""
    if threading.current_thread() is not threading.main_thread():
        yield
        return

    def handler(signum: int, frame: FrameType | None) -> None:
        raise _Terminated()

    previous = signal.signal(signal.SIGTERM, handler)
    try:
        yield
    except _Terminated:
        signal.signal(signal.SIGTERM, previous)
        os.kill(os.getpid(), signal.SIGTERM)
        raise KeyboardInterrupt("terminated (SIGTERM)") from None
    finally:
        signal.signal(signal.SIGTERM, previous)


def _check_generator(gen: Any) -> Any:
    if not isinstance(gen, _k.IEvolverBase):
        raise TypeError(f"build() must return a scenario generator, not {type(gen).__name__}")
    return gen


# --- the work of one range, wherever it runs -------------------------------------------------


def _simulate(gen: Any, task: _Task, file: str, offset: int,
              report: Report | None = None) -> RangeResult:
    if task.kind == "stage":
        return [int(n) for n in gen._stage_range(task.first, task.last, file, offset, report)]
    crc, sums = gen._generate_range(task.first, task.last, file, offset, task.averages, report)
    return int(crc), sums


# --- local worker processes ------------------------------------------------------------------

_PR_SET_PDEATHSIG = 1


def _die_with_parent(parent: int) -> None:
    """A worker whose parent is gone has nobody to report to: the kernel ends it at once
    (on Linux) instead of leaving it to fail on the broken pipe with a traceback."""
    with contextlib.suppress(OSError, AttributeError):
        ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_PDEATHSIG, int(signal.SIGKILL))
    if os.getppid() != parent:
        os._exit(0)


@dataclass
class _WorkerState:
    generator: Any = None
    counter: Any = None


# the worker's own generator and the shared scenario counter, set once per worker process
_worker = _WorkerState()


def _worker_init(build: Build, counter: Any, parent: int) -> None:
    _die_with_parent(parent)
    # the parent stops the workers; Ctrl-C in a terminal reaches them too and is theirs to ignore
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    signal.signal(signal.SIGTERM, signal.SIG_DFL)
    _worker.generator = _check_generator(build())
    _worker.counter = counter


def _counting_report() -> Report:
    """Adds a range's progress to the counter every worker shares with the parent."""
    counter = _worker.counter
    last = 0

    def report(done: int, total: int) -> None:
        nonlocal last
        with counter.get_lock():
            counter.value += done - last
        last = done

    return report


def _worker_task(task: _Task) -> RangeResult:
    return _simulate(_worker.generator, task, task.file, task.offset, _counting_report())


# each(task, result, bytes of the range when they came back instead of going into the file)
Each = Callable[[_Task, RangeResult, bytes | None], None]
Tick = Callable[[int], None]


class _Executor(Protocol):
    local: bool

    def run(self, tasks: Sequence[_Task], each: Each, tick: Tick) -> None: ...

    def close(self, failed: bool) -> None: ...


class _Processes:
    """A pool of forked worker processes, each with its own generator."""

    def __init__(self, build: Build, workers: int) -> None:
        import multiprocessing as mp

        methods = mp.get_all_start_methods()
        ctx = mp.get_context("fork" if "fork" in methods else methods[0])
        self.counter = ctx.Value("q", 0)
        self.pool = ctx.Pool(workers, initializer=_worker_init,
                             initargs=(build, self.counter, os.getpid()))
        self.local = True

    def run(self, tasks: Sequence[_Task], each: Each, tick: Tick) -> None:
        import multiprocessing as mp

        self.counter.value = 0
        results = self.pool.imap(_worker_task, tasks)
        for task in tasks:
            while True:
                try:
                    result = results.next(timeout=0.1)
                    break
                except mp.TimeoutError:
                    tick(self.counter.value)
            each(task, result, None)
            tick(self.counter.value)

    def close(self, failed: bool) -> None:
        if failed:
            self.pool.terminate()
        else:
            self.pool.close()
        self.pool.join()


class _Inline:
    """The ranges one after the other in this process (workers=1)."""

    def __init__(self, gen: Any) -> None:
        self.gen = gen
        self.local = True

    def run(self, tasks: Sequence[_Task], each: Each, tick: Tick) -> None:
        done = 0
        for task in tasks:
            base = done

            def report(current: int, total: int, base: int = base) -> None:
                tick(base + current)

            result = _simulate(self.gen, task, task.file, task.offset, report)
            done = base + task.scenarios
            each(task, result, None)
            tick(done)

    def close(self, failed: bool) -> None:
        pass


# --- Dask --------------------------------------------------------------------------------------


def _dask_task(build: Build, task: _Task, host: str) -> tuple[RangeResult, bytes | None]:
    """Runs on a Dask worker. On the client's machine the range goes straight to its place in
    the client's file; elsewhere its bytes come back with its result."""
    gen = _check_generator(build())
    if _WRITE_IN_PLACE and host == socket.gethostname() and os.path.exists(task.file):
        return _simulate(gen, task, task.file, task.offset), None
    fd, name = tempfile.mkstemp(prefix="kestrova_range_")
    try:
        result = _simulate(gen, task, name, 0)
        with os.fdopen(os.dup(fd), "rb") as f:
            return result, f.read()
    finally:
        os.close(fd)
        os.unlink(name)


class _Dask:
    """Ranges submitted to a Dask cluster, a few ahead of the one being added."""

    def __init__(self, build: Build, client: Any, workers: int) -> None:
        import distributed

        # distributed is untyped: its classes are taken as Any
        Client: Any = distributed.Client
        LocalCluster: Any = distributed.LocalCluster
        self.build = build
        self.owned: list[Any] = []
        if isinstance(client, str):
            if client == "local":
                cluster = LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                       dashboard_address=None)
                self.owned.append(cluster)
                client = Client(cluster)
            else:
                client = Client(client)
            self.owned.insert(0, client)
        self.client = client
        self.window = 2 * max(1, len(client.scheduler_info().get("workers", {})) or workers) + 2
        self.local = False

    def run(self, tasks: Sequence[_Task], each: Each, tick: Tick) -> None:
        host = socket.gethostname()
        queue = iter(tasks)
        pending: list[tuple[_Task, Any]] = []

        def submit() -> None:
            task = next(queue, None)
            if task is not None:
                pending.append((task, self.client.submit(_dask_task, self.build, task, host,
                                                         pure=False)))

        for _ in range(self.window):
            submit()
        done = 0
        while pending:
            task, future = pending.pop(0)
            submit()
            # polled: waiting in result() would hold off Ctrl-C until the range is done
            while not future.done():
                time.sleep(0.02)
            result, data = future.result()
            each(task, result, data)
            done += task.scenarios
            tick(done)

    def close(self, failed: bool) -> None:
        for thing in self.owned:
            thing.close()


def _executor(build: Build, gen: Any, workers: int, client: Any) -> _Executor:
    if client is not None:
        return _Dask(build, client, workers)
    if workers > 1:
        return _Processes(build, workers)
    return _Inline(gen)


# --- the run -----------------------------------------------------------------------------------


def _ranges(run: Any, workers: int, client: Any, ranges: int | None) -> list[tuple[int, int]]:
    """Enough ranges for every worker to take several, none above _RANGE_BYTES of paths, and
    a multiple of the workers: equal ranges then end together, where one range more than the
    others would leave all but one worker idle at the end (9 ranges on 2 workers cost a tenth
    of the run)."""
    if ranges is None:
        spread = 4 * workers if (workers > 1 or client is not None) else 1
        ranges = max(spread, -(-run.scenarios() * run.scenario_bytes() // _RANGE_BYTES))
        ranges = -(-ranges // workers) * workers
    return split(run.scenarios(), ranges)


def _stage_pass(run: Any, executor: _Executor, pieces: Sequence[tuple[int, int]],
                staging: str, tick: Tick) -> list[list[float]]:
    """The first pass of a moment-matched run: every range's raw records, staged one file per
    range and added in order; returns each model's average record."""
    tasks = []
    for i, (first, last) in enumerate(pieces):
        name = os.path.join(staging, f"{i:06d}")
        open(name, "wb").close()
        tasks.append(_Task("stage", first, last, name))

    def add_records(task: _Task, sizes: RangeResult, data: bytes | None) -> None:
        if data is not None:
            with open(task.file, "wb") as f:
                f.write(data)
        run.add_records(task.first, task.last, task.file, 0, sizes)
        os.unlink(task.file)

    executor.run(tasks, add_records, tick)
    return [list(a) for a in run.record_averages()]


def _data_pass(run: Any, executor: _Executor, pieces: Sequence[tuple[int, int]],
               averages: list[list[float]], tick: Tick) -> None:
    """The paths written into the partial file, each range added with its CRC and sums."""
    partial = run.partial_name()
    base, step = run.data_offset(), run.scenario_bytes()
    tasks = [_Task("data", first, last, partial, base + first * step, averages)
             for first, last in pieces]
    fd = None if executor.local else os.open(partial, os.O_WRONLY)

    def add_range(task: _Task, result: RangeResult, data: bytes | None) -> None:
        assert isinstance(result, tuple)
        if data is not None and fd is not None:
            os.pwrite(fd, data, task.offset)
        crc, sums = result
        run.add_range(task.first, task.last, crc, sums)

    try:
        executor.run(tasks, add_range, tick)
    finally:
        if fd is not None:
            os.close(fd)


def _remove_tree(staging: str) -> None:
    for name in os.listdir(staging):
        os.unlink(os.path.join(staging, name))
    os.rmdir(staging)


def generate(build: Build, path: str | os.PathLike[str], workers: int = 1, client: Any = None,
             progress: Report | bool | None = None, ranges: int | None = None) -> Any:
    """Generates the scenarios of ``build()`` into ``path`` on several processes.

    build: a callable returning a scenario generator (core_ScenarioGenerator or
        core_ScenarioGenerator2), equal at every call; its own file name is not used.
    path: the result file; written exactly as a single ``generate()`` writes it.
    workers: number of worker processes (1: this process only).
    client: None for local processes; "local" for a Dask LocalCluster of ``workers``
        processes made for this run; a distributed.Client or a scheduler address for a cluster.
    progress: None, a callable taking (scenarios done, scenarios in all) called at most about
        ten times a second, or True for a tqdm bar. A moment-matched run counts both passes.
    ranges: the number of scenario ranges (default: enough for every worker to take several,
        none above 64 MB of paths).
    Returns the generator built here, marked as generated.
    """
    workers = int(workers)
    if workers < 1:
        raise ValueError(f"workers must be at least 1, not {workers}")
    target = os.fspath(path)
    gen = _check_generator(build())
    with _terminable(), _progress(progress) as report:
        run: Any = _k._ranged_file_run(gen, target)
        executor: _Executor | None = None
        staging: str | None = None
        failed = True
        try:
            pieces = _ranges(run, workers, client, ranges)
            S = run.scenarios()
            passes = 2 if run.moment_matching() else 1
            tick = _Ticker(report, passes * S)
            executor = _executor(build, gen, workers, client)
            averages: list[list[float]] = []
            if run.moment_matching():
                staging = tempfile.mkdtemp(prefix="kestrova_stage_")
                averages = _stage_pass(run, executor, pieces, staging, tick)
            _data_pass(run, executor, pieces, averages, tick.shifted((passes - 1) * S))
            run.commit()
            failed = False
        finally:
            if executor is not None:
                executor.close(failed)
            # dropping the run removes its partial file at once, not when the traceback goes
            run = None
            if staging is not None:
                _remove_tree(staging)
    return gen
