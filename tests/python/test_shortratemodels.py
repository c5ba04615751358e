"""Black-Karasinski, CIR, Vasicek and G2 models from Python: QuantLib's formulas, generation
beside other models and calculations, moment matching and the messages."""
import math

import numpy as np
import pytest

import kestrova as k

QL = pytest.importorskip("QuantLib")

TODAY = (15, 3, 2024)


@pytest.fixture
def today():
    d = k.Date(*TODAY)
    k.setEvaluationDate(d)
    return d


def parameter(value):
    return k.core_DeterministicParameter([1.0], [value])


def zero_curve(today):
    return k.core_ZeroYieldCurveExt(today, ["1Y", "3Y", "10Y"], [0.02, 0.028, 0.034],
                                    k.Interpolator1D_Linear, k.Extrapolator1D_FlatForward,
                                    k.NullCalendar(), k.Actual365Fixed(), k.ModifiedFollowing,
                                    k.Continuous)


class CirBond:
    """The closed-form CIR bond price (QuantLib's Python CoxIngersollRoss does not show it)."""

    def __init__(self, k, theta, sigma):
        self.k, self.theta, self.s2 = k, theta, sigma * sigma

    def discountBond(self, now, maturity, r):
        tau = maturity - now
        h = math.sqrt(self.k ** 2 + 2 * self.s2)
        denominator = 2 * h + (self.k + h) * (math.exp(h * tau) - 1)
        a = (2 * h * math.exp(0.5 * (self.k + h) * tau) / denominator) ** (
            2 * self.k * self.theta / self.s2)
        return a * math.exp(-2 * (math.exp(h * tau) - 1) / denominator * r)


def test_vasicek_and_cir_bond_prices_agree_with_their_closed_forms(today):
    vasicek = k.core_Vasicek1FModel(name="v", r0=0.02, alpha=0.3, longterm=0.04, sigma=0.01)
    cir = k.core_CIR1FModel(name="c", r0=0.02, meanRevertingSpeed=0.3, longTermRate=0.04,
                            sigma=0.1)
    theirs = [(vasicek, QL.Vasicek(0.02, 0.3, 0.04, 0.01, 0.0)), (cir, CirBond(0.3, 0.04, 0.1))]
    for ours, ql_model in theirs:
        for now in (0.0, 2.0):
            for tau in (0.5, 5.0, 20.0):
                for r in (0.01, 0.05):
                    expected = ql_model.discountBond(now, now + tau, r)
                    assert ours.model_discountBond(now, now + tau, r) == pytest.approx(
                        expected, rel=1e-13)
                    assert ours.model_spot(now, tau, r) == pytest.approx(
                        -math.log(expected) / tau, rel=1e-12)
        assert ours.factors() == 1
        assert (ours.r0(), ours.alpha(), ours.longterm()) == (0.02, 0.3, 0.04)
        curve = ours.fittingCurve()
        assert isinstance(curve, k.YieldTermStructureHandle)
        assert curve.discount(k.Date(15, 3, 2029)) == pytest.approx(
            ql_model.discountBond(0.0, 5.0 + 1 / 365, 0.02), rel=1e-12)
    assert vasicek.sigma() == 0.01 and cir.sigma() == 0.1
    assert vasicek.modelType() == "Vasicek1F" and cir.modelType() == "CIR1F"


def test_model_accessors_and_types(today):
    curve = zero_curve(today)
    bk = k.core_BK1FModel(name="bk", fittingCurve=curve, alphaPara=parameter(0.1),
                          sigmaPara=parameter(0.2))
    assert bk.alphaPara() == (0.1,) and bk.sigmaPara() == (0.2,)
    assert bk.modelType() == "BK1F" and bk.factors() == 1
    g2 = k.core_GTwoExtModel(name="g2", fittingCurve=curve, alpha1=0.1, sigma1=0.01,
                             alpha2=0.3, sigma2=0.008, correlation=-0.6)
    assert (g2.alpha1(), g2.sigma1(), g2.alpha2(), g2.sigma2(), g2.corr()) == (
        0.1, 0.01, 0.3, 0.008, -0.6)
    assert g2.modelType() == "G2EXT" and g2.factors() == 2
    for cls in (k.core_BK1FModel, k.core_CIR1FModel, k.core_Vasicek1FModel, k.core_GTwoExtModel):
        assert isinstance(cls.__doc__, str) and len(cls.__doc__) > 100


