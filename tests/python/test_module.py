"""Rules of the Python boundary: errors, conversions, containers and value types."""
import pytest

import kestrova as k


def test_version_and_both_module_names():
    import _kestrova

    assert k.__version__ == "0.8.21 - x86"
    assert _kestrova.__version__ == k.__version__


def test_quantlib_error_becomes_runtime_error_with_the_message_alone():
    with pytest.raises(RuntimeError) as e:
        k.core_TimeEqualGrid(k.Date(1, 1, 2025), 1, 0)
    assert str(e.value) == "nPerYear must be positive"


def test_out_of_range_becomes_index_error():
    g = k.core_TimeEqualGrid(k.Date(1, 1, 2025), 1, 4)
    with pytest.raises(IndexError):
        g.date_at(len(g))
    with pytest.raises(IndexError):
        k.DoubleVector([1.0])[3]


@pytest.mark.parametrize(
    "call, error, text",
    [
        (lambda: k.core_TimeEqualGrid(2025.5, 1, 4), TypeError,
         "in method 'new_core_TimeEqualGrid', argument 1 of type 'QuantLib::Date const &'"),
        (lambda: k.core_TimeEqualGrid(None, 1, 4), ValueError,
         "invalid null reference in method 'new_core_TimeEqualGrid', argument 1 of type "
         "'QuantLib::Date const &'"),
        (lambda: k.Date(1, 1, 2025).weekday(3), TypeError, None),
        (lambda: k.core_TimeGrid(k.Date(1, 1, 2025).serialNumber(), 3), TypeError,
         "Wrong number or type of arguments for overloaded function 'new_core_TimeGrid'.\n"
         "  Possible C/C++ prototypes are:\n"
         "    QuantLib::DatedTimeGrid::DatedTimeGrid(QuantLib::Date const &,QuantLib::Size,"),
        (lambda: k.core_TimeArrayGrid(k.Date(1, 1, 2025), ["a"] * 11), TypeError,
         "in method 'new_core_TimeArrayGrid', argument 2 of type "
         "'std::vector< QuantLib::Time,std::allocator< QuantLib::Time > > const &'"),
    ],
)
def test_conversion_errors(call, error, text):
    with pytest.raises(error) as e:
        call()
    if text is not None:
        assert str(e.value).startswith(text)


def test_bool_arguments_take_only_bool():
    kr = k.Calendar("kr")
    d = k.Date(31, 1, 2025)
    assert kr.advance(d, 1, k.Months, k.Following, True) == k.Date(28, 2, 2025)
    with pytest.raises(TypeError):
        kr.advance(d, 1, k.Months, k.Following, 1)
    with pytest.raises(TypeError):
        k.Actual360(1)


def test_sizes_reject_negative_integers():
    with pytest.raises((TypeError, OverflowError)):
        k.core_TimeEqualGrid(k.Date(1, 1, 2025), -1, 4)


class TestMatrix:
    def test_from_sequences_of_ints_and_floats(self):
        m = k.transpose([[1, 2, 3], (4.5, 5, 6)])
        assert (m.rows(), m.columns()) == (3, 2)
        assert m.tolist() == [[1.0, 4.5], [2.0, 5.0], [3.0, 6.0]]
        assert all(type(x) is float for row in m.tolist() for x in row)
        assert m[2][1] == 6.0 and m[2, 1] == 6.0

    @pytest.mark.parametrize(
        "value, text",
        [
            ([[1, 2], [3]], "Matrix must have equal-length rows"),
            ([[1, "x"]], "doubles expected"),
            ([[1, None]], "doubles expected"),
            (3.0, "Matrix expected"),
            ([1.0, 2.0], "Matrix expected"),
        ],
    )
    def test_conversion_failures(self, value, text):
        with pytest.raises(TypeError) as e:
            k.transpose(value)
        assert str(e.value) == text

    def test_helpers(self):
        i3 = k.IdentityMatrix(3)
        assert i3.tolist() == [[1.0, 0, 0], [0, 1.0, 0], [0, 0, 1.0]]
        op = k.outerProduct([1, 2], [3, 4, 5])
        assert op.tolist() == [[3.0, 4.0, 5.0], [6.0, 8.0, 10.0]]
        assert (i3 * k.Array(3, 2.0))[1] == 2.0
        s = k.pseudoSqrt([[1.0, 0.5], [0.5, 1.0]], k.SalvagingAlgorithm_NoAlgorithm)
        product = (s * k.transpose(s)).tolist()
        assert product[0] == pytest.approx([1.0, 0.5]) and product[1] == pytest.approx([0.5, 1.0])


