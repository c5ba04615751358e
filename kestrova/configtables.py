"""Checking of TOML tables: each table is read through a `Table`, which names the file, the
line, the table and the key in every error it raises. tomllib gives no positions of keys, so
`KeyLines` scans the text for table headers and key lines; arrays of tables ([[models]])
count their entries."""
from __future__ import annotations

import datetime
import math
import re
from typing import Any

__all__ = ["ConfigError", "Context", "KeyLines", "Table", "type_name"]


class ConfigError(ValueError):
    """A mistake in a run configuration; the message names the file, line, table and key."""


_HEADER = re.compile(r"^\s*(\[\[?)\s*([^\]]+?)\s*\]\]?\s*(#.*)?$")
_KEY = re.compile(r'^\s*("[^"]*"|\'[^\']*\'|[A-Za-z0-9_.-]+)\s*=')


class KeyLines:
    def __init__(self, text: str) -> None:
        self.tables: dict[tuple[str, int], int] = {}
        self.keys: dict[tuple[str, int, str], int] = {}
        counts: dict[str, int] = {}
        table, index = "", 0
        depth = 0  # open brackets of a multi-line value: no key starts inside one
        for number, line in enumerate(text.splitlines(), start=1):
            stripped = _strip_comment(line)
            if depth == 0:
                h = _HEADER.match(line)
                if h:
                    table = _unquote_dotted(h.group(2))
                    if h.group(1) == "[[":
                        index = counts.get(table, -1) + 1
                        counts[table] = index
                    else:
                        index = 0
                    self.tables.setdefault((table, index), number)
                    continue
                m = _KEY.match(line)
                if m:
                    key = _unquote_dotted(m.group(1))
                    self.keys.setdefault((table, index, key), number)
            depth += stripped.count("[") + stripped.count("{")
            depth -= stripped.count("]") + stripped.count("}")
            depth = max(depth, 0)

    def find(self, table: str, index: int, key: str | None) -> int | None:
        if key is not None:
            line = self.keys.get((table, index, key))
            if line is not None:
                return line
            # a key of a sub-table written inline (curves.krw.bootstrap = {...})
            if "." in table:
                parent, last = table.rsplit(".", 1)
                line = self.keys.get((parent, index, last))
                if line is not None:
                    return line
        line = self.tables.get((table, index))
        if line is None and "." in table:
            parent, last = table.rsplit(".", 1)
            line = self.keys.get((parent, index, last))
        return line


def _strip_comment(line: str) -> str:
    out, quote = [], ""
    for ch in line:
        if quote:
            if ch == quote:
                quote = ""
            continue
        if ch in "\"'":
            quote = ch
            continue
        if ch == "#":
            break
        out.append(ch)
    return "".join(out)


def _unquote_dotted(text: str) -> str:
    parts = [p.strip().strip("\"'") for p in re.split(r"\.(?=(?:[^\"]*\"[^\"]*\")*[^\"]*$)", text)]
    return ".".join(parts)


class Context:
    def __init__(self, source: str, lines: KeyLines | None) -> None:
        self.source = source
        self.lines = lines

    def fail(self, table: str, index: int, key: str | None, what: str,
             label: str | None = None) -> ConfigError:
        where = self.source
        line = self.lines.find(table, index, key) if self.lines else None
        if line is not None:
            where += f", line {line}"
        name = f"[[{table}]] #{index + 1}" if label is not None else f"[{table}]"
        if label:
            name += f" ({label})"
        keytext = f", key {key!r}" if key is not None else ""
        return ConfigError(f"{where}: {name}{keytext}: {what}")


NUMBER = (int, float)


def type_name(value: Any) -> str:
    if isinstance(value, bool):
        return "a boolean"
    if isinstance(value, int):
        return "an integer"
    if isinstance(value, float):
        return "a number"
    if isinstance(value, str):
        return "a text"
    if isinstance(value, list):
        return "an array"
    if isinstance(value, dict):
        return "a table"
    if isinstance(value, (datetime.date, datetime.datetime)):
        return "a date"
    return type(value).__name__


