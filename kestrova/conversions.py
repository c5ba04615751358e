"""What a Python value stands for when a wrapped argument asks for a QuantLib value.

The one place where values of the caller's own kinds become the module's values: each
conversion is a function taking what the caller wrote and returning the wrapped value, and
the constructors that accept such values call it. A new kind of value (a text for a
vocabulary, an ISO date text where a Date is expected) is added here, beside the others, and
its constructor or argument hook calls the function.
"""

from __future__ import annotations

import datetime
from collections.abc import Callable
from typing import TYPE_CHECKING, Any

from kestrova import Date

if TYPE_CHECKING:
    from typing import TypeAlias

    DateLike: TypeAlias = "Date | datetime.date"

#: Serial number of 1 January 1970, the day numpy's datetime64 counts from.
EPOCH_SERIAL = 25569


def date_arguments(value: datetime.date) -> tuple[int, int, int]:
    """The (day, month, year) arguments of Date for a datetime.date or datetime.datetime
    (whose time of day is dropped)."""
    return value.day, value.month, value.year


def to_date(value: DateLike) -> Date:
    """The Date of a Date (itself) or of a datetime.date/datetime.datetime."""
    if isinstance(value, Date):
        return value
    if isinstance(value, datetime.date):
        return Date(*date_arguments(value))
    raise TypeError(f"a Date or a datetime.date is expected, not {value!r}")


def to_python_date(value: Date) -> datetime.date:
    """The datetime.date of a Date."""
    return datetime.date(value.year(), int(value.month()), value.dayOfMonth())


def _date_constructor(init: Callable[..., None]) -> Callable[..., None]:
    # Date(datetime.date(...)) and Date(datetime.datetime(...)) as Date(day, month, year).
    def __init__(self: Date, *args: Any, **kwargs: Any) -> None:
        if len(args) == 1 and not kwargs and isinstance(args[0], datetime.date):
            args = date_arguments(args[0])
        init(self, *args, **kwargs)

    __init__.__doc__ = init.__doc__
    return __init__


#: The constructor forms the conversions add, by class, as the stub declares them.
CONSTRUCTOR_FORMS: dict[str, list[str]] = {"Date": ["value: datetime.date"]}


def install() -> None:
    """Makes the constructors take the values converted here."""
    setattr(Date, "__init__", _date_constructor(Date.__init__))
