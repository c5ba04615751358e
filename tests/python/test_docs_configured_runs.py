"""Every code block of docs/configured-runs.md, and of the README's quick start, runs in order
in one folder: files are written from the blocks that name one (`# file: NAME`), shell lines
run as the kestrova command and Python blocks are executed."""
import pathlib
import re
import shlex
import subprocess
import sys

import numpy as np
from test_configured_runs import FULL, _env

import kestrova as k

_ROOT = pathlib.Path(__file__).resolve().parents[2]
_PAGE = _ROOT / "docs" / "configured-runs.md"


def _blocks(text):
    return re.findall(r"^```(\w+)\n(.*?)^```", text, flags=re.MULTILINE | re.DOTALL)


_BLOCKS = _blocks(_PAGE.read_text(encoding="utf-8"))


def _run_blocks(blocks, folder, source):
    for kind, body in blocks:
        first = body.splitlines()[0]
        if first.startswith("# file: "):
            text = body.split("\n", 1)[1] if kind != "toml" else body
            (folder / first[len("# file: "):].strip()).write_text(text)
        elif kind == "sh":
            for line in body.splitlines():
                words = shlex.split(line, comments=True)
                if not words:
                    continue
                assert words[0] == "kestrova", line
                r = subprocess.run([sys.executable, "-m", "kestrova", *words[1:]],
                                   capture_output=True, text=True, env=_env(), check=False)
                assert r.returncode == 0, (line, r.stderr)
        elif kind == "python":
            exec(compile(body, str(source), "exec"), {"__name__": "__docs__"})  # noqa: S102
        else:
            raise AssertionError(f"a {kind} block that names no file")


def test_the_page_runs_block_by_block(tmp_path, monkeypatch):
    kinds = [kind for kind, _ in _BLOCKS]
    assert kinds.count("toml") == 1 and "sh" in kinds and "python" in kinds
    monkeypatch.chdir(tmp_path)
    _run_blocks(_BLOCKS, tmp_path, _PAGE)
    # the page's configuration is the one the tests compare with the Python long form
    page_toml = next(body for kind, body in _BLOCKS if kind == "toml")
    strip = re.compile(r"\s+#.*$", re.MULTILINE)
    assert _values(strip.sub("", page_toml)) == _values(FULL)
    assert (tmp_path / "long.csv").exists() and (tmp_path / "wide.csv").exists()
    assert np.asarray(k.core_ScenarioResult("run.npz").pathsArray()).shape == (64, 18, 13)


def _values(text):
    import tomllib
    return tomllib.loads("\n".join(x for x in text.splitlines() if not x.startswith("# file")))


def test_the_readme_quick_start_runs(tmp_path, monkeypatch):
    readme = (_ROOT / "README.md").read_text(encoding="utf-8")
    section = readme.split("## Quick start", 1)[1].split("\n## ", 1)[0]
    blocks = _blocks(section)
    assert [kind for kind, _ in blocks][:2] == ["toml", "sh"]
    monkeypatch.chdir(tmp_path)
    _run_blocks(blocks, tmp_path, "README.md")
    frame = __import__("pandas").read_csv(tmp_path / "run.csv")
    assert set(frame["column"]) == {"kospi", "df"} and len(frame) == 1000 * 121 * 2
