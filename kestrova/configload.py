"""Reading and checking a run configuration: `load` turns a TOML file (or a dict of the same
tables) into a `RunConfig`, failing on the first mistake with a ConfigError that names the
file, the line, the table and the key. Nothing is built here but the text vocabulary's
parsers, which check names."""
from __future__ import annotations

import csv
import datetime
import hashlib
import json
import math
import os
from collections.abc import Callable, Mapping
from dataclasses import dataclass, field
from typing import Any

import kestrova as _k

from .configtables import NUMBER, ConfigError, Context, KeyLines, Table, type_name
from .simulation import CorrelationError, correlation_matrix, default_subtype

__all__ = ["CalcEntry", "CalibrationEntry", "CurveEntry", "ModelEntry", "RunConfig", "VolEntry",
           "load"]


@dataclass
class CurveEntry:
    name: str
    kind: str  # "zero", "bootstrap"
    tenors: list[str]
    rates: list[float]
    kinds: list[str] = field(default_factory=list)
    compounding: str = "continuous"
    daycounter: str = "act365f"
    calendar: str = "null"
    interpolation: str = "linear"
    extrapolation: str = "flatforward"
    convention: str = "IRSKRW_KRCCP"
    route: str = "ccp"
    swap: dict[str, Any] = field(default_factory=dict)


@dataclass
class VolEntry:
    name: str
    tenors: list[str]
    vols: list[float]
    interpolation: str = "linear"
    family: str = "NULL"


@dataclass
class CalibrationEntry:
    expiries: list[str]
    lengths: list[str]
    vols: list[list[float]]
    index: str = "krwcd"
    index_tenor: str = "3M"
    fixed_tenor: str = "3M"
    daycounter: str = "act365f"
    iterations: int = 200


@dataclass
class ModelEntry:
    name: str
    type: str
    params: dict[str, Any]
    curve: str | None = None
    calibrate: CalibrationEntry | None = None


@dataclass
class CalcEntry:
    name: str
    type: str
    params: dict[str, Any]


@dataclass
class RunConfig:
    """A checked configuration: what `build` makes and `run_config` runs."""
    source: str
    text: str
    base_dir: str
    date: datetime.date
    scenarios: int
    seed: int
    random: str
    subtype: str
    transform: str
    moment_matching: bool
    output: str
    report: str | None
    workers: int
    dask: str | None
    grid: dict[str, Any]
    curves: dict[str, CurveEntry]
    vols: dict[str, VolEntry]
    models: list[ModelEntry]
    correlation: list[list[float]]
    calcs: list[CalcEntry]
    from_file: bool = True
    #: what load() was given: the file's absolute path, or the dict (a Dask worker reloads it)
    origin: Any = None
    #: values given beside the file (the command line's --scenarios, --seed): kept with it
    overrides: dict[str, Any] = field(default_factory=dict)

    @property
    def sha256(self) -> str:
        return hashlib.sha256(self.text.encode("utf-8")).hexdigest()


_RANDOM = ("sobol", "pseudo", "halton", "faure")
_TRANSFORMS = ("invnormal", "boxmullernormal", "centrallimitnormal")
_FREQUENCIES = ("custom", "day", "week", "month", "quarter", "semiannual", "annual",
                "firstofmonth", "firstofquarter", "firstofsemiannual", "firstofannual",
                "endofmonth", "endofquarter", "endofsemiannual", "endofannual")


# Models: the keys each type takes beside name and type, and how it is checked. A new model
# type slots in with an entry here and one in _MODEL_BUILDERS.
def _rate_params(t: Table, curve: bool, keys: tuple[str, ...]) -> dict[str, Any]:
    p: dict[str, Any] = {}
    for key in keys:
        p[key] = t.parameter(key) if key in ("a", "sigma") and curve else t.number(key,
                                                                                   required=True)
    times = t.numbers("times")
    piecewise = [k for k in ("a", "sigma") if isinstance(p.get(k), list)]
    if piecewise:
        t.check("times", times is not None, f"needed: {' and '.join(piecewise)} given piecewise")
        for k in piecewise:
            t.check(k, len(p[k]) == len(times or []),
                    f"has {len(p[k])} values for {len(times or [])} times")
        t.check("times", all(b > a for a, b in zip(times or [], (times or [])[1:]))
                and (times or [1])[0] > 0, "must be positive and increasing")
    elif times is not None:
        raise t.fail("times", "applies to piecewise a or sigma (arrays)")
    p["times"] = times
    return p


