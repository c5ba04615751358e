"""Scenario result files as CSV or Parquet tables for downstream systems.

    kestrova.export.export("run.npz", "run.csv", columns=["hw"], layout="long")

Layouts: ``wide``, one row per (scenario, grid date) with a field per column; ``long``, one row
per (scenario, grid date, column) with its value. Every row carries the scenario number, the
grid date (ISO) and the grid time (years). The file is read in blocks of scenarios mapped one
at a time, so memory stays flat whatever the number of scenarios; the table is written under a
hidden temporary name beside the target and renamed over it only when complete, so that an
error or Ctrl-C leaves no partial output. CSV values are written in the shortest form that
reads back to the same double; Parquet needs pyarrow (``pip install kestrova[parquet]``).
"""
from __future__ import annotations

import contextlib
import datetime
import os
import tempfile
from collections.abc import Callable, Iterator, Sequence
from dataclasses import dataclass
from typing import Any, BinaryIO

import numpy as np

__all__ = ["ExportError", "Selection", "export", "select"]

#: values per block: CSV text takes some 30 bytes a value while it is formatted, a Parquet row
#: group some 8 bytes a value (and wants to be large)
_CSV_BLOCK_VALUES = 1 << 17
_PARQUET_BLOCK_VALUES = 1 << 18


class ExportError(ValueError):
    """A selection or target that cannot be exported; the message says which."""


@dataclass
class Selection:
    """What is exported: scenario range [first, last), column indexes and grid-point indexes."""
    first: int
    last: int
    columns: list[int]
    points: list[int]


def _parse_range(text: str) -> tuple[str, str]:
    a, _, b = text.partition(":")
    return a.strip(), b.strip()


def select(reader: Any, columns: Sequence[str] | None = None,
           dates: Sequence[str] | None = None, times: Sequence[str | float] | None = None,
           scenarios: str | tuple[int, int] | None = None) -> Selection:
    """The scenarios, columns and grid points to export.

    columns: names (any case), default all; dates: ISO grid dates or ranges "A:B" (inclusive,
    either end may be left open); times: grid times in years or ranges "A:B"; scenarios: "A:B"
    (from A to before B, either end may be left open) or a pair. Dates and times name grid
    points: a value that is not one fails naming the nearest."""
    names = [str(n) for n in reader.assetNames()]
    upper = [n.strip().upper() for n in names]
    if columns:
        picked = []
        for c in columns:
            key = c.strip().upper()
            if key not in upper:
                raise ExportError(f"no column {c!r}; columns: {', '.join(names)}")
            picked.append(upper.index(key))
    else:
        picked = list(range(len(names)))
    grid_times = np.asarray(reader.gridTimes(), "f8")
    grid_dates = reader.gridDates()
    if dates and times:
        raise ExportError("give dates or times, not both")
    if dates:
        points = _points(dates, [str(d) for d in grid_dates], _iso, "date")
    elif times:
        points = _points([str(t) for t in times], list(grid_times), _time, "time")
    else:
        points = list(range(len(grid_times)))
    total = int(reader.simulNum())
    if scenarios is None:
        first, last = 0, total
    else:
        if isinstance(scenarios, str):
            a, b = _parse_range(scenarios)
            try:
                first = int(a) if a else 0
                last = int(b) if b else total
            except ValueError:
                raise ExportError(f"scenarios {scenarios!r}: give A:B, two scenario numbers"
                                  ) from None
        else:
            first, last = (int(x) for x in scenarios)
        if not 0 <= first < last <= total:
            raise ExportError(f"scenarios {first}:{last} outside the file's 0:{total}")
    return Selection(first, last, picked, points)


def _iso(text: str) -> str:
    try:
        return datetime.date.fromisoformat(text.strip()).isoformat()
    except ValueError:
        raise ExportError(f"date {text!r} is not an ISO date (yyyy-mm-dd)") from None


def _time(text: str) -> float:
    try:
        return float(text)
    except ValueError:
        raise ExportError(f"time {text!r} is not a number of years") from None


def _points(items: Sequence[str], grid: list[Any], parse: Callable[[str], Any],
            what: str) -> list[int]:
    """Grid indexes of values and inclusive ranges "A:B" of values."""
    out: list[int] = []
    for item in items:
        for part in str(item).split(","):
            part = part.strip()
            if not part:
                continue
            if ":" in part:
                a, b = _parse_range(part)
                lo = parse(a) if a else grid[0]
                hi = parse(b) if b else grid[-1]
                found = [i for i, g in enumerate(grid) if lo <= g <= hi]
                if not found:
                    raise ExportError(f"no grid {what} in {part}")
                out.extend(found)
                continue
            value = parse(part)
            match = [i for i, g in enumerate(grid) if _same(g, value)]
            if not match:
                nearest = min(range(len(grid)), key=lambda i: _distance(grid[i], value))
                raise ExportError(f"{what} {part} is not on the grid; nearest: {grid[nearest]}")
            out.append(match[0])
    return sorted(set(out))


