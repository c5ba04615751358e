"""Random sequence generators: kinds, identities and failures, with QuantLib as the oracle."""
import math

import numpy as np
import pytest
import QuantLib as ql

import kestrova as k


def draws(g, n):
    return np.array([list(g.nextSequence()) for _ in range(n)])


@pytest.mark.parametrize(
    "kind, oracle",
    [
        (("pseudo", "mersennetwister", "invnormal"),
         lambda d, s: ql.InvCumulativeMersenneTwisterGaussianRsg(
             ql.MersenneTwisterUniformRsg(d, ql.MersenneTwisterUniformRng(s)))),
        (("crude", "lecuyer", "invnormal"),
         lambda d, s: ql.InvCumulativeLecuyerGaussianRsg(
             ql.LecuyerUniformRsg(d, ql.LecuyerUniformRng(s)))),
        (("Pseudo", "KNUTH", "Uniform"),
         lambda d, s: ql.KnuthUniformRsg(d, ql.KnuthUniformRng(s))),
        (("SOBOL", "joekuod7", "uniform"),
         lambda d, s: ql.SobolRsg(d, s, ql.SobolRsg.JoeKuoD7)),
        (("sobol", "kuo3", "invnormal"),
         lambda d, s: ql.InvCumulativeSobolGaussianRsg(ql.SobolRsg(d, s, ql.SobolRsg.Kuo3))),
        (("halton", "", "uniform"), lambda d, s: ql.HaltonRsg(d, s, True, False)),
    ],
)
def test_sequences_are_quantlibs(kind, oracle):
    dim, seed = 9, 17
    g = k.core_Rsg(100, dim, seed, 0, False, *kind)
    q = oracle(dim, seed)
    for _ in range(30):
        assert list(g.nextSequence()) == list(q.nextSequence().value())


@pytest.mark.parametrize(
    "kind",
    [("pseudo", e, t) for e in ("mersennetwister", "knuth", "ranlux3", "ranlux4", "lecuyer")
     for t in ("uniform", "boxmullernormal", "centrallimitnormal", "invnormal", "possion",
               "studentt")]
    + [(r, "jaeckel", t) for r in ("sobol", "halton", "faure")
       for t in ("uniform", "invnormal", "possion")],
)
def test_skip_is_the_later_sequence_and_reset_returns_to_it(kind):
    full = draws(k.core_Rsg(50, 6, 123, 0, False, *kind), 8)
    skipped = k.core_Rsg(50, 6, 123, 5, False, *kind)
    assert skipped.skip() == 5
    np.testing.assert_array_equal(draws(skipped, 3), full[5:])
    skipped.reset()
    np.testing.assert_array_equal(draws(skipped, 1)[0], full[5])


def test_generator_fields():
    g = k.core_Rsg(11, 4, 5, 2, True, "pseudo", "ranlux4", "boxmullernormal")
    assert (g.type(), g.dimension(), g.sampleNum(), g.seed(), g.skip(), g.isMomentMatching()) == (
        "Ranlux4", 4, 11, 5, 2, True)
    assert k.core_Rsg(11, 4, 5, 0, False, "faure", "", "uniform").type() == "Faure"
    ext = k.core_RsgExternal(11, 2, [[0.5, 0.5]] * 11)
    lhs = k.core_RsgLatinHs(k.core_Rsg(11, 2, 5, 0, False, "pseudo", "knuth", "uniform"), 2,
                            "Uniform")
    for h in (ext, lhs):
        assert isinstance(h, k.IRsgWrapper)
        assert not hasattr(h, "seed") and not hasattr(h, "isMomentMatching")
    assert (ext.type(), lhs.type()) == ("External", "LatinHS")


@pytest.mark.parametrize(
    "kind, dim, skip",
    [(("pseudo", "mersennetwister", "invnormal"), 4, 0),
     (("pseudo", "knuth", "boxmullernormal"), 5, 3),
     (("sobol", "jaeckel", "invnormal"), 6, 9),
     (("faure", "", "invnormal"), 3, 1)],
)
def test_mean_matched_samples_average_to_zero(kind, dim, skip):
    n = 300
    mm = k.core_Rsg(n, dim, 9, skip, True, *kind)
    raw = k.core_Rsg(n, dim, 9, skip, False, *kind)
    x, z = draws(mm, n + 1), draws(raw, n + 1)
    np.testing.assert_allclose(x[:n].mean(axis=0), 0.0, atol=1e-13)
    # the shift is the unmatched sample mean, and it stays in force past sampleNum
    np.testing.assert_allclose(x - z, np.broadcast_to(-z[:n].mean(axis=0), x.shape), atol=1e-13)


def test_box_muller_moments_and_odd_dimension():
    x = draws(k.core_Rsg(5000, 7, 3, 0, False, "pseudo", "mersennetwister", "boxmullernormal"),
              5000)
    assert x.shape == (5000, 7)
    n = x.size
    assert abs(x.mean()) < 5 / math.sqrt(n)
    assert abs(x.var() - 1.0) < 5 * math.sqrt(2.0 / n)


def test_seed_zero_reports_the_seed_it_used():
    a = k.core_Rsg(20, 50, 0, 1, False, "sobol", "jaeckel", "invnormal")
    b = k.core_Rsg(20, 50, 0, 1, False, "sobol", "jaeckel", "invnormal")
    assert a.seed() > 0 and a.seed() != b.seed()
    again = k.core_Rsg(20, 50, a.seed(), 1, False, "sobol", "jaeckel", "invnormal")
    np.testing.assert_array_equal(draws(again, 3), draws(a, 3))



