"""Market-consistency checks of a scenario set, each with its Monte Carlo error band.

Every check compares, grid point by grid point, a Monte Carlo mean with the value it must
have: `value`, `expected`, the standard error of the mean, the z-score
(value - expected) / standard error, and a verdict at the chosen level. Standard errors are
those of independent draws; for low-discrepancy (Sobol) sets they are conservative. A line of
many points passes when its largest |z| stays within the two-sided quantile at the level
divided by the number of points (Bonferroni), so that a sound file fails a line with
probability about `level`."""
from __future__ import annotations

import math
import os
from collections.abc import Iterator, Mapping
from typing import Any

import numpy as np
from numpy.typing import ArrayLike

from .pairing import CurveLike, Planner
from .stream import ScenarioFile


def _normal_quantile(p: float) -> float:
    # Acklam's rational approximation refined by one Newton step: about 1e-15 relative
    a = (-3.969683028665376e+01, 2.209460984245205e+02, -2.759285104469687e+02,
         1.383577518672690e+02, -3.066479806614716e+01, 2.506628277459239e+00)
    b = (-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
         6.680131188771972e+01, -1.328068155288572e+01)
    c = (-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
         -2.549732539343734e+00, 4.374664141464968e+00, 2.938163982698783e+00)
    d = (7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
         3.754408661907416e+00)
    if p < 0.02425:
        q = math.sqrt(-2 * math.log(p))
        x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) / \
            ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1)
    elif p > 1 - 0.02425:
        return -_normal_quantile(1 - p)
    else:
        q = p - 0.5
        r = q * q
        x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q / \
            (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1)
    e = 0.5 * math.erfc(-x / math.sqrt(2)) - p
    return x - e * math.sqrt(2 * math.pi) * math.exp(x * x / 2)


def critical_z(level: float, points: int = 1) -> float:
    """The two-sided |z| bound at `level` for the largest of `points` z-scores."""
    return _normal_quantile(1 - level / (2 * max(points, 1)))


class CheckResult:
    """One check line: per grid point the Monte Carlo value, the expected value, the standard
    error and the z-score; `passed` per point at `level`, `line_passed` for the whole line."""

    def __init__(self, kind: str, column: str, times: ArrayLike, dates: np.ndarray | None,
                 value: ArrayLike, expected: ArrayLike, stderr: ArrayLike, level: float,
                 skip_first: bool) -> None:
        self.kind, self.column, self.level = kind, column, level
        #: what the line averages against what, in words (set by run_checks)
        self.pairing = ""
        self.times, self.dates = np.asarray(times), dates
        self.value, self.expected = np.asarray(value, "f8"), np.asarray(expected, "f8")
        self.stderr = np.asarray(stderr, "f8")
        diff = self.value - self.expected
        with np.errstate(divide="ignore", invalid="ignore"):
            z = np.where(self.stderr > 0, diff / self.stderr,
                         np.where(np.abs(diff) <= 1e-12 * np.maximum(1, np.abs(self.expected)),
                                  0.0, np.inf))
        # the first point is the known start (deterministic): it is shown, not tested
        self.tested = np.ones(len(z), bool)
        if skip_first and len(z):
            self.tested[0] = False
            z[0] = 0.0
        self.z = z
        self.passed = np.abs(z) <= critical_z(level)
        self.bound = critical_z(level, int(self.tested.sum()))

    @property
    def max_abs_z(self) -> float:
        return float(np.max(np.abs(self.z[self.tested]))) if self.tested.any() else 0.0

    @property
    def line_passed(self) -> bool:
        return self.max_abs_z <= self.bound

    def rows(self) -> Iterator[tuple[str, float, float, float, float, float, bool]]:
        """(date, time, value, expected, stderr, z, passed) per tested point."""
        for i in np.nonzero(self.tested)[0]:
            yield (str(self.dates[i]) if self.dates is not None else "", float(self.times[i]),
                   float(self.value[i]), float(self.expected[i]), float(self.stderr[i]),
                   float(self.z[i]), bool(self.passed[i]))

    def __repr__(self) -> str:
        return "CheckResult({} {}: max |z| {:.2f}, bound {:.2f}, {})".format(
            self.kind, self.column, self.max_abs_z, self.bound,
            "pass" if self.line_passed else "FAIL")


class Moments:
    """Sums and sums of squares per grid point of quantities formed from the columns of each
    block; fed by `Accumulator.run` in one pass over the file."""

    def __init__(self, points: int) -> None:
        self.n = 0
        self.sum = np.zeros(points)
        self.sumsq = np.zeros(points)

    def add(self, values: np.ndarray) -> None:
        self.n += values.shape[0]
        self.sum += values.sum(axis=0)
        self.sumsq += np.einsum("ij,ij->j", values, values)

    def mean(self) -> np.ndarray:
        return self.sum / max(self.n, 1)

    def stderr(self) -> np.ndarray:
        if self.n < 2:
            return np.zeros_like(self.sum)
        m = self.mean()
        var = np.maximum(self.sumsq / self.n - m * m, 0.0) * self.n / (self.n - 1)
        out: np.ndarray = np.sqrt(var / self.n)
        return out


