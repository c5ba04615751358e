"""Curves bootstrapped from deposit, swap and bond quotes, generically and by the KRW
cleared-swap route, checked against QuantLib's own pricing of the input instruments."""
import math

import numpy as np
import pytest

import kestrova as k
import oracle

TODAY = k.Date(15, 1, 2025)
KRX = k.SouthKorea()


def swap_convention(fixing_days=1):
    index = k.core_IborIndex("KrwCD", k.Period(3, k.Months), fixing_days, k.KRWCurrency(), KRX,
                             k.ModifiedFollowing, False, k.Actual365Fixed())
    return k.core_VanillaSwapMarketConvension(KRX, k.Actual365Fixed(), k.ModifiedFollowing, 1,
                                              k.Period(3, k.Months), index, "IRSKRW_KRCCP")


def bond_convention():
    return k.core_FixedBondMarketConvension(KRX, k.Actual365Fixed(), k.ModifiedFollowing, 0,
                                            k.Period(6, k.Months), k.Compounded, "KTB")


SWAP_TENORS = ["3M", "6M", "1Y", "2Y", "3Y", "4Y", "5Y", "7Y", "10Y", "15Y", "20Y"]
SWAP_TYPES = ["cash", "Cash"] + ["swap"] * 9
SWAP_QUOTES = [0.0300, 0.0305, 0.0310, 0.0318, 0.0325, 0.0331, 0.0336, 0.0344, 0.0352,
               0.0357, 0.0355]
BOND_TENORS = ["3M", "1Y", "2Y", "3Y", "5Y", "10Y"]
BOND_TYPES = ["cash", "bond", "bond", "bond", "bond", "BOND"]
BOND_QUOTES = [0.0290, 0.0298, 0.0305, 0.0312, 0.0325, 0.0340]


def bootstrap(tenors, types, quotes, mc, interpolator=k.Interpolator1D_Linear, extrapolation=None):
    return k.core_BootstrapCurve(TODAY, tenors, types, quotes, interpolator,
                                 extrapolation or k.FlatExtrapolation("forward"), mc)


def node_date(tenor, start=TODAY):
    return KRX.advance(start, k.periodParse(tenor), k.ModifiedFollowing)


REPRICE = """
today = date(payload["today"])
ql.Settings.instance().evaluationDate = today
krx = ql.SouthKorea(ql.SouthKorea.KRX)
curve = ql.YieldTermStructureHandle(zero_curve(payload["dates"], payload["rates"], krx))
a365 = ql.Actual365Fixed()
result = []
for kind, end, quote, extra in payload["instruments"]:
    end = date(end)
    if kind == "cash":
        result.append((curve.discount(today) / curve.discount(end) - 1) /
                      a365.yearFraction(today, end))
    elif kind == "swap":
        index = krw_cd(curve, fixing_days=0)
        # as the swap helper lays it: back from the unadjusted end
        s = ql.Schedule(today, today + ql.Period(extra), ql.Period(3, ql.Months), krx,
                        ql.ModifiedFollowing,
                        ql.ModifiedFollowing, ql.DateGeneration.Backward, False)
        swap = ql.VanillaSwap(ql.VanillaSwap.Payer, 1e6, s, 0.0, a365, s, index, 0.0, a365)
        swap.setPricingEngine(ql.DiscountingSwapEngine(curve))
        result.append(swap.fairRate())
    else:
        s = ql.Schedule([date(d) for d in extra], krx, ql.Unadjusted)
        bond = ql.FixedRateBond(0, 100.0, s, [quote], a365, ql.ModifiedFollowing, 100.0)
        bond.setPricingEngine(ql.DiscountingBondEngine(curve))
        result.append(bond.cleanPrice())
"""


@pytest.mark.parametrize("tenors, types, quotes, mc", [
    (SWAP_TENORS, SWAP_TYPES, SWAP_QUOTES, swap_convention(fixing_days=0)),
    (BOND_TENORS, BOND_TYPES, BOND_QUOTES, bond_convention()),
])
def test_generic_curve_reprices_its_input_instruments_with_quantlib(tenors, types, quotes, mc):
    curve = bootstrap(tenors, types, quotes, mc)
    assert k.Settings.getEvaluationDate() == TODAY  # left at the reference date on purpose
    assert curve.referenceDate() == TODAY and curve.rateTypes() == ()
    instruments = []
    for tenor, kind, quote in zip(tenors, types, quotes):
        kind = kind.lower()
        schedule = tenor
        if kind == "bond":
            schedule = [oracle.serial(d) for d in k.Schedule(
                TODAY, k.periodParse(tenor), k.Period(6, k.Months), KRX, k.ModifiedFollowing,
                k.DateGeneration_Backward)]
        instruments.append((kind, oracle.serial(node_date(tenor)), quote, schedule))
    implied = oracle.run(REPRICE, {
        "today": oracle.serial(TODAY), "instruments": instruments,
        "dates": [oracle.serial(d) for d in curve.this_dates()],
        "rates": list(curve.this_data())})
    expected = [100.0 if kind == "bond" else q for kind, _, q, _ in instruments]
    assert implied == pytest.approx(expected, abs=1e-10)


