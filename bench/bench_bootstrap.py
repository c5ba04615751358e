"""Curve bootstrapping and key-rate shock sets, timed side by side with QuantLib-Python (in a child
process of the same run).

    PYTHONPATH=build/dev/kestrova python3 bench/bench_bootstrap.py

- bootstrap: 2 deposits and 14 par swaps (quarterly fixed leg, 3-month KRW CD index) to a curve
  returned as a zero curve on the quote tenors (core_BootstrapCurve, linear zero rates), against
  QuantLib-Python's PiecewiseLinearZero and PiecewiseLogCubicDiscount on the same helpers, each
  forced to bootstrap by one discount factor;
- shock set: 20 key-rate intervals, 40 views (up and down) over one curve, a discount factor at
  100 dates on each view; kestrova's builder views against QuantLib-Python's
  PiecewiseZeroSpreadedTermStructure over a handle to the same nodes.
Each figure is the best of several runs, in rounds that alternate the two sides.
QuantLib-Python's wheel is built without QuantLib's high-resolution dates; the Debian QuantLib
this module links is built with them, which makes every date calculation inside QuantLib
several times slower; the bootstrap and the views price from times read once.
"""
import json
import subprocess
import sys

import harness

import kestrova as k

TENORS = ["3M", "6M", "9M", "1Y", "18M", "2Y", "3Y", "4Y", "5Y", "6Y", "7Y", "8Y", "9Y", "10Y",
          "12Y", "15Y"]
KINDS = ["cash", "cash"] + ["swap"] * 14
QUOTES = [0.0300, 0.0304, 0.0307, 0.0310, 0.0314, 0.0318, 0.0325, 0.0331, 0.0336, 0.0340,
          0.0344, 0.0347, 0.0350, 0.0352, 0.0355, 0.0357]
EDGES = ["0D", "3M", "6M", "9M", "1Y", "18M", "2Y", "3Y", "4Y", "5Y", "6Y", "7Y", "8Y", "9Y",
         "10Y", "12Y", "15Y", "20Y", "25Y", "30Y", "50Y"]


best = harness.best


def kestrova_bootstrap(today):
    cd = k.core_IborIndex("krwcd", "3M")
    mc = k.core_VanillaSwapMarketConvension(k.SouthKorea(), k.Actual365Fixed(),
                                            k.ModifiedFollowing, 1, k.Period(3, k.Months), cd,
                                            "IRSKRW_KRCCP")
    return lambda: k.core_BootstrapCurve(today, TENORS, KINDS, QUOTES, k.Interpolator1D_Linear,
                                         k.FlatExtrapolation("forward"), mc).discount(1.0)


def kestrova_shocks(curve):
    builder = k.core_YieldCurveBuilder(curve)
    intervals = [k.PeriodInterval(a, b) for a, b in zip(EDGES, EDGES[1:])]
    times = [0.3 * i for i in range(1, 101)]

    def run():
        for interval in intervals:
            for shift in (1e-4, -1e-4):
                view = builder.zero_shock_wrapper(interval, shift, True)
                for t in times:
                    view.discount(t)
    return run


QUANTLIB = """
import json, sys, time
import QuantLib as ql
inputs = json.load(sys.stdin)
TENORS, KINDS, QUOTES, EDGES = inputs["tenors"], inputs["kinds"], inputs["quotes"], inputs["edges"]


def best(f, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        f()
        times.append(time.perf_counter() - start)
    return min(times)


def quantlib_bootstrap(curve_class):
    today = ql.Date(15, 1, 2025)
    ql.Settings.instance().evaluationDate = today
    krx = ql.SouthKorea(ql.SouthKorea.KRX)
    a365 = ql.Actual365Fixed()

    def run():
        index = ql.IborIndex(\"KrwCD\", ql.Period(3, ql.Months), 1, ql.KRWCurrency(), krx,
                             ql.ModifiedFollowing, True, a365)
        helpers = []
        for tenor, kind, quote in zip(TENORS, KINDS, QUOTES):
            q = ql.QuoteHandle(ql.SimpleQuote(quote))
            if kind == \"cash\":
                helpers.append(ql.DepositRateHelper(q, ql.Period(tenor), 0, krx,
                                                    ql.ModifiedFollowing, False, a365))
            else:
                helpers.append(ql.SwapRateHelper(q, ql.Period(tenor), krx, ql.Quarterly,
                                                 ql.ModifiedFollowing, a365, index))
        curve = curve_class(today, helpers, a365)
        # the same read-back as the kestrova route: a zero rate per tenor
        for tenor in TENORS:
            curve.zeroRate(krx.advance(today, ql.Period(tenor), ql.ModifiedFollowing), a365,
                           ql.Compounded, ql.Annual)
    return run



def quantlib_shocks(dates, rates):
    today = ql.Date(15, 1, 2025)
    base = ql.YieldTermStructureHandle(
        ql.ZeroCurve([ql.Date(d) for d in dates], rates, ql.Actual365Fixed(), ql.NullCalendar(),
                     ql.Linear(), ql.Continuous))
    base.enableExtrapolation()
    krx = ql.SouthKorea(ql.SouthKorea.KRX)
    edges = [krx.advance(today, ql.Period(e), ql.ModifiedFollowing) for e in EDGES]
    times = [0.3 * i for i in range(1, 101)]

    def run():
        for a, b in zip(edges, edges[1:]):
            for shift in (1e-4, -1e-4):
                view = ql.PiecewiseZeroSpreadedTermStructure(
                    base, [ql.QuoteHandle(ql.SimpleQuote(0.0)),
                           ql.QuoteHandle(ql.SimpleQuote(shift))], [a, b], ql.Compounded,
                    ql.Annual)
                view.enableExtrapolation()
                for t in times:
                    view.discount(t)
    return run


runs = inputs["runs"]
print(json.dumps([best(quantlib_bootstrap(ql.PiecewiseLinearZero), runs),
                  best(quantlib_bootstrap(ql.PiecewiseLogCubicDiscount), runs),
                  best(quantlib_shocks(inputs["dates"], inputs["rates"]), runs)]))
"""


