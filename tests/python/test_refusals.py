"""Inputs that cannot give a real answer are refused, naming the argument or value (and the
accepted ones where there is a vocabulary), instead of returning a plausible number: one
table of the reproductions per kind of fault."""
import math
import shutil

import pytest

import kestrova as k
from support import flat_forward

TODAY = k.Date(15, 1, 2025)
MATURITY = k.Date(15, 1, 2026)
INF, NAN = math.inf, math.nan
OPTION_INPUTS = "spot, rf, div, vol, strike, maturitytime, maturitydate, evaldate"
ONE_EACH = ": give one multiple per instrument, or one for all"


@pytest.fixture(autouse=True)
def evaluation_date():
    k.setEvaluationDate(TODAY)


def european():
    return k.core_EuropeanOption(k.Option_Call, 100.0, 100.0, 0.03, 0.01, 0.2, MATURITY)


def american():
    return k.core_AmericanOption(k.Option_Put, 100.0, 100.0, 0.03, 0.01, 0.2, MATURITY)


def swap():
    curve = k.core_ZeroYieldCurveExt(TODAY, ["1Y", "5Y"], [0.03, 0.035], k.Interpolator1D_Linear,
                                     k.Extrapolator1D_FlatForward, k.SouthKorea(),
                                     k.Actual365Fixed(), k.ModifiedFollowing, k.Compounded)
    s = k.core_VanillaSwapCCPExt(k.VanillaSwap_Payer, 1e9, k.SouthKorea().advance(TODAY, 1, k.Days),
                                 k.Period(3, k.Years), 0.034, k.core_IborIndex("krwcd", "3M"),
                                 0.0, "irskrw_krccp")
    s.setPricingEngine(k.core_VanillaSwapExtEngine(curve))
    return s


def refused(call, message, error=RuntimeError):
    with pytest.raises(error) as e:
        call()
    assert str(e.value) == message, str(e.value)


# --- batches: unknown parameter names and operators ------------------------------------------

@pytest.mark.parametrize("call, message", [
    (lambda: european().calculateMany("spott", "*", [0.5], "npv"),
     "unknown parameter name : spott\n available - " + OPTION_INPUTS),
    (lambda: american().calculateMany(["spot", "Volatility"], ["*", "="], [[1.0], [0.2]], "npv"),
     "unknown parameter name : Volatility\n available - " + OPTION_INPUTS),
    (lambda: european().calculateMany2D("spot", "*", [1.0], "sigma", "=", [0.2], "npv"),
     "unknown parameter name : sigma\n available - " + OPTION_INPUTS),
    (lambda: european().calculateMany("spot", "plus", [0.5], "npv"),
     "unknown operand : plus\n available - +, -, *, /, ="),
    (lambda: european().calculateMany2D("spot", "*", [1.0], "vol", "^", [2.0], "npv"),
     "unknown operand : ^\n available - +, -, *, /, ="),
    (lambda: swap().calculateMany("parallel", "plus", [1.0], "npv"),
     "unknown operand : plus\n available - +, -, *, /, ="),
    (lambda: swap().calculateMany2D("parallel", "+", [1.0], "parallel", "^", [1.0], "npv"),
     "unknown operand : ^\n available - +, -, *, /, ="),
    (lambda: k.Portfolio([1.0, 2.0], [european(), american()]).calculateMany(
        "spott", "*", [0.5], "npv"),
     "unknown parameter name : spott\n available - " + OPTION_INPUTS),
    (lambda: k.Portfolio([1.0], [european()]).calculateMany("spot", "x", [0.5], "npv"),
     "unknown operand : x\n available - +, -, *, /, ="),
])
def test_batches_refuse_unknown_names_and_operators(call, message):
    refused(call, message)


def test_evaluation_date_shifts_count_days_from_the_evaluation_date():
    # "+" 30 used to be read as the serial number 30 (or priced at that date when in range)
    option = european()
    later = (TODAY + 30).serialNumber()
    by_shift = option.calculateMany("evaldate", "+", [30.0], "npv")[0]
    by_date = option.calculateMany("evaldate", "=", [float(later)], "npv")[0]
    assert by_shift == by_date
    earlier = option.calculateMany("evaldate", "-", [10.0], "npv")[0]
    assert earlier == option.calculateMany("evaldate", "=", [later - 40.0], "npv")[0]
    assert by_shift != option.NPV()
    assert k.Settings.getEvaluationDate() == TODAY


# --- portfolios: one multiple per instrument, or one for all ---------------------------------

@pytest.mark.parametrize("multiples, count, message", [
    ([2.0, 5.0], 1, "too many multiples (instruments - 1, multiples - 2)" + ONE_EACH),
    ([1.0, 2.0, 3.0], 2, "too many multiples (instruments - 2, multiples - 3)" + ONE_EACH),
    ([1.0, 2.0], 3, "not enough multiples (instruments - 3, multiples - 2)"),
])
def test_portfolio_lengths_must_match(multiples, count, message):
    refused(lambda: k.Portfolio(multiples, [european()] * count), message)


