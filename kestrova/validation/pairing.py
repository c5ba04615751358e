"""Which quantity each check of a result file averages, and against what.

The generator stores, in the file's JSON under "generator", every model's initial curves on
the grid ("discount": P(0, t); "dividend": the dividend curve, for an exchange rate the
foreign curve) and the models each model or calculation is linked to ("rateModel",
"domesticRateModel", "foreignRateModel"). From that record:

- every deflator column (a discount-factor calculation or a deflator) belongs to a rate
  model; the first of each rate model (a deflator before a discount-factor calculation) is
  that model's deflator, tested against its curve: E[D(t)] = P(0, t);
- an equity linked to a rate model is deflated by that model's deflator:
  E[D(t) S(t)] / S(0) = Q_div(0, t);
- an exchange rate linked to a domestic and a foreign rate model gives the foreign bond and
  the foreign bank account in domestic terms: E[D_d X] / X(0) = P_f(0, t) and
  E[D_d X / D_f] / X(0) = 1; the foreign model, simulated under the domestic measure, has
  no plain zero-coupon line;
- without a link (deterministic drift), a price takes the deflator of the rate model on the
  same curve, else the first deflator column of the file, else its own curve.

Each line states the pairing it used; a check that cannot be made is listed with its reason.
"""
from __future__ import annotations

import numbers
from collections.abc import Mapping
from dataclasses import dataclass, field
from typing import Any

import numpy as np

from .stream import Column, ScenarioFile, ValidationInputError

#: a curve as the checks take it: an object with discount(t), a callable of t, or a pair
#: (times, discount factors) interpolated log-linearly
CurveLike = Any


@dataclass
class ModelRecord:
    """What the generator stored about one model."""
    name: str
    model_type: str = ""
    discount: np.ndarray | None = None
    dividend: np.ndarray | None = None
    links: dict[str, str] = field(default_factory=dict)
    curve_errors: dict[str, str] = field(default_factory=dict)


@dataclass
class Line:
    """One check line: the mean over scenarios of the product of `factors` (column index,
    exponent), times `weight` per point when given, divided by the product of the factors'
    values at the start where `normalise` says so, against `expected`."""
    kind: str
    column: str
    factors: list[tuple[int, int]]
    expected: np.ndarray
    pairing: str
    normalise: list[int] = field(default_factory=list)
    weight: np.ndarray | None = None
    skip_first: bool = True


@dataclass
class Skip:
    """A check that was not made, and why."""
    kind: str
    column: str
    reason: str


def curve_discounts(curve: CurveLike, times: np.ndarray) -> np.ndarray | None:
    """P(0, t) at the given times from a curve: an object with discount(t), a callable, or a
    pair (times, discount factors) interpolated log-linearly (never extrapolated)."""
    times = np.asarray(times, "f8")
    if curve is None:
        return None
    if hasattr(curve, "discount"):
        return np.array([curve.discount(float(t)) for t in times])
    if callable(curve):
        return np.array([curve(float(t)) for t in times])
    ts, dfs = (np.asarray(x, "f8") for x in curve)
    if times.size and (times.min() < ts.min() - 1e-12 or times.max() > ts.max() + 1e-12):
        raise ValueError(f"the curve's discount factors cover times {ts.min():g} to "
                         f"{ts.max():g}, not {times.min():g} to {times.max():g}")
    out: np.ndarray = np.exp(np.interp(times, ts, np.log(dfs)))
    return out


def _on_grid(values: Any, points: int) -> np.ndarray | None:
    if values is None:
        return None
    a = np.array([np.nan if v is None else v for v in values], "f8")
    return a if a.size == points else None


def model_records(stored: Mapping[str, Any], points: int) -> dict[str, ModelRecord]:
    """The generator's record of each model, by upper-cased name ({} for files of runs that
    stored none)."""
    generator = stored.get("generator")
    out: dict[str, ModelRecord] = {}
    if not isinstance(generator, dict):
        return out
    for name, r in (generator.get("models") or {}).items():
        if not isinstance(r, dict):
            continue
        out[name.strip().upper()] = ModelRecord(
            name, str(r.get("type", "")), _on_grid(r.get("discount"), points),
            _on_grid(r.get("dividend"), points), dict(r.get("links") or {}),
            dict(r.get("curveErrors") or {}))
    return out


def calculation_links(stored: Mapping[str, Any]) -> dict[str, dict[str, str]]:
    """The links of the calculations that have some, by upper-cased name."""
    generator = stored.get("generator")
    if not isinstance(generator, dict):
        return {}
    return {name.strip().upper(): dict(r.get("links") or {})
            for name, r in (generator.get("calculations") or {}).items()
            if isinstance(r, dict)}


