"""Small builders shared by the Python tests."""
import kestrova as k


def flat_forward(today, rate, calendar=None, convention=None):
    """A flat, continuously compounded Actual/365 curve from today."""
    return k.core_FlatForward(today, rate, calendar if calendar is not None else k.NullCalendar(),
                              k.Actual365Fixed(),
                              convention if convention is not None else k.ModifiedFollowing,
                              k.Continuous)


RESULT_GEN_INFO = [("asset_num", "<i4"), ("model_num", "<i4"), ("calc_num", "<i4"),
                   ("timegrid_num", "<i4"), ("simul_num", "<i4"), ("ref_date", "S8"),
                   ("random_type", "S30"), ("random_subtype", "S30"),
                   ("random_moment_match", "<i4"), ("model_moment_match", "<i4"),
                   ("seed", "<i4"), ("skip", "<i4"), ("version", "S20"), ("hashcode", "S256")]
RESULT_TIMEGRID = [("date", "<i8"), ("date_str", "S8"), ("dt", "<f8"), ("time", "<f8")]
RESULT_MODELS = [("no", "<i4"), ("name", "S200"), ("model_type", "S30"),
                 ("output_type", "S30"), ("source", "S200")]


def write_result_npz(path, data, names, grid, sources=None, output_types=None):
    """A scenario result file in the stored layout, written by numpy alone: data of shape
    (scenarios, columns, grid points), one name (and source column name, and output type:
    "model" by default, "discountfactor" for a discount column) per column."""
    import numpy as np
    s, a, t = data.shape
    sources = names if sources is None else sources
    ymd = ["%04d%02d%02d" % (d.year(), d.month(), d.dayOfMonth()) for d in grid.dates()]
    gen = np.zeros(1, RESULT_GEN_INFO)
    gen[0] = (a, a, 0, t, s, ymd[0].encode(), b"sobol", b"invnormal", 0, 0, 1, 0, b"1.1.0",
              b"numpy")
    tg = np.zeros(t, RESULT_TIMEGRID)
    tg["date"] = [d.serialNumber() for d in grid.dates()]
    tg["date_str"] = [x.encode() for x in ymd]
    tg["time"] = grid.times()
    tg["dt"][1:] = np.diff(tg["time"])
    models = np.zeros(a, RESULT_MODELS)
    types = ["model"] * len(names) if output_types is None else output_types
    for i, (n, src, out) in enumerate(zip(names, sources, types)):
        models[i] = (i, n.encode(), b"model", out.encode(), src.encode())
    np.savez(path, gen_info=gen, timegrid=tg, models=models, data=data,
             average_data=data.mean(axis=0), analytic_data=data.mean(axis=0))