def test_every_model_generates_beside_the_others_with_rate_calculations(today, tmp_path):
    curve = zero_curve(today)
    models = [
        k.core_HullWhite1FModel("hw", curve, parameter(0.1), parameter(0.01)),
        k.core_BK1FModel("bk", curve, parameter(0.1), parameter(0.3)),
        k.core_CIR1FModel("cir", 0.005, 0.5, 0.03, 0.17),
        k.core_Vasicek1FModel("vas", 0.02, 0.3, 0.04, 0.01),
        k.core_GTwoExtModel("g2", curve, 0.1, 0.01, 0.3, 0.008, -0.6),
    ]
    calcs = [k.core_SpotRateCalc("g2spot", models[4], 2.0, k.Continuous),
             k.core_SpotRateCalc("vasspot", models[3], 2.0, k.Continuous),
             k.core_SpotRateCalc("cirspot", models[2], 2.0, k.Continuous)]
    corr = np.eye(5)
    corr[0, 4] = corr[4, 0] = 0.5
    corr[1, 3] = corr[3, 1] = -0.3
    grid = k.core_TimeEqualGrid(today, 5, 4)
    n, S = len(grid) - 1, 4000
    rsg = k.core_Rsg(S, 6 * n, 3, 0, False, "pseudo", "mersennetwister", "boxmullernormal")
    f = str(tmp_path / "short.npz")
    k.core_ScenarioGenerator2(models, calcs, corr.tolist(), grid, rsg, f, False, "",
                              "{}").generate()
    z = np.load(f)
    data = z["data"]
    assert data.shape == (S, 8, n + 1)
    assert np.isfinite(data).all()
    assert (data[:, 1, :] > 0).all() and (data[:, 2, :] >= 0).all()
    reader = k.core_ScenarioResult(f)
    assert list(reader.columnNames()) == ["hw", "bk", "cir", "vas", "g2", "g2spot", "vasspot",
                                          "cirspot"]
    # Vasicek and CIR spot rates are the affine transforms of the simulated short rate
    times = np.array(grid.times())
    for model, column, rate in ((models[3], 6, 3), (models[2], 7, 2)):
        expected = [[model.model_spot(t, 2.0, r) for t, r in zip(times, path)]
                    for path in data[:20, rate, :]]
        np.testing.assert_allclose(data[:20, column, :], expected, rtol=1e-12)
    # model-level correlation reaches the G2 model through its first factor's draws: the
    # first step of r = x + y + phi is correlated with x's draw by (vx + cxy) / sqrt(vx vr)
    dt = times[1]
    vx = 0.01 ** 2 / 0.2 * (1 - math.exp(-0.2 * dt))
    vy = 0.008 ** 2 / 0.6 * (1 - math.exp(-0.6 * dt))
    cxy = -0.6 * 0.01 * 0.008 / 0.4 * (1 - math.exp(-0.4 * dt))
    expected = 0.5 * (vx + cxy) / math.sqrt(vx * (vx + vy + 2 * cxy))
    hw_step = np.diff(data[:, 0, :], axis=1)[:, 0]
    g2_step = np.diff(data[:, 4, :], axis=1)[:, 0]
    # the standard error of a sample correlation is about (1 - c^2) / sqrt(S)
    assert np.corrcoef(hw_step, g2_step)[0, 1] == pytest.approx(expected,
                                                                abs=4 / math.sqrt(S))
    analytic = z["analytic_data"]
    for i in (1, 10, 20):
        for m in range(5):
            x = data[:, m, i]
            assert abs(x.mean() - analytic[m, i]) < 4.5 * x.std() / math.sqrt(S), (m, i)


