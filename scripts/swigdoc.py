"""The signature lines SWIG writes at the head of every wrapper's docstring.

With autodoc, each wrapper's docstring starts with one line per overload,
"name(Type self, Type arg, Type arg=default) -> Result" (a constructor's lines end with
"-> ClassName", one of them named after the C++ constructor). The build reads them for the
constructors' keyword table (write_constructors.py) and for the type stub (write_stub.py).
"""

from __future__ import annotations

from dataclasses import dataclass


@dataclass(frozen=True)
class Param:
    """One declared argument: its name, its C++ type and its default as written ("" if none)."""

    name: str
    ctype: str
    default: str


@dataclass(frozen=True)
class Signature:
    """One overload: its arguments (self included, for methods) and its C++ result type."""

    params: tuple[Param, ...]
    result: str


def split_arguments(text: str) -> list[str]:
    """The comma-separated parts of an argument list, commas inside <>, () and [] kept."""
    parts, depth, current = [], 0, ""
    for ch in text:
        if ch in "<([":
            depth += 1
        elif ch in ">)]":
            depth -= 1
        if ch == "," and depth == 0:
            parts.append(current.strip())
            current = ""
        else:
            current += ch
    if current.strip():
        parts.append(current.strip())
    return parts


def _closing(line: str, start: int) -> int | None:
    depth = 0
    for i, ch in enumerate(line[start:], start):
        if ch == "(":
            depth += 1
        elif ch == ")":
            depth -= 1
            if depth == 0:
                return i
    return None


def _param(text: str) -> Param | None:
    decl, _, default = text.partition("=")
    words = decl.replace("&", " & ").replace("*", " * ").split()
    if not words:
        return None
    return Param(words[-1], " ".join(words[:-1]), default.strip())


def _is_cpp_type(text: str) -> bool:
    # A result SWIG writes is a C++ or proxy type; a hand-written line that looks like a
    # signature ("dates() -> tuple of Date: the exercise dates.") says more than a type.
    return bool(text) and ": " not in text and " of " not in text and not text.endswith(".")


def signatures(doc: str | None, name: str, cls_name: str | None = None) -> list[Signature]:
    """The overloads of wrapper `name` listed at the head of its docstring (the hand-written
    text after them is not read). For "__init__", the lines returning cls_name, each with a
    first parameter "self"."""
    out = []
    for raw in (doc or "").strip().splitlines():
        line = raw.strip()
        start = line.find("(")
        end = _closing(line, start) if start > 0 else None
        if end is None or not line[:start].isidentifier():
            break
        params = [p for p in map(_param, split_arguments(line[start + 1 : end])) if p]
        rest = line[end + 1 :].strip()
        if rest and not rest.startswith("->"):
            break
        result = rest[2:].strip()
        if any(not p.ctype for p in params) or (rest and not _is_cpp_type(result)):
            break
        if name == "__init__":
            if result != cls_name:
                continue
            if not params or params[0].name != "self":
                params.insert(0, Param("self", "", ""))
        elif line[:start] != name:
            continue
        out.append(Signature(tuple(params), result))
    return out
