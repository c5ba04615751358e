"""Options and what-if batches against QuantLib's own engines, closed forms and identities."""

import pytest

import kestrova as k
from oracle import quantlib

TODAY = k.Date(15, 1, 2025)
MATURITY = k.Date(15, 1, 2026)
BASE = dict(x0=100.0, strike=100.0, rf=0.03, div=0.01, vol=0.2)


@pytest.fixture(autouse=True)
def evaluation_date():
    k.setEvaluationDate(TODAY)


def european(option_type=k.Option_Call, maturity=MATURITY, **kw):
    p = dict(BASE, **kw)
    return k.core_EuropeanOption(option_type, p["x0"], p["strike"], p["rf"], p["div"], p["vol"],
                                 maturity)


def american(option_type=k.Option_Put, maturity=MATURITY, **kw):
    p = dict(BASE, **kw)
    return k.core_AmericanOption(option_type, p["x0"], p["strike"], p["rf"], p["div"], p["vol"],
                                 maturity)


# QuantLib's rhos are per unit of the continuous rate ln(1 + rf); ours per unit of rf itself.
EUROPEAN_POINTS = """
today = date(inputs["today"])
ql.Settings.instance().evaluationDate = today
result = []
for p in inputs["points"]:
    option = ql.EuropeanOption(ql.PlainVanillaPayoff(p["type"], p["strike"]),
                               ql.EuropeanExercise(date(p["maturity"])))
    option.setPricingEngine(ql.AnalyticEuropeanEngine(
        bs_process(today, p["x0"], p["rf"], p["div"], p["vol"])))
    result.append(dict(npv=option.NPV(), delta=option.delta(), gamma=option.gamma(),
                       vega=option.vega(), rho=option.rho() / (1 + p["rf"]) / 100,
                       divrho=option.dividendRho() / (1 + p["div"]) / 100,
                       theta=option.theta() / 365))
"""

# (parameter names, operands, value lists, how each point's inputs follow from the base)
SHIFTS = [
    (["Spot"], ["*"], [[0.8, 1.0, 1.25]], lambda b, v: dict(b, x0=b["x0"] * v[0])),
    (["vol"], ["="], [[0.1, 0.35]], lambda b, v: dict(b, vol=v[0])),
    (["rf"], ["+"], [[0.01, -0.02]], lambda b, v: dict(b, rf=b["rf"] + v[0])),
    (["div"], ["-"], [[0.005]], lambda b, v: dict(b, div=b["div"] - v[0])),
    (["STRIKE"], ["/"], [[0.8, 1.1]], lambda b, v: dict(b, strike=b["strike"] / v[0])),
    (["maturitydate"], ["+"], [[30, -200]],
     lambda b, v: dict(b, maturity=b["maturity"] + int(v[0]))),
    (["spot", "vol"], ["+", "*"], [[-10.0, 5.0], [1.5, 0.5]],
     lambda b, v: dict(b, x0=b["x0"] + v[0], vol=b["vol"] * v[1])),
]


@pytest.mark.parametrize("option_type", [k.Option_Call, k.Option_Put])
def test_every_european_batch_point_agrees_with_quantlibs_analytic_engine(option_type):
    option = european(option_type)
    base = dict(BASE, type=option_type, maturity=MATURITY.serialNumber())
    figures = ["npv", "delta", "gamma", "vega", "rho", "divrho", "theta"]
    ours, points = [], []
    for names, ops, values, follow in SHIFTS:
        batch = {f: option.calculateMany(names, ops, values, f) for f in figures}
        for i in range(len(values[0])):
            points.append(follow(base, [v[i] for v in values]))
            ours.append({f: batch[f][i] for f in figures})
    theirs = quantlib(EUROPEAN_POINTS, today=TODAY.serialNumber(), points=points)
    for point, got, expected in zip(points, ours, theirs):
        for f in figures:
            assert got[f] == pytest.approx(expected[f], rel=1e-10, abs=1e-12), (point, f)