def test_moment_matching_centres_the_g2_factors(today, tmp_path):
    model = k.core_GTwoExtModel("g2", zero_curve(today), 0.1, 0.01, 0.3, 0.008, -0.6)
    grid = k.core_TimeEqualGrid(today, 3, 4)
    n, S = len(grid) - 1, 64
    rsg = k.core_Rsg(S, 2 * n, 5, 0, False, "pseudo", "mersennetwister", "boxmullernormal")
    f = str(tmp_path / "mm.npz")
    k.core_ScenarioGenerator2([model], [k.core_SpotRateCalc("spot", model, 1.0, k.Continuous)],
                              [[1]], grid, rsg, f, True, "", "{}").generate()
    z = np.load(f)
    np.testing.assert_allclose(z["data"][:, 0, :].mean(axis=0), z["analytic_data"][0],
                               rtol=1e-12)
    assert np.isfinite(z["data"][:, 1, :]).all()


def test_moment_matched_bond_returns_use_each_scenario_own_draws(today, tmp_path):
    # A bond return is r(i-1) dt - (draw term). Matching moves the short rate by a known
    # amount only; the draw term of a scenario must be the one of the same scenario
    # unmatched (same seed, same draws).
    curve = zero_curve(today)
    models = [k.core_HullWhite1FModel("hw", curve, parameter(0.1), parameter(0.01)),
              k.core_BK1FModel("bk", curve, parameter(0.1), parameter(0.3)),
              k.core_CIR1FModel("cir", 0.02, 0.5, 0.03, 0.1),
              k.core_Vasicek1FModel("vas", 0.02, 0.3, 0.04, 0.01),
              k.core_GTwoExtModel("g2", curve, 0.1, 0.01, 0.3, 0.008, -0.6)]
    T = 2.0
    calcs = [k.core_DiscountBondReturnCalc(m.getName() + flag, m, T, constant)
             for m in models for flag, constant in (("fixed", False), ("const", True))]
    grid = k.core_TimeEqualGrid(today, 3, 4)
    n, S, M = len(grid) - 1, 16, len(models)
    times = np.array(grid.times())

    def draw_terms(matched):
        rsg = k.core_Rsg(S, 6 * n, 7, 0, False, "pseudo", "mersennetwister", "boxmullernormal")
        f = str(tmp_path / f"ret{matched}.npz")
        k.core_ScenarioGenerator2(models, calcs, np.eye(M).tolist(), grid, rsg, f, matched, "",
                                  "{}").generate()
        data = np.load(f)["data"]
        rates = np.repeat(data[:, :M, :-1], 2, axis=1)
        returns = data[:, M:, 1:]
        assert (data[:, M:, 0] == 0).all()
        after = times[1:] > T
        assert (returns[:, 0::2, after] == 0).all()
        terms = rates * np.diff(times) - returns
        terms[:, 0::2, after] = 0
        return terms

    unmatched, matched = draw_terms(False), draw_terms(True)
    assert np.abs(unmatched[:, 1::2]).min() > 0
    np.testing.assert_allclose(matched, unmatched, rtol=1e-9, atol=1e-15)


def test_messages(today):
    curve = zero_curve(today)
    grid = k.core_TimeEqualGrid(today, 1, 4)
    bk = k.core_BK1FModel("bk", curve, parameter(0.1), parameter(0.2))
    vasicek = k.core_Vasicek1FModel("v", 0.02, 0.3, 0.04, 0.01)
    g2 = k.core_GTwoExtModel("g2", curve, 0.1, 0.01, 0.3, 0.008, -0.6)
    cases = [
        (lambda: k.core_Vasicek1FModel("v", 0.0, 0.3, 0.04, 0.01),
         "R0 - 0 : invalid value , PositiveConstraint"),
        (lambda: k.core_Vasicek1FModel("v", 0.02, 0.3, 0.04, 0.0),
         "Sigma - 0 : invalid value , PositiveConstraint"),
        (lambda: k.core_CIR1FModel("c", 0.02, 0.1, 0.04, 0.1), "0.1: invalid value"),
        (lambda: k.core_GTwoExtModel("g2", curve, 0.1, 0.0, 0.3, 0.008, 0.1),
         "0: invalid value"),
        (lambda: k.core_GTwoExtModel("g2", None, 0.1, 0.01, 0.3, 0.008, 0.1),
         "fitting curve of model g2 is null"),
        (lambda: k.core_BK1FModel("bk", curve, parameter(-0.1), parameter(0.2)),
         "negative a given"),
        (lambda: k.core_SpotRateCalc("s", bk, 1.0, k.Continuous).calculatePath(
            [0.02] * len(grid), grid), "not implemeted"),
        (lambda: bk.model_discountBond(0.0, 1.0, 0.02), "not implemeted"),
        (lambda: vasicek.model_discount(1.0), "not implemented"),
        (lambda: g2.model_discountBond(0.0, 1.0, 0.02), "not support function"),
    ]
    for call, message in cases:
        with pytest.raises(RuntimeError) as e:
            call()
        assert str(e.value) == message


