import pytest

import kestrova as k

QL = pytest.importorskip("QuantLib")

TENORS = [k.Period(3, k.Months), k.Period(1, k.Years), k.Period(2, k.Years), k.Period(5, k.Years)]
VOLS = [0.25, 0.22, 0.21, 0.20]
PROBES = [0.0, 0.1, 0.25, 0.6, 1.0, 1.7, 2.0, 3.3, 5.0, 6.5, 12.0]


# curves here carry their reference dates: the global evaluation date is left alone
SETS_EVALUATION_DATE = False


def ql_date(d):
    return QL.Date(d.dayOfMonth(), d.month(), d.year())


def node_dates(today, calendar, tenors=TENORS):
    return [calendar.advance(today, t, k.ModifiedFollowing) for t in tenors]


def test_constant_vol_by_family_and_by_conventions(today):
    null = k.core_BlackConstantVol(today, 0.2, "NULL")
    assert (null.calendar(), null.dayCounter(), null.referenceDate()) == \
        (k.NullCalendar(), k.Actual365Fixed(), today)
    assert null.blackVol(3.0, 100.0) == 0.2
    usd = k.core_BlackConstantVol(today, 0.3, "irsusd")
    assert usd.calendar() == k.UnitedStates(k.UnitedStates.Settlement)
    assert usd.dayCounter() == k.Actual360()
    given = k.core_BlackConstantVol(today, 0.3, k.SouthKorea(), k.Actual360())
    assert given.blackVariance(2.0, 1.0) == pytest.approx(0.18, rel=1e-15)
    handle = k.RelinkableBlackVolTermStructureHandle(given)
    assert handle.blackVol(1.0, 1.0) == 0.3
    handle.linkTo(null)
    assert handle.blackVol(1.0, 1.0) == 0.2
    with pytest.raises(RuntimeError) as e:
        k.core_BlackConstantVol(today, 0.3, "KRX")
    assert str(e.value) == "unknown familyname :KRX\n available - irskrw_krccp, irsusd(testing)"


@pytest.mark.parametrize("interpolator, ql_interpolation", [
    (k.Interpolator1D_Linear, QL.LinearInterpolation),
    (k.Interpolator1D_BackwardFlat, QL.BackwardFlatInterpolation),
    (k.Interpolator1D_ForwardFlat, QL.ForwardFlatInterpolation),
    (k.Interpolator1D_CubicNaturalSpline, QL.CubicNaturalSpline),
    (k.Interpolator1D_MonotonicCubicNaturalSpline, QL.MonotonicCubicNaturalSpline),
])
def test_variance_curve_against_quantlib(today, interpolator, ql_interpolation):
    krx = k.SouthKorea()
    ours = k.core_BlackVarianceCurve(today, TENORS, VOLS, interpolator, krx, k.Actual365Fixed(),
                                     k.ModifiedFollowing)
    # QuantLib's interpolation of the variances vol^2 t over the node times, from zero at the
    # reference date, growing linearly beyond the last node
    dc = QL.Actual365Fixed()
    times = [0.0] + [dc.yearFraction(ql_date(today), ql_date(d))
                     for d in node_dates(today, krx)]
    variances = [0.0] + [v * v * t for v, t in zip(VOLS, times[1:])]
    interpolation = ql_interpolation(times, variances)

    def expected(t):
        return interpolation(t, True) if t <= times[-1] else variances[-1] * t / times[-1]

    assert ours.interpolatorType() == interpolator
    assert ours.maxDate() == node_dates(today, krx)[-1]
    for t in PROBES:
        assert ours.blackVariance(t, 1.0, True) == pytest.approx(expected(t), rel=1e-13,
                                                                 abs=1e-16), t
    assert ours.blackVol(1.3, 50.0) == ours.blackVol(1.3, 150.0)
    if interpolator == k.Interpolator1D_Linear:
        theirs = QL.BlackVarianceCurve(ql_date(today),
                                       [ql_date(d) for d in node_dates(today, krx)], VOLS, dc)
        for t in PROBES:
            assert ours.blackVariance(t, 1.0, True) == pytest.approx(
                theirs.blackVariance(t, 1.0, True), rel=1e-14, abs=1e-16)


def test_variance_curve_forms(today):
    krx = k.SouthKorea()
    by_family = k.core_BlackVarianceCurve(today, TENORS, VOLS, k.Interpolator1D_Linear,
                                          "IRSKRW_KRCCP")
    by_conventions = k.core_BlackVarianceCurve(today, TENORS, VOLS, k.Interpolator1D_Linear, krx,
                                               k.Actual365Fixed(), k.ModifiedFollowing)
    by_dates = k.core_BlackVarianceCurve(today, node_dates(today, krx), VOLS,
                                         k.Interpolator1D_Linear, k.Actual365Fixed())
    for t in PROBES:
        v = by_conventions.blackVariance(t, 1.0, True)
        assert by_family.blackVariance(t, 1.0, True) == v
        assert by_dates.blackVariance(t, 1.0, True) == v
    assert isinstance(by_dates, k.BlackVolTermStructure)


@pytest.mark.parametrize("tenors, vols, message", [
    ([k.Period(0, k.Days), k.Period(1, k.Years)], [0.2, 0.2],
     "cannot have dates[0] <= referenceDate"),
    ([k.Period(1, k.Years), k.Period(2, k.Years)], [0.2, 0.1], "variance must be non-decreasing"),
    ([k.Period(1, k.Years), k.Period(2, k.Years)], [0.2],
     "mismatch between date vector and black vol vector"),
])
def test_variance_curve_failures(today, tenors, vols, message):
    with pytest.raises(RuntimeError) as e:
        k.core_BlackVarianceCurve(today, tenors, vols, k.Interpolator1D_Linear, "KTB")
    assert str(e.value) == message


