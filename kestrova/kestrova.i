// The _kestrova module: one %exception for every wrapper, the version, and
// one guarded interface file per area.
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
%include "calculations2.i"
%include "equitymodels.i"
%include "evolver.i"
%include "conventions.i"
%include "curveshocks.i"
%include "irmodels.i"
%include "calculations.i"

%pythoncode %{
__version__ = _kestrova.__version__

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
