"""Type-checks, with mypy --strict, what a user of the package writes and the package itself:
every Python block of README.md and docs/*.md, every example, and the package's modules,
against the built package and its stub. Exits with mypy's status (non-zero on any error).

Usage: python scripts/check_types.py BUILT_PACKAGE_PARENT
    (the folder that holds the built package kestrova: build/dev/kestrova for a dev build,
    build/skbuild/kestrova for scripts/test.sh)
"""

from __future__ import annotations

import os
import pathlib
import re
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
_BLOCK = re.compile(r"^```python\n(.*?)^```", flags=re.M | re.S)


def documented_blocks() -> list[tuple[str, str]]:
    """(name, code) of every Python block of README.md and docs/*.md, in page order."""
    pages = [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))]
    blocks = []
    for page in pages:
        if not page.exists():
            continue
        stem = re.sub(r"\W", "_", page.stem.lower())
        for i, code in enumerate(_BLOCK.findall(page.read_text(encoding="utf-8"))):
            blocks.append((f"{stem}_block{i}", code))
    return blocks


def package_modules(parent: pathlib.Path) -> list[str]:
    """The files of the package's modules written in Python (not SWIG's generated proxy, nor
    the package's __init__, which the stub stands for)."""
    package = parent / "kestrova"
    skipped = {package / "__init__.py", package / "_core.py"}
    # the build links the subpackages' folders: walked through
    files = [
        pathlib.Path(folder, name)
        for folder, _, names in os.walk(package, followlinks=True)
        for name in names
        if name.endswith(".py")
    ]
    return [str(p) for p in sorted(files) if p not in skipped]


def main(parent: pathlib.Path) -> int:
    with tempfile.TemporaryDirectory() as tmp:
        folder = pathlib.Path(tmp)
        files = []
        for name, code in documented_blocks():
            path = folder / f"{name}.py"
            path.write_text(code, encoding="utf-8")
            files.append(str(path))
        files += [str(p) for p in sorted((ROOT / "examples").glob("*.py"))]
        files += package_modules(parent)
        command = [
            sys.executable, "-m", "mypy", "--strict", "--config-file", str(ROOT / "pyproject.toml"),
            "--cache-dir", str(parent / ".mypy_cache"), *files,
        ]
        env = dict(os.environ, MYPYPATH=str(parent))
        result = subprocess.run(command, env=env, cwd=folder, check=False)
        return result.returncode


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1]).resolve()))
