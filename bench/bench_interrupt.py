"""Ctrl-C latency of every long call, and what the module lock costs a call.

    PYTHONPATH=build/dev/kestrova python3 bench/bench_interrupt.py [--json|--quick]

Each long call of tests/python/test_interrupt.py runs in a child process, sized to work for
many seconds; SIGINT is sent 0.3 s in and the row is the time until the child has its
KeyboardInterrupt, against the 0.5 s target (ratio = 0.5 s / latency: at least 1 meets it).
The last rows time a trivial call (Date.serialNumber) and a long call with nothing to do (the
NPV of an option already priced: the interpreter lock released and taken back, the Ctrl-C
handlers installed and removed), against QuantLib-Python's Date.serialNumber in a child
process and against a short call on the same option.
"""
import os
import subprocess
import sys
import tempfile
import timeit

import harness

import kestrova as k

TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "python")
sys.path.insert(0, TESTS)

import test_interrupt  # noqa: E402  (the long calls and their child runner)

QUICK = ["option_batch", "swap_batch", "calibration_simplex", "payoff_evaluate"]


def per_call(f, number=1_000_000):
    return min(timeit.repeat(f, number=number, repeat=5)) / number


def quantlib_serial_number():
    code = ("import timeit, QuantLib as ql; d = ql.Date(15, 1, 2025); f = d.serialNumber; "
            "print(min(timeit.repeat(f, number=1000000, repeat=5)) / 1e6)")
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                         check=True)
    return float(out.stdout.strip())


def rows(quick):
    result = []
    with tempfile.TemporaryDirectory() as d:
        for name in QUICK if quick else sorted(test_interrupt.CASES):
            _, latency = test_interrupt.run_child(name, "interrupt", d, signal_after=0.3)
            result.append(harness.Row("Ctrl-C to KeyboardInterrupt: " + name, latency, 0.5,
                                      "target", target=1.0))
    d = k.Date(15, 1, 2025)
    ours = per_call(d.serialNumber)
    try:
        peer = quantlib_serial_number()
    except (subprocess.CalledProcessError, ValueError):
        peer = None
    result.append(harness.Row("Date.serialNumber() per call (module lock taken)", ours, peer,
                              "QuantLib-Python"))
    k.Settings.setEvaluationDate(k.Date(15, 3, 2024))
    opt = k.core_EuropeanOption(k.Option_Call, 100.0, 100.0, 0.03, 0.01, 0.2,
                                k.Date(15, 3, 2026))
    opt.NPV()
    # the same object's isExpired(), a short call: the difference is the long call's own cost
    result.append(harness.Row("NPV() of a priced option per call (long-call path)",
                              per_call(opt.NPV, 200_000), per_call(opt.isExpired, 200_000),
                              "isExpired(), a short call"))
    return result


if __name__ == "__main__":
    harness.main(rows)
