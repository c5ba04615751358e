"""Payoff and condition expressions over result files: Python operators, evaluation on every
scenario at once, and the classes that name the node their arguments call for."""

from __future__ import annotations

import datetime
import numbers
from collections.abc import Callable, Sequence
from typing import Any, overload

import numpy as np
import numpy.typing as npt

from kestrova import (
    Calendar,
    Date,
    NullCalendar,
    _conditionDates,
    _conditionRelational,
    _payoffAdd,
    _payoffBetweenDatesFunction,
    _payoffBinaryFunction,
    _payoffDatesFunction,
    _payoffDivide,
    _payoffMinus,
    _payoffMultiply,
    _payoffPlus,
    _payoffSubtract,
    core_ANDConditionMC,
    core_ConditionMC,
    core_NOTConditionMC,
    core_ORConditionMC,
    core_PayoffMC,
    core_ScenarioResult,
    core_XORConditionMC,
)
from kestrova._extend import method
from kestrova.conversions import DATE_FORMS, as_date


def _evaluate_at(
    tree: core_PayoffMC | core_ConditionMC,
    result: core_ScenarioResult,
    when: int | float | Date | datetime.date | str | np.datetime64,
    calendar: Calendar | None,
) -> bytes:
    cal = NullCalendar() if calendar is None else calendar
    values: bytes
    if isinstance(when, numbers.Integral) and not isinstance(when, bool):
        values = tree._evaluateIndex(result, int(when), cal)
        return values
    if isinstance(when, numbers.Real) and not isinstance(when, bool):
        values = tree._evaluateTime(result, float(when), cal)
        return values
    try:
        date = as_date(when)
    except (RuntimeError, ValueError):
        date = None  # text that is no date: refused below with what is taken
    if date is not None:
        values = tree._evaluateDate(result, date, cal)
        return values
    raise TypeError(
        "when must be a grid index (int), a time in years (float) or a date (%s), not %r"
        % (DATE_FORMS, when)
    )


@method(core_PayoffMC)
def evaluate(
    self: core_PayoffMC,
    result: core_ScenarioResult,
    when: int | float | Date | datetime.date | str | np.datetime64,
    calendar: Calendar | None = None,
) -> npt.NDArray[np.float64]:
    """evaluate(result, when, calendar=NullCalendar()) -> numpy.ndarray of float64

    Binds once to the file of result (a core_ScenarioResult) and evaluates every
    scenario at when: a grid index (int), a time (float) or a date (a Date,
    datetime.date, numpy.datetime64 or ISO text). The paths are
    read in place from the file; one value per scenario, in scenario order."""
    return np.frombuffer(_evaluate_at(self, result, when, calendar), dtype=np.float64)


@method(core_PayoffMC, name="__add__")
def _add(self: core_PayoffMC, other: core_PayoffMC | float) -> core_PayoffMC:
    return _payoffAdd(self, other)


@method(core_PayoffMC, name="__radd__")
def _radd(self: core_PayoffMC, other: core_PayoffMC | float) -> core_PayoffMC:
    return _payoffAdd(other, self)


@method(core_PayoffMC, name="__sub__")
def _sub(self: core_PayoffMC, other: core_PayoffMC | float) -> core_PayoffMC:
    return _payoffSubtract(self, other)


@method(core_PayoffMC, name="__rsub__")
def _rsub(self: core_PayoffMC, other: core_PayoffMC | float) -> core_PayoffMC:
    return _payoffSubtract(other, self)


@method(core_PayoffMC, name="__mul__")
def _mul(self: core_PayoffMC, other: core_PayoffMC | float) -> core_PayoffMC:
    return _payoffMultiply(self, other)


@method(core_PayoffMC, name="__rmul__")
def _rmul(self: core_PayoffMC, other: core_PayoffMC | float) -> core_PayoffMC:
    return _payoffMultiply(other, self)


@method(core_PayoffMC, name="__truediv__")
def _truediv(self: core_PayoffMC, other: core_PayoffMC | float) -> core_PayoffMC:
    return _payoffDivide(self, other)


@method(core_PayoffMC, name="__rtruediv__")
def _rtruediv(self: core_PayoffMC, other: core_PayoffMC | float) -> core_PayoffMC:
    return _payoffDivide(other, self)


@method(core_PayoffMC, name="__neg__")
def _neg(self: core_PayoffMC) -> core_PayoffMC:
    return _payoffMinus(self)