def _hw(t: Table) -> dict[str, Any]:
    return _rate_params(t, True, ("a", "sigma"))


def _bk(t: Table) -> dict[str, Any]:
    return _rate_params(t, True, ("a", "sigma"))


def _short(t: Table) -> dict[str, Any]:
    p = {k: t.number(k, required=True) for k in ("r0", "a", "mean", "sigma")}
    return p


def _g2(t: Table) -> dict[str, Any]:
    p = {k: t.number(k, required=True) for k in ("a", "sigma", "b", "eta", "rho")}
    t.check("rho", -1 <= p["rho"] <= 1, "must lie in [-1, 1]")
    return p


def _gbm(t: Table) -> dict[str, Any]:
    p: dict[str, Any] = {"spot": t.number("spot", required=True),
                         "dividend": t.number_or_text("dividend"),
                         "vol": t.number_or_text("vol", required=True),
                         "rate_model": t.text("rate_model")}
    t.check("spot", p["spot"] > 0, "must be positive")
    return p


def _gk(t: Table) -> dict[str, Any]:
    p: dict[str, Any] = {"spot": t.number("spot", required=True),
                         "foreign_curve": t.text("foreign_curve", required=True),
                         "vol": t.number_or_text("vol", required=True),
                         "domestic_rate_model": t.text("domestic_rate_model"),
                         "foreign_rate_model": t.text("foreign_rate_model")}
    t.check("spot", p["spot"] > 0, "must be positive")
    return p


def _heston(t: Table) -> dict[str, Any]:
    p: dict[str, Any] = {"spot": t.number("spot", required=True),
                         "dividend": t.number_or_text("dividend"),
                         "rate_model": t.text("rate_model")}
    for k in ("v0", "kappa", "theta", "sigma", "rho"):
        p[k] = t.number(k, required=True)
    t.check("spot", p["spot"] > 0, "must be positive")
    t.check("rho", -1 <= p["rho"] <= 1, "must lie in [-1, 1]")
    return p


# type: (checker, keys, needs a curve, takes calibrate)
_MODEL_TYPES: dict[str, tuple[Callable[[Table], dict[str, Any]], tuple[str, ...], bool, bool]] = {
    "hullwhite": (_hw, ("a", "sigma", "times"), True, True),
    "bk": (_bk, ("a", "sigma", "times"), True, False),
    "vasicek": (_short, ("r0", "a", "mean", "sigma"), False, True),
    "cir": (_short, ("r0", "a", "mean", "sigma"), False, True),
    "g2": (_g2, ("a", "sigma", "b", "eta", "rho"), True, True),
    "gbm": (_gbm, ("spot", "dividend", "vol", "rate_model"), True, False),
    "heston": (_heston, ("spot", "dividend", "v0", "kappa", "theta", "sigma", "rho",
                         "rate_model"), True, False),
    "gk": (_gk, ("spot", "foreign_curve", "vol", "domestic_rate_model", "foreign_rate_model"),
           True, False),
}

# the keys naming the rate model a price drifts on
_LINK_KEYS = ("rate_model", "domestic_rate_model", "foreign_rate_model")

_RATE_MODELS = ("hullwhite", "bk", "vasicek", "cir", "g2")
_BOND_MODELS = ("hullwhite", "vasicek", "cir", "g2")


# Calculations: type -> (keys beside name and type, checker); sources are checked after all
# names are known.
def _c_spot(t: Table) -> dict[str, Any]:
    return {"model": t.text("model", required=True), "maturity": _tenor(t, "maturity", True),
            "compounding": t.text("compounding", "continuous")}


def _c_forward(t: Table) -> dict[str, Any]:
    return {"model": t.text("model", required=True), "start": _tenor(t, "start", True),
            "maturity": _tenor(t, "maturity", True),
            "compounding": t.text("compounding", "continuous")}


