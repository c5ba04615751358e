import pytest

import kestrova as k
from support import flat_forward

QL = pytest.importorskip("QuantLib")


def ql_date(d):
    return QL.Date(d.dayOfMonth(), d.month(), d.year())


def flat(today, rate):
    return flat_forward(today, rate, k.SouthKorea())


def test_user_builds_a_krw_cd_index_on_a_curve_and_a_quarterly_schedule(today):
    curve = flat(today, 0.03)
    index = k.core_IborIndex("KRWCD", "3M")
    index.setYieldCurve(curve)
    schedule = k.Schedule(today, k.Period(1, k.Years), k.Period(3, k.Months), k.SouthKorea())
    fixings = [index.fixing(d) for d in list(schedule)[:-1]]

    # The same fixings from QuantLib's calendar and curve. (QuantLib's own IborIndex is not
    # built here: two QuantLib libraries in one process share their index registry.)
    krx = QL.SouthKorea(QL.SouthKorea.KRX)
    ql_curve = QL.FlatForward(ql_date(today), 0.03, QL.Actual365Fixed(), QL.Continuous)
    expected = []
    for d in list(schedule)[:-1]:
        start = krx.advance(ql_date(d), 1, QL.Days)
        end = krx.advance(start, QL.Period(3, QL.Months), QL.ModifiedFollowing, True)
        tau = QL.Actual365Fixed().yearFraction(start, end)
        expected.append((ql_curve.discount(start) / ql_curve.discount(end) - 1) / tau)
    assert fixings == pytest.approx(expected, rel=1e-13)
    assert index.name() == "KrwCD3M Actual/365 (Fixed)"


@pytest.mark.parametrize("name, tenor, family, period, convention, eom, calendar", [
    ("krwcd", "1W", "KrwCD", k.Period(1, k.Weeks), k.Following, False, k.SouthKorea()),
    ("KRWCD", "3M", "KrwCD", k.Period(3, k.Months), k.ModifiedFollowing, True, k.SouthKorea()),
    ("KrwCd", "1Y", "KrwCD", k.Period(1, k.Years), k.ModifiedFollowing, True, k.SouthKorea()),
    ("default", "6M", "Default", k.Period(6, k.Months), k.ModifiedFollowing, False,
     k.NullCalendar()),
])
def test_built_in_indexes(name, tenor, family, period, convention, eom, calendar):
    index = k.core_IborIndex(name, tenor)
    assert (index.familyName(), index.tenor(), index.fixingDays()) == (family, period, 1)
    assert (index.businessDayConvention(), index.endOfMonth()) == (convention, eom)
    assert index.fixingCalendar() == calendar and index.currency() == k.KRWCurrency()
    assert index.dayCounter() == k.Actual365Fixed()
    assert not index.forwardingTermStructure()


def test_unknown_index_name():
    with pytest.raises(RuntimeError) as e:
        k.core_IborIndex("Libor", "3M")
    assert str(e.value) == "unknown index name : Libor\navailable - krwcd, default"


def test_explicit_index_starts_on_the_given_curve(today):
    curve = flat(today, 0.025)
    index = k.core_IborIndex("MyIbor", k.Period(6, k.Months), 2, k.USDCurrency(),
                             k.UnitedStates(k.UnitedStates.Settlement), k.ModifiedFollowing,
                             False, k.Actual360(), k.YieldTermStructureHandle(curve))
    assert index.forwardingTermStructure().referenceDate() == today
    assert index.fixingDays() == 2 and index.dayCounter() == k.Actual360()
    fixing = k.Date(19, 1, 2021)
    start = index.valueDate(fixing)
    end = index.maturityDate(start)
    expected = (curve.discount(start) / curve.discount(end) - 1) / \
        k.Actual360().yearFraction(start, end)
    assert index.fixing(fixing) == pytest.approx(expected, rel=1e-14)
    unlinked = k.core_IborIndex("MyIbor", k.Period(6, k.Months), 2, k.USDCurrency(),
                                k.NullCalendar(), k.ModifiedFollowing, False, k.Actual360())
    assert not unlinked.forwardingTermStructure()


