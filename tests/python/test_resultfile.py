"""Scenario result files: written here, read back by our reader, numpy and zipfile."""
import os
import struct
import zipfile

import numpy as np
import pytest

import kestrova as k

S, T = 40, 25
MODELS = [["hw", "hullwhite1f"], ["gbm", "gbmconst"]]
CALCS = [["spot", "spotrate", "spotratecalc", "hw"]]
A = len(MODELS) + len(CALCS)


def values():
    s, a, t = np.meshgrid(np.arange(S), np.arange(A), np.arange(T), indexing="ij")
    return 1000.0 * s + 10.0 * a + 0.25 * t + np.sin(s + a + t)


def write(path, data=None, zip64_threshold=None, json='{"k": 1}', mm=False):
    data = values() if data is None else data
    grid = k.core_TimeEqualGrid(k.Date(15, 1, 2025), 2, 12)
    w = k.core_ScenarioResultWriter(str(path), MODELS, "Sobol", "InvNormal", True, 42, 3,
                                    data.shape[0], grid, mm, "hash-x", CALCS)
    if zip64_threshold is not None:
        w.setZip64Threshold(zip64_threshold)
    w.write_template()
    w.write_data_start()
    for s in range(data.shape[0]):
        for a in range(A):
            w.write_data(list(data[s, a]))
    w.end_write_data()
    avg = data.mean(axis=0)
    w.write_singlepath_custom_data("average_data", avg.tolist())
    w.write_singlepath_custom_data("analytic_data", avg[:2].tolist())
    w.write_array2d_data("correlation", [[1.0, 0.3], [0.3, 1.0]], 2, 2)
    w.write_array2d_data("correlation_chol", [[1.0, 0.0], [0.3, 0.9539392014169456]], 2, 2)
    w.write_input_json_data("input_json", json)
    return grid


@pytest.fixture
def result(tmp_path):
    path = tmp_path / "run.npz"
    grid = write(path)
    return path, grid


ENTRIES = ["gen_info.npy", "timegrid.npy", "models.npy", "data.npy", "average_data.npy",
           "analytic_data.npy", "correlation.npy", "correlation_chol.npy", "input_json.npy"]


def test_numpy_and_zipfile_read_what_we_wrote(result):
    path, grid = result
    with zipfile.ZipFile(path) as z:
        assert z.testzip() is None
        assert z.namelist() == ENTRIES
        for info in z.infolist():
            assert info.compress_type == zipfile.ZIP_STORED
            raw = z.read(info)
            assert raw[:8] == b"\x93NUMPY\x01\x00"
            (hlen,) = struct.unpack("<H", raw[8:10])
            assert (hlen + 10) % 16 == 0 and raw[10 + hlen - 1:10 + hlen] == b"\n"
    npz = np.load(path)
    assert np.array_equal(npz["data"], values())
    g = npz["gen_info"][0]
    assert (g["asset_num"], g["model_num"], g["calc_num"], g["timegrid_num"], g["simul_num"]) \
        == (3, 2, 1, 25, S)
    assert g["ref_date"] == b"20250115" and g["random_type"] == b"sobol"
    assert g["random_subtype"] == b"invnormal" and g["random_moment_match"] == 1
    assert (g["seed"], g["skip"], g["version"], g["hashcode"]) == (42, 3, b"1.1.0", b"hash-x")
    tg = npz["timegrid"]
    assert np.array_equal(tg["time"], np.array(grid.times()))
    assert np.array_equal(tg["dt"][1:], np.array(grid.dts())) and tg["dt"][0] == 0.0
    assert list(tg["date"]) == [d.serialNumber() for d in grid.dates()]
    assert tg["date_str"][-1] == b"20270115"
    models = npz["models"]
    assert list(models["name"]) == [b"hw", b"gbm", b"spot"]
    assert list(models["output_type"]) == [b"model", b"model", b"spotratecalc"]
    assert list(models["source"]) == [b"hw", b"gbm", b"hw"]
    assert np.allclose(npz["average_data"], values().mean(axis=0), rtol=0, atol=1e-9)
    assert npz["input_json"][0]["contents"] == b'{"k": 1}'
    assert npz["correlation"].shape == (2, 2)


