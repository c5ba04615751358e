"""Re-dated copies and shocked views of a curve through the curve builder."""
import math

import pytest

import kestrova as k

TODAY = k.Date(15, 1, 2025)
TENORS = ["6M", "1Y", "2Y", "3Y", "5Y", "10Y"]
RATES = [0.030, 0.031, 0.033, 0.034, 0.036, 0.038]
DC = k.Actual365Fixed()


def zero_curve(extrapolator=k.Extrapolator1D_FlatForward, compounding=k.Compounded):
    return k.core_ZeroYieldCurveExt(TODAY, TENORS, RATES, k.Interpolator1D_Linear, extrapolator,
                                    k.NullCalendar(), DC, k.ModifiedFollowing, compounding)


def annual(curve, t):
    return curve.zeroRate(t, k.Compounded, k.Annual, True).rate()


def node_time(curve, tenor):
    return curve.timeFromReference(curve.dateFromPeriod(k.periodParse(tenor)))


def test_interval_view_shifts_exactly_its_half_open_range():
    curve = zero_curve()
    builder = k.core_YieldCurveBuilder(curve)
    view = builder.zero_shock_wrapper(k.PeriodInterval("1Y", "3Y"), 1e-4, True)
    base = builder.base_curve()
    t1, t3 = node_time(curve, "1Y"), node_time(curve, "3Y")
    for t, shift in [(0.5, 0.0), (t1, 0.0), (4.0, 0.0), (2.0, 1e-4), (t3, 1e-4)]:
        assert annual(view, t) - annual(base, t) == pytest.approx(shift, abs=1e-15), t


@pytest.mark.parametrize("extrapolator", [k.Extrapolator1D_FlatForward,
                                          k.Extrapolator1D_FlatSpot,
                                          k.Extrapolator1D_SmithWilson])
def test_zero_spread_views_are_the_curve_itself_inside_and_beyond_the_nodes(extrapolator):
    curve = zero_curve(extrapolator)
    builder = k.core_YieldCurveBuilder(curve)
    flat = builder.zero_shock_wrapper(0.0, True)
    piecewise = builder.zero_shock_wrapper(k.PeriodInterval("3Y", "10Y"), 0.0, True)
    for t in (0.25, 1.7, 6.0, 10.0, 12.0, 30.0):
        z = curve.zeroRate(t, k.Continuous, k.NoFrequency, True).rate()
        assert flat.zeroRate(t, k.Continuous, k.NoFrequency, True).rate() == \
            pytest.approx(z, abs=1e-14)
        assert piecewise.zeroRate(t, k.Continuous, k.NoFrequency, True).rate() == \
            pytest.approx(z, abs=1e-14)


def test_shifted_views_keep_the_shifted_forward_beyond_the_last_node():
    curve = zero_curve()
    builder = k.core_YieldCurveBuilder(curve)
    last = node_time(curve, "10Y")
    # a key-rate bucket reaching past the last node prices there (both views alike)
    for view in (builder.zero_shock_wrapper(1e-4, True),
                 builder.zero_shock_wrapper(k.PeriodInterval("5Y", "150Y"), 1e-4, True)):
        for t in (15.0, 30.0):
            fwd_view = -math.log(view.discount(t + 1e-3) / view.discount(t - 1e-3)) / 2e-3
            fwd_base = -math.log(curve.discount(t + 1e-3) / curve.discount(t - 1e-3)) / 2e-3
            assert fwd_view - fwd_base == pytest.approx(1e-4, abs=1e-12)
        assert annual(view, last) - annual(curve, last) == pytest.approx(1e-4, abs=1e-15)
    # a bucket ending before the last node leaves the far end alone
    near = builder.zero_shock_wrapper(k.PeriodInterval("1Y", "3Y"), 1e-4, True)
    assert near.discount(25.0) == pytest.approx(curve.discount(25.0), rel=1e-14)


def test_views_follow_the_base_handle_and_old_handles_come_back():
    curve = zero_curve()
    builder = k.core_YieldCurveBuilder(curve)
    handle = builder.base_curve()
    view = builder.zero_shock_wrapper(2e-4, True)
    before = (handle.discount(3.0), view.discount(3.0))
    later = k.Date(15, 1, 2026)
    rolled = builder.clone(later)
    builder.set_basecurve(rolled)
    assert handle.referenceDate() == later and view.referenceDate() == later
    assert view.discount(3.0) == pytest.approx(
        rolled.discount(3.0) / (1 + 2e-4 / (1 + annual(rolled, 3.0))) ** 3, rel=1e-12)
    builder.setback_basecurve()
    assert (handle.discount(3.0), view.discount(3.0)) == before
    assert handle.referenceDate() == TODAY