def test_rate_calculations_run_on_every_model(today, tmp_path):
    curve = zero_curve(today)
    handle = k.YieldTermStructureHandle(curve)
    libor = k.core_IborIndex("TEST", k.Period(6, k.Months), 2, k.EURCurrency(), k.WeekendsOnly(),
                             k.ModifiedFollowing, False, k.Actual360(), handle)
    swap_index = k.core_SwapIndex("TESTSWAP", k.Period(5, k.Years), 2, k.EURCurrency(),
                                  k.WeekendsOnly(), k.Period(1, k.Years), k.ModifiedFollowing,
                                  k.Actual365Fixed(), libor)
    models = [k.core_GTwoExtModel("g2", curve, 0.1, 0.01, 0.3, 0.008, -0.6),
              k.core_Vasicek1FModel("vas", 0.02, 0.3, 0.04, 0.01),
              k.core_CIR1FModel("cir", 0.02, 0.5, 0.03, 0.1)]
    grid = k.core_TimeEqualGrid(today, 3, 4)
    n, S = len(grid) - 1, 200
    calcs = []
    for m in models:
        name = m.getName()
        calcs += [k.core_SpotRateCalc(name + "spot", m, 2.0, k.Continuous),
                  k.core_DiscountBondCalc(name + "bond", m, 2.0),
                  k.core_ForwardRateCalc(name + "fwd", m, k.Period(1, k.Years),
                                         k.Period(1, k.Years), k.Continuous),
                  k.core_DiscountFactorCalc(name + "df", m),
                  k.core_DiscountBondReturnCalc(name + "ret", m, k.Period(2, k.Years), True),
                  k.core_LiborCalc(name + "libor", m, libor),
                  k.core_SwapRateCalc(name + "swap", m, swap_index)]
    rsg = k.core_Rsg(S, 4 * n, 8, 0, False, "pseudo", "mersennetwister", "boxmullernormal")
    f = str(tmp_path / "calcs.npz")
    k.core_ScenarioGenerator2(models, calcs, np.eye(3).tolist(), grid, rsg, f, False, "",
                              "{}").generate()
    data = np.load(f)["data"]
    assert data.shape == (S, 3 + 7 * 3, n + 1)
    assert np.isfinite(data).all()
    for j in range(3):
        block = data[:, 3 + 7 * j: 3 + 7 * (j + 1), :]
        spot, bond, fwd, df, ret, libor_rate, swap_rate = (block[:, c, :] for c in range(7))
        np.testing.assert_allclose(bond, np.exp(-2.0 * spot), rtol=1e-12)
        assert ((df > 0) & (df <= 1.0 + 1e-12)).all()
        # rates of a few per cent in every scenario
        for rate in (spot, fwd, libor_rate, swap_rate):
            assert (np.abs(rate) < 0.3).all()
        assert (ret[:, 0] == 0).all()


@pytest.mark.parametrize("make", [
    lambda today: k.core_CIR1FModel("cir", 0.004, 0.5, 0.03, 0.17),
    lambda today: k.core_BK1FModel("bk", zero_curve(today), parameter(0.1), parameter(0.6)),
])
def test_moment_matching_keeps_positive_models_positive(today, tmp_path, make):
    model = make(today)
    grid = k.core_TimeEqualGrid(today, 3, 12)
    n, S = len(grid) - 1, 64
    rsg = k.core_Rsg(S, n, 5, 0, False, "pseudo", "mersennetwister", "boxmullernormal")
    f = str(tmp_path / "mm.npz")
    k.core_ScenarioGenerator2([model], [], [[1]], grid, rsg, f, True, "", "{}").generate()
    z = np.load(f)
    data = z["data"][:, 0, :]
    np.testing.assert_allclose(data.mean(axis=0), z["analytic_data"][0], rtol=1e-12)
    assert (data >= 0).all()