@method(core_PayoffMC, name="__pos__")
def _pos(self: core_PayoffMC) -> core_PayoffMC:
    return _payoffPlus(self)


@method(core_PayoffMC, name="__lt__")
def _lt(self: core_PayoffMC, other: core_PayoffMC | float) -> core_ConditionMC:
    return _conditionRelational(self, "<", other)


@method(core_PayoffMC, name="__le__")
def _le(self: core_PayoffMC, other: core_PayoffMC | float) -> core_ConditionMC:
    return _conditionRelational(self, "<=", other)


@method(core_PayoffMC, name="__eq__")
def _eq(self: core_PayoffMC, other: core_PayoffMC | float) -> core_ConditionMC:
    return _conditionRelational(self, "==", other)


@method(core_PayoffMC, name="__ne__")
def _ne(self: core_PayoffMC, other: core_PayoffMC | float) -> core_ConditionMC:
    return _conditionRelational(self, "!=", other)


@method(core_PayoffMC, name="__gt__")
def _gt(self: core_PayoffMC, other: core_PayoffMC | float) -> core_ConditionMC:
    return _conditionRelational(self, ">", other)


@method(core_PayoffMC, name="__ge__")
def _ge(self: core_PayoffMC, other: core_PayoffMC | float) -> core_ConditionMC:
    return _conditionRelational(self, ">=", other)


# Comparisons build conditions, yet a payoff stays usable as a dict key or in a set.
setattr(core_PayoffMC, "__hash__", object.__hash__)


@method(core_PayoffMC, core_ConditionMC, name="__repr__")
def _tree_repr(self: core_PayoffMC | core_ConditionMC) -> str:
    return f"<{type(self).__name__} {self.name()}>"


@method(core_ConditionMC, name="evaluate")
def _condition_evaluate(
    self: core_ConditionMC,
    result: core_ScenarioResult,
    when: int | float | Date | datetime.date | str | np.datetime64,
    calendar: Calendar | None = None,
) -> npt.NDArray[np.bool_]:
    """evaluate(result, when, calendar=NullCalendar()) -> numpy.ndarray of bool

    As core_PayoffMC.evaluate: binds once and checks every scenario at when (grid
    index, time or Date); one result per scenario."""
    return np.frombuffer(_evaluate_at(self, result, when, calendar), dtype=np.bool_)


@method(core_ConditionMC, name="__and__")
def _and(self: core_ConditionMC, other: core_ConditionMC) -> core_ConditionMC:
    return core_ANDConditionMC(self, other)


@method(core_ConditionMC, name="__or__")
def _or(self: core_ConditionMC, other: core_ConditionMC) -> core_ConditionMC:
    return core_ORConditionMC(self, other)


@method(core_ConditionMC, name="__xor__")
def _xor(self: core_ConditionMC, other: core_ConditionMC) -> core_ConditionMC:
    return core_XORConditionMC(self, other)


@method(core_ConditionMC, name="__invert__")
def _invert(self: core_ConditionMC) -> core_ConditionMC:
    return core_NOTConditionMC(self)


@method(core_ConditionMC, name="__bool__")
def _condition_bool(self: core_ConditionMC) -> bool:
    raise TypeError(
        "a condition is true or false on a scenario: evaluate() it, "
        "or combine conditions with & | ^ ~"
    )


setattr(core_ConditionMC, "__nonzero__", core_ConditionMC.__bool__)


# The classes below name the node their arguments call for; the object takes over the native
# node built for it.
def _adopt(proxy: Any, build: Callable[..., core_PayoffMC | core_ConditionMC], *args: Any) -> None:
    node: Any = build(*args)
    proxy.this = node.this


class core_PlusPayoffMC(core_PayoffMC):
    """core_PlusPayoffMC(po): +po, the value of po."""

    def __init__(self, po: core_PayoffMC) -> None:
        _adopt(self, _payoffPlus, po)


class core_MinusPayoffMC(core_PayoffMC):
    """core_MinusPayoffMC(po): -po."""

    def __init__(self, po: core_PayoffMC) -> None:
        _adopt(self, _payoffMinus, po)


class core_AdditionPayoffMC(core_PayoffMC):
    """core_AdditionPayoffMC(po1, po2), (v, po) or (po, v): the sum."""

    @overload
    def __init__(self, a: core_PayoffMC, b: core_PayoffMC | float) -> None: ...
    @overload
    def __init__(self, a: float, b: core_PayoffMC) -> None: ...
    def __init__(self, a: core_PayoffMC | float, b: core_PayoffMC | float) -> None:
        _adopt(self, _payoffAdd, a, b)


