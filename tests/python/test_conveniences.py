"""What a QuantLib-Python and numpy user expects of the module: conveniences, keyword
arguments, help, reprs, the stub file, text checks and labelled results."""
import ast
import datetime
import inspect
import os
import pathlib

import pytest

import kestrova as k
from support import flat_forward

TODAY = k.Date(15, 1, 2025)


class TestValueTypes:
    def test_dates(self):
        assert k.Date("2025-01-15") == TODAY
        assert k.Date(datetime.date(2025, 1, 15)) == TODAY
        assert k.Date(datetime.datetime(2025, 1, 15, 13, 30)) == TODAY
        assert TODAY.to_date() == datetime.date(2025, 1, 15)
        assert k.Date(TODAY) == TODAY and k.Date(TODAY) is not TODAY
        assert k.Date.todaysDate().to_date() == datetime.date.today()
        with pytest.raises(RuntimeError):
            k.Date("15/01/2025")

    def test_periods(self):
        assert k.Period("3M") == k.Period(3, k.Months)
        assert k.Period("1Y6M") == k.Period(18, k.Months)
        assert k.Period(k.Period("2Y")) == k.Period(2, k.Years)
        assert k.Period(k.Quarterly) == k.Period(3, k.Months)

    def test_only_iso_texts_are_taken_for_dates_in_arguments(self):
        assert k.core_TimeEqualGrid("2025-01-15", 1, 4).refDate() == k.Date(15, 1, 2025)
        with pytest.raises(ValueError, match='ISO text such as "2025-01-15"'):
            k.core_TimeEqualGrid("15/01/2025", 1, 4)

    @pytest.mark.parametrize("text, value", [("continuous", k.Continuous),
                                             ("Simple", k.Simple),
                                             ("compounded", k.Compounded)])
    def test_compounding_as_text(self, text, value):
        a = k.core_FlatForward(TODAY, 0.03, k.NullCalendar(), k.Actual365Fixed(),
                               k.ModifiedFollowing, text)
        b = k.core_FlatForward(TODAY, 0.03, k.NullCalendar(), k.Actual365Fixed(),
                               k.ModifiedFollowing, value)
        assert a.compounding() == value
        assert a.discount(3.0) == b.discount(3.0)

    def test_frequency_as_text(self):
        c = flat_forward(TODAY, 0.03)
        assert (c.zeroRate(2.0, k.Compounded, "semiannual").rate()
                == c.zeroRate(2.0, k.Compounded, k.Semiannual).rate())
        with pytest.raises(ValueError, match="available"):
            c.zeroRate(2.0, "no such compounding", k.Annual)


