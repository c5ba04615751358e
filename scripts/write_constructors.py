"""Writes the keyword table of the wrapped constructors (kestrova/_constructors.py).

For every class of SWIG's proxy module, the argument names of each constructor form and the
defaults of those that have one, read from the wrappers' signature lines (swigdoc.py). A
default is kept as written, for the signatures, with what it is in Python: a number, text or
truth value, or None for an empty shared pointer; a module constant or a class built with no
argument, both by name; or nothing, where the C++ expression has no Python counterpart (the
argument can then be left out only with everything after it).

Usage: python write_constructors.py PROXY.py OUTPUT.py   (with _kestrova on PYTHONPATH)
"""

from __future__ import annotations

import ast
import importlib.util
import pprint
import sys
from types import ModuleType
from typing import Any

from swigdoc import signatures


def load_proxy(path: str) -> ModuleType:
    """SWIG's proxy module on its own, without the package around it."""
    found = importlib.util.spec_from_file_location("kestrova_proxy", path)
    assert found is not None and found.loader is not None, path
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def default_kind(text: str, namespace: dict[str, Any]) -> tuple[str, Any]:
    """What the default written `text` is in Python (see the module's docstring)."""
    if text in ("true", "false"):
        return ("value", text == "true")
    try:
        value = ast.literal_eval(text)
    except (ValueError, SyntaxError):
        pass
    else:
        if isinstance(value, (bool, int, float, str)):
            return ("value", value)
    if text.isidentifier() and text in namespace:
        return ("constant", text)
    # an empty shared pointer (an optional model, say) is None
    if text.replace(" ", "").endswith(">()") and "shared_ptr<" in text:
        return ("value", None)
    call = text.endswith("()")
    # QuantLib::Compounded is the module constant Compounded, QuantLib::Date() a new Date,
    # Thirty360::BondBasis the constant Thirty360_BondBasis.
    parts = (text[:-2] if call else text).replace(" ", "").split("::")
    for name in (parts[-1], "_".join(parts[-2:])):
        if not name.isidentifier() or name not in namespace:
            continue
        if call and isinstance(namespace[name], type):
            return ("new", name)
        if not call and isinstance(namespace[name], (int, float)):
            return ("constant", name)
    return ("none", "")


def constructors(proxy: ModuleType) -> dict[str, list[tuple[tuple[str, ...], dict[str, Any]]]]:
    # the package's names: the proxy's and the class enumerators (Thirty360_BondBasis)
    extension = vars(proxy)["_kestrova"]
    namespace = {n: getattr(extension, n) for n in dir(extension) if "_" in n}
    namespace = {n: v for n, v in namespace.items() if type(v) is int}
    namespace.update(vars(proxy))
    table = {}
    for name, cls in sorted(namespace.items()):
        if not isinstance(cls, type) or cls.__module__ != proxy.__name__:
            continue
        init = cls.__dict__.get("__init__")
        forms = []
        for sig in signatures(getattr(init, "__doc__", None), "__init__", name):
            params = sig.params[1:]
            defaults = {
                p.name: (p.default, default_kind(p.default, namespace)) for p in params if p.default
            }
            forms.append((tuple(p.name for p in params), defaults))
        if forms:
            table[name] = forms
    return table


def write(proxy_path: str, output: str) -> None:
    table = constructors(load_proxy(proxy_path))
    text = (
        '"""Argument names and defaults of the wrapped constructors, by class (written by\n'
        "scripts/write_constructors.py from the wrappers' signatures; see kestrova._keywords)."
        '"""\n'
        "\n"
        "from kestrova._keywords import Form\n"
        "\n"
        "CONSTRUCTORS: dict[str, list[Form]] = "
        + pprint.pformat(table, width=100, sort_dicts=True)
        + "\n"
    )
    with open(output, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    write(sys.argv[1], sys.argv[2])
