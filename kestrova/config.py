"""Configured runs: a whole scenario run described by one TOML file.

    reader = kestrova.run_config("scenarios.toml")      # or a dict of the same tables

`load` (kestrova.configload) reads and checks the whole file before anything is built: every
unknown key, wrong type, unknown model or calculation type, missing curve or model, and a
correlation that is not symmetric or not positive definite fails with a ConfigError naming the
file, the line, the table and the key. `build` then makes the curves, models (calibrated where
asked), calculations and grid; `run_config` generates, keeping the configuration text and its
SHA-256 in the file. The tables and keys are listed in docs/configured-runs.md.
"""
from __future__ import annotations

import datetime
import json
import os
import secrets
from collections.abc import Mapping
from dataclasses import dataclass
from functools import partial
from typing import Any

import kestrova as _k

from .configload import CalcEntry, CurveEntry, ModelEntry, RunConfig, VolEntry, load
from .configtables import ConfigError, Context, KeyLines

__all__ = ["Built", "ConfigError", "RunConfig", "build", "generate", "load", "run_config"]


@dataclass
class Built:
    """The objects of a configured run, in generation order."""
    config: RunConfig
    today: Any
    curves: dict[str, Any]
    models: list[Any]
    calcs: list[Any]
    grid: Any
    calibrations: dict[str, list[float]]

    def generator(self, path: str | None = None, json_input: str | None = None) -> Any:
        """A scenario generator of this run writing `path` (default: the configured output),
        with a fresh random sequence generator."""
        from .simulation import random_generator
        c = self.config
        rsg = random_generator(self.models, self.grid, c.scenarios, c.random, c.seed,
                               c.moment_matching, c.subtype, c.transform)
        return _k.core_ScenarioGenerator2(self.models, self.calcs, c.correlation, self.grid, rsg,
                                          path or c.output, c.moment_matching, c.sha256,
                                          json_input if json_input is not None
                                          else self.json_input())

    def json_input(self) -> str:
        """The input JSON the run keeps: the configuration, its SHA-256, and the curve and
        dividends the validation report checks against."""
        c = self.config
        doc: dict[str, Any] = {"config": c.text, "config_sha256": c.sha256,
                               "config_file": c.source}
        if c.overrides:
            doc["overrides"] = dict(c.overrides)
        times = list(self.grid.times())
        deflators = [(entry, calc) for entry, calc in zip(c.calcs, self.calcs)
                     if entry.type == "discount"]
        if deflators:
            entry = deflators[0][0]
            model = next(m for m in self.models
                         if m.getName().strip().upper() == entry.params["model"].strip().upper())
            curve = _model_curve(self, model)
            if curve is not None:
                doc["curve"] = {"times": times, "discounts": [curve.discount(t) for t in times]}
        # a price's deflated mean is its start times the dividend discount: a rate, or the
        # dividend curve's discount factors on the grid
        dividends: dict[str, Any] = {}
        for m in c.models:
            q = m.params.get("dividend") if m.type in ("gbm", "heston") else None
            if isinstance(q, float):
                dividends[m.name] = q
            elif isinstance(q, str):
                dividends[m.name] = [times, [self.curves[q].discount(t) for t in times]]
        if dividends:
            doc["dividends"] = dividends
        return json.dumps(doc)


def _model_curve(built: Built, model: Any) -> Any:
    for entry, m in zip(built.config.models, built.models):
        if m is model:
            if entry.curve is not None:
                return built.curves[entry.curve]
            return m.fittingCurve().currentLink() if hasattr(m, "fittingCurve") else None
    return None


def _date(d: datetime.date) -> Any:
    return _k.Date(d.day, d.month, d.year)


def _make_curve(entry: CurveEntry, today: Any) -> Any:
    interp = _k.interpolator1DParse(entry.interpolation)
    if entry.kind == "zero":
        return _k.core_ZeroYieldCurveExt(today, entry.tenors, entry.rates, interp,
                                         _k.extrapolator1DParse(entry.extrapolation),
                                         _k.calendarParse(entry.calendar),
                                         _k.dayCounterParse(entry.daycounter),
                                         _k.ModifiedFollowing,
                                         _k.compoundingParse(entry.compounding))
    extrapolation = _k.FlatExtrapolation("forward")
    kinds = [x.lower() for x in entry.kinds]
    if entry.route == "ccp":
        return _k.core_BootstapSwapCurveCCP(today, entry.tenors, kinds, entry.rates, interp,
                                            extrapolation, entry.convention, False)
    s = entry.swap
    index = _k.core_IborIndex(s["index"], s["index_tenor"])
    convention = _k.core_VanillaSwapMarketConvension(
        _k.calendarParse(s["calendar"]), _k.dayCounterParse(s["daycounter"]),
        _k.businessDayConventionParse(s["bdc"]), s["settlement_days"], _k.Period(s["coupon"]),
        index, entry.convention)
    return _k.core_BootstrapCurve(today, entry.tenors, kinds, entry.rates, interp, extrapolation,
                                  convention)