def test_reader_queries_agree_with_numpy(result):
    path, grid = result
    data = values()
    r = k.core_ScenarioResult(str(path))
    assert (r.assetNum(), r.calcNum(), r.timegridNum(), r.simulNum()) == (3, 1, 25, S)
    assert (r.randomType(), r.randomSubtype(), r.randomMomentMatch(), r.modelMomentMatch()) == \
        ("sobol", "invnormal", 1, 0)
    assert (r.seed(), r.skip(), r.hashCode(), r.filename()) == (42, 3, "hash-x", str(path))
    assert r.refDate() == k.Date(15, 1, 2025) and r.maxDate() == k.Date(15, 1, 2027)
    assert r.maxTime() == pytest.approx(2.0)
    assert list(r._genInfo()) == ["0,hw,hullwhite1f,model,hw", "1,gbm,gbmconst,model,gbm",
                                  "2,spot,spotrate,spotratecalc,hw"]
    assert np.array_equal(np.array(r._multiPath(7)), data[7])
    assert np.array_equal(np.array(r._assetPath(2)), data[:, 2, :])
    assert np.array_equal(np.array(r._multiPathTPos(5, 11)), data[5, :, 11])
    assert np.array_equal(np.array(r._multiPathAllTPos(24)), data[:, :, 24].T)
    assert np.allclose(np.array(r.average_multiPath()), data.mean(axis=0), atol=1e-9)
    assert np.array(r.analytic_multiPath()).shape == (2, T)
    assert list(r.timeGrid().times()) == list(grid.times())

    times = np.array(grid.times())
    for t in [0.0, times[3], 0.5 * (times[3] + times[4]), 1.234, times[-1]]:
        expected = np.array([[np.interp(t, times, data[s, a]) for s in range(S)]
                             for a in range(A)])
        assert np.allclose(np.array(r._multiPathAllTPosInterpolateTime(t)), expected,
                           rtol=0, atol=1e-9)
        assert np.allclose(np.array(r._multiPathTPosInterpolateTime(9, t)), expected[:, 9],
                           rtol=0, atol=1e-9)
    d = k.Date(3, 8, 2025)
    t = k.Actual365Fixed().yearFraction(r.refDate(), d)
    assert r._multiPathAllTPosInterpolateDate(d) == r._multiPathAllTPosInterpolateTime(t)
    assert r._multiPathTPosInterpolateDate(4, d) == r._multiPathTPosInterpolateTime(4, t)


