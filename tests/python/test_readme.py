"""Every Python block of the README and of the user guide runs as written, each on its own in an
empty folder."""
import pathlib
import re

import pytest

_ROOT = pathlib.Path(__file__).resolve().parents[2]
_PAGES = [_ROOT / "README.md", *sorted((_ROOT / "docs").glob("*.md"))]
_BLOCKS = [(page, block)
           for page in _PAGES
           for block in re.findall(r"^```python\n(.*?)^```", page.read_text(encoding="utf-8"),
                                   flags=re.M | re.S)]


def test_the_guide_has_python_blocks():
    assert len(_BLOCKS) >= 15
    assert any(page.name == "README.md" for page, _ in _BLOCKS)


def test_every_guide_page_is_linked_from_the_readme():
    readme = (_ROOT / "README.md").read_text(encoding="utf-8")
    for page in _PAGES[1:]:
        assert "docs/%s" % page.name in readme, page.name


@pytest.mark.parametrize("page,block", _BLOCKS,
                         ids=["%s-%d" % (page.stem, i) for i, (page, _) in enumerate(_BLOCKS)])
def test_guide_block_runs(page, block, tmp_path, monkeypatch):
    if "to_xarray" in block:
        pytest.importorskip("xarray")
        pytest.importorskip("pandas")
    if "import QuantLib" in block:
        pytest.importorskip("QuantLib")
    monkeypatch.chdir(tmp_path)
    exec(compile(block, str(page), "exec"), {"__name__": "__readme__"})
