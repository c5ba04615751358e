import pytest

import kestrova as k

QL = pytest.importorskip("QuantLib")


def ql_date(d):
    return QL.Date(d.dayOfMonth(), d.month(), d.year())


def k_date(d):
    return k.Date(d.dayOfMonth(), d.month(), d.year())


Y, M = k.Years, k.Months


@pytest.mark.parametrize("effective, end, tenor, calendar, ql_calendar, rule, ql_rule", [
    (k.Date(15, 1, 2021), (1, Y), (3, M), k.NullCalendar(), QL.NullCalendar(),
     k.DateGeneration_Forward, QL.DateGeneration.Forward),
    (k.Date(29, 1, 2021), (3, Y), (3, M), k.SouthKorea(), QL.SouthKorea(QL.SouthKorea.KRX),
     k.DateGeneration_Forward, QL.DateGeneration.Forward),
    (k.Date(29, 1, 2021), (3, Y), (6, M), k.SouthKorea(), QL.SouthKorea(QL.SouthKorea.KRX),
     k.DateGeneration_Backward, QL.DateGeneration.Backward),
    (k.Date(31, 3, 2022), (2, Y), (1, M), k.UnitedStates(k.UnitedStates.Settlement),
     QL.UnitedStates(QL.UnitedStates.Settlement), k.DateGeneration_Forward,
     QL.DateGeneration.Forward),
])
def test_whole_tenors_agree_with_quantlib(effective, end, tenor, calendar, ql_calendar, rule,
                                          ql_rule):
    s = k.Schedule(effective, k.Period(*end), k.Period(*tenor), calendar, k.ModifiedFollowing,
                   rule)
    termination = calendar.advance(effective, k.Period(*end), k.ModifiedFollowing)
    ql_tenor = QL.Period(tenor[0], QL.Months if tenor[1] == M else QL.Years)
    expected = QL.Schedule(ql_date(effective), ql_date(termination), ql_tenor, ql_calendar,
                           QL.ModifiedFollowing, QL.ModifiedFollowing, ql_rule, False)
    assert [ql_date(d) for d in s] == list(expected)
    assert s.tenor() == k.Period(*tenor) and s.rule() == rule and not s.endOfMonth()
    assert s.calendar() == calendar and s.businessDayConvention() == k.ModifiedFollowing


def test_defaults_and_uneven_end_tenor():
    effective = k.Date(15, 1, 2021)
    quarterly = k.Schedule(effective, k.Period(1, Y), k.Period(3, M))
    assert list(quarterly) == [k.Date(15, 1, 2021), k.Date(15, 4, 2021), k.Date(15, 7, 2021),
                               k.Date(15, 10, 2021), k.Date(15, 1, 2022)]
    assert quarterly.calendar() == k.NullCalendar()
    assert quarterly.rule() == k.DateGeneration_Forward
    assert quarterly[-1] == quarterly.endDate() and len(quarterly) == quarterly.size() == 5
    with pytest.raises(IndexError):
        quarterly[5]

    forward = k.Schedule(effective, k.Period(1, Y), k.Period(5, M))
    assert list(forward) == [effective, k.Date(15, 6, 2021), k.Date(15, 11, 2021)]
    backward = k.Schedule(effective, k.Period(1, Y), k.Period(5, M), k.NullCalendar(),
                          k.ModifiedFollowing, k.DateGeneration_Backward)
    assert list(backward) == [effective, k.Date(15, 8, 2021), k.Date(15, 1, 2022)]
    assert not backward.isRegular(1) and backward.isRegular(2)


@pytest.mark.parametrize("end, tenor, rule, message", [
    ((0, M), (3, M), k.DateGeneration_Forward, "null period for enddate"),
    ((3, M), (6, M), k.DateGeneration_Forward, "endperiod is less than intervalTenor - 3M, 6M"),
    ((-1, M), (-3, M), k.DateGeneration_Forward,
     "effective date (January 15th, 2021) later than or equal to termination date "
     "(December 15th, 2020)"),
    ((1, Y), (-3, M), k.DateGeneration_Forward, "non positive tenor (-3M) not allowed"),
    ((1, Y), (0, M), k.DateGeneration_Forward, "not enough schedule_num"),
    ((1, Y), (3, M), k.DateGeneration_Zero, "not support use schedule"),
])
def test_schedule_failures(end, tenor, rule, message):
    with pytest.raises(RuntimeError) as e:
        k.Schedule(k.Date(15, 1, 2021), k.Period(*end), k.Period(*tenor), k.NullCalendar(),
                   k.ModifiedFollowing, rule)
    assert str(e.value) == message


P = k.Period


@pytest.mark.parametrize("args, fields", [
    ((), (P(0, k.Days), P(0, k.Days), True, True)),
    ((P(3, Y),), (P(0, k.Days), P(3, Y), True, True)),
    ((P(3, Y), False), (P(0, k.Days), P(3, Y), True, False)),
    (("3Y",), (P(0, k.Days), P(3, Y), True, True)),
    (("3Y", False), (P(0, k.Days), P(3, Y), True, False)),
    ((P(1, Y), P(3, Y)), (P(1, Y), P(3, Y), True, True)),
    ((P(1, Y), P(3, Y), False), (P(1, Y), P(3, Y), False, True)),
    ((P(1, Y), P(3, Y), False, False), (P(1, Y), P(3, Y), False, False)),
    (("1Y", "3Y"), (P(1, Y), P(3, Y), True, False)),
    (("1Y", "3Y", False), (P(1, Y), P(3, Y), False, False)),
    (("1Y", "3Y", True, True), (P(1, Y), P(3, Y), True, True)),
])
def test_period_interval_constructors(args, fields):
    i = k.PeriodInterval(*args)
    assert (i.startPeriod(), i.endPeriod(), i.includeStartPeriod(), i.includeEndPeriod()) == \
        fields


@pytest.mark.parametrize("interval, period, inside", [
    (k.PeriodInterval("1Y", "3Y"), P(2, Y), True),
    (k.PeriodInterval("1Y", "3Y"), P(1, Y), True),
    (k.PeriodInterval("1Y", "3Y"), P(12, M), True),
    (k.PeriodInterval("1Y", "3Y"), P(3, Y), False),
    (k.PeriodInterval("1Y", "3Y"), P(6, M), False),
    (k.PeriodInterval(P(3, Y)), P(0, k.Days), True),
    (k.PeriodInterval(P(3, Y)), P(3, Y), True),
    (k.PeriodInterval(P(1, Y), P(3, Y), False), P(1, Y), False),
    (k.PeriodInterval(P(1, Y), P(3, Y), False), P(3, Y), True),
    (k.WholePeriodInterval(), P(150, Y), True),
    (k.WholePeriodInterval(), P(151, Y), False),
])
def test_period_interval_check(interval, period, inside):
    assert interval.check(period) is inside


def test_period_interval_printing_and_lists():
    intervals = k.PeriodIntervalVector([k.PeriodInterval("1Y", "3Y"),
                                        k.PeriodInterval(P(6, M), P(2, Y), False, True),
                                        k.WholePeriodInterval()])
    assert [str(i) for i in intervals] == ["[1Y,3Y)", "(6M,2Y]", "[0D,150Y]"]
    assert repr(intervals[2]) == "[0D,150Y]"
    assert isinstance(k.WholePeriodInterval(), k.PeriodInterval)
    with pytest.raises(RuntimeError, match="unknown '3X' unit"):
        k.PeriodInterval("1Y", "3X")
    with pytest.raises(TypeError):
        k.PeriodInterval("1Y", "3Y", 1)
