"""Equity models against closed forms and QuantLib's own pricing of the same options."""
import math

import numpy as np
import pytest
import QuantLib as ql

import kestrova as k
from support import flat_forward

TODAY = k.Date(15, 1, 2025)


@pytest.fixture(autouse=True)
def evaluation_date():
    k.Settings.setEvaluationDate(TODAY)


def flat(rate):
    return flat_forward(TODAY, rate)


def const_vol(v):
    return k.core_BlackConstantVol(TODAY, v, k.NullCalendar(), k.Actual365Fixed())


def generate(models, grid, samples, path, corr=None, rsg=None):
    factors = sum(2 if m.modelType() == "Heston" else 1 for m in models)
    if rsg is None:
        rsg = k.core_Rsg(samples, factors * (len(grid) - 1), 7, 0, False, "pseudo",
                         "mersennetwister", "invnormal")
    corr = corr or np.eye(len(models)).tolist()
    k.core_ScenarioGenerator(models, corr, grid, rsg, True, str(path), False)
    return np.load(str(path))


def mean_and_error(x):
    x = np.asarray(x)
    return x.mean(), x.std(ddof=1) / math.sqrt(len(x))


def test_accessors():
    g = k.core_GBMModel("g", 101.5, flat(0.03), flat(0.01), const_vol(0.2))
    c = k.core_GBMConstModel("c", 99.0, 0.031, 0.012, 0.27)
    h = k.core_HestonModel("h", 50.0, flat(0.03), flat(0.0), 0.04, 1.5, 0.05, 0.6, -0.7)
    table = [
        (g.x0(), 101.5), (c.x0(), 99.0), (c.rf(), 0.031), (c.div(), 0.012), (c.vol(), 0.27),
        (h.x0(), 50.0), (h.v0(), 0.04), (h.volRevertingSpeed(), 1.5), (h.longTermVol(), 0.05),
        (h.volOfVol(), 0.6), (h.rho(), -0.7),
        (g.modelType(), "GBM"), (c.modelType(), "GBMCONST"), (h.modelType(), "Heston"),
    ]
    for got, expected in table:
        assert got == expected
    assert isinstance(h, k.core_ProcessModel) and isinstance(g, k.core_ProcessValue)
    assert (g.factors(), c.factors(), h.factors()) == (1, 1, 2)


def test_null_inputs_fail_at_construction():
    c, v = flat(0.01), const_vol(0.2)
    cases = [
        (lambda: k.core_GBMModel("a", 1.0, None, c, v), "risk-free curve of model a is null"),
        (lambda: k.core_GBMModel("a", 1.0, c, None, v), "dividend curve of model a is null"),
        (lambda: k.core_GBMModel("a", 1.0, c, c, None), "volatility of model a is null"),
        (lambda: k.core_HestonModel("h", 1.0, None, c, .04, 1, .04, .3, 0),
         "risk-free curve of model h is null"),
        (lambda: k.core_HestonModel("h", 1.0, c, None, .04, 1, .04, .3, 0),
         "dividend curve of model h is null"),
    ]
    for call, message in cases:
        with pytest.raises(RuntimeError) as err:
            call()
        assert str(err.value) == message


def test_zero_volatility_gbmconst_is_its_analytic_path(tmp_path):
    r, q, x0 = 0.04, 0.015, 250.0
    grid = k.core_TimeGrid(TODAY, 10, "monthly")
    z = generate([k.core_GBMConstModel("c", x0, r, q, 0.0)], grid, 16, tmp_path / "z.npz")
    t = np.asarray(grid.times())
    expected = x0 * ((1 + r) / (1 + q)) ** t
    np.testing.assert_allclose(z["data"][:, 0, :], np.tile(expected, (16, 1)), rtol=1e-10)
    np.testing.assert_allclose(z["analytic_data"][0], expected, rtol=1e-10)


def test_gbm_call_price_against_quantlib(tmp_path):
    r, q, vol, x0, strike = 0.03, 0.01, 0.25, 100.0, 105.0
    grid = k.core_TimeEqualGrid(TODAY, 2, 4)
    S = 40000
    z = generate([k.core_GBMModel("g", x0, flat(r), flat(q), const_vol(vol))], grid, S,
                 tmp_path / "g.npz")
    T = grid.times()[-1]
    prices = z["data"][:, 0, -1]
    # discounted price is a martingale
    m, se = mean_and_error(prices * math.exp(-(r - q) * T))
    assert abs(m - x0) < 4 * se
    # and the discounted payoff averages to QuantLib's Black-Scholes price
    payoff = np.maximum(prices - strike, 0.0) * math.exp(-r * T)
    m, se = mean_and_error(payoff)
    bs = ql.blackFormula(ql.Option.Call, strike, x0 * math.exp((r - q) * T), vol * math.sqrt(T),
                         math.exp(-r * T))
    assert abs(m - bs) < 4 * se


def test_heston_call_price_and_martingale_against_quantlib(tmp_path):
    r, q, x0, strike = 0.02, 0.0, 100.0, 100.0
    v0, kappa, theta, sigma, rho = 0.04, 1.5, 0.04, 0.5, -0.7
    grid = k.core_TimeEqualGrid(TODAY, 1, 24)
    S = 40000
    z = generate([k.core_HestonModel("h", x0, flat(r), flat(q), v0, kappa, theta, sigma, rho)],
                 grid, S, tmp_path / "h.npz")
    T = grid.times()[-1]
    prices = z["data"][:, 0, -1]
    m, se = mean_and_error(prices * math.exp(-(r - q) * T))
    assert abs(m - x0) < 4 * se
    today = ql.Date(15, 1, 2025)
    ql.Settings.instance().evaluationDate = today
    dc = ql.Actual365Fixed()
    model = ql.HestonModel(ql.HestonProcess(
        ql.YieldTermStructureHandle(ql.FlatForward(today, r, dc, ql.Continuous)),
        ql.YieldTermStructureHandle(ql.FlatForward(today, q, dc, ql.Continuous)),
        ql.QuoteHandle(ql.SimpleQuote(x0)), v0, kappa, theta, sigma, rho))
    engine = ql.AnalyticHestonEngine(model)
    # the grid ends at exactly one year, 365 days in 2025
    maturity = today + int(round(T * 365))
    option = ql.VanillaOption(ql.PlainVanillaPayoff(ql.Option.Call, strike),
                              ql.EuropeanExercise(maturity))
    option.setPricingEngine(engine)
    t_ql = dc.yearFraction(today, maturity)
    payoff = np.maximum(prices - strike, 0.0) * math.exp(-r * T)
    m, se = mean_and_error(payoff)
    assert t_ql == T
    assert abs(m - option.NPV()) < 4 * se


def test_analytic_paths_are_the_forwards():
    r, q = 0.05, 0.01
    grid = k.core_TimeEqualGrid(TODAY, 3, 2)
    t = np.asarray(grid.times())
    h = k.core_HestonModel("h", 10.0, flat(r), flat(q), 0.04, 1, 0.04, 0.3, 0)
    g = k.core_GBMModel("g", 10.0, flat(r), flat(q), const_vol(0.1))
    fx = k.core_GKModel("fx", 10.0, flat(q), flat(r), const_vol(0.1))
    for model in (h, g, fx):
        np.testing.assert_allclose(model.analyticPath(grid), 10 * np.exp((r - q) * t),
                                   rtol=1e-13)
