"""Market-consistency validation of scenario result files.

    python -m kestrova.validation run.npz --out report/

checks every equity/FX column for the martingale property once deflated by the deflator of
the rate model that drives it, every rate model's deflator against its initial curve
(zero-coupon bonds), exchange rates between two simulated currencies in domestic terms
(foreign bond and foreign bank account), optionally deflated bond-price columns and any
deflated payoff against its model price, each with its Monte Carlo error band, and writes fan
charts, check charts (PNG, with matplotlib) and an HTML page with the table. The pairings come
from the record the generator stores in the file (curves, dividend curves, links between
models; see kestrova.validation.pairing); each line states the one it used and the checks
that could not be made are listed with the reason. The file is read in blocks of scenarios
mapped one at a time, never whole."""
from .checks import CheckResult, critical_z, expectation_check, run_checks
from .pairing import Line, Skip
from .report import write_report
from .stream import Column, ScenarioFile, ValidationInputError

__all__ = ["CheckResult", "Column", "Line", "ScenarioFile", "Skip", "ValidationInputError",
           "critical_z", "expectation_check", "run_checks", "write_report"]