CONTAINER_OPERATIONS = [
    "iterator", "__nonzero__", "__bool__", "__len__", "__getslice__", "__setslice__",
    "__delslice__", "__delitem__", "__getitem__", "__setitem__", "pop", "append", "empty",
    "size", "swap", "begin", "end", "rbegin", "rend", "clear", "get_allocator", "pop_back",
    "erase", "push_back", "front", "back", "assign", "resize", "insert", "reserve", "capacity",
]


@pytest.mark.parametrize(
    "cls, items",
    [
        (k.DoubleVector, [1.5, 2.0]),
        (k.DoubleVectorVector, [[1.0], [2.0, 3.0]]),
        (k.IntVector, [1, -2]),
        (k.UnsignedIntVector, [1, 2]),
        (k.BoolVector, [True, False]),
        (k.BoolVectorVector, [[True], [False, True]]),
        (k.StrVector, ["a", "b"]),
        (k.StrVectorVector, [["a"], ["b", "c"]]),
        (k.DateVector, [k.Date(1, 1, 2025), k.Date(2, 1, 2025)]),
        (k.PeriodVector, [k.Period(3, k.Months), k.Period(1, k.Years)]),
    ],
)
def test_containers(cls, items):
    for op in CONTAINER_OPERATIONS:
        assert hasattr(cls, op), op
    def plain(x):
        return [plain(y) for y in x] if isinstance(x, (tuple, list)) or hasattr(x, "size") else x

    v = cls(items)
    assert len(v) == 2 and bool(v) and not v.empty()
    v.append(items[0])
    assert v.size() == 3 and plain(v[-1]) == plain(items[0])
    assert plain(list(v[0:2])) == plain(items)
    del v[0]
    assert v.size() == 2
    v.clear()
    assert not v


def test_lists_and_tuples_are_accepted_for_vectors():
    times = tuple(0.5 * i for i in range(1, 12))
    g = k.core_TimeArrayGrid(k.Date(1, 1, 2025), times)
    assert list(g.times())[1:] == list(times)
    g2 = k.core_TimeArrayGrid(k.Date(1, 1, 2025), k.DoubleVector(list(times)))
    assert g2.times() == g.times()


