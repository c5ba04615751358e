"""The kestrova command: configured runs and the tools around their result files.

    kestrova run scenarios.toml          build, generate, write the file and its report
    kestrova info run.npz [--verify]     what a result file holds
    kestrova report run.npz --out DIR    the validation report
    kestrova export run.npz --to out.csv|out.parquet [selection] [--layout long|wide]

Every command exits 0 on success, 1 with one line on stderr naming what is wrong (a bad file,
argument or configuration; no traceback), and 130 on Ctrl-C, leaving no partial output.
"""
from __future__ import annotations

import argparse
import importlib
import json
import os
import shutil
import sys
import tempfile
import time
import zipfile
from collections.abc import Callable, Sequence
from typing import Any, NoReturn

__all__ = ["main"]


class _Failure(Exception):
    """A failure the command reports in one line."""


class _Parser(argparse.ArgumentParser):
    def error(self, message: str) -> NoReturn:
        self.exit(2, f"{self.prog}: error: {message} (see --help)\n")


def _progress(label: str, enabled: bool) -> Any:
    """A progress reporter on stderr: tqdm's bar when tqdm is there, else a plain line."""
    if not enabled:
        return None
    tqdm: Any = None
    try:
        tqdm = importlib.import_module("tqdm").tqdm
    except ImportError:
        pass
    if tqdm is not None:
        bar = tqdm(desc=label, unit="scenario", file=sys.stderr, leave=False)

        def report(done: int, total: int) -> None:
            if bar.total != total:
                bar.total = total
                bar.refresh()
            bar.update(done - bar.n)
            if done >= total:
                bar.close()
        return report
    state = {"last": 0.0}

    def plain(done: int, total: int) -> None:
        now = time.monotonic()
        if done < total and now - state["last"] < 0.5:
            return
        state["last"] = now
        pct = 100.0 * done / total if total else 100.0
        end = "\n" if done >= total else "\r"
        sys.stderr.write(f"{label}: {done}/{total} scenarios ({pct:.0f}%){end}")
        sys.stderr.flush()
    return plain


def _reader(path: str) -> Any:
    import kestrova
    if not os.path.exists(path):
        raise _Failure(f"{path}: no such file")
    if os.path.isdir(path):
        raise _Failure(f"{path}: is a directory")
    try:
        return kestrova.core_ScenarioResult(path)
    except RuntimeError as e:
        raise _Failure(f"{path}: not a readable result file: {_line(e)}") from None


def _validation() -> Any:
    """kestrova.validation (imported when a command needs it)."""
    return importlib.import_module("kestrova.validation")


def _line(e: BaseException) -> str:
    return " ".join(str(e).split())


def _input_json(path: str) -> dict[str, Any]:
    ScenarioFile = _validation().ScenarioFile
    try:
        doc = ScenarioFile(path).input_json()
    except (ValueError, OSError):
        return {}
    return doc if isinstance(doc, dict) else {}


# ---------------------------------------------------------------------------------------------

def _cmd_run(a: argparse.Namespace) -> int:
    from kestrova import config as cfg
    try:
        conf = cfg.load(a.config)
    except cfg.ConfigError as e:
        raise _Failure(str(e)) from None
    if a.output:
        conf.output = os.path.abspath(a.output)
    if a.scenarios is not None:
        if a.scenarios < 11:
            raise _Failure(f"--scenarios must be at least 11, not {a.scenarios}")
        conf.scenarios = a.scenarios
        conf.overrides["scenarios"] = a.scenarios
    if a.workers is not None:
        if a.workers < 1:
            raise _Failure(f"--workers must be at least 1, not {a.workers}")
        conf.workers = a.workers
    if a.seed is not None:
        if a.seed < 0:
            raise _Failure(f"--seed must not be negative, not {a.seed}")
        conf.seed = a.seed
        conf.overrides["seed"] = a.seed
    if a.no_report:
        conf.report = None
    elif a.report:
        conf.report = os.path.abspath(a.report)
    try:
        built = cfg.build(conf)
    except cfg.ConfigError as e:
        raise _Failure(str(e)) from None
    for name, values in built.calibrations.items():
        _say(a, f"calibrated {name}: " + ", ".join(f"{v:.6g}" for v in values))
    progress = _progress("simulating", not a.quiet and sys.stderr.isatty() or a.progress)
    started = time.monotonic()
    try:
        cfg.generate(built, progress)
    except RuntimeError as e:
        raise _Failure(f"{a.config}: the run failed: {_line(e)}") from None
    _say(a, f"wrote {conf.output} ({conf.scenarios} scenarios x {len(built.models)} models + "
            f"{len(built.calcs)} calculations x {len(built.grid)} points) in "
            f"{time.monotonic() - started:.1f} s, seed {_reader(conf.output).seed()}; "
            f"configuration sha256 {conf.sha256}")
    if conf.report:
        _report(a, conf.output, conf.report, plots=not a.no_plots, level=0.01, deflator=None,
                required=False)
    return 0


def _say(a: argparse.Namespace, text: str) -> None:
    if not getattr(a, "quiet", False):
        print(text, flush=True)


