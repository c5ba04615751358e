"""What-if batches of the extended swap over parallel shifts of its curve."""
import pytest

import kestrova as k

TODAY = k.Date(15, 1, 2025)
KRX = k.SouthKorea()
TENORS = ["3M", "6M", "1Y", "2Y", "3Y", "5Y", "7Y", "10Y", "20Y"]
RATES = [0.030, 0.031, 0.032, 0.033, 0.034, 0.035, 0.036, 0.037, 0.038]


@pytest.fixture(autouse=True)
def evaluation_date():
    k.setEvaluationDate(TODAY)


def zero_curve(shift=0.0):
    # linear in annually compounded zero rates: a constant shift of the nodes shifts every rate
    return k.core_ZeroYieldCurveExt(TODAY, TENORS, [r + shift for r in RATES],
                                    k.Interpolator1D_Linear, k.Extrapolator1D_FlatForward, KRX,
                                    k.Actual365Fixed(), k.ModifiedFollowing, k.Compounded)


def swap_on(curve):
    index = k.core_IborIndex("krwcd", "3M")
    swap = k.core_VanillaSwapCCPExt(k.VanillaSwap_Payer, 1e9, KRX.advance(TODAY, 1, k.Days),
                                    k.Period(5, k.Years), 0.034, index, 0.0, "irskrw_krccp")
    swap.setPricingEngine(k.core_VanillaSwapExtEngine(curve))
    return swap


def test_shifted_values_are_the_swap_on_the_shifted_curve():
    shifts = [-25.0, 0.0, 10.0, 50.0]
    swap = swap_on(zero_curve())
    batch = swap.calculateMany("parallel", "+", shifts, "npv")
    for bp, value in zip(shifts, batch):
        assert value == pytest.approx(swap_on(zero_curve(bp * 1e-4)).NPV(), rel=1e-7)


def test_figures_at_no_shift_are_the_engines():
    swap = swap_on(zero_curve())
    npv, rho, convexity = (swap.calculateMany("parallel", "=", [0.0], f)[0]
                           for f in ("npv", "rho", "convexity"))
    assert npv == pytest.approx(swap.NPV(), rel=1e-12)
    assert rho == pytest.approx(swap.rho(k.LegResultType_Net), rel=1e-12)
    assert convexity == pytest.approx(swap.convexity(k.LegResultType_Net), abs=1e-4)
    # rho and convexity at a shift are the differences of the values around it
    around = swap.calculateMany("parallel", "+", [19.0, 20.0, 21.0], "npv")
    assert swap.calculateMany("PARALLEL", "+", [20.0], "rho")[0] == pytest.approx(
        (around[0] - around[2]) / 2, rel=1e-12)
    assert swap.calculateMany("parallel", "+", [20.0], "convexity")[0] == pytest.approx(
        around[0] + around[2] - 2 * around[1], rel=1e-9, abs=1e-6)
    assert rho < 0  # (down - up) / 2: a payer swap gains when rates rise


def test_grids_add_their_shifts_and_the_swap_is_left_on_its_curve():
    swap = swap_on(zero_curve())
    before = swap.NPV()
    grid = swap.calculateMany2D("parallel", "+", [0.0, 10.0], "parallel", "+", [-5.0, 5.0],
                                "npv")
    line = swap.calculateMany("parallel", "+", [-5.0, 5.0, 15.0], "npv")
    assert [list(r) for r in grid] == [[line[0], line[1]], [line[1], line[2]]]
    together = swap.calculateMany(["parallel", "parallel"], ["+", "*"], [[10.0], [2.0]], "npv")
    assert together[0] == pytest.approx(swap.calculateMany("parallel", "=", [20.0], "npv")[0])
    assert swap.NPV() == before
    assert swap.rho(k.LegResultType_Net) == pytest.approx(
        swap.calculateMany("parallel", "+", [0.0], "rho")[0], rel=1e-12)


@pytest.mark.parametrize("args, message", [
    (("spot", "+", [1.0], "npv"), "unknown parameter name : spot\n available - parallel"),
    (("parallel", "+", [1.0], "delta"),
     "unknown result_name : delta\n available - npv, rho, convexity"),
])
def test_swap_batch_messages(args, message):
    with pytest.raises(RuntimeError) as e:
        swap_on(zero_curve()).calculateMany(*args)
    assert str(e.value) == message
