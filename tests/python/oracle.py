"""QuantLib-Python as a test oracle, run in a child interpreter.

The two libraries share QuantLib's process-wide registries when loaded together (index fixings
among them), so oracle code that builds indexes or instruments runs in a subprocess of its own.
The script reads the JSON value `payload` and assigns the JSON-able value `result`."""
import json
import subprocess
import sys
import textwrap

PRELUDE = """
import json, sys
import QuantLib as ql
payload = json.loads(sys.stdin.read())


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


def run(script, payload):
    code = PRELUDE + textwrap.dedent(script) + "\nprint(json.dumps(result))\n"
    out = subprocess.run([sys.executable, "-c", code], input=json.dumps(payload), text=True,
                         capture_output=True)
    if out.returncode != 0:
        raise AssertionError("oracle failed:\n" + out.stderr)
    return json.loads(out.stdout.strip().splitlines()[-1])


def serial(d):
    return d.serialNumber()
