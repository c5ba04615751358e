"""Value types, handles and containers as a Python user expects them: hashes, truth,
iteration, pickling, properties and readable reprs."""

from __future__ import annotations

import datetime
from collections.abc import Iterator
from typing import Any

from kestrova import (
    Array,
    BlackVolTermStructureHandle,
    Calendar,
    Currency,
    Date,
    DayCounter,
    LexicographicalView,
    Matrix,
    Period,
    QuoteHandle,
    RelinkableBlackVolTermStructureHandle,
    RelinkableQuoteHandle,
    RelinkableYieldTermStructureHandle,
    Settings,
    SwaptionVolatilityStructureHandle,
    TermStructure,
    YieldTermStructureHandle,
    _kestrova,
    core_TimeGrid,
)
from kestrova._extend import method
from kestrova.conversions import to_python_date

_HANDLES = (
    QuoteHandle,
    RelinkableQuoteHandle,
    YieldTermStructureHandle,
    RelinkableYieldTermStructureHandle,
    BlackVolTermStructureHandle,
    RelinkableBlackVolTermStructureHandle,
    SwaptionVolatilityStructureHandle,
)
_Handle = (
    QuoteHandle
    | YieldTermStructureHandle
    | BlackVolTermStructureHandle
    | SwaptionVolatilityStructureHandle
)


@method(Period, name="__hash__")
def _period_hash(self: Period) -> int:
    return hash((self.length(), self.units()))


@method(Calendar, DayCounter, name="__hash__")
def _named_hash(self: Calendar | DayCounter) -> int:
    return hash(self.name())


@method(Currency, name="__hash__")
def _currency_hash(self: Currency) -> int:
    return hash(self.code())


@method(Date, name="__bool__")
def _date_bool(self: Date) -> bool:
    return self != Date()


@method(Date)
def to_date(self: Date) -> datetime.date:
    """The date as a datetime.date."""
    return to_python_date(self)


@method(Date, name="__reduce__")
def _date_reduce(self: Date) -> tuple[type[Date], tuple[int]]:
    return (Date, (self.serialNumber(),))


@method(*_HANDLES, name="__bool__")
def _handle_bool(self: _Handle) -> bool:
    return not self.empty()


# A handle answers the methods of the object it points to, as in QuantLib; SWIG cannot chain
# operator-> through a shared pointer, so the forwarding is done here.
@method(*_HANDLES, name="__getattr__")
def _handle_getattr(self: _Handle, name: str) -> Any:
    if name.startswith("_") or name == "this":
        raise AttributeError(name)
    link = self.currentLink()
    if link is None:
        raise RuntimeError("empty Handle cannot be dereferenced")
    return getattr(link, name)


@method(Array, name="__iter__")
def _array_iter(self: Array) -> Iterator[float]:
    for i in range(len(self)):
        yield self[i]


@method(Array, name="__repr__")
def _array_repr(self: Array) -> str:
    return f"Array({list(self)})"


class MatrixRow:
    """One row of a Matrix, read and written in place."""

    def __init__(self, matrix: Matrix, i: int) -> None:
        self._m = matrix
        self._i = i

    def _column(self, j: int) -> int:
        n = self._m.columns()
        if j < 0:
            j += n
        if j < 0 or j >= n:
            raise IndexError("matrix column out of range")
        return j

    def __len__(self) -> int:
        return self._m.columns()

    def __getitem__(self, j: int) -> float:
        return self._m.item(self._i, self._column(j))

    def __setitem__(self, j: int, x: float) -> None:
        self._m.setItem(self._i, self._column(j), x)

    def __iter__(self) -> Iterator[float]:
        for j in range(len(self)):
            yield self[j]

    def __repr__(self) -> str:
        return repr(list(self))


@method(Matrix, name="__len__")
def _matrix_len(self: Matrix) -> int:
    return self.rows()


@method(Matrix, name="__getitem__")
def _matrix_getitem(self: Matrix, key: int | tuple[int, int]) -> Any:
    if isinstance(key, tuple):
        return self.item(*key)
    n = self.rows()
    if key < 0:
        key += n
    if key < 0 or key >= n:
        raise IndexError("matrix row out of range")
    return MatrixRow(self, key)


@method(Matrix, name="__iter__")
def _matrix_iter(self: Matrix) -> Iterator[MatrixRow]:
    for i in range(self.rows()):
        yield MatrixRow(self, i)


@method(Matrix)
def tolist(self: Matrix) -> list[list[float]]:
    """The rows as lists of floats."""
    return [[self.item(i, j) for j in range(self.columns())] for i in range(self.rows())]


@method(Matrix, name="__repr__")
def _matrix_repr(self: Matrix) -> str:
    return f"Matrix({self.tolist()})"


@method(Matrix, name="__eq__")
def _matrix_eq(self: Matrix, other: object) -> bool:
    if not isinstance(other, Matrix):
        return NotImplemented  # type: ignore[no-any-return]
    return self.tolist() == other.tolist()


# Equal matrices may be changed apart: no hash.
setattr(Matrix, "__hash__", None)


@method(core_TimeGrid, name="__iter__")
def _grid_iter(self: core_TimeGrid) -> Iterator[float]:
    return iter(self.times())


@method(core_TimeGrid, name="__repr__")
def _grid_repr(self: core_TimeGrid) -> str:
    return f"<{type(self).__name__} of {len(self)} points from {self.refDate()}>"


@method(TermStructure, name="__repr__")
def _term_structure_repr(self: TermStructure) -> str:
    return (
        f"<{type(self).__name__} from {self.referenceDate().ISO()}, "
        f"{self.dayCounter().name()}>"
    )


@method(LexicographicalView, name="__init__")
def _view_init(self: LexicographicalView, array: Array, xSize: int) -> None:
    _kestrova.LexicographicalView_swiginit(self, _kestrova.new_LexicographicalView(array, xSize))
    setattr(self, "_array", array)  # the view reads and writes it


def _evaluation_date(self: Settings) -> Date:
    return Settings.getEvaluationDate()


def _set_evaluation_date(self: Settings, d: Date) -> None:
    Settings.setEvaluationDate(d)


# QuantLib-Python's properties of the settings.
setattr(Settings, "evaluationDate", property(_evaluation_date, _set_evaluation_date))
setattr(
    Settings,
    "includeReferenceDateEvents",
    property(Settings.getIncludeReferenceDateEvents, Settings.setIncludeReferenceDateEvents),
)
setattr(
    Settings,
    "enforcesTodaysHistoricFixings",
    property(
        Settings.getEnforcesTodaysHistoricFixings, Settings.setEnforcesTodaysHistoricFixings
    ),
)
