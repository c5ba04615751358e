"""The stub says what the package does: for every method and function that the README and
the guide (docs/*.md) call, the stub's return annotation holds of what the call returned.

Each documented block runs, on its own in an empty folder, under a profiler that records the
value every function of the package returns (the wrappers of the generated proxy and the
functions written in Python alike); each value is then checked against the annotation of
that function in the stub (kestrova/__init__.pyi)."""

from __future__ import annotations

import ast
import collections
import datetime
import importlib
import os
import pathlib
import re
import sys
import types
from typing import Any

import numpy as np
import pytest

import kestrova as k

_ROOT = pathlib.Path(__file__).resolve().parents[2]
_BLOCK = re.compile(r"^```python\n(.*?)^```", flags=re.M | re.S)
_PAGES = [_ROOT / "README.md", *sorted((_ROOT / "docs").glob("*.md"))]
_BLOCKS = [
    (f"{page.stem}:{i}", code)
    for page in _PAGES
    if page.exists()
    for i, code in enumerate(_BLOCK.findall(page.read_text(encoding="utf-8")))
]


def _stub_returns() -> dict[tuple[str, str], list[str]]:
    """(class or "", function) -> the return annotations of its declarations in the stub."""
    tree = ast.parse((pathlib.Path(k.__file__).parent / "__init__.pyi").read_text())
    out: dict[tuple[str, str], list[str]] = collections.defaultdict(list)
    for node in tree.body:
        owners = [("", node)] if isinstance(node, ast.FunctionDef) else []
        if isinstance(node, ast.ClassDef):
            owners = [(node.name, n) for n in node.body if isinstance(n, ast.FunctionDef)]
        for owner, function in owners:
            returns = function.returns
            out[(owner, function.name)].append(ast.unparse(returns) if returns else "Any")
    return out


def _functions() -> dict[types.CodeType, tuple[str, str]]:
    """The code of every function of the package, with the stub name it is declared under."""
    codes: dict[types.CodeType, tuple[str, str]] = {}
    for name, value in vars(k).items():
        if isinstance(value, type) and value.__module__ == "kestrova":
            for attr, member in vars(value).items():
                function = member.__func__ if isinstance(member, staticmethod) else member
                if isinstance(function, types.FunctionType):
                    codes.setdefault(function.__code__, (value.__name__, attr))
        elif isinstance(value, types.FunctionType):
            codes.setdefault(value.__code__, ("", name))
    return codes


_NAMESPACE: dict[str, Any] = {
    "datetime": datetime,
    "os": os,
    "np": np,
    "npt": types.SimpleNamespace(NDArray=np.ndarray),
    "Sequence": collections.abc.Sequence,
    "Iterator": collections.abc.Iterator,
    "Mapping": collections.abc.Mapping,
    "Callable": collections.abc.Callable,
    "None": None,
}


def _holds(annotation: ast.expr, value: object) -> bool:
    """Whether value is of the (stub) annotation: classes, unions, tuples, numpy arrays."""
    if isinstance(annotation, ast.BinOp) and isinstance(annotation.op, ast.BitOr):
        return _holds(annotation.left, value) or _holds(annotation.right, value)
    if isinstance(annotation, ast.Constant) and annotation.value is None:
        return value is None
    if isinstance(annotation, ast.Subscript):
        outer = ast.unparse(annotation.value)
        args = annotation.slice.elts if isinstance(annotation.slice, ast.Tuple) else [
            annotation.slice]
        if outer == "tuple":
            if not isinstance(value, tuple):
                return False
            if len(args) == 2 and isinstance(args[1], ast.Constant) and args[1].value is ...:
                return all(_holds(args[0], v) for v in value)
            return len(args) == len(value) and all(map(_holds, args, value))
        if outer == "list":
            return isinstance(value, list) and all(_holds(args[0], v) for v in value)
        if outer == "npt.NDArray":
            return isinstance(value, np.ndarray)
        return _holds(annotation.value, value)
    text = ast.unparse(annotation)
    if text == "Any":
        return True
    if text == "float":
        return isinstance(value, (float, int)) and not isinstance(value, bool)
    if text == "int":
        return isinstance(value, int) and not isinstance(value, bool)
    if text in ("bool", "str", "bytes", "slice"):
        return type(value).__name__ == text
    cls = getattr(k, text, None)
    if cls is None:  # a name the stub imports (datetime.date, pandas.DataFrame, ...)
        root, _, rest = text.partition(".")
        cls = _NAMESPACE.get(root) or importlib.import_module(root)
        for part in rest.split(".") if rest else []:
            cls = getattr(cls, part)
    return isinstance(value, cls)


def _run(code: str, tmp_path: pathlib.Path) -> dict[tuple[str, str], set[type]]:
    codes = _functions()
    returned: dict[tuple[str, str], list[object]] = collections.defaultdict(list)

    def profile(frame: types.FrameType, event: str, arg: object) -> None:
        if event == "return" and frame.f_code in codes:
            returned[codes[frame.f_code]].append(arg)

    sys.setprofile(profile)
    try:
        exec(compile(code, "<documented block>", "exec"), {"__name__": "__doc_block__"})
    finally:
        sys.setprofile(None)
    return returned  # type: ignore[return-value]


@pytest.mark.parametrize("code", [c for _, c in _BLOCKS], ids=[n for n, _ in _BLOCKS])
def test_stub_returns_what_documented_calls_return(code, tmp_path, monkeypatch):
    if "to_xarray" in code:
        pytest.importorskip("xarray")
        pytest.importorskip("pandas")
    if "import QuantLib" in code:
        pytest.importorskip("QuantLib")
    monkeypatch.chdir(tmp_path)
    stub = _stub_returns()
    wrong = []
    for (owner, name), values in _run(code, tmp_path).items():
        if name.startswith("__") and name != "__call__":
            continue
        annotations = stub.get((owner, name))
        assert annotations, f"{owner}.{name} is called in the documentation but not in the stub"
        parsed = [ast.parse(a, mode="eval").body for a in annotations]
        for value in values:
            if not any(_holds(a, value) for a in parsed):
                wrong.append(f"{owner}.{name} returned {type(value).__name__}: "
                             f"{value!r:.60} but the stub says {' or '.join(annotations)}")
                break
    assert wrong == []
