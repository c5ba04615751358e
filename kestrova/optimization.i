#ifndef kestrova_optimization_i
#define kestrova_optimization_i

%include "common.i"
%include "linearalgebra.i"

%{
#include <ql/experimental/math/hybridsimulatedannealing.hpp>
#include <ql/math/optimization/bfgs.hpp>
#include <ql/math/optimization/conjugategradient.hpp>
#include <ql/math/optimization/constraint.hpp>
#include <ql/math/optimization/costfunction.hpp>
#include <ql/math/optimization/differentialevolution.hpp>
#include <ql/math/optimization/endcriteria.hpp>
#include <ql/math/optimization/levenbergmarquardt.hpp>
#include <ql/math/optimization/problem.hpp>
#include <ql/math/optimization/simplex.hpp>
#include <ql/math/optimization/steepestdescent.hpp>
#include <memory>

namespace kestrova {

    // The Python object behind a cost function: its value(x) and values(x) methods, called
    // with an Array, when it has them; else the object itself, called with one argument per
    // parameter (a number for value, a sequence for values; a sequence given where a number
    // is wanted counts as its sum of squares).
    // After the first Python exception no more Python is called: the exception is raised
    // again at once, and reaches the caller even through an optimiser that skips failures.
    class PyCostFunction : public QuantLib::CostFunction {
      public:
        explicit PyCostFunction(PyObject* function) : function_(function) {
            Py_XINCREF(function_);
        }
        ~PyCostFunction() override { Py_XDECREF(function_); }
        PyCostFunction(const PyCostFunction&) = delete;
        PyCostFunction& operator=(const PyCostFunction&) = delete;

        QuantLib::Real value(const QuantLib::Array& x) const override {
            PyObject* r = call("value", x);
            QuantLib::Real v = 0.0;
            if (isSequence(r)) {
                for (QuantLib::Real e : numbers(r))
                    v += e * e;
            } else {
                v = number(r);
            }
            Py_DECREF(r);
            return v;
        }
        QuantLib::Array values(const QuantLib::Array& x) const override {
            PyObject* r = call("values", x);
            if (!isSequence(r)) {
                QuantLib::Real v = number(r);
                Py_DECREF(r);
                return QuantLib::Array(1, v);
            }
            std::vector<QuantLib::Real> v = numbers(r);
            Py_DECREF(r);
            return QuantLib::Array(v.begin(), v.end());
        }
        //! the callback's exception, when an optimiser carried on past it
        void rethrow() const {
            if (failure_)
                throw *failure_;
        }

      private:
        static bool isSequence(PyObject* o) {
            return PySequence_Check(o) && !PyUnicode_Check(o) && !PyBytes_Check(o);
        }
        [[noreturn]] void fail() const {
            failure_.reset(new PythonCallbackError);
            throw *failure_;
        }
        PyObject* call(const char* method, const QuantLib::Array& x) const {
            rethrow();
            PyObject* arg = SWIG_NewPointerObj(new QuantLib::Array(x), SWIGTYPE_p_QuantLib__Array,
                                               SWIG_POINTER_OWN);
            PyObject* r = nullptr;
            if (PyObject_HasAttrString(function_, method)) {
                PyObject* name = PyUnicode_FromString(method);
                r = PyObject_CallMethodObjArgs(function_, name, arg, NULL);
                Py_DECREF(name);
            } else if (PyCallable_Check(function_)) {
                // as QuantLib's own Python bindings call it: one argument per parameter
                PyObject* params = PyTuple_New(x.size());
                for (QuantLib::Size i = 0; i < x.size(); ++i)
                    PyTuple_SET_ITEM(params, i, PyFloat_FromDouble(x[i]));
                r = PyObject_Call(function_, params, NULL);
                Py_DECREF(params);
            } else {
                PyErr_Format(PyExc_TypeError,
                             "a cost function is a callable or has a %s method", method);
            }
            Py_DECREF(arg);
            if (!r)
                fail();
            return r;
        }
        QuantLib::Real number(PyObject* r) const {
            QuantLib::Real v = PyFloat_AsDouble(r);
            if (v == -1.0 && PyErr_Occurred()) {
                Py_DECREF(r);
                PyErr_SetString(PyExc_TypeError,
                                "a cost function returns a number or a sequence of numbers");
                fail();
            }
            return v;
        }
        std::vector<QuantLib::Real> numbers(PyObject* r) const {
            std::vector<QuantLib::Real> v;
            const Py_ssize_t n = PySequence_Size(r);
            for (Py_ssize_t i = 0; i < n; ++i) {
                PyObject* item = PySequence_GetItem(r, i);
                if (!item) {
                    Py_DECREF(r);
                    fail();
                }
                const QuantLib::Real x = PyFloat_AsDouble(item);
                Py_DECREF(item);
                if (x == -1.0 && PyErr_Occurred()) {
                    Py_DECREF(r);
                    PyErr_SetString(PyExc_TypeError,
                                    "a cost function returns a number or a sequence of numbers");
                    fail();
                }
                v.push_back(x);
            }
            return v;
        }

        PyObject* function_;
        mutable std::unique_ptr<PythonCallbackError> failure_;
    };

    // QuantLib has no such class: its optimisers minimise a Problem. This is the usual way to
    // hand them a Python cost function.
    class Optimizer {
      public:
        QuantLib::Array solve(PyObject* function, QuantLib::Constraint& constraint,
                              QuantLib::OptimizationMethod& method,
                              const QuantLib::EndCriteria& endCriteria,
                              const QuantLib::Array& initialValue) const {
            PyCostFunction cost(function);
            QuantLib::Problem problem(cost, constraint, initialValue);
            method.minimize(problem, endCriteria);
            cost.rethrow();
            return problem.currentValue();
        }
    };

}
%}