def quantlib_seconds(curve, runs):
    # QuantLib-Python runs in a child process: the two libraries would share QuantLib's
    # singletons (evaluation date, fixings) in one process, with different Date layouts.
    out = subprocess.run([sys.executable, "-c", QUANTLIB], capture_output=True, text=True,
                         check=True, input=json.dumps({
                             "tenors": TENORS, "kinds": KINDS, "quotes": QUOTES,
                             "edges": EDGES, "runs": runs,
                             "dates": [d.serialNumber() for d in curve.this_dates()],
                             "rates": list(curve.this_data())}))
    return json.loads(out.stdout)


def measure(rounds):
    """Seconds: ours (bootstrap, shock set) and QuantLib-Python's (linear zero bootstrap,
    log-cubic discount bootstrap, shock set), best over rounds alternating the two sides."""
    today = k.Date(15, 1, 2025)
    saved = k.Settings.getEvaluationDate()
    curve = k.core_BootstrapCurve(today, TENORS, KINDS, QUOTES, k.Interpolator1D_Linear,
                                  k.FlatExtrapolation("forward"),
                                  k.core_VanillaSwapMarketConvension(
                                      k.SouthKorea(), k.Actual365Fixed(), k.ModifiedFollowing,
                                      1, k.Period(3, k.Months), k.core_IborIndex("krwcd", "3M"),
                                      "IRSKRW_KRCCP"))
    ours, theirs = harness.alternate_with_child(
        [kestrova_bootstrap(today), kestrova_shocks(curve)],
        lambda runs: quantlib_seconds(curve, runs), rounds=rounds, runs=10)
    k.Settings.setEvaluationDate(saved)
    return ours, theirs


def main():
    (ours, shocks), (linear, logcubic, their_shocks) = measure(rounds=5)
    print("bootstrap, 2 deposits + 14 swaps (ms):")
    print(f"  kestrova core_BootstrapCurve       {ours * 1e3:8.2f}")
    print(f"  QuantLib PiecewiseLinearZero       {linear * 1e3:8.2f}  ratio {linear / ours:5.2f}")
    print(f"  QuantLib PiecewiseLogCubicDiscount {logcubic * 1e3:8.2f}  ratio "
          f"{logcubic / ours:5.2f}")
    print("key-rate shock set, 40 views x 100 discount factors (ms):")
    print(f"  kestrova zero_shock_wrapper        {shocks * 1e3:8.2f}")
    print(f"  QuantLib PiecewiseZeroSpreaded     {their_shocks * 1e3:8.2f}  ratio "
          f"{their_shocks / shocks:5.2f}")
    print(harness.load_note())


def rows(quick=False):
    (ours, shocks), (linear, _, their_shocks) = measure(rounds=2 if quick else 5)
    note = harness.load_note()
    return [harness.Row("bootstrap, 16 instruments", ours, linear,
                        "QuantLib PiecewiseLinearZero", target=1.0, note=note),
            harness.Row("key-rate shock set, 40 views", shocks, their_shocks,
                        "QuantLib ZeroSpreaded", target=1.0, note=note)]


if __name__ == "__main__":
    if "--json" in sys.argv or "--quick" in sys.argv:
        harness.main(rows)
    else:
        main()
