"""G2 swaption prices and the 5x5 G2 calibration, side by side with QuantLib-Python.

    PYTHONPATH=build/dev/kestrova python3 bench/bench_g2_calibration.py [--quick] [--json]

Both sides build the same 25 ATM swaption helpers (KRW CD 3M, quarterly Actual/365 (Fixed)
legs) on the same flat curve. Per price: every helper's model value at fixed parameters,
ours converged (the default) and on the fixed rule (3 deviations, 20 intervals), QuantLib's
G2SwaptionEngine at (3, 20) and converged (10, 400); the accuracy is the largest relative
difference from QuantLib's (10, 400). Calibration: all five parameters by Levenberg-Marquardt
from the same start, ours with its default engine, QuantLib's G2 with (3, 20) and (10, 400);
the fit is each side's largest and mean absolute relative price error, and the parameters
are compared with QuantLib's converged fit. Then the start rule: fits from several starts.
Each time is one run (QuantLib runs in this process, after ours). The promise: converged
prices at most 2x the time of our own (3, 20) rule; the rest is reported against QuantLib.
--quick: no other starts.
"""
from __future__ import annotations

from collections.abc import Callable
from typing import Any, TypeVar

import harness
import QuantLib as ql

import kestrova as k

TODAY = (15, 1, 2025)
EXPIRIES = ["1Y", "2Y", "3Y", "5Y", "7Y"]
LENGTHS = ["1Y", "2Y", "3Y", "5Y", "10Y"]
VOLS = [[0.24 - 0.008 * i - 0.006 * j for j in range(5)] for i in range(5)]
RATE = 0.03
PARAMS = (0.0341, 0.01, 0.3, 0.008, -0.6)
START = (0.5, 0.01, 0.05, 0.01, -0.7)
OTHER_STARTS = [(0.1, 0.01, 0.1, 0.01, -0.7), (0.05, 0.01, 0.5, 0.01, 0.3),
                (1.0, 0.02, 0.02, 0.005, -0.9)]
CRITERIA = (400, 40, 1e-10, 1e-10, 1e-10)
R = TypeVar("R")


def timed(run: Callable[[], R]) -> tuple[float, R]:
    """One run's wall time (calibrations change their model: no repeated rounds), and what it
    returned."""
    return harness.best_prepared(lambda: (), run, runs=1)


def kestrova_helpers(rows: int = 5, columns: int = 5) -> tuple[Any, list[Any]]:
    k.setEvaluationDate(k.Date(*TODAY))
    curve = k.core_FlatForward(k.Date(*TODAY), RATE, k.NullCalendar(), k.Actual365Fixed(),
                               k.ModifiedFollowing, k.Continuous)
    handle = k.YieldTermStructureHandle(curve)
    index = k.core_IborIndex("krwcd", k.Period("3M"), 1, k.KRWCurrency(), k.SouthKorea(),
                             k.ModifiedFollowing, True, k.Actual365Fixed(), handle)
    return curve, [k.core_SwaptionHelper(k.Period(e), k.Period(n),
                                         k.QuoteHandle(k.SimpleQuote(v)), index, k.Period("3M"),
                                         k.Actual365Fixed(), k.Actual365Fixed(), handle)
                   for e, row in zip(EXPIRIES[:rows], VOLS)
                   for n, v in zip(LENGTHS[:columns], row)]


def quantlib_helpers(rows: int = 5, columns: int = 5) -> tuple[Any, list[Any]]:
    today = ql.Date(*TODAY)
    ql.Settings.instance().evaluationDate = today
    handle = ql.YieldTermStructureHandle(ql.FlatForward(today, RATE, ql.Actual365Fixed(),
                                                        ql.Continuous))
    index = ql.IborIndex("krwcd", ql.Period("3M"), 1, ql.KRWCurrency(),
                         ql.SouthKorea(ql.SouthKorea.KRX), ql.ModifiedFollowing, True,
                         ql.Actual365Fixed(), handle)
    return handle, [ql.SwaptionHelper(ql.Period(e), ql.Period(n),
                                      ql.QuoteHandle(ql.SimpleQuote(v)), index, ql.Period("3M"),
                                      ql.Actual365Fixed(), ql.Actual365Fixed(), handle)
                    for e, row in zip(EXPIRIES[:rows], VOLS)
                   for n, v in zip(LENGTHS[:columns], row)]


def price_all(helpers, engine, repeat):
    values = []
    for h in helpers:
        h.setPricingEngine(engine)
    for _ in range(repeat):
        values = [h.modelValue() for h in helpers]
    return values


def fit_errors(helpers):
    errors = [abs(h.modelValue() / h.marketValue() - 1.0) for h in helpers]
    return max(errors), sum(errors) / len(errors)