def test_reader_errors(result, tmp_path):
    path, _ = result
    r = k.core_ScenarioResult(str(path))
    cases = [
        (lambda: r._multiPath(S),
         "scenario is not exist - scenCount must be smaller than simul_num"),
        (lambda: r._assetPath(3),
         "asset is not exist - assetCount must be smaller than asset_num"),
        (lambda: r._multiPathAllTPos(T),
         "t_pos is not exist - t_pos must be smaller than timegrid_num"),
        (lambda: r._multiPathTPosInterpolateTime(0, -1.0), "t must be positive"),
        (lambda: r._multiPathTPosInterpolateDate(0, k.Date(14, 1, 2025)),
         "date must be greater than or equal to refDate"),
    ]
    for call, message in cases:
        with pytest.raises(RuntimeError) as e:
            call()
        assert str(e.value) == message
    with pytest.raises(RuntimeError,
                       match=r"^t must be smaller than or equal to scenario maxTime\("):
        r._multiPathAllTPosInterpolateTime(2.5)
    with pytest.raises(RuntimeError, match="^npz_load: Unable to open file "):
        k.core_ScenarioResult(str(tmp_path / "none.npz"))
    raw = path.read_bytes()
    for cut in [10, 300, 2000, len(raw) // 2, len(raw) - 30]:
        bad = tmp_path / "cut.npz"
        bad.write_bytes(raw[:cut])
        with pytest.raises(RuntimeError):
            rr = k.core_ScenarioResult(str(bad))
            rr._multiPathAllTPos(0)


def test_texts_longer_than_their_field_are_refused_before_the_file_exists(tmp_path):
    path = tmp_path / "long.npz"
    grid = k.core_TimeEqualGrid(k.Date(15, 1, 2025), 1, 12)
    with pytest.raises(RuntimeError, match="hash code"):
        k.core_ScenarioResultWriter(str(path), MODELS, "sobol", "invnormal", False, 1, 0, 5, grid,
                                    False, "h" * 257, CALCS)
    with pytest.raises(RuntimeError, match="column name"):
        k.core_ScenarioResultWriter(str(path), [["m" * 201, "t"]], "sobol", "invnormal", False,
                                    1, 0, 5, grid, False, "", [])
    assert not path.exists()
    with pytest.raises(RuntimeError, match="^no directory exist - "):
        k.core_ScenarioResultWriter(str(tmp_path / "nodir" / "x.npz"), MODELS, "sobol", "x",
                                    False, 1, 0, 5, grid, False, "", CALCS)


def test_numpy_access_maps_the_stored_paths(result):
    path, grid = result
    r = k.core_ScenarioResult(str(path))
    cube = r.pathsArray()
    assert isinstance(cube, np.memmap) and not cube.flags.writeable
    assert cube.shape == (S, A, T)
    assert np.array_equal(cube, values())
    assert np.array_equal(cube[:, :, 6].T, np.array(r._multiPathAllTPos(6)))
    assert list(r.columnNames()) == ["hw", "gbm", "spot"]
    assert np.array_equal(r.gridTimes(), np.array(grid.times()))
    dates = r.gridDates()
    assert dates.dtype == np.dtype("datetime64[D]")
    assert str(dates[0]) == "2025-01-15" and str(dates[-1]) == "2027-01-15"


def test_archives_rebuilt_with_numpy_read_back(result, tmp_path):
    path, _ = result
    src = dict(np.load(path))
    keep = np.arange(0, S, 3)
    out = dict(src)
    out["data"] = src["data"][keep]
    out["gen_info"] = src["gen_info"].copy()
    out["gen_info"]["simul_num"] = len(keep)
    rebuilt = tmp_path / "filtered.npz"
    np.savez(rebuilt, **out)
    r = k.core_ScenarioResult(str(rebuilt))
    assert r.simulNum() == len(keep)
    assert np.array_equal(np.array(r._multiPathAllTPos(4)), values()[keep][:, :, 4].T)
    assert np.array_equal(np.array(r._multiPath(2)), values()[keep[2]])
    assert np.array_equal(r.pathsArray(), values()[keep])
    # Fortran order (a transposed array saved as is) is read by its strides.
    out["data"] = np.asfortranarray(out["data"])
    np.savez(rebuilt, **out)
    r = k.core_ScenarioResult(str(rebuilt))
    assert r.dataFortranOrder()
    assert np.array_equal(np.array(r._assetPath(1)), values()[keep][:, 1, :])
    assert np.array_equal(r.pathsArray(), values()[keep])
    # A shape that disagrees with the run record is refused.
    out["gen_info"]["simul_num"] = len(keep) + 1
    np.savez(rebuilt, **out)
    with pytest.raises(RuntimeError, match="data.npy"):
        k.core_ScenarioResult(str(rebuilt))
    np.savez_compressed(rebuilt, **src)
    with pytest.raises(RuntimeError, match="compressed"):
        k.core_ScenarioResult(str(rebuilt))


def test_zip64_records_are_standard(tmp_path):
    # A lowered threshold makes every entry and offset take its ZIP64 form.
    path = tmp_path / "z64.npz"
    write(path, zip64_threshold=100, json="")
    with zipfile.ZipFile(path) as z:
        assert z.testzip() is None
        assert z.namelist() == ENTRIES
    npz = np.load(path)
    assert np.array_equal(npz["data"], values())
    r = k.core_ScenarioResult(str(path))
    assert np.array_equal(np.array(r._multiPathAllTPos(3)), values()[:, :, 3].T)
    assert npz["input_json"].shape == (1,)


def _entry(path, name):
    with zipfile.ZipFile(path) as z:
        info = z.getinfo(name)
    with open(path, "rb") as f:
        f.seek(info.header_offset + 26)
        n, m = struct.unpack("<HH", f.read(4))
    return info.header_offset + 30 + n + m, info.file_size


def _flip(path, offset):
    with open(path, "r+b") as f:
        f.seek(offset)
        b = f.read(1)
        f.seek(offset)
        f.write(bytes([b[0] ^ 0x04]))


@pytest.mark.parametrize("entry", ["gen_info.npy", "timegrid.npy", "models.npy", "data.npy",
                                   "average_data.npy", "analytic_data.npy", "input_json.npy"])
def test_damaged_entries_are_named_as_zipfile_finds_them(result, entry):
    path, _ = result
    start, size = _entry(path, entry)
    _flip(path, start + size - 2)
    with zipfile.ZipFile(path) as z:
        assert z.testzip() == entry
    if entry == "data.npy":
        r = k.core_ScenarioResult(str(path))  # records are sound: the file opens
        with pytest.raises(RuntimeError, match="entry 'data.npy' .*CRC-32"):
            r.verify()
    else:
        with pytest.raises(RuntimeError, match="entry '%s' .*CRC-32" % entry):
            k.core_ScenarioResult(str(path))


def test_an_open_reader_keeps_its_file_when_the_name_is_reused(result, tmp_path):
    path, _ = result
    r = k.core_ScenarioResult(str(path))
    r.verify()
    before = np.array(r._multiPath(3))
    cube = r.pathsArray()
    nxt = tmp_path / "next.npz"
    write(nxt, data=values()[:10] + 7.0)
    os.replace(nxt, path)
    assert np.array_equal(np.array(r._multiPath(3)), before)
    assert np.array_equal(r.pathsArray(), values())
    assert np.array_equal(cube, values())
    assert k.core_ScenarioResult(str(path)).simulNum() == 10
