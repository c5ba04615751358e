#ifndef kestrova_solvers1d_i
#define kestrova_solvers1d_i

%include "common.i"

%{
#include <ql/math/solvers1d/bisection.hpp>
#include <ql/math/solvers1d/brent.hpp>
#include <ql/math/solvers1d/falseposition.hpp>
#include <ql/math/solvers1d/newton.hpp>
#include <ql/math/solvers1d/newtonsafe.hpp>
#include <ql/math/solvers1d/ridder.hpp>
#include <ql/math/solvers1d/secant.hpp>

namespace kestrova {

    // A Python function of one real for QuantLib's solvers: called with x; its derivative
    // (Newton, NewtonSafe) is the function object's derivative(x) method.
    class PyFunction1D {
      public:
        explicit PyFunction1D(PyObject* function) : function_(function) {}
        QuantLib::Real operator()(QuantLib::Real x) const {
            return result(PyObject_CallFunction(function_, "d", x));
        }
        QuantLib::Real derivative(QuantLib::Real x) const {
            return result(PyObject_CallMethod(function_, "derivative", "d", x));
        }

      private:
        static QuantLib::Real result(PyObject* r) {
            if (!r)
                throw PythonCallbackError();
            const QuantLib::Real v = PyFloat_AsDouble(r);
            Py_DECREF(r);
            if (v == -1.0 && PyErr_Occurred()) {
                PyErr_SetString(PyExc_TypeError, "a solver's function returns a number");
                throw PythonCallbackError();
            }
            return v;
        }
        PyObject* function_;
    };

}
%}

%define KESTROVA_SOLVER(Solver, Description)
%feature("docstring") QuantLib::Solver Description;
%feature("docstring") QuantLib::Solver::solve "
solve(function, accuracy, guess, step) -> float
solve(function, accuracy, guess, xMin, xMax) -> float

A root of function (a Python callable of one float returning a float) within accuracy:
from guess, first bracketed by steps of step, or within [xMin, xMax]. An exception raised by
function is raised here as it was.
";
%feature("docstring") QuantLib::Solver::setMaxEvaluations "setMaxEvaluations(evaluations): at most this many function calls (100 by default).";
%feature("docstring") QuantLib::Solver::setLowerBound "setLowerBound(lowerBound): the search never goes below lowerBound.";
%feature("docstring") QuantLib::Solver::setUpperBound "setUpperBound(upperBound): the search never goes above upperBound.";
namespace QuantLib {
    class Solver {
      public:
        Solver();
        void setMaxEvaluations(Size evaluations);
        void setLowerBound(Real lowerBound);
        void setUpperBound(Real upperBound);
        %extend {
            Real solve(PyObject* function, Real accuracy, Real guess, Real step) const {
                return self->solve(kestrova::PyFunction1D(function), accuracy, guess, step);
            }
            Real solve(PyObject* function, Real accuracy, Real guess, Real xMin,
                       Real xMax) const {
                return self->solve(kestrova::PyFunction1D(function), accuracy, guess, xMin,
                                   xMax);
            }
        }
    };
}
%enddef

KESTROVA_SOLVER(Brent, "Brent(): the method of Brent, inverse quadratic interpolation safeguarded by bisection.")
KESTROVA_SOLVER(Bisection, "Bisection(): bisection of the bracket.")
KESTROVA_SOLVER(FalsePosition, "FalsePosition(): regula falsi on the bracket.")
KESTROVA_SOLVER(Ridder, "Ridder(): the method of Ridders.")
KESTROVA_SOLVER(Secant, "Secant(): the secant method.")
KESTROVA_SOLVER(Newton, "Newton(): Newton-Raphson; function must also have a derivative(x) method.")
KESTROVA_SOLVER(NewtonSafe, "NewtonSafe(): Newton-Raphson safeguarded by bisection; function must also have a derivative(x) method.")

#endif
