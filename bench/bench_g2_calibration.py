"""G2 swaption prices and the 5x5 G2 calibration, side by side with QuantLib-Python.

    PYTHONPATH=build/dev/kestrova python3 bench/bench_g2_calibration.py

Both sides build the same 25 ATM swaption helpers (KRW CD 3M, quarterly Actual/365 (Fixed)
legs) on the same flat curve. Per price: every helper's model value at fixed parameters,
ours converged (the default) and on the fixed rule (3 deviations, 20 intervals), QuantLib's
G2SwaptionEngine at (3, 20) and converged (10, 400); the accuracy is the largest relative
difference from QuantLib's (10, 400). Calibration: all five parameters by Levenberg-Marquardt
from the same start, ours with its default engine, QuantLib's G2 with (3, 20) and (10, 400);
the fit is each side's largest and mean absolute relative price error, and the parameters
are compared with QuantLib's converged fit. Then the start rule: fits from several starts.
Each time is one run (QuantLib runs in this process, after ours).
"""
import time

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


def timed(run):
    start = time.perf_counter()
    result = run()
    return time.perf_counter() - start, result


def kestrova_helpers():
    k.setEvaluationDate(k.Date(*TODAY))
    curve = k.core_FlatForward(k.Date(*TODAY), RATE, k.NullCalendar(), k.Actual365Fixed(),
                               k.ModifiedFollowing, k.Continuous)
    handle = k.YieldTermStructureHandle(curve)
    index = k.core_IborIndex("krwcd", k.Period("3M"), 1, k.KRWCurrency(), k.SouthKorea(),
                             k.ModifiedFollowing, True, k.Actual365Fixed(), handle)
    return curve, [k.core_SwaptionHelper(k.Period(e), k.Period(n),
                                         k.QuoteHandle(k.SimpleQuote(v)), index, k.Period("3M"),
                                         k.Actual365Fixed(), k.Actual365Fixed(), handle)
                   for e, row in zip(EXPIRIES, VOLS) for n, v in zip(LENGTHS, row)]


def quantlib_helpers():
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
                    for e, row in zip(EXPIRIES, VOLS) for n, v in zip(LENGTHS, row)]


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


def main():
    repeat = 20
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

    def worst(values):
        return max(abs(v / r - 1.0) for v, r in zip(values, ql10))

    print(f"G2 swaption per price (25 ATM helpers x {repeat}, parameters {PARAMS}):")
    print(f"  kestrova converged   {1e6 * t_conv / n:7.1f} us  error vs QuantLib (10, 400) "
          f"{worst(our_conv):.1e}")
    print(f"  kestrova (3, 20)     {1e6 * t_fixed / n:7.1f} us  error {worst(our_fixed):.1e}")
    print(f"  QuantLib (3, 20)     {1e6 * t_ql3 / n:7.1f} us  error {worst(ql3):.1e}")
    print("  QuantLib (10, 400)   %7.1f us" % (1e6 * t_ql10 / n))
    print(f"  ratios: ours converged / QuantLib (3, 20) {t_conv / t_ql3:.2f}, "
          f"/ QuantLib (10, 400) {t_conv / t_ql10:.2f}, "
          f"/ ours (3, 20) {t_conv / t_fixed:.2f}")

    # calibration of all five parameters
    def our_fit(start):
        curve, hs = kestrova_helpers()
        m = k.core_GTwoExtModel("g2", curve, *start)
        calibrator = k.core_ModelCalibrator()
        t, params = timed(lambda: calibrator.calibrate_model(
            m, hs, k.LevenbergMarquardt(), k.EndCriteria(*CRITERIA)))
        return t, params, fit_errors(hs), (calibrator.endCriterion(), calibrator.endCost())

    def their_fit(start, engine):
        handle, hs = quantlib_helpers()
        m = ql.G2(handle, *start)
        for h in hs:
            h.setPricingEngine(ql.G2SwaptionEngine(m, *engine))
        t, _ = timed(lambda: m.calibrate(hs, ql.LevenbergMarquardt(), ql.EndCriteria(*CRITERIA)))
        # the fit judged by converged prices, whatever engine fitted it
        for h in hs:
            h.setPricingEngine(ql.G2SwaptionEngine(m, 10.0, 400))
        return t, list(m.params()), fit_errors(hs), m.endCriteria()

    t_ours, p_ours, e_ours, end = our_fit(START)
    t_q3, p_q3, e_q3, _ = their_fit(START, (3.0, 20))
    t_q10, p_q10, e_q10, _ = their_fit(START, (10.0, 400))
    print(f"G2 5x5 calibration, 5 parameters from {START}:")
    for name, t, p, e in (("kestrova (converged)", t_ours, p_ours, e_ours),
                          ("QuantLib (3, 20)", t_q3, p_q3, e_q3),
                          ("QuantLib (10, 400)", t_q10, p_q10, e_q10)):
        shown = ", ".join(f"{x:.6g}" for x in p)
        print(f"  {name:21s} {1e3 * t:8.1f} ms  errors largest {e[0]:.2e} mean {e[1]:.2e}"
              f"  params {shown}")
    print(f"  our end criterion: {end[0]}, cost (sum of squared relative errors) {end[1]:.6e}")
    print(f"  ratios: ours / QuantLib (3, 20) {t_ours / t_q3:.2f}, "
          f"ours / QuantLib (10, 400) {t_ours / t_q10:.2f}")
    ours_off = max(abs(a / b - 1) for a, b in zip(p_ours, p_q10))
    fixed_off = max(abs(a / b - 1) for a, b in zip(p_q3, p_q10))
    print(f"  largest relative parameter difference from QuantLib converged: ours {ours_off:.1e}, "
          f"QuantLib (3, 20) {fixed_off:.1e}")
    print("Starts (kestrova): the cost each reaches")
    for start in [START] + OTHER_STARTS:
        t, p, e, end = our_fit(start)
        shown = ", ".join(f"{x:.5g}" for x in p)
        print(f"  from {start!s:34s} {1e3 * t:7.1f} ms  largest {e[0]:.2e} mean {e[1]:.2e}"
              f"  {end[0]} cost {end[1]:.6e} -> {shown}")


if __name__ == "__main__":
    main()