def run_checks(path: str | os.PathLike[str], curve: CurveLike = None,
               deflator: str | None = None, prices: list[str] | None = None,
               bonds: Mapping[str, float] | None = None, level: float = 0.01,
               fan_columns: list[str] | None = None, bins: int = 1000,
               dividends: Mapping[str, Any] | None = None,
               ) -> tuple[ScenarioFile, list[CheckResult], dict[str, Any]]:
    """All checks on one result file in two streaming passes (moments, then the histograms of
    the fan charts). What each check averages comes from the record the generator stores in
    the file (see kestrova.validation.pairing): nothing needs to be given for a file of this
    version. The arguments override it: `deflator` a discount-factor column used for every
    line; `prices` the columns to test as martingales (default: every equity/FX model
    column); `bonds` {column: residual maturity in years} of zero-coupon bond columns;
    `curve` the initial curve of the deflator (object with discount(t), callable, or
    (times, discounts)); `dividends` {column: yield curve or continuous rate}. Unknown
    column names and a deflator that is not a discount-factor column fail with
    ValidationInputError. Returns (file, results, fans): the CheckResult list (each with its
    `pairing`; the checks not made are in `file.skipped`, a list of Skip) and {column:
    (percent levels, quantiles per level and point)}."""
    f = ScenarioFile(path)
    lines, skips = Planner(f, curve=curve, deflator=deflator, prices=prices, bonds=bonds,
                           dividends=dividends).plan()
    f.skipped = skips
    fan_cols = [f.column(c).index for c in fan_columns] if fan_columns is not None else \
        list(range(f.n_columns))
    T = f.n_points
    moments = [Moments(T) for _ in lines]
    lo = np.full((f.n_columns, T), np.inf)
    hi = np.full((f.n_columns, T), -np.inf)
    for _, block in f.blocks():
        for line, m in zip(lines, moments):
            x: np.ndarray | None = None
            for c, power in line.factors:
                v = np.asarray(block[:, c, :])
                if power < 0:
                    v = 1.0 / v
                x = v if x is None else x * v
            assert x is not None
            if line.weight is not None:
                x = x * line.weight
            m.add(x)
        lo = np.minimum(lo, np.nanmin(block, axis=0))
        hi = np.maximum(hi, np.nanmax(block, axis=0))

    # second pass: histograms per column and point for the fan charts' percentiles
    levels = np.array([1, 5, 25, 50, 75, 95, 99], "f8")
    width = np.where(hi > lo, (hi - lo) / bins, 1.0)
    counts = np.zeros((len(fan_cols), T, bins), np.int64)
    for _, block in f.blocks():
        for j, c in enumerate(fan_cols):
            x = np.asarray(block[:, c, :])
            k = np.clip(((x - lo[c]) / width[c]).astype(np.int64), 0, bins - 1)
            flat = (np.arange(T) * bins + k).ravel()
            counts[j] += np.bincount(flat, minlength=T * bins).reshape(T, bins)
    fans = {}
    for j, c in enumerate(fan_cols):
        cum = np.cumsum(counts[j], axis=1)
        q = np.empty((len(levels), T))
        for i in range(T):
            total = cum[i, -1]
            for li, p in enumerate(levels):
                target = p / 100 * total
                b = int(np.searchsorted(cum[i], target))
                b = min(b, bins - 1)
                before = cum[i, b - 1] if b > 0 else 0
                inside = counts[j, i, b]
                frac = (target - before) / inside if inside > 0 else 0.5
                q[li, i] = lo[c, i] + (b + frac) * width[c, i] if hi[c, i] > lo[c, i] else lo[c, i]
        fans[f.columns[c].name] = (levels, q)

    results = []
    start = f.first_values(sorted({c for line in lines for c in line.normalise}))
    for line, m in zip(lines, moments):
        scale = 1.0
        for c in line.normalise:
            scale *= start[c]
        r = CheckResult(line.kind, line.column, f.times, f.dates, m.mean() / scale,
                        line.expected, m.stderr() / abs(scale), level,
                        skip_first=line.skip_first)
        r.pairing = line.pairing
        results.append(r)
    return f, results, fans


def expectation_check(kind: str, column: str, samples: ArrayLike, deflator: ArrayLike,
                      expected: ArrayLike, level: float = 0.01, times: ArrayLike | None = None,
                      dates: np.ndarray | None = None) -> CheckResult:
    """A generic deflated-payoff check, e.g. a swaption: mean(samples * deflator) against the
    model price. samples and deflator: arrays of shape (scenarios,) or (scenarios, points)."""
    x = np.asarray(samples, "f8") * np.asarray(deflator, "f8")
    if x.ndim == 1:
        x = x[:, None]
    m = Moments(x.shape[1])
    m.add(x)
    times = np.zeros(x.shape[1]) if times is None else times
    return CheckResult(kind, column, times, dates, m.mean(), np.broadcast_to(expected, m.sum.shape),
                       m.stderr(), level, skip_first=False)
