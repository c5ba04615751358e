"""The validation report: checks, plots and an HTML page in one folder."""
import html
import os
import re

from .checks import run_checks


def _slug(text):
    return re.sub(r"[^A-Za-z0-9_.-]+", "_", text).strip("_") or "column"


def write_report(path, out_dir, curve=None, deflator=None, prices=None, bonds=None,
                 level=0.01, plots=True):
    """Runs every check on the result file at `path` and writes into `out_dir` a fan chart
    per column, a chart per check line and index.html with the table of results. Returns
    (path of index.html, the CheckResult list). Arguments as for run_checks."""
    f, results, fans = run_checks(path, curve=curve, deflator=deflator, prices=prices,
                                  bonds=bonds, level=level)
    os.makedirs(out_dir, exist_ok=True)
    images = []
    if plots:
        from . import plots as p
        for name, (levels, q) in fans.items():
            png = "fan_%s.png" % _slug(name)
            p.fan_chart(os.path.join(out_dir, png), name, f.times, f.dates, levels, q)
            images.append((png, "fan chart of %s" % name))
        for r in results:
            png = "%s_%s.png" % (_slug(r.kind), _slug(r.column))
            p.check_chart(os.path.join(out_dir, png), r)
            images.append((png, "%s check of %s" % (r.kind, r.column)))
    index = os.path.join(out_dir, "index.html")
    with open(index, "w", encoding="utf-8") as out:
        out.write(_page(f, results, images, level))
    return index, results


def _page(f, results, images, level):
    e = html.escape
    rows = []
    for r in results:
        rows.append("<tr class='%s'><td>%s</td><td>%s</td><td>%d</td><td>%.3f</td><td>%.3f</td>"
                    "<td>%s</td></tr>" % ("pass" if r.line_passed else "fail", e(r.kind),
                                         e(r.column), int(r.tested.sum()), r.max_abs_z, r.bound,
                                         "pass" if r.line_passed else "FAIL"))
    details = []
    for r in results:
        for date, t, v, x, se, z, ok in r.rows():
            details.append("<tr class='%s'><td>%s</td><td>%s</td><td>%s</td><td>%.4f</td>"
                           "<td>%.8g</td><td>%.8g</td><td>%.3g</td><td>%.2f</td><td>%s</td></tr>"
                           % ("pass" if ok else "fail", e(r.kind), e(r.column), e(date), t, v,
                              x, se, z, "pass" if ok else "fail"))
    columns = "".join("<tr><td>%d</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td></tr>" % (
        c.index, e(c.name), e(c.model_type), e(c.output_type), e(c.source)) for c in f.columns)
    figures = "".join("<figure><img src='%s' alt='%s'><figcaption>%s</figcaption></figure>" % (
        e(png), e(caption), e(caption)) for png, caption in images)
    verdict = all(r.line_passed for r in results)
    return """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Scenario validation: %(file)s</title>
<style>body{font-family:sans-serif;margin:2em}table{border-collapse:collapse;margin:1em 0}
td,th{border:1px solid #ccc;padding:2px 8px;text-align:right}td:nth-child(-n+3){text-align:left}
tr.fail{background:#fdd}figure{display:inline-block;margin:0.5em}img{max-width:640px}</style>
</head><body>
<h1>Scenario validation</h1>
<p>File <code>%(file)s</code>: %(sims)d scenarios, %(cols)d columns, %(points)d grid points.
Level %(level)g: a line passes when its largest |z| stays within the bound (two-sided, level
shared over the line's points). Overall: <b>%(verdict)s</b>.</p>
<h2>Columns</h2>
<table><tr><th>#</th><th>name</th><th>model type</th><th>output</th><th>source</th></tr>
%(columns)s</table>
<h2>Checks</h2>
<table><tr><th>check</th><th>column</th><th>points</th><th>max |z|</th><th>bound</th>
<th>result</th></tr>%(rows)s</table>
<h2>Plots</h2>%(figures)s
<h2>Every point</h2>
<table><tr><th>check</th><th>column</th><th>date</th><th>time</th><th>value</th><th>expected</th>
<th>std. error</th><th>z</th><th>result</th></tr>%(details)s</table>
</body></html>
""" % dict(file=e(f.path), sims=f.simulations, cols=f.n_columns, points=f.n_points,
           level=level, verdict="pass" if verdict else "FAIL", columns=columns,
           rows="".join(rows), figures=figures, details="".join(details))
