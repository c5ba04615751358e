"""The extended swap: its figures against QuantLib's own pricing and finite differences, its
key rates and decay, and what decay leaves behind."""
import pytest

import kestrova as k

TODAY = k.Date(15, 1, 2025)
KRX = k.SouthKorea()
TENORS = ["3M", "6M", "1Y", "2Y", "3Y", "5Y", "7Y", "10Y", "20Y"]
RATES = [0.030, 0.031, 0.032, 0.033, 0.034, 0.035, 0.036, 0.037, 0.038]
EDGES = ["0D", "1Y", "2Y", "3Y", "5Y", "7Y", "10Y", "150Y"]


@pytest.fixture(autouse=True)
def evaluation_date():
    k.setEvaluationDate(TODAY)


def zero_curve(shift=0.0):
    return k.core_ZeroYieldCurveExt(TODAY, TENORS, [r + shift for r in RATES],
                                    k.Interpolator1D_Linear, k.Extrapolator1D_FlatForward, KRX,
                                    k.Actual365Fixed(), k.ModifiedFollowing, k.Compounded)


def convention(index):
    return k.core_VanillaSwapMarketConvension(KRX, k.Actual365Fixed(), k.ModifiedFollowing, 1,
                                              k.Period(3, k.Months), index, "IRSKRW_KRCCP")


def intervals():
    return [k.PeriodInterval(a, b) for a, b in zip(EDGES, EDGES[1:])]


def plain_npv(swap, curve, index):
    """QuantLib's discounting figures (NPV, leg NPVs, fixed-leg BPS) of the same legs,
    forecasting on curve."""
    index.setYieldCurve(curve)
    plain = k.Swap(swap.fixedLeg(), swap.floatingLeg())  # pays the fixed leg
    plain.setPricingEngine(k.DiscountingSwapEngine(k.YieldTermStructureHandle(curve), False,
                                                   TODAY, TODAY))
    return plain.NPV(), plain.legNPV(0), plain.legNPV(1), plain.legBPS(0)


@pytest.mark.parametrize("make", ["convention", "ccp"])
def test_base_figures_are_quantlibs_vanilla_swap(make):
    index = k.core_IborIndex("krwcd", "3M")
    curve = zero_curve()
    settlement = KRX.advance(TODAY, 1, k.Days)
    if make == "convention":
        swap = k.core_VanillaSwapExt(k.VanillaSwap_Payer, 1e9, settlement, k.Period(7, k.Years),
                                     0.035, 0.0, convention(index))
    else:
        swap = k.core_VanillaSwapCCPExt(k.VanillaSwap_Payer, 1e9, settlement,
                                        k.Period(7, k.Years), 0.035, index, 0.0, "irskrw_krccp")
    swap.setPricingEngine(k.core_VanillaSwapExtEngine(curve))
    npv, bps, fair = swap.NPV(), swap.fixedLegBPS(), swap.fairRate()
    # QuantLib's VanillaSwap on the same schedules, index and curve
    ql = k.VanillaSwap(k.VanillaSwap_Payer, 1e9, swap.fixedSchedule(), 0.035,
                       swap.fixedDayCount(), swap.floatingSchedule(), index, 0.0,
                       swap.floatingDayCount())
    plain = plain_npv(swap, curve, index)
    ql.setPricingEngine(k.DiscountingSwapEngine(k.YieldTermStructureHandle(curve), False, TODAY,
                                                TODAY))
    assert abs(npv) == pytest.approx(abs(plain[0]), abs=1e-5)
    if make == "convention":
        assert (npv, bps, fair) == pytest.approx((ql.NPV(), ql.fixedLegBPS(), ql.fairRate()),
                                                 abs=1e-5)
    else:
        assert bps == pytest.approx(plain[3], abs=1e-5)
        assert fair == pytest.approx(0.035 - npv / (plain[3] / 1e-4), abs=1e-14)


def test_rho_and_convexity_are_finite_differences_of_bumped_curves():
    index = k.core_IborIndex("krwcd", "3M")
    swap = k.core_VanillaSwapCCPExt(k.VanillaSwap_Receiver, 1e9, KRX.advance(TODAY, 1, k.Days),
                                    k.Period(10, k.Years), 0.036, index, 0.0, "IRSKRW_KRCCP")
    swap.setPricingEngine(k.core_VanillaSwapExtPartialGreekEngine(zero_curve(), intervals()))
    rho, convexity = swap.rho(k.LegResultType_Net), swap.convexity(k.LegResultType_Net)
    partial = swap.partialRho(k.LegResultType_Net)
    fixed_rho = swap.rho(k.LegResultType_Fixed)

    up = plain_npv(swap, zero_curve(1e-4), index)
    down = plain_npv(swap, zero_curve(-1e-4), index)
    base = plain_npv(swap, zero_curve(), index)
    # the plain swap pays the fixed leg: the opposite of this receiver swap
    assert rho == pytest.approx(-(down[0] - up[0]) / 2, rel=1e-4)
    assert convexity == pytest.approx(-(up[0] + down[0] - 2 * base[0]), rel=2e-2)
    # single legs come without their payer sign: the received fixed leg gains when rates fall
    assert fixed_rho == pytest.approx((-down[1] + up[1]) / 2, rel=1e-4)
    assert fixed_rho > 0
    # the key rates partition the curve: they add up to the parallel rho to second order
    assert sum(partial) == pytest.approx(rho, rel=1e-4)
    assert len(swap.upshock_legPartialNpv(k.LegResultType_Net)) == len(EDGES) - 1


