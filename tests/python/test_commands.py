"""kestrova info, report and export on the configured run's file: exports read back by pandas
equal the reader's values in both layouts and under selections; bad arguments give one line and
a non-zero status; Ctrl-C leaves no partial output."""
import json
import os
import shutil
import signal
import subprocess
import sys
import time

import numpy as np
import pytest
from test_configured_runs import _env, full_run, kestrova_cmd  # noqa: F401 - fixture

import kestrova as k

pd = pytest.importorskip("pandas")


@pytest.fixture(scope="module")
def run_file(full_run):  # noqa: F811 - the imported fixture
    folder, _ = full_run
    return folder, folder / "run.npz"


def _reader_values(path):
    r = k.core_ScenarioResult(str(path))
    return r, np.asarray(r.pathsArray()), [str(n) for n in r.columnNames()]


def test_info_tells_what_the_file_holds(run_file):
    folder, path = run_file
    info = json.loads(kestrova_cmd("info", path, "--json", "--verify", cwd=folder).stdout)
    assert info["scenarios"] == 64 and info["models"] == 9 and info["calculations"] == 9
    assert [c["name"] for c in info["columns"]][:3] == ["hw", "hwp", "vasicek"]
    assert info["columns"][6]["model_type"].upper() == "GBM"
    assert info["grid"]["points"] == 13 and info["grid"]["first"] == "2025-01-15"
    assert info["generator"]["seed"] == 7 and "sobol" in info["generator"]["random"].lower()
    assert info["configuration_sha256"] == info["hash"] and len(info["hash"]) == 64
    assert info["verify"] == "ok"
    text = kestrova_cmd("info", path, cwd=folder).stdout
    assert "scenarios   64" in text and "heston" in text and info["hash"] in text


def test_info_verify_names_a_damaged_file(run_file, tmp_path):
    _, path = run_file
    bad = tmp_path / "bad.npz"
    shutil.copy(path, bad)
    offset = k.core_ScenarioResult(str(path)).dataOffset()
    with open(bad, "r+b") as f:
        f.seek(offset + 100)
        byte = f.read(1)
        f.seek(offset + 100)
        f.write(bytes([byte[0] ^ 0xFF]))
    r = kestrova_cmd("info", bad, "--verify", cwd=tmp_path, check=False)
    assert r.returncode == 1 and "damaged" in r.stderr and r.stderr.count("\n") == 1


def test_report_writes_the_page(run_file, tmp_path):
    folder, path = run_file
    r = kestrova_cmd("report", path, "--out", tmp_path / "rep", "--no-plots", cwd=folder,
                     check=False)
    assert r.returncode in (0, 1), r.stderr          # 1: a check failed, said in the line
    assert (tmp_path / "rep" / "index.html").exists() and "report: " in r.stdout


@pytest.mark.parametrize("fmt", ["csv", "parquet"])
def test_wide_export_reads_back_equal(run_file, tmp_path, fmt):
    if fmt == "parquet":
        pytest.importorskip("pyarrow")
    folder, path = run_file
    out = tmp_path / ("wide." + fmt)
    kestrova_cmd("export", path, "--to", out, cwd=folder)
    frame = pd.read_csv(out) if fmt == "csv" else pd.read_parquet(out)
    r, values, names = _reader_values(path)
    S, C, T = values.shape
    assert list(frame.columns) == ["scenario", "date", "time"] + names
    assert len(frame) == S * T
    assert np.array_equal(frame[names].to_numpy(), values.transpose(0, 2, 1).reshape(S * T, C))
    assert np.array_equal(frame["scenario"].to_numpy(), np.repeat(np.arange(S), T))
    assert np.array_equal(frame["time"].to_numpy(), np.tile(r.gridTimes(), S))
    dates = pd.to_datetime(frame["date"]).to_numpy().astype("datetime64[D]")
    assert np.array_equal(dates, np.tile(r.gridDates(), S))


