#!/bin/sh
# Installs what is missing, checks the format of the C++ and the Python (ruff), builds the
# package with the C++ tests, installs it for the python3 on PATH, then runs every C++ (CTest)
# and Python (pytest) test and type-checks the documented code, the examples and the package
# (mypy --strict).
set -eu
cd "$(dirname "$0")/.."
PY=${PYTHON:-python3}
sh scripts/install_deps.sh
sh scripts/check_format.sh
$PY -m ruff check .
$PY -m pip install --no-build-isolation --root-user-action=ignore --disable-pip-version-check -q \
    -Ccmake.define.KESTROVA_BUILD_TESTS=ON .
ctest --test-dir build/skbuild --output-on-failure
# Run from the tests folder: the source folder named kestrova must not shadow the installed module.
cd tests/python
$PY -m pytest -q -p no:cacheprovider .
cd ../..
$PY scripts/check_types.py build/skbuild/kestrova
