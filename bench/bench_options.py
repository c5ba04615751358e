"""What-if batches of options timed side by side with QuantLib-Python.

    PYTHONPATH=build/dev/kestrova python3 bench/bench_options.py [--no-quantlib]

- European delta ladder: 10,000 spot points in one calculateMany call, against QuantLib-Python
  setting a SimpleQuote and reading delta() from its AnalyticEuropeanEngine at every point;
- American put ladder: 1,000 spot points of "npv" (one finite-difference solve over a grid
  that covers the ladder, read at every point) and of "vega" (two solves a point: the point
  and the point with vol + 0.0001), against QuantLib-Python's FdBlackScholesVanillaEngine on
  200 x 200 doing one solve a point (two for vega); the target is a ladder >= 20x faster.
QuantLib-Python runs in a process of its own (its QuantLib copy keeps globals of its own) and
times its loops there. Each figure is the best of a few runs.
"""
import json
import subprocess
import sys

import harness

import kestrova as k

TODAY, MATURITY = (15, 1, 2025), (15, 1, 2026)
X0, STRIKE, RF, DIV, VOL = 100.0, 100.0, 0.03, 0.01, 0.2
GRID = (200, 200, 2)  # time steps, spot points, damping steps of the American engine
EUROPEAN_POINTS, AMERICAN_POINTS = 10000, 1000


best = harness.best


def kestrova_times():
    k.setEvaluationDate(k.Date(*TODAY))
    eu = k.core_EuropeanOption(k.Option_Call, X0, STRIKE, RF, DIV, VOL, k.Date(*MATURITY))
    am = k.core_AmericanOption(k.Option_Put, X0, STRIKE, RF, DIV, VOL, k.Date(*MATURITY))
    eu_spots = [0.5 + i / EUROPEAN_POINTS for i in range(EUROPEAN_POINTS)]
    am_spots = [0.5 + i / AMERICAN_POINTS for i in range(AMERICAN_POINTS)]
    return {
        "european delta": best(lambda: eu.calculateMany("spot", "*", eu_spots, "delta"), 20),
        "american npv": best(lambda: am.calculateMany("spot", "*", am_spots, "npv"), 2),
        "american vega": best(lambda: am.calculateMany("spot", "*", am_spots, "vega"), 2),
    }


QUANTLIB = """
import json, time
import QuantLib as ql
TODAY, MATURITY, X0, STRIKE, RF, DIV, VOL, GRID, NE, NA = %r
today = ql.Date(*TODAY)
ql.Settings.instance().evaluationDate = today
dc = ql.Actual365Fixed()
spot, vol = ql.SimpleQuote(X0), ql.SimpleQuote(VOL)
flat = lambda r: ql.YieldTermStructureHandle(ql.FlatForward(today, r, dc, ql.Compounded, ql.Annual))
process = ql.BlackScholesMertonProcess(
    ql.QuoteHandle(spot), flat(DIV), flat(RF),
    ql.BlackVolTermStructureHandle(ql.BlackConstantVol(today, ql.NullCalendar(),
                                                       ql.QuoteHandle(vol), dc)))
maturity = ql.Date(*MATURITY)
eu = ql.EuropeanOption(ql.PlainVanillaPayoff(ql.Option.Call, STRIKE), ql.EuropeanExercise(maturity))
eu.setPricingEngine(ql.AnalyticEuropeanEngine(process))
am = ql.VanillaOption(ql.PlainVanillaPayoff(ql.Option.Put, STRIKE),
                      ql.AmericanExercise(today, maturity))
am.setPricingEngine(ql.FdBlackScholesVanillaEngine(process, GRID[0], GRID[1], GRID[2],
                                                   ql.FdmSchemeDesc.CrankNicolson()))

def best(f, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        f()
        times.append(time.perf_counter() - start)
    return min(times)

def european_ladder():
    out = []
    for i in range(NE):
        spot.setValue(X0 * (0.5 + i / NE))
        out.append(eu.delta())
    spot.setValue(X0)
    return out

def american_ladder(bumped):
    out = []
    for i in range(NA):
        spot.setValue(X0 * (0.5 + i / NA))
        v = am.NPV()
        if bumped:
            vol.setValue(VOL + 1e-4)
            v = (am.NPV() - v) / 1e-4
            vol.setValue(VOL)
        out.append(v)
    spot.setValue(X0)
    return out

print(json.dumps({"european delta": best(european_ladder, 5),
                  "american npv": best(lambda: american_ladder(False), 1),
                  "american vega": best(lambda: american_ladder(True), 1)}))
"""


def quantlib_times():
    args = (TODAY, MATURITY, X0, STRIKE, RF, DIV, VOL, GRID, EUROPEAN_POINTS, AMERICAN_POINTS)
    out = subprocess.run([sys.executable, "-c", QUANTLIB % (args,)], capture_output=True,
                         text=True, check=True)
    return json.loads(out.stdout)


def main():
    ours = kestrova_times()
    theirs = None if "--no-quantlib" in sys.argv else quantlib_times()
    points = {"european delta": EUROPEAN_POINTS, "american npv": AMERICAN_POINTS,
              "american vega": AMERICAN_POINTS}
    for name, t in ours.items():
        line = f"{name:15s} {points[name]:6d} points  kestrova {t * 1e3:9.2f} ms"
        line += f" ({t / points[name] * 1e6:8.2f} us/point)"
        if theirs:
            q = theirs[name]
            line += f"  QuantLib-Python {q * 1e3:9.2f} ms  ratio {q / t:6.1f}x"
        print(line)


def rows(quick=False):
    ours, theirs = kestrova_times(), quantlib_times()
    points = {"european delta": EUROPEAN_POINTS, "american npv": AMERICAN_POINTS,
              "american vega": AMERICAN_POINTS}
    # the spot ladder of an American comes from one solve: at least 20x the loop; the other
    # operands still solve once a point and need only keep up with it
    targets = {"american npv": 20.0}
    return [harness.Row(f"option batch, {name}, {points[name]} points", t, theirs[name],
                        "QuantLib-Python loop", target=targets.get(name, 1.0))
            for name, t in ours.items()]


if __name__ == "__main__":
    if "--json" in sys.argv or "--quick" in sys.argv:
        harness.main(rows)
    else:
        main()
