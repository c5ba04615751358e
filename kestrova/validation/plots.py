"""PNG plots of a validation run: fan charts of columns and the check lines with their error
bands. Needs matplotlib (the optional "plots" extra); drawn without a display."""
import numpy as np


def _pyplot():
    try:
        import matplotlib
    except ImportError as e:  # pragma: no cover - depends on the installation
        raise ImportError("the validation plots need matplotlib: pip install matplotlib") from e
    matplotlib.use("Agg", force=True)
    import matplotlib.pyplot as plt
    return plt


def _axis(dates, times):
    return (dates.astype("datetime64[D]").astype(object), "date") if dates is not None \
        else (times, "time (years)")


def _save(plt, fig, ax, label, path):
    ax.set_xlabel(label)
    ax.legend(loc="best", fontsize=8)
    ax.grid(alpha=0.3)
    fig.tight_layout()
    fig.savefig(path, dpi=90)
    plt.close(fig)


def fan_chart(path, name, times, dates, levels, quantiles):
    """Percentile bands of one column over the grid: 1-99, 5-95 and 25-75 %, and the median."""
    plt = _pyplot()
    x, label = _axis(dates, times)
    fig, ax = plt.subplots(figsize=(8, 4.5))
    q = dict(zip([int(level) for level in levels], quantiles))
    for (low, high), alpha in (((1, 99), 0.15), ((5, 95), 0.25), ((25, 75), 0.4)):
        ax.fill_between(x, q[low], q[high], color="tab:blue", alpha=alpha, linewidth=0,
                        label="%d-%d %%" % (low, high))
    ax.plot(x, q[50], color="tab:blue", linewidth=1.5, label="median")
    ax.set_title("%s: percentiles over the scenarios" % name)
    _save(plt, fig, ax, label, path)


def check_chart(path, result):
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
                    label="+/- %.2f standard errors" % result.bound)
    ax.axhline(0.0, color="black", linewidth=0.8)
    ax.plot(x, diff, color="tab:red" if not result.line_passed else "tab:blue", linewidth=1.5,
            label="Monte Carlo - expected")
    titles = {"martingale": "martingale test of %s (deflated price / start - 1)",
              "zcb": "zero-coupon bonds: mean of %s - P(0, t)",
              "zcb-bond": "deflated bond prices: mean of %s x deflator - P(0, t + T)"}
    ax.set_title((titles.get(result.kind, result.kind + ": %s") % result.column) +
                 ("" if result.line_passed else "  [FAIL]"))
    _save(plt, fig, ax, label, path)
