"""Python methods of wrapped classes.

A wrapped class is written by SWIG; what it answers beyond its C++ declarations (reprs,
hashes, numpy views, operators) is written here as typed functions and attached to it, so
that the interface files hold no Python and the stub shows the functions' own annotations.
"""

from __future__ import annotations

import types
from collections.abc import Callable
from typing import Any, TypeVar

_F = TypeVar("_F", bound=Callable[..., Any])


def method(*classes: type, name: str | None = None) -> Callable[[_F], _F]:
    """Attaches the decorated function to each class as the method `name` (by default the
    function's own name)."""

    def attach(function: _F) -> _F:
        shown = name or function.__name__
        for cls in classes:
            setattr(cls, shown, _named(function, cls, shown))
        return function

    return attach


def _named(function: _F, cls: type, name: str) -> _F:
    # One function may serve several classes under another name: each class gets a copy that
    # help(), tracebacks and profilers show as its own method.
    qualname = f"{cls.__name__}.{name}"
    copy: Any = types.FunctionType(
        function.__code__.replace(co_name=name, co_qualname=qualname),
        function.__globals__,
        name,
        function.__defaults__,
        function.__closure__,
    )
    copy.__doc__ = function.__doc__
    copy.__annotations__ = function.__annotations__
    copy.__kwdefaults__ = function.__kwdefaults__
    copy.__qualname__ = qualname
    copy.__module__ = function.__module__
    return copy  # type: ignore[no-any-return]
