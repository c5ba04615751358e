"""Calibration of the short-rate models to swaptions, against QuantLib-Python's own."""
import pytest

import kestrova as k
from support import flat_forward

QL = pytest.importorskip("QuantLib")

TODAY = (15, 3, 2024)
MATURITIES = ["1Y", "2Y", "3Y"]
LENGTHS = ["2Y", "3Y", "5Y"]
VOLS = [[0.22, 0.21, 0.20], [0.21, 0.20, 0.19], [0.20, 0.19, 0.18]]


def kestrova_helpers(curve):
    handle = k.YieldTermStructureHandle(curve)
    index = k.core_IborIndex("krwcd", k.Period("3M"), 1, k.KRWCurrency(), k.SouthKorea(),
                             k.ModifiedFollowing, True, k.Actual365Fixed(), handle)
    return [k.core_SwaptionHelper(k.Period(m), k.Period(n), k.QuoteHandle(k.SimpleQuote(v)),
                                  index, k.Period("3M"), k.Actual365Fixed(),
                                  k.Actual365Fixed(), handle)
            for m, row in zip(MATURITIES, VOLS) for n, v in zip(LENGTHS, row)]


def quantlib_hull_white(rate, a, sigma):
    QL.Settings.instance().evaluationDate = QL.Date(*TODAY)
    handle = QL.YieldTermStructureHandle(
        QL.FlatForward(QL.Date(*TODAY), rate, QL.Actual365Fixed(), QL.Continuous))
    index = QL.IborIndex("krwcd", QL.Period("3M"), 1, QL.KRWCurrency(),
                         QL.SouthKorea(QL.SouthKorea.KRX), QL.ModifiedFollowing, True,
                         QL.Actual365Fixed(), handle)
    helpers = [QL.SwaptionHelper(QL.Period(m), QL.Period(n), QL.QuoteHandle(QL.SimpleQuote(v)),
                                 index, QL.Period("3M"), QL.Actual365Fixed(),
                                 QL.Actual365Fixed(), handle)
               for m, row in zip(MATURITIES, VOLS) for n, v in zip(LENGTHS, row)]
    model = QL.HullWhite(handle, a, sigma)
    for h in helpers:
        h.setPricingEngine(QL.JamshidianSwaptionEngine(model, handle))
    model.calibrate(helpers, QL.LevenbergMarquardt(1e-8, 1e-8, 1e-8, False),
                    QL.EndCriteria(50, 5, 1e-15, 1e-15, 1e-15), QL.PositiveConstraint())
    return list(model.params()), [h.modelValue() for h in helpers]


def hull_white(curve, a, sigma):
    return k.core_HullWhite1FModel("hw", curve, k.core_DeterministicParameter([1.0], [a]),
                                   k.core_DeterministicParameter([1.0], [sigma]))


def criteria():
    return k.EndCriteria(50, 5, 1e-15, 1e-15, 1e-15)


def test_hull_white_calibrates_as_quantlibs_on_the_same_helpers(today):
    model = hull_white(flat_forward(today, 0.03), 0.1, 0.005)
    helpers = kestrova_helpers(flat_forward(today, 0.03))
    fitted = k.core_ModelCalibrator().calibrate_model(
        model, helpers, k.LevenbergMarquardt(1e-8, 1e-8, 1e-8, False), criteria(),
        k.PositiveConstraint())
    expected, prices = quantlib_hull_white(0.03, 0.1, 0.005)
    assert fitted == pytest.approx(expected, abs=1e-8)
    assert (model.alphaPara()[0], model.sigmaPara()[0]) == fitted
    assert [h.modelValue() for h in helpers] == pytest.approx(prices, rel=1e-8)
    assert fitted[1] > 0.006  # it moved far from where it started


def test_fixed_sigma_stays_and_no_helpers_change_nothing(today):
    model = hull_white(flat_forward(today, 0.03), 0.1, 0.005)
    calibrator = k.core_ModelCalibrator()
    method = k.LevenbergMarquardt()
    assert calibrator.calibrate_model(model, [], method, criteria()) == (0.1, 0.005)
    fitted = calibrator.calibrate_model(model, kestrova_helpers(flat_forward(today, 0.03)),
                                        method, criteria(), k.PositiveConstraint(), [],
                                        [False, True])
    assert fitted[1] == 0.005 and fitted[0] != 0.1


def test_g2_calibration_runs_on_the_models_own_engine(today):
    # exact repricing of G2-generated volatilities is checked in the C++ tests; here the
    # Python path: five fitted arguments (the correlation among them), no worse than Hull-White
    curve = flat_forward(today, 0.03)
    errors = {}
    for model in (hull_white(curve, 0.1, 0.005),
                  k.core_GTwoExtModel("g2", curve, 0.1, 0.01, 0.1, 0.01, -0.7)):
        helpers = kestrova_helpers(curve)
        fitted = k.core_ModelCalibrator().calibrate_model(
            model, helpers, k.LevenbergMarquardt(), k.EndCriteria(400, 40, 1e-12, 1e-12, 1e-12))
        errors[len(fitted)] = sum(h.calibrationError() ** 2 for h in helpers)
    assert sorted(errors) == [2, 5]
    assert errors[5] <= errors[2] * 1.05