# --- parameters that give no number --------------------------------------------------------

def _curve():
    return flat_forward(TODAY, 0.03)


@pytest.mark.parametrize("build, message", [
    (lambda: k.core_Vasicek1FModel("v", 0.03, 0.1, 0.03, INF),
     "sigma of model v must be a finite number, not inf"),
    (lambda: k.core_Vasicek1FModel("v", 0.03, 0.1, INF, 0.01),
     "longterm of model v must be a finite number, not inf"),
    (lambda: k.core_CIR1FModel("c", 0.03, INF, 0.03, 0.05),
     "meanRevertingSpeed of model c must be a finite number, not inf"),
    (lambda: k.core_GTwoExtModel("g", _curve(), INF, 0.01, 0.1, 0.01, -0.5),
     "alpha1 of model g must be a finite number, not inf"),
    (lambda: k.core_GTwoExtModel("g", _curve(), 0.1, 0.01, 0.1, NAN, -0.5),
     "sigma2 of model g must be a finite number, not nan"),
    (lambda: k.core_BK1FModel("b", _curve(), k.core_DeterministicParameter([1.0], [0.1]),
                              k.core_DeterministicParameter([1.0, 2.0], [0.1, INF])),
     "values[1] must be a finite number, not inf"),
    (lambda: k.core_GBMConstModel("e", 100.0, 0.02, 0.01, -0.2),
     "vol must not be negative, not -0.2"),
    (lambda: k.core_GBMModel("e", 100.0, _curve(), _curve(),
                             k.core_BlackConstantVol(TODAY, -0.2, k.NullCalendar(),
                                                     k.Actual365Fixed())),
     "volatility of model e must not be negative, not -0.2"),
    (lambda: k.core_DeterministicParameter([1.0], [0.05], [True, False, True]),
     "fixParameters has 3 flags for 1 values"),
    (lambda: k.PeriodInterval("5Y", "3Y"),
     "startPeriod 5Y comes after endPeriod 3Y: the interval holds no tenor"),
    (lambda: k.PeriodInterval("3Y", "3Y", True, False), "the interval [3Y,3Y) holds no tenor"),
    (lambda: k.core_FloatingRateCouponMC(MATURITY, NAN, TODAY, MATURITY, 0,
                                         k.core_IndexPayoffMC("cd"), k.NullCalendar(),
                                         k.Actual365Fixed()),
     "nominal must be a finite number, not nan"),
    (lambda: k.core_BootstapSwapCurveCCP(TODAY, ["3M", "1Y", "1Y", "2Y"],
                                         ["cash", "swap", "swap", "swap"],
                                         [0.03, 0.031, 0.032, 0.033], k.Interpolator1D_Linear,
                                         k.FlatExtrapolation("forward"), "IRSKRW_KRCCP", False),
     ("tenor 1Y (quote 2) of the ccp bootstrap does not come after 1Y (quote 1): tenors "
      "must increase")),
])
def test_meaningless_parameters_are_refused_by_name(build, message):
    refused(build, message)


# --- messages that said what was wrong, and now also what would be right --------------------

def _bootstrap(quotes):
    cd = k.core_IborIndex("krwcd", "3M")
    irs = k.core_VanillaSwapMarketConvension(k.SouthKorea(), k.Actual365Fixed(),
                                             k.ModifiedFollowing, 1, k.Period(3, k.Months), cd,
                                             "IRSKRW_KRCCP")
    return k.core_BootstrapCurve(TODAY, ["3M", "1Y", "2Y", "3Y"], ["cash", "swap", "swap", "swap"],
                                 quotes, k.Interpolator1D_Linear, k.FlatExtrapolation("forward"),
                                 irs)


@pytest.mark.parametrize("call, start, hint", [
    (lambda: k.Date(2025, 1, 15), "year 15 out of bound. It must be in [1901,2199]",
     " (Date takes day, month, year: Date(15, 1, 2025))"),
    (lambda: k.Period("3 months"), "unknown '3 months' unit",
     ("\navailable - a count and a unit letter D, W, M or Y (3M, 10Y), several in a row "
      "(1Y6M) or two joined by _ (1Y_6M)")),
    (lambda: k.FlatExtrapolation("flat"), "unknown rate type",
     " : flat\navailable - spot, forward"),
    (lambda: _bootstrap([3.0, 3.1, 3.2, 3.3]), "",
     "\nthe quote 3 of 3M looks like a percentage: quotes are decimal (0.03 for 3%)"),
])
def test_messages_keep_their_text_and_add_the_hint(call, start, hint):
    with pytest.raises(RuntimeError) as e:
        call()
    text = str(e.value)
    assert text.startswith(start) and text.endswith(hint), text


