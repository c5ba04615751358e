"""Writes the type stub of the kestrova package from the built module.

Every wrapper's docstring begins with its signature lines ("name(Type self, Type arg=default)
-> Result", one per overload); the stub turns them into Python declarations, so the stub and
help() come from the same declarations in the interface files.

Usage: python write_stub.py OUTPUT.pyi   (with the built package on PYTHONPATH)
"""
import inspect
import keyword
import re
import sys

import kestrova

_SCALARS = {
    "bool": "bool",
    "double": "float", "float": "float", "Real": "float", "Time": "float", "Rate": "float",
    "Spread": "float", "Volatility": "float", "DiscountFactor": "float", "Decimal": "float",
    "Probability": "float",
    "int": "int", "long": "int", "unsigned int": "int", "size_t": "int", "Size": "int",
    "Integer": "int", "Natural": "int", "BigInteger": "int", "BigNatural": "int", "Year": "int",
    "Day": "int", "Hour": "int", "Minute": "int", "Second": "int", "Millisecond": "int",
    "Microsecond": "int", "long long": "int", "unsigned long long": "int",
    "std::string": "str", "string": "str", "char const *": "str", "void": "None",
    # enumerations are module integers
    "Month": "int", "Weekday": "int", "TimeUnit": "int", "Frequency": "int | str",
    "Compounding": "int | str", "BusinessDayConvention": "int", "VolatilityType": "int",
}


def _split(text):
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


def _python_type(cpp, names):
    t = cpp.replace("const", " ").replace("&", " ").replace("*", " ")
    t = re.sub(r"\s+", " ", t).strip()
    for prefix in ("QuantLib::", "scenariogenerator::", "QuantLibExt::", "std::"):
        t = t.replace(prefix, "")
    t = t.strip()
    if t in _SCALARS:
        return _SCALARS[t]
    if "::Type" in t or t.endswith("::Rule") or t.endswith("::Convention") or t.endswith(
            "::Market"):
        return "int"
    m = re.match(r"(?:boost::)?shared_ptr<\s*(.*)\s*>$", t)
    if m:
        inner = _python_type(m.group(1), names)
        return inner + " | None" if inner != "Any" else "Any"
    m = re.match(r"vector<\s*(.*?)\s*(?:,\s*allocator<.*>)?\s*>$", t)
    if m:
        return "Sequence[%s]" % _python_type(m.group(1), names)
    if t in names:
        return t
    return "Any"


def _signatures(doc, name, cls_name=None):
    """(params, result) per signature line of a wrapper's docstring. Constructor lines are
    those returning the class (SWIG names one of them after the C++ constructor)."""
    out = []
    for line in (doc or "").splitlines():
        line = line.strip()
        start = line.find("(")
        if start <= 0:
            continue
        if name == "__init__":
            if not line.endswith("-> " + (cls_name or "")):
                continue
        elif line[:start] != name:
            continue
        depth, end = 0, None
        for i, ch in enumerate(line[start:], start):
            if ch == "(":
                depth += 1
            elif ch == ")":
                depth -= 1
                if depth == 0:
                    end = i
                    break
        if end is None:
            continue
        params = []
        if name == "__init__" and not line[start + 1:end].split(",")[0].strip().endswith(
                "self"):
            params.append(("self", "", ""))
        for param in _split(line[start + 1:end]):
            decl, _, default = param.partition("=")
            words = decl.replace("&", " & ").replace("*", " * ").split()
            if not words:
                continue
            pname = words[-1]
            ptype = " ".join(words[:-1]) if len(words) > 1 else ""
            params.append((pname, ptype, default.strip()))
        result = line[end + 1:].strip()
        result = result[2:].strip() if result.startswith("->") else ""
        out.append((params, result))
    return out


def _param_text(params, names, is_method):
    shown = []
    for i, (pname, ptype, default) in enumerate(params):
        if is_method and i == 0:
            shown.append("self")
            continue
        if keyword.iskeyword(pname) or not pname.isidentifier():
            pname = pname + "_"
        text = "%s: %s" % (pname, _python_type(ptype, names))
        if default:
            text += " = ..."
        shown.append(text)
    return ", ".join(shown)


