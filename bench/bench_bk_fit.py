"""The Black-Karasinski tree fit on a monthly ten-year grid (121 points), side by side in one
process with QuantLib-Python's on the same (flat) curve and grid.

    PYTHONPATH=build/dev/kestrova python3 bench/bench_bk_fit.py

- kestrova: a new core_BK1FModel and its analyticPath(grid), which fits phi and theta on the
  grid and returns the mean short rate;
- QuantLib: TreeSwaptionEngine(BlackKarasinski(...), TimeGrid(times)), whose construction builds
  and fits the model's trinomial tree on that grid.
Each figure is the best of twenty interleaved rounds.
"""
import harness
import QuantLib as ql

import kestrova as k

TODAY = (15, 1, 2025)
RATE = 0.03
A, SIGMA = 0.1, 0.2


def rows(quick=False):
    today = k.Date(*TODAY)
    k.setEvaluationDate(today)
    grid = k.core_TimeEqualGrid(today, 10, 12)
    times = list(grid.times())
    curve = k.core_FlatForward(today, RATE, k.NullCalendar(), k.Actual365Fixed(),
                               k.ModifiedFollowing, k.Continuous)
    alpha = k.core_DeterministicParameter([1.0], [A])
    sigma = k.core_DeterministicParameter([1.0], [SIGMA])

    def fit():
        # a new model each time: a model keeps its last fit while grid, arguments and curve
        # stay the same
        k.core_BK1FModel("bk", curve, alpha, sigma).analyticPath(grid)

    qt = ql.Date(*TODAY)
    ql.Settings.instance().evaluationDate = qt
    ql_curve = ql.YieldTermStructureHandle(ql.FlatForward(qt, RATE, ql.Actual365Fixed(),
                                                          ql.Continuous))
    bk = ql.BlackKarasinski(ql_curve, A, SIGMA)
    ql_grid = ql.TimeGrid(times[1:])
    assert len(ql_grid) == len(times)
    ours, theirs = harness.interleaved(
        {"kestrova": fit, "QuantLib": lambda: ql.TreeSwaptionEngine(bk, ql_grid)}, rounds=20)
    return [harness.Row(f"BK tree fit, {len(times)} points", ours, theirs, "QuantLib-Python",
                        target=1.0)]


if __name__ == "__main__":
    harness.main(rows)