def test_european_option_results_and_payoff():
    option = european(k.Option_Put, x0=90.0)
    assert option.calculateMany("spot", "*", [1.0, 1.5], "payoff") == (10.0, 0.0)
    # Batch figures are the option's own at the unshifted point, in the batch units.
    for name, own in [("npv", option.NPV()), ("delta", option.delta()),
                      ("gamma", option.gamma()), ("vega", option.vega()),
                      ("rho", option.rho() / 100), ("divrho", option.dividendRho() / 100),
                      ("theta", option.thetaPerDay())]:
        assert option.calculateMany("none", "+", [1.0], name)[0] == pytest.approx(own, rel=1e-12)


BARRIERS = """
today = date(inputs["today"])
ql.Settings.instance().evaluationDate = today
result = []
for p in inputs["points"]:
    option = ql.BarrierOption(p["barrierType"], p["barrier"], p["rebate"],
                              ql.PlainVanillaPayoff(p["type"], p["strike"]),
                              ql.EuropeanExercise(date(p["maturity"])))
    value = lambda x0, vol: (option.setPricingEngine(ql.AnalyticBarrierEngine(
        bs_process(today, x0, p["rf"], p["div"], vol))), option.NPV())[1]
    h = p["x0"] * 1e-3
    result.append(dict(npv=value(p["x0"], p["vol"]),
                       delta=(value(p["x0"] + h, p["vol"])
                              - value(p["x0"] - h, p["vol"])) / (2 * h),
                       vega=(value(p["x0"], p["vol"] + 1e-3)
                             - value(p["x0"], p["vol"] - 1e-3)) / 2e-3))
"""

BARRIER_CASES = [
    (k.Option_Call, k.Barrier_DownOut, 90.0, 0.0),
    (k.Option_Call, k.Barrier_UpOut, 130.0, 2.0),
    (k.Option_Put, k.Barrier_DownIn, 85.0, 0.0),
    (k.Option_Put, k.Barrier_UpIn, 110.0, 1.0),
]


def test_barrier_options_agree_with_quantlibs_analytic_barrier_engine():
    points, ours = [], []
    for option_type, barrier_type, barrier, rebate in BARRIER_CASES:
        option = k.core_BarrierOption(option_type, barrier_type, barrier, rebate, BASE["x0"],
                                      BASE["strike"], BASE["rf"], BASE["div"], BASE["vol"],
                                      MATURITY)
        spots = [0.95, 1.0, 1.05]
        npvs = option.calculateMany("spot", "*", spots, "npv")
        deltas = option.calculateMany("spot", "*", spots, "delta")
        for s, npv, delta in zip(spots, npvs, deltas):
            points.append(dict(BASE, x0=BASE["x0"] * s, type=option_type, barrierType=barrier_type,
                               barrier=barrier, rebate=rebate, maturity=MATURITY.serialNumber()))
            ours.append(dict(npv=npv, delta=delta))
        assert option.NPV() == pytest.approx(npvs[1], rel=1e-12)
        ours[-2]["vega"] = option.vega()
    theirs = quantlib(BARRIERS, today=TODAY.serialNumber(), points=points)
    for got, expected in zip(ours, theirs):
        assert got["npv"] == pytest.approx(expected["npv"], rel=1e-12)
        assert got["delta"] == pytest.approx(expected["delta"], rel=1e-4, abs=1e-6)
        if "vega" in got:
            assert got["vega"] == pytest.approx(expected["vega"], rel=2e-3, abs=1e-4)