def _same(a: Any, b: Any) -> bool:
    if isinstance(a, str):
        return bool(a == b)
    return abs(float(a) - float(b)) <= 1e-9 * max(1.0, abs(float(b)))


def _distance(a: Any, b: Any) -> float:
    if isinstance(a, str):
        return abs((datetime.date.fromisoformat(a) - datetime.date.fromisoformat(b)).days)
    return abs(float(a) - float(b))


def _block_scenarios(sel: Selection, values: int) -> int:
    return max(1, values // max(1, len(sel.columns) * len(sel.points)))


def _blocks(reader: Any, sel: Selection, values: int) -> Iterator[tuple[int, np.ndarray]]:
    """(first scenario, values of shape (scenarios, columns, points)) block by block, read
    with pread from the reader's own descriptor: nothing of the file stays mapped, so the
    memory is one block's whatever the file's size."""
    offset = int(reader.dataOffset())
    if offset < 0:
        raise ExportError(f"result file {reader.filename()} has no data entry")
    S, C, T = int(reader.simulNum()), int(reader.assetNum()), int(reader.timegridNum())
    fd = reader.fileDescriptor()
    step = _block_scenarios(sel, values)
    cols = np.asarray(sel.columns)
    pts = np.asarray(sel.points)
    everything = len(sel.columns) == C and len(sel.points) == T and \
        sel.columns == sorted(sel.columns)
    fortran = bool(reader.dataFortranOrder())
    for s in range(sel.first, sel.last, step):
        n = min(s + step, sel.last) - s
        if fortran:
            # scenarios vary fastest: each (column, point) holds a run of the block's scenarios
            out = np.empty((n, len(pts), len(cols)))
            for j, c in enumerate(sel.columns):
                for i, t in enumerate(sel.points):
                    at = offset + 8 * (s + S * (c + C * t))
                    out[:, j, i] = np.frombuffer(_pread(fd, 8 * n, at), "<f8")
            yield s, out
            continue
        raw = np.frombuffer(_pread(fd, 8 * n * C * T, offset + 8 * s * C * T), "<f8")
        block = raw.reshape(n, C, T)
        yield s, block if everything else block[:, cols][:, :, pts]


def _pread(fd: int, size: int, at: int) -> bytes:
    data = os.pread(fd, size, at)
    while len(data) < size:
        more = os.pread(fd, size - len(data), at + len(data))
        if not more:
            raise ExportError("the result file ends inside its paths")
        data += more
    return data


@contextlib.contextmanager
def _staged(target: str) -> Iterator[BinaryIO]:
    """A hidden file beside the target, renamed over it on success and removed otherwise
    (Ctrl-C included)."""
    directory = os.path.dirname(os.path.abspath(target))
    if os.path.isdir(target):
        raise ExportError(f"{target} is a directory")
    if not os.path.isdir(directory):
        raise ExportError(f"no directory {directory}")
    fd, partial = tempfile.mkstemp(prefix="." + os.path.basename(target) + ".partial_",
                                   dir=directory)
    try:
        with os.fdopen(fd, "wb") as f:
            yield f
        # mkstemp's file is private; the table gets the permissions of any new file
        mask = os.umask(0)
        os.umask(mask)
        os.chmod(partial, 0o666 & ~mask)
        os.replace(partial, target)
    except BaseException:
        with contextlib.suppress(OSError):
            os.unlink(partial)
        raise


def _format_of(target: str, fmt: str | None) -> str:
    if fmt:
        fmt = fmt.lower()
    else:
        ext = os.path.splitext(target)[1].lower()
        fmt = {".csv": "csv", ".parquet": "parquet", ".pq": "parquet"}.get(ext, "")
    if fmt not in ("csv", "parquet"):
        raise ExportError(f"cannot tell the format of {target}: name a .csv or .parquet file")
    return fmt


def export(path: str | os.PathLike[str], to: str | os.PathLike[str],
           columns: Sequence[str] | None = None, dates: Sequence[str] | None = None,
           times: Sequence[str | float] | None = None,
           scenarios: str | tuple[int, int] | None = None, layout: str = "wide",
           fmt: str | None = None,
           progress: Callable[[int, int], Any] | None = None) -> int:
    """Writes the selected paths of the result file `path` to `to` (CSV or Parquet, by its
    extension or `fmt`) in the `layout` "wide" or "long"; returns the number of rows.
    Selection as for `select`. progress(done, total) is called after each block of
    scenarios."""
    import kestrova
    if layout not in ("wide", "long"):
        raise ExportError(f"unknown layout {layout!r}; available - wide, long")
    target = os.fspath(to)
    kind = _format_of(target, fmt)
    if kind == "parquet":
        try:
            import pyarrow  # noqa: F401
        except ImportError:
            raise ExportError("Parquet needs pyarrow: pip install kestrova[parquet]") from None
    reader = kestrova.core_ScenarioResult(os.fspath(path))
    sel = select(reader, columns, dates, times, scenarios)
    names = [str(n) for n in reader.assetNames()]
    dates_all = [str(d) for d in reader.gridDates()]
    times_all = [float(t) for t in reader.gridTimes()]
    point_dates = [dates_all[i] for i in sel.points]
    point_times = [times_all[i] for i in sel.points]
    col_names = [names[c] for c in sel.columns]
    writer = _write_csv if kind == "csv" else _write_parquet
    with _staged(target) as f:
        return writer(f, reader, sel, layout, col_names, point_dates, point_times, progress)


def _write_csv(f: BinaryIO, reader: Any, sel: Selection, layout: str, col_names: list[str],
               point_dates: list[str], point_times: list[float],
               progress: Callable[[int, int], Any] | None) -> int:
    T, C = len(sel.points), len(sel.columns)
    quoted = [_csv_field(n) for n in col_names]
    # one %-template for all rows of a scenario: the scenario number, then the values
    def esc(text: str) -> str:
        return text.replace("%", "%%")

    if layout == "wide":
        f.write(("scenario,date,time," + ",".join(quoted) + "\n").encode())
        lines = [f"%d,{d},{t!r}," + ",".join(["%r"] * C) for d, t in zip(point_dates,
                                                                          point_times)]
        per_row = C
    else:
        f.write(b"scenario,date,time,column,value\n")
        lines = [f"%d,{d},{t!r},{esc(q)},%r" for d, t in zip(point_dates, point_times)
                 for q in quoted]
        per_row = 1
    template = "\n".join(lines) + "\n"
    rows_per_scenario = len(lines)
    written = 0
    done = 0
    total = sel.last - sel.first
    for s, block in _blocks(reader, sel, _CSV_BLOCK_VALUES):
        values = block.transpose(0, 2, 1).reshape(block.shape[0], T * C).tolist()
        out = []
        for k, row in enumerate(values):
            n = s + k
            args: list[Any] = []
            for r in range(rows_per_scenario):
                args.append(n)
                args.extend(row[r * per_row:(r + 1) * per_row])
            out.append(template % tuple(args))
        f.write("".join(out).encode())
        written += rows_per_scenario * len(values)
        done += len(values)
        if progress is not None:
            progress(done, total)
    return written


def _csv_field(name: str) -> str:
    if any(ch in name for ch in ',"\n\r') or name != name.strip():
        return '"' + name.replace('"', '""') + '"'
    return name


def _write_parquet(f: BinaryIO, reader: Any, sel: Selection, layout: str,
                   col_names: list[str], point_dates: list[str], point_times: list[float],
                   progress: Callable[[int, int], Any] | None) -> int:
    import pyarrow as pa
    import pyarrow.parquet as pq
    T, C = len(sel.points), len(sel.columns)
    days = np.array(point_dates, dtype="datetime64[D]")
    times = np.array(point_times, "f8")
    if layout == "wide":
        fields = [("scenario", pa.int64()), ("date", pa.date32()), ("time", pa.float64())]
        fields += [(n, pa.float64()) for n in col_names]
    else:
        fields = [("scenario", pa.int64()), ("date", pa.date32()), ("time", pa.float64()),
                  ("column", pa.dictionary(pa.int32(), pa.string())), ("value", pa.float64())]
    schema = pa.schema(fields)
    names_array = pa.array(col_names, pa.string())
    # the date, time and column fields of a whole block, sliced for a shorter last one
    most = _block_scenarios(sel, _PARQUET_BLOCK_VALUES)
    repeat = C if layout == "long" else 1
    block_days = pa.array(np.repeat(np.tile(days, most), repeat))
    block_times = pa.array(np.repeat(np.tile(times, most), repeat))
    block_names = pa.DictionaryArray.from_arrays(
        pa.array(np.tile(np.arange(C, dtype="i4"), most * T)), names_array)
    written = 0
    done = 0
    total = sel.last - sel.first
    # random doubles never fit a dictionary: trying one for each page only costs time
    with pq.ParquetWriter(f, schema, use_dictionary=["date", "time", "column"]) as w:
        for s, block in _blocks(reader, sel, _PARQUET_BLOCK_VALUES):
            n = block.shape[0]
            rows = n * T * repeat
            scen = pa.array(np.repeat(np.arange(s, s + n, dtype="i8"), T * repeat))
            arrays = [scen, block_days.slice(0, rows), block_times.slice(0, rows)]
            if layout == "wide":
                arrays += [pa.array(np.ascontiguousarray(block[:, c, :]).reshape(-1))
                           for c in range(C)]
            else:
                arrays += [block_names.slice(0, rows),
                           pa.array(np.ascontiguousarray(block.transpose(0, 2, 1)).reshape(-1))]
            table = pa.Table.from_arrays(arrays, schema=schema)
            w.write_table(table)
            written += rows
            done += n
            if progress is not None:
                progress(done, total)
    return written
