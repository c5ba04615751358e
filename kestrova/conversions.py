"""What a Python value stands for where the module asks for one of its own values.

The one place where values of the caller's own kinds become the module's values. A
conversion takes what the caller wrote and returns the wrapped value, or None when it does not
take that kind of value; CONVERSIONS lists them by the class they convert into, and convert()
tries them in order. A class listed there also takes those values in its constructor, as its
only argument (Date(datetime.date(2025, 1, 15))): the constructor converts first, then copies.
A new kind of value (a text of a vocabulary, ...) is a function added here to the list of its
class, with the constructor form the stub shows for it (CONSTRUCTOR_FORMS).
"""

from __future__ import annotations

import datetime
from collections.abc import Callable
from typing import Any

import numpy as np

from kestrova import Date

#: Serial number of 1 January 1970, the day numpy's datetime64 counts from.
EPOCH_SERIAL = 25569

#: A conversion: the wrapped value of what the caller wrote, or None if it takes no such value.
Conversion = Callable[[object], Any]


def date_from_python(value: object) -> Date | None:
    """The Date of a datetime.date or datetime.datetime (whose time of day is dropped)."""
    if isinstance(value, datetime.date):
        return Date(value.day, value.month, value.year)
    return None


#: The constructors of the classes before install() made them convert, by class.
_PLAIN_INITS: dict[type, Callable[..., None]] = {}


def _built(cls: type[Any], *args: Any) -> Any:
    """An object of cls built by its own constructor (the conversions here call no
    converting constructor, which would come back to them)."""
    obj = object.__new__(cls)
    init: Callable[..., None] = _PLAIN_INITS.get(cls, cls.__init__)
    init(obj, *args)
    return obj


def date_from_text(value: object) -> Date | None:
    """The Date of ISO text ("2025-01-15")."""
    if isinstance(value, str):
        date: Date = _built(Date, value)
        return date
    return None


def date_from_numpy(value: object) -> Date | None:
    """The Date of a numpy.datetime64 (of any unit; the time of day is dropped)."""
    if isinstance(value, np.datetime64):
        if np.isnat(value):
            raise ValueError("numpy.datetime64('NaT') is not a date")
        days = int(value.astype("datetime64[D]").astype(np.int64))
        return Date(days + EPOCH_SERIAL)
    return None


def date_from_foreign(value: object) -> Date | None:
    """The Date of another module's Date (QuantLib-Python's), rebuilt from its serial number."""
    if not isinstance(value, Date) and any(c.__name__ == "Date" for c in type(value).__mro__):
        date: Date = _built(Date, value)
        return date
    return None


def to_python_date(value: Date) -> datetime.date:
    """The datetime.date of a Date."""
    return datetime.date(value.year(), int(value.month()), value.dayOfMonth())


#: The conversions into each class, by the class's name, tried in order.
CONVERSIONS: dict[str, list[Conversion]] = {
    "Date": [date_from_python, date_from_text, date_from_numpy, date_from_foreign]
}
#: The constructor forms the conversions add, by class, as the stub declares them.
CONSTRUCTOR_FORMS: dict[str, list[str]] = {"Date": ["value: datetime.date", "value: np.datetime64"]}

#: What the forms of a Date are, for the errors that refuse something else.
DATE_FORMS = (
    "a Date (kestrova's or QuantLib's), a datetime.date, a datetime.datetime, a "
    'numpy.datetime64 or ISO text such as "2025-01-15"'
)


def convert(cls_name: str, value: object) -> Any:
    """The value of class cls_name that value stands for, or None if no conversion takes it."""
    for conversion in CONVERSIONS.get(cls_name, []):
        converted = conversion(value)
        if converted is not None:
            return converted
    return None


DateLike = Date | datetime.date | str | np.datetime64


def as_date(value: object) -> Date | None:
    """The Date that value stands for (a Date itself, or one of DATE_FORMS), or None."""
    if isinstance(value, Date):
        return value
    converted: Date | None = convert("Date", value)
    return converted


def to_date(value: DateLike) -> Date:
    """The Date of a Date (itself) or of any of DATE_FORMS."""
    converted = as_date(value)
    if converted is None:
        raise TypeError(f"expected {DATE_FORMS}, not {value!r}")
    date: Date = converted
    return date


def _converting_constructor(cls_name: str, init: Callable[..., None]) -> Callable[..., None]:
    def __init__(self: Any, *args: Any, **kwargs: Any) -> None:
        if len(args) == 1 and not kwargs:
            converted = convert(cls_name, args[0])
            if converted is not None:
                args = (converted,)
        init(self, *args, **kwargs)

    __init__.__doc__ = init.__doc__
    return __init__


def install(namespace: dict[str, Any]) -> None:
    """Makes the constructors of the classes of namespace listed in CONVERSIONS take the
    values converted here."""
    for cls_name in CONVERSIONS:
        cls = namespace[cls_name]
        _PLAIN_INITS.setdefault(cls, cls.__init__)
        setattr(cls, "__init__", _converting_constructor(cls_name, cls.__init__))