EARLY_EXERCISE = """
today = date(inputs["today"])
ql.Settings.instance().evaluationDate = today
result = []
for p in inputs["points"]:
    dates = [date(d) for d in p["dates"]]
    exercise = (ql.AmericanExercise(today, dates[-1]) if p["american"]
                else ql.BermudanExercise(dates))
    option = ql.VanillaOption(ql.PlainVanillaPayoff(p["type"], p["strike"]), exercise)
    option.setPricingEngine(ql.BinomialVanillaEngine(
        bs_process(today, p["x0"], p["rf"], p["div"], p["vol"]), "crr", 2000))
    result.append(option.NPV())
"""

EARLY_CASES = [  # american, type, x0, strike, rf, div, vol, maturity
    (True, k.Option_Put, 100.0, 100.0, 0.03, 0.01, 0.2, k.Date(15, 1, 2026)),
    (True, k.Option_Put, 80.0, 100.0, 0.05, 0.0, 0.35, k.Date(15, 7, 2027)),
    (True, k.Option_Call, 120.0, 100.0, 0.02, 0.04, 0.25, k.Date(15, 1, 2026)),
    (True, k.Option_Put, 100.0, 100.0, 0.03, 0.01, 0.2, k.Date(15, 2, 2025)),
    (False, k.Option_Put, 95.0, 100.0, 0.04, 0.0, 0.3, k.Date(15, 1, 2027)),
    (False, k.Option_Call, 110.0, 100.0, 0.01, 0.05, 0.2, k.Date(15, 1, 2026)),
]


def quarterly_until(maturity):
    dates = [maturity]
    while dates[0] - 91 > TODAY:
        dates.insert(0, dates[0] - 91)
    return dates


def test_american_and_bermudan_prices_agree_with_a_2000_step_binomial_tree():
    points, ours = [], []
    for american_exercise, t, x0, strike, rf, div, vol, maturity in EARLY_CASES:
        if american_exercise:
            dates = [maturity]
            option = k.core_AmericanOption(t, x0, strike, rf, div, vol, maturity)
        else:
            dates = quarterly_until(maturity)
            option = k.core_BermudanOption(t, x0, strike, rf, div, vol, dates)
        ours.append(option.NPV())
        points.append(dict(american=american_exercise, type=t, x0=x0, strike=strike, rf=rf,
                           div=div, vol=vol, dates=[d.serialNumber() for d in dates]))
    theirs = quantlib(EARLY_EXERCISE, today=TODAY.serialNumber(), points=points)
    for got, expected in zip(ours, theirs):
        assert got == pytest.approx(expected, rel=1e-3)


LEISEN_REIMER = """
today = date(inputs["today"])
ql.Settings.instance().evaluationDate = today
result = []
for p in inputs["points"]:
    dates = [date(d) for d in p["dates"]]
    exercise = (ql.AmericanExercise(today, dates[-1]) if p["american"]
                else ql.BermudanExercise(dates))
    option = ql.VanillaOption(ql.PlainVanillaPayoff(p["type"], 100.0), exercise)
    option.setPricingEngine(ql.BinomialVanillaEngine(
        bs_process(today, p["x0"], p["rf"], p["div"], p["vol"]), "lr", 2001))
    result.append(option.NPV())
"""


