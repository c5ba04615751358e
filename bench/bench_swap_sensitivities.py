"""The full figure set of a 10-year quarterly KRW swap with 20 key-rate intervals, timed side by
side with the same 43 pricings in QuantLib-Python, in one process.

    PYTHONPATH=build/dev/kestrova python3 bench/bench_swap_sensitivities.py

- kestrova: core_VanillaSwapCCPExt priced by core_VanillaSwapExtPartialGreekEngine: the base
  value, the parallel up and down shifts and up and down per interval (43 pricings), read with
  rho, convexity, partialRho and partialConvexity; a fresh swap per run so nothing is cached;
- QuantLib-Python: the same legs (a VanillaSwap on the same quarterly dates, KrwCD index) with a
  DiscountingSwapEngine on a relinkable handle that also forwards the index; the handle is
  relinked to ZeroSpreadedTermStructure views (+-1bp) and PiecewiseZeroSpreadedTermStructure
  views (+-1bp on each interval), NPV and leg NPVs read after each relink.
Each figure is the best of several runs, in rounds that alternate the two sides. See
bench_bootstrap.py for the note on QuantLib's high-resolution dates in the Debian build this
module links.
"""
import json
import subprocess
import sys

import harness

import kestrova as k

TENORS = ["3M", "6M", "9M", "1Y", "18M", "2Y", "3Y", "4Y", "5Y", "7Y", "10Y", "12Y", "15Y",
          "20Y"]
RATES = [0.0300, 0.0304, 0.0307, 0.0310, 0.0314, 0.0318, 0.0325, 0.0331, 0.0336, 0.0344,
         0.0352, 0.0355, 0.0357, 0.0358]
EDGES = ["0D", "3M", "6M", "9M", "1Y", "18M", "2Y", "3Y", "4Y", "5Y", "6Y", "7Y", "8Y", "9Y",
         "10Y", "12Y", "15Y", "20Y", "25Y", "30Y", "150Y"]


best = harness.best


def kestrova_run(today):
    curve = k.core_ZeroYieldCurveExt(today, TENORS, RATES, k.Interpolator1D_Linear,
                                     k.Extrapolator1D_FlatForward, k.SouthKorea(),
                                     k.Actual365Fixed(), k.ModifiedFollowing, k.Compounded)
    intervals = [k.PeriodInterval(a, b) for a, b in zip(EDGES, EDGES[1:])]
    settlement = k.SouthKorea().advance(today, 1, k.Days)

    def run():
        cd = k.core_IborIndex("krwcd", "3M")
        swap = k.core_VanillaSwapCCPExt(k.VanillaSwap_Payer, 1e10, settlement,
                                        k.Period(10, k.Years), 0.035, cd, 0.0, "IRSKRW_KRCCP")
        swap.setPricingEngine(k.core_VanillaSwapExtPartialGreekEngine(curve, intervals))
        net = k.LegResultType_Net
        return (swap.NPV(), swap.rho(net), swap.convexity(net), swap.partialRho(net),
                swap.partialConvexity(net))
    return run, curve


