"""What a calibration refuses, and what it reports after a fit."""
import math
import warnings

import pytest

import kestrova as k
from support import flat_forward

MATURITIES = ["1Y", "2Y", "3Y"]
LENGTHS = ["2Y", "5Y"]


def swaption_helpers(curve, vols, maturities=None):
    handle = k.YieldTermStructureHandle(curve)
    index = k.core_IborIndex("krwcd", k.Period("3M"), 1, k.KRWCurrency(), k.SouthKorea(),
                             k.ModifiedFollowing, True, k.Actual365Fixed(), handle)
    maturities = maturities or [k.Period(m) for m in MATURITIES for _ in LENGTHS]
    lengths = LENGTHS * (len(maturities) // len(LENGTHS) or 1)
    return [k.core_SwaptionHelper(m, k.Period(n), k.QuoteHandle(k.SimpleQuote(v)), index,
                                  k.Period("3M"), k.Actual365Fixed(), k.Actual365Fixed(), handle)
            for m, n, v in zip(maturities, lengths, vols)]


def hull_white(curve):
    return k.core_HullWhite1FModel("hw", curve, k.core_DeterministicParameter([1.0], [0.1]),
                                   k.core_DeterministicParameter([1.0], [0.005]))


def criteria(iterations=200):
    return k.EndCriteria(iterations, 20, 1e-12, 1e-12, 1e-12)


VOLS = [0.22, 0.21, 0.21, 0.2, 0.2, 0.19]


def test_inputs_that_cannot_be_fitted_are_refused_before_the_fit(today):
    curve = flat_forward(today, 0.03)
    nan = float("nan")
    expiring = [today, k.Period("1Y")]          # the first one exercised today
    cases = [
        # (vols, exercise dates, keyword arguments, message)
        (VOLS, None, {"weights": [nan] + [1.0] * 5}, r"^weights\[0\] = nan must be finite"),
        (VOLS, None, {"weights": [1.0, -1.0] + [1.0] * 4}, r"^weights\[1\] = -1 must be"),
        (VOLS, None, {"weights": [1.0, math.inf] + [1.0] * 4}, r"^weights\[1\] = inf must"),
        (VOLS, None, {"weights": [1.0] * 5}, r"^weights\(5\) must be empty or one per helper\(6\)"),
        (VOLS, None, {"weights": [0.0] * 6}, r"^every weight is 0: nothing to fit$"),
        ([0.2, -0.2] + VOLS[2:], None, {}, r"^helpers\[1\]: volatility -0.2 must be finite and"),
        ([0.2, 0.2, nan] + VOLS[3:], None, {}, r"^helpers\[2\]: volatility nan must be finite"),
        (VOLS[:2], expiring, {}, r"^helpers\[0\]: exercised on .*, not after the evaluation date"),
        (VOLS, None, {"fixParameters": [True]}, r"^fixParameters\(1\) must be empty or one flag"),
    ]
    for vols, dates, kwargs, message in cases:
        model = hull_white(curve)
        helpers = swaption_helpers(curve, vols, dates)
        with pytest.raises(RuntimeError, match=message):
            k.core_ModelCalibrator().calibrate_model(model, helpers, k.LevenbergMarquardt(),
                                                     criteria(), **kwargs)
        assert (model.alphaPara(), model.sigmaPara()) == ((0.1,), (0.005,)), message


def test_a_start_the_optimiser_cannot_leave_fails_and_no_helpers_warns(today):
    curve = flat_forward(today, 0.03)
    model = hull_white(curve)
    helpers = swaption_helpers(curve, VOLS)
    # every point breaks the constraint: the optimiser would see a flat cost and stop at
    # its start, reporting convergence
    g2 = k.core_GTwoExtModel("g2", curve, 0.1, 0.01, 0.1, 0.01, -0.7)
    with pytest.raises(RuntimeError, match=r"^the starting parameters \[ 0.1; 0.01; 0.1; "
                                           r"0.01; -0.7 \] break the constraint given"):
        k.core_ModelCalibrator().calibrate_model(g2, helpers, k.LevenbergMarquardt(),
                                                 criteria(), k.PositiveConstraint())
    calibrator = k.core_ModelCalibrator()
    with pytest.warns(UserWarning, match="no helpers, nothing fitted"):
        assert calibrator.calibrate_model(model, [], k.LevenbergMarquardt(),
                                          criteria()) == (0.1, 0.005)
    assert calibrator.endCriterion() == "None" and calibrator.errors() == ()
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(RuntimeError, match="no helpers, nothing fitted"):
            calibrator.calibrate_model(model, [], k.LevenbergMarquardt(), criteria())


def test_an_optimiser_stopped_before_its_first_step_fails_and_keeps_the_start(today):
    curve = flat_forward(today, 0.03)
    g2 = k.core_GTwoExtModel("g2", curve, 0.5, 0.01, 0.05, 0.01, -0.7)
    def params():
        return (g2.alpha1(), g2.sigma1(), g2.alpha2(), g2.sigma2(), g2.corr())
    start = params()
    # Levenberg-Marquardt counts cost evaluations as iterations: three cannot even take the
    # forward differences of five parameters, so it stops where it started, unconverged
    with pytest.raises(RuntimeError, match=r"^calibration made no progress: the optimiser "
                                           r"stopped \(MaxIterations\) at its start \[ 0.5; "
                                           r"0.01; 0.05; 0.01; -0.7 \] with cost"):
        k.core_ModelCalibrator().calibrate_model(g2, swaption_helpers(curve, VOLS),
                                                 k.LevenbergMarquardt(),
                                                 k.EndCriteria(3, 2, 1e-8, 1e-8, 1e-8))
    assert params() == start
    # the same limit leaves enough evaluations for two parameters
    fitted = k.core_ModelCalibrator().calibrate_model(hull_white(curve),
                                                      swaption_helpers(curve, VOLS),
                                                      k.LevenbergMarquardt(),
                                                      k.EndCriteria(3, 2, 1e-8, 1e-8, 1e-8))
    assert fitted != (0.1, 0.005)


def test_a_fit_reports_its_end_and_every_helpers_error_and_takes_keywords(today):
    curve = flat_forward(today, 0.03)
    model = hull_white(curve)
    helpers = swaption_helpers(curve, VOLS)
    calibrator = k.core_ModelCalibrator()
    fitted = calibrator.calibrate_model(processModel=model, helpers=helpers,
                                        method=k.LevenbergMarquardt(), criteria=criteria(),
                                        constraint=k.PositiveConstraint(),
                                        weights=[1.0, 2.0, 1.0, 1.0, 1.0, 1.0],
                                        fixParameters=[False, False])
    assert fitted != (0.1, 0.005)
    assert calibrator.endCriterion() in ("StationaryFunctionValue", "StationaryPoint",
                                         "StationaryFunctionAccuracy", "ZeroGradientNorm")
    assert calibrator.errors() == pytest.approx([h.calibrationError() for h in helpers],
                                                rel=1e-12)
    weighted = sum(w * e * e for w, e in zip([1, 2, 1, 1, 1, 1], calibrator.errors()))
    assert calibrator.endCost() == pytest.approx(weighted, rel=1e-12)
    assert calibrator.endCost() < calibrator.startCost()