class TestKeywordsAndHelp:
    @pytest.mark.parametrize("make", [
        lambda **kw: k.core_TimeEqualGrid(**kw),
    ])
    def test_keywords_equal_positional(self, make):
        g = make(refDate=TODAY, maxYear=2, nPerYear=4)
        assert g.times() == k.core_TimeEqualGrid(TODAY, 2, 4).times()

    def test_keywords_on_overloaded_constructors(self):
        by_tenor = k.core_SpotRateCalc(name="s", pv=_hw(), maturityTenor=k.Period("3Y"),
                                       compounding=k.Continuous)
        by_time = k.core_SpotRateCalc("s", _hw(), maturity_t=3.0, compounding="continuous")
        assert by_tenor.getName() == by_time.getName() == "s"
        c = k.core_ZeroSpreadedTermStructure(yieldCurve=flat_forward(TODAY, 0.03), spread=0.01,
                                             frequency=k.NoFrequency)
        assert c.discount(1.0) == pytest.approx(flat_forward(TODAY, 0.04).discount(1.0), 1e-12)
        with pytest.raises(TypeError, match="forms are"):
            k.core_TimeEqualGrid(TODAY, maxYear=2, nPerMonth=4)

    def test_keywords_skip_defaults_named_in_cpp(self):
        # QuantLib::Compounded and QuantLib::Annual stand for the module's constants: an
        # argument after them may be given by keyword alone
        curve = flat_forward(TODAY, 0.03)
        by_keyword = k.core_ZeroSpreadedTermStructureExt(
            yieldCurve=curve, spread=0.01, useOwnExtrapolation=False, frequency=k.Semiannual)
        positional = k.core_ZeroSpreadedTermStructureExt(curve, 0.01, False, k.Compounded,
                                                         k.Semiannual)
        assert by_keyword.discount(2.0) == positional.discount(2.0)
        assert by_keyword.discount(2.0) != k.core_ZeroSpreadedTermStructureExt(
            curve, 0.01, False).discount(2.0)
        dated = [TODAY + 365, TODAY + 730]
        piecewise = k.core_PiecewiseZeroSpreadedTermStructureExt(
            yieldCurve=curve, spreads=[0.0, 0.01], dates=dated, useOwnExtrapolation=False,
            frequency=k.Semiannual)
        assert piecewise.discount(2.0) == k.core_PiecewiseZeroSpreadedTermStructureExt(
            curve, [0.0, 0.01], dated, False, k.Compounded, k.Semiannual).discount(2.0)

    @pytest.mark.parametrize("make", [
        lambda: k.core_DiscountFactorCalc(name="df", pv=_hw(), exact=True),
        lambda: k.core_Vasicek1FModel(name="v", r0=0.02, alpha=0.3, longterm=0.04, sigma=0.01),
        lambda: k.core_CIR1FModel(name="c", r0=0.02, meanRevertingSpeed=0.3, longTermRate=0.04,
                                  sigma=0.05),
        lambda: k.core_GTwoExtModel(name="g", fittingCurve=flat_forward(TODAY, 0.03),
                                    alpha1=0.1, sigma1=0.01, alpha2=0.2, sigma2=0.01,
                                    correlation=-0.5),
        lambda: k.core_BK1FModel(name="b", fittingCurve=flat_forward(TODAY, 0.03),
                                 alphaPara=k.core_DeterministicParameter([1.0], [0.1]),
                                 sigmaPara=k.core_DeterministicParameter([1.0], [0.2])),
    ], ids=["discount", "vasicek", "cir", "g2", "bk"])
    def test_keywords_on_every_model_and_calculation(self, make):
        assert make().getName() in ("df", "v", "c", "g", "b")

    def test_constructor_signatures_name_their_arguments(self):
        params = list(inspect.signature(k.core_TimeEqualGrid).parameters)
        assert params == ["refDate", "maxYear", "nPerYear"]
        params = list(inspect.signature(k.core_Rsg).parameters)
        assert params[:2] == ["sampleNum", "dimension"]

    def test_every_core_class_has_a_docstring(self):
        missing = [n for n in dir(k) if n.startswith("core_")
                   if not (getattr(k, n).__doc__ or "").strip()
                   or getattr(k, n).__doc__.startswith("Proxy of C++")]
        assert missing == []

    def test_methods_show_their_signatures(self):
        doc = k.core_ScenarioResult.multiPathTPosInterpolateDate.__doc__ if hasattr(
            k.core_ScenarioResult, "multiPathTPosInterpolateDate") else \
            k.core_ScenarioResult.refDate.__doc__
        assert "core_ScenarioResult self" in doc
        assert "Date" in k.YieldTermStructure.discount.__doc__

    def test_the_extension_carries_the_interpreters_abi_tag(self):
        import sysconfig

        import _kestrova
        assert _kestrova.__file__.endswith("_kestrova" + sysconfig.get_config_var("EXT_SUFFIX"))
        assert k._kestrova is _kestrova

    def test_stub_and_marker_ship_with_the_package(self):
        folder = pathlib.Path(k.__file__).parent
        assert (folder / "py.typed").exists()
        stub = (folder / "__init__.pyi").read_text()
        tree = ast.parse(stub)
        classes = {n.name for n in tree.body if isinstance(n, ast.ClassDef)}
        assert {"core_ScenarioResult", "core_TimeEqualGrid", "Date", "IEvolverBase"} <= classes
        assert "def to_xarray(self" in stub


def _hw():
    return k.core_HullWhite1FModel("hw1f", flat_forward(TODAY, 0.03),
                                   k.core_DeterministicParameter([1.0], [0.05]),
                                   k.core_DeterministicParameter([1.0], [0.01]))


