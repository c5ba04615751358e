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
