"""python -m kestrova.validation run.npz --out report/ [--deflator NAME] [--level 0.01]"""
import argparse
import json
import sys

from .report import write_report


def main(argv=None):
    p = argparse.ArgumentParser(prog="python -m kestrova.validation",
                                description="Market-consistency report of a scenario file.")
    p.add_argument("file", help="the scenario result file (.npz)")
    p.add_argument("--out", default="report", help="folder for the PNGs and index.html")
    p.add_argument("--deflator", help="discount-factor column (default: the first)")
    p.add_argument("--prices", nargs="*", help="columns to test as martingales "
                   "(default: every equity/FX model column)")
    p.add_argument("--bonds", help='JSON {"column": maturity in years} of bond-price columns')
    p.add_argument("--curve", help='JSON {"times": [...], "discounts": [...]} of the initial '
                   "curve (default: the file's input JSON, key curve)")
    p.add_argument("--level", type=float, default=0.01, help="test level (default 0.01)")
    p.add_argument("--no-plots", action="store_true", help="the table only")
    a = p.parse_args(argv)
    curve = None
    if a.curve:
        c = json.loads(a.curve)
        curve = (c["times"], c["discounts"])
    index, results = write_report(a.file, a.out, curve=curve, deflator=a.deflator,
                                  prices=a.prices, bonds=json.loads(a.bonds) if a.bonds else None,
                                  level=a.level, plots=not a.no_plots)
    for r in results:
        print("%-10s %-16s max |z| %6.2f (bound %.2f)  %s" % (
            r.kind, r.column, r.max_abs_z, r.bound, "pass" if r.line_passed else "FAIL"))
    print("report: %s" % index)
    return 0 if all(r.line_passed for r in results) else 1


if __name__ == "__main__":
    sys.exit(main())