def _c_discount(t: Table) -> dict[str, Any]:
    return {"model": t.text("model", required=True), "exact": t.boolean("exact", True)}


def _c_deflator(t: Table) -> dict[str, Any]:
    return {"model": t.text("model", required=True)}


def _c_bond(t: Table) -> dict[str, Any]:
    return {"model": t.text("model", required=True), "maturity": _tenor(t, "maturity", True)}


def _c_bondreturn(t: Table) -> dict[str, Any]:
    return {"model": t.text("model", required=True), "maturity": _tenor(t, "maturity", True),
            "constant_maturity": t.boolean("constant_maturity", True)}


def _c_formula(t: Table) -> dict[str, Any]:
    return {"sources": t.texts("sources", required=True), "expr": t.text("expr", required=True)}


def _c_return(t: Table) -> dict[str, Any]:
    return {"source": t.text("source", required=True),
            "kind": t.text("kind", "return", choices=("return", "logreturn", "cumreturn",
                                                      "cumlogreturn", "diff"))}


def _c_curve(t: Table) -> dict[str, Any]:
    return {"curve": t.text("curve", required=True),
            "output": t.text("output", "spot"),
            "compounding": t.text("compounding", "continuous")}


def _c_constant(t: Table) -> dict[str, Any]:
    return {"value": t.number("value", required=True)}


_CALC_TYPES: dict[str, tuple[tuple[str, ...], Callable[[Table], dict[str, Any]]]] = {
    "spot": (("model", "maturity", "compounding"), _c_spot),
    "forward": (("model", "start", "maturity", "compounding"), _c_forward),
    "discount": (("model", "exact"), _c_discount),
    "deflator": (("model",), _c_deflator),
    "bond": (("model", "maturity"), _c_bond),
    "bondreturn": (("model", "maturity", "constant_maturity"), _c_bondreturn),
    "formula": (("sources", "expr"), _c_formula),
    "return": (("source", "kind"), _c_return),
    "curve": (("curve", "output", "compounding"), _c_curve),
    "constant": (("value",), _c_constant),
}


def _tenor(t: Table, key: str, required: bool) -> str | float:
    v = t.number_or_text(key, required)
    if isinstance(v, str):
        try:
            _k.Period(v)
        except Exception as e:  # noqa: BLE001 - the parser's own message is the reason
            raise t.fail(key, f"not a tenor: {str(e).splitlines()[0]}") from None
    elif v is not None and v < 0:
        raise t.fail(key, "must not be negative")
    return v  # type: ignore[return-value]


def _vocabulary(t: Table, key: str, value: str, parse: Callable[[str], Any]) -> None:
    try:
        parse(value)
    except Exception as e:  # noqa: BLE001 - the parser names the accepted forms
        raise t.fail(key, " ".join(str(e).split("\n"))) from None


def _read_csv(t: Table, key: str, path: str) -> list[list[str]]:
    try:
        with open(path, newline="", encoding="utf-8") as f:
            rows = [[c.strip() for c in row] for row in csv.reader(f)
                    if row and any(c.strip() for c in row) and not row[0].lstrip().startswith("#")]
    except OSError as e:
        raise t.fail(key, f"cannot read {path}: {e.strerror}") from None
    return rows


def _curve_from_csv(t: Table, path: str) -> tuple[list[str], list[float]]:
    rows = _read_csv(t, "file", path)
    tenors: list[str] = []
    rates: list[float] = []
    for n, row in enumerate(rows, start=1):
        if len(row) != 2:
            raise t.fail("file", f"{path} row {n}: expected tenor,rate")
        try:
            rate = float(row[1])
        except ValueError:
            if n == 1 and not tenors:
                continue  # a header line
            raise t.fail("file", f"{path} row {n}: rate {row[1]!r} is not a number") from None
        tenors.append(row[0])
        rates.append(rate)
    if not tenors:
        raise t.fail("file", f"{path} holds no tenor,rate rows")
    return tenors, rates


