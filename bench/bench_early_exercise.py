"""American and Bermudan prices timed against QuantLib's Leisen-Reimer tree at the accuracy
the options are documented to (within 0.05% of the 2,001-step tree).

    PYTHONPATH=build/dev/kestrova python3 bench/bench_early_exercise.py [--quick] [--json]

Ours: one price is one point of a batch ("npv" over 40 volatility points, each a full
solve). QuantLib-Python, in a process of its own: the tree with the fewest steps (of 51, 101,
201, ...) whose prices are all within 0.05% of the 2,001-step tree on the cases, timed per
price. Also the time of NPV() (every figure: five solves) and the worst error of each
against the 2,001-step tree.
"""
import json
import os
import subprocess
import sys
from typing import Any

import harness

import kestrova as k

HERE = os.path.dirname(os.path.abspath(__file__))

TODAY = (15, 1, 2025)
# (days, vol, spot, rf, div, put): long low-volatility puts, short and long calls, the corners
CASES = [(1826, 0.1, 100.0, 0.04, 0.0, True), (1826, 0.1, 120.0, 0.05, 0.0, True),
         (91, 0.25, 80.0, 0.02, 0.03, False), (365, 0.4, 100.0, 0.05, 0.03, True),
         (730, 0.25, 120.0, 0.0, 0.03, False), (365, 0.1, 80.0, 0.02, 0.0, True),
         (1826, 0.4, 80.0, 0.05, 0.03, False), (91, 0.1, 100.0, 0.0, 0.0, True)]
VOLS = 40


def bermudan_dates(days):
    return [k.Date(*TODAY) + days * (j + 1) // 8 for j in range(8)]


def kestrova_side(cases: list[tuple[Any, ...]]) -> dict[str, dict[str, Any]]:
    today = k.Date(*TODAY)
    k.setEvaluationDate(today)
    out = {}
    for style in ("american", "bermudan"):
        prices, per_price, npv_all = [], 0.0, 0.0
        for days, vol, spot, rf, div, put in cases:
            t = k.Option_Put if put else k.Option_Call
            if style == "american":
                option = k.core_AmericanOption(t, spot, 100.0, rf, div, vol, today + days)
            else:
                option = k.core_BermudanOption(t, spot, 100.0, rf, div, vol,
                                               bermudan_dates(days))
            prices.append(option.NPV())
            per_price += harness.best(
                lambda o=option: o.calculateMany("vol", "+", [0.0] * VOLS, "npv"), 3) / VOLS

            def full(o=option, s=spot, r=rf, d=div, v=vol):
                o._setPricingParams_GBMConst(s, r, d, v)
                return o.NPV()

            npv_all += harness.best(full, 3)
        out[style] = {"prices": prices, "per_price": per_price / len(cases),
                      "npv_all": npv_all / len(cases)}
    return out


QUANTLIB = """
import json, sys
import QuantLib as ql
sys.path.insert(0, sys.argv[2])
import harness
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
    return harness.best(lambda: prices(american, steps), runs) / len(CASES)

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


def quantlib_side() -> dict[str, dict[str, Any]]:
    out = subprocess.run([sys.executable, "-c", QUANTLIB, json.dumps([TODAY, CASES]), HERE],
                         capture_output=True, text=True, check=True)
    return dict(json.loads(out.stdout))


def rows(quick: bool) -> list[harness.Row]:
    """Each style per price against the tree at the documented accuracy (the Bermudan promised
    at least as fast; the American no slower than before its new solver, a figure of our own
    history rather than of the tree), NPV() with every figure, and the worst error against
    the 2,001-step tree (bound 0.05%). The sides take turns, three rounds (two with --quick),
    each keeping its best, so that a burst of load elsewhere hits both alike."""
    cases = CASES
    ours: dict[str, dict[str, Any]] = {}
    theirs: dict[str, dict[str, Any]] = {}
    for _ in range(2 if quick else 3):
        for side, run in ((ours, lambda: kestrova_side(cases)), (theirs, quantlib_side)):
            for style, figures in run().items():
                if style not in side or figures["per_price"] < side[style]["per_price"]:
                    side[style] = figures
    result = []
    for style in ("american", "bermudan"):
        o, q = ours[style], theirs[style]
        worst = max(abs(a / b - 1) for a, b in zip(o["prices"], q["reference"]))
        result += [
            harness.Row(f"{style} per price, {len(cases)} cases", o["per_price"], q["per_price"],
                        f"QuantLib LR tree, {q['steps']} steps",
                        target=1.0 if style == "bermudan" else None,
                        note=f"batch of {VOLS} vols; at least as fast as the tree"
                        if style == "bermudan" else f"batch of {VOLS} vols"),
            harness.Row(f"{style} NPV() with every figure", o["npv_all"],
                        note="five solves; no peer"),
            harness.Row(f"{style} worst error vs 2,001 steps", worst * 100, 0.05, "bound",
                        target=1.0, unit="%")]
    return result


if __name__ == "__main__":
    harness.main(rows)
