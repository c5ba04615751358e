import math

import pytest

import kestrova as k

QL = pytest.importorskip("QuantLib")

TENORS = ["3M", "1Y", "2Y", "5Y", "10Y"]
RATES = [0.020, 0.025, 0.027, 0.030, 0.032]


# Every curve here has an explicit reference date: no global setting is read or changed.
TODAY = (15, 1, 2025)
SETS_EVALUATION_DATE = False


def zero_curve(today, interpolator=None, extrapolator=None, compounding=None, tenors=TENORS,
               rates=RATES, calendar=None, day_counter=None):
    return k.core_ZeroYieldCurveExt(
        today, tenors, rates,
        k.Interpolator1D_Linear if interpolator is None else interpolator,
        k.Extrapolator1D_FlatForward if extrapolator is None else extrapolator,
        k.NullCalendar() if calendar is None else calendar,
        k.Actual365Fixed() if day_counter is None else day_counter,
        k.ModifiedFollowing,
        k.Compounded if compounding is None else compounding)


def node_dates(curve, today, tenors=TENORS):
    return [curve.dateFromPeriod(k.periodParse(t)) for t in tenors]


def ql_date(d):
    return QL.Date(d.dayOfMonth(), d.month(), d.year())


def inst_forward(curve, t, h=1e-4):
    up, down = curve.discount(t + h, True), curve.discount(t - h, True)
    return -(math.log(up) - math.log(down)) / (2 * h)


def test_user_builds_reads_and_switches_to_smith_wilson(today):
    curve = zero_curve(today, extrapolator=k.Extrapolator1D_SmithWilson)
    one_year = curve.dateFromPeriod(k.Period(1, k.Years))
    assert curve.referenceDate() == today
    assert curve.discount(one_year) == pytest.approx(1.025 ** -1, rel=1e-14)
    assert curve.zeroRate(one_year, k.Actual365Fixed(), k.Compounded, k.Annual).rate() == \
        pytest.approx(0.025, abs=1e-12)
    assert (curve.smithwilsonAlpha(), curve.smithwilsonUFR()) == (0.14, 0.042)

    inside = [curve.discount(t) for t in (0.3, 4.0, 9.5)]
    curve.setSmithwilsonParameter(0.1, 0.035)
    assert (curve.smithwilsonAlpha(), curve.smithwilsonUFR()) == (0.1, 0.035)
    assert [curve.discount(t) for t in (0.3, 4.0, 9.5)] == inside
    # The forward tends to the ultimate forward rate far out.
    assert inst_forward(curve, 150.0) == pytest.approx(math.log(1.035), abs=1e-6)
    # Continuous at the last node.
    t_last = curve.timeFromReference(curve.maxDate())
    assert curve.discount(t_last + 1e-9) == pytest.approx(curve.discount(t_last), abs=1e-10)


@pytest.mark.parametrize("calendar, day_counter, compounding", [
    (k.NullCalendar(), k.Actual365Fixed(), k.Compounded),
    (k.SouthKorea(), k.Actual360(), k.Simple),
    (k.UnitedStates(), k.Actual365Fixed(), k.Continuous),
])
@pytest.mark.parametrize("interpolator", [1, 2, 3, 4, 5, 8, 9, 12, 15])
def test_zero_rates_come_back_at_the_nodes(today, calendar, day_counter, compounding,
                                          interpolator):
    curve = zero_curve(today, interpolator=interpolator, compounding=compounding,
                       calendar=calendar, day_counter=day_counter)
    for d, r in zip(node_dates(curve, today), RATES):
        assert curve.zeroRate(d, day_counter, compounding, k.Annual).rate() == \
            pytest.approx(r, abs=1e-12)


@pytest.mark.parametrize("interpolator, oracle, scheme", [
    (k.Interpolator1D_Linear, QL.ZeroCurve, QL.Linear),
    (k.Interpolator1D_LogLinear, QL.LogLinearZeroCurve, QL.LogLinear),
    (k.Interpolator1D_CubicNaturalSpline, QL.NaturalCubicZeroCurve, QL.SplineCubic),
    (k.Interpolator1D_MonotonicCubicNaturalSpline, QL.MonotonicCubicZeroCurve, QL.MonotonicCubic),
    (k.Interpolator1D_KrugerCubic, QL.KrugerZeroCurve, QL.Kruger),
])
def test_same_discounts_as_quantlibs_zero_curve(today, interpolator, oracle, scheme):
    curve = zero_curve(today, interpolator=interpolator)
    dates = [today] + node_dates(curve, today)
    theirs = oracle([ql_date(d) for d in dates], [RATES[0]] + RATES, QL.Actual365Fixed(),
                    QL.NullCalendar(), scheme(), QL.Compounded, QL.Annual)
    for days in range(1, dates[-1] - today, 53):
        d = today + days
        assert curve.discount(d) == pytest.approx(theirs.discount(ql_date(d)), rel=1e-13)