def test_variance_surface_against_quantlib(today):
    strikes = [80.0, 100.0, 120.0]
    vols = [[0.2 + 0.01 * i + 0.005 * j for j in range(4)] for i in range(3)]
    krx = k.SouthKorea()
    dates = node_dates(today, krx)
    theirs = QL.BlackVarianceSurface(ql_date(today), QL.SouthKorea(QL.SouthKorea.KRX),
                                     [ql_date(d) for d in dates], strikes, vols,
                                     QL.Actual365Fixed())
    surfaces = [
        k.core_BlackVarianceSurface(today, TENORS, strikes, vols, "KTB"),
        k.core_BlackVarianceSurface(today, TENORS, strikes, vols, krx, k.Actual365Fixed(),
                                    k.ModifiedFollowing),
        k.core_BlackVarianceSurface(today, dates, strikes, vols, k.Actual365Fixed()),
    ]
    assert surfaces[0].calendar() == krx and surfaces[2].calendar().empty()
    for s in surfaces:
        for t in (0.1, 0.5, 1.0, 3.0, 5.0):
            for strike in (70.0, 80.0, 95.0, 120.0, 130.0):
                assert s.blackVariance(t, strike, True) == pytest.approx(
                    theirs.blackVariance(t, strike, True), rel=1e-14)
    with pytest.raises(RuntimeError) as e:
        k.core_BlackVarianceSurface(today, [], strikes, [[], [], []], k.Actual365Fixed())
    assert str(e.value) == "no dates given for the black variance surface"


def test_swaption_volatilities_against_quantlib(today):
    quote = k.SimpleQuote(0.25)
    constant = k.core_ConstantSwaptionVolatility(today, k.SouthKorea(), k.ModifiedFollowing,
                                                 0.25, k.Actual365Fixed())
    quoted = k.core_ConstantSwaptionVolatility(today, k.SouthKorea(), k.ModifiedFollowing,
                                               k.QuoteHandle(quote), k.Actual365Fixed(),
                                               k.Normal, 0.0)
    assert constant.volatility(1.0, 5.0, 0.03) == 0.25
    assert constant.volatilityType() == k.ShiftedLognormal
    assert quoted.volatilityType() == k.Normal
    quote.setValue(0.01)
    assert quoted.volatility(k.Period(1, k.Years), k.Period(5, k.Years), 0.03) == 0.01

    option_tenors = [k.Period(1, k.Years), k.Period(2, k.Years), k.Period(5, k.Years)]
    swap_tenors = [k.Period(1, k.Years), k.Period(5, k.Years), k.Period(10, k.Years)]
    vols = [[0.20, 0.21, 0.22], [0.19, 0.20, 0.21], [0.18, 0.185, 0.19]]
    ours = k.core_SwaptionVolatilityMatrix(today, k.SouthKorea(), k.ModifiedFollowing,
                                           option_tenors, swap_tenors, vols, k.Actual365Fixed())
    ql_swaps = [QL.Period(1, QL.Years), QL.Period(5, QL.Years), QL.Period(10, QL.Years)]
    theirs = QL.SwaptionVolatilityMatrix(ql_date(today),
                                         [ql_date(d) for d in ours.optionDates()], ql_swaps,
                                         QL.Matrix(vols), QL.Actual365Fixed())
    expected_dates = [k.SouthKorea().advance(today, p, k.ModifiedFollowing)
                      for p in option_tenors]
    assert list(ours.optionDates()) == expected_dates
    for t, length in [(0.5, 2.0), (1.5, 7.0), (3.0, 1.0), (4.9, 9.9)]:
        assert ours.volatility(t, length, 0.03) == pytest.approx(
            theirs.volatility(t, length, 0.03), rel=1e-14)
    by_dates = k.core_SwaptionVolatilityMatrix(
        today, k.SouthKorea(), k.ModifiedFollowing,
        [ours.optionDateFromTenor(p) for p in option_tenors], swap_tenors, vols,
        k.Actual365Fixed(), False, k.ShiftedLognormal)
    assert list(by_dates.optionDates()) == list(ours.optionDates())
    assert by_dates.volatility(1.5, 7.0, 0.03) == ours.volatility(1.5, 7.0, 0.03)
    handle = k.SwaptionVolatilityStructureHandle(ours)
    assert handle.volatility(1.5, 7.0, 0.03) == ours.volatility(1.5, 7.0, 0.03)


def test_quotes_and_their_lists():
    quote = k.SimpleQuote(1.5)
    handle = k.RelinkableQuoteHandle(quote)
    other = k.SimpleQuote(2.5)
    quotes = k.QuoteVector([quote, other])
    handles = k.QuoteHandleVector([k.QuoteHandle(quote), handle])
    assert [q.value() for q in quotes] == [1.5, 2.5]
    quote.setValue(3.0)
    assert [h.value() for h in handles] == [3.0, 3.0]
    handle.linkTo(other)
    assert handles[1].value() == 2.5 and handles[0].value() == 3.0
    assert len(k.RelinkableQuoteHandleVector([handle, handle])) == 2
    assert len(k.QuoteVectorVector([[quote], [quote, other]])[1]) == 2
    quote.setValue()
    assert not quote.isValid()
    empty = k.QuoteHandle()
    assert not empty
    with pytest.raises(RuntimeError, match="empty Handle cannot be dereferenced"):
        empty.value()