def test_payer_figures_by_leg():
    index = k.core_IborIndex("krwcd", "3M")
    swap = k.core_VanillaSwapCCPExt(k.VanillaSwap_Payer, 1e9, KRX.advance(TODAY, 1, k.Days),
                                    k.Period(5, k.Years), 0.034, index, 0.0, "IRSKRW_KRCCP")
    swap.setPricingEngine(k.core_VanillaSwapExtPartialGreekEngine(zero_curve(), intervals()))
    net = swap.rho(k.LegResultType_Net)
    assert swap.rho(k.LegResultType_Pay) == swap.rho(k.LegResultType_Fixed)
    assert swap.rho(k.LegResultType_Receive) == swap.rho(k.LegResultType_Floating)
    assert net == pytest.approx(-swap.rho(k.LegResultType_Fixed)
                                + swap.rho(k.LegResultType_Floating), rel=1e-12)
    assert swap.partialRho(k.LegResultType_Pay) == swap.partialRho(k.LegResultType_Fixed)
    assert swap.rho(99) == k.nullDouble()


def test_decay_leaves_the_index_history_and_the_evaluation_date_alone():
    index = k.core_IborIndex("krwcd", "3M")
    swap = k.core_VanillaSwapCCPExt(k.VanillaSwap_Payer, 1e9, k.Date(16, 12, 2024),
                                    k.Period(3, k.Years), 0.034, index, 0.0, "IRSKRW_KRCCP")
    fixing = swap.previousFloatFixingDate()
    assert fixing == KRX.advance(k.Date(16, 12, 2024), -1, k.Days)
    index.addFixing(fixing, 0.0305)
    name = index.name().upper()
    before = (list(k.IndexManager.instance().historyDates(name)),
              list(k.IndexManager.instance().historyValues(name)))
    swap.setPricingEngine(k.core_VanillaSwapExtPartialGreekEngine(zero_curve(), intervals()))
    npv = swap.NPV()
    target = k.Date(15, 1, 2026)
    decays = [swap.rhoDecay(target, k.LegResultType_Net),
              swap.convexityDecay(target, k.LegResultType_Net)]
    decays += list(swap.partialRhoDecay(target, k.LegResultType_Fixed))
    after = (list(k.IndexManager.instance().historyDates(name)),
             list(k.IndexManager.instance().historyValues(name)))
    assert after == before
    assert k.Settings.getEvaluationDate() == TODAY
    assert swap.NPV() == npv
    assert all(d == d for d in decays)  # numbers, not NaN
    # a year on the swap is shorter: its rho is smaller
    assert abs(swap.rho(k.LegResultType_Net) + decays[0]) < abs(swap.rho(k.LegResultType_Net))


def test_messages():
    index = k.core_IborIndex("krwcd", "3M")
    swap = k.core_VanillaSwapCCPExt(k.VanillaSwap_Payer, 1e9, KRX.advance(TODAY, 1, k.Days),
                                    k.Period(5, k.Years), 0.034, index, 0.0, "IRSKRW_KRCCP")
    flat = k.core_ZeroSpreadedTermStructure(zero_curve(), 0.0)
    bond_mc = k.core_FixedBondMarketConvension(KRX, k.Actual365Fixed(), k.ModifiedFollowing, 0,
                                               k.Period(6, k.Months), k.Compounded, "KTB")
    cases = [
        (lambda: swap.partialRho(k.LegResultType_Net), "partialRho result not available"),
        (lambda: k.core_VanillaSwapExtEngine(flat), "yieldCurveExt is needed"),
        (lambda: k.core_VanillaSwapExtPartialGreekEngine(flat, []), "yieldCurveExt is needed"),
        (lambda: swap._setPricingParams_YieldCurve(flat), "yieldCurveExt is needed"),
        (lambda: k.core_VanillaSwapExt(k.VanillaSwap_Payer, 1.0, TODAY, k.Period(1, k.Years),
                                       0.03, 0.0, bond_mc),
         "MarketConvension_VanillaSwap is required"),
        (lambda: k.core_VanillaSwapCCPExt(k.VanillaSwap_Payer, 1.0, TODAY, k.Period(1, k.Years),
                                          0.03, index, 0.0, "USD"),
         "unknown family_name : USD\navailable - irskrw_krccp, default"),
    ]
    swap._setPricingParams_YieldCurve(zero_curve())
    for call, message in cases:
        with pytest.raises(RuntimeError) as e:
            call()
        assert str(e.value) == message
