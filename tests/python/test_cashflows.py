"""QuantLib's cash flows, legs, bonds and observers from the module, against QuantLib-Python's
own figures for the same instruments."""
import pytest

import kestrova as k
import oracle

TODAY = k.Date(15, 1, 2025)
KRX = k.SouthKorea()
DC = k.Actual365Fixed()
TENORS = ["3M", "1Y", "2Y", "3Y", "5Y", "10Y"]
RATES = [0.030, 0.031, 0.033, 0.034, 0.036, 0.038]


@pytest.fixture(autouse=True)
def evaluation_date():
    k.setEvaluationDate(TODAY)


def zero_curve():
    return k.core_ZeroYieldCurveExt(TODAY, TENORS, RATES, k.Interpolator1D_Linear,
                                    k.Extrapolator1D_FlatForward, KRX, DC, k.ModifiedFollowing,
                                    k.Compounded)


def schedule(start, years, months):
    return k.Schedule(start, start + k.Period(years, k.Years), k.Period(months, k.Months), KRX,
                      k.ModifiedFollowing, k.ModifiedFollowing, k.DateGeneration_Backward, False)


QL_BONDS = """
today = date(inputs["today"])
ql.Settings.instance().evaluationDate = today
krx = ql.SouthKorea(ql.SouthKorea.KRX)
a365 = ql.Actual365Fixed()
curve = ql.YieldTermStructureHandle(zero_curve(inputs["dates"], inputs["rates"], krx))
curve.enableExtrapolation()
def sched(start, years, months):
    start = date(start)
    return ql.Schedule(start, start + ql.Period(years, ql.Years), ql.Period(months, ql.Months),
                       krx, ql.ModifiedFollowing, ql.ModifiedFollowing,
                       ql.DateGeneration.Backward, False)
engine = ql.DiscountingBondEngine(curve)
fixed = ql.FixedRateBond(1, 100.0, sched(inputs["issue"], 5, 6), [0.035], a365)
fixed.setPricingEngine(engine)
index = krw_cd(curve)
floating = ql.FloatingRateBond(1, 100.0, sched(inputs["fissue"], 3, 3), index, a365,
                               ql.ModifiedFollowing, 1, [1.0], [0.002])
floating.setPricingEngine(engine)
zero = ql.ZeroCouponBond(1, krx, 100.0, date(inputs["issue"]) + ql.Period(4, ql.Years))
zero.setPricingEngine(engine)
y = ql.InterestRate(0.034, a365, ql.Compounded, ql.Annual)
leg = fixed.cashflows()
settle = fixed.settlementDate()
result = {
    "fixed": [fixed.cleanPrice(), fixed.dirtyPrice(), fixed.accruedAmount(),
              fixed.bondYield(a365, ql.Compounded, ql.Annual),
              fixed.cleanPrice(0.034, a365, ql.Compounded, ql.Annual),
              ql.BondFunctions.duration(fixed, y, ql.Duration.Modified),
              ql.BondFunctions.convexity(fixed, y),
              ql.BondFunctions.bps(fixed, y),
              ql.cleanPriceFromZSpread(fixed, curve.currentLink(), 0.001, a365, ql.Compounded,
                                       ql.Annual)],
    "floating": [floating.cleanPrice(), floating.accruedAmount()],
    "zero": [zero.cleanPrice()],
    "leg": [ql.CashFlows.npv(leg, curve, False, settle, settle),
            ql.CashFlows.bps(leg, curve, False, settle, settle),
            ql.CashFlows.atmRate(leg, curve.currentLink(), False, settle, settle),
            ql.CashFlows.npv(leg, y, False, settle, settle),
            ql.CashFlows.duration(leg, y, ql.Duration.Macaulay, False, settle),
            ql.CashFlows.convexity(leg, y, False, settle, settle),
            ql.CashFlows.yieldRate(leg, 101.0, a365, ql.Compounded, ql.Annual, False, settle,
                                   settle)],
}
"""


def test_bonds_and_leg_figures_agree_with_quantlib_python():
    curve = zero_curve()
    issue = k.Date(10, 1, 2025)
    engine = k.DiscountingBondEngine(curve)
    fixed = k.FixedRateBond(1, 100.0, schedule(issue, 5, 6), [0.035], DC)
    fixed.setPricingEngine(engine)
    index = k.core_IborIndex("krwcd", "3M")
    index.setYieldCurve(curve)
    fissue = k.Date(20, 1, 2025)  # fixes after today: no past fixing needed
    floating = k.FloatingRateBond(1, 100.0, schedule(fissue, 3, 3), index, DC,
                                  k.ModifiedFollowing, 1, [1.0], [0.002])
    floating.setPricingEngine(k.DiscountingBondEngine(k.YieldTermStructureHandle(curve)))
    zero = k.ZeroCouponBond(1, KRX, 100.0, issue + k.Period(4, k.Years))
    zero.setPricingEngine(engine)
    y = k.InterestRate(0.034, DC, k.Compounded, k.Annual)
    leg = fixed.cashflows()
    settle = fixed.settlementDate()
    ours = {
        "fixed": [fixed.cleanPrice(), fixed.dirtyPrice(), fixed.accruedAmount(),
                  fixed.bondYield(DC, k.Compounded, k.Annual),
                  fixed.cleanPrice(0.034, DC, k.Compounded, k.Annual),
                  k.BondFunctions.duration(fixed, y, k.Duration_Modified),
                  k.BondFunctions.convexity(fixed, y), k.BondFunctions.bps(fixed, y),
                  k.cleanPriceFromZSpread(fixed, curve, 0.001, DC, k.Compounded, k.Annual)],
        "floating": [floating.cleanPrice(), floating.accruedAmount()],
        "zero": [zero.cleanPrice()],
        "leg": [k.CashFlows.npv(leg, curve, False, settle, settle),
                k.CashFlows.bps(leg, curve, False, settle, settle),
                k.CashFlows.atmRate(leg, curve, False, settle, settle),
                k.CashFlows.npv(leg, y, False, settle, settle),
                k.CashFlows.duration(leg, y, k.Duration_Macaulay, False, settle, settle),
                k.CashFlows.convexity(leg, y, False, settle, settle),
                k.CashFlows.yieldRate(leg, 101.0, DC, k.Compounded, k.Annual, False, settle,
                                      settle)],
    }
    theirs = oracle.quantlib(QL_BONDS, today=oracle.serial(TODAY), issue=oracle.serial(issue),
                             fissue=oracle.serial(fissue),
                             dates=[oracle.serial(d) for d in curve.this_dates()],
                             rates=list(curve.this_data()))
    for key in ours:
        assert ours[key] == pytest.approx(theirs[key], rel=1e-10, abs=1e-10), key
    assert k.BondFunctions.bondYield(fixed, fixed.cleanPrice(), DC, k.Compounded, k.Annual) == \
        pytest.approx(ours["fixed"][3], abs=1e-8)