QUANTLIB = """
import json, sys, time
import QuantLib as ql
inputs = json.load(sys.stdin)
EDGES = inputs["edges"]


def best(f, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        f()
        times.append(time.perf_counter() - start)
    return min(times)


def quantlib_run(dates, rates):
    today = ql.Date(15, 1, 2025)
    ql.Settings.instance().evaluationDate = today
    krx = ql.SouthKorea(ql.SouthKorea.KRX)
    a365 = ql.Actual365Fixed()
    base = ql.ZeroCurve([ql.Date(d) for d in dates], rates, a365, krx, ql.Linear(),
                        ql.Continuous)
    base.enableExtrapolation()
    base_handle = ql.YieldTermStructureHandle(base)
    edges = [krx.advance(today, ql.Period(e), ql.ModifiedFollowing) for e in EDGES]
    settlement = krx.advance(today, 1, ql.Days)
    schedule = ql.Schedule(settlement, settlement + ql.Period(10, ql.Years),
                           ql.Period(3, ql.Months), krx, ql.ModifiedFollowing,
                           ql.ModifiedFollowing, ql.DateGeneration.Forward, False)

    def run():
        handle = ql.RelinkableYieldTermStructureHandle(base)
        index = ql.IborIndex("KrwCD", ql.Period(3, ql.Months), 1, ql.KRWCurrency(), krx,
                             ql.ModifiedFollowing, True, a365, handle)
        swap = ql.VanillaSwap(ql.VanillaSwap.Payer, 1e10, schedule, 0.035, a365, schedule,
                              index, 0.0, a365)
        swap.setPricingEngine(ql.DiscountingSwapEngine(handle))
        figures = [(swap.NPV(), swap.legNPV(0), swap.legNPV(1))]
        views = []
        for shift in (1e-4, -1e-4):
            views.append(ql.ZeroSpreadedTermStructure(
                base_handle, ql.QuoteHandle(ql.SimpleQuote(shift)), ql.Compounded, ql.Annual))
        for a, b in zip(edges, edges[1:]):
            for shift in (1e-4, -1e-4):
                views.append(ql.PiecewiseZeroSpreadedTermStructure(
                    base_handle, [ql.QuoteHandle(ql.SimpleQuote(0.0)),
                                  ql.QuoteHandle(ql.SimpleQuote(shift))], [a, b],
                    ql.Compounded, ql.Annual))
        for view in views:
            view.enableExtrapolation()
            handle.linkTo(view)
            figures.append((swap.NPV(), swap.legNPV(0), swap.legNPV(1)))
        handle.linkTo(base)
        return figures
    return run


print(json.dumps([best(quantlib_run(inputs["dates"], inputs["rates"]), inputs["runs"])]))
"""


def quantlib_seconds(curve, runs):
    # QuantLib-Python runs in a child process: the two libraries would share QuantLib's
    # singletons (evaluation date, fixings) in one process, with different Date layouts.
    out = subprocess.run([sys.executable, "-c", QUANTLIB], capture_output=True, text=True,
                         check=True, input=json.dumps({
                             "edges": EDGES, "runs": runs,
                             "dates": [d.serialNumber() for d in curve.this_dates()],
                             "rates": list(curve.this_data())}))
    return json.loads(out.stdout)


def measure(rounds):
    """Seconds of ours and of QuantLib-Python's figure set, best over rounds alternating the
    two sides."""
    today = k.Date(15, 1, 2025)
    saved = k.Settings.getEvaluationDate()
    k.setEvaluationDate(today)
    ours, curve = kestrova_run(today)
    (t_ours,), (t_theirs,) = harness.alternate_with_child(
        [ours], lambda runs: quantlib_seconds(curve, runs), rounds=rounds, runs=10)
    k.Settings.setEvaluationDate(saved)
    return t_ours, t_theirs


def main():
    t_ours, t_theirs = measure(rounds=5)
    print("10Y quarterly KRW swap, base + parallel +-1bp + 20 intervals x +-1bp (43 pricings), ms:")
    print(f"  kestrova core_VanillaSwapExtPartialGreekEngine {t_ours * 1e3:8.2f}")
    print(f"  QuantLib-Python relinked views                 {t_theirs * 1e3:8.2f}  "
          f"ratio {t_theirs / t_ours:5.2f}")
    print(harness.load_note())


def rows(quick=False):
    t_ours, t_theirs = measure(rounds=2 if quick else 5)
    return [harness.Row("swap figure set, 43 pricings", t_ours, t_theirs, "QuantLib-Python",
                        target=3.0, note=harness.load_note())]


if __name__ == "__main__":
    if "--json" in sys.argv or "--quick" in sys.argv:
        harness.main(rows)
    else:
        main()