%shared_ptr(QuantLib::OptimizationMethod)
%shared_ptr(QuantLib::Simplex)
%shared_ptr(QuantLib::LevenbergMarquardt)
%shared_ptr(QuantLib::ConjugateGradient)
%shared_ptr(QuantLib::SteepestDescent)
%shared_ptr(QuantLib::BFGS)
%shared_ptr(QuantLib::DifferentialEvolution)

%feature("docstring") QuantLib::Constraint "QuantLib's constraint on the parameters of an optimisation (a base: use NoConstraint, PositiveConstraint, BoundaryConstraint, CompositeConstraint or NonhomogeneousBoundaryConstraint).";
%feature("docstring") QuantLib::Constraint::test "test(params) -> bool: True when the Array params satisfies the constraint.";
%feature("docstring") QuantLib::Constraint::upperBound "upperBound(params) -> Array: the upper bound of each parameter.";
%feature("docstring") QuantLib::Constraint::lowerBound "lowerBound(params) -> Array: the lower bound of each parameter.";
%feature("docstring") QuantLib::NoConstraint "NoConstraint(): every parameter value is allowed.";
%feature("docstring") QuantLib::PositiveConstraint "PositiveConstraint(): every parameter positive.";
%feature("docstring") QuantLib::BoundaryConstraint "BoundaryConstraint(low, high): every parameter within [low, high].";
%feature("docstring") QuantLib::CompositeConstraint "CompositeConstraint(c1, c2): both constraints at once.";
%feature("docstring") QuantLib::NonhomogeneousBoundaryConstraint "NonhomogeneousBoundaryConstraint(low, high): parameter i within [low[i], high[i]] (sequences of numbers).";
%feature("docstring") QuantLib::EndCriteria "
EndCriteria(maxIterations, maxStationaryStateIterations, rootEpsilon, functionEpsilon,
            gradientNormEpsilon)

