// The _kestrova module: one %exception for every wrapper, the version, and
// one guarded interface file per area.
//
// How an interface file is written (every file follows this, new ones included):
// - A class keeps its C++ name and gets its Python name with `%rename(core_X) X;`. Where the
//   Python constructor differs from the C++ one it is written as `%extend X { X(...) {...} }`.
//   No C++ subclass exists only to rename or to re-declare constructors.
// - Shared classes are declared `%shared_ptr(X)` before the class; an abstract base has a
//   private constructor (`private: X();`) so that Python cannot build it.
// - What a base class answers is declared once on that base (TermStructure,
//   VolatilityTermStructure, ProcessValue, ...); derived classes declare only their own.
// - Enumerations are taken from the C++ headers with `%include <header>` (ignoring what else
//   the header holds), not typed again.
// - An object built by a factory returning a base pointer: a builder `kestrova_newX` renamed
//   `new_core_X` (the name argument errors quote), and a Python class `core_X` deriving from
//   the base's proxy whose `__init__` adopts the builder's object (see rsg.i, evolver.i).
// - Argument names in declarations are the documented argument names: they are the Python
//   keyword names and appear in help() and in the stub file.
// - One file per area, named after what it holds; each file includes what it uses and is
//   guarded by `#ifndef kestrova_<file>_i`.
%module kestrova

%{
#include <stdexcept>
#include <string>
#include <qle/version.hpp>
%}

%exception {
    try {
        $action
    } catch (std::out_of_range& e) {
        PyErr_SetString(PyExc_IndexError, e.what());
        SWIG_fail;
    } catch (std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
        SWIG_fail;
    } catch (...) {
        PyErr_SetString(PyExc_RuntimeError, "unknown error");
        SWIG_fail;
    }
}

%init %{
    PyModule_AddStringConstant(m, "__version__", QuantLib::kestrovaVersion().c_str());
%}

%include "common.i"
%include "date.i"
%include "vectors.i"
%include "calendars.i"
%include "daycounters.i"
%include "currencies.i"
%include "linearalgebra.i"
%include "settings.i"
%include "parsers.i"
%include "timegrid.i"
%include "interpolation.i"
%include "yieldcurves.i"
%include "resultfile.i"
%include "quotes.i"
%include "volatility.i"
%include "schedules.i"
%include "rsg.i"
%include "processvalue.i"
%include "wrappercalcs.i"
%include "positioncalcs.i"
%include "equitymodels.i"
%include "evolver.i"
%include "conventions.i"
%include "irmodels.i"
%include "shortratemodels.i"
%include "ratecalcs.i"
%include "operatorcalcs.i"
%include "instruments.i"
%include "options.i"

%pythoncode %{
__version__ = _kestrova.__version__

# The module is also a package: its Python subpackages (kestrova.validation, ...) are installed
# in the folder of the same name beside it.
import os as _os
__path__ = [_os.path.join(_os.path.dirname(_os.path.abspath(__file__)), "kestrova")]
del _os

# Enumerators declared inside classes (Thirty360_BondBasis, DateGeneration_Backward, ...) are
# module constants too.
def _export_class_constants():
    g = globals()
    for name in dir(_kestrova):
        value = getattr(_kestrova, name)
        if name not in g and "_" in name and type(value) is int:
            g[name] = value
_export_class_constants()
del _export_class_constants
%}
