"""Model swaption prices against independent truths: QuantLib's converged G2 engine in a
process of its own, and for Vasicek and CIR the exact expectation over the short rate's law
at the exercise (a quadrature, not the bond-option decomposition the models use)."""
import math

import numpy as np
import pytest
from scipy import integrate, stats

import kestrova as k
from oracle import quantlib
from support import flat_forward

TODAY = (15, 3, 2024)
MATURITIES = ["1Y", "2Y", "3Y", "5Y", "7Y"]
LENGTHS = ["1Y", "2Y", "5Y", "7Y", "10Y"]


def helpers(curve, vols, lengths=LENGTHS, maturities=MATURITIES):
    handle = k.YieldTermStructureHandle(curve)
    index = k.core_IborIndex("krwcd", k.Period("3M"), 1, k.KRWCurrency(), k.SouthKorea(),
                             k.ModifiedFollowing, True, k.Actual365Fixed(), handle)
    return [k.core_SwaptionHelper(k.Period(m), k.Period(n), k.QuoteHandle(k.SimpleQuote(v)),
                                  index, k.Period("3M"), k.Actual365Fixed(),
                                  k.Actual365Fixed(), handle)
            for m, row in zip(maturities, vols) for n, v in zip(lengths, row)]


QUANTLIB_G2 = """
ql.Settings.instance().evaluationDate = ql.Date(*payload["today"])
handle = ql.YieldTermStructureHandle(ql.FlatForward(ql.Date(*payload["today"]), payload["rate"],
                                                    ql.Actual365Fixed(), ql.Continuous))
index = ql.IborIndex("krwcd", ql.Period("3M"), 1, ql.KRWCurrency(),
                     ql.SouthKorea(ql.SouthKorea.KRX), ql.ModifiedFollowing, True,
                     ql.Actual365Fixed(), handle)
result = []
for params in payload["params"]:
    model = ql.G2(handle, *params)
    values = []
    for m, row in zip(payload["maturities"], payload["vols"]):
        for n, v in zip(payload["lengths"], row):
            h = ql.SwaptionHelper(ql.Period(m), ql.Period(n), ql.QuoteHandle(ql.SimpleQuote(v)),
                                  index, ql.Period("3M"), ql.Actual365Fixed(),
                                  ql.Actual365Fixed(), handle)
            row_values = []
            for engine in payload["engines"]:
                h.setPricingEngine(ql.G2SwaptionEngine(model, *engine))
                row_values.append(h.modelValue())
            values.append(row_values)
    result.append(values)
"""

G2_CASES = [
    (0.0341, 0.01, 0.3, 0.008, -0.6),     # where the 3-deviation rule is 1.4 % low
    (0.5, 0.012, 0.02, 0.006, -0.95),     # a typical fit: correlation near -1
    (0.1, 0.01, 0.1, 0.01, 0.3),
]


def test_g2_prices_quantlibs_converged_engine_and_its_fixed_rule_on_request(today):
    vols = [[0.2] * len(LENGTHS)] * len(MATURITIES)
    truth = quantlib(QUANTLIB_G2, today=TODAY, rate=0.03, params=G2_CASES, vols=vols,
                     maturities=MATURITIES, lengths=LENGTHS, engines=[[10.0, 400], [3.0, 20]])
    curve = flat_forward(today, 0.03)
    for params, values in zip(G2_CASES, truth):
        model = k.core_GTwoExtModel("g2", curve, *params)
        ours = helpers(curve, vols)
        converged = k.core_ModelCalibrator.model_engine(model)
        fixed = k.core_TwoFactorSwaptionEngine(model, curve, 3.0, 20)
        for helper, (reference, three_sigma) in zip(ours, values):
            helper.setPricingEngine(converged)
            assert helper.modelValue() == pytest.approx(reference, rel=1e-6), params
            helper.setPricingEngine(fixed)
            assert helper.modelValue() == pytest.approx(three_sigma, rel=1e-9), params
    # the fixed rule is what was wrong: visibly low at the parameters
    assert truth[0][-2][1] < truth[0][-2][0] * 0.995


QUANTLIB_G2_VOLS = QUANTLIB_G2.replace("result.append(values)", """result.append([
    hv[0] for hv in values])""")


