import math

import pytest

import kestrova as k


@pytest.mark.parametrize(
    "parse, text, expected",
    [
        (k.interpolator1DParse, "loglinear", 4),
        (k.interpolator1DParse, "LogLinear", 4),
        (k.interpolator1DParse, "LOGLINEAR", 4),
        (k.interpolator1DParse, "KrugerlogCubic", 10),
        (k.interpolator1DParse, "monotoniclogparabolic", 16),
        (k.interpolator2DParse, "backwardflatlinear", 1),
        (k.interpolator2DParse, "Bicubic", 3),
        (k.extrapolator1DParse, "smithwilson", 3),
        (k.extrapolator1DParse, "FlatSpot", 2),
    ],
)
def test_names_parse_case_insensitively(parse, text, expected):
    assert parse(text) == expected


@pytest.mark.parametrize(
    "call, message",
    [
        (
            lambda: k.interpolator1DParse("log-linear"),
            "unknown Interpolator1D type : log-linear\navailable - backwardflat, forwardflat, "
            "linear, loglinear, cubicnaturalspline, logcubicnaturalspline, "
            "monotoniccubicnaturalspline, monotoniclogcubicnaturalspline, krugercubic, "
            "krugerlogcubic, fritschbutlandcubic, fritschbutlandlogcubic, parabolic, "
            "logparabolic, monotonicparabolic, monotoniclogparabolic",
        ),
        (lambda: k.interpolator1DToString(17), "unknown Interpolator1D (17)"),
        (
            lambda: k.FlatExtrapolation("zero"),
            "unknown rate type : zero\navailable - spot, forward",
        ),
        (
            lambda: k.Interpolation1D(k.Interpolator1D_Linear, [1, 2], [1]),
            "unmatched size between x (2) and y(1)",
        ),
        (
            lambda: k.Interpolation2D("bilinear", [1, 2, 3], [1, 2], [[1, 2], [3, 4]]),
            "unmatched size between x1 (3) and row of z matrix(2)",
        ),
    ],
)
def test_failures_carry_their_message(call, message):
    with pytest.raises(RuntimeError) as err:
        call()
    assert str(err.value) == message


def test_two_dimensional_vector_form_needs_pairs():
    w = k.Interpolation2D("bilinear", [1, 2], [1, 2, 3], [[1, 2, 3], [4, 5, 6]])
    with pytest.raises(RuntimeError, match=r"^unmatched size between arr1 \(2\) and arr2 \(1\)$"):
        w.interpolate([1, 2], [1])


def test_constants_and_printed_names_agree():
    for value in range(1, 17):
        name = k.interpolator1DToString(value)
        assert getattr(k, "Interpolator1D_" + name) == value
        assert k.interpolator1DParse(name) == value
    assert k.interpolator1DToString(10) == "KrugerlogCubic"
    for value, name in [(1, "BackwardflatLinear"), (2, "Bilinear"), (3, "Bicubic")]:
        assert getattr(k, "Interpolator2D_" + name) == value
        assert k.interpolator2DToString(value) == name
    for value, name in [(1, "FlatForward"), (2, "FlatSpot"), (3, "SmithWilson")]:
        assert getattr(k, "Extrapolator1D_" + name) == value
        assert k.extrapolator1DToString(value) == name


def test_one_dimensional_interpolation_reproduces_what_it_is_exact_for():
    x = [1.0, 2.0, 4.0, 7.0]
    line = [0.5 + 0.25 * v for v in x]
    expo = [math.exp(0.1 - 0.3 * v) for v in x]
    linear = k.Interpolation1D("linear", x, line)
    spline = k.Interpolation1D(k.Interpolator1D_CubicNaturalSpline, x, line)
    loglin = k.Interpolation1D("LogLinear", x, expo)
    at = [1.5, 3.0, 6.9, 9.0]  # the last one is beyond the nodes: no range check
    assert list(linear.interpolate(at)) == pytest.approx([0.5 + 0.25 * v for v in at], abs=1e-14)
    for v in at:
        assert spline.interpolate(v) == pytest.approx(0.5 + 0.25 * v, abs=1e-13)
        assert loglin.interpolate(v) == pytest.approx(math.exp(0.1 - 0.3 * v), rel=1e-13)


def test_two_dimensional_orientation_is_one_row_per_x1_value():
    QL = pytest.importorskip("QuantLib")
    x1 = [1.0, 2.0, 4.0]
    x2 = [10.0, 20.0, 30.0, 50.0]
    z = [[(i + 1) * 100 + j * j for j in range(len(x2))] for i in range(len(x1))]
    for kind in (1, 2, 3):
        w = k.Interpolation2D(kind, x1, x2, z)
        for i, a in enumerate(x1):
            for j, b in enumerate(x2):
                assert w.interpolate(a, b) == pytest.approx(z[i][j], abs=1e-12)
    # QuantLib's own bilinear interpolation takes the matrix one row per x2 value.
    zt = QL.Matrix(len(x2), len(x1))
    for i in range(len(x1)):
        for j in range(len(x2)):
            zt[j][i] = z[i][j]
    oracle = QL.BilinearInterpolation(x1, x2, zt)
    ours = k.Interpolation2D("bilinear", x1, x2, z)
    for a, b in [(1.5, 15.0), (3.0, 42.0), (2.0, 25.0)]:
        assert ours.interpolate(a, b) == pytest.approx(oracle(a, b), abs=1e-12)


def test_extrapolation_objects():
    spot = k.FlatExtrapolation("Spot")
    forward = k.FlatExtrapolation("FORWARD")
    assert spot.type() == k.Extrapolator1D_FlatSpot
    assert forward.type() == k.Extrapolator1D_FlatForward
    # An unfitted flat-forward extrapolation is flat at one.
    assert forward.discount(5.0) == 1.0
    sw = k.SmithWilsonExtrapolation(0.1, 0.035)
    assert (sw.type(), sw.alpha(), sw.ufr()) == (k.Extrapolator1D_SmithWilson, 0.1, 0.035)
    assert sw.discount(10.0) == pytest.approx(math.exp(-math.log(1.035) * 10.0), rel=1e-15)