AGREE = """
today = date(payload["today"])
ql.Settings.instance().evaluationDate = today
krx = ql.SouthKorea(ql.SouthKorea.KRX)
a365 = ql.Actual365Fixed()
helpers = []
for tenor, kind, quote in zip(payload["tenors"], payload["types"], payload["quotes"]):
    q = ql.QuoteHandle(ql.SimpleQuote(quote))
    if kind == "cash":
        helpers.append(ql.DepositRateHelper(q, ql.Period(tenor), 0, krx, ql.ModifiedFollowing,
                                            False, a365))
    else:
        helpers.append(ql.SwapRateHelper(q, ql.Period(tenor), krx, ql.Quarterly,
                                         ql.ModifiedFollowing, a365,
                                         krw_cd(ql.YieldTermStructureHandle())))
curve = ql.PiecewiseLinearZero(today, helpers, a365)
result = [curve.zeroRate(date(d), a365, ql.Compounded, ql.Annual).rate()
          for d in payload["dates"]]
"""


def test_generic_route_agrees_with_quantlibs_own_bootstrap():
    curve = bootstrap(SWAP_TENORS, SWAP_TYPES, SWAP_QUOTES, swap_convention())
    dates = [node_date(t) for t in SWAP_TENORS]
    ours = [curve.zeroRate(d, k.Actual365Fixed(), k.Compounded, k.Annual).rate() for d in dates]
    theirs = oracle.run(AGREE, {"today": oracle.serial(TODAY), "tenors": SWAP_TENORS,
                                "types": [t.lower() for t in SWAP_TYPES], "quotes": SWAP_QUOTES,
                                "dates": [oracle.serial(d) for d in dates]})
    assert ours == pytest.approx(theirs, abs=1e-11)
    # the node at the reference date carries the first zero rate
    assert curve.this_data()[0] == pytest.approx(curve.this_data()[1], abs=1e-13)


@pytest.mark.parametrize("interpolator", range(1, 17))
def test_every_interpolator_bootstraps_and_keeps_the_deposits(interpolator):
    curve = bootstrap(SWAP_TENORS, SWAP_TYPES, SWAP_QUOTES, swap_convention(), interpolator)
    dc = k.Actual365Fixed()
    for tenor, quote in zip(SWAP_TENORS[:2], SWAP_QUOTES[:2]):
        d = node_date(tenor)
        assert curve.discount(d) == pytest.approx(1 / (1 + quote * dc.yearFraction(TODAY, d)),
                                                  abs=1e-13)
    assert curve.discount(node_date("20Y")) == pytest.approx(0.492, abs=2e-3)


def test_the_callers_extrapolation_object_is_fitted_and_shared():
    sw = k.SmithWilsonExtrapolation(0.1, 0.04)
    curve = bootstrap(SWAP_TENORS, SWAP_TYPES, SWAP_QUOTES, swap_convention(),
                      extrapolation=sw)
    assert curve.smithwilsonAlpha() == 0.1
    last = curve.timeFromReference(curve.maxDate())
    assert sw.discount(last) == pytest.approx(curve.discount(last), rel=1e-12)
    assert curve.discount(60.0) == pytest.approx(sw.discount(60.0), rel=1e-14)


CCP_TENORS = ["3M", "6M", "9M", "1Y", "2Y", "3Y", "5Y", "7Y", "10Y"]
CCP_TYPES = ["cash"] + ["swap"] * 8
CCP_QUOTES = [0.0310, 0.0315, 0.0318, 0.0321, 0.0329, 0.0335, 0.0342, 0.0348, 0.0353]


