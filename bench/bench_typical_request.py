"""The typical request timed side by side in one process.

    PYTHONPATH=build/py/kestrova python3 bench/bench_typical_request.py [samples ...] \
        [--no-quantlib]

- kestrova: core_ScenarioGenerator2.generate() with a Hull-White model and a 3Y spot-rate
  calculation on a monthly ten-year grid, Sobol draws, the result file written;
- numpy: the same work as an analyst writes it: Sobol normals (scipy), the exact Hull-White step
  vectorised over scenarios, the spot rate by the affine formula, numpy.savez of both arrays;
- QuantLib: QuantLib-Python's GaussianSobolPathGenerator on its HullWhiteProcess, the spot rate
  from its HullWhite model's discountBond, kept in a numpy array and saved.
Each figure is the best of a few runs (five for kestrova, three for numpy, one for QuantLib):
at 100,000 scenarios every run writes about 200 MB, and the page cache makes single runs noisy.
"""
import math
import os
import sys
import tempfile
import time

import numpy as np

import kestrova as k

TENORS = ["3M", "6M", "1Y", "2Y", "3Y", "5Y", "7Y", "10Y", "15Y", "20Y"]
RATES = [0.0310, 0.0305, 0.0298, 0.0295, 0.0301, 0.0315, 0.0327, 0.0340, 0.0352, 0.0358]
A, SIGMA, SPOT_T = 0.05, 0.01, 3.0
TODAY = (15, 1, 2025)


def best(f, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        f()
        times.append(time.perf_counter() - start)
    return min(times)


def kestrova_run(samples, directory):
    today = k.Date(*TODAY)
    k.setEvaluationDate(today)
    curve = k.core_ZeroYieldCurveExt(today, TENORS, RATES, k.Interpolator1D_Linear,
                                     k.Extrapolator1D_FlatForward, k.NullCalendar(),
                                     k.Actual365Fixed(), k.ModifiedFollowing, k.Continuous)
    hw = k.core_HullWhite1FModel("hw", curve, k.core_DeterministicParameter([1.0], [A]),
                                 k.core_DeterministicParameter([1.0], [SIGMA]))
    spot = k.core_SpotRateCalc("spot3y", hw, SPOT_T, k.Continuous)
    grid = k.core_TimeEqualGrid(today, 10, 12)
    path = os.path.join(directory, "kestrova.npz")

    def run():
        rsg = k.core_Rsg(samples, len(grid) - 1, 1, 0, False, "sobol", "jaeckel", "invnormal")
        k.core_ScenarioGenerator2([hw], [spot], k.IdentityMatrix(1), grid, rsg, path, False, "",
                                  "{}").generate()
    return run, curve, grid


def numpy_run(samples, directory, curve, grid):
    from scipy.stats import norm, qmc
    t = np.array(grid.times())
    dt = np.diff(t)
    n = len(dt)
    # the curve's instantaneous forwards and discounts on the grid, as an analyst would take them
    h = 1e-4
    disc = np.array([curve.discount(x) for x in t])
    fwd = np.array([-(math.log(curve.discount(x + h)) - math.log(curve.discount(max(x - h, 0.0))))
                    / (x + h - max(x - h, 0.0)) for x in t])
    disc_T = np.array([curve.discount(x + SPOT_T) for x in t])
    path = os.path.join(directory, "numpy.npz")

    def run():
        sobol = qmc.Sobol(d=n, scramble=False)
        sobol.fast_forward(1)
        z = norm.ppf(sobol.random(samples))                      # samples x n
        alpha = fwd + 0.5 * (SIGMA / A * (1 - np.exp(-A * t))) ** 2
        decay = np.exp(-A * dt)
        shift = alpha[1:] - decay * alpha[:-1]
        sd = np.sqrt(0.5 * SIGMA ** 2 / A * (1 - np.exp(-2 * A * dt)))
        r = np.empty((samples, n + 1))
        r[:, 0] = fwd[0]
        for i in range(n):
            r[:, i + 1] = decay[i] * r[:, i] + shift[i] + sd[i] * z[:, i]
        B = (1 - math.exp(-A * SPOT_T)) / A
        lnA = (np.log(disc_T / disc) + B * fwd
               - 0.25 * (SIGMA * B) ** 2 * (1 - np.exp(-2 * A * t)) / A)
        spot = (B * r - lnA) / SPOT_T
        np.savez(path, hw=r, spot3y=spot)
    return run


def quantlib_run(samples, directory):
    import QuantLib as ql
    today = ql.Date(*TODAY)
    ql.Settings.instance().evaluationDate = today
    dates = [today] + [ql.NullCalendar().advance(today, ql.Period(x)) for x in TENORS]
    curve = ql.ZeroCurve(dates, [RATES[0]] + RATES, ql.Actual365Fixed(), ql.NullCalendar(),
                         ql.Linear(), ql.Continuous)
    curve.enableExtrapolation()
    handle = ql.YieldTermStructureHandle(curve)
    process = ql.HullWhiteProcess(handle, A, SIGMA)
    model = ql.HullWhite(handle, A, SIGMA)
    steps = 120
    path = os.path.join(directory, "quantlib.npz")

    def run():
        rsg = ql.GaussianLowDiscrepancySequenceGenerator(
            ql.UniformLowDiscrepancySequenceGenerator(steps))
        generator = ql.GaussianSobolPathGenerator(process, 10.0, steps, rsg, False)
        rates = np.empty((samples, steps + 1))
        spots = np.empty((samples, steps + 1))
        for s in range(samples):
            p = generator.next().value()
            for i in range(steps + 1):
                ti, ri = p.time(i), p[i]
                rates[s, i] = ri
                spots[s, i] = -math.log(model.discountBond(ti, ti + SPOT_T, ri)) / SPOT_T
        np.savez(path, hw=rates, spot3y=spots)
    return run


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    with_quantlib = "--no-quantlib" not in sys.argv
    sizes = [int(a) for a in args] or [10000, 100000]
    directory = tempfile.mkdtemp()
    print("typical request: Hull-White + 3Y spot rate, 121-point monthly grid, Sobol, file written")
    print("%9s  %12s  %12s  %12s  %9s  %9s" % ("scenarios", "kestrova s", "numpy s",
                                             "QuantLib s", "numpy/k", "QL/k"))
    for samples in sizes:
        ours, curve, grid = kestrova_run(samples, directory)
        t_ours = best(ours, 5)
        t_numpy = best(numpy_run(samples, directory, curve, grid), 3)
        t_ql = best(quantlib_run(samples, directory), 1) if with_quantlib else float("nan")
        print("%9d  %12.3f  %12.3f  %12.3f  %9.1f  %9.1f" % (samples, t_ours, t_numpy, t_ql,
                                                          t_numpy / t_ours, t_ql / t_ours))


if __name__ == "__main__":
    main()
