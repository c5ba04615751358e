#!/bin/sh
# Installs what the build and the tests need and is not there yet.
# Idempotent: a second run installs nothing.
set -eu
PKGS="build-essential swig libquantlib0-dev libboost-dev libboost-date-time-dev
      libjsoncpp-dev zlib1g-dev libmuparser-dev libgtest-dev clang clang-format libclang-rt-14-dev"
missing=""
for p in $PKGS; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
if [ -n "$missing" ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi
PY=${PYTHON:-python3}
# Build and test tools, pinned; pip skips what is already satisfied.
$PY -m pip install -q --disable-pip-version-check --root-user-action=ignore \
    "scikit-build-core==1.1.2" "cmake>=3.20" "ninja" \
    "numpy==2.4.6" "pytest==9.0.3" "QuantLib==1.29" "pandas==3.1.1" "xarray==2026.9.0" \
    "dask[distributed]==2026.8.0" "tqdm==4.70.1" "matplotlib==3.11.2" \
    "ruff==0.17.7" "mypy==2.4.1" "pandas-stubs==3.1.0.261029" \
    "types-tqdm==4.70.0.20261106" "pyarrow==26.0.1"