class core_SubtractionPayoffMC(core_PayoffMC):
    """core_SubtractionPayoffMC(po1, po2), (v, po) or (po, v): the first minus the second."""

    @overload
    def __init__(self, a: core_PayoffMC, b: core_PayoffMC | float) -> None: ...
    @overload
    def __init__(self, a: float, b: core_PayoffMC) -> None: ...
    def __init__(self, a: core_PayoffMC | float, b: core_PayoffMC | float) -> None:
        _adopt(self, _payoffSubtract, a, b)


class core_MultiplicationPayoffMC(core_PayoffMC):
    """core_MultiplicationPayoffMC(po1, po2), (v, po) or (po, v): the product."""

    @overload
    def __init__(self, a: core_PayoffMC, b: core_PayoffMC | float) -> None: ...
    @overload
    def __init__(self, a: float, b: core_PayoffMC) -> None: ...
    def __init__(self, a: core_PayoffMC | float, b: core_PayoffMC | float) -> None:
        _adopt(self, _payoffMultiply, a, b)


class core_DivisionPayoffMC(core_PayoffMC):
    """core_DivisionPayoffMC(po1, po2), (v, po) or (po, v): the first over the second."""

    @overload
    def __init__(self, a: core_PayoffMC, b: core_PayoffMC | float) -> None: ...
    @overload
    def __init__(self, a: float, b: core_PayoffMC) -> None: ...
    def __init__(self, a: core_PayoffMC | float, b: core_PayoffMC | float) -> None:
        _adopt(self, _payoffDivide, a, b)


class core_BinaryFunctionPayoffMC(core_PayoffMC):
    """core_BinaryFunctionPayoffMC(po1, po2, func_name): func_name "min" or "max" of the two."""

    def __init__(self, po1: core_PayoffMC, po2: core_PayoffMC, func_name: str) -> None:
        _adopt(self, _payoffBinaryFunction, po1, po2, func_name)


class core_DatesFunctionPayoffMC(core_PayoffMC):
    """core_DatesFunctionPayoffMC(payoffMC, dates, func_name): "minimum", "maximum" or
    "average" of payoffMC over the dates; dates before the evaluation date read stored
    fixings (at construction), the others the scenario at each date."""

    def __init__(
        self,
        payoffMC: core_PayoffMC,
        dates: Sequence[Date | datetime.date | str | np.datetime64],
        func_name: str,
    ) -> None:
        _adopt(self, _payoffDatesFunction, payoffMC, dates, func_name)


class core_BetweenDatesFunctionPayoffMC(core_PayoffMC):
    """core_BetweenDatesFunctionPayoffMC(payoffMC, startDate, endDate, func_name): "minimum",
    "maximum" or "average" of payoffMC over the window: its days before the evaluation date
    from stored fixings, then every grid point of the window up to the point evaluated."""

    def __init__(
        self,
        payoffMC: core_PayoffMC,
        startDate: Date | datetime.date | str | np.datetime64,
        endDate: Date | datetime.date | str | np.datetime64,
        func_name: str,
    ) -> None:
        _adopt(self, _payoffBetweenDatesFunction, payoffMC, startDate, endDate, func_name)


class core_RelationalConditionMC(core_ConditionMC):
    """core_RelationalConditionMC(po1, operand, po2), (po1, operand, v) or (v, operand, po2):
    the comparison named by operand, "<" or "lt", "<=" or "le", "==" or "eq", "!=" or "ne",
    ">" or "gt", ">=" or "ge" (exact equality; every comparison with NaN is false but !=)."""

    @overload
    def __init__(self, a: core_PayoffMC, operand: str, b: core_PayoffMC | float) -> None: ...
    @overload
    def __init__(self, a: float, operand: str, b: core_PayoffMC) -> None: ...
    def __init__(self, a: core_PayoffMC | float, operand: str, b: core_PayoffMC | float) -> None:
        _adopt(self, _conditionRelational, a, operand, b)


class core_DatesConditionMC(core_ConditionMC):
    """core_DatesConditionMC(condition, dates, operand): operand "&&" (or "and") holds when the
    condition holds on every date, "||" (or "or") on any; dates before the evaluation date are
    checked on stored fixings at construction."""

    def __init__(
        self,
        condition: core_ConditionMC,
        dates: Sequence[Date | datetime.date | str | np.datetime64],
        operand: str,
    ) -> None:
        _adopt(self, _conditionDates, condition, dates, operand)
