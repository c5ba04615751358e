#!/bin/sh
# Installs what is missing, builds and installs the package, then runs the main job.
set -eu
cd "$(dirname "$0")/.."
PY=${PYTHON:-python3}
sh scripts/install_deps.sh
$PY -m pip install --no-build-isolation --root-user-action=ignore --disable-pip-version-check -q .
out=$(mktemp -d -t kestrova_main_XXXXXX)
cd examples
# The typical request: Hull-White on a zero curve, spot rates, 10,000 Sobol scenarios.
$PY typical_request.py "$out/typical.npz"
echo
# Joint scenarios in two currencies (KRW and USD Hull-White, USD/KRW, KOSPI 200 on the KRW
# rate), 10,000 Sobol scenarios monthly over 30 years, and the summary of their report.
$PY joint_scenarios.py "$out/joint.npz" "$out/joint_report"
echo
# Correlated equity models (GBM and Heston) against their analytic paths.
$PY equity_scenarios.py
echo
# The market-consistency report of the typical request: checks, fan charts, an HTML page.
$PY -m kestrova.validation "$out/typical.npz" --out "$out/report" ||
    echo "some validation checks failed: see the report"
echo "validation report: $out/report/index.html"