def rows(quick: bool) -> list[harness.Row]:
    repeat = 20
    shape = (5, 5)
    n = repeat * len(EXPIRIES) * len(LENGTHS)

    curve, ours = kestrova_helpers()
    model = k.core_GTwoExtModel("g2", curve, *PARAMS)
    t_conv, our_conv = timed(lambda: price_all(ours, k.core_ModelCalibrator.model_engine(model),
                                               repeat))
    t_fixed, our_fixed = timed(lambda: price_all(
        ours, k.core_TwoFactorSwaptionEngine(model, curve, 3.0, 20), repeat))

    handle, theirs = quantlib_helpers()
    g2 = ql.G2(handle, *PARAMS)
    t_ql3, ql3 = timed(lambda: price_all(theirs, ql.G2SwaptionEngine(g2, 3.0, 20), repeat))
    t_ql10, ql10 = timed(lambda: price_all(theirs, ql.G2SwaptionEngine(g2, 10.0, 400), repeat))

    def worst(values: list[float]) -> float:
        return max(abs(v / r - 1.0) for v, r in zip(values, ql10))

    per = f"G2 swaption per price, 25 ATM x {repeat}"
    result = [
        harness.Row(per + ", converged", t_conv / n, t_fixed / n, "ours (3, 20)", target=0.5,
                    note=f"at most 2x our (3, 20); errors vs QuantLib (10, 400): converged "
                    f"{worst(our_conv):.1e}, (3, 20) {worst(our_fixed):.1e}"),
        harness.Row(per + ", converged", t_conv / n, t_ql10 / n, "QuantLib (10, 400)",
                    note="the same accuracy"),
        harness.Row(per + ", (3, 20)", t_fixed / n, t_ql3 / n, "QuantLib (3, 20)",
                    note=f"QuantLib (3, 20) error {worst(ql3):.1e}")]

    # calibration of all five parameters
    def our_fit(start: tuple[float, ...]) -> tuple[float, list[float], tuple[float, float],
                                                   tuple[Any, float]]:
        curve, hs = kestrova_helpers(*shape)
        m = k.core_GTwoExtModel("g2", curve, *start)
        calibrator = k.core_ModelCalibrator()
        t, params = timed(lambda: calibrator.calibrate_model(
            m, hs, k.LevenbergMarquardt(), k.EndCriteria(*CRITERIA)))
        return t, list(params), fit_errors(hs), (calibrator.endCriterion(),
                                                 calibrator.endCost())

    def their_fit(start: tuple[float, ...], engine: tuple[float, int]) -> tuple[
            float, list[float], tuple[float, float]]:
        handle, hs = quantlib_helpers(*shape)
        m = ql.G2(handle, *start)
        for h in hs:
            h.setPricingEngine(ql.G2SwaptionEngine(m, *engine))
        t, _ = timed(lambda: m.calibrate(hs, ql.LevenbergMarquardt(), ql.EndCriteria(*CRITERIA)))
        # the fit judged by converged prices, whatever engine fitted it
        for h in hs:
            h.setPricingEngine(ql.G2SwaptionEngine(m, 10.0, 400))
        return t, list(m.params()), fit_errors(hs)

    t_ours, p_ours, e_ours, end = our_fit(START)
    t_q3, p_q3, e_q3 = their_fit(START, (3.0, 20))
    t_q10, p_q10, e_q10 = their_fit(START, (10.0, 400))
    ours_off = max(abs(a / b - 1) for a, b in zip(p_ours, p_q10))
    fixed_off = max(abs(a / b - 1) for a, b in zip(p_q3, p_q10))

    def fit(e: tuple[float, float], p: list[float]) -> str:
        return (f"errors largest {e[0]:.2e} mean {e[1]:.2e}; params "
                + ", ".join(f"{x:.6g}" for x in p))

    cal = f"G2 {shape[0]}x{shape[1]} calibration, 5 parameters"
    result += [
        harness.Row(cal, t_ours, t_q3, "QuantLib (3, 20)",
                    note=f"from {START}; ours: {fit(e_ours, p_ours)}; end {end[0]}, "
                    f"cost {end[1]:.6e}; "
                    f"QuantLib (3, 20): {fit(e_q3, p_q3)}; its params {fixed_off:.1e} "
                    "from QuantLib's converged fit"),
        harness.Row(cal, t_ours, t_q10, "QuantLib (10, 400)",
                    note=f"QuantLib (10, 400): {fit(e_q10, p_q10)}; ours {ours_off:.1e} "
                    "from it")]
    # the start rule: the cost each start reaches (ours only)
    for start in [] if quick else OTHER_STARTS:
        t, p, e, end = our_fit(start)
        result.append(harness.Row(f"{cal}, from {start}", t,
                                  note=f"{fit(e, p)}; end {end[0]}, cost {end[1]:.6e}"))
    return result


if __name__ == "__main__":
    harness.main(rows)
