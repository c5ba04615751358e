"""The random sequence generators, the scenario generators and the result file read as numpy,
xarray and pandas data."""

from __future__ import annotations

import os
from collections.abc import Callable, Sequence
from typing import TYPE_CHECKING, Any

import numpy as np
import numpy.typing as npt

from kestrova import (
    IEvolverBase,
    IRsgWrapper,
    Matrix,
    _kestrova,
    core_ProcessValue,
    core_ScenarioResult,
    core_TimeGrid,
)
from kestrova._extend import method
from kestrova.conversions import EPOCH_SERIAL

if TYPE_CHECKING:
    import pandas
    import xarray

@method(IRsgWrapper, name="__repr__")
def _rsg_repr(self: IRsgWrapper) -> str:
    return (
        f"<{type(self).__name__} {self.type()} dimension={self.dimension():d} "
        f"sampleNum={self.sampleNum():d}>"
    )


# The generator classes are IRsgWrapper and IEvolverBase objects built by the module's
# factories: each class adopts the object its builder returns (the builders carry the
# constructors' wrapper names, which the argument errors quote).


class core_Rsg(IRsgWrapper):
    """A random sequence generator.

    core_Rsg(sampleNum, dimension, seed=0, skip=0, isMomentMatching=False, randomType="sobol",
    subType=None, randomTransformType="invnormal"): sampleNum (more than 10) sequences of
    dimension numbers (a run needs the models' factors times the grid's steps); randomType
    "pseudo", "sobol", "halton" or "faure" with its subType (None: "jaeckel" direction
    integers for Sobol, "mersennetwister" for pseudo); seed 0 draws one (seed() reports it);
    skip sequences are skipped first; randomTransformType "uniform" or "invnormal"."""

    def __init__(
        self,
        sampleNum: int,
        dimension: int,
        seed: int = 0,
        skip: int = 0,
        isMomentMatching: bool = False,
        randomType: str = "sobol",
        subType: str | None = None,
        randomTransformType: str = "invnormal",
    ) -> None:
        if subType is None:
            pseudo = randomType.strip().lower() in ("pseudo", "crude")
            subType = "mersennetwister" if pseudo else "jaeckel"
        self.this = _kestrova.new_core_Rsg(
            sampleNum,
            dimension,
            seed,
            skip,
            isMomentMatching,
            randomType,
            subType,
            randomTransformType,
        ).this

    def seed(self) -> int:
        """The seed of the sequences (the one drawn when 0 was given)."""
        return self._seed()

    def isMomentMatching(self) -> bool:
        """Whether each dimension's draws are matched to mean 0 and variance 1."""
        return self._isMomentMatching()


class core_RsgExternal(IRsgWrapper):
    """Sequences given by the caller: core_RsgExternal(sampleNum, dimension, arr2d), arr2d
    one list of dimension numbers per sample."""

    def __init__(self, sampleNum: int, dimension: int, arr2d: Sequence[Sequence[float]]) -> None:
        self.this = _kestrova.new_core_RsgExternal(sampleNum, dimension, arr2d).this


class core_RsgLatinHs(IRsgWrapper):
    """Latin-hypercube stratification of a uniform generator.

    core_RsgLatinHs(baseRsg, dimension, randomTransformType): dimension equal to the base's, or
    a whole multiple of it (one stratified block per base sequence); randomTransformType
    "Uniform" or "InvNormal"."""

    def __init__(self, baseRsg: IRsgWrapper, dimension: int, randomTransformType: str) -> None:
        self.this = _kestrova.new_core_RsgLatinHs(baseRsg, dimension, randomTransformType).this


@method(IEvolverBase, name="__repr__")
def _generator_repr(self: IEvolverBase) -> str:
    generated = ", generated " + self.timeStamp() if self.generated() else ""
    return f"<{type(self).__name__} {self.simulNum():d} sims{generated}>"


@method(IEvolverBase)
def generate(
    self: IEvolverBase,
    progress: Callable[[int, int], object] | bool | None = None,
    workers: int = 1,
) -> IEvolverBase | None:
    """Simulates every scenario and writes the result file.

    progress: None, a callable taking (scenarios done, scenarios in all), called at most
        about ten times a second and once at the end, or True for a tqdm progress bar.
    workers: number of processes; above 1 the scenarios are cut into ranges simulated by
        forked copies of this generator (kestrova.parallel), and the file is the same.
    Ctrl-C (SIGINT) stops the run, keeps the previous result file as it was and raises
    KeyboardInterrupt. With several workers, returns the generator (as parallel.generate)."""
    from kestrova import parallel

    if workers != 1:
        generator = self
        built: IEvolverBase = parallel.generate(
            lambda: generator, self._filename(), workers=workers, progress=progress
        )
        return built
    with parallel._progress(progress) as report:
        self._run(report)
    return None


class core_ScenarioGenerator(IEvolverBase):
    """A scenario generation over models only.

    core_ScenarioGenerator(models, corr, timeGrid, rsg, autoGenerate, filename,
    processMomentMatch): corr is the model-level correlation (a Matrix or list of lists);
    rsg's dimension must be (grid points - 1) * total factors; with autoGenerate the run
    happens at once; filename (str or os.PathLike) is the result file; processMomentMatch
    matches every model column's average to the model's analytic path."""

    def __init__(
        self,
        models: Sequence[core_ProcessValue],
        corr: Matrix | Sequence[Sequence[float]],
        timeGrid: core_TimeGrid,
        rsg: IRsgWrapper,
        autoGenerate: bool,
        filename: str | os.PathLike[str],
        processMomentMatch: bool,
    ) -> None:
        self.this = _kestrova.new_core_ScenarioGenerator(
            models, corr, timeGrid, rsg, autoGenerate, filename, processMomentMatch
        ).this


