#!/bin/sh
# Installs what is missing, builds and installs the package, then runs the main job.
set -eu
cd "$(dirname "$0")/.."
PY=${PYTHON:-python3}
sh scripts/install_deps.sh
$PY -m pip install --no-build-isolation --root-user-action=ignore --disable-pip-version-check -q .
cd examples
# The typical request: Hull-White on a zero curve, spot rates, 10,000 Sobol scenarios.
$PY typical_request.py
echo
# Correlated equity models (GBM and Heston) against their analytic paths.
$PY equity_scenarios.py