def test_a_decimal_bootstrap_still_works():
    assert _bootstrap([0.03, 0.031, 0.032, 0.033]).discount(1.0) < 1.0


# --- result files: a NUL in an entry name is refused at open ---------------------------------

def test_an_entry_name_with_a_nul_is_refused_at_open(tmp_path, run):
    bad = tmp_path / "nul.npz"
    shutil.copy(run, bad)
    data = bad.read_bytes()
    assert data.count(b"average_data.npy") == 2  # local header and central directory
    bad.write_bytes(data.replace(b"average_data.npy", b"average_data\0npy"))
    refused(lambda: k.core_ScenarioResult(str(bad)),
            f"entry 'average_data\\x00npy' of result file {bad} has a NUL byte in its name "
            "(at position 12): the file is damaged")


# --- lookups by name ---------------------------------------------------------------------------

@pytest.fixture(scope="module")
def run(tmp_path_factory):
    """Hull-White with its discount factor and a 3M rate, and a GBM index, monthly over two
    years."""
    k.setEvaluationDate(TODAY)
    curve = flat_forward(TODAY, 0.03)
    hw = k.core_HullWhite1FModel("hw", curve, k.core_DeterministicParameter([1.0], [0.05]),
                                 k.core_DeterministicParameter([1.0], [0.01]))
    vol = k.core_BlackConstantVol(TODAY, 0.2, k.NullCalendar(), k.Actual365Fixed())
    kospi = k.core_GBMModel("kospi", 100.0, curve, flat_forward(TODAY, 0.01), vol)
    grid = k.core_TimeEqualGrid(TODAY, 2, 12)
    calcs = [k.core_DiscountFactorCalc("df", hw, exact=True),
             k.core_SpotRateCalc("cd", hw, k.Period(3, k.Months), k.Continuous)]
    rsg = k.core_Rsg(64, 2 * (len(grid) - 1), 1, 0, False, "sobol", "jaeckel", "invnormal")
    path = str(tmp_path_factory.mktemp("refusals") / "run.npz")
    k.core_ScenarioGenerator2([hw, kospi], calcs, k.IdentityMatrix(2), grid, rsg, path, False,
                              "", "").generate()
    return path


def _structured(discount, index="cd"):
    dates = [TODAY + 91 * q for q in range(5)]
    dc = k.Actual365Fixed()
    coupons = [k.core_FloatingRateCouponMC(e, 100.0, s, e, 0, k.core_IndexPayoffMC(index),
                                           k.NullCalendar(), dc, 1.0, 0.0, False)
               for s, e in zip(dates[:-1], dates[1:])]
    leg = k.core_StructuredLegInfo(coupons, k.KRWCurrency())

    def price(path):
        s = k.core_StructuredSwap(leg, leg)
        s._setPricingParams_Scen(discount, discount, ["cd"], path)
        return s.NPV()
    return price


def test_lookups_by_name(run, tmp_path):
    reader = k.core_ScenarioResult(run)
    assert list(reader.assetNames()) == ["hw", "kospi", "df", "cd"]
    # the reader's own lookup keeps its -1 (documented); numpy would take it as the last column
    assert reader.getAssetCount("nope") == -1
    assert "-1 when no column has that name" in k.core_ScenarioResult.getAssetCount.__doc__
    assert [reader.outputType(i) for i in range(4)] == ["model", "model", "discountfactor",
                                                        "spotrate"]
    with pytest.raises(KeyError, match="no column 'nope'"):
        reader.to_pandas("nope")
    with pytest.raises(RuntimeError, match="^index does not exist in scenario - nope$"):
        k.core_IndexPayoffMC("nope").evaluate(reader, TODAY + 100)
    with pytest.raises(RuntimeError, match="^index does not exist in scenario - nope$"):
        _structured("df", index="nope")(run)
    from kestrova import validation as v
    with pytest.raises(v.ValidationInputError, match="^no column 'nope' in .*\navailable - hw, "
                                                     "kospi, df, cd$"):
        v.run_checks(run, prices=["nope"])


# --- structured swaps discount with a discount-factor column ---------------------------------

@pytest.mark.parametrize("column, kind", [
    ("kospi", "its type is model, model type GBM"),
    ("cd", "its type is spotrate, model type HullWhite1F"),
])
def test_a_discount_column_must_hold_discount_factors(run, column, kind):
    with pytest.raises(RuntimeError) as e:
        _structured(column)(run)
    assert str(e.value) == (
        f"discount item for payLeg - {column.upper()} is not a discount-factor column ({kind}); "
        "discount with the discount-factor calculation of a rate model "
        "(core_DiscountFactorCalc)\navailable - df"), str(e.value)


def test_the_discount_factor_column_prices(run):
    assert _structured("df")(run) == pytest.approx(0.0, abs=1e-9)  # the same leg both ways
