"""Scenario generation on several processes or on a Dask cluster.

A run is cut into scenario ranges. Each range is simulated by a generator that a worker builds
for itself with the caller's ``build`` function, positioned exactly at the range's first
scenario, and its bytes go to their place in the result file. The file is the one a single
process writes, byte for byte: the column averages are summed here scenario after scenario as
the ranges come in, the CRC-32 of the paths is chained from the ranges' own, and a
moment-matched run first gathers every range's raw paths to take the averages that both its
passes need.

    import kestrova as k
    from kestrova import parallel

    def build():
        ...  # curves, models, calculations, grid, random sequence generator
        return k.core_ScenarioGenerator2(models, calcs, corr, grid, rsg, "result.npz",
                                         False, "", "")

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
is raised (SIGTERM then ends the process as it would have).
"""
import contextlib
import os
import signal
import socket
import tempfile
import threading
import time

import kestrova as _k

__all__ = ["generate", "split"]

# Ranges are cut so that none carries more than this many bytes of paths: a Dask result is
# held in memory until it is written.
_RANGE_BYTES = 64 << 20

# Dask workers on the client's machine write their ranges into the client's file (the tests turn
# this off to take the route of a remote worker).
_WRITE_IN_PLACE = True


def split(total, parts):
    """[first, last) ranges cutting ``total`` scenarios into ``parts`` nearly equal pieces."""
    parts = max(1, min(int(parts), int(total)))
    bounds = [total * i // parts for i in range(parts + 1)]
    return [(bounds[i], bounds[i + 1]) for i in range(parts) if bounds[i] < bounds[i + 1]]


@contextlib.contextmanager
def _progress(progress):
    """The callable the simulation reports (done, total) to: the caller's, a tqdm bar for
    True, or None."""
    if progress is None or progress is False:
        yield None
    elif progress is True:
        from tqdm import tqdm
        bar = tqdm(unit="scenario")
        def report(done, total):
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
def _terminable():
    """Turns SIGTERM into _Terminated for the duration, so that the run cleans up; the signal
    is then delivered again to its previous handler."""
    if threading.current_thread() is not threading.main_thread():
        yield
        return
    def handler(signum, frame):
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


def _check_generator(gen):
    if not isinstance(gen, _k.IEvolverBase):
        raise TypeError("build() must return a scenario generator, not %s" % type(gen).__name__)
    return gen


# --- the work of one range, wherever it runs -------------------------------------------------

def _stage(gen, first, last, file, report=None):
    return list(gen._stage_range(first, last, file, 0, report))


def _data(gen, first, last, file, offset, averages, report=None):
    return gen._generate_range(first, last, file, offset, averages, report)


# --- local worker processes ------------------------------------------------------------------

_worker = {}


def _worker_init(build, counter):
    # the parent stops the workers; Ctrl-C in a terminal reaches them too and is theirs to ignore
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    signal.signal(signal.SIGTERM, signal.SIG_DFL)
    _worker["generator"] = _check_generator(build())
    _worker["counter"] = counter


def _worker_report():
    counter = _worker["counter"]
    last = [0]
    def report(done, total):
        with counter.get_lock():
            counter.value += done - last[0]
        last[0] = done
    return report


def _worker_task(task):
    kind, first, last = task[:3]
    gen = _worker["generator"]
    if kind == "stage":
        return _stage(gen, first, last, task[3], _worker_report())
    return _data(gen, first, last, task[3], task[4], task[5], _worker_report())


class _Processes:
    def __init__(self, build, workers):
        import multiprocessing as mp
        methods = mp.get_all_start_methods()
        ctx = mp.get_context("fork" if "fork" in methods else methods[0])
        self.counter = ctx.Value("q", 0)
        self.pool = ctx.Pool(workers, initializer=_worker_init, initargs=(build, self.counter))
        self.local = True

    def run(self, tasks, each, tick):
        import multiprocessing as mp
        self.counter.value = 0
        results = self.pool.imap(_worker_task, tasks)
        for _ in tasks:
            while True:
                try:
                    result = results.next(timeout=0.1)
                    break
                except mp.TimeoutError:
                    tick(self.counter.value)
            each(result)
            tick(self.counter.value)

    def close(self, failed):
        if failed:
            self.pool.terminate()
        else:
            self.pool.close()
        self.pool.join()


class _Inline:
    """The ranges one after the other in this process (workers=1)."""
    def __init__(self, gen):
        self.gen = gen
        self.done = 0
        self.local = True

    def run(self, tasks, each, tick):
        self.done = 0
        for task in tasks:
            kind, first, last = task[:3]
            base = self.done
            def report(done, total):
                tick(base + done)
            if kind == "stage":
                result = _stage(self.gen, first, last, task[3], report)
            else:
                result = _data(self.gen, first, last, task[3], task[4], task[5], report)
            self.done = base + (last - first)
            each(result)
            tick(self.done)

    def close(self, failed):
        pass


# --- Dask --------------------------------------------------------------------------------------

def _dask_task(build, kind, first, last, averages, host, file, offset):
    """Runs on a Dask worker. On the client's machine the range goes straight to its place in
    the client's file; elsewhere its bytes come back with its result."""
    gen = _check_generator(build())
    if _WRITE_IN_PLACE and host == socket.gethostname() and os.path.exists(file):
        if kind == "stage":
            return _stage(gen, first, last, file), None
        return _data(gen, first, last, file, offset, averages), None
    fd, name = tempfile.mkstemp(prefix="kestrova_range_")
    try:
        if kind == "stage":
            result = _stage(gen, first, last, name)
        else:
            result = _data(gen, first, last, name, 0, averages)
        with os.fdopen(os.dup(fd), "rb") as f:
            return result, f.read()
    finally:
        os.close(fd)
        os.unlink(name)


class _Dask:
    def __init__(self, build, client, workers):
        from distributed import Client, LocalCluster
        self.build = build
        self.owned = []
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

    def run(self, tasks, each, tick):
        pending, done = [], 0
        it = iter(tasks)
        def submit():
            task = next(it, None)
            if task is not None:
                kind, first, last = task[:3]
                averages, offset = (task[5], task[4]) if kind == "data" else ([], 0)
                pending.append((task, self.client.submit(
                    _dask_task, self.build, kind, first, last, averages, socket.gethostname(),
                    task[3], offset, pure=False)))
        for _ in range(self.window):
            submit()
        while pending:
            task, future = pending.pop(0)
            submit()
            # polled: waiting in result() would hold off Ctrl-C until the range is done
            while not future.done():
                time.sleep(0.02)
            each((task, future.result()))
            done += task[2] - task[1]
            tick(done)

    def close(self, failed):
        for thing in self.owned:
            thing.close()


# --- the run -----------------------------------------------------------------------------------

def generate(build, path, workers=1, client=None, progress=None, ranges=None):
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
        raise ValueError("workers must be at least 1, not %d" % workers)
    path = os.fspath(path)
    gen = _check_generator(build())
    with _terminable(), _progress(progress) as report:
        run = _k._ranged_file_run(gen, path)
        executor = None
        failed = True
        staging = None
        try:
            S = run.scenarios()
            if ranges is None:
                ranges = max(4 * workers if (workers > 1 or client is not None) else 1,
                             -(-S * run.scenario_bytes() // _RANGE_BYTES))
            pieces = split(S, ranges)
            passes = 2 if run.moment_matching() else 1
            total = passes * S
            last = [-1]
            def tick(done):
                if report is not None and done != last[0]:
                    last[0] = done
                    report(done, total)

            if client is not None:
                executor = _Dask(build, client, workers)
            elif workers > 1:
                executor = _Processes(build, workers)
            else:
                executor = _Inline(gen)

            averages = []
            if run.moment_matching():
                staging = tempfile.mkdtemp(prefix="kestrova_stage_")
                files = {}
                tasks = []
                for i, (first, last_) in enumerate(pieces):
                    name = os.path.join(staging, "%06d" % i)
                    open(name, "wb").close()
                    files[first] = name
                    tasks.append(("stage", first, last_, name))
                def add_records(result):
                    if executor.local:
                        sizes = result
                        task = tasks[add_records.i]
                    else:
                        task, (sizes, data) = result
                        if data is not None:
                            with open(files[task[1]], "wb") as f:
                                f.write(data)
                    add_records.i += 1
                    run.add_records(task[1], task[2], files[task[1]], 0, sizes)
                    os.unlink(files[task[1]])
                add_records.i = 0
                executor.run(tasks, add_records, tick)
                averages = [list(a) for a in run.record_averages()]
                offset_done = S
            else:
                offset_done = 0

            partial = run.partial_name()
            base, step = run.data_offset(), run.scenario_bytes()
            tasks = [("data", first, last_, partial, base + first * step, averages)
                     for first, last_ in pieces]
            fd = None if executor.local else os.open(partial, os.O_WRONLY)
            try:
                def add_range(result):
                    if executor.local:
                        task = tasks[add_range.i]
                        crc = result
                    else:
                        task, (crc, data) = result
                        if data is not None:
                            os.pwrite(fd, data, task[4])
                    add_range.i += 1
                    run.add_range(task[1], task[2], crc)
                add_range.i = 0
                executor.run(tasks, add_range, lambda done: tick(offset_done + done))
            finally:
                if fd is not None:
                    os.close(fd)
            run.commit()
            failed = False
        finally:
            if executor is not None:
                executor.close(failed)
            # dropping the run removes its partial file at once, not when the traceback goes
            run = None
            if staging is not None:
                for name in os.listdir(staging):
                    os.unlink(os.path.join(staging, name))
                os.rmdir(staging)
    return gen