class Table:
    def __init__(self, ctx: Context, table: str, data: Any, index: int = 0,
                 array: bool = False) -> None:
        self.ctx, self.table, self.index, self.array = ctx, table, index, array
        self.label: str | None = None
        if not isinstance(data, dict):
            raise ctx.fail(table, index, None, f"must be a table, not {type_name(data)}")
        self.data: dict[str, Any] = data

    def fail(self, key: str | None, what: str) -> ConfigError:
        label = (self.label or "") if self.array else None
        return self.ctx.fail(self.table, self.index, key, what, label)

    def allow(self, *keys: str) -> None:
        for key in self.data:
            if key not in keys:
                raise self.fail(key, "unknown key; accepted: {}".format(", ".join(keys)))

    def has(self, key: str) -> bool:
        return key in self.data

    def _get(self, key: str, required: bool) -> Any:
        if key not in self.data:
            if required:
                raise self.fail(key, "missing")
            return None
        return self.data[key]

    def text(self, key: str, default: str | None = None, required: bool = False,
             choices: tuple[str, ...] | None = None) -> str:
        v = self._get(key, required)
        if v is None:
            return default  # type: ignore[return-value]
        if not isinstance(v, str):
            raise self.fail(key, f"must be a text, not {type_name(v)}")
        if choices is not None and v.strip().lower() not in choices:
            raise self.fail(key, "unknown value {!r}; available - {}".format(v, ", ".join(choices)))
        return v

    def integer(self, key: str, default: int | None = None, required: bool = False,
                minimum: int | None = None) -> int:
        v = self._get(key, required)
        if v is None:
            return default  # type: ignore[return-value]
        if isinstance(v, bool) or not isinstance(v, int):
            raise self.fail(key, f"must be an integer, not {type_name(v)}")
        if minimum is not None and v < minimum:
            raise self.fail(key, f"must be at least {minimum}, not {v}")
        return v

    def number(self, key: str, default: float | None = None, required: bool = False) -> float:
        v = self._get(key, required)
        if v is None:
            return default  # type: ignore[return-value]
        if isinstance(v, bool) or not isinstance(v, NUMBER):
            raise self.fail(key, f"must be a number, not {type_name(v)}")
        if not math.isfinite(v):
            raise self.fail(key, f"must be a finite number, not {v!r}")
        return float(v)

    def boolean(self, key: str, default: bool = False) -> bool:
        v = self._get(key, False)
        if v is None:
            return default
        if not isinstance(v, bool):
            raise self.fail(key, f"must be true or false, not {type_name(v)}")
        return v

    def numbers(self, key: str, required: bool = False) -> list[float] | None:
        v = self._get(key, required)
        if v is None:
            return None
        if not isinstance(v, list) or not v or not all(
                isinstance(x, NUMBER) and not isinstance(x, bool) for x in v):
            raise self.fail(key, "must be a non-empty array of numbers")
        return [float(x) for x in v]

    def texts(self, key: str, required: bool = False) -> list[str] | None:
        v = self._get(key, required)
        if v is None:
            return None
        if not isinstance(v, list) or not v or not all(isinstance(x, str) for x in v):
            raise self.fail(key, "must be a non-empty array of texts")
        return list(v)

    def matrix(self, key: str, required: bool = False) -> list[list[float]] | None:
        v = self._get(key, required)
        if v is None:
            return None
        ok = isinstance(v, list) and v and all(
            isinstance(row, list) and len(row) == len(v[0]) and row and all(
                isinstance(x, NUMBER) and not isinstance(x, bool) for x in row) for row in v)
        if not ok:
            raise self.fail(key, "must be an array of equal-length arrays of numbers")
        return [[float(x) for x in row] for row in v]

    def number_or_text(self, key: str, required: bool = False) -> float | str | None:
        v = self._get(key, required)
        if v is None:
            return None
        if isinstance(v, str):
            return v
        if isinstance(v, bool) or not isinstance(v, NUMBER):
            raise self.fail(key, f"must be a number or a name, not {type_name(v)}")
        return float(v)

    def parameter(self, key: str, required: bool = True) -> float | list[float] | None:
        """A model parameter: a number, or an array of piecewise values with `times`."""
        v = self._get(key, required)
        if v is None:
            return None
        if isinstance(v, list):
            return self.numbers(key)
        if isinstance(v, bool) or not isinstance(v, NUMBER):
            raise self.fail(key, f"must be a number or an array of numbers, not {type_name(v)}")
        return float(v)

    def sub(self, key: str) -> Table | None:
        v = self._get(key, False)
        if v is None:
            return None
        if not isinstance(v, dict):
            raise self.fail(key, f"must be a table, not {type_name(v)}")
        t = Table(self.ctx, self.table + "." + key, v, self.index, self.array)
        t.label = self.label
        return t

    def check(self, key: str, ok: bool, what: str) -> None:
        if not ok:
            raise self.fail(key, what)
