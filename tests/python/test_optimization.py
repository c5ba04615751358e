"""QuantLib's optimisers and one-dimensional solvers on Python functions."""
import math

import pytest

import kestrova as k
from oracle import quantlib


def rosenbrock(x, y):
    return (1 - x) ** 2 + 100 * (y - x * x) ** 2


class RosenbrockResiduals:
    """The cost-function protocol: value and values of an Array of parameters."""

    def value(self, p):
        return sum(r * r for r in self.values(p))

    def values(self, p):
        return [1 - p[0], 10 * (p[1] - p[0] * p[0])]


def end_criteria(iterations=100000):
    return k.EndCriteria(iterations, min(10000, iterations // 2), 1e-12, 1e-12, 1e-12)


def annealing(kind, sampler, local):
    return kind(sampler, k.ProbabilityBoltzmannDownhill(2), k.TemperatureExponential(1.0, 2),
                k.ReannealingTrivial(), 1.0, 1e-4, 50, kind.ResetToBestPoint, 150, local)


# (method, cost function, constraint, start, tolerance); 2,000 iterations at most, steepest
# descent excepted (it zigzags down the valley)
MINIMISERS = [
    (lambda: k.Simplex(0.1), rosenbrock, k.NoConstraint(), [-1.2, 1.0], 1e-8),
    (lambda: k.LevenbergMarquardt(), RosenbrockResiduals(), k.NoConstraint(), [-1.2, 1.0], 1e-8),
    (lambda: k.LevenbergMarquardt(), lambda x, y: [1 - x, 10 * (y - x * x)], k.NoConstraint(),
     [-1.2, 1.0], 1e-8),
    (lambda: k.SteepestDescent(), rosenbrock, k.NoConstraint(), [-1.2, 1.0], 1e-7),
    (lambda: k.BFGS(), RosenbrockResiduals(), k.NoConstraint(), [-1.2, 1.0], 1e-8),
    (lambda: k.DifferentialEvolution(40, 0.6, 0.9, 42), rosenbrock,
     k.BoundaryConstraint(-3.0, 3.0), [0.0, 0.0], 1e-6),
    (lambda: annealing(k.GaussianSimulatedAnnealing, k.SamplerGaussian(1), k.Simplex(0.1)),
     rosenbrock, k.NoConstraint(), [-1.2, 1.0], 1e-6),
    (lambda: annealing(k.MirrorGaussianSimulatedAnnealing,
                       k.SamplerMirrorGaussian([-3.0, -3.0], [3.0, 3.0], 1), k.Simplex(0.1)),
     rosenbrock, k.NoConstraint(), [0.5, 0.5], 1e-6),
    (lambda: annealing(k.LogNormalSimulatedAnnealing, k.SamplerLogNormal(1), k.Simplex(0.1)),
     rosenbrock, k.NonhomogeneousBoundaryConstraint([0.0, 0.0], [3.0, 3.0]), [0.5, 0.5], 1e-6),
]


@pytest.mark.parametrize("method, cost, constraint, start, tolerance", MINIMISERS)
def test_optimisers_find_rosenbrocks_minimum(method, cost, constraint, start, tolerance):
    m = method()
    iterations = 100000 if isinstance(m, k.SteepestDescent) else 2000
    found = k.Optimizer().solve(cost, constraint, m, end_criteria(iterations), start)
    assert list(found) == pytest.approx([1.0, 1.0], abs=tolerance)


def test_the_same_path_as_quantlibs_own_bindings():
    # Deterministic methods take the same steps as QuantLib-Python's on the same function,
    # wherever they stop (conjugate gradients stall short of the minimum from here).
    methods = {"Simplex": lambda: k.Simplex(0.1), "ConjugateGradient": k.ConjugateGradient,
               "SteepestDescent": k.SteepestDescent, "BFGS": k.BFGS}
    theirs = quantlib("""
f = lambda x, y: (1 - x) ** 2 + 100 * (y - x * x) ** 2
ec = ql.EndCriteria(100000, 10000, 1e-12, 1e-12, 1e-12)
methods = {"Simplex": ql.Simplex(0.1), "ConjugateGradient": ql.ConjugateGradient(),
           "SteepestDescent": ql.SteepestDescent(), "BFGS": ql.BFGS()}
result = {name: list(ql.Optimizer().solve(f, ql.NoConstraint(), m, ec, ql.Array([-1.2, 1.0])))
          for name, m in methods.items()}
""")
    for name, method in methods.items():
        ours = k.Optimizer().solve(rosenbrock, k.NoConstraint(), method(), end_criteria(),
                                   [-1.2, 1.0])
        assert list(ours) == pytest.approx(theirs[name], rel=1e-12), name


class Broken(Exception):
    pass


def fails(*args):
    raise Broken("from the cost function")


@pytest.mark.parametrize("method", [
    lambda: k.Simplex(0.1), k.LevenbergMarquardt, k.BFGS,
    lambda: k.DifferentialEvolution(10, 0.5, 0.9, 1),
    # annealing skips draws it cannot value; a Python exception still stops it
    lambda: annealing(k.GaussianSimulatedAnnealing, k.SamplerGaussian(1), k.Simplex(0.1)),
])
def test_an_exception_in_the_cost_function_reaches_the_caller(method):
    with pytest.raises(Broken, match="from the cost function"):
        k.Optimizer().solve(fails, k.BoundaryConstraint(-1.0, 1.0), method(), end_criteria(50),
                            [0.5, 0.5])


def test_cost_function_results_are_checked():
    with pytest.raises(TypeError, match="returns a number or a sequence of numbers"):
        k.Optimizer().solve(lambda x: "far", k.NoConstraint(), k.Simplex(0.1), end_criteria(),
                            [1.0])
    with pytest.raises(TypeError, match="is a callable or has a value method"):
        k.Optimizer().solve(42, k.NoConstraint(), k.Simplex(0.1), end_criteria(), [1.0])


def test_constraints():
    cases = [
        (k.NoConstraint(), [-1e9, 1e9], True),
        (k.PositiveConstraint(), [1.0, 0.5], True),
        (k.PositiveConstraint(), [1.0, -0.5], False),
        (k.BoundaryConstraint(0.0, 1.0), [0.2, 0.9], True),
        (k.BoundaryConstraint(0.0, 1.0), [0.2, 1.1], False),
        (k.CompositeConstraint(k.PositiveConstraint(), k.BoundaryConstraint(-1.0, 1.0)),
         [0.5, -0.5], False),
        (k.NonhomogeneousBoundaryConstraint([0.0, -2.0], [1.0, 0.0]), [0.5, -1.0], True),
        (k.NonhomogeneousBoundaryConstraint([0.0, -2.0], [1.0, 0.0]), [0.5, 0.5], False),
    ]
    for constraint, point, ok in cases:
        assert constraint.test(point) == ok, (constraint, point)
    bounded = k.NonhomogeneousBoundaryConstraint([0.0, -2.0], [1.0, 0.0])
    assert list(bounded.lowerBound([0.5, 0.5])) == [0.0, -2.0]
    assert list(bounded.upperBound([0.5, 0.5])) == [1.0, 0.0]


def test_constants():
    assert [k.EndCriteria_NoCriteria, k.EndCriteria_MaxIterations, k.EndCriteria_StationaryPoint,
            k.EndCriteria_StationaryFunctionValue, k.EndCriteria_StationaryFunctionAccuracy,
            k.EndCriteria_ZeroGradientNorm, k.EndCriteria_Unknown] == list(range(7))
    for kind in ("Gaussian", "MirrorGaussian", "LogNormal"):
        assert [getattr(k, f"{kind}SimulatedAnnealing_{s}") for s in
                ("NoResetScheme", "ResetToBestPoint", "ResetToOrigin")] == [0, 1, 2]
    ec = k.EndCriteria(100, 10, 1e-6, 1e-7, 1e-8)
    assert (ec.maxIterations(), ec.maxStationaryStateIterations(), ec.rootEpsilon(),
            ec.functionEpsilon(), ec.gradientNormEpsilon()) == (100, 10, 1e-6, 1e-7, 1e-8)


class Cubic:
    """x^3 - 2x - 5, with the derivative Newton's methods ask for."""

    calls = 0

    def __call__(self, x):
        self.calls += 1
        return x ** 3 - 2 * x - 5

    def derivative(self, x):
        return 3 * x * x - 2


ROOT = 2.0945514815423265


@pytest.mark.parametrize("solver", [k.Brent, k.Bisection, k.FalsePosition, k.Ridder, k.Secant,
                                    k.Newton, k.NewtonSafe])
def test_solvers_find_roots_of_python_functions(solver):
    assert solver().solve(Cubic(), 1e-12, 2.0, 0.5) == pytest.approx(ROOT, abs=1e-10)
    assert solver().solve(Cubic(), 1e-12, 2.0, 1.0, 3.0) == pytest.approx(ROOT, abs=1e-10)
    if solver not in (k.Newton, k.NewtonSafe):  # a plain function has no derivative
        root = solver().solve(math.cos, 1e-12, 1.0, 0.0, 3.0)
        assert root == pytest.approx(math.pi / 2, abs=1e-10)


def test_solver_settings_and_errors():
    s = k.Brent()
    s.setMaxEvaluations(3)
    with pytest.raises(RuntimeError, match="unable to bracket root in 3 function evaluations"):
        s.solve(Cubic(), 1e-15, 10.0, 0.001)
    bounded = k.Brent()
    bounded.setLowerBound(2.5)
    with pytest.raises(RuntimeError):
        bounded.solve(Cubic(), 1e-12, 3.0, 0.5)
    with pytest.raises(ZeroDivisionError):
        k.Ridder().solve(lambda x: 1 / 0, 1e-8, 1.0, 0.1)
    with pytest.raises(AttributeError, match="derivative"):
        k.Newton().solve(lambda x: x - 1, 1e-8, 0.0, 0.5)
    with pytest.raises(TypeError, match="returns a number"):
        k.Secant().solve(lambda x: None, 1e-8, 0.0, 0.5)