def _report(a: argparse.Namespace, path: str, out: str, plots: bool, level: float,
            deflator: str | None, required: bool) -> int:
    write_report = _validation().write_report
    if plots:
        try:
            import matplotlib  # noqa: F401
        except ImportError:
            plots = False
    # written in a hidden folder beside the target and moved there when complete
    out = os.path.abspath(out)
    parent = os.path.dirname(out)
    if not os.path.isdir(parent):
        raise _Failure(f"{out}: no directory {parent}")
    if os.path.exists(out) and not os.path.isdir(out):
        raise _Failure(f"{out}: exists and is not a folder")
    staging = tempfile.mkdtemp(prefix="." + os.path.basename(out) + ".partial_", dir=parent)
    try:
        _, results = write_report(path, staging, deflator=deflator, level=level, plots=plots)
        if os.path.isdir(out):
            shutil.rmtree(out)
        os.replace(staging, out)
    except (ValueError, KeyError) as e:
        if required:
            raise _Failure(f"{path}: no report: {_line(e)}") from None
        _say(a, f"no report: {_line(e)}")
        return 0
    finally:
        shutil.rmtree(staging, ignore_errors=True)
    index = os.path.join(out, "index.html")
    failed = [r for r in results if not r.line_passed]
    _say(a, f"report: {index} ({len(results)} checks, {len(failed)} failed"
            + (": " + ", ".join(f"{r.kind} {r.column}" for r in failed) if failed else "") + ")")
    return 0 if not failed else 1


def _cmd_report(a: argparse.Namespace) -> int:
    _reader(a.file)
    if not 0 < a.level < 1:
        raise _Failure(f"--level must lie in (0, 1), not {a.level}")
    return _report(a, a.file, a.out, plots=not a.no_plots, level=a.level, deflator=a.deflator,
                   required=True)


def _cmd_info(a: argparse.Namespace) -> int:
    r = _reader(a.file)
    doc = _input_json(a.file)
    times = r.gridTimes()
    dates = r.gridDates()
    columns = []
    for k, info in enumerate(r._genInfo()):
        _, name, model_type, output_type, source = (info.split(",") + [""] * 5)[:5]
        columns.append({"index": k, "name": name, "model_type": model_type,
                        "output": output_type, "source": source})
    steps = sorted({round(float(b - a_), 10) for a_, b in zip(times, times[1:])})
    info = {
        "file": a.file, "scenarios": int(r.simulNum()), "columns": columns,
        "models": int(r.modelNum()), "calculations": int(r.calcNum()),
        "grid": {"points": int(r.timegridNum()), "first": str(dates[0]) if len(dates) else "",
                 "last": str(dates[-1]) if len(dates) else "",
                 "years": float(times[-1]) if len(times) else 0.0,
                 "steps": steps if len(steps) <= 3 else [steps[0], steps[-1]]},
        "generator": {"random": r.randomType(), "subtype": r.randomSubtype(),
                      "seed": int(r.seed()), "skip": int(r.skip()),
                      "moment_matching": bool(r.modelMomentMatch())},
        "hash": r.hashCode(), "configuration_sha256": doc.get("config_sha256", ""),
        "configuration_file": doc.get("config_file", ""), "version": r.version(),
    }
    if a.verify:
        try:
            r.verify()
            info["verify"] = "ok"
        except RuntimeError as e:
            info["verify"] = _line(e)
    if a.json:
        print(json.dumps(info, indent=1))
    else:
        g, gen = info["grid"], info["generator"]
        print(f"file        {a.file} (version {info['version']})")
        print(f"scenarios   {info['scenarios']}")
        print(f"grid        {g['points']} points, {g['first']} to {g['last']} "
              f"({g['years']:g} years)")
        print(f"generator   {gen['random']} ({gen['subtype']}), seed {gen['seed']}, skip "
              f"{gen['skip']}" + (", moment matched" if gen["moment_matching"] else ""))
        if info["configuration_sha256"]:
            print(f"config      sha256 {info['configuration_sha256']}"
                  + (f" ({info['configuration_file']})" if info["configuration_file"] else ""))
        elif info["hash"]:
            print(f"hash        {info['hash']}")
        print(f"columns     {len(columns)} ({info['models']} models, "
              f"{info['calculations']} calculations)")
        for c in columns:
            print(f"  {c['index']:3d}  {c['name']:<20} {c['model_type']:<12} {c['output']:<16}"
                  f" {c['source']}")
        if a.verify:
            print(f"verify      {info['verify']}")
    if a.verify and info["verify"] != "ok":
        raise _Failure(f"{a.file}: damaged: {info['verify']}")
    return 0


def _cmd_export(a: argparse.Namespace) -> int:
    from kestrova.export import ExportError, export
    _reader(a.file)
    progress = _progress("exporting", a.progress)
    try:
        rows = export(a.file, a.to, columns=_split(a.columns), dates=_split(a.dates),
                      times=_split(a.times), scenarios=a.scenarios, layout=a.layout,
                      fmt=a.format, progress=progress)
    except ExportError as e:
        raise _Failure(f"{a.file}: {e}") from None
    except OSError as e:
        raise _Failure(f"{a.to}: {e.strerror or e}") from None
    if not a.quiet:
        print(f"wrote {a.to}: {rows} rows ({a.layout})")
    return 0