def test_relinking_moves_every_holder(today):
    index = k.core_IborIndex("krwcd", "3M")
    index.setYieldCurve(flat(today, 0.02))
    swap_index = k.core_SwapIndex("KrwIRS", k.Period(5, k.Years), 1, k.KRWCurrency(),
                                  k.SouthKorea(), k.Period(3, k.Months), k.ModifiedFollowing,
                                  k.Actual365Fixed(), index)
    convention = k.core_VanillaSwapMarketConvension(k.SouthKorea(), k.Actual365Fixed(),
                                                    k.ModifiedFollowing, 1,
                                                    k.Period(3, k.Months), index,
                                                    "IRSKRW_KRCCP")
    fixing = k.Date(18, 1, 2021)
    before = swap_index.fixing(fixing)

    index.setYieldCurve(flat(today, 0.04))
    # the swap index holds the same index and follows it without being rebuilt
    assert swap_index.fixing(fixing) == pytest.approx(before + 0.02, abs=2e-3)
    rebuilt = k.core_SwapIndex("KrwIRS", k.Period(5, k.Years), 1, k.KRWCurrency(),
                               k.SouthKorea(), k.Period(3, k.Months), k.ModifiedFollowing,
                               k.Actual365Fixed(), index)
    assert swap_index.fixing(fixing) == rebuilt.fixing(fixing)
    assert convention.iborIndex().fixing(fixing) == index.fixing(fixing)
    assert swap_index.fixedLegTenor() == k.Period(3, k.Months)
    assert swap_index.fixedLegConvention() == k.ModifiedFollowing
    assert swap_index.iborIndex().name() == index.name()
    assert swap_index.forwardingTermStructure().discount(1.0) == pytest.approx(
        index.forwardingTermStructure().discount(1.0))


def test_clones(today):
    original = flat(today, 0.02)
    index = k.core_IborIndex("krwcd", "6M")
    index.setYieldCurve(original)
    fixing = k.Date(18, 1, 2021)

    clone = index.clone(k.YieldTermStructureHandle(flat(today, 0.05)))
    assert isinstance(clone, k.core_IborIndex)
    assert (clone.name(), clone.tenor(), clone.endOfMonth()) == \
        (index.name(), index.tenor(), index.endOfMonth())
    assert clone.fixing(fixing) > index.fixing(fixing) + 0.02
    clone.setYieldCurve(flat(today, 0.01))
    assert index.forwardingTermStructure().discount(1.0) == pytest.approx(original.discount(1.0))

    shared = k.RelinkableYieldTermStructureHandle(flat(today, 0.03))
    sharing = index.clone_rh(shared)
    shared.linkTo(flat(today, 0.06))
    assert sharing.fixing(fixing) > index.fixing(fixing) + 0.035


def test_conventions():
    default = k.core_MarketConvension()
    assert isinstance(default, k.MarketConvension)
    assert (default.calendar(), default.dayCounter(), default.businessDayConvention(),
            default.familyname()) == (k.NullCalendar(), k.Actual365Fixed(), k.ModifiedFollowing,
                                      "dummy")
    bond = k.core_FixedBondMarketConvension(k.SouthKorea(), k.Actual365Fixed(), k.Following, 1,
                                            k.Period(6, k.Months), k.Compounded, "KTB")
    assert isinstance(bond, k.MarketConvension)
    assert (bond.calendar(), bond.businessDayConvention(), bond.settlementDays(),
            bond.couponTenor(), bond.compounding(), bond.familyname()) == \
        (k.SouthKorea(), k.Following, 1, k.Period(6, k.Months), k.Compounded, "KTB")
    index = k.core_IborIndex("krwcd", "3M")
    swap = k.core_VanillaSwapMarketConvension(k.SouthKorea(), k.Actual365Fixed(),
                                              k.ModifiedFollowing, 1, k.Period(3, k.Months),
                                              index, "IRSKRW_KRCCP")
    assert (swap.settlementDays(), swap.couponTenor(), swap.iborIndexName()) == \
        (1, k.Period(3, k.Months), "")
    assert swap.iborIndex().name() == index.name()
    with pytest.raises(OverflowError):
        k.core_VanillaSwapMarketConvension(k.SouthKorea(), k.Actual365Fixed(),
                                           k.ModifiedFollowing, -1, k.Period(3, k.Months),
                                           index, "IRSKRW_KRCCP")


def test_indexes_read_the_evaluation_date_the_module_sets():
    # The module and the QuantLib library must share one evaluation date: a fixing after the
    # date set from Python is forecast, one before it is a missing past fixing.
    index = k.core_IborIndex("krwcd", "3M")
    index.setYieldCurve(flat(k.Date(4, 1, 2021), 0.03))
    k.setEvaluationDate(k.Date(4, 1, 2021))
    assert index.fixing(k.Date(6, 1, 2021)) == pytest.approx(0.0301, abs=5e-4)
    k.setEvaluationDate(k.Date(8, 1, 2021))
    with pytest.raises(RuntimeError, match="Missing KrwCD3M Actual/365 \\(Fixed\\) fixing"):
        index.fixing(k.Date(6, 1, 2021))