def test_a_drawn_seed_fits_the_result_file(tmp_path):
    # the file keeps the seed in a signed 32-bit field; half of all unsigned draws would not fit
    today = k.Date(15, 1, 2025)
    model = k.core_GBMConstModel("eq", 100.0, 0.03, 0.01, 0.2)
    grid = k.core_TimeEqualGrid(today, 1, 1)
    for _ in range(24):
        rsg = k.core_Rsg(11, 1, 0, 0, False, "pseudo", "mersennetwister", "invnormal")
        assert 0 < rsg.seed() < 2**31
        k.core_ScenarioGenerator2([model], [], [[1.0]], grid, rsg, str(tmp_path / "s.npz"),
                                  False, "", "{}").generate()


def test_latin_hypercube_strata():
    n = 10
    base = k.core_Rsg(100, n, 4, 0, False, "halton", "", "uniform")
    lhs = k.core_RsgLatinHs(base, n, "Uniform")
    for row in draws(lhs, 20):
        assert sorted(np.floor(n * row).astype(int)) == list(range(n))
    normal = k.core_RsgLatinHs(base, 2 * n, "InvNormal")
    row = draws(normal, 1)[0]
    cdf = np.array([ql.CumulativeNormalDistribution()(v) for v in row])
    for block in (cdf[:n], cdf[n:]):
        assert sorted(np.floor(n * block).astype(int)) == list(range(n))


def test_external_table_replay():
    table = [[r, r + 0.5] for r in range(12)]
    g = k.core_RsgExternal(12, 2, table)
    np.testing.assert_array_equal(draws(g, 12), table)
    with pytest.raises(RuntimeError, match=r"^not enough external array size - 12$"):
        g.nextSequence()
    g.reset()
    assert list(g.nextSequence()) == [0, 0.5]


@pytest.mark.parametrize(
    "call, text",
    [
        (lambda: k.core_Rsg(10, 3, 1, 0, False, "pseudo", "knuth", "uniform"),
         "sampleNum must be bigger than 10"),
        (lambda: k.core_Rsg(11, 0, 1, 0, False, "pseudo", "knuth", "uniform"),
         "dimension must be strict positive"),
        (lambda: k.core_Rsg(11, 3, 1, -2, False, "pseudo", "knuth", "uniform"),
         "skip must be positive"),
        (lambda: k.core_Rsg(11, 3, -1, 0, False, "pseudo", "knuth", "uniform"),
         "seed must be positive"),
        (lambda: k.core_Rsg(11, 3, 1, 0, False, "lattice", "", "uniform"),
         "unknown randomtype : lattice\navailable - pseudo, sobol, halton, faure"),
        (lambda: k.core_Rsg(11, 3, 1, 0, False, "pseudo", "knuth", "gauss"),
         "unknown random transform type : gauss\navailable - uniform, boxmullernormal, "
         "centrallimitnormal, invnormal, possion, studentt"),
        (lambda: k.core_Rsg(11, 3, 1, 0, False, "pseudo", "mt", "uniform"),
         "unknown psuedo randomtype : mt\navailable - mersennetwister, knuth, ranlux3, ranlux4, "
         "lecuyer"),
        (lambda: k.core_Rsg(11, 3, 1, 0, False, "sobol", "", "uniform"),
         "unknown sobol directionInteger type : \navailable - unit, jaeckel, sobollevitan, "
         "sobollevitanlemieux, joekuod5, joekuod6, joekuod7, kuo, kuo2, kuo3"),
        (lambda: k.core_Rsg(11, 3, 1, 0, True, "sobol", "unit", "uniform"),
         "Moment Matching is not supported"),
        (lambda: k.core_Rsg(11, 3, 1, 0, False, "sobol", "unit", "boxmullernormal"),
         "low-discrepancy not supported"),
        (lambda: k.core_RsgExternal(12, 2, []), "arr2d size must be positive"),
        (lambda: k.core_RsgExternal(1, 2, [[1.0]]),
         "arr2d[0] size must be greater than or equal to dimension(2)"),
        (lambda: k.core_RsgExternal(2, 1, [[1.0]] * 3),
         "array size(3) must be same to sampleNum(2)"),
        (lambda: k.core_RsgLatinHs(k.core_Rsg(11, 4, 1, 0, False, "faure", "", "uniform"), 2,
                                   "uniform"),
         "LHS dimension must be larger than baseRsg dimension"),
        (lambda: k.core_RsgLatinHs(k.core_Rsg(11, 4, 1, 0, False, "faure", "", "uniform"), 6,
                                   "uniform"),
         "dimension is not valid with baseRsg's dimension - multiple by each other"),
    ],
)
def test_failures(call, text):
    with pytest.raises(RuntimeError) as e:
        call()
    assert str(e.value) == text


def test_argument_conversion():
    with pytest.raises(TypeError, match="argument 5 of type 'bool'"):
        k.core_Rsg(11, 3, 1, 0, 1, "pseudo", "knuth", "uniform")
    with pytest.raises(ValueError, match="^invalid null reference in method 'new_core_RsgLatinHs'"):
        k.core_RsgLatinHs(None, 3, "uniform")