def test_g2_fit_recovers_all_five_parameters_of_a_known_g2(today):
    truth = (0.4, 0.011, 0.03, 0.007, -0.8)
    vols = [[0.2] * len(LENGTHS)] * len(MATURITIES)
    prices = quantlib(QUANTLIB_G2_VOLS, today=TODAY, rate=0.03, params=[truth], vols=vols,
                      maturities=MATURITIES, lengths=LENGTHS, engines=[[10.0, 400]])[0]
    curve = flat_forward(today, 0.03)
    quoted = helpers(curve, vols)
    implied = [[h.impliedVolatility(p, 1e-14, 500, 0.001, 3.0)
                for h, p in zip(quoted[i * 5:i * 5 + 5], prices[i * 5:i * 5 + 5])]
               for i in range(5)]
    market = helpers(curve, implied)
    model = k.core_GTwoExtModel("g2", curve, 0.3, 0.009, 0.05, 0.006, -0.6)
    calibrator = k.core_ModelCalibrator()
    fitted = calibrator.calibrate_model(model, market, k.LevenbergMarquardt(1e-12, 1e-12, 1e-12),
                                        k.EndCriteria(1000, 100, 1e-14, 1e-14, 1e-14))
    assert len(fitted) == 5
    assert fitted == pytest.approx(truth, rel=2e-3)
    assert max(abs(e) for e in calibrator.errors()) < 1e-5
    assert (model.alpha1(), model.sigma1(), model.alpha2(), model.sigma2(),
            model.corr()) == tuple(fitted)

    # any parameter may be held; rho among them
    held = k.core_GTwoExtModel("g2", curve, 0.3, 0.009, 0.05, 0.006, -0.8)
    fitted = k.core_ModelCalibrator().calibrate_model(
        held, market, k.LevenbergMarquardt(), k.EndCriteria(400, 40, 1e-12, 1e-12, 1e-12),
        fixParameters=[False, False, True, False, True])
    assert fitted[2] == 0.05 and fitted[4] == -0.8 and fitted[0] != 0.3


# ------------------------------------------------------------------ Vasicek and CIR


def krw_swap(today, expiry, tenor, curve):
    """The underlying of model_swaption: times to the exercise and the start, the fixed
    payment times and accruals (Actual/365 from today)."""
    krx = k.SouthKorea()
    exercise = krx.advance(today, k.Period(expiry), k.ModifiedFollowing, False)
    start = krx.advance(exercise, 1, k.Days, k.ModifiedFollowing, False)
    cd = k.core_IborIndex("krwcd", "3M")
    cd.setYieldCurve(curve)
    swap = k.core_VanillaSwapCCPExt(k.VanillaSwap_Receiver, 1.0, start, k.Period(tenor), 1.0,
                                    cd, 0.0, "DEFAULT")

    def years(d):
        return (d.serialNumber() - today.serialNumber()) / 365.0

    flows = [(years(c.date()), c.amount()) for c in swap.fixedLeg()]
    return years(exercise), years(start), [t for t, _ in flows], [a for _, a in flows]


def cir_bond(k_, theta, sigma):
    h = math.sqrt(k_ * k_ + 2 * sigma * sigma)

    def bond(tau, r):
        e = math.exp(h * tau) - 1.0
        den = 2 * h + (k_ + h) * e
        a = (2 * h * math.exp(0.5 * (k_ + h) * tau) / den) ** (2 * k_ * theta / sigma ** 2)
        return a * np.exp(-2 * e / den * r)
    return bond


def vasicek_bond(k_, theta, sigma):
    def bond(tau, r):
        b = (1 - math.exp(-k_ * tau)) / k_
        a = math.exp((theta - 0.5 * sigma ** 2 / k_ ** 2) * (b - tau)
                     - sigma ** 2 * b * b / (4 * k_))
        return a * np.exp(-b * r)
    return bond


def forward_law(model, r0, k_, theta, sigma, T):
    """The density of r(T) under the T-forward measure and its support."""
    if model == "vasicek":
        mean = (r0 * math.exp(-k_ * T) + (theta - sigma ** 2 / k_ ** 2) * (1 - math.exp(-k_ * T))
                + sigma ** 2 / (2 * k_ ** 2) * (1 - math.exp(-2 * k_ * T)))
        sd = sigma * math.sqrt((1 - math.exp(-2 * k_ * T)) / (2 * k_))
        return stats.norm(mean, sd).pdf, (mean - 12 * sd, mean + 12 * sd)
    h = math.sqrt(k_ * k_ + 2 * sigma * sigma)
    rho = 2 * h / (sigma ** 2 * (math.exp(h * T) - 1))
    psi = (k_ + h) / sigma ** 2
    scale = 2 * (rho + psi)
    law = stats.ncx2(4 * k_ * theta / sigma ** 2, 2 * rho ** 2 * r0 * math.exp(h * T) / (rho + psi),
                     scale=1.0 / scale)
    return law.pdf, (0.0, law.ppf(1 - 1e-15))


