"""Sobol paths built incrementally against paths built by a Brownian bridge: the error of two
Monte Carlo estimates at ten years, root-mean-square over 16 skips of the sequence.

    PYTHONPATH=build/dev/kestrova python3 bench/bench_pathconstruction.py [--quick]

Hull-White (a = 5%, sigma = 1%) with its exact discount factor and a GBM (sigma 20%), each on
its own factor, monthly over ten years (240 Sobol dimensions). Estimates at 10Y: the mean
discount factor (exact: the curve's discount) and an at-the-money-forward call on the GBM
discounted by its own curve (exact: Black's formula). Rows: the RMSE at 2^14 paths of the
incremental construction against the bridge (target: the bridge's at most a third, a ratio of
3), over skips in multiples of 2^17 and, for the discount, over consecutive skips (multiples of
2^14, no target: skips in multiples of 2^17 share one error of the point set, see rows()); and
the log-log slope of the bridge's RMSE between 2^10 and 2^16 paths (target -0.9 or steeper: the
row holds 0.9 against -slope, so a ratio of 1 or more meets it).
"""
import math
import os
import tempfile

import harness
import numpy as np

import kestrova as k

TODAY = k.Date(15, 1, 2025)
R, Q, VOL, S0, T = 0.03, 0.01, 0.2, 100.0, 10.0


def estimates(paths, skip, construction, directory):
    """(mean discount factor, call price) at 10Y from one run."""
    k.Settings.setEvaluationDate(TODAY)
    curve = k.core_FlatForward(TODAY, R, k.NullCalendar(), k.Actual365Fixed(),
                               k.ModifiedFollowing, k.Continuous)
    dividends = k.core_FlatForward(TODAY, Q, k.NullCalendar(), k.Actual365Fixed(),
                                   k.ModifiedFollowing, k.Continuous)
    vol = k.core_BlackConstantVol(TODAY, VOL, k.NullCalendar(), k.Actual365Fixed())
    hw = k.core_HullWhite1FModel("hw", curve, k.core_DeterministicParameter([1.0], [0.05]),
                                 k.core_DeterministicParameter([1.0], [0.01]))
    df = k.core_DiscountFactorCalc("df", hw, exact=True)
    gbm = k.core_GBMModel("gbm", S0, curve, dividends, vol)
    grid = k.core_TimeEqualGrid(TODAY, 10, 12)
    rsg = k.core_Rsg(paths, 2 * (len(grid) - 1), 1, skip, False, "sobol", "jaeckel",
                     "invnormal")
    f = os.path.join(directory, "pc.npz")
    k.core_ScenarioGenerator2([hw, gbm], [df], k.IdentityMatrix(2), grid, rsg, f, False, "",
                              "{}", pathConstruction=construction).generate()
    with np.load(f) as z:
        last = z["data"][:, :, -1]
        t = float(z["timegrid"]["time"][-1])
    forward = S0 * math.exp((R - Q) * t)
    call = math.exp(-R * t) * np.maximum(last[:, 1] - forward, 0.0).mean()
    return last[:, 2].mean(), call, t


def exact(t):
    forward = S0 * math.exp((R - Q) * t)
    d1 = 0.5 * VOL * math.sqrt(t)
    n = 0.5 * (1 + math.erf(d1 / math.sqrt(2))) - 0.5 * (1 + math.erf(-d1 / math.sqrt(2)))
    return math.exp(-R * t), math.exp(-R * t) * forward * n


def errors(paths, construction, directory, skips=16, step=1 << 17):
    """Errors of (discount, call) over skips step, 2 step, ..., one row a skip."""
    out = []
    for i in range(skips):
        d, c, t = estimates(paths, (i + 1) * step, construction, directory)
        ed, ec = exact(t)
        out.append((d - ed, c - ec))
    return np.array(out)


def rmse(paths, construction, directory, skips=16, step=1 << 17):
    return np.sqrt((errors(paths, construction, directory, skips, step) ** 2).mean(axis=0))


def rows(quick):
    with tempfile.TemporaryDirectory() as d:
        e_inc, e_bb = errors(1 << 14, "incremental", d), errors(1 << 14, "brownianbridge", d)
        inc, bb = np.sqrt((e_inc ** 2).mean(axis=0)), np.sqrt((e_bb ** 2).mean(axis=0))
        # Skips in multiples of 2^17 give the first Sobol coordinate (the bridge's terminal
        # draw) the same place in every one: 2^14 points at (k + d) / 2^14 with d < 1/4, all
        # low in their strata, so the estimates share one error of the point set (the model's
        # mean discount is the curve's exactly; the bridge's converges to it at 2^18-2^20).
        result = [
            harness.Row("10Y mean exact discount RMSE, 2^14 Sobol", bb[0], inc[0],
                        "incremental", target=3.0, unit="rmse",
                        note="mean error over the skips: bridge %+.1e, incremental %+.1e"
                        % (e_bb[:, 0].mean(), e_inc[:, 0].mean())),
            harness.Row("10Y ATM call RMSE, 2^14 Sobol", bb[1], inc[1], "incremental",
                        target=3.0, unit="rmse"),
        ]
        if not quick:
            # skips 2^14, 2 * 2^14, ...: consecutive nets, the first coordinate's offsets
            # spread over the strata, so that no error is common to them
            c_inc = rmse(1 << 14, "incremental", d, step=1 << 14)
            c_bb = rmse(1 << 14, "brownianbridge", d, step=1 << 14)
            result.append(harness.Row(
                "10Y mean exact discount RMSE, 2^14 Sobol, consecutive skips", c_bb[0], c_inc[0],
                "incremental", unit="rmse", note="skips i * 2^14: no offset shared"))
        if not quick:
            small, large = rmse(1 << 10, "brownianbridge", d), rmse(1 << 16, "brownianbridge", d)
            slope = np.log(large / small) / math.log(64)
            small_i, large_i = rmse(1 << 10, "incremental", d), rmse(1 << 16, "incremental", d)
            slope_i = np.log(large_i / small_i) / math.log(64)
            for j, what in enumerate(("discount", "call")):
                # as a ratio: -slope / 0.9, at least 1 when the slope is -0.9 or steeper
                result.append(harness.Row(
                    f"10Y {what} RMSE slope 2^10..2^16", 0.9, -slope[j], "-slope", target=1.0,
                    unit="", note=f"slope {slope[j]:.2f} bridge, {slope_i[j]:.2f} incremental"))
    return result


if __name__ == "__main__":
    harness.main(rows)