def _function_lines(name, obj, names, indent, is_method, cls_name=None):
    sigs = _signatures(getattr(obj, "__doc__", None), name, cls_name)
    lines = []
    if not sigs:
        try:
            sig = str(inspect.signature(obj))
        except (TypeError, ValueError):
            sig = "(self, *args: Any, **kwargs: Any)" if is_method else "(*args: Any, **kwargs: Any)"
        lines.append("%sdef %s%s: ..." % (indent, name, re.sub(r"=[^,)]*", "=...", sig)))
        return lines
    seen = set()
    unique = []
    for params, result in sigs:
        key = _param_text(params, names, is_method)
        if key not in seen:
            seen.add(key)
            unique.append((params, result))
    for params, result in unique:
        if len(unique) > 1:
            lines.append("%s@overload" % indent)
        returns = "None" if name == "__init__" else _python_type(result, names)
        lines.append("%sdef %s(%s) -> %s: ..." % (indent, name,
                                                  _param_text(params, names, is_method), returns))
    return lines


def write(path):
    names = {n for n, v in vars(kestrova).items() if isinstance(v, type)}
    out = ['"""Type stub of the kestrova package (generated by scripts/write_stub.py)."""',
           "from typing import Any, Sequence, overload", "", "__version__: str", ""]
    classes, functions, constants = [], [], []
    for name, value in sorted(vars(kestrova).items()):
        if name.startswith("_") and name != "__version__":
            continue
        if isinstance(value, type) and value.__module__ == kestrova.__name__:
            classes.append((name, value))
        elif callable(value) and getattr(value, "__module__", None) == kestrova.__name__:
            functions.append((name, value))
        elif isinstance(value, (int, float, str)) and name != "__version__":
            constants.append((name, type(value).__name__))
    # functions of the package's own Python modules, re-exported: their signatures are read
    # from the typed modules themselves
    for name, value in sorted(vars(kestrova).items()):
        module = getattr(value, "__module__", None) or ""
        if callable(value) and not name.startswith("_") and \
                module.startswith(kestrova.__name__ + "."):
            out.append("from %s import %s as %s" % (module, name, name))
    for name, kind in constants:
        out.append("%s: %s" % (name, kind))
    out.append("")
    for name, value in functions:
        out.extend(_function_lines(name, value, names, "", False))
    out.append("")
    # Bases before the classes that derive from them.
    ordered, placed = [], set()

    def place(cls_name, cls):
        if cls_name in placed:
            return
        for base in cls.__bases__:
            if base.__module__ == kestrova.__name__ and base.__name__ in dict(classes):
                place(base.__name__, base)
        placed.add(cls_name)
        ordered.append((cls_name, cls))

    for name, value in classes:
        place(name, value)
    for name, cls in ordered:
        bases = [b.__name__ for b in cls.__bases__
                 if b.__module__ == kestrova.__name__ and b.__name__ in placed]
        if cls.__name__ != name:   # an alias (core_MarketConvension = MarketConvension)
            out.append("%s = %s" % (name, cls.__name__))
            out.append("")
            continue
        out.append("class %s%s:" % (name, "(%s)" % ", ".join(bases) if bases else ""))
        body = []
        for attr, member in sorted(cls.__dict__.items()):
            if attr.startswith("_") and attr not in ("__init__", "__call__", "__len__",
                                                     "__getitem__", "__iter__", "__eq__",
                                                     "__lt__", "__add__", "__sub__"):
                continue
            if isinstance(member, staticmethod):
                body.append("    @staticmethod")
                body.extend(_function_lines(attr, member.__func__, names, "    ", False))
            elif isinstance(member, property):
                body.append("    %s: Any" % attr)
            elif inspect.isfunction(member) or inspect.isbuiltin(member):
                body.extend(_function_lines(attr, member, names, "    ", True, name))
            elif isinstance(member, int) and not isinstance(member, bool):
                body.append("    %s: int" % attr)
        out.extend(body or ["    ..."])
        out.append("")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    write(sys.argv[1])
