"""American and Bermudan prices timed against QuantLib's Leisen-Reimer tree at the accuracy
the options are documented to (within 0.05% of the 2,001-step tree).

    PYTHONPATH=build/dev/kestrova python3 bench/bench_early_exercise.py

Ours: one price is one point of a batch ("npv" over 40 volatility points, each a full
solve). QuantLib-Python, in a process of its own: the tree with the fewest steps (of 51, 101,
201, ...) whose prices are all within 0.05% of the 2,001-step tree on the cases, timed per
price. Also the time of NPV() (every figure: five solves) and the worst error of each
against the 2,001-step tree.
"""
import json
import subprocess
import sys
import time

import kestrova as k

TODAY = (15, 1, 2025)
# (days, vol, spot, rf, div, put): long low-volatility puts, short and long calls, the corners
CASES = [(1826, 0.1, 100.0, 0.04, 0.0, True), (1826, 0.1, 120.0, 0.05, 0.0, True),
         (91, 0.25, 80.0, 0.02, 0.03, False), (365, 0.4, 100.0, 0.05, 0.03, True),
         (730, 0.25, 120.0, 0.0, 0.03, False), (365, 0.1, 80.0, 0.02, 0.0, True),
         (1826, 0.4, 80.0, 0.05, 0.03, False), (91, 0.1, 100.0, 0.0, 0.0, True)]
VOLS = 40


def bermudan_dates(days):
    return [k.Date(*TODAY) + days * (j + 1) // 8 for j in range(8)]


def best(f, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        f()
        times.append(time.perf_counter() - start)
    return min(times)


def kestrova_side():
    today = k.Date(*TODAY)
    k.setEvaluationDate(today)
    out = {}
    for style in ("american", "bermudan"):
        prices, per_price, npv_all = [], 0.0, 0.0
        for days, vol, spot, rf, div, put in CASES:
            t = k.Option_Put if put else k.Option_Call
            if style == "american":
                option = k.core_AmericanOption(t, spot, 100.0, rf, div, vol, today + days)
            else:
                option = k.core_BermudanOption(t, spot, 100.0, rf, div, vol,
                                               bermudan_dates(days))
            prices.append(option.NPV())
            per_price += best(lambda o=option: o.calculateMany("vol", "+", [0.0] * VOLS, "npv"),
                              3) / VOLS

            def full(o=option, s=spot, r=rf, d=div, v=vol):
                o._setPricingParams_GBMConst(s, r, d, v)
                return o.NPV()

            npv_all += best(full, 3)
        out[style] = {"prices": prices, "per_price": per_price / len(CASES),
                      "npv_all": npv_all / len(CASES)}
    return out


QUANTLIB = """
import json, sys, time
import QuantLib as ql
TODAY, CASES = json.loads(sys.argv[1])
today = ql.Date(*TODAY)
ql.Settings.instance().evaluationDate = today
dc = ql.Actual365Fixed()
flat = lambda r: ql.YieldTermStructureHandle(ql.FlatForward(today, r, dc, ql.Compounded, ql.Annual))

def option(case, american):
    days, vol, spot, rf, div, put = case
    process = ql.BlackScholesMertonProcess(
        ql.QuoteHandle(ql.SimpleQuote(spot)), flat(div), flat(rf),
        ql.BlackVolTermStructureHandle(ql.BlackConstantVol(today, ql.NullCalendar(), vol, dc)))
    exercise = (ql.AmericanExercise(today, today + days) if american else
                ql.BermudanExercise([today + days * (j + 1) // 8 for j in range(8)]))
    o = ql.VanillaOption(ql.PlainVanillaPayoff(ql.Option.Put if put else ql.Option.Call, 100.0),
                         exercise)
    return o, process

def prices(american, steps):
    out = []
    for case in CASES:
        o, p = option(case, american)
        o.setPricingEngine(ql.BinomialVanillaEngine(p, "lr", steps))
        out.append(o.NPV())
    return out

def per_price(american, steps, runs=3):
    best = 1e9
    for _ in range(runs):
        start = time.perf_counter()
        prices(american, steps)
        best = min(best, time.perf_counter() - start)
    return best / len(CASES)

result = {}
for style, american in (("american", True), ("bermudan", False)):
    reference = prices(american, 2001)
    for steps in (51, 101, 201, 401, 801, 1601, 2001):
        p = prices(american, steps)
        if all(abs(a / b - 1) <= 5e-4 for a, b in zip(p, reference)):
            break
    result[style] = dict(reference=reference, steps=steps, per_price=per_price(american, steps))
print(json.dumps(result))
"""


def main():
    ours = kestrova_side()
    out = subprocess.run([sys.executable, "-c", QUANTLIB, json.dumps([TODAY, CASES])],
                         capture_output=True, text=True, check=True)
    theirs = json.loads(out.stdout)
    print(f"{'workload':34s} {'ours':>10s} {'peer':>10s} {'ratio':>7s}")
    for style in ("american", "bermudan"):
        o, q = ours[style], theirs[style]
        worst = max(abs(a / b - 1) for a, b in zip(o["prices"], q["reference"]))
        peer = f"LR tree, {q['steps']} steps"
        print(f"{style + ' per price (' + peer + ')':34s} {o['per_price'] * 1e3:8.3f}ms "
              f"{q['per_price'] * 1e3:8.3f}ms {q['per_price'] / o['per_price']:6.2f}x")
        print(f"{style + ' NPV() with every figure':34s} {o['npv_all'] * 1e3:8.3f}ms")
        print(f"{style + ' worst error vs 2,001 steps':34s} {worst * 100:8.4f}%")


if __name__ == "__main__":
    main()
