"""python -m kestrova.validation run.npz --out report/ [--deflator NAME] [--level 0.01]

Exit status: 0 when every line passes, 1 when a line fails, 2 on a mistake in what was given
(missing or unreadable file, unknown column, a deflator that is not a discount-factor
column, malformed JSON option), which is printed as one line."""
from __future__ import annotations

import argparse
import json
import sys
from typing import Any

from .report import report
from .stream import ValidationInputError

PROG = "python -m kestrova.validation"


def _json_option(name: str, text: str | None) -> Any:
    if text is None:
        return None
    try:
        return json.loads(text)
    except json.JSONDecodeError as e:
        raise ValidationInputError(f"{name} is not valid JSON: {e}") from e


def main(argv: list[str] | None = None) -> int:
    p = argparse.ArgumentParser(prog=PROG,
                                description="Market-consistency report of a scenario file.")
    p.add_argument("file", help="the scenario result file (.npz)")
    p.add_argument("--out", default="report", help="folder for the PNGs and index.html")
    p.add_argument("--deflator", help="discount-factor column used for every line (default: "
                   "each price takes the deflator of the rate model that drives it, as the "
                   "file records)")
    p.add_argument("--prices", nargs="*", help="columns to test as martingales "
                   "(default: every equity/FX model column)")
    p.add_argument("--bonds", help='JSON {"column": maturity in years} of bond-price columns')
    p.add_argument("--curve", help='JSON {"times": [...], "discounts": [...]} of the initial '
                   "curve of the deflator (default: the curves the file records)")
    p.add_argument("--level", type=float, default=0.01, help="test level (default 0.01)")
    p.add_argument("--no-plots", action="store_true", help="the table only")
    a = p.parse_args(argv)
    try:
        curve = None
        c = _json_option("--curve", a.curve)
        if c is not None:
            if not (isinstance(c, dict) and "times" in c and "discounts" in c):
                raise ValidationInputError('--curve must be {"times": [...], "discounts": '
                                           '[...]}')
            curve = (c["times"], c["discounts"])
        bonds = _json_option("--bonds", a.bonds)
        if bonds is not None and not isinstance(bonds, dict):
            raise ValidationInputError('--bonds must be {"column": maturity in years}')
        if not 0.0 < a.level < 1.0:
            raise ValidationInputError(f"--level must lie in (0, 1), not {a.level:g}")
        index, results, skipped = report(a.file, a.out, curve=curve, deflator=a.deflator,
                                         prices=a.prices, bonds=bonds, level=a.level,
                                         plots=not a.no_plots)
    except (ValidationInputError, ValueError, OSError) as e:
        message = str(e).replace("\n", "; ")
        print(f"{PROG}: error: {message}", file=sys.stderr)
        return 2
    for r in results:
        verdict = "pass" if r.line_passed else "FAIL"
        print(f"{r.kind:<10} {r.column:<16} max |z| {r.max_abs_z:6.2f} (bound {r.bound:.2f})  "
              f"{verdict:<4}  {r.pairing}")
    for s in skipped:
        print(f"{s.kind:<10} {s.column:<16} not checked: {s.reason}")
    passed = sum(r.line_passed for r in results)
    print(f"summary: {passed} of {len(results)} lines pass, {len(skipped)} checks not made")
    print(f"report: {index}")
    return 0 if passed == len(results) else 1


if __name__ == "__main__":
    sys.exit(main())