def _vols_from_csv(t: Table, path: str) -> tuple[list[str], list[str], list[list[float]]]:
    """A swaption matrix: the first row the swap lengths (after an empty or label cell), each
    further row an expiry and one volatility per length."""
    rows = _read_csv(t, "file", path)
    if len(rows) < 2:
        raise t.fail("file", f"{path}: a header row of lengths and at least one expiry row")
    lengths = rows[0][1:]
    expiries, vols = [], []
    for n, row in enumerate(rows[1:], start=2):
        if len(row) != len(lengths) + 1:
            raise t.fail("file", f"{path} row {n}: {len(row) - 1} volatilities for "
                         f"{len(lengths)} lengths")
        try:
            vols.append([float(x) for x in row[1:]])
        except ValueError:
            raise t.fail("file", f"{path} row {n}: a volatility is not a number") from None
        expiries.append(row[0])
    return expiries, lengths, vols


def _check_run(ctx: Context, data: dict[str, Any], base_dir: str) -> dict[str, Any]:
    t = Table(ctx, "run", data.get("run", {}))
    t.allow("date", "scenarios", "seed", "random", "subtype", "transform", "moment_matching",
            "output", "report", "workers", "dask")
    raw_date = t._get("date", True)
    if isinstance(raw_date, datetime.date) and not isinstance(raw_date, datetime.datetime):
        date = raw_date
    elif isinstance(raw_date, str):
        try:
            date = datetime.date.fromisoformat(raw_date.strip())
        except ValueError:
            raise t.fail("date", f"not an ISO date (yyyy-mm-dd): {raw_date!r}") from None
    else:
        raise t.fail("date", f"must be an ISO date, not {type_name(raw_date)}")
    random = t.text("random", "sobol", choices=_RANDOM).strip().lower()
    report_raw = t._get("report", False)
    output = t.text("output", "scenarios.npz")
    if report_raw is None or report_raw is True:
        report: str | None = os.path.splitext(output)[0] + "_report"
    elif report_raw is False:
        report = None
    elif isinstance(report_raw, str):
        report = report_raw
    else:
        raise t.fail("report", f"must be a folder or false, not {type_name(report_raw)}")
    subtype = t.text("subtype", default_subtype(random))
    if random == "sobol":
        t.check("subtype", subtype.strip().lower() in (
            "unit", "jaeckel", "sobollevitan", "sobollevitanlemieux", "joekuod5", "joekuod6",
            "joekuod7", "kuo", "kuo2", "kuo3"), f"unknown Sobol direction integers {subtype!r}")
    elif random == "pseudo":
        t.check("subtype", subtype.strip().lower() in (
            "mersennetwister", "knuth", "ranlux3", "ranlux4", "lecuyer"),
            f"unknown pseudo-random engine {subtype!r}; available - mersennetwister, knuth, "
            "ranlux3, "
            "ranlux4, lecuyer")
    return {
        "date": date, "scenarios": t.integer("scenarios", required=True, minimum=11),
        "seed": t.integer("seed", 0, minimum=0), "random": random, "subtype": subtype,
        "transform": t.text("transform", "invnormal", choices=_TRANSFORMS),
        "moment_matching": t.boolean("moment_matching"),
        "output": os.path.join(base_dir, output), "report": None if report is None else
        os.path.join(base_dir, report), "workers": t.integer("workers", 1, minimum=1),
        "dask": t.text("dask")}


def _check_grid(ctx: Context, data: dict[str, Any]) -> dict[str, Any]:
    t = Table(ctx, "grid", data.get("grid", {}))
    t.allow("years", "per_year", "frequency")
    years = t.integer("years", required=True, minimum=1)
    if t.has("frequency"):
        t.check("per_year", not t.has("per_year"), "give per_year or frequency, not both")
        return {"years": years,
                "frequency": t.text("frequency", choices=_FREQUENCIES).strip().lower()}
    return {"years": years, "per_year": t.integer("per_year", 12, minimum=1)}


