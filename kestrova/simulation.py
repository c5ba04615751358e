"""A scenario run in one call: the random sequence generator sized from the models and the
grid, the generator assembled, the paths written and the file opened for reading.

    reader = kestrova.simulate([hw, kospi], grid, "run.npz", 10_000, calcs=[spot],
                               correlation={("hw", "kospi"): 0.3}, seed=42)

is the long form

    factors = hw.factors() + kospi.factors()
    rsg = core_Rsg(10_000, factors * (len(grid) - 1), 42, 0, False, "sobol", "jaeckel",
                   "invnormal")
    core_ScenarioGenerator2([hw, kospi], [spot], [[1, .3], [.3, 1]], grid, rsg, "run.npz",
                            False, "", "{}").generate()
    reader = core_ScenarioResult("run.npz")

and writes the same file, bit for bit.
"""
from __future__ import annotations

import os
from collections.abc import Callable, Mapping, Sequence
from typing import Any

import kestrova as _k

__all__ = ["CorrelationError", "correlation_matrix", "default_subtype", "random_generator",
           "simulate"]

#: the random sequence kinds and the sub-type each takes when none is named
_DEFAULT_SUBTYPES = {"sobol": "jaeckel", "pseudo": "mersennetwister", "halton": "jaeckel",
                     "faure": "jaeckel"}

Correlation = None | Sequence[Sequence[float]] | Mapping[Any, float]
Progress = None | bool | Callable[[int, int], Any]


def default_subtype(random: str) -> str:
    """The sub-type a random sequence kind takes by default: Sobol's direction integers
    "jaeckel", the pseudo-random engine "mersennetwister" (Halton and Faure take none)."""
    kind = random.strip().lower()
    if kind not in _DEFAULT_SUBTYPES:
        raise ValueError(f"unknown random type {random!r}; available - "
                         + ", ".join(_DEFAULT_SUBTYPES))
    return _DEFAULT_SUBTYPES[kind]


class CorrelationError(ValueError):
    """A correlation pair that names no model, or contradicts another pair."""

    def __init__(self, pair: Any, reason: str) -> None:
        super().__init__(f"correlation pair {pair!r}: {reason}")
        self.pair, self.reason = pair, reason


def _names(models: Sequence[Any]) -> list[str]:
    return [m.getName().strip().upper() for m in models]


def correlation_matrix(models: Sequence[Any], correlation: Correlation) -> list[list[float]]:
    """The model-level correlation matrix: identity for None; a matrix as given; a mapping of
    model-name pairs to correlations, either ("a", "b") tuples or "a,b" texts, missing pairs 0.
    Names compare trimmed and upper-cased, as the generator compares them."""
    n = len(models)
    if correlation is None:
        return [[1.0 if i == j else 0.0 for j in range(n)] for i in range(n)]
    if not isinstance(correlation, Mapping):
        return [[float(x) for x in row] for row in correlation]
    names = _names(models)
    matrix = [[1.0 if i == j else 0.0 for j in range(n)] for i in range(n)]
    seen: dict[tuple[int, int], float] = {}
    for pair, value in correlation.items():
        parts = pair.split(",") if isinstance(pair, str) else list(pair)
        if len(parts) != 2:
            raise CorrelationError(pair, "give two model names")
        idx = []
        for p in parts:
            name = str(p).strip().upper()
            if name not in names:
                known = ", ".join(m.getName() for m in models)
                raise CorrelationError(pair, f"no model {str(p).strip()!r} (models: {known})")
            idx.append(names.index(name))
        i, j = idx
        v = float(value)
        if i == j:
            if v != 1.0:
                raise CorrelationError(pair, "a model's correlation with itself is 1")
            continue
        key = (min(i, j), max(i, j))
        if key in seen and seen[key] != v:
            raise CorrelationError(pair, "given twice with different values")
        seen[key] = v
        matrix[i][j] = matrix[j][i] = v
    return matrix


def random_generator(models: Sequence[Any], grid: Any, scenarios: int, random: str = "sobol",
                     seed: int = 0, moment_matching: bool = False, subtype: str | None = None,
                     transform: str = "invnormal", skip: int = 0) -> Any:
    """The random sequence generator a run of these models on this grid needs: dimension the
    models' factors times the grid's steps."""
    dimension = sum(int(m.factors()) for m in models) * (len(grid) - 1)
    return _k.core_Rsg(int(scenarios), dimension, int(seed), int(skip), bool(moment_matching),
                       random, subtype or default_subtype(random), transform)


def simulate(models: Sequence[Any], grid: Any, path: str | os.PathLike[str], scenarios: int,
             calcs: Sequence[Any] = (),
             correlation: Sequence[Sequence[float]] | Mapping[Any, float] | None = None,
             random: Any = "sobol", seed: int = 0, moment_matching: bool = False,
             workers: int = 1, progress: bool | Callable[[int, int], Any] | None = None,
             json_input: str | None = None,
             hash_code: str = "") -> Any:
    """Simulates `scenarios` paths of the models (and the calculations `calcs`) on the grid
    into the result file `path` and returns its reader (core_ScenarioResult).

    correlation: None (independent models), a model-level matrix, or a mapping of model-name
    pairs to correlations ({("hw", "kospi"): 0.3} or {"hw,kospi": 0.3}; missing pairs 0).
    random: "sobol", "pseudo", "halton" or "faure" with its usual sub-type and the inverse
    normal transform, or a random sequence generator of your own (its dimension must be the
    models' factors times the grid's steps). seed 0 draws one (the file records it).
    moment_matching: every model column then averages exactly to its analytic path.
    workers: processes simulating scenario ranges (the same file; for a Dask cluster give
    kestrova.parallel.generate a function that builds the run). progress: a callable taking
    (done, total), or True for a tqdm bar. json_input and hash_code: texts kept in the
    file."""
    models = list(models)
    calcs = list(calcs)
    if isinstance(random, str):
        rsg = random_generator(models, grid, scenarios, random, seed, moment_matching)
    else:
        rsg = random
    matrix = correlation_matrix(models, correlation)
    target = os.fspath(path)
    gen = _k.core_ScenarioGenerator2(models, calcs, matrix, grid, rsg, target,
                                     bool(moment_matching), hash_code,
                                     "{}" if json_input is None else json_input)
    gen.generate(progress=progress, workers=workers)
    return _k.core_ScenarioResult(target)
