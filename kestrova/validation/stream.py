"""Streaming access to a scenario result file: its columns, their roles, and the paths in
blocks of scenarios mapped from the file one block at a time, so that memory stays bounded
whatever the number of scenarios."""
import json
import zipfile

import numpy as np

#: model types whose columns are traded prices (equity, FX): martingales once deflated
PRICE_MODEL_TYPES = ("GBM", "GBMCONST", "HESTON", "GK")


class Column:
    """One column of the file: name, the model type behind it, its output type ("model" for a
    model column) and its source."""

    def __init__(self, index, name, model_type, output_type, source):
        self.index, self.name = index, name
        self.model_type, self.output_type, self.source = model_type, output_type, source

    @property
    def is_model(self):
        return self.output_type.lower() == "model"

    @property
    def is_price(self):
        return self.is_model and self.model_type.upper() in PRICE_MODEL_TYPES

    @property
    def is_deflator(self):
        return self.output_type.lower() == "discountfactor"

    def __repr__(self):
        return "Column(%r, %s, %s)" % (self.name, self.model_type, self.output_type)


class ScenarioFile:
    """A result file read block by block: `blocks()` yields arrays of shape
    (scenarios in the block, columns, grid points), each mapped from the file and released
    before the next is mapped."""

    def __init__(self, path, block_bytes=32 << 20):
        import kestrova
        self.path = str(path)
        self._reader = kestrova.core_ScenarioResult(self.path)
        r = self._reader
        self.simulations, self.n_columns, self.n_points = r.simulNum(), r.assetNum(), r.timegridNum()
        self.times = np.asarray(r.gridTimes(), dtype="f8")
        self.dates = r.gridDates()
        self.columns = []
        for k, info in enumerate(r._genInfo()):
            no, name, model_type, output_type, source = (info.split(",") + [""] * 5)[:5]
            self.columns.append(Column(k, name, model_type, output_type, source))
        self._offset = r.dataOffset()
        self._fortran = r.dataFortranOrder()
        per_scenario = 8 * self.n_columns * self.n_points
        self.block = max(1, min(self.simulations, block_bytes // max(per_scenario, 1)))

    def column(self, name):
        """The column of that name (upper-cased comparison)."""
        for c in self.columns:
            if c.name.strip().upper() == name.strip().upper():
                return c
        raise KeyError("no column %r in %s (columns: %s)" % (
            name, self.path, ", ".join(c.name for c in self.columns)))

    def input_json(self):
        """The caller's JSON text stored with the results, parsed ({} when absent or empty)."""
        try:
            with zipfile.ZipFile(self.path) as z:
                raw = np.load(z.open("input_json.npy"), allow_pickle=False)
            text = bytes(raw["contents"][0]).decode("utf-8").strip()
        except (KeyError, ValueError, OSError):
            return {}
        return json.loads(text) if text else {}

    def blocks(self, block=None):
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