When an optimisation stops: after maxIterations iterations, after
maxStationaryStateIterations iterations without progress, or when the parameters, the
function value or the gradient's norm move by less than the epsilons. The reasons are the
constants EndCriteria_NoCriteria, _MaxIterations, _StationaryPoint, _StationaryFunctionValue,
_StationaryFunctionAccuracy, _ZeroGradientNorm, _Unknown.
";
%feature("docstring") QuantLib::EndCriteria::maxIterations "maxIterations() -> int: the most iterations.";
%feature("docstring") QuantLib::EndCriteria::maxStationaryStateIterations "maxStationaryStateIterations() -> int: the most iterations without progress.";
%feature("docstring") QuantLib::EndCriteria::rootEpsilon "rootEpsilon() -> float: the smallest move of the parameters that counts as progress.";
%feature("docstring") QuantLib::EndCriteria::functionEpsilon "functionEpsilon() -> float: the smallest move of the function value that counts as progress.";
%feature("docstring") QuantLib::EndCriteria::gradientNormEpsilon "gradientNormEpsilon() -> float: the gradient norm below which the point is stationary.";
%feature("docstring") QuantLib::Constraint::empty "empty() -> bool: True for a constraint without implementation.";
%feature("docstring") QuantLib::OptimizationMethod "QuantLib's optimisation method (a base); give one to Optimizer.solve.";
%feature("docstring") QuantLib::Simplex "Simplex(lambda_): Nelder-Mead downhill simplex; lambda_ is the size of the initial simplex.";
%feature("docstring") QuantLib::LevenbergMarquardt "
LevenbergMarquardt(epsfcn=1e-8, xtol=1e-8, gtol=1e-8, useCostFunctionsJacobian=False)

Least squares on the values (residuals) of the cost function: MINPACK's lmdif with forward
differences of relative step epsfcn; stops when the parameters move by less than xtol or the
gradient is orthogonal to the residuals within gtol.
";
%feature("docstring") QuantLib::ConjugateGradient "ConjugateGradient(): conjugate gradients with an Armijo line search (finite-difference gradient).";
%feature("docstring") QuantLib::SteepestDescent "SteepestDescent(): steepest descent with an Armijo line search.";
%feature("docstring") QuantLib::BFGS "BFGS(): the Broyden-Fletcher-Goldfarb-Shanno quasi-Newton method with an Armijo line search.";
%feature("docstring") QuantLib::DifferentialEvolution "
DifferentialEvolution()
DifferentialEvolution(populationMembers, stepsizeWeight, crossoverProbability, seed)

Differential evolution (best member with jitter, normal crossover) over the box of a
BoundaryConstraint or NonhomogeneousBoundaryConstraint; seed 0 draws one from the clock.
";
%feature("docstring") kestrova::Optimizer "Optimizer(): minimises a Python cost function with a QuantLib optimisation method.";
%feature("docstring") kestrova::Optimizer::solve "
solve(function, constraint, method, endCriteria, initialValue) -> Array

The parameters minimising function from initialValue (a sequence of numbers). function is
an object with value(x) (a number) and values(x) (residuals, for LevenbergMarquardt)
methods, called with an Array x of parameters, or a callable called with one argument per
parameter and returning either. An exception raised by function stops the optimisation and
is raised here as it was.

    k.Optimizer().solve(lambda x, y: (1 - x)**2 + 100 * (y - x**2)**2,
                        k.NoConstraint(), k.Simplex(0.1),
                        k.EndCriteria(10000, 1000, 1e-12, 1e-12, 1e-12), [-1.2, 1.0])
";

%rename(NoCriteria) QuantLib::EndCriteria::None;

namespace QuantLib {

    class Constraint {
      private:
        Constraint();
      public:
        bool empty() const;
        bool test(const Array& params) const;
        Array upperBound(const Array& params) const;
        Array lowerBound(const Array& params) const;
    };

    class NoConstraint : public Constraint {
      public:
        NoConstraint();
    };

    class PositiveConstraint : public Constraint {
      public:
        PositiveConstraint();
    };

    class BoundaryConstraint : public Constraint {
      public:
        BoundaryConstraint(Real low, Real high);
    };

