"""Market-consistency validation of scenario result files.

    python -m kestrova.validation run.npz --out report/

checks every equity/FX column for the martingale property once deflated, the mean deflator
against the initial curve (zero-coupon bonds), optionally deflated bond-price columns and any
deflated payoff against its model price, each with its Monte Carlo error band, and writes fan
charts, check charts (PNG, with matplotlib) and an HTML page with the table. The file is read
in blocks of scenarios mapped one at a time, never whole."""
from .checks import CheckResult, critical_z, expectation_check, run_checks
from .report import write_report
from .stream import Column, ScenarioFile

__all__ = ["CheckResult", "Column", "ScenarioFile", "critical_z", "expectation_check",
           "run_checks", "write_report"]