def _check_curves(ctx: Context, data: dict[str, Any], base_dir: str) -> dict[str, CurveEntry]:
    raw = data.get("curves", {})
    if not isinstance(raw, dict):
        raise ctx.fail("curves", 0, None, "must hold tables [curves.NAME]")
    curves = {}
    for name, body in raw.items():
        t = Table(ctx, "curves." + name, body)
        t.allow("tenors", "rates", "file", "bootstrap", "compounding", "daycounter", "calendar",
                "interpolation", "extrapolation")
        given = [k for k in ("rates", "file", "bootstrap") if t.has(k)]
        if len(given) != 1:
            raise t.fail(None, "give exactly one of rates (with tenors), file or bootstrap"
                         + ("" if not given else "; found {}".format(" and ".join(given))))
        entry = CurveEntry(name, "zero", [], [])
        for key, parse in (("compounding", _k.compoundingParse),
                           ("daycounter", _k.dayCounterParse),
                           ("calendar", _k.calendarParse),
                           ("interpolation", _k.interpolator1DParse),
                           ("extrapolation", _k.extrapolator1DParse)):
            v = t.text(key)
            if v is not None:
                _vocabulary(t, key, v, parse)
                setattr(entry, key, v)
        if t.has("rates"):
            entry.tenors = t.texts("tenors", required=True) or []
            entry.rates = t.numbers("rates", required=True) or []
        elif t.has("file"):
            t.check("tenors", not t.has("tenors"), "comes from the file")
            path = os.path.join(base_dir, t.text("file"))
            entry.tenors, entry.rates = _curve_from_csv(t, path)
        else:
            b = t.sub("bootstrap")
            assert b is not None
            b.allow("tenors", "kinds", "quotes", "convention", "route", "calendar", "daycounter",
                    "bdc", "settlement_days", "coupon", "index", "index_tenor")
            entry.kind = "bootstrap"
            entry.tenors = b.texts("tenors", required=True) or []
            entry.rates = b.numbers("quotes", required=True) or []
            entry.kinds = b.texts("kinds") or ["cash" if _years(x) < 1 else "swap"
                                              for x in entry.tenors]
            for k in entry.kinds:
                b.check("kinds", k.lower() in ("cash", "swap"), f"unknown quote kind {k!r}; "
                        "available - cash, swap")
            b.check("kinds", len(entry.kinds) == len(entry.tenors),
                    f"has {len(entry.kinds)} kinds for {len(entry.tenors)} tenors")
            entry.route = b.text("route", "ccp", choices=("ccp", "generic")).lower()
            entry.convention = b.text("convention", "IRSKRW_KRCCP")
            swap: dict[str, Any] = {
                "calendar": b.text("calendar", "kr"),
                "daycounter": b.text("daycounter", "act365f"),
                "bdc": b.text("bdc", "mf"),
                "settlement_days": b.integer("settlement_days", 1, minimum=0),
                "coupon": b.text("coupon", "3M"), "index": b.text("index", "krwcd"),
                "index_tenor": b.text("index_tenor", "3M")}
            for key, parse in (("calendar", _k.calendarParse), ("daycounter",
                                                                 _k.dayCounterParse),
                               ("bdc", _k.businessDayConventionParse)):
                _vocabulary(b, key, swap[key], parse)
            entry.swap = swap
            t = b
        key = "quotes" if entry.kind == "bootstrap" else "rates"
        t.check(key, len(entry.tenors) == len(entry.rates),
                f"has {len(entry.rates)} values for {len(entry.tenors)} tenors")
        for x in entry.tenors:
            try:
                _k.Period(x)
            except Exception as e:  # noqa: BLE001
                raise t.fail("tenors", f"not a tenor {x!r}: {str(e).splitlines()[0]}") \
                    from None
        curves[name] = entry
    return curves


def _years(tenor: str) -> float:
    try:
        p = _k.Period(tenor)
    except Exception:  # noqa: BLE001 - the tenor check below names it
        return 0.0
    unit = {_k.Days: 1 / 365, _k.Weeks: 1 / 52, _k.Months: 1 / 12, _k.Years: 1.0}
    return float(p.length() * unit.get(p.units(), 1.0))


def _check_vols(ctx: Context, data: dict[str, Any]) -> dict[str, VolEntry]:
    raw = data.get("volatilities", {})
    if not isinstance(raw, dict):
        raise ctx.fail("volatilities", 0, None, "must hold tables [volatilities.NAME]")
    vols = {}
    for name, body in raw.items():
        t = Table(ctx, "volatilities." + name, body)
        t.allow("tenors", "vols", "interpolation")
        entry = VolEntry(name, t.texts("tenors", required=True) or [],
                       t.numbers("vols", required=True) or [])
        t.check("vols", len(entry.vols) == len(entry.tenors),
                f"has {len(entry.vols)} values for {len(entry.tenors)} tenors")
        interp = t.text("interpolation")
        if interp is not None:
            _vocabulary(t, "interpolation", interp, _k.interpolator1DParse)
            entry.interpolation = interp
        vols[name] = entry
    return vols


