"""PNG plots of a validation run: fan charts of columns and the check lines with their error
bands. Needs matplotlib (the optional "plots" extra); drawn without a display."""
from __future__ import annotations

from typing import TYPE_CHECKING, Any

import numpy as np

if TYPE_CHECKING:
    from .checks import CheckResult


def _pyplot() -> Any:
    try:
        import matplotlib
    except ImportError as e:  # pragma: no cover - depends on the installation
        raise ImportError("the validation plots need matplotlib: pip install matplotlib") from e
    matplotlib.use("Agg", force=True)
    import matplotlib.pyplot as plt
    return plt


def _axis(dates: np.ndarray | None, times: np.ndarray) -> tuple[Any, str]:
    return (dates.astype("datetime64[D]").astype(object), "date") if dates is not None \
        else (times, "time (years)")


def _save(plt: Any, fig: Any, ax: Any, label: str, path: str) -> None:
    ax.set_xlabel(label)
    ax.legend(loc="best", fontsize=8)
    ax.grid(alpha=0.3)
    fig.tight_layout()
    fig.savefig(path, dpi=90)
    plt.close(fig)


def fan_chart(path: str, name: str, times: np.ndarray, dates: np.ndarray | None,
              levels: np.ndarray, quantiles: np.ndarray) -> None:
    """Percentile bands of one column over the grid: 1-99, 5-95 and 25-75 %, and the median."""
    plt = _pyplot()
    x, label = _axis(dates, times)
    fig, ax = plt.subplots(figsize=(8, 4.5))
    q = dict(zip([int(level) for level in levels], quantiles))
    for (low, high), alpha in (((1, 99), 0.15), ((5, 95), 0.25), ((25, 75), 0.4)):
        ax.fill_between(x, q[low], q[high], color="tab:blue", alpha=alpha, linewidth=0,
                        label=f"{low}-{high} %")
    ax.plot(x, q[50], color="tab:blue", linewidth=1.5, label="median")
    ax.set_title(f"{name}: percentiles over the scenarios")
    _save(plt, fig, ax, label, path)


def check_chart(path: str, result: CheckResult) -> None:
    """A check line: Monte Carlo value minus expected, in the units of the check, with the
    band of the line's bound in standard errors around zero."""
    plt = _pyplot()
    x, label = _axis(result.dates, result.times)
    t = result.tested
    x = np.asarray(x)[t]
    diff = (result.value - result.expected)[t]
    band = result.bound * result.stderr[t]
    fig, ax = plt.subplots(figsize=(8, 4.5))
    ax.fill_between(x, -band, band, color="tab:green", alpha=0.25, linewidth=0,
                    label=f"+/- {result.bound:.2f} standard errors")
    ax.axhline(0.0, color="black", linewidth=0.8)
    ax.plot(x, diff, color="tab:red" if not result.line_passed else "tab:blue", linewidth=1.5,
            label="Monte Carlo - expected")
    titles = {"martingale": "martingale test of %s (deflated price / start - 1)",
              "zcb": "zero-coupon bonds: mean of %s - P(0, t)",
              "zcb-bond": "deflated bond prices: mean of %s x deflator - P(0, t + T)",
              "fx-bond": "foreign bond in domestic terms: %s (deflated / start - P_f(0, t))",
              "fx-account": "foreign bank account in domestic terms: %s (deflated / start - 1)"}
    ax.set_title((titles.get(result.kind, result.kind + ": %s") % result.column) +
                 ("" if result.line_passed else "  [FAIL]"))
    _save(plt, fig, ax, label, path)