    class CompositeConstraint : public Constraint {
      public:
        CompositeConstraint(const Constraint& c1, const Constraint& c2);
    };

    class NonhomogeneousBoundaryConstraint : public Constraint {
      public:
        NonhomogeneousBoundaryConstraint(const Array& low, const Array& high);
    };

    class EndCriteria {
      public:
        // EndCriteria's header holds the class itself; its reasons are declared here.
        enum Type { None, MaxIterations, StationaryPoint, StationaryFunctionValue,
                    StationaryFunctionAccuracy, ZeroGradientNorm, Unknown };
        EndCriteria(Size maxIterations, Size maxStationaryStateIterations, Real rootEpsilon,
                    Real functionEpsilon, Real gradientNormEpsilon);
        Size maxIterations() const;
        Size maxStationaryStateIterations() const;
        Real rootEpsilon() const;
        Real functionEpsilon() const;
        Real gradientNormEpsilon() const;
    };

    class OptimizationMethod {
      private:
        OptimizationMethod();
    };

    class Simplex : public OptimizationMethod {
      public:
        Simplex(Real lambda_);
    };

    class LevenbergMarquardt : public OptimizationMethod {
      public:
        LevenbergMarquardt(Real epsfcn = 1.0e-8, Real xtol = 1.0e-8, Real gtol = 1.0e-8,
                           bool useCostFunctionsJacobian = false);
    };

    class ConjugateGradient : public OptimizationMethod {
      public:
        ConjugateGradient();
    };

    class SteepestDescent : public OptimizationMethod {
      public:
        SteepestDescent();
    };

    class BFGS : public OptimizationMethod {
      public:
        BFGS();
    };

    class DifferentialEvolution : public OptimizationMethod {
      public:
        DifferentialEvolution();
        %extend {
            DifferentialEvolution(Size populationMembers, Real stepsizeWeight,
                                  Real crossoverProbability, unsigned long seed) {
                return new QuantLib::DifferentialEvolution(
                    QuantLib::DifferentialEvolution::Configuration()
                        .withPopulationMembers(populationMembers)
                        .withStepsizeWeight(stepsizeWeight)
                        .withCrossoverProbability(crossoverProbability)
                        .withSeed(seed));
            }
        }
    };

}

// Simulated annealing: QuantLib's hybrid annealing with its sampler, acceptance probability,
// temperature schedule and reannealing as template arguments; the three usual combinations.
%feature("docstring") QuantLib::SamplerGaussian "SamplerGaussian(seed): moves each parameter by a normal draw of variance its temperature.";
%feature("docstring") QuantLib::SamplerLogNormal "SamplerLogNormal(seed): multiplies each (positive) parameter by a log-normal draw of variance its temperature.";
%feature("docstring") QuantLib::SamplerMirrorGaussian "SamplerMirrorGaussian(lower, upper, seed): Gaussian moves reflected back into [lower, upper] (sequences of numbers).";
%feature("docstring") QuantLib::ProbabilityBoltzmannDownhill "ProbabilityBoltzmannDownhill(seed): takes every downhill move and an uphill one with Boltzmann probability.";
%feature("docstring") QuantLib::TemperatureExponential "TemperatureExponential(initialTemp, dimension, power=0.95): temperature initialTemp * power^step for each of dimension parameters.";
%feature("docstring") QuantLib::ReannealingTrivial "ReannealingTrivial(): no reannealing.";

%define KESTROVA_ANNEALING_DOC(Name, Sampler)
%feature("docstring") QuantLib::HybridSimulatedAnnealing<QuantLib::Sampler, QuantLib::ProbabilityBoltzmannDownhill, QuantLib::TemperatureExponential, QuantLib::ReannealingTrivial> "
Name(sampler, probability, temperature, reannealing=ReannealingTrivial(),
     startTemperature=200.0, endTemperature=0.01, reAnnealSteps=50,
     resetScheme=Name.ResetToBestPoint, resetSteps=150, localOptimizer=None,
     optimizeScheme=Name.EveryBestPoint)