class TestReprs:
    def test_models_generators_and_results(self, tmp_path):
        hw = _hw()
        assert repr(hw) == "<core_HullWhite1FModel 'hw1f' a=0.05 sigma=0.01>"
        grid = k.core_TimeEqualGrid(TODAY, 1, 4)
        rsg = k.core_Rsg(16, len(grid) - 1, 1, 0, False, "sobol", "jaeckel", "invnormal")
        assert repr(rsg) == "<core_Rsg Sobol dimension=4 sampleNum=16>"
        gen = k.core_ScenarioGenerator2([hw], [], [[1.0]], grid, rsg, tmp_path / "run.npz",
                                        False, "", "{}")
        assert isinstance(gen, k.IEvolverBase) and repr(gen) == "<core_ScenarioGenerator2 16 sims>"
        gen.generate()
        assert repr(gen).startswith("<core_ScenarioGenerator2 16 sims, generated ")
        r = k.core_ScenarioResult(tmp_path / "run.npz")
        assert repr(r) == "<core_ScenarioResult %r 16 sims \u00d7 1 cols \u00d7 5 points>" % str(
            tmp_path / "run.npz")
        assert repr(flat_forward(TODAY, 0.03)) == (
            "<core_FlatForward from 2025-01-15, Actual/365 (Fixed)>")
        assert "proxy of" not in repr(k.core_ProcessValue) and "proxy of" not in repr(
            k.NullCalendar().__class__)


class TestTexts:
    @pytest.mark.parametrize("call", [
        lambda: k.core_ScenarioResult("abc\x00x.npz"),
        lambda: k.core_ConstantValueCalc("a\x00b", 1.0),
        lambda: k.core_MathExprFunctionWrapperCalc("f", [k.core_ConstantValueCalc("c", 1.0)],
                                                   "x1\x00 + 1"),
        lambda: k.core_ZeroYieldCurveExt(TODAY, ["1Y\x00", "2Y"], [0.03, 0.03],
                                         k.Interpolator1D_Linear, k.Extrapolator1D_FlatForward,
                                         k.NullCalendar(), k.Actual365Fixed(),
                                         k.ModifiedFollowing, k.Continuous),
    ], ids=["file name", "name", "formula", "tenor list"])
    def test_nul_characters_are_refused(self, call):
        with pytest.raises(ValueError, match="NUL"):
            call()

    def test_error_texts_with_broken_utf8_arrive_whole(self):
        # The parser reports the first byte of a two-byte character on its own.
        with pytest.raises(RuntimeError) as e:
            k.core_MathExprFunctionWrapperCalc("f", [k.core_ConstantValueCalc("c", 1.0)],
                                               "x1 + \u00e9")
        assert str(e.value).startswith("math expr parsing error : x1 + ")

    def test_file_names_may_be_paths(self, tmp_path):
        grid = k.core_TimeEqualGrid(TODAY, 1, 2)
        rsg = k.core_Rsg(16, len(grid) - 1, 1, 0, False, "sobol", "jaeckel", "invnormal")
        target = tmp_path / "sub dir" / "r.npz"
        os.makedirs(target.parent)
        k.core_ScenarioGenerator2([_hw()], [], [[1.0]], grid, rsg, target, False, "",
                                  "{}").generate()
        assert k.core_ScenarioResult(target).filename() == str(target)
        with pytest.raises(TypeError):
            k.core_ScenarioResult(3)


class TestLabelledResults:
    @pytest.fixture
    def result(self, tmp_path):
        grid = k.core_TimeEqualGrid(TODAY, 1, 4)
        rsg = k.core_Rsg(12, len(grid) - 1, 1, 0, False, "sobol", "jaeckel", "invnormal")
        hw = _hw()
        spot = k.core_SpotRateCalc("spot3y", hw, k.Period(3, k.Years), k.Continuous)
        path = tmp_path / "run.npz"
        k.core_ScenarioGenerator2([hw], [spot], [[1.0]], grid, rsg, path, False, "",
                                  "{}").generate()
        return k.core_ScenarioResult(path)

    def test_to_xarray(self, result):
        xr = pytest.importorskip("xarray")
        import numpy as np
        a = result.to_xarray()
        assert isinstance(a, xr.DataArray)
        assert a.dims == ("scenario", "column", "date") and a.shape == (12, 2, 5)
        assert list(a.column.values) == ["hw1f", "spot3y"]
        assert list(a.date.values) == list(result.gridDates())
        assert np.array_equal(a.time.values, result.gridTimes())
        assert np.array_equal(a.sel(column="spot3y").values, result.pathsArray()[:, 1, :])

    def test_to_pandas(self, result):
        pd = pytest.importorskip("pandas")
        import numpy as np
        f = result.to_pandas("SPOT3Y")
        assert isinstance(f, pd.DataFrame) and f.shape == (12, 5)
        assert np.array_equal(f.to_numpy(), result.pathsArray()[:, 1, :])
        assert list(f.columns) == list(pd.DatetimeIndex(result.gridDates()))
        assert f.equals(result.to_pandas(1))
        with pytest.raises(KeyError, match="spot3y"):
            result.to_pandas("nope")