def _check_calibration(t: Table, base_dir: str) -> CalibrationEntry:
    t.allow("expiries", "lengths", "vols", "file", "index", "index_tenor", "fixed_tenor",
            "daycounter", "iterations")
    if t.has("file"):
        for k in ("expiries", "lengths", "vols"):
            t.check(k, not t.has(k), "comes from the file")
        expiries, lengths, vols = _vols_from_csv(t, os.path.join(base_dir, t.text("file")))
    else:
        expiries = t.texts("expiries", required=True) or []
        lengths = t.texts("lengths", required=True) or []
        vols = t.matrix("vols", required=True) or []
        t.check("vols", len(vols) == len(expiries) and len(vols[0]) == len(lengths),
                f"must have one row per expiry ({len(expiries)}) and one column per length "
                f"({len(lengths)})")
    for key, tenors in (("expiries", expiries), ("lengths", lengths)):
        for x in tenors:
            try:
                _k.Period(x)
            except Exception as e:  # noqa: BLE001
                raise t.fail(key, f"not a tenor {x!r}: {str(e).splitlines()[0]}") from None
    for row in vols:
        t.check("vols", all(v > 0 for v in row), "volatilities must be positive")
    entry = CalibrationEntry(expiries, lengths, vols)
    entry.index = t.text("index", "krwcd")
    entry.index_tenor = t.text("index_tenor", "3M")
    entry.fixed_tenor = t.text("fixed_tenor", "3M")
    entry.daycounter = t.text("daycounter", "act365f")
    _vocabulary(t, "daycounter", entry.daycounter, _k.dayCounterParse)
    entry.iterations = t.integer("iterations", 200, minimum=1)
    return entry


def _name_and_type(t: Table, types: Mapping[str, object], kind: str) -> tuple[str, str]:
    """The entry's name (its label in messages from here on) and its type, one of types."""
    name = t.text("name", required=True)
    t.label = name
    chosen = t.text("type", required=True).strip().lower()
    if chosen not in types:
        raise t.fail("type", f"unknown {kind} type {chosen!r}; available - " + ", ".join(types))
    return name, chosen


def _check_models(ctx: Context, data: dict[str, Any], curves: dict[str, CurveEntry],
                  vols: dict[str, VolEntry], base_dir: str) -> list[ModelEntry]:
    raw = data.get("models")
    if raw is None:
        raise ctx.fail("models", 0, None, "no [[models]]: a run needs at least one model")
    if not isinstance(raw, list):
        raise ctx.fail("models", 0, None, "must be an array of tables [[models]]")
    models: list[ModelEntry] = []
    for i, body in enumerate(raw):
        t = Table(ctx, "models", body, i, array=True)
        name, mtype = _name_and_type(t, _MODEL_TYPES, "model")
        check, keys, needs_curve, calibrates = _MODEL_TYPES[mtype]
        allowed = ("name", "type") + (("curve",) if needs_curve else ()) + keys + (
            ("calibrate",) if calibrates else ())
        t.allow(*allowed)
        curve = None
        if needs_curve:
            curve = t.text("curve", required=True)
            if curve not in curves:
                known = ", ".join(curves) or "none ([curves.NAME])"
                raise t.fail("curve", f"no curve {curve!r}; curves: {known}")
        params = check(t)
        for key in ("dividend", "foreign_curve"):
            v = params.get(key)
            if isinstance(v, str) and v not in curves:
                raise t.fail(key, f"no curve {v!r}; curves: {', '.join(curves) or 'none'}")
        v = params.get("vol")
        if isinstance(v, str) and v not in vols:
            known = ", ".join(vols) or "none ([volatilities.NAME])"
            raise t.fail("vol", f"no volatility {v!r}; volatilities: {known}")
        for key in _LINK_KEYS:
            v = params.get(key)
            if v is None:
                continue
            earlier = {m.name.strip().upper(): m for m in models}
            rate = earlier.get(v.strip().upper())
            if rate is None:
                raise t.fail(key, f"no rate model {v!r} before this one (a rate model comes "
                             "before the prices it drives); earlier models: "
                             + (", ".join(m.name for m in models) or "none"))
            if rate.type not in _RATE_MODELS:
                raise t.fail(key, f"{v!r} is a {rate.type} model, not an interest-rate model "
                             f"({', '.join(_RATE_MODELS)})")
        entry = ModelEntry(name, mtype, params, curve)
        cal = t.sub("calibrate")
        if cal is not None:
            entry.calibrate = _check_calibration(cal, base_dir)
        models.append(entry)
    if not models:
        raise ctx.fail("models", 0, None, "no [[models]]: a run needs at least one model")
    return models