def _split(values: Sequence[str] | None) -> list[str] | None:
    if not values:
        return None
    out = [v.strip() for item in values for v in item.split(",") if v.strip()]
    return out or None


# ---------------------------------------------------------------------------------------------

def _parser() -> argparse.ArgumentParser:
    p = _Parser(prog="kestrova", description="Scenario runs from a configuration file, and the "
                "tools around their result files.")
    sub = p.add_subparsers(dest="command", metavar="COMMAND", parser_class=_Parser)
    sub.required = True

    r = sub.add_parser("run", help="run a TOML configuration",
                       description="Checks the whole configuration, builds it, generates with a "
                       "progress bar, writes the result file (the configuration and its SHA-256 "
                       "kept inside) and the validation report.")
    r.add_argument("config", help="the TOML file")
    r.add_argument("--output", help="result file (default: [run] output)")
    r.add_argument("--scenarios", type=int, help="number of scenarios (default: [run])")
    r.add_argument("--seed", type=int, help="random seed (default: [run] seed)")
    r.add_argument("--workers", type=int, help="processes (default: [run] workers)")
    r.add_argument("--report", help="report folder (default: [run] report)")
    r.add_argument("--no-report", action="store_true", help="write no validation report")
    r.add_argument("--no-plots", action="store_true", help="report without PNG charts")
    r.add_argument("--progress", action="store_true", help="show progress even when not on a "
                   "terminal")
    r.add_argument("-q", "--quiet", action="store_true", help="print nothing but errors")
    r.set_defaults(func=_cmd_run)

    i = sub.add_parser("info", help="what a result file holds",
                       description="Columns, model types, grid, scenario count, generator and "
                       "configuration hash of a result file.")
    i.add_argument("file", help="the result file (.npz)")
    i.add_argument("--verify", action="store_true", help="check every entry's CRC-32 too")
    i.add_argument("--json", action="store_true", help="print JSON")
    i.set_defaults(func=_cmd_info)

    v = sub.add_parser("report", help="the validation report of a result file",
                       description="Market-consistency checks (deflated prices, the deflator "
                       "against the initial curve) with charts and an HTML page.")
    v.add_argument("file", help="the result file (.npz)")
    v.add_argument("--out", default="report", help="folder (default: report)")
    v.add_argument("--deflator", help="discount-factor column (default: the first)")
    v.add_argument("--level", type=float, default=0.01, help="test level (default 0.01)")
    v.add_argument("--no-plots", action="store_true", help="the table only")
    v.add_argument("-q", "--quiet", action="store_true", help="print nothing but errors")
    v.set_defaults(func=_cmd_report)

    e = sub.add_parser("export", help="write paths to CSV or Parquet",
                       description="Streams the selected paths into a CSV or Parquet table "
                       "(Parquet needs pyarrow). long: one row per scenario, date and column; "
                       "wide: one row per scenario and date, a field per column.")
    e.add_argument("file", help="the result file (.npz)")
    e.add_argument("--to", required=True, help="target .csv or .parquet file")
    e.add_argument("--format", choices=("csv", "parquet"), help="format (default: by extension)")
    e.add_argument("--columns", nargs="+", help="column names (default: all)")
    g = e.add_mutually_exclusive_group()
    g.add_argument("--dates", nargs="+", help="grid dates or ranges A:B (ISO)")
    g.add_argument("--times", nargs="+", help="grid times or ranges A:B (years)")
    e.add_argument("--scenarios", help="scenario range A:B (from A to before B)")
    e.add_argument("--layout", choices=("wide", "long"), default="wide",
                   help="table layout (default: wide)")
    e.add_argument("--progress", action="store_true", help="show progress")
    e.add_argument("-q", "--quiet", action="store_true", help="print nothing but errors")
    e.set_defaults(func=_cmd_export)
    return p


def main(argv: Sequence[str] | None = None) -> int:
    """Runs the command line; returns the exit status."""
    parser = _parser()
    args = parser.parse_args(argv)
    func: Callable[[argparse.Namespace], int] = args.func
    try:
        return func(args)
    except _Failure as e:
        sys.stderr.write(f"kestrova {args.command}: {e}\n")
        return 1
    except KeyboardInterrupt:
        sys.stderr.write(f"\nkestrova {args.command}: interrupted; nothing written\n")
        return 130
    except BrokenPipeError:
        # the reader of our output went away (kestrova info run.npz | head): not an error
        sys.stdout = open(os.devnull, "w")  # noqa: SIM115 - replaces the closed stream
        return 0
    except (OSError, zipfile.BadZipFile) as e:
        sys.stderr.write(f"kestrova {args.command}: {e}\n")
        return 1
    except Exception as e:  # noqa: BLE001 - one line, not a traceback, whatever went wrong
        sys.stderr.write(f"kestrova {args.command}: {type(e).__name__}: {_line(e)}\n")
        return 1


if __name__ == "__main__":
    sys.exit(main())
