"""Hull-White and G2 calibrated to a 5x5 ATM swaption matrix, side by side with QuantLib-Python.

    PYTHONPATH=build/dev/kestrova python3 bench/bench_calibration.py

Both sides build the same 25 swaption helpers (KRW CD 3M, quarterly Actual/365 (Fixed) legs)
on the same flat curve and fit Hull-White with Jamshidian's engine, Levenberg-Marquardt
(1e-8, 1e-8, 1e-8) and EndCriteria(50, 5, 1e-15, 1e-15, 1e-15), from the same start, in one
process. The timed part is the calibration alone (the helpers are rebuilt before each run).
G2 (all five parameters, rho negative, so without the positive constraint) is timed on our
side only, with its repricing errors; bench_g2_calibration.py sets it beside QuantLib's G2.
Each figure is the best of 5 runs.
"""
import harness
import QuantLib as ql

import kestrova as k

TODAY = (15, 1, 2025)
EXPIRIES = ["1Y", "2Y", "3Y", "5Y", "7Y"]
LENGTHS = ["1Y", "2Y", "3Y", "5Y", "10Y"]
VOLS = [[0.24 - 0.008 * i - 0.006 * j for j in range(5)] for i in range(5)]
RATE = 0.03


best = harness.best_prepared


def kestrova_side():
    k.setEvaluationDate(k.Date(*TODAY))
    curve = k.core_FlatForward(k.Date(*TODAY), RATE, k.NullCalendar(), k.Actual365Fixed(),
                               k.ModifiedFollowing, k.Continuous)
    handle = k.YieldTermStructureHandle(curve)
    index = k.core_IborIndex("krwcd", k.Period("3M"), 1, k.KRWCurrency(), k.SouthKorea(),
                             k.ModifiedFollowing, True, k.Actual365Fixed(), handle)

    def helpers():
        return [k.core_SwaptionHelper(k.Period(e), k.Period(n), k.QuoteHandle(k.SimpleQuote(v)),
                                      index, k.Period("3M"), k.Actual365Fixed(),
                                      k.Actual365Fixed(), handle)
                for e, row in zip(EXPIRIES, VOLS) for n, v in zip(LENGTHS, row)]

    def hw():
        model = k.core_HullWhite1FModel("hw", curve, k.core_DeterministicParameter([1.0], [0.1]),
                                        k.core_DeterministicParameter([1.0], [0.005]))
        return model, helpers()

    def g2():
        return k.core_GTwoExtModel("g2", curve, 0.1, 0.01, 0.1, 0.01, -0.7), helpers()

    # the fit alone is timed, as on QuantLib's side; the repricing errors are read after it
    def fit(model, hs, criteria, constraint):
        params = k.core_ModelCalibrator().calibrate_model(
            model, hs, k.LevenbergMarquardt(1e-8, 1e-8, 1e-8, False), criteria, constraint)
        return params, hs

    hw_time, (hw_params, _) = best(hw, lambda m, hs: fit(
        m, hs, k.EndCriteria(50, 5, 1e-15, 1e-15, 1e-15), k.PositiveConstraint()))
    g2_time, (g2_params, g2_helpers) = best(g2, lambda m, hs: fit(
        m, hs, k.EndCriteria(200, 20, 1e-10, 1e-10, 1e-10), k.NoConstraint()), runs=2)
    g2_errors = [h.calibrationError() for h in g2_helpers]
    return hw_time, hw_params, g2_time, g2_params, g2_errors


def quantlib_side():
    today = ql.Date(*TODAY)
    ql.Settings.instance().evaluationDate = today
    handle = ql.YieldTermStructureHandle(ql.FlatForward(today, RATE, ql.Actual365Fixed(),
                                                        ql.Continuous))
    index = ql.IborIndex("krwcd", ql.Period("3M"), 1, ql.KRWCurrency(),
                         ql.SouthKorea(ql.SouthKorea.KRX), ql.ModifiedFollowing, True,
                         ql.Actual365Fixed(), handle)

    def prepare():
        model = ql.HullWhite(handle, 0.1, 0.005)
        engine = ql.JamshidianSwaptionEngine(model, handle)
        hs = [ql.SwaptionHelper(ql.Period(e), ql.Period(n), ql.QuoteHandle(ql.SimpleQuote(v)),
                                index, ql.Period("3M"), ql.Actual365Fixed(), ql.Actual365Fixed(),
                                handle)
              for e, row in zip(EXPIRIES, VOLS) for n, v in zip(LENGTHS, row)]
        for h in hs:
            h.setPricingEngine(engine)
        return model, hs

    def run(model, hs):
        model.calibrate(hs, ql.LevenbergMarquardt(1e-8, 1e-8, 1e-8, False),
                        ql.EndCriteria(50, 5, 1e-15, 1e-15, 1e-15), ql.PositiveConstraint())
        return list(model.params())

    return best(prepare, run)


def main():
    hw_time, hw_params, g2_time, g2_params, g2_errors = kestrova_side()
    ql_time, ql_params = quantlib_side()
    print("Hull-White 5x5: kestrova %.1f ms, QuantLib-Python %.1f ms, ratio %.2f" % (
        1e3 * hw_time, 1e3 * ql_time, hw_time / ql_time))
    print("  parameters %s vs %s (largest difference %.1e)" % (
        hw_params, ql_params, max(abs(a - b) for a, b in zip(hw_params, ql_params))))
    print("G2 5x5: kestrova %.1f ms, parameters %s" % (1e3 * g2_time, g2_params))
    print("  relative price errors: largest %.2e, mean abs %.2e" % (
        max(abs(e) for e in g2_errors), sum(abs(e) for e in g2_errors) / len(g2_errors)))


def rows(quick=False):
    hw_time, _, g2_time, _, _ = kestrova_side()
    ql_time, _ = quantlib_side()
    return [harness.Row("Hull-White calibration, 5x5 swaptions", hw_time, ql_time,
                        "QuantLib-Python", target=1.0),
            harness.Row("G2 calibration, 5x5 swaptions", g2_time, note="no peer")]


if __name__ == "__main__":
    import sys
    if len(sys.argv) > 1:
        harness.main(rows)
    else:
        main()