class core_ScenarioGenerator2(IEvolverBase):
    """A scenario generation over models and calculations.

    core_ScenarioGenerator2(models, calcs, corr, timeGrid, rsg, filename,
    processMomentMatch=False, hashCode="", json_input="{}"): as core_ScenarioGenerator with
    the calculations calcs (written after the models) and two texts kept in the file
    (hashCode, json_input); generate() runs it. Example: core_ScenarioGenerator2([hw], [spot],
    [[1.0]], grid, rsg, "hw.npz").generate(); kestrova.simulate does all of it in one call."""

    def __init__(
        self,
        models: Sequence[core_ProcessValue],
        calcs: Sequence[core_ProcessValue],
        corr: Matrix | Sequence[Sequence[float]],
        timeGrid: core_TimeGrid,
        rsg: IRsgWrapper,
        filename: str | os.PathLike[str],
        processMomentMatch: bool = False,
        hashCode: str = "",
        json_input: str = "{}",
    ) -> None:
        self.this = _kestrova.new_core_ScenarioGenerator2(
            models,
            calcs,
            corr,
            timeGrid,
            rsg,
            filename,
            processMomentMatch,
            hashCode,
            json_input,
        ).this


@method(core_ScenarioResult)
def pathsArray(self: core_ScenarioResult) -> npt.NDArray[np.float64]:
    """All paths as a read-only numpy array of shape (simulations, columns, grid
    points), mapped from the file the reader opened, not copied into memory. The
    values are not checked against their CRC-32 (call verify() for that)."""
    offset = self.dataOffset()
    if offset < 0:
        raise RuntimeError(f"result file {self.filename()} has no data entry")
    shape = (self.simulNum(), self.assetNum(), self.timegridNum())
    order: Any = "F" if self.dataFortranOrder() else "C"
    if 0 in shape:
        a = np.empty(shape, dtype="<f8", order=order)
        a.setflags(write=False)
        return a
    # Through the reader's descriptor: the name may point at another file by now.
    with os.fdopen(os.dup(self.fileDescriptor()), "rb") as f:
        return np.memmap(f, dtype="<f8", mode="r", offset=offset, shape=shape, order=order)


@method(core_ScenarioResult)
def columnNames(self: core_ScenarioResult) -> npt.NDArray[np.str_]:
    """Column names, models then calculations, as a numpy array of str."""
    return np.array(list(self.assetNames()), dtype=str)


@method(core_ScenarioResult)
def gridTimes(self: core_ScenarioResult) -> npt.NDArray[np.float64]:
    """Grid times as a float64 numpy array."""
    return np.array(self.timeGrid().times(), dtype="f8")


@method(core_ScenarioResult)
def gridDates(self: core_ScenarioResult) -> npt.NDArray[np.datetime64]:
    """Grid dates as a numpy datetime64[D] array."""
    days = [d.serialNumber() - EPOCH_SERIAL for d in self.timeGrid().dates()]
    return np.array(days, dtype="i8").astype("datetime64[D]")


@method(core_ScenarioResult)
def to_xarray(self: core_ScenarioResult) -> xarray.DataArray:
    """All paths as an xarray.DataArray with dims (scenario, column, date), labelled
    with the column names, the grid dates and (as a coordinate on date) the grid times.

    The data is the array of pathsArray(), mapped from the file: nothing is read until
    it is used. Needs the optional package xarray."""
    try:
        import xarray
    except ImportError as e:
        raise ImportError("to_xarray() needs xarray: pip install xarray") from e
    return xarray.DataArray(
        self.pathsArray(),
        dims=("scenario", "column", "date"),
        coords={
            "scenario": np.arange(self.simulNum()),
            "column": self.columnNames(),
            "date": self.gridDates(),
            "time": ("date", self.gridTimes()),
        },
        name=self.filename(),
    )


@method(core_ScenarioResult)
def to_pandas(self: core_ScenarioResult, column: str | int) -> pandas.DataFrame:
    """The paths of one column (a name, case-insensitive, or a column index) as a
    pandas.DataFrame: one row per scenario, one column per grid date. Needs the
    optional package pandas."""
    try:
        import pandas
    except ImportError as e:
        raise ImportError("to_pandas() needs pandas: pip install pandas") from e
    names = list(self.columnNames())
    if isinstance(column, str):
        upper = [n.upper() for n in names]
        if column.upper() not in upper:
            raise KeyError(
                "no column %r in %s; columns: %s" % (column, self.filename(), ", ".join(names))
            )
        index = upper.index(column.upper())
    else:
        index = int(column)
        if not 0 <= index < len(names):
            raise IndexError("column %d out of range (%d columns)" % (index, len(names)))
    frame = pandas.DataFrame(
        np.array(self.pathsArray()[:, index, :]),
        columns=pandas.DatetimeIndex(self.gridDates(), name="date"),
    )
    frame.index.name = "scenario"
    frame.columns.name = names[index]
    return frame


@method(core_ScenarioResult, name="__repr__")
def _result_repr(self: core_ScenarioResult) -> str:
    return "<core_ScenarioResult %r %d sims \u00d7 %d cols \u00d7 %d points>" % (
        self.filename(),
        self.simulNum(),
        self.assetNum(),
        self.timegridNum(),
    )
