"""Numbers that are not numbers and correlations that are not correlations are refused from
Python with the argument and the value named, instead of generating files of NaN."""
import math

import pytest

import kestrova as k
from support import flat_forward

TODAY = k.Date(15, 1, 2025)
NAN, INF = math.nan, math.inf


@pytest.fixture(autouse=True)
def evaluation_date():
    k.Settings.setEvaluationDate(TODAY)


def flat(rate):
    return flat_forward(TODAY, rate)


def gbm(name="c"):
    return k.core_GBMConstModel(name, 100.0, 0.02, 0.01, 0.2)


def generate(models, corr, path):
    grid = k.core_TimeEqualGrid(TODAY, 1, 4)
    rsg = k.core_Rsg(16, len(models) * (len(grid) - 1), 7, 0, False, "pseudo", "mersennetwister",
                     "invnormal")
    k.core_ScenarioGenerator(models, corr, grid, rsg, True, str(path), False)


@pytest.mark.parametrize("build, message", [
    (lambda: k.core_GBMConstModel("c", NAN, 0.02, 0.01, 0.2),
     "x0 of model c must be a finite number, not nan"),
    (lambda: k.core_GBMConstModel("c", -100.0, 0.02, 0.01, 0.2),
     "x0 of model c must be positive, not -100"),
    (lambda: k.core_GBMConstModel("c", 100.0, 0.02, 0.01, INF),
     "vol must be a finite number, not inf"),
    (lambda: k.core_HestonModel("h", 100.0, flat(0.02), flat(0.0), 0.04, 1.5, 0.04, 0.3, -1.7),
     "rho of model h is -1.7; it must lie in [-1, 1]"),
    (lambda: k.core_HestonModel("h", 100.0, flat(0.02), flat(0.0), 0.04, -1.5, 0.04, 0.3, 0.0),
     "volRevertingSpeed (kappa) of model h must be positive, not -1.5"),
    (lambda: k.core_DeterministicParameter([1.0, 2.0], [0.01, NAN]),
     "values[1] must be a finite number, not nan"),
    (lambda: k.core_ZeroYieldCurveExt(TODAY, ["1Y", "5Y"], [0.02, NAN], k.Interpolator1D_Linear,
                                      k.Extrapolator1D_FlatForward, k.NullCalendar(),
                                      k.Actual365Fixed(), k.ModifiedFollowing, k.Compounded),
     "rate of tenor 5Y must be a finite number, not nan"),
])
def test_bad_numbers_are_refused_by_name(build, message):
    with pytest.raises(RuntimeError) as err:
        build()
    assert message in str(err.value)


@pytest.mark.parametrize("corr, message", [
    ([[1.0, 0.5], [0.4, 1.0]],
     "correlation matrix is not symmetric: entry (0, 1) is 0.5 but entry (1, 0) is 0.4"),
    ([[4.0, 0.0], [0.0, 1.0]],
     "correlation matrix entry (0, 0) is 4; the diagonal of a correlation matrix is 1"),
    ([[1.0, NAN], [NAN, 1.0]], "correlation matrix entry (0, 1) must be a finite number, not nan"),
])
def test_correlations_must_be_correlations(tmp_path, corr, message):
    path = tmp_path / "run.npz"
    with pytest.raises(RuntimeError) as err:
        generate([gbm("a"), gbm("b")], corr, path)
    assert message in str(err.value)
    assert not path.exists()