class TestValueTypes:
    def test_dates(self):
        d = k.Date(31, 1, 2024)
        assert d + k.Period(1, k.Months) == k.Date(29, 2, 2024)
        assert d + 1 == k.Date(1, 2, 2024) and d - 31 == k.Date(31, 12, 2023)
        assert k.Date(1, 3, 2024) - d == 30
        assert d < k.Date(1, 2, 2024) and d != k.Date(1, 2, 2024)
        assert {d: 1}[k.Date(31, 1, 2024)] == 1
        assert d.ISO() == "2024-01-31" and d.weekday() == k.Wednesday
        assert k.Date(d.serialNumber()) == d
        assert repr(d) == "Date(31,1,2024)" and str(d) == "January 31st, 2024"
        assert k.Date.isLeap(2024) and k.Date.endOfMonth(d) == d

    def test_periods(self):
        p = k.Period(6, k.Months)
        assert p + k.Period(1, k.Years) == k.Period(18, k.Months)
        assert p * 2 == k.Period(1, k.Years)
        assert k.Period(1, k.Years) > p
        assert str(k.periodParse("1Y_6M")) == str(k.Period(18, k.Months))
        assert k.Period(k.Quarterly) == k.Period(3, k.Months)

    def test_calendars_and_day_counters(self):
        kr = k.SouthKorea()
        assert kr == k.Calendar("kr") == k.calendarParse("SouthKorea")
        assert not kr.isBusinessDay(k.Date(1, 1, 2025))
        assert kr.adjust(k.Date(1, 1, 2025)) == k.Date(2, 1, 2025)
        assert kr.businessDaysBetween(k.Date(6, 1, 2025), k.Date(13, 1, 2025)) == 5
        joint = k.JointCalendar(k.UnitedStates(), k.UnitedKingdom())
        assert not joint.isBusinessDay(k.Date(4, 7, 2025))
        assert not joint.isBusinessDay(k.Date(25, 8, 2025))
        wk = k.WeekendsOnly()
        wk.addHoliday(k.Date(3, 3, 2025))
        assert not wk.isBusinessDay(k.Date(3, 3, 2025))
        wk.removeHoliday(k.Date(3, 3, 2025))
        assert wk.isBusinessDay(k.Date(3, 3, 2025))
        dc = k.Actual365Fixed()
        assert dc.dayCount(k.Date(1, 1, 2025), k.Date(1, 1, 2026)) == 365
        assert dc.yearFraction(k.Date(1, 1, 2024), k.Date(1, 1, 2025)) == pytest.approx(366 / 365)
        assert k.Thirty360(k.Thirty360_BondBasis).name() == k.dayCounterParse("30/360").name()
        assert k.Actual365NoLeap().yearFraction(k.Date(1, 2, 2024), k.Date(1, 3, 2024)) \
            == pytest.approx(28 / 365)

    def test_user_calendars_share_their_holidays(self):
        a, b = k.UserCalendar("desk"), k.UserCalendar("other")
        assert a.name() == b.name()
        d = k.Date(4, 3, 2025)
        a.addHoliday(d)
        try:
            assert not b.isBusinessDay(d)
        finally:
            a.removeHoliday(d)

    def test_currencies_and_constants(self):
        assert k.currencyParse("usd") == k.USDCurrency()
        assert k.currencyToString(k.KRWCurrency()) == k.KRWCurrency().name()
        assert (k.Sunday, k.January, k.December, k.Annual, k.Monthly) == (1, 1, 12, 1, 12)
        for name in ["Thirty360_USA", "ActualActual_ISDA", "DateGeneration_Backward",
                     "DateGeneration_CDS", "SalvagingAlgorithm_Spectral", "JoinBusinessDays",
                     "IMM_Z", "Simple", "SimpleThenCompounded", "HalfMonthModifiedFollowing",
                     "Money_AutomatedConversion", "OtherFrequency"]:
            assert isinstance(getattr(k, name), int), name

    def test_evaluation_date(self):
        k.setEvaluationDate(k.Date(3, 3, 2025))
        assert k.Settings.instance().evaluationDate == k.Date(3, 3, 2025)
        k.Settings.setEvaluationDate(k.Date(4, 3, 2025))
        assert k.Settings.getEvaluationDate() == k.Date(4, 3, 2025)
        assert k.nullInt() == 2147483647 and k.nullDouble() > 1e38


def test_parsers_and_printers():
    assert k.businessDayConventionParse("mf") == k.ModifiedFollowing
    with pytest.raises(RuntimeError) as e:
        k.businessDayConventionParse("modified-following")
    assert str(e.value).startswith("unknown businessDayConvension : modified-following\n")
    assert k.compoundingParse("continuous") == k.Continuous
    assert k.frequencyParse("quarterly") == k.Quarterly
    assert k.compoundingToString(k.Compounded) == "Compounded"
    assert k.frequencyToString(k.Semiannual) == "Semiannual"
    assert k.businessDayConventionToString(k.ModifiedFollowing) == "Modified Following"
    assert k.dayCounterToString(k.Actual360()) == "Actual/360"
    assert k.calendarToString(k.NullCalendar()) == k.NullCalendar().name()
    assert k.dateParseISO("2020-02-29") == k.Date(29, 2, 2020)
    assert k.dateParse_yyyymmdd("20200229") == k.Date(29, 2, 2020)
    with pytest.raises(RuntimeError, match="invalid format"):
        k.dateParseISO("2020-2-29")


def test_lives_beside_quantlibs_own_module():
    # both are SWIG modules: their type tables must stay apart
    import QuantLib as ql

    v = k.StrVector(["a", "b"])
    v.append("c")
    assert list(v[0:2]) == ["a", "b"]
    assert list(ql.StrVector(["x", "y"])[0:1]) == ["x"]
    assert list(k.DoubleVector([1.0, 2.0])) == [1.0, 2.0]