def _parameter(value: float | list[float], times: list[float] | None) -> Any:
    if isinstance(value, list):
        return _k.core_DeterministicParameter(list(times or []), value)
    return _k.core_DeterministicParameter([1.0], [value])


def _flat(today: Any, rate: float) -> Any:
    return _k.core_FlatForward(today, rate, _k.NullCalendar(), _k.Actual365Fixed(),
                               _k.ModifiedFollowing, _k.Continuous)


def _make_model(entry: ModelEntry, today: Any, curves: dict[str, Any],
                vols: dict[str, VolEntry], values: dict[str, Any]) -> Any:
    p, t = entry.params, entry.type

    def linked(key: str) -> Any:
        name = p.get(key)
        return None if name is None else values[name.strip().upper()]

    curve: Any = curves[entry.curve] if entry.curve else None
    if t == "hullwhite":
        return _k.core_HullWhite1FModel(entry.name, curve, _parameter(p["a"], p["times"]),
                                        _parameter(p["sigma"], p["times"]))
    if t == "bk":
        return _k.core_BK1FModel(entry.name, curve, _parameter(p["a"], p["times"]),
                                 _parameter(p["sigma"], p["times"]))
    if t == "vasicek":
        return _k.core_Vasicek1FModel(entry.name, p["r0"], p["a"], p["mean"], p["sigma"])
    if t == "cir":
        return _k.core_CIR1FModel(entry.name, p["r0"], p["a"], p["mean"], p["sigma"])
    if t == "g2":
        return _k.core_GTwoExtModel(entry.name, curve, p["a"], p["sigma"], p["b"], p["eta"],
                                    p["rho"])
    div = p.get("dividend")
    dividend = _flat(today, 0.0 if div is None else div) if not isinstance(div, str) \
        else curves[div]
    vts: Any = None
    if t in ("gbm", "gk"):
        vol = p["vol"]
        if isinstance(vol, str):
            v = vols[vol]
            vts = _k.core_BlackVarianceCurve(today, [_k.Period(x) for x in v.tenors], v.vols,
                                             _k.interpolator1DParse(v.interpolation), v.family)
        else:
            vts = _k.core_BlackConstantVol(today, vol, _k.NullCalendar(), _k.Actual365Fixed())
    if t == "gbm":
        return _k.core_GBMModel(entry.name, p["spot"], curve, dividend, vts,
                                rateModel=linked("rate_model"))
    if t == "heston":
        return _k.core_HestonModel(entry.name, p["spot"], curve, dividend, p["v0"], p["kappa"],
                                   p["theta"], p["sigma"], p["rho"],
                                   rateModel=linked("rate_model"))
    if t == "gk":
        return _k.core_GKModel(entry.name, p["spot"], curves[p["foreign_curve"]], curve, vts,
                               domesticRateModel=linked("domestic_rate_model"),
                               foreignRateModel=linked("foreign_rate_model"))
    raise AssertionError(f"no builder for model type {t!r}")


def _calibrate(entry: ModelEntry, model: Any, curve: Any) -> list[float]:
    c = entry.calibrate
    assert c is not None
    handle = _k.YieldTermStructureHandle(curve)
    index = _k.core_IborIndex(c.index, c.index_tenor)
    index.setYieldCurve(curve)
    dc = _k.dayCounterParse(c.daycounter)
    helpers = [_k.core_SwaptionHelper(_k.Period(e), _k.Period(length),
                                      _k.QuoteHandle(_k.SimpleQuote(c.vols[i][j])), index,
                                      _k.Period(c.fixed_tenor), dc, dc, handle)
               for i, e in enumerate(c.expiries) for j, length in enumerate(c.lengths)]
    # G2 keeps its own parameters in range and its correlation may be negative; Hull-White's
    # a needs the positive constraint
    constraint = (_k.NoConstraint() if entry.type == "g2" else _k.PositiveConstraint())
    fitted = _k.core_ModelCalibrator().calibrate_model(
        model, helpers, _k.LevenbergMarquardt(),
        _k.EndCriteria(c.iterations, 20, 1e-10, 1e-10, 1e-10), constraint)
    return [float(x) for x in fitted]