@pytest.mark.parametrize("compounding", [k.Compounded, k.Continuous])
def test_clones_roll_the_tenors_and_rebuild_the_curve(compounding):
    curve = zero_curve(compounding=compounding)
    builder = k.core_YieldCurveBuilder(curve)
    later = k.Date(20, 3, 2026)
    rolled = builder.clone(later)
    assert rolled.referenceDate() == later
    for tenor, rate in zip(TENORS, RATES):
        d = k.NullCalendar().advance(later, k.periodParse(tenor), k.ModifiedFollowing)
        assert rolled.zeroRate(d, DC, compounding, k.Annual).rate() == \
            pytest.approx(rate, abs=1e-14)
    for copy in (builder.clone(), builder.clone(curve)):
        assert [copy.discount(t) for t in (0.3, 4.0, 20.0)] == \
            pytest.approx([curve.discount(t) for t in (0.3, 4.0, 20.0)], rel=1e-15)


@pytest.mark.parametrize("compounding", [k.Compounded, k.Continuous])
def test_node_bucket_shocks_move_the_nodes_in_the_interval(compounding):
    curve = zero_curve(compounding=compounding)
    builder = k.core_YieldCurveBuilder(curve)
    unshocked = builder.shock_clone(k.WholePeriodInterval(), 0.0, TODAY)
    bucket = builder.shock_clone(k.PeriodInterval("1Y", "3Y"), 1e-4, TODAY)
    other = k.core_ZeroYieldCurveExt(TODAY, ["1Y", "4Y"], [0.02, 0.03], k.Interpolator1D_Linear,
                                     k.Extrapolator1D_FlatForward, k.NullCalendar(), DC,
                                     k.ModifiedFollowing, compounding)
    respaced = builder.zero_shock_clone(k.PeriodInterval("2Y", "5Y"), 1e-4, other, TODAY)
    for tenor in TENORS:
        d = curve.dateFromPeriod(k.periodParse(tenor))
        z = curve.zeroRate(d, DC, compounding, k.Annual).rate()
        shift = 1e-4 if tenor in ("1Y", "2Y") else 0.0
        assert unshocked.zeroRate(d, DC, compounding, k.Annual).rate() == \
            pytest.approx(z, abs=1e-14)
        assert bucket.zeroRate(d, DC, compounding, k.Annual).rate() == \
            pytest.approx(z + shift, abs=1e-14)
    for tenor, shift in (("1Y", 0.0), ("4Y", 1e-4)):
        d = curve.dateFromPeriod(k.periodParse(tenor))
        assert respaced.zeroRate(d, DC, compounding, k.Annual).rate() == pytest.approx(
            curve.zeroRate(d, DC, compounding, k.Annual).rate() + shift, abs=1e-14)


def test_a_user_prices_a_bond_on_parallel_and_key_rate_bumps():
    curve = zero_curve()
    builder = k.core_YieldCurveBuilder(curve)
    cash_flows = [(t, 3.5) for t in range(1, 10)] + [(10, 103.5)]

    def price(c):
        return sum(a * c.discount(float(t)) for t, a in cash_flows)

    base = price(builder.base_curve())
    up = price(builder.zero_shock_wrapper(1e-4, True))
    edges = ["0D", "1Y", "2Y", "3Y", "5Y", "10Y", "150Y"]
    buckets = [price(builder.zero_shock_wrapper(k.PeriodInterval(a, b), 1e-4, True)) - base
               for a, b in zip(edges, edges[1:])]
    assert up < base
    assert sum(buckets) == pytest.approx(up - base, rel=1e-4)


def test_view_construction_and_the_curves_nodes():
    curve = zero_curve()
    assert len(curve.this_dates()) == len(TENORS) + 1 and curve.this_times()[0] == 0.0
    assert curve.this_data()[1] == pytest.approx(math.log(1.030), abs=1e-15)
    with pytest.raises(RuntimeError, match="^curve has no nodes$"):
        k.core_FlatForward(TODAY, 0.03, k.NullCalendar(), DC, k.ModifiedFollowing,
                           k.Continuous).this_dates()
    view = k.core_ZeroSpreadedTermStructureExt(yieldCurve=curve, spread=0.01,
                                               useOwnExtrapolation=False)
    assert annual(view, 2.5) - annual(curve, 2.5) == pytest.approx(0.01, abs=1e-15)
    dates = [TODAY + 365, TODAY + 730]
    piecewise = k.core_PiecewiseZeroSpreadedTermStructureExt(curve, [0.0, 0.01], dates, False)
    assert list(piecewise.spreadDates()) == dates
    with pytest.raises(RuntimeError, match="^no spreads given$"):
        k.core_PiecewiseZeroSpreadedTermStructureExt(curve, [], [], False)
    with pytest.raises(RuntimeError, match="^spread and date vector have different sizes$"):
        k.core_PiecewiseZeroSpreadedTermStructureExt(curve, [0.0], dates, False)
