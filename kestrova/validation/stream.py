"""Streaming access to a scenario result file: its columns, their roles, and the paths in
blocks of scenarios mapped from the file one block at a time, so that memory stays bounded
whatever the number of scenarios."""
from __future__ import annotations

import json
import os
import zipfile
from collections.abc import Iterator
from typing import Any

import numpy as np

#: model types whose columns are traded prices (equity, FX): martingales once deflated
PRICE_MODEL_TYPES = ("GBM", "GBMCONST", "HESTON", "GK")
#: output types of the columns that hold discount factors along the paths
DEFLATOR_OUTPUT_TYPES = ("DISCOUNTFACTOR", "DEFLATOR")
#: model types of the calculations that are deflators whatever their output type
DEFLATOR_MODEL_TYPES = ("DEFLATORCALC",)


class ValidationInputError(ValueError):
    """A mistake in what the validation was given (file, column names, options): reported as
    one line by the command, never as a failed check."""


class Column:
    """One column of the file: name, the model type behind it, its output type ("model" for a
    model column) and its source."""

    def __init__(self, index: int, name: str, model_type: str, output_type: str,
                 source: str) -> None:
        self.index, self.name = index, name
        self.model_type, self.output_type, self.source = model_type, output_type, source

    @property
    def is_model(self) -> bool:
        return self.output_type.lower() == "model"

    @property
    def is_price(self) -> bool:
        return self.is_model and self.model_type.upper() in PRICE_MODEL_TYPES

    @property
    def is_fx(self) -> bool:
        return self.is_model and self.model_type.upper() == "GK"

    @property
    def is_deflator(self) -> bool:
        return (self.output_type.upper() in DEFLATOR_OUTPUT_TYPES or
                (not self.is_model and self.model_type.upper() in DEFLATOR_MODEL_TYPES))

    def describe(self) -> str:
        """Its kind in words, for messages."""
        if self.is_model:
            return f"the path of a {self.model_type} model"
        return "a {} calculation on {}".format(self.output_type, self.source or "nothing")

    def __repr__(self) -> str:
        return f"Column({self.name!r}, {self.model_type}, {self.output_type})"


class ScenarioFile:
    """A result file read block by block: `blocks()` yields arrays of shape
    (scenarios in the block, columns, grid points), each mapped from the file and released
    before the next is mapped."""

    def __init__(self, path: str | os.PathLike[str], block_bytes: int = 32 << 20) -> None:
        import kestrova
        self.path = os.fspath(path)
        if not os.path.isfile(self.path):
            raise ValidationInputError(f"no result file {self.path}")
        try:
            self._reader = kestrova.core_ScenarioResult(self.path)
        except RuntimeError as e:
            raise ValidationInputError(f"{self.path} is not a readable result file: {e}") from e
        r = self._reader
        self.simulations, self.n_columns = r.simulNum(), r.assetNum()
        self.n_points = r.timegridNum()
        self.times = np.asarray(r.gridTimes(), dtype="f8")
        self.dates = r.gridDates()
        names = list(r.assetNames())
        self.columns = [Column(k, names[k], r.modelType(k), r.outputType(k),
                               r.getSourceName(names[k])) for k in range(self.n_columns)]
        self._offset = r.dataOffset()
        self._fortran = r.dataFortranOrder()
        #: the checks run_checks could not make on this file, with the reasons
        self.skipped: list[Any] = []
        per_scenario = 8 * self.n_columns * self.n_points
        self.block = max(1, min(self.simulations, block_bytes // max(per_scenario, 1)))

    def find(self, name: str) -> Column | None:
        """The column of that name (trimmed, upper-cased comparison), None if there is none."""
        key = name.strip().upper()
        for c in self.columns:
            if c.name.strip().upper() == key:
                return c
        return None

    def column(self, name: str) -> Column:
        """The column of that name (trimmed, upper-cased comparison); an unknown name fails
        naming the columns there are."""
        c = self.find(name)
        if c is None:
            raise ValidationInputError("no column {!r} in {}\navailable - {}".format(
                name, self.path, ", ".join(c.name for c in self.columns)))
        return c

    def stored_text(self) -> str:
        """The JSON text stored with the results, as it is ("" when absent)."""
        try:
            with zipfile.ZipFile(self.path) as z:
                raw = np.load(z.open("input_json.npy"), allow_pickle=False)
        except (KeyError, ValueError, OSError):
            return ""
        return bytes(raw["contents"][0]).decode("utf-8", "replace").strip()

    def input_json(self) -> dict[str, Any]:
        """The JSON object stored with the results: the caller's members and, from runs of
        this version on, the generator's record under "generator" ({} when there is none).
        A text that is not a JSON object (only files of older runs can hold one) fails with
        ValidationInputError."""
        text = self.stored_text()
        if not text:
            return {}
        try:
            value = json.loads(text)
        except json.JSONDecodeError as e:
            raise ValidationInputError(
                f"the JSON stored in {self.path} is not valid JSON ({e})") from e
        if not isinstance(value, dict):
            raise ValidationInputError(f"the JSON stored in {self.path} is not a JSON object")
        return value

    def first_values(self, columns: list[int]) -> dict[int, float]:
        """The first grid point of the first scenario of each column."""
        for _, block in self.blocks(block=1):
            return {c: float(block[0, c, 0]) for c in columns}
        return {}

    def blocks(self, block: int | None = None) -> Iterator[tuple[int, np.ndarray]]:
        """Yields (first scenario, array of shape (n, columns, points)) over all scenarios."""
        block = block or self.block
        S, C, T = self.simulations, self.n_columns, self.n_points
        if S == 0:
            return
        if self._fortran:
            # scenarios vary fastest: a block of scenarios is not contiguous, a whole grid
            # point is; map point by point and hand out the scenario blocks of each
            full = np.memmap(self.path, dtype="<f8", mode="r", offset=self._offset,
                             shape=(S, C, T), order="F")
            for s in range(0, S, block):
                yield s, np.array(full[s:s + block])
            del full
            return
        for s in range(0, S, block):
            n = min(block, S - s)
            part = np.memmap(self.path, dtype="<f8", mode="r",
                             offset=self._offset + 8 * s * C * T, shape=(n, C, T))
            yield s, part
            del part
