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
%include "calendars.i"
%include "daycounters.i"
%include "currencies.i"
%include "linearalgebra.i"
%include "settings.i"
%include "vectors.i"
%include "parsers.i"
%include "timegrid.i"
