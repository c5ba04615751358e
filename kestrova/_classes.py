"""What every class of the package gets once all are defined: the package as its module, a
repr that says what the object is, and keyword arguments for its wrapped constructor."""

from __future__ import annotations

from collections.abc import Callable, Mapping, MutableMapping
from typing import Any

from kestrova import _keywords


def _proxy_repr(self: object) -> str:
    return "<kestrova.%s>" % type(self).__name__


def _guarded_repr(written: Callable[[Any], str]) -> Callable[[Any], str]:
    """A written repr that falls back to the plain one on an object that is not usable (one
    whose construction failed, for example)."""

    def __repr__(self: object) -> str:
        try:
            return written(self)
        except Exception:
            return _proxy_repr(self)

    return __repr__


def finish(
    namespace: MutableMapping[str, Any],
    package: str,
    swig_repr: Callable[[Any], str],
    constructors: Mapping[str, list[_keywords.Form]],
) -> None:
    """Finishes the classes of namespace (the package's): those of the generated proxy and of
    the package's modules become the package's own (kestrova.Date, as pickle and help show
    them); a class shows its nearest base's repr, and SWIG's placeholder only where none is
    written; constructors take keyword arguments."""
    classes = []
    for value in list(namespace.values()):
        if isinstance(value, type) and value.__module__.startswith(package + "._") and (
            value not in classes
        ):
            value.__module__ = package
            classes.append(value)
    for cls in classes:
        if cls.__dict__.get("__repr__") is swig_repr:
            delattr(cls, "__repr__")
    for cls in classes:
        shown: object = cls.__repr__
        if shown is object.__repr__:
            setattr(cls, "__repr__", _proxy_repr)
        elif "__repr__" in cls.__dict__:
            setattr(cls, "__repr__", _guarded_repr(cls.__dict__["__repr__"]))
    for cls in classes:
        init = cls.__dict__.get("__init__")
        forms = constructors.get(cls.__name__)
        # A constructor written in Python declares its own arguments.
        if forms and init is not None and init.__doc__ and not hasattr(init, "__signature__"):
            setattr(cls, "__init__", _keywords.keyword_constructor(cls, init, forms, namespace))
