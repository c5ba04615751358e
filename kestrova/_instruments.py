"""Leg builders that chain, the swaps built by the instrument factory, and the names the
conventions, curves and swaps are also known by."""

from __future__ import annotations

from collections.abc import Callable, Sequence
from typing import Any, TypeVar

from kestrova import (
    CmsLeg,
    Date,
    FixedRateLeg,
    IborLeg,
    Instrument,
    Period,
    PeriodInterval,
    Schedule,
    VanillaSwapExt,
    YieldTermStructure,
    _kestrova,
    core_IborIndex,
    core_SwapIndex,
    core_VanillaSwapExtEngine,
    core_VanillaSwapMarketConvension,
)
from kestrova._extend import method
from kestrova.conversions import as_date

_Builder = TypeVar("_Builder", FixedRateLeg, IborLeg, CmsLeg)


# The builders' with* options return the builder itself, so that a chain keeps the builder
# alive (a proxy of the returned reference would not own it).
def _returning_self(option: Callable[..., Any]) -> Callable[..., Any]:
    def chained(self: _Builder, *args: Any) -> _Builder:
        option(self, *args)
        return self

    chained.__name__, chained.__doc__ = option.__name__, option.__doc__
    return chained


def _chain_options() -> None:
    for builder in (FixedRateLeg, IborLeg, CmsLeg):
        for name in dir(builder):
            if name.startswith("with") or name == "inArrears":
                setattr(builder, name, _returning_self(getattr(builder, name)))


_chain_options()


class CmsZeroLeg(CmsLeg):
    """CmsZeroLeg(schedule, swapIndex): a CmsLeg whose coupons all pay at the end (zero
    payments); the same with* options. leg() -> Leg."""

    def __init__(self, schedule: Schedule, swapIndex: core_SwapIndex) -> None:
        CmsLeg.__init__(self, schedule, swapIndex)
        self.withZeroPayments(True)


# The swaps are VanillaSwapExt objects built by the instrument factory; each class adopts the
# factory's swap (the builders carry the constructors' wrapper names, which errors quote).
class core_VanillaSwapExt(VanillaSwapExt):
    """core_VanillaSwapExt(type, nominal, settlementDate, maturityTenor, fixedRate, spread, mc):
    a swap from settlementDate over the maturityTenor Period on the schedule, index and day
    counter of a core_VanillaSwapMarketConvension mc; type VanillaSwap_Payer or _Receiver,
    rates as decimals. No engine is set."""

    def __init__(
        self,
        type: int,
        nominal: float,
        settlementDate: Date,
        maturityTenor: Period,
        fixedRate: float,
        spread: float,
        mc: core_VanillaSwapMarketConvension,
    ) -> None:
        self.this = _kestrova.new_core_VanillaSwapExt(
            type, nominal, settlementDate, maturityTenor, fixedRate, spread, mc
        ).this


class core_VanillaSwapCCPExt(VanillaSwapExt):
    """core_VanillaSwapCCPExt(type, nominal, settlementDate, maturityTenor, fixedRate,
    iborIndex, spread, familyName): a swap of a market family ("IRSKRW_KRCCP": the cleared KRW
    swap, quarterly coupons on the KRX calendar; "DEFAULT"); iborIndex a core_IborIndex."""

    def __init__(
        self,
        type: int,
        nominal: float,
        settlementDate: Date,
        maturityTenor: Period,
        fixedRate: float,
        iborIndex: core_IborIndex,
        spread: float,
        familyName: str,
    ) -> None:
        self.this = _kestrova.new_core_VanillaSwapCCPExt(
            type, nominal, settlementDate, maturityTenor, fixedRate, iborIndex, spread, familyName
        ).this


class core_VanillaSwapExtPartialGreekEngine(core_VanillaSwapExtEngine):
    """core_VanillaSwapExtPartialGreekEngine(yieldcurve, partialGreekInterval): a
    core_VanillaSwapExtEngine with rho and convexity per PeriodInterval of the list."""

    def __init__(
        self, yieldcurve: YieldTermStructure, partialGreekInterval: Sequence[PeriodInterval]
    ) -> None:
        self.this = _kestrova.new_core_VanillaSwapExtPartialGreekEngine(
            yieldcurve, partialGreekInterval
        ).this


# The dates of a batch ("maturitydate", "evaldate" with "=") are date serial numbers; a date in
# any of the forms a Date is taken in stands for its serial number there.
_plainCalculateMany: Callable[..., Any] = Instrument.calculateMany
_plainCalculateMany2D: Callable[..., Any] = Instrument.calculateMany2D
_DATES_NOTE = """
A value may also be a date (a Date, datetime.date, numpy.datetime64 or ISO text): it
stands for its serial number ("maturitydate", "evaldate")."""


def _operands(values: Sequence[object]) -> list[object]:
    out: list[object] = []
    for value in values:
        date = None if isinstance(value, (int, float)) else as_date(value)
        out.append(float(date.serialNumber()) if date is not None else value)
    return out


@method(Instrument)
def calculateMany(
    self: Instrument,
    parameterName: str | Sequence[str],
    operand: str | Sequence[str],
    values: Sequence[Any],
    resultName: str,
) -> tuple[float, ...]:
    shifted: Any
    if isinstance(parameterName, str):
        shifted = _operands(values)
    else:
        shifted = [_operands(v) for v in values]
    result: tuple[float, ...] = _plainCalculateMany(
        self, parameterName, operand, shifted, resultName
    )
    return result


@method(Instrument)
def calculateMany2D(
    self: Instrument,
    parameterName1: str,
    operand1: str,
    values1: Sequence[object],
    parameterName2: str,
    operand2: str,
    values2: Sequence[object],
    resultName: str,
) -> tuple[tuple[float, ...], ...]:
    first: Any = _operands(values1)
    second: Any = _operands(values2)
    result: tuple[tuple[float, ...], ...] = _plainCalculateMany2D(
        self, parameterName1, operand1, first, parameterName2, operand2, second, resultName
    )
    return result


Instrument.calculateMany.__doc__ = (_plainCalculateMany.__doc__ or "") + _DATES_NOTE
Instrument.calculateMany2D.__doc__ = (_plainCalculateMany2D.__doc__ or "") + _DATES_NOTE
