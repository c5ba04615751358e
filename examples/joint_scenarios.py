"""Joint scenarios in two currencies: Hull-White short rates in KRW and USD, the USD/KRW
exchange rate drifting on both simulated rates, and the KOSPI 200 index on the KRW rate, all
correlated, monthly over 30 years with 10,000 Sobol scenarios. Each currency's deflator is
simulated with its rate; the market-consistency report then checks every price deflated by the
run's own deflator (the index, the exchange rate as a foreign bond and as the foreign bank
account in won) and each deflator against its curve.

    python3 examples/joint_scenarios.py [output.npz] [report folder]
"""
import os
import sys
import tempfile
import time

import kestrova as k
from kestrova import validation

today = k.Date(15, 1, 2025)
k.setEvaluationDate(today)


def zero_curve(rates: list[float]) -> k.core_ZeroYieldCurveExt:
    return k.core_ZeroYieldCurveExt(today, ["1Y", "3Y", "5Y", "10Y", "20Y", "30Y"], rates,
                                    k.Interpolator1D_Linear, k.Extrapolator1D_FlatForward,
                                    k.NullCalendar(), k.Actual365Fixed(), k.ModifiedFollowing,
                                    k.Continuous)


def constant(value: float) -> k.core_DeterministicParameter:
    return k.core_DeterministicParameter([1.0], [value])


def vol(v: float) -> k.core_BlackConstantVol:
    return k.core_BlackConstantVol(today, v, k.NullCalendar(), k.Actual365Fixed())


krw = zero_curve([0.0290, 0.0285, 0.0295, 0.0310, 0.0320, 0.0315])
usd = zero_curve([0.0430, 0.0400, 0.0390, 0.0395, 0.0410, 0.0405])
dividend = k.core_FlatForward(today, 0.018, k.NullCalendar(), k.Actual365Fixed(),
                              k.ModifiedFollowing, k.Continuous)

hw_krw = k.core_HullWhite1FModel("KRW", krw, constant(0.05), constant(0.008))
hw_usd = k.core_HullWhite1FModel("USD", usd, constant(0.06), constant(0.010))
usdkrw = k.core_GKModel("USDKRW", 1450.0, usd, krw, vol(0.09), domesticRateModel=hw_krw,
                        foreignRateModel=hw_usd)
kospi = k.core_GBMModel("KOSPI200", 350.0, krw, dividend, vol(0.22), rateModel=hw_krw)
deflators = [k.core_DeflatorCalc("D_KRW", hw_krw), k.core_DeflatorCalc("D_USD", hw_usd)]
models = [hw_krw, hw_usd, usdkrw, kospi]          # each rate model before what it drives
correlation = {("KRW", "USD"): 0.35, ("KRW", "USDKRW"): -0.25, ("USD", "USDKRW"): 0.30,
               ("KRW", "KOSPI200"): 0.20, ("USDKRW", "KOSPI200"): -0.40}

grid = k.core_TimeEqualGrid(today, 30, 12)        # monthly, 30 years: 361 points
target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(tempfile.mkdtemp(), "joint.npz")
report_dir = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(target),
                                                                  "joint_report")
start = time.perf_counter()
result = k.simulate(models, grid, target, 10000, calcs=deflators, correlation=correlation,
                    random="sobol", seed=42)
print("10,000 scenarios x %d columns x %d points in %.1f s -> %s"
      % (len(result.columnNames()), len(grid), time.perf_counter() - start, target))
del result

index, results = validation.write_report(target, report_dir, plots=False)
passed = sum(r.line_passed for r in results)
for r in results:
    print("  %-34s %s" % ("%s %s" % (r.kind, r.column), "pass" if r.line_passed else "FAIL"))
print("summary: %d of %d lines pass (report: %s)" % (passed, len(results), index))
sys.exit(0 if passed == len(results) else 1)