@pytest.mark.parametrize("today, for_settlement, base", [
    (TODAY, False, TODAY),
    (k.Date(17, 1, 2025), True, k.Date(20, 1, 2025)),  # Friday: settles on Monday
])
def test_ccp_curve_reprices_every_quarterly_par_swap(today, for_settlement, base):
    curve = k.core_BootstapSwapCurveCCP(today, CCP_TENORS, CCP_TYPES, CCP_QUOTES,
                                        k.Interpolator1D_Linear, k.FlatExtrapolation("forward"),
                                        "IRSKRW_KRCCP", for_settlement)
    dates = list(curve.this_dates())
    assert len(dates) == 41 and dates[0] == base and curve.referenceDate() == base
    dc = k.Actual365Fixed()
    pillar_times = [dc.yearFraction(today if kind == "cash" else base,
                                    node_date(t, today if kind == "cash" else base))
                    for t, kind in zip(CCP_TENORS, CCP_TYPES)]
    times = np.array([dc.yearFraction(base, d) for d in dates[1:]])
    discounts = np.array([curve.discount(d) for d in dates[1:]])
    accruals = np.diff(np.concatenate([[0.0], times]))
    par = (1 - discounts) / np.cumsum(accruals * discounts)
    quoted = np.interp(times, pillar_times, CCP_QUOTES)
    quoted[0] = CCP_QUOTES[1]  # the first quarter is priced off the second quote
    assert par == pytest.approx(quoted, abs=1e-13)
    assert dates[1:] == [KRX.advance(base, k.Period(3 * (i + 1), k.Months),
                                     k.ModifiedFollowing) for i in range(40)]
    assert curve.this_data()[0] == CCP_QUOTES[0]


def messages():
    swap, bond = swap_convention(), bond_convention()
    ff = k.FlatExtrapolation("forward")
    generic = k.core_BootstrapCurve
    return [
        (lambda: generic(TODAY, ["1Y", "2Y", "3Y"], ["swap", "swap"], [0.03] * 3,
                         k.Interpolator1D_Linear, ff, swap),
         "tenors num is not equal to rateTypes num"),
        (lambda: generic(TODAY, ["1Y", "2Y"], ["swap", "swap"], [0.03],
                         k.Interpolator1D_Linear, ff, swap),
         "rateTypes num is not equal to quotes num"),
        (lambda: generic(TODAY, ["1Y"], ["depo"], [0.03], k.Interpolator1D_Linear, ff, swap),
         "unknown type : depo"),
        (lambda: generic(TODAY, ["1Y"], ["swap"], [0.03], k.Interpolator1D_Linear, ff, bond),
         "MarketConvension_VanillaSwap is required"),
        (lambda: generic(TODAY, ["1Y"], ["bond"], [0.03], k.Interpolator1D_Linear, ff, swap),
         "MarketConvension_FixedBond is required"),
        (lambda: generic(TODAY, [], [], [], k.Interpolator1D_Linear, ff, swap),
         "periods is empty"),
        (lambda: generic(TODAY, ["3M", "1Y"], ["cash", "swap"], [0.03, 0.03], 99, ff, swap),
         "unknown interpolator1DType: 99"),
        (lambda: k.core_BootstapSwapCurveCCP(TODAY, ["1Y"], ["swap"], [0.03],
                                             k.Interpolator1D_Linear, ff, "IRSKRW_KRCCP", False),
         "the ccp bootstrap needs at least two quotes (1 given)"),
    ]


def test_bootstrap_failures():
    for call, message in messages():
        with pytest.raises(RuntimeError) as e:
            call()
        assert str(e.value) == message


def test_a_failed_bootstrap_leaves_the_evaluation_date_it_found():
    elsewhere = k.Date(2, 5, 2023)
    k.Settings.setEvaluationDate(elsewhere)
    # a quote of 3.0 meant as 3 %: no zero rate reprices it
    with pytest.raises(RuntimeError, match="looks like a percentage"):
        bootstrap(["3M", "1Y", "2Y"], ["cash", "swap", "swap"], [3.0, 3.1, 3.2],
                  swap_convention())
    assert k.Settings.getEvaluationDate() == elsewhere
    bootstrap(SWAP_TENORS, SWAP_TYPES, SWAP_QUOTES, swap_convention())
    assert k.Settings.getEvaluationDate() == TODAY


def test_market_curve_rates():
    r = k.MarketCurveRate("10Y", 0.035, k.MarketCurveRate_Swap)
    assert (r.tenor, r.rate, r.rateType) == ("10Y", 0.035, 1)
    assert [k.MarketCurveRate.parse(t) for t in ("cash", "SWAP", "Bond")] == [
        k.MarketCurveRate_Cash, k.MarketCurveRate_Swap, k.MarketCurveRate_Bond]
    assert len(k.MarketCurveRateVector([r, r])) == 2
    with pytest.raises(RuntimeError, match="^unknown type : depo$"):
        k.MarketCurveRate.parse("depo")
    assert math.isclose(k.core_BootstrapCurve(
        refDate=TODAY, tenors_str=["3M"], rateTypes=["cash"], quotes=[0.03],
        interpolatorID=k.Interpolator1D_Linear, extrapolation=k.FlatExtrapolation("spot"),
        mc=swap_convention()).zeroRate(node_date("3M"), k.Actual365Fixed(), k.Simple,
                                       k.Annual).rate(), 0.03, abs_tol=1e-12)
