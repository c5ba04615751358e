#!/bin/sh
# Installs what is missing, builds the package with the C++ tests, installs it for the
# python3 on PATH, then runs every C++ (CTest) and Python (pytest) test.
set -eu
cd "$(dirname "$0")/.."
PY=${PYTHON:-python3}
sh scripts/install_deps.sh
sh scripts/check_format.sh
$PY -m pip install --no-build-isolation --root-user-action=ignore --disable-pip-version-check -q \
    -Ccmake.define.KESTROVA_BUILD_TESTS=ON .
ctest --test-dir build/skbuild --output-on-failure
# Run from the tests folder: the source folder named kestrova must not shadow the installed module.
cd tests/python
$PY -m pytest -q -p no:cacheprovider .