def test_engines_price_quantlibs_black_and_bachelier_values(today):
    curve = flat_forward(today, 0.03)
    for helper in kestrova_helpers(curve)[:2]:
        helper.setPricingEngine(k.core_BlackSwaptionEngine(curve, 0.2))
        black = helper.modelValue()
        assert black == pytest.approx(helper.blackPrice(0.2), rel=1e-12)
        helper.setPricingEngine(k.core_BachelierSwaptionEngine(curve, 0.006))
        assert 0.0 < helper.modelValue() < 0.05


def test_cap_helper_builds_and_prices(today):
    curve = flat_forward(today, 0.03)
    handle = k.YieldTermStructureHandle(curve)
    index = k.core_IborIndex("krwcd", k.Period("3M"), 1, k.KRWCurrency(), k.SouthKorea(),
                             k.ModifiedFollowing, True, k.Actual365Fixed(), handle)
    cap = k.core_CapHelper(k.Period("5Y"), k.QuoteHandle(k.SimpleQuote(0.2)), index,
                           k.Quarterly, k.Actual365Fixed(), False, handle)
    assert cap.marketValue() > 0.0
    assert isinstance(cap, k.BlackCalibrationHelper)
    # each model prices the cap on a cap engine of its own: sigma alone reprices one cap
    for model, fixed in ((hull_white(curve, 0.1, 0.005), [True, False]),
                         (k.core_GTwoExtModel("g2", curve, 0.1, 0.005, 0.1, 0.005, -0.7),
                          [True, False, True, True])):
        fitted = k.core_ModelCalibrator().calibrate_model(
            model, [cap], k.LevenbergMarquardt(), criteria(), k.NoConstraint(), [], fixed)
        assert fitted[1] > 0.006
        assert cap.modelValue() == pytest.approx(cap.marketValue(), rel=1e-10)


def test_calibration_messages(today):
    curve = flat_forward(today, 0.03)
    helpers = kestrova_helpers(curve)
    bk = k.core_BK1FModel("bk", curve, k.core_DeterministicParameter([1.0], [0.1]),
                          k.core_DeterministicParameter([1.0], [0.1]))
    gbm = k.core_GBMConstModel("g", 100.0, 0.03, 0.01, 0.2)
    cases = [(bk, "not implemeted"), (gbm, "CalibratedModel type is required")]
    for model, message in cases:
        with pytest.raises(RuntimeError) as raised:
            k.core_ModelCalibrator().calibrate_model(model, helpers, k.LevenbergMarquardt(),
                                                     criteria())
        assert str(raised.value) == message


def test_model_swaption_prices_the_at_or_out_of_the_money_side(today):
    curve = flat_forward(today, 0.03)
    model = hull_white(curve, 0.05, 0.009)
    expiry, tenor = k.Period("2Y"), k.Period("5Y")
    atm = model.model_swaptionATM(expiry, tenor, "KRW")
    # the fair rate of the same underlying: a DEFAULT swap on a KRW CD index on the curve
    cd = k.core_IborIndex("krwcd", "3M")
    cd.setYieldCurve(curve)
    krx = k.SouthKorea()
    start = krx.advance(krx.advance(today, expiry, k.ModifiedFollowing, False), 1, k.Days,
                        k.ModifiedFollowing, False)
    swap = k.core_VanillaSwapCCPExt(k.VanillaSwap_Receiver, 1.0, start, tenor, 0.0, cd, 0.0,
                                    "DEFAULT")
    swap.setPricingEngine(k.DiscountingSwapEngine(k.YieldTermStructureHandle(curve)))
    fair = swap.fairRate()
    assert model.model_swaption(expiry, tenor, fair, "other") == pytest.approx(atm, rel=1e-12)
    assert model.model_swaptionATM(expiry, tenor, "another family") == atm
    for shift in (-0.01, 0.01):     # the cheaper, out-of-the-money side either way
        assert 0.0 < model.model_swaption(expiry, tenor, fair + shift, "KRW") < atm
    g2 = k.core_GTwoExtModel("g2", curve, 0.1, 0.01, 0.1, 0.01, 0.0)
    with pytest.raises(RuntimeError, match="^single factor affine model needed.$"):
        g2.model_swaptionATM(expiry, tenor, "KRW")

    # the same swaption as an instrument, both forms, with QuantLib's engines
    exercise = krx.advance(today, expiry, k.ModifiedFollowing, False)
    black = k.core_BlackSwaptionEngine(curve, 0.2)
    swap = k.core_VanillaSwapCCPExt(k.VanillaSwap_Payer, 1.0, start, tenor, fair, cd, 0.0,
                                    "DEFAULT")
    prices = []
    for option in (k.core_Swaption(swap, exercise),
                   k.core_Swaption(swap, k.EuropeanExercise(exercise), k.Settlement_Physical,
                                   k.Settlement_PhysicalOTC)):
        option.setPricingEngine(black)
        prices.append(option.NPV())
    assert prices[0] == prices[1] > 0.0


def test_helpers_cast_to_what_they_are(today):
    helper = kestrova_helpers(flat_forward(today, 0.03))[0]
    assert isinstance(k.as_black_helper(helper), k.BlackCalibrationHelper)
    swaption = k.as_swaption_helper(helper)
    assert isinstance(swaption, k.core_SwaptionHelper)
    assert swaption.marketValue() == helper.marketValue()