def test_leg_builders_and_coupons():
    curve = zero_curve()
    index = k.core_IborIndex("krwcd", "3M")
    index.setYieldCurve(curve)
    s = schedule(TODAY + 1, 2, 3)
    fixed = k.FixedRateLeg(s).withNotionals(1e6).withCouponRates(0.03, DC).leg()
    floating = (k.IborLeg(s, index).withNotionals(1e6).withSpreads(0.001)
                .withPaymentAdjustment(k.ModifiedFollowing).leg())
    assert len(fixed) == len(floating) == 8
    c = fixed[0]
    assert isinstance(c, k.CashFlow)
    coupon = k.FixedRateCoupon(c.date(), 1e6, 0.03, DC, s[0], s[1])
    assert coupon.amount() == pytest.approx(c.amount(), rel=1e-15)
    assert coupon.interestRate().rate() == 0.03
    ibor = k.IborCoupon(c.date(), 1e6, s[0], s[1], 1, index, 1.0, 0.001)
    k.setCouponPricer(k.Leg([ibor]), k.BlackIborCouponPricer())
    assert ibor.rate() == pytest.approx(ibor.indexFixing() + 0.001, abs=1e-15)
    capped = k.CappedFlooredCoupon(ibor, 0.05)
    assert capped.isCapped() and not capped.isFloored() and capped.cap() == 0.05
    flows = k.Leg([k.SimpleCashFlow(100.0, TODAY + 365), k.SimpleCashFlow(50.0, TODAY + 730)])
    assert k.CashFlows.npv(flows, curve, False) == pytest.approx(
        100 * curve.discount(TODAY + 365) + 50 * curve.discount(TODAY + 730), rel=1e-14)
    assert k.CashFlows.maturityDate(floating) == s[len(s) - 1]
    first = k.as_ibor_coupon(floating[0])
    assert first.fixingDate() == KRX.advance(s[0], -1, k.Days) and first.spread() == 0.001
    assert k.as_ibor_coupon(fixed[0]) is None and k.as_coupon(fixed[0]).nominal() == 1e6
    assert k.as_fixed_rate_coupon(fixed[0]).rate() == 0.03
    swap = k.Swap(fixed, floating)
    swap.setPricingEngine(k.DiscountingSwapEngine(curve))
    assert swap.NPV() == pytest.approx(swap.legNPV(0) + swap.legNPV(1), abs=1e-9)
    assert not swap.isExpired() and swap.payer(0) and not swap.payer(1)
    instruments = k.InstrumentVector([swap])
    assert len(instruments) == 1


def test_observers_call_python_back():
    calls = []
    quote = k.SimpleQuote(1.0)
    observer = k.Observer(lambda: calls.append(quote.value()))
    observer.registerWith(quote)
    quote.setValue(2.0)
    quote.setValue(3.0)
    observer.unregisterWith(quote)
    quote.setValue(4.0)
    assert calls == [2.0, 3.0]

    handle = k.RelinkableYieldTermStructureHandle(zero_curve())
    seen = []
    watcher = k.Observer(lambda: seen.append(1))
    watcher.registerWith(handle)
    handle.linkTo(zero_curve())
    assert seen == [1]


def test_index_histories_overnight_index_and_lexicographical_view():
    manager = k.IndexManager.instance()
    index = k.OvernightIndex("KOFR", 0, k.KRWCurrency(), KRX, DC)
    index.addFixing(TODAY, 0.031)
    assert manager.hasHistory("KOFRON ACTUAL/365 (FIXED)")
    assert list(manager.historyValues(index.name().upper())) == [0.031]
    manager.clearHistory(index.name().upper())
    assert not manager.hasHistory(index.name().upper())
    assert index.tenor() == k.Period(1, k.Days)

    a = k.Array(6, 0.0)
    view = k.LexicographicalView(a, 3)
    assert (view.xSize(), view.ySize()) == (3, 2)
    view[2][1] = 7.0
    assert a[5] == 7.0 and view[2][1] == 7.0
    with pytest.raises(IndexError):
        view[3]
    assert k.Settlement_Cash == 1 and k.Settlement_ParYieldCurve == 3
    assert (k.Duration_Simple, k.Duration_Macaulay, k.Duration_Modified) == (0, 1, 2)
    assert (k.VanillaSwap_Payer, k.VanillaSwap_Receiver) == (1, -1)
