"""QuantLib-Python as an independent truth, run in a process of its own.

The wheel carries its own copy of QuantLib; keeping it out of the test process keeps its
globals (evaluation date, observers, index fixings) apart from the module's.
"""
import json
import subprocess
import sys
import textwrap

import pytest

PRELUDE = """
import json, sys
import QuantLib as ql
inputs = json.load(sys.stdin)
payload = inputs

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

def krw_cd(curve_handle, fixing_days=1):
    krx = ql.SouthKorea(ql.SouthKorea.KRX)
    return ql.IborIndex("KrwCD", ql.Period(3, ql.Months), fixing_days, ql.KRWCurrency(), krx,
                        ql.ModifiedFollowing, True, ql.Actual365Fixed(), curve_handle)

def zero_curve(dates, rates, calendar=None):
    # The system's linear curves interpolate continuous zero rates in time, as ZeroCurve does.
    return ql.ZeroCurve([date(d) for d in dates], rates, ql.Actual365Fixed(),
                        calendar or ql.NullCalendar(), ql.Linear(), ql.Continuous, ql.Annual)
"""


def quantlib(script, **inputs):
    """Runs script after PRELUDE with `inputs` bound; returns the JSON value of its `result`."""
    pytest.importorskip("QuantLib")
    code = PRELUDE + textwrap.dedent(script) + "\njson.dump(result, sys.stdout)\n"
    done = subprocess.run([sys.executable, "-c", code], input=json.dumps(inputs),
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


def run(script, payload):
    """The same with the inputs given as one dictionary (bound as `payload` too)."""
    return quantlib(script, **payload)


def serial(d):
    return d.serialNumber()
