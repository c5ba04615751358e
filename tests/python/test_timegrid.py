"""Time grids from Python."""
import pytest

import kestrova as k


def test_yearly_grid_ends_exactly_on_max_year():
    ref = k.Date(15, 1, 2025)
    g = k.core_TimeGrid(ref, 10)
    assert len(g) == 11
    assert g.times()[-1] == 10.0
    assert g.dates()[-1] == k.Date(15, 1, 2035)
    assert g.refDate() == ref and g[0] == 0.0
    assert list(g) == list(g.times())


def test_monthly_on_day_31_from_april():
    g = k.core_TimeGrid(k.Date(15, 4, 2025), 3, "monthly", 1, 31)
    assert list(g.dates()[:5]) == [k.Date(15, 4, 2025), k.Date(30, 4, 2025), k.Date(31, 5, 2025),
                                   k.Date(30, 6, 2025), k.Date(31, 7, 2025)]
    assert all(k.Date.isEndOfMonth(d) for d in g.dates()[1:])


def test_grid_accessors_agree():
    g = k.core_TimeEqualGrid(k.Date(2, 1, 2025), 2, 12)
    times, dts = g.times(), g.dts()
    assert len(dts) == len(times) - 1
    for i, dt in enumerate(dts):
        assert dt == pytest.approx(times[i + 1] - times[i])
        assert g.dt(i) == pytest.approx(dt)
    assert g.index(times[5]) == 5
    assert g.closestIndex(times[5] + 1e-3) == 5
    assert g.closestTime(times[5] - 1e-3) == times[5]
    assert g.closestIndex_Date(g.dates()[7] + 1) == 7
    assert g.date_at(3) == g.dates()[3]
    assert isinstance(g, k.core_TimeGrid)


def test_time_array_grid():
    times = [0.5 * i for i in range(1, 12)]
    g = k.core_TimeArrayGrid(k.Date(15, 1, 2024), times)
    assert len(g) == 12
    assert g.dates()[2] == k.Date(15, 1, 2025)
    with pytest.raises(RuntimeError, match="too small times size : 10"):
        k.core_TimeArrayGrid(k.Date(15, 1, 2024), times[:10])
    with pytest.raises(RuntimeError, match="strictly increasing"):
        k.core_TimeArrayGrid(k.Date(15, 1, 2024), times[::-1])


@pytest.mark.parametrize("frequency", ["menual", "MENUAL", "Menual"])
def test_menual_is_a_single_point(frequency):
    assert len(k.core_TimeGrid(k.Date(1, 1, 2025), 5, frequency)) == 1


def test_dotted_frequency_names():
    assert len(k.core_TimeGrid(k.Date(15, 4, 2025), 1, "grid.month", 1, 15)) == 13
    with pytest.raises(RuntimeError, match="unknown timegrid frequency : .MONTH"):
        k.core_TimeGrid(k.Date(15, 4, 2025), 1, ".month")