Simulated annealing with a Sampler, a ProbabilityBoltzmannDownhill, a
TemperatureExponential and a ReannealingTrivial; every resetSteps steps it goes back to the
best point (Name.ResetToBestPoint), to the start (Name.ResetToOrigin) or not at all
(Name.NoResetScheme); with a localOptimizer (an OptimizationMethod) the best points
(Name.EveryBestPoint) or every new point (Name.EveryNewPoint) are polished by it. Draws whose cost QuantLib cannot compute are skipped; an exception raised by a
Python cost function stops the search.
";
%enddef
KESTROVA_ANNEALING_DOC(GaussianSimulatedAnnealing, SamplerGaussian)
KESTROVA_ANNEALING_DOC(MirrorGaussianSimulatedAnnealing, SamplerMirrorGaussian)
KESTROVA_ANNEALING_DOC(LogNormalSimulatedAnnealing, SamplerLogNormal)

namespace QuantLib {

    class SamplerGaussian {
      public:
        SamplerGaussian(unsigned long seed);
    };

    class SamplerLogNormal {
      public:
        SamplerLogNormal(unsigned long seed);
    };

    class SamplerMirrorGaussian {
      public:
        SamplerMirrorGaussian(const Array& lower, const Array& upper, unsigned long seed);
    };

    class ProbabilityBoltzmannDownhill {
      public:
        ProbabilityBoltzmannDownhill(unsigned long seed);
    };

    class TemperatureExponential {
      public:
        TemperatureExponential(Real initialTemp, Size dimension, Real power = 0.95);
    };

    struct ReannealingTrivial {
        ReannealingTrivial();
    };

    template <class Sampler, class Probability, class Temperature, class Reannealing>
    class HybridSimulatedAnnealing : public OptimizationMethod {
      public:
        // The class is a template: its enumerations are declared here.
        enum LocalOptimizeScheme { NoLocalOptimize, EveryNewPoint, EveryBestPoint };
        enum ResetScheme { NoResetScheme, ResetToBestPoint, ResetToOrigin };
        HybridSimulatedAnnealing(const Sampler& sampler, const Probability& probability,
                                 Temperature temperature,
                                 const Reannealing& reannealing = ReannealingTrivial(),
                                 Real startTemperature = 200.0, Real endTemperature = 0.01,
                                 Size reAnnealSteps = 50,
                                 ResetScheme resetScheme = ResetToBestPoint,
                                 Size resetSteps = 150,
                                 QuantLib::ext::shared_ptr<OptimizationMethod> localOptimizer =
                                     QuantLib::ext::shared_ptr<OptimizationMethod>(),
                                 LocalOptimizeScheme optimizeScheme = EveryBestPoint);
    };

}

%define KESTROVA_ANNEALING(Name, Sampler)
%shared_ptr(QuantLib::HybridSimulatedAnnealing<QuantLib::Sampler, QuantLib::ProbabilityBoltzmannDownhill, QuantLib::TemperatureExponential, QuantLib::ReannealingTrivial>)
%template(Name) QuantLib::HybridSimulatedAnnealing<QuantLib::Sampler, QuantLib::ProbabilityBoltzmannDownhill, QuantLib::TemperatureExponential, QuantLib::ReannealingTrivial>;
%enddef
KESTROVA_ANNEALING(GaussianSimulatedAnnealing, SamplerGaussian)
KESTROVA_ANNEALING(MirrorGaussianSimulatedAnnealing, SamplerMirrorGaussian)
KESTROVA_ANNEALING(LogNormalSimulatedAnnealing, SamplerLogNormal)

namespace kestrova {

    class Optimizer {
      public:
        Optimizer();
        QuantLib::Array solve(PyObject* function, QuantLib::Constraint& constraint,
                              QuantLib::OptimizationMethod& method,
                              const QuantLib::EndCriteria& endCriteria,
                              const QuantLib::Array& initialValue) const;
    };

}

#endif
