"""Keyword arguments of the wrapped constructors.

SWIG passes a wrapper's arguments by position; the names are those of the C++ declarations
(the documented argument names). The build writes them, with the defaults, into the table
kestrova._constructors (scripts/write_constructors.py); here each constructor is given an
__init__ that binds keywords to the first declared form they fit, and a signature where there
is only one form.
"""

from __future__ import annotations

import inspect
from collections.abc import Callable, Mapping, Sequence
from typing import Any

#: A default as written in the declaration and how to get its value: ("value", v) for a
#: number, text or truth value, ("constant", name) for a module constant, ("new", name) for a
#: class built with no argument, ("none", "") where there is no Python value for it (such an
#: argument can be left out only with everything after it).
Default = tuple[str, tuple[str, Any]]
#: The argument names of one constructor form and the defaults of those that have one.
Form = tuple[tuple[str, ...], Mapping[str, Default]]


class CppDefault:
    """A default argument value as the C++ declaration writes it (shown by signatures)."""

    def __init__(self, text: str) -> None:
        self.text = text

    def __repr__(self) -> str:
        return self.text


_UNKNOWN = object()


def default_value(default: Default, namespace: Mapping[str, Any]) -> Any:
    """The value of a default, or _UNKNOWN where it has none in Python."""
    kind, what = default[1]
    if kind == "value":
        return what
    if kind in ("constant", "new") and what in namespace:
        return namespace[what] if kind == "constant" else namespace[what]()
    return _UNKNOWN


def bind(
    cls_name: str,
    forms: Sequence[Form],
    args: tuple[Any, ...],
    kwargs: Mapping[str, Any],
    namespace: Mapping[str, Any],
) -> list[Any]:
    """The positional arguments of the first form that takes args and kwargs."""
    for names, defaults in forms:
        if len(args) > len(names) or any(key not in names[len(args) :] for key in kwargs):
            continue
        last = max([names.index(key) for key in kwargs] + [len(args) - 1])
        values, complete = list(args), True
        for name in names[len(args) : last + 1]:
            if name in kwargs:
                values.append(kwargs[name])
                continue
            value = default_value(defaults[name], namespace) if name in defaults else _UNKNOWN
            if value is _UNKNOWN:
                complete = False
                break
            values.append(value)
        required = len([n for n in names if n not in defaults])
        if complete and len(values) >= required:
            return values
    shown = [
        "(" + ", ".join(n + ("=" + d[n][0] if n in d else "") for n in names) + ")"
        for names, d in forms
    ]
    raise TypeError(
        "%s() takes no such combination of arguments %s; its forms are %s"
        % (cls_name, ", ".join(sorted(kwargs)), "; ".join(shown))
    )


def keyword_constructor(
    cls: type, init: Callable[..., None], forms: Sequence[Form], namespace: Mapping[str, Any]
) -> Callable[..., None]:
    """An __init__ taking the documented argument names as keywords, for every form."""

    def __init__(self: Any, *args: Any, **kwargs: Any) -> None:
        if kwargs:
            args = tuple(bind(cls.__name__, forms, args, kwargs, namespace))
        init(self, *args)

    __init__.__doc__ = init.__doc__
    __init__.__qualname__ = cls.__name__ + ".__init__"
    if len(forms) == 1:
        names, defaults = forms[0]
        params = [inspect.Parameter("self", inspect.Parameter.POSITIONAL_OR_KEYWORD)]
        for name in names:
            params.append(
                inspect.Parameter(
                    name,
                    inspect.Parameter.POSITIONAL_OR_KEYWORD,
                    default=CppDefault(defaults[name][0])
                    if name in defaults
                    else inspect.Parameter.empty,
                )
            )
        setattr(__init__, "__signature__", inspect.Signature(params))
    return __init__