def _check_names(ctx: Context, models: list[ModelEntry], calcs_raw: list[Any]) -> None:
    seen: dict[str, tuple[str, int]] = {}
    for table, items in (("models", [m.name for m in models]),
                         ("calculations", [c.get("name") if isinstance(c, dict) else None
                                           for c in calcs_raw])):
        for i, name in enumerate(items):
            if not isinstance(name, str):
                continue
            key = name.strip().upper()
            if not key:
                raise ctx.fail(table, i, "name", "must not be empty", name)
            if key in seen:
                other = seen[key]
                raise ctx.fail(table, i, "name", f"{name!r} is taken by [[{other[0]}]] "
                               f"#{other[1] + 1} (names are "
                               "compared ignoring case)", name)
            seen[key] = (table, i)


def _check_correlation(ctx: Context, data: dict[str, Any],
                       models: list[ModelEntry]) -> list[list[float]]:
    raw = data.get("correlation", {})
    t = Table(ctx, "correlation", raw)
    n = len(models)

    class _Named:
        def __init__(self, name: str) -> None:
            self.name = name

        def getName(self) -> str:
            return self.name

    named = [_Named(m.name) for m in models]
    if t.has("matrix"):
        t.allow("matrix")
        matrix = t.matrix("matrix") or []
        t.check("matrix", len(matrix) == n and len(matrix[0]) == n,
                f"must be {n} x {n} (one row and column per model, in [[models]] order)")
        for i in range(n):
            t.check("matrix", matrix[i][i] == 1.0,
                    f"diagonal element {i + 1} is {matrix[i][i]:g}, not 1")
            for j in range(i):
                t.check("matrix", matrix[i][j] == matrix[j][i],
                        f"not symmetric: element ({i + 1}, {j + 1}) is {matrix[i][j]:g}, "
                        f"({j + 1}, {i + 1}) is {matrix[j][i]:g}")
        key = "matrix"
    else:
        pairs = {}
        for key, value in t.data.items():
            if isinstance(value, bool) or not isinstance(value, NUMBER):
                raise t.fail(key, f"must be a number (a correlation), not {type_name(value)}")
            t.check(key, -1 <= value <= 1, f"must lie in [-1, 1], not {value:g}")
            pairs[key] = float(value)
        try:
            matrix = correlation_matrix(named, pairs)
        except CorrelationError as e:
            raise t.fail(e.pair if e.pair in t.data else None, e.reason) from None
        key = None
    _check_positive_definite(t, key, matrix, [m.name for m in models])
    return matrix


def _check_positive_definite(t: Table, key: str | None, matrix: list[list[float]],
                             names: list[str]) -> None:
    n = len(matrix)
    low = [[0.0] * n for _ in range(n)]
    for i in range(n):
        for j in range(i + 1):
            s = matrix[i][j] - sum(low[i][k] * low[j][k] for k in range(j))
            if i == j:
                if s <= 1e-12:
                    raise t.fail(key, "not positive definite (the correlations of "
                                 f"{names[i]} with the "
                                 "models before it cannot hold together)")
                low[i][i] = math.sqrt(s)
            else:
                low[i][j] = s / low[j][j]


