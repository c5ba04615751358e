"""Reprs of the models and calculations, and the operator calculation classes."""

from __future__ import annotations

from collections.abc import Callable, Sequence
from typing import Any, overload

from kestrova import (
    _calc_addition,
    _calc_division,
    _calc_minus,
    _calc_multiplication,
    _calc_plus,
    _calc_subtraction,
    core_GBMConstModel,
    core_GBMModel,
    core_HestonModel,
    core_HullWhite1FModel,
    core_ProcessModel,
    core_ProcessValue,
)
from kestrova._extend import method


@method(core_ProcessValue, name="__repr__")
def _process_value_repr(self: core_ProcessValue) -> str:
    kind = self.modelType() if isinstance(self, core_ProcessModel) else self.outputType()
    return "<%s %r%s>" % (type(self).__name__, self.getName(), " " + kind if kind else "")


@method(core_GBMModel, name="__repr__")
def _gbm_repr(self: core_GBMModel) -> str:
    return "<core_GBMModel %r x0=%g>" % (self.getName(), self.x0())


@method(core_GBMConstModel, name="__repr__")
def _gbm_const_repr(self: core_GBMConstModel) -> str:
    return "<core_GBMConstModel %r x0=%g rf=%g div=%g vol=%g>" % (
        self.getName(),
        self.x0(),
        self.rf(),
        self.div(),
        self.vol(),
    )


@method(core_HestonModel, name="__repr__")
def _heston_repr(self: core_HestonModel) -> str:
    return (
        "<core_HestonModel %r x0=%g v0=%g volRevertingSpeed=%g longTermVol=%g "
        "volOfVol=%g rho=%g>"
        % (
            self.getName(),
            self.x0(),
            self.v0(),
            self.volRevertingSpeed(),
            self.longTermVol(),
            self.volOfVol(),
            self.rho(),
        )
    )


def _shown(values: Sequence[float]) -> str | list[float]:
    return "%g" % values[0] if len(values) == 1 else list(values)


@method(core_HullWhite1FModel, name="__repr__")
def _hull_white_repr(self: core_HullWhite1FModel) -> str:
    return "<core_HullWhite1FModel %r a=%s sigma=%s>" % (
        self.getName(),
        _shown(self.alphaPara()),
        _shown(self.sigmaPara()),
    )


_Operand = core_ProcessValue | float


def _built(build: Callable[..., core_ProcessValue], *args: Any) -> core_ProcessValue:
    # the builders' overloads take a number on either side, not on both
    return build(*args)


# Each operator class stands for the calculation its operator builds: calling it returns that
# calculation (an AdditionWrapperCalc for two values, an AdditionConstUnderlyingWrapperCalc for
# a value and a number, ...), named after its operands.
class core_PlusOperCalc(core_ProcessValue):
    """+pv: the identity of pv, named "(+1)*" + its name."""

    def __new__(cls, pv: core_ProcessValue) -> core_ProcessValue:  # type: ignore[misc]
        return _calc_plus(pv)


class core_MinusOperCalc(core_ProcessValue):
    """-pv: pv times -1, named "(-1)*" + its name."""

    def __new__(cls, pv: core_ProcessValue) -> core_ProcessValue:  # type: ignore[misc]
        return _calc_minus(pv)


class core_AdditionOperCalc(core_ProcessValue):
    """pv1 + pv2, v + pv or pv + v."""

    @overload
    def __new__(  # type: ignore[misc]
        cls, a: core_ProcessValue, b: core_ProcessValue | float
    ) -> core_ProcessValue: ...
    @overload
    def __new__(cls, a: float, b: core_ProcessValue) -> core_ProcessValue: ...  # type: ignore[misc]
    def __new__(cls, a: _Operand, b: _Operand) -> core_ProcessValue:  # type: ignore[misc]
        return _built(_calc_addition, a, b)


class core_SubtractionOperCalc(core_ProcessValue):
    """pv1 - pv2, v - pv or pv - v."""

    @overload
    def __new__(  # type: ignore[misc]
        cls, a: core_ProcessValue, b: core_ProcessValue | float
    ) -> core_ProcessValue: ...
    @overload
    def __new__(cls, a: float, b: core_ProcessValue) -> core_ProcessValue: ...  # type: ignore[misc]
    def __new__(cls, a: _Operand, b: _Operand) -> core_ProcessValue:  # type: ignore[misc]
        return _built(_calc_subtraction, a, b)


class core_MultiplicationOperCalc(core_ProcessValue):
    """pv1 * pv2, v * pv or pv * v."""

    @overload
    def __new__(  # type: ignore[misc]
        cls, a: core_ProcessValue, b: core_ProcessValue | float
    ) -> core_ProcessValue: ...
    @overload
    def __new__(cls, a: float, b: core_ProcessValue) -> core_ProcessValue: ...  # type: ignore[misc]
    def __new__(cls, a: _Operand, b: _Operand) -> core_ProcessValue:  # type: ignore[misc]
        return _built(_calc_multiplication, a, b)


class core_DivisionOperCalc(core_ProcessValue):
    """pv1 / pv2, v / pv or pv / v."""

    @overload
    def __new__(  # type: ignore[misc]
        cls, a: core_ProcessValue, b: core_ProcessValue | float
    ) -> core_ProcessValue: ...
    @overload
    def __new__(cls, a: float, b: core_ProcessValue) -> core_ProcessValue: ...  # type: ignore[misc]
    def __new__(cls, a: _Operand, b: _Operand) -> core_ProcessValue:  # type: ignore[misc]
        return _built(_calc_division, a, b)