def _make_calc(entry: CalcEntry, values: dict[str, Any], curves: dict[str, Any]) -> Any:
    p, t, name = entry.params, entry.type, entry.name

    def src(n: str) -> Any:
        return values[n.strip().upper()]

    def tenor(x: str | float) -> Any:
        return _k.Period(x) if isinstance(x, str) else float(x)

    if t == "spot":
        return _k.core_SpotRateCalc(name, src(p["model"]), tenor(p["maturity"]),
                                    _k.compoundingParse(p["compounding"]))
    if t == "forward":
        start, maturity = tenor(p["start"]), tenor(p["maturity"])
        if isinstance(start, float) != isinstance(maturity, float):
            start = _k.Period(round(start * 12), _k.Months) if isinstance(start, float) \
                else start
            maturity = _k.Period(round(maturity * 12), _k.Months) \
                if isinstance(maturity, float) else maturity
        return _k.core_ForwardRateCalc(name, src(p["model"]), start, maturity,
                                       _k.compoundingParse(p["compounding"]))
    if t == "discount":
        return _k.core_DiscountFactorCalc(name, src(p["model"]), exact=p["exact"])
    if t == "deflator":
        return _k.core_DeflatorCalc(name, src(p["model"]))
    if t == "bond":
        return _k.core_DiscountBondCalc(name, src(p["model"]), tenor(p["maturity"]))
    if t == "bondreturn":
        return _k.core_DiscountBondReturnCalc(name, src(p["model"]), tenor(p["maturity"]),
                                              p["constant_maturity"])
    if t == "formula":
        return _k.core_MathExprFunctionWrapperCalc(name, [src(s) for s in p["sources"]],
                                                   p["expr"])
    if t == "return":
        return _k.core_ReturnWrapperCalc(name, src(p["source"]), p["kind"])
    if t == "curve":
        return _k.core_YieldCurveValueCalc(name, curves[p["curve"]], p["output"],
                                           _k.compoundingParse(p["compounding"]))
    if t == "constant":
        return _k.core_ConstantValueCalc(name, p["value"])
    raise AssertionError(f"no builder for calculation type {t!r}")


def build(config: RunConfig) -> Built:
    """Makes the curves, models (calibrated where asked), calculations and grid of a checked
    configuration. Sets QuantLib's evaluation date to the run's date. A failure of the native
    side names the table it came from."""
    ctx = Context(config.source, KeyLines(config.text) if config.from_file else None)
    today = _date(config.date)
    _k.setEvaluationDate(today)
    curves: dict[str, Any] = {}
    for name, curve_entry in config.curves.items():
        try:
            curves[name] = _make_curve(curve_entry, today)
        except RuntimeError as e:
            raise ctx.fail("curves." + name, 0, None, _one_line(e)) from None
    models, calibrations = [], {}
    values: dict[str, Any] = {}
    for i, entry in enumerate(config.models):
        try:
            model = _make_model(entry, today, curves, config.vols, values)
            if entry.calibrate is not None:
                curve = curves[entry.curve] if entry.curve else \
                    model.fittingCurve().currentLink()
                calibrations[entry.name] = _calibrate(entry, model, curve)
        except RuntimeError as e:
            raise ctx.fail("models", i, None, _one_line(e), entry.name) from None
        models.append(model)
        values[entry.name.strip().upper()] = model
    calcs = []
    for i, centry in enumerate(config.calcs):
        try:
            calc = _make_calc(centry, values, curves)
        except RuntimeError as e:
            raise ctx.fail("calculations", i, None, _one_line(e), centry.name) from None
        calcs.append(calc)
        values[centry.name.strip().upper()] = calc
    g = config.grid
    try:
        if "frequency" in g:
            grid = _k.core_TimeGrid(today, g["years"], g["frequency"])
        else:
            grid = _k.core_TimeEqualGrid(today, g["years"], g["per_year"])
    except RuntimeError as e:
        raise ctx.fail("grid", 0, None, _one_line(e)) from None
    return Built(config, today, curves, models, calcs, grid, calibrations)


def _one_line(e: BaseException) -> str:
    return " ".join(str(e).split("\n"))


def generate(built: Built, progress: Any = None) -> None:
    """Runs a built configuration into its output file: on `workers` local processes, or on
    the Dask cluster of `dask`, when the configuration says so. A seed of 0 is drawn here, once,
    so that every scenario range shares it (the file records it)."""
    c = built.config
    if (c.workers > 1 or c.dask) and c.seed == 0:
        c.seed = secrets.randbelow(2**31 - 2) + 1
    if not c.dask:
        built.generator().generate(progress=progress, workers=c.workers)
        return
    from kestrova import parallel
    overrides = {"output": c.output, "seed": c.seed, "scenarios": c.scenarios,
                 "overrides": dict(c.overrides)}
    run: Any = parallel.generate  # the scale-out layer is not typed
    run(partial(_rebuild, c.origin, overrides), c.output, workers=c.workers, client=c.dask,
        progress=progress)


def _rebuild(origin: Any, overrides: dict[str, Any]) -> Any:
    """A fresh generator of a configuration: what each Dask worker runs."""
    config = load(origin)
    for key, value in overrides.items():
        setattr(config, key, value)
    return build(config).generator()


def run_config(source: str | os.PathLike[str] | Mapping[str, Any], progress: Any = None,
               output: str | None = None) -> Any:
    """Runs a configuration (a TOML file's path or a dict of its tables): checks it whole,
    builds, generates into [run] output (or `output`) and returns the result file's reader
    (core_ScenarioResult). The file's input JSON keeps the configuration text and its SHA-256;
    its hash code is that SHA-256. progress: as for generate(). The validation report is the
    command line's (kestrova run) or kestrova.validation.write_report's."""
    config = load(source)
    if output is not None:
        config.output = output
    generate(build(config), progress)
    return _k.core_ScenarioResult(config.output)