def test_flat_forward_extrapolation_keeps_the_instantaneous_forward(today):
    curve = zero_curve(today, compounding=k.Continuous)
    dates = [today] + node_dates(curve, today)
    theirs = QL.ZeroCurve([ql_date(d) for d in dates], [RATES[0]] + RATES, QL.Actual365Fixed(),
                          QL.NullCalendar(), QL.Linear(), QL.Continuous, QL.Annual)
    theirs.enableExtrapolation()
    t_last = curve.timeFromReference(curve.maxDate())
    forwards = [inst_forward(curve, t_last + s) for s in (0.5, 5.0, 40.0)]
    assert forwards == pytest.approx([forwards[0]] * 3, abs=1e-9)
    # QuantLib's own zero curve extrapolates the same way.
    for s in (0.5, 5.0, 40.0):
        assert curve.discount(t_last + s) == pytest.approx(theirs.discount(t_last + s), rel=1e-13)


def test_flat_spot_extrapolation_keeps_the_last_zero_rate(today):
    curve = zero_curve(today, extrapolator=k.Extrapolator1D_FlatSpot, compounding=k.Continuous)
    for t in (12.0, 30.0):
        assert curve.zeroRate(t, k.Continuous).rate() == pytest.approx(RATES[-1], abs=1e-12)


def test_discount_factor_curve_holds_the_ninety_seven_percent_node(today):
    curve = k.core_DiscountFactorCurveExt(today, ["1Y", "2Y"], [0.97, 0.94],
                                          k.Interpolator1D_Linear, k.Extrapolator1D_FlatForward,
                                          "NULL")
    one_year, two_years = today + k.Period(1, k.Years), today + k.Period(2, k.Years)
    assert curve.discount(one_year) == pytest.approx(0.97, rel=1e-14)
    assert curve.discount(two_years) == pytest.approx(0.94, rel=1e-14)
    assert curve.zeroRate(one_year, k.Actual365Fixed(), k.Compounded, k.Annual).rate() == \
        pytest.approx(1 / 0.97 - 1, abs=1e-12)
    # Between the reference date and the first pillar the zero rate is that of the pillar.
    assert curve.discount(today + 100) == pytest.approx(0.97 ** (100 / 365), rel=1e-13)


def test_flat_curve_and_spreads(today):
    flat = k.core_FlatForward(today, 0.03, k.NullCalendar(), k.Actual365Fixed(),
                              k.ModifiedFollowing, k.Compounded)
    assert flat.discount(7.0) == pytest.approx(1.03 ** -7, rel=1e-14)
    with pytest.raises(RuntimeError, match="^curve's extrapolation trait must be smithwilson$"):
        flat.smithwilsonAlpha()

    base = zero_curve(today, compounding=k.Continuous)
    zs = k.core_ZeroSpreadedTermStructure(base, 0.01, k.Continuous, k.NoFrequency)
    fs = k.core_ForwardSpreadedTermStructure(base, 0.01)
    for t in (0.7, 3.0, 8.0):
        assert zs.zeroRate(t, k.Continuous).rate() == \
            pytest.approx(base.zeroRate(t, k.Continuous).rate() + 0.01, abs=1e-12)
        assert fs.forwardRate(t, t + 0.5, k.Continuous).rate() == \
            pytest.approx(base.forwardRate(t, t + 0.5, k.Continuous).rate() + 0.01, abs=1e-12)


def test_spreads_need_a_curve():
    with pytest.raises(ValueError, match="^invalid null reference in method "
                                         "'new_core_ZeroSpreadedTermStructure', argument 1 of"):
        k.core_ZeroSpreadedTermStructure(None, 0.01, k.Continuous, k.NoFrequency)


def test_handles_reach_the_curve_they_hold(today):
    first = zero_curve(today)
    second = zero_curve(today, rates=[r + 0.01 for r in RATES])
    handle = k.RelinkableYieldTermStructureHandle(first)
    assert handle.discount(3.0) == first.discount(3.0)
    handle.linkTo(second)
    assert handle.discount(3.0) == second.discount(3.0)
    assert k.YieldTermStructureHandle(first).maxDate() == first.maxDate()
    assert not k.YieldTermStructureHandle()
    with pytest.raises(RuntimeError, match="^empty Handle cannot be dereferenced$"):
        k.YieldTermStructureHandle().discount(1.0)


@pytest.mark.parametrize("build, message", [
    (lambda d: zero_curve(d, tenors=["1Y", "2Y"], rates=[0.01]),
     "periods size is not same data size"),
    (lambda d: zero_curve(d, tenors=["1W", "7D"], rates=[0.01, 0.02]),
     "invalid date (January 22nd, 2025, vs January 22nd, 2025)"),
    # The explicit-conventions constructor keeps the specific reason.
    (lambda d: zero_curve(d, interpolator=42), "unknown interpolator1DType : 42"),
    (lambda d: zero_curve(d).setSmithwilsonParameter(0.1, 0.04),
     "curve's extrapolation trait must be smithwilson"),
    (lambda d: zero_curve(d, extrapolator=3).setSmithwilsonParameter(-0.1, 0.04),
     "alpha must be positive"),
])
def test_failures_carry_their_reason(today, build, message):
    with pytest.raises(RuntimeError) as err:
        build(today)
    assert str(err.value) == message


def test_arguments_are_typed(today):
    with pytest.raises(TypeError):
        k.core_ZeroYieldCurveExt(20250115, TENORS, RATES, 3, 1, k.NullCalendar(),
                                 k.Actual365Fixed(), k.ModifiedFollowing, k.Compounded)
    curve = zero_curve(today)
    assert isinstance(curve, k.YieldCurveExt) and isinstance(curve, k.YieldTermStructure)
    assert curve.extrapolation().type() == k.Extrapolator1D_FlatForward