@pytest.mark.parametrize("fmt", ["csv", "parquet"])
def test_long_export_of_a_selection(run_file, tmp_path, fmt):
    if fmt == "parquet":
        pytest.importorskip("pyarrow")
    folder, path = run_file
    r, values, names = _reader_values(path)
    out = tmp_path / ("long." + fmt)
    kestrova_cmd("export", path, "--to", out, "--layout", "long", "--columns", "DF", "kospi",
                 "--times", "0:1", "--scenarios", "3:9", cwd=folder)
    frame = pd.read_csv(out) if fmt == "csv" else pd.read_parquet(out)
    assert list(frame.columns) == ["scenario", "date", "time", "column", "value"]
    times = np.asarray(r.gridTimes())
    points = np.nonzero(times <= 1 + 1e-12)[0]
    cols = [names.index("df"), names.index("kospi")]
    assert len(frame) == 6 * len(points) * 2
    expected = values[3:9][:, cols][:, :, points].transpose(0, 2, 1).reshape(-1)
    assert np.array_equal(frame["value"].to_numpy(), expected)
    assert list(frame["column"].astype(str)[:2]) == ["df", "kospi"]
    assert frame["scenario"].iloc[0] == 3 and frame["scenario"].iloc[-1] == 8
    # dates select the same points
    dates = [str(d) for d in r.gridDates()[points]]
    out2 = tmp_path / ("dates." + fmt)
    kestrova_cmd("export", path, "--to", out2, "--layout", "long", "--columns", "df,kospi",
                 "--dates", dates[0] + ":" + dates[-1], "--scenarios", "3:9", cwd=folder)
    frame2 = pd.read_csv(out2) if fmt == "csv" else pd.read_parquet(out2)
    assert np.array_equal(frame2["value"].to_numpy(), expected)


BAD = [
    (["export", "run.npz", "--to", "x.csv", "--columns", "nope"], "no column 'nope'"),
    (["export", "run.npz", "--to", "x.csv", "--scenarios", "60:70"], "outside the file's 0:64"),
    (["export", "run.npz", "--to", "x.csv", "--dates", "2025-02-01"],
     "date 2025-02-01 is not on the grid; nearest: 2025-01-15"),
    (["export", "run.npz", "--to", "x.txt"], "name a .csv or .parquet file"),
    (["export", "run.npz", "--to", "x.csv", "--layout", "tall"], "invalid choice: 'tall'"),
    (["export", "missing.npz", "--to", "x.csv"], "missing.npz: no such file"),
    (["export", "scenarios.toml", "--to", "x.csv"], "not a readable result file"),
    (["info"], "the following arguments are required: file"),
    (["report", "run.npz", "--level", "2"], "--level must lie in (0, 1)"),
    (["run", "nothere.toml"], "nothere.toml: cannot read"),
    (["frobnicate"], "invalid choice: 'frobnicate'"),
]


@pytest.mark.parametrize("args,message", BAD, ids=[b[1][:30] for b in BAD])
def test_bad_arguments_give_one_line(run_file, args, message):
    folder, _ = run_file
    r = kestrova_cmd(*args, cwd=folder, check=False)
    assert r.returncode != 0
    assert message in r.stderr and r.stderr.count("\n") == 1, r.stderr
    assert "Traceback" not in r.stderr and not (folder / "x.csv").exists()


def test_every_command_has_help(tmp_path):
    for command in ([], ["run"], ["info"], ["report"], ["export"]):
        r = kestrova_cmd(*command, "--help", cwd=tmp_path)
        assert "usage: kestrova" in r.stdout


def test_ctrl_c_during_an_export_leaves_no_output(tmp_path):
    today = k.Date(15, 1, 2025)
    k.setEvaluationDate(today)
    model = k.core_GBMConstModel("eq", 100.0, 0.03, 0.01, 0.2)
    k.simulate([model], k.core_TimeEqualGrid(today, 10, 12), tmp_path / "big.npz", 100_000,
               random="pseudo", seed=1)
    p = subprocess.Popen([sys.executable, "-m", "kestrova", "export", "big.npz", "--to",
                          "big.csv", "--layout", "long", "--progress"], cwd=tmp_path,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=_env())
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline and not any(
            n.startswith(".big.csv.partial_") for n in os.listdir(tmp_path)):
        time.sleep(0.05)
    time.sleep(0.3)
    p.send_signal(signal.SIGINT)
    _, err = p.communicate(timeout=60)
    assert p.returncode == 130, err
    assert "interrupted" in err and "Traceback" not in err
    assert sorted(os.listdir(tmp_path)) == ["big.npz"]