def scan_cases():
    """Every maturity x volatility x moneyness of the documented range, the rates, dividend
    yields and option types taken in turn: 36 options."""
    cases = []
    i = 0
    for days in (91, 365, 730, 1826):
        for vol in (0.1, 0.25, 0.4):
            for moneyness in (0.8, 1.0, 1.2):
                rf = (0.0, 0.02, 0.05)[i % 3]
                div = (0.0, 0.03)[(i // 3) % 2]
                option_type = (k.Option_Put, k.Option_Call)[(i // 2) % 2]
                cases.append((days, vol, 100.0 * moneyness, rf, div, option_type))
                i += 1
    return cases


def test_american_and_bermudan_prices_within_five_basis_points_of_leisen_reimer():
    points, ours = [], []
    for days, vol, x0, rf, div, option_type in scan_cases():
        maturity = TODAY + days
        bermudan = [TODAY + days * (j + 1) // 8 for j in range(8)]
        for american_exercise, dates in ((True, [maturity]), (False, bermudan)):
            if american_exercise:
                option = k.core_AmericanOption(option_type, x0, 100.0, rf, div, vol, maturity)
            else:
                option = k.core_BermudanOption(option_type, x0, 100.0, rf, div, vol, dates)
            ours.append(option.NPV())
            points.append(dict(american=american_exercise, type=option_type, x0=x0, rf=rf,
                               div=div, vol=vol, dates=[d.serialNumber() for d in dates]))
    theirs = quantlib(LEISEN_REIMER, today=TODAY.serialNumber(), points=points)
    for point, got, expected in zip(points, ours, theirs):
        assert got == pytest.approx(expected, rel=5e-4), point


@pytest.mark.parametrize("build", [
    lambda: american(k.Option_Put),
    lambda: k.core_BermudanOption(k.Option_Call, 100.0, 95.0, 0.02, 0.04, 0.3,
                                  quarterly_until(MATURITY)),
])
def test_spot_ladder_from_one_solve_is_the_point_by_point_solve(build):
    option = build()
    spots = [0.5 + 0.02 * i for i in range(51)]
    # two names make the batch value point by point: the reference
    points = {f: option.calculateMany(["spot", "unused"], ["*", "+"],
                                      [spots, [0.0] * len(spots)], f)
              for f in ("npv", "delta", "gamma", "theta")}
    for f in ("npv", "delta", "gamma", "theta"):
        ladder = option.calculateMany("spot", "*", spots, f)
        assert ladder == pytest.approx(points[f], rel=1e-6, abs=1e-8), f


def test_american_call_without_dividends_has_the_european_figures():
    # Early exercise of a call on a non-paying underlying is never optimal.
    am = american(k.Option_Call, div=0.0)
    eu = european(k.Option_Call, div=0.0)
    assert am.NPV() == pytest.approx(eu.NPV(), rel=2e-3)
    assert am.delta() == pytest.approx(eu.delta(), rel=2e-3)
    assert am.gamma() == pytest.approx(eu.gamma(), rel=2e-2)
    assert am.vega() == pytest.approx(eu.vega(), rel=2e-3)
    # one rho for every option: per unit of the annually compounded input rate
    assert am.rho() == pytest.approx(eu.rho(), rel=1e-3)
    assert am.dividendRho() == pytest.approx(eu.dividendRho(), rel=1e-3)
    assert am.thetaPerDay() == pytest.approx(eu.thetaPerDay(), rel=2e-2)
    for figure in ["npv", "delta", "vega", "rho", "divrho", "theta"]:
        ours = am.calculateMany("vol", "=", [0.15, 0.3], figure)
        theirs = eu.calculateMany("vol", "=", [0.15, 0.3], figure)
        assert ours == pytest.approx(theirs, rel=2e-2, abs=1e-4), figure
    # the batch's per-point figures are the engine's own at the unshifted point
    assert am.calculateMany("vol", "+", [0.0], "vega")[0] == pytest.approx(am.vega(), rel=1e-12)


@pytest.mark.parametrize("operand, expected", [
    ("+", 110.0), ("-", 90.0), ("*", 1000.0), ("/", 10.0), ("=", 10.0), ("?", 10.0)])
def test_operands(operand, expected):
    option = european()
    got = option.calculateMany("strike", operand, [10.0], "npv")[0]
    assert got == pytest.approx(european(strike=expected).NPV(), rel=1e-12)


def test_an_unknown_parameter_leaves_every_point_unshifted():
    option = european()
    assert option.calculateMany("notAnInput", "*", [0.5, 2.0], "npv") == (option.NPV(),) * 2


def test_date_shifts_move_the_time_to_maturity_for_every_engine():
    later = k.Date(15, 4, 2025)
    for build in (european, american):
        option = build()
        by_date = option.calculateMany("evaldate", "=", [later.serialNumber()], "npv")[0]
        by_maturity = option.calculateMany("maturitydate", "+", [30.0], "npv")[0]
        by_time = option.calculateMany("maturitytime", "+", [30 / 365], "npv")[0]
        on_grid = option.calculateMany2D("spot", "*", [1.0], "evaldate", "=",
                                         [later.serialNumber()], "npv")[0][0]
        assert k.Settings.getEvaluationDate() == TODAY
        assert on_grid == by_date
        k.setEvaluationDate(later)
        assert by_date == pytest.approx(build().NPV(), rel=1e-12)
        k.setEvaluationDate(TODAY)
        assert by_maturity == pytest.approx(build(maturity=MATURITY + 30).NPV(), rel=1e-12)
        assert by_time == pytest.approx(by_maturity, rel=1e-12)


def test_two_dimensional_grid():
    option = european()
    spots, vols = [0.9, 1.0, 1.1], [0.1, 0.3]
    grid = option.calculateMany2D("spot", "*", spots, "vol", "=", vols, "delta")
    assert len(grid) == 3 and all(len(row) == 2 for row in grid)
    for i, s in enumerate(spots):
        for j, v in enumerate(vols):
            assert grid[i][j] == option.calculateMany(["spot", "vol"], ["*", "="],
                                                      [[s], [v]], "delta")[0]


def test_american_put_grid_and_ladder():
    option = american()
    ladder = option.calculateMany("spot", "*", [0.8, 1.0, 1.2], "npv")
    assert ladder[0] > ladder[1] > ladder[2] > 0
    assert ladder[0] >= 20.0  # never below exercise value
    grid = option.calculateMany2D("spot", "*", [0.8, 1.2], "vol", "=", [0.1, 0.3], "npv")
    assert grid[0][0] == pytest.approx(20.0, abs=1e-6)  # deep in the money: exercised
    assert grid[1][0] < grid[1][1]


@pytest.mark.parametrize("args, message", [
    (([], ["*"], [[1.0]], "npv"), "parameterNames is empty"),
    ((["spot"], [], [[1.0]], "npv"), "operands is empty"),
    ((["spot"], ["*"], [], "npv"), "values is empty"),
    ((["spot", "vol"], ["*"], [[1.0]], "npv"),
     "parameterNames size(2) must be equal to operands size(1)"),
    ((["spot"], ["*"], [[1.0]], ""), "resultName is empty"),
    ((["spot"], ["*"], [[1.0]], "price"),
     "unknown result_name : price\n available - npv, delta, gamma, vega, theta, rho, divrho, "
     "payoff"),
    ((["spot", "vol"], ["*", "="], [[1.0]], "npv"),
     "values size(1) must be equal to parameterNames size(2)"),
    ((["spot", "vol"], ["*", "="], [[1.0, 2.0], [0.1]], "npv"),
     "values of vol have 1 points, those of spot 2"),
    ((["maturitytime"], ["="], [[-0.1]], "npv"), "time to maturity (-0.1) is negative"),
])
def test_request_messages(args, message):
    with pytest.raises(RuntimeError) as e:
        european().calculateMany(*args)
    assert str(e.value) == message


def test_an_option_without_engine_has_no_batch_until_given_inputs():
    short = k.core_EuropeanOption(k.Option_Call, 100.0, MATURITY)
    with pytest.raises(RuntimeError, match="^not support instrument$"):
        short.calculateMany("spot", "*", [1.0], "npv")
    short._setPricingParams_GBMConst(100.0, 0.03, 0.01, 0.2)
    assert short.NPV() == pytest.approx(european().NPV(), rel=1e-14)


@pytest.mark.parametrize("long_form, short_form", [
    (lambda: european(), lambda: k.core_EuropeanOption(k.Option_Call, 100.0, MATURITY)),
    (lambda: american(), lambda: k.core_AmericanOption(k.Option_Put, 100.0, MATURITY)),
    (lambda: k.core_BermudanOption(k.Option_Put, 100.0, 100.0, 0.03, 0.01, 0.2,
                                   quarterly_until(MATURITY)),
     lambda: k.core_BermudanOption(k.Option_Put, 100.0, quarterly_until(MATURITY))),
    (lambda: k.core_BarrierOption(k.Option_Call, k.Barrier_DownOut, 90.0, 0.0, 100.0, 100.0,
                                  0.03, 0.01, 0.2, MATURITY),
     lambda: k.core_BarrierOption(k.Option_Call, k.Barrier_DownOut, 90.0, 0.0, 100.0,
                                  MATURITY)),
])
def test_short_forms_implied_volatility_and_new_inputs(long_form, short_form):
    full, bare = long_form(), short_form()
    with pytest.raises(RuntimeError, match="_setPricingParams_GBMConst"):
        bare.impliedVolatility(5.0)
    bare._setPricingParams_GBMConst(100.0, 0.03, 0.01, 0.2)
    assert bare.NPV() == pytest.approx(full.NPV(), rel=1e-12)
    bare._setPricingParams_GBMConst(100.0, 0.03, 0.01, 0.3)
    assert full.impliedVolatility(bare.NPV()) == pytest.approx(0.3, abs=1e-3)
    assert isinstance(full, k.OneAssetOption) and isinstance(full, k.Instrument)


def test_a_failing_batch_leaves_the_evaluation_date_as_it_was():
    option = american()
    after_maturity = (MATURITY + 10).serialNumber()
    with pytest.raises(RuntimeError):
        option.calculateMany("evaldate", "=", [TODAY.serialNumber() + 5, after_maturity], "npv")
    assert k.Settings.getEvaluationDate() == TODAY


def test_portfolio_sums_and_results():
    eu, am = european(), american()
    portfolio = k.Portfolio([2.0, -1.0], [eu, am])
    assert portfolio.NPV() == pytest.approx(2 * eu.NPV() - am.NPV(), rel=1e-14)
    assert portfolio.results("delta") == (eu.delta(), am.delta())
    assert portfolio.results("theta") == (eu.thetaPerDay(), am.thetaPerDay())
    assert portfolio.get_results("vega")[0] == pytest.approx(2 * eu.vega() - am.vega())
    spots = [0.9, 1.1]
    assert portfolio.calculateMany("spot", "*", spots, "npv") == pytest.approx(
        [2 * e - a for e, a in zip(eu.calculateMany("spot", "*", spots, "npv"),
                                   am.calculateMany("spot", "*", spots, "npv"))])
    assert k.Portfolio([3.0], [eu, eu, eu]).NPV() == pytest.approx(9 * eu.NPV())


@pytest.mark.parametrize("call, message", [
    (lambda eu: eu.results("npv"), "portfolio type is required"),
    (lambda eu: k.Portfolio([1.0], [eu]).results("price"),
     "unknown resultType :\n available - npv, delta, gamma, vega, theta, rho, divrho"),
    (lambda eu: k.Portfolio([], [eu]), "multiples is empty"),
    (lambda eu: k.Portfolio([1.0], []), "instruments is empty"),
    (lambda eu: k.Portfolio([1.0, 2.0], [eu, eu, eu]),
     "not enough multiples (instruments - 3, multiples - 2)"),
])
def test_portfolio_messages(call, message):
    with pytest.raises(RuntimeError) as e:
        call(european())
    assert str(e.value) == message


def test_constants():
    assert (k.Option_Call, k.Option_Put) == (1, -1)
    assert (k.Barrier_DownIn, k.Barrier_UpIn, k.Barrier_DownOut, k.Barrier_UpOut) == (0, 1, 2, 3)
    assert (k.BarrierDirection_Down, k.BarrierDirection_Up) == (0, 1)