def _check_calcs(ctx: Context, data: dict[str, Any], models: list[ModelEntry],
                 curves: dict[str, CurveEntry]) -> list[CalcEntry]:
    raw = data.get("calculations", [])
    if not isinstance(raw, list):
        raise ctx.fail("calculations", 0, None, "must be an array of tables [[calculations]]")
    by_name = {m.name.strip().upper(): m for m in models}
    calcs: list[CalcEntry] = []
    known_calcs: set[str] = set()
    for i, body in enumerate(raw):
        t = Table(ctx, "calculations", body, i, array=True)
        name, ctype = _name_and_type(t, _CALC_TYPES, "calculation")
        keys, check = _CALC_TYPES[ctype]
        t.allow("name", "type", *keys)
        params = check(t)
        if "model" in params:
            m = by_name.get(params["model"].strip().upper())
            if m is None:
                known = ", ".join(x.name for x in models)
                raise t.fail("model", f"no model {params['model']!r}; models: {known}")
            usable = _RATE_MODELS if ctype in ("discount", "deflator") else _BOND_MODELS
            if m.type not in usable:
                raise t.fail("model", "a {} calculation needs an interest-rate model ({}), "
                             "not {} model {!r}".format(ctype, ", ".join(usable), m.type, m.name))
        for key in ("source", "sources"):
            if key in params:
                names = params[key] if isinstance(params[key], list) else [params[key]]
                for s in names:
                    u = s.strip().upper()
                    if u not in by_name and u not in known_calcs:
                        raise t.fail(key, f"no model or earlier calculation {s!r}")
        if "compounding" in params:
            _vocabulary(t, "compounding", params["compounding"], _k.compoundingParse)
        if "curve" in params and params["curve"] not in curves:
            raise t.fail("curve", "no curve {!r}; curves: {}".format(params["curve"],
                                                              ", ".join(curves) or "none"))
        known_calcs.add(name.strip().upper())
        calcs.append(CalcEntry(name, ctype, params))
    return calcs


def load(source: str | os.PathLike[str] | Mapping[str, Any]) -> RunConfig:
    """Reads and checks a configuration: a TOML file's path, or a dict of the same tables
    (relative paths then start at the working directory). Raises ConfigError on the first
    mistake, naming the file, the line, the table and the key."""
    origin: Any
    if isinstance(source, Mapping):
        origin = dict(source)
        data = json.loads(json.dumps(dict(source), default=str))
        text = json.dumps(data, sort_keys=True, indent=1)
        name, base_dir, lines = "<configuration>", os.getcwd(), None
    else:
        name = os.fspath(source)
        try:
            with open(name, "rb") as f:
                raw = f.read()
        except OSError as e:
            raise ConfigError(f"{name}: cannot read: {e.strerror}") from None
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError:
            raise ConfigError(f"{name}: not UTF-8 text") from None
        import tomllib  # Python 3.11 on
        try:
            data = tomllib.loads(text)
        except tomllib.TOMLDecodeError as e:
            raise ConfigError(f"{name}: not valid TOML: {e}") from None
        base_dir = os.path.dirname(os.path.abspath(name))
        origin = os.path.abspath(name)
        lines = KeyLines(text)
    ctx = Context(name, lines)
    known = ("run", "grid", "curves", "volatilities", "models", "correlation", "calculations")
    for key in data:
        if key not in known:
            raise ctx.fail(key, 0, None, "unknown table; accepted: {}".format(", ".join(known)))
    for key in ("run", "grid"):
        if key not in data:
            raise ConfigError(f"{name}: [{key}] missing")
    run = _check_run(ctx, data, base_dir)
    grid = _check_grid(ctx, data)
    curves = _check_curves(ctx, data, base_dir)
    vols = _check_vols(ctx, data)
    models = _check_models(ctx, data, curves, vols, base_dir)
    calcs_raw = data.get("calculations", [])
    _check_names(ctx, models, calcs_raw if isinstance(calcs_raw, list) else [])
    correlation = _check_correlation(ctx, data, models)
    calcs = _check_calcs(ctx, data, models, curves)
    return RunConfig(source=name, text=text, base_dir=base_dir, grid=grid, curves=curves,
                     vols=vols, models=models, correlation=correlation, calcs=calcs,
                     from_file=lines is not None, origin=origin, **run)
