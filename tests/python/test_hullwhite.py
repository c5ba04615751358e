import math

import numpy as np
import pytest

import kestrova as k
from support import flat_forward

QL = pytest.importorskip("QuantLib")

TODAY = (15, 3, 2024)


flat = flat_forward


def hull_white(curve, a, sigma, name="hw"):
    return k.core_HullWhite1FModel(name, curve, k.core_DeterministicParameter([1.0], [a]),
                                   k.core_DeterministicParameter([1.0], [sigma]))


@pytest.mark.parametrize("a, sigma", [(0.03, 0.005), (0.1, 0.01), (0.5, 0.02)])
def test_bond_prices_agree_with_quantlibs_hull_white(today, a, sigma):
    ours = hull_white(flat(today, 0.025), a, sigma)
    ql_today = QL.Date(*TODAY)
    QL.Settings.instance().evaluationDate = ql_today
    theirs = QL.HullWhite(QL.YieldTermStructureHandle(
        QL.FlatForward(ql_today, 0.025, QL.Actual365Fixed(), QL.Continuous)), a, sigma)
    for now in (0.0, 0.5, 3.0):
        for tau in (0.25, 2.0, 10.0):
            for r in (-0.01, 0.02, 0.07):
                expected = theirs.discountBond(now, now + tau, r)
                assert ours.model_discountBond(now, now + tau, r) == pytest.approx(expected,
                                                                                   rel=1e-12)
                assert ours.model_spot(now, tau, r) == pytest.approx(-math.log(expected) / tau,
                                                                     rel=1e-11)
            p1 = theirs.discountBond(now, now + 1.0, 0.03)
            p2 = theirs.discountBond(now, now + 1.0 + tau, 0.03)
            assert ours.model_forward(now, 1.0, tau, 0.03) == pytest.approx(
                math.log(p1 / p2) / tau, rel=1e-11)
    assert ours.model_discount(4.0) == pytest.approx(math.exp(-0.025 * 4.0), rel=1e-14)
    assert ours.alphaPara() == (a,) and ours.sigmaPara() == (sigma,)
    assert ours.factors() == 1 and ours.modelType() == "HullWhite1F"


def test_generated_short_rate_has_the_closed_form_moments(today, tmp_path):
    a, sigma = 0.1, 0.012
    curve = k.core_ZeroYieldCurveExt(today, ["1Y", "3Y", "10Y"], [0.02, 0.028, 0.034],
                                     k.Interpolator1D_Linear, k.Extrapolator1D_FlatForward,
                                     k.NullCalendar(), k.Actual365Fixed(), k.ModifiedFollowing,
                                     k.Continuous)
    model = hull_white(curve, a, sigma)
    grid = k.core_TimeEqualGrid(today, 5, 4)
    n = 20000
    rsg = k.core_Rsg(n, len(grid) - 1, 11, 0, False, "pseudo", "mersennetwister", "boxmullernormal")
    path = str(tmp_path / "hw.npz")
    k.core_ScenarioGenerator2([model], [], k.IdentityMatrix(1), grid, rsg, path, False, "",
                              "{}").generate()
    reader = k.core_ScenarioResult(path)
    analytic = np.array(reader.analytic_multiPath()[0])
    for i in (1, 4, 12, 20):
        t = grid.times()[i]
        r = np.array(reader._multiPathAllTPos(i)[0])
        variance = sigma ** 2 / (2 * a) * (1 - math.exp(-2 * a * t))
        assert abs(r.mean() - analytic[i]) < 4 * math.sqrt(variance / n)
        assert abs(r.var() - variance) < 4 * variance * math.sqrt(2.0 / n)
    assert analytic[0] == pytest.approx(reader._multiPathTPos(0, 0)[0], abs=1e-3)


@pytest.mark.parametrize("first, values, fixed, message", [
    ([1.0], [], [], "values is empty"),
    ([1.0, 2.0], [0.1], [], "times_size(2) is not equal to values_size(1)"),
    ([-1.0], [0.1], [], "time must be positive"),
    (["1Y", "2Y"], [0.1], [], "tenors_size is not equal to values_size"),
])
def test_deterministic_parameter_messages(first, values, fixed, message):
    with pytest.raises(RuntimeError) as e:
        k.core_DeterministicParameter(first, values, fixed)
    assert str(e.value) == message


def test_deterministic_parameter_forms(today):
    by_time = k.core_DeterministicParameter([1.0, 5.0], [0.1, 0.3], [True])
    assert [by_time(t) for t in (0.0, 1.0, 2.0, 9.0)] == [0.1, 0.1, 0.3, 0.3]
    assert by_time.fixParameters() == (True, False) and by_time.tenors() == ()
    by_tenor = k.core_DeterministicParameter(["6M", "2Y"], [0.1, 0.3])
    assert by_tenor.times() == (0.5, 2.0) and by_tenor.tenors() == ("6M", "2Y")
    assert isinstance(by_tenor, k.Parameter) and list(by_tenor.params()) == [0.1, 0.3]


def test_model_surface_messages(today):
    model = hull_white(flat(today, 0.02), 0.1, 0.01)
    cases = [
        (lambda: model.model_discountBond(2.0, 1.0, 0.02),
         "time interval(maturity - now) must be positive - -1"),
        # the spot and forward times are tenors counted from now
        (lambda: model.model_spot(2.0, -0.5, 0.02),
         "time interval(spot_maturity_t - now) must be positive - -0.5"),
        (lambda: model.model_spot(2.0, 0.0, 0.02),
         "time interval(spot_maturity_t - now) must be positive - 0"),
        (lambda: model.model_forward(2.0, -1.0, 1.0, 0.02),
         "time interval(now - start_t) must be positive - -1"),
        (lambda: model.calculatePath([0.01, 0.02], k.core_TimeEqualGrid(today, 1, 4)),
         "not support - hw"),
        (lambda: k.core_HullWhite1FModel("bad", flat(today, 0.02),
                                         k.core_DeterministicParameter([1.0], [-0.1]),
                                         k.core_DeterministicParameter([1.0], [0.01])),
         "negative a given"),
    ]
    for call, message in cases:
        with pytest.raises(RuntimeError) as e:
            call()
        assert str(e.value) == message
