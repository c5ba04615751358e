"""The validation report: checks, plots and an HTML page in one folder."""
from __future__ import annotations

import html
import os
import re
from collections.abc import Mapping
from typing import Any

from .checks import CheckResult, run_checks
from .pairing import CurveLike, Skip


def _slug(text: str) -> str:
    return re.sub(r"[^A-Za-z0-9_.-]+", "_", text).strip("_") or "column"


def write_report(path: str | os.PathLike[str], out_dir: str | os.PathLike[str],
                 curve: CurveLike = None, deflator: str | None = None,
                 prices: list[str] | None = None, bonds: Mapping[str, float] | None = None,
                 level: float = 0.01, plots: bool = True,
                 dividends: Mapping[str, Any] | None = None,
                 ) -> tuple[str, list[CheckResult]]:
    """Runs every check on the result file at `path` and writes into `out_dir` a fan chart
    per column, a chart per check line and index.html with the table of results, the
    pairing of each line and the checks that could not be made. Returns (path of
    index.html, the CheckResult list). Arguments as for run_checks."""
    index, results, _ = report(path, out_dir, curve=curve, deflator=deflator, prices=prices,
                               bonds=bonds, level=level, plots=plots, dividends=dividends)
    return index, results


def report(path: str | os.PathLike[str], out_dir: str | os.PathLike[str],
           curve: CurveLike = None, deflator: str | None = None,
           prices: list[str] | None = None, bonds: Mapping[str, float] | None = None,
           level: float = 0.01, plots: bool = True,
           dividends: Mapping[str, Any] | None = None,
           ) -> tuple[str, list[CheckResult], list[Skip]]:
    """As write_report; also returns the checks that could not be made (Skip list)."""
    f, results, fans = run_checks(path, curve=curve, deflator=deflator, prices=prices,
                                  bonds=bonds, level=level, dividends=dividends)
    os.makedirs(out_dir, exist_ok=True)
    images = []
    if plots:
        from . import plots as p
        for name, (levels, q) in fans.items():
            png = f"fan_{_slug(name)}.png"
            p.fan_chart(os.path.join(out_dir, png), name, f.times, f.dates, levels, q)
            images.append((png, f"fan chart of {name}"))
        for r in results:
            png = f"{_slug(r.kind)}_{_slug(r.column)}.png"
            p.check_chart(os.path.join(out_dir, png), r)
            images.append((png, f"{r.kind} check of {r.column}"))
    index = os.path.join(os.fspath(out_dir), "index.html")
    with open(index, "w", encoding="utf-8") as out:
        out.write(_page(f, results, images, level))
    return index, results, f.skipped


def _page(f: Any, results: list[CheckResult], images: list[tuple[str, str]],
          level: float) -> str:
    e = html.escape
    rows = []
    for r in results:
        verdict = "pass" if r.line_passed else "FAIL"
        rows.append(f"<tr class='{verdict.lower()}'><td>{e(r.kind)}</td><td>{e(r.column)}</td>"
                    f"<td>{int(r.tested.sum())}</td><td>{r.max_abs_z:.3f}</td>"
                    f"<td>{r.bound:.3f}</td><td>{verdict}</td><td>{e(r.pairing)}</td></tr>")
    skipped = "".join(f"<tr><td>{e(s.kind)}</td><td>{e(s.column)}</td><td>{e(s.reason)}</td>"
                      "</tr>" for s in f.skipped) or "<tr><td colspan='3'>none</td></tr>"
    details = []
    for r in results:
        for date, t, v, x, se, z, ok in r.rows():
            mark = "pass" if ok else "fail"
            details.append(f"<tr class='{mark}'><td>{e(r.kind)}</td><td>{e(r.column)}</td>"
                           f"<td>{e(date)}</td><td>{t:.4f}</td><td>{v:.8g}</td><td>{x:.8g}</td>"
                           f"<td>{se:.3g}</td><td>{z:.2f}</td><td>{mark}</td></tr>")
    columns = "".join(f"<tr><td>{c.index}</td><td>{e(c.name)}</td><td>{e(c.model_type)}</td>"
                      f"<td>{e(c.output_type)}</td><td>{e(c.source)}</td></tr>"
                      for c in f.columns)
    figures = "".join(f"<figure><img src='{e(png)}' alt='{e(caption)}'>"
                      f"<figcaption>{e(caption)}</figcaption></figure>"
                      for png, caption in images)
    overall = "pass" if all(r.line_passed for r in results) else "FAIL"
    values = {"file": e(f.path), "sims": f.simulations, "cols": f.n_columns,
              "points": f.n_points, "level": level, "verdict": overall, "columns": columns,
              "rows": "".join(rows), "skipped": skipped, "figures": figures,
              "details": "".join(details)}
    return _TEMPLATE.format(**values)


_TEMPLATE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Scenario validation: {file}</title>
<style>body{{font-family:sans-serif;margin:2em}}table{{border-collapse:collapse;margin:1em 0}}
td,th{{border:1px solid #ccc;padding:2px 8px;text-align:right}}
td:nth-child(-n+3){{text-align:left}}
tr.fail{{background:#fdd}}figure{{display:inline-block;margin:0.5em}}img{{max-width:640px}}
</style>
</head><body>
<h1>Scenario validation</h1>
<p>File <code>{file}</code>: {sims:d} scenarios, {cols:d} columns, {points:d} grid points.
Level {level:g}: a line passes when its largest |z| stays within the bound (two-sided, level
shared over the line's points). Overall: <b>{verdict}</b>.</p>
<h2>Columns</h2>
<table><tr><th>#</th><th>name</th><th>model type</th><th>output</th><th>source</th></tr>
{columns}</table>
<h2>Checks</h2>
<table><tr><th>check</th><th>column</th><th>points</th><th>max |z|</th><th>bound</th>
<th>result</th><th>pairing</th></tr>{rows}</table>
<h2>Checks not made</h2>
<table><tr><th>check</th><th>column</th><th>reason</th></tr>{skipped}</table>
<h2>Plots</h2>{figures}
<h2>Every point</h2>
<table><tr><th>check</th><th>column</th><th>date</th><th>time</th><th>value</th><th>expected</th>
<th>std. error</th><th>z</th><th>result</th></tr>{details}</table>
</body></html>
"""