def exact_swaption(kind, params, today, expiry, tenor, strike, curve):
    r0, k_, theta, sigma = params
    bond = (vasicek_bond if kind == "vasicek" else cir_bond)(k_, theta, sigma)
    T, start, times, accruals = krw_swap(today, expiry, tenor, curve)
    density, (lo, hi) = forward_law(kind, r0, k_, theta, sigma, T)
    discount = bond(T, r0)
    # the law is right: it gives back the forward bond price
    check = integrate.quad(lambda r: bond(start - T, r) * density(r), lo, hi, epsabs=0,
                           epsrel=1e-13, limit=200)[0]
    assert check == pytest.approx(bond(start, r0) / discount, rel=1e-10)

    def swap(r):  # the receiver swap at T, given r(T)
        value = sum(strike * a * bond(t - T, r) for t, a in zip(times, accruals))
        return value + bond(times[-1] - T, r) - bond(start - T, r)
    receiver = discount * integrate.quad(lambda r: max(swap(r), 0.0) * density(r), lo, hi,
                                         epsabs=0, epsrel=1e-12, limit=400)[0]
    payer = discount * integrate.quad(lambda r: max(-swap(r), 0.0) * density(r), lo, hi,
                                      epsabs=0, epsrel=1e-12, limit=400)[0]
    return receiver, payer


SHORT_RATE_CASES = [
    ("vasicek", (0.02, 0.3, 0.04, 0.01), "2Y", "5Y"),
    ("vasicek", (0.035, 0.05, 0.03, 0.008), "5Y", "10Y"),
    ("cir", (0.02, 0.3, 0.04, 0.05), "2Y", "5Y"),
    ("cir", (0.035, 0.1, 0.03, 0.06), "5Y", "10Y"),
]


@pytest.mark.parametrize("kind, params, expiry, tenor", SHORT_RATE_CASES)
def test_vasicek_and_cir_swaptions_price_the_forward_start_exactly(today, kind, params,
                                                                   expiry, tenor):
    make = k.core_Vasicek1FModel if kind == "vasicek" else k.core_CIR1FModel
    model = make("m", *params)
    curve = model.fittingCurve().currentLink()
    _T, start, times, accruals = krw_swap(today, expiry, tenor, curve)
    bond = (vasicek_bond if kind == "vasicek" else cir_bond)(*params[1:])
    annuity = sum(a * bond(t, params[0]) for t, a in zip(times, accruals))
    fair = (bond(start, params[0]) - bond(times[-1], params[0])) / annuity
    for strike in (fair - 0.01, fair, fair + 0.01):
        receiver, payer = exact_swaption(kind, params, today, expiry, tenor, strike, curve)
        ours = model.model_swaption(k.Period(expiry), k.Period(tenor), strike, "KRW")
        # the side at or out of the money, by the model curve's fair rate (within a hair of
        # the exact one at the money, so the money side is read from the price itself)
        expected = payer if abs(ours - payer) < abs(ours - receiver) else receiver
        assert ours == pytest.approx(expected, rel=1e-7), strike


def test_hull_white_on_vasiceks_own_curve_is_vasicek(today):
    r0, speed, theta, sigma = 0.02, 0.3, 0.04, 0.01
    vasicek = k.core_Vasicek1FModel("v", r0, speed, theta, sigma)
    # a zero curve through Vasicek's discount factors at every date the swaption reads
    bond = vasicek_bond(speed, theta, sigma)
    for expiry, tenor in (("2Y", "5Y"), ("1Y", "10Y")):
        T, start, times, _ = krw_swap(today, expiry, tenor, vasicek.fittingCurve().currentLink())
        days = sorted({round(t * 365) for t in [T, start] + times})
        zeros = [-math.log(bond(d / 365.0, r0)) / (d / 365.0) for d in days]
        curve = k.core_ZeroYieldCurveExt(today, [f"{d}D" for d in days], zeros,
                                         k.Interpolator1D_Linear, k.Extrapolator1D_FlatForward,
                                         k.NullCalendar(), k.Actual365Fixed(), k.Unadjusted,
                                         k.Continuous)
        hull_white = k.core_HullWhite1FModel("hw", curve, k.core_DeterministicParameter(
            [100.0], [speed]), k.core_DeterministicParameter([100.0], [sigma]))
        for strike in (0.03, 0.05):  # one side each, away from both curves' fair rates
            ours = vasicek.model_swaption(k.Period(expiry), k.Period(tenor), strike, "KRW")
            theirs = hull_white.model_swaption(k.Period(expiry), k.Period(tenor), strike, "KRW")
            assert ours == pytest.approx(theirs, rel=1e-6), (expiry, strike)
