"""Every Python block of the README runs as written, each on its own in an empty folder."""
import pathlib
import re

import pytest

_README = pathlib.Path(__file__).resolve().parents[2] / "README.md"
_BLOCKS = re.findall(r"^```python\n(.*?)^```", _README.read_text(encoding="utf-8"),
                     flags=re.M | re.S)


def test_the_readme_has_python_blocks():
    assert len(_BLOCKS) >= 5


@pytest.mark.parametrize("block", _BLOCKS, ids=["block%d" % i for i in range(len(_BLOCKS))])
def test_readme_block_runs(block, tmp_path, monkeypatch):
    if "to_xarray" in block:
        pytest.importorskip("xarray")
        pytest.importorskip("pandas")
    if "import QuantLib" in block:
        pytest.importorskip("QuantLib")
    monkeypatch.chdir(tmp_path)
    exec(compile(block, str(_README), "exec"), {"__name__": "__readme__"})