class Planner:
    """Decides the lines and the skipped checks of one file."""

    def __init__(self, f: ScenarioFile, curve: CurveLike = None,
                 deflator: str | None = None, prices: list[str] | None = None,
                 bonds: Mapping[str, float] | None = None,
                 dividends: Mapping[str, Any] | None = None) -> None:
        self.f = f
        self.times = f.times
        self.lines: list[Line] = []
        self.skips: list[Skip] = []
        stored = f.input_json()
        self.records = model_records(stored, f.n_points)
        self.calc_links = calculation_links(stored)
        self.caller_curve = None
        if isinstance(stored.get("curve"), dict) and "times" in stored["curve"]:
            self.caller_curve = (stored["curve"]["times"], stored["curve"]["discounts"])
        self.user_curve = curve
        self.user_dividends = {f.column(n).index: q for n, q in (dividends or {}).items()}
        caller_dividends = stored.get("dividends")
        self.caller_dividends: dict[int, Any] = {}
        for n, q in (caller_dividends if isinstance(caller_dividends, dict) else {}).items():
            c = f.find(n)
            if c is not None:
                self.caller_dividends[c.index] = q
        self.given_deflator = self._given_deflator(deflator)
        self.price_cols = [f.column(p) for p in prices] if prices is not None else \
            [c for c in f.columns if c.is_price]
        self.bond_cols = [(f.column(b), float(T)) for b, T in (bonds or {}).items()]
        self.deflators = [c for c in f.columns if c.is_deflator]
        self._by_model = self._deflators_by_model()

    # --- the pieces ---------------------------------------------------------------------

    def _given_deflator(self, name: str | None) -> Column | None:
        if name is None:
            return None
        c = self.f.column(name)
        if not c.is_deflator:
            names = [d.name for d in self.f.columns if d.is_deflator]
            raise ValidationInputError(
                "deflator {} is not a discount-factor column: it is {}\navailable - {}".format(
                    c.name, c.describe(), ", ".join(names) if names else "none in this file"))
        return c

    def rate_model_of(self, d: Column) -> str | None:
        """The rate model a deflator column belongs to (stored link, else its source)."""
        linked = self.calc_links.get(d.name.strip().upper(), {}).get("rateModel")
        if linked:
            return linked
        source = self.f.find(d.source) if d.source else None
        return source.name if source is not None and source.is_model else None

    def _deflators_by_model(self) -> dict[str, list[Column]]:
        out: dict[str, list[Column]] = {}
        for d in self.deflators:
            m = self.rate_model_of(d)
            if m is not None:
                out.setdefault(m.strip().upper(), []).append(d)
        for cols in out.values():
            cols.sort(key=lambda c: (c.model_type.upper() != "DEFLATORCALC", c.index))
        return out

    def deflator_of(self, model: str) -> Column | None:
        if self.given_deflator is not None:
            return self.given_deflator
        cols = self._by_model.get(model.strip().upper())
        return cols[0] if cols else None

    def record(self, name: str) -> ModelRecord | None:
        return self.records.get(name.strip().upper())

    def links(self, c: Column) -> dict[str, str]:
        r = self.record(c.name)
        return r.links if r is not None else {}

    def _curve_of(self, model: str) -> tuple[np.ndarray | None, str]:
        """P(0, t) on the grid of a model's curve, with the reason when there is none."""
        r = self.record(model)
        if r is None:
            return None, f"the file stores no record of model {model}"
        if r.discount is None:
            why = r.curve_errors.get("discount")
            if why:
                return None, f"the curve of model {model} could not be read in the run: {why}"
            return None, f"model {model} has no curve"
        return r.discount, ""

    def dividend(self, c: Column) -> tuple[np.ndarray, str]:
        """Q_div(0, t) on the grid of a price column, with where it comes from."""
        T = self.times
        if c.index in self.user_dividends:
            q = self.user_dividends[c.index]
            return self._yield_curve(q), "dividends given"
        r = self.record(c.name)
        if r is not None and r.dividend is not None:
            return r.dividend, ""
        if c.index in self.caller_dividends:
            return self._yield_curve(self.caller_dividends[c.index]), "stored \"dividends\""
        return np.ones(T.size), "no dividend curve known: none assumed"

    def _yield_curve(self, q: Any) -> np.ndarray:
        if isinstance(q, numbers.Real):
            return np.exp(-float(q) * self.times)
        out = curve_discounts(q, self.times)
        assert out is not None
        return out

    def _matching_rate_model(self, c: Column) -> str | None:
        """The rate model whose stored curve is this price's discount curve, if one has a
        deflator."""
        r = self.record(c.name)
        if r is None or r.discount is None:
            return None
        for key in self._by_model:
            m = self.records.get(key)
            if m is not None and m.discount is not None and \
                    np.allclose(m.discount, r.discount, rtol=0.0, atol=1e-12):
                return m.name
        return None

    def _fx_of_foreign(self) -> dict[str, tuple[Column, str]]:
        """Foreign rate model (upper-cased) -> (exchange-rate column, domestic rate model)."""
        out: dict[str, tuple[Column, str]] = {}
        for c in self.f.columns:
            if not c.is_fx:
                continue
            links = self.links(c)
            if links.get("foreignRateModel") and links.get("domesticRateModel"):
                out[links["foreignRateModel"].strip().upper()] = (c, links["domesticRateModel"])
        return out

    # --- the plan -----------------------------------------------------------------------

    def plan(self) -> tuple[list[Line], list[Skip]]:
        foreign = self._fx_of_foreign()
        self._zero_coupon_lines(foreign)
        for c in self.price_cols:
            if c.is_fx and (self.links(c).get("domesticRateModel") or
                            self.links(c).get("foreignRateModel")):
                self._fx_lines(c)
            else:
                self._price_line(c, foreign)
        self._bond_lines()
        return self.lines, self.skips

    def _zero_coupon_lines(self, foreign: dict[str, tuple[Column, str]]) -> None:
        first = self.given_deflator or (self.deflators[0] if self.deflators else None)
        for d in self.deflators:
            model = self.rate_model_of(d)
            primary = self.given_deflator if self.given_deflator is not None else (
                self.deflator_of(model) if model is not None else None) or d
            if primary is not d:
                self.skips.append(Skip("zcb", d.name, (
                    f"deflator {primary.name} was named" if self.given_deflator is not None
                    else f"another discount-factor column of {model} (tested: "
                    f"{primary.name}); name it as the deflator to test it")))
                continue
            if model is not None and model.strip().upper() in foreign:
                fx, domestic = foreign[model.strip().upper()]
                self.skips.append(Skip("zcb", d.name, (
                    f"{model} is simulated under the measure of {domestic}, the domestic "
                    f"model of {fx.name}: its bonds are checked in domestic terms (fx-bond "
                    f"{fx.name})")))
                continue
            if self.user_curve is not None and d is first:
                expected = curve_discounts(self.user_curve, self.times)
                source = "curve given"
            else:
                expected, why = self._curve_of(model) if model is not None else \
                    (None, f"{d.name} belongs to no model of the file")
                source = f"curve of {model} (stored)"
                if expected is None and self.caller_curve is not None:
                    expected, source = curve_discounts(self.caller_curve, self.times), \
                        "stored \"curve\""
                if expected is None:
                    self.skips.append(Skip("zcb", d.name, why + "; pass curve= (--curve)"))
                    continue
            assert expected is not None
            self.lines.append(Line("zcb", d.name, [(d.index, 1)], expected, source))

    def _price_line(self, c: Column, foreign: dict[str, tuple[Column, str]]) -> None:
        q, qnote = self.dividend(c)
        note = "; " + qnote if qnote else ""
        rate = self.links(c).get("rateModel") or self.links(c).get("domesticRateModel")
        if rate:
            d = self.deflator_of(rate)
            if d is None:
                self.skips.append(Skip("martingale", c.name, (
                    f"{c.name} drifts on rate model {rate}, which has no deflator column in "
                    f"the file (add a deflator or discount-factor calculation of {rate})")))
                return
            if rate.strip().upper() in foreign and self.given_deflator is None:
                fx, domestic = foreign[rate.strip().upper()]
                dd = self.deflator_of(domestic)
                if dd is None:
                    self.skips.append(Skip("martingale", c.name, (
                        f"{c.name} drifts on the foreign model {rate}; the domestic model "
                        f"{domestic} has no deflator column")))
                    return
                self.lines.append(Line(
                    "martingale", c.name, [(dd.index, 1), (fx.index, 1), (c.index, 1)], q,
                    f"in domestic terms: deflator {dd.name} of {domestic} x {fx.name} "
                    f"(stored links){note}", normalise=[fx.index, c.index]))
                return
            how = f"deflator {d.name} named" if self.given_deflator is not None else \
                f"deflator {d.name} of rate model {rate} (stored link)"
            self.lines.append(Line("martingale", c.name, [(d.index, 1), (c.index, 1)], q,
                                   how + note, normalise=[c.index]))
            return
        if self.given_deflator is not None:
            self.lines.append(Line("martingale", c.name, [(self.given_deflator.index, 1),
                                                          (c.index, 1)], q,
                                   f"deflator {self.given_deflator.name} named{note}",
                                   normalise=[c.index]))
            return
        same = self._matching_rate_model(c)
        if same is not None:
            d = self.deflator_of(same)
            assert d is not None
            self.lines.append(Line("martingale", c.name, [(d.index, 1), (c.index, 1)], q,
                                   f"deflator {d.name} of {same}, on the same curve "
                                   f"(no link stored){note}", normalise=[c.index]))
            return
        if self.deflators:
            d = self.deflators[0]
            self.lines.append(Line("martingale", c.name, [(d.index, 1), (c.index, 1)], q,
                                   f"first deflator column {d.name} (no link stored){note}",
                                   normalise=[c.index]))
            return
        r = self.record(c.name)
        own = r.discount if r is not None else None
        if own is None and self.user_curve is not None:
            own = curve_discounts(self.user_curve, self.times)
        if own is None:
            self.skips.append(Skip("martingale", c.name, (
                f"no deflator column in the file and no curve of {c.name} stored; pass curve= "
                "(--curve)")))
            return
        self.lines.append(Line("martingale", c.name, [(c.index, 1)], q,
                               "its own discount curve (deterministic rates, no deflator "
                               f"column){note}", normalise=[c.index], weight=own))

    def _fx_lines(self, x: Column) -> None:
        links = self.links(x)
        domestic, foreign_model = links.get("domesticRateModel"), links.get("foreignRateModel")
        dd = self.deflator_of(domestic) if domestic else None
        if dd is None:
            reason = f"the domestic rate model {domestic} of {x.name} has no deflator column" \
                if domestic else f"{x.name} has no domestic rate model to deflate with"
            self.skips.append(Skip("fx-bond", x.name, reason))
            return
        if foreign_model:
            pf, _ = self._curve_of(foreign_model)
            source = f"curve of {foreign_model}"
        else:
            pf = None
        if pf is None:
            pf, qnote = self.dividend(x)
            source = f"foreign curve of {x.name}" + ("; " + qnote if qnote else "")
        self.lines.append(Line("fx-bond", x.name, [(dd.index, 1), (x.index, 1)], pf,
                               f"foreign bond in domestic terms: deflator {dd.name} of "
                               f"{domestic}, {source}", normalise=[x.index]))
        if not foreign_model:
            return
        df = self.deflator_of(foreign_model) if self.given_deflator is None else None
        if df is None:
            self.skips.append(Skip("fx-account", x.name, (
                f"the foreign rate model {foreign_model} has no deflator column")))
            return
        self.lines.append(Line("fx-account", x.name, [(dd.index, 1), (x.index, 1),
                                                      (df.index, -1)],
                               np.ones(self.times.size),
                               f"foreign bank account in domestic terms: {dd.name} x "
                               f"{x.name} / {df.name}", normalise=[x.index]))

    def _bond_lines(self) -> None:
        for b, maturity in self.bond_cols:
            model = self.f.find(b.source) if b.source else None
            d = self.given_deflator or (self.deflator_of(model.name) if model is not None
                                        and model.is_model else None) or \
                (self.deflators[0] if self.deflators else None)
            if d is None:
                self.skips.append(Skip("zcb-bond", b.name, "no deflator column in the file"))
                continue
            curve: CurveLike | None = self.user_curve if self.user_curve is not None \
                else self.caller_curve
            source = "curve given" if self.user_curve is not None else "stored \"curve\""
            if curve is None and model is not None:
                r = self.record(model.name)
                if r is not None and r.discount is not None:
                    curve, source = (self.times, r.discount), f"curve of {model.name} (stored)"
            if curve is None:
                self.skips.append(Skip("zcb-bond", b.name, (
                    f"no curve known to price P(0, t + {maturity:g}); pass curve= (--curve)")))
                continue
            try:
                expected = curve_discounts(curve, self.times + maturity)
            except ValueError as e:
                self.skips.append(Skip("zcb-bond", b.name, f"{e}; pass curve= (--curve) covering "
                                       f"t + {maturity:g}"))
                continue
            assert expected is not None
            self.lines.append(Line("zcb-bond", b.name, [(b.index, 1), (d.index, 1)], expected,
                                   f"deflator {d.name}, {source}", skip_first=False))
