"""QuantLib-Python as an independent truth, run in a process of its own.

The wheel carries its own copy of QuantLib; keeping it out of the test process keeps its
globals (evaluation date, observers) apart from the module's.
"""
import json
import subprocess
import sys

import pytest

PRELUDE = """
import json, sys
import QuantLib as ql
inputs = json.load(sys.stdin)

def bs_process(today, x0, rf, div, vol):
    # Flat annually compounded Actual/365 (Fixed) curves and a constant volatility.
    dc = ql.Actual365Fixed()
    flat = lambda r: ql.YieldTermStructureHandle(
        ql.FlatForward(today, r, dc, ql.Compounded, ql.Annual))
    return ql.BlackScholesMertonProcess(
        ql.QuoteHandle(ql.SimpleQuote(x0)), flat(div), flat(rf),
        ql.BlackVolTermStructureHandle(ql.BlackConstantVol(today, ql.NullCalendar(), vol, dc)))

def date(serial):
    return ql.Date(int(serial))
"""


def quantlib(script, **inputs):
    """Runs script after PRELUDE with `inputs` bound; returns the JSON value of its `result`."""
    pytest.importorskip("QuantLib")
    code = PRELUDE + script + "\njson.dump(result, sys.stdout)\n"
    done = subprocess.run([sys.executable, "-c", code], input=json.dumps(inputs),
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)
