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
// - Help: every class gets `%feature("docstring") X "..."` right before its %rename, and every
//   method users call `%feature("docstring") X::method "..."`: the first line says what it is,
//   then the constructor forms with what each argument means and its unit (decimal rates,
//   year fractions), what a method returns, an example where it helps. A class written in
//   %pythoncode has a Python docstring. SWIG adds each wrapper's signature lines.
// - Keyword arguments and signatures of constructors come from the declared argument names
//   (the module's closing code reads them from the signature lines): nothing to add per class.
// - A repr shows what the object is: `%pythoncode %{ def __repr__(self): ... %}` in the class,
//   "<core_X 'name' key=value ...>"; a class without one shows its nearest base's.
// - Conversions that need nothing per class (conversions.i): QuantLib-Python's Date, Period,
//   Calendar, DayCounter and Currency are converted by value and its other objects refused;
//   texts with a NUL are refused; parameters named compounding/comp and frequency/freq also
//   take the text; parameters named fileName/filename also take an os.PathLike; those five
//   value types returned by reference are returned as copies.
%module(moduleimport="import _kestrova", docstring="Kestrova: economic scenario generation and a derivatives toolkit on QuantLib.

QuantLib's classes keep their names (Date, Period, Calendar, ...); the system's own classes
carry the prefix core_. help(k.core_X) describes a class, its constructor forms with their
argument names (keyword arguments are accepted) and its methods.") kestrova

// Every wrapper's docstring starts with its signatures (argument names and types); the
// hand-written docstrings of the interface files follow them.
%feature("autodoc", "1");

%{
#include <stdexcept>
#include <string>
#include <qle/version.hpp>
#include <qle/utilities/interruption.hpp>
#include <memory>

namespace kestrova {

    // A Python callback (cost function, solver function) raised. The interpreter's
    // exception is taken out of the interpreter at once, so that native code that catches and
    // carries on (QuantLib's simulated annealing skips failed draws) leaves the interpreter
    // clean, and it is put back as it was when the exception reaches the module's boundary.
    class PythonCallbackError : public std::exception {
      public:
        PythonCallbackError() : raised_(new Raised) {
            PyErr_Fetch(&raised_->type, &raised_->value, &raised_->traceback);
            PyObject* text = raised_->value ? PyObject_Str(raised_->value) : nullptr;
            const char* s = text ? PyUnicode_AsUTF8(text) : nullptr;
            message_ = std::string("Python callback raised: ") + (s ? s : "unknown error");
            Py_XDECREF(text);
            PyErr_Clear();
        }
        const char* what() const noexcept override { return message_.c_str(); }
        //! sets the callback's exception in the interpreter again
        void restore() const {
            Py_XINCREF(raised_->type);
            Py_XINCREF(raised_->value);
            Py_XINCREF(raised_->traceback);
            PyErr_Restore(raised_->type, raised_->value, raised_->traceback);
        }

      private:
        struct Raised {
            PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
            ~Raised() {
                Py_XDECREF(type);
                Py_XDECREF(value);
                Py_XDECREF(traceback);
            }
        };
        std::shared_ptr<Raised> raised_;
        std::string message_;
    };

}
%}

%exception {
    kestrova_foreignNote.clear();
    try {
        $action
    } catch (kestrova::PythonCallbackError& e) {
        e.restore();
        SWIG_fail;
    } catch (QuantLib::Interrupted&) {
        // the signal is pending again under its own handler: Python's raises KeyboardInterrupt
        if (PyErr_CheckSignals() == 0)
            PyErr_SetNone(PyExc_KeyboardInterrupt);
        SWIG_fail;
    } catch (std::out_of_range& e) {
        kestrova_setError(PyExc_IndexError, e.what());
        SWIG_fail;
    } catch (std::exception& e) {
        kestrova_setError(PyExc_RuntimeError, e.what());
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
%include "conversions.i"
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
%include "curvebootstrap.i"
%include "curveshocks.i"
%include "cashflows.i"
%include "swaps.i"
%include "bonds.i"
%include "observers.i"
%include "irmodels.i"
%include "shortratemodels.i"
%include "ratecalcs.i"
%include "operatorcalcs.i"
%include "instruments.i"
%include "options.i"
%include "optimization.i"
%include "solvers1d.i"
%include "calibration.i"
%include "payoffs.i"
%include "structured.i"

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


class _CppDefault:
    """A default argument value as the C++ declaration writes it."""
    def __init__(self, text):
        self.text = text

    def __repr__(self):
        return self.text


def _constructor_forms(doc, cls_name):
    """The argument names and defaults of each constructor form listed in a wrapper's
    docstring (its signature lines "__init__(X self, Type name, Type name=default) -> X")."""
    def split(text):
        parts, depth, current = [], 0, ""
        for ch in text:
            if ch in "<([":
                depth += 1
            elif ch in ">)]":
                depth -= 1
            if ch == "," and depth == 0:
                parts.append(current.strip())
                current = ""
            else:
                current += ch
        if current.strip():
            parts.append(current.strip())
        return parts

    # A form is a line "name(params) -> class"; its first parameter is "self" except on the
    # line SWIG writes with the C++ constructor's name.
    forms = []
    for line in (doc or "").splitlines():
        line = line.strip()
        start = line.find("(")
        if start <= 0 or not line[:start].isidentifier() or not line.endswith(
                "-> " + cls_name):
            continue
        depth, end = 0, None
        for i, ch in enumerate(line[start:], start):
            if ch == "(":
                depth += 1
            elif ch == ")":
                depth -= 1
                if depth == 0:
                    end = i
                    break
        if end is None:
            continue
        names, defaults = [], {}
        for param in split(line[start + 1:end]):
            decl, _, default = param.partition("=")
            name = decl.replace("&", " ").replace("*", " ").split()[-1]
            if name == "self" and not names:
                continue
            names.append(name)
            if default:
                defaults[name] = default.strip()
        forms.append((names, defaults))
    return forms


def _keyword_constructor(cls, init, forms):
    """__init__ taking the documented argument names as keywords, for every form."""
    import inspect

    env = dict(globals(), true=True, false=False)

    def default_value(text):
        try:
            return True, eval(text, env)
        except Exception:
            return False, None

    def bind(args, kwargs):
        for names, defaults in forms:
            if len(args) > len(names) or any(key not in names[len(args):] for key in kwargs):
                continue
            last = max([names.index(key) for key in kwargs] + [len(args) - 1])
            values, complete = list(args), True
            for name in names[len(args):last + 1]:
                if name in kwargs:
                    values.append(kwargs[name])
                    continue
                known, value = default_value(defaults.get(name, ""))
                if name not in defaults or not known:
                    complete = False
                    break
                values.append(value)
            required = len([n for n in names if n not in defaults])
            if complete and len(values) >= required:
                return values
        shown = ["(" + ", ".join(n + ("=" + d[n] if n in d else "") for n in names) + ")"
                 for names, d in forms]
        raise TypeError("%s() takes no such combination of arguments %s; its forms are %s"
                        % (cls.__name__, ", ".join(sorted(kwargs)), "; ".join(shown)))

    def __init__(self, *args, **kwargs):
        if kwargs:
            args = bind(args, kwargs)
        init(self, *args)

    __init__.__doc__ = init.__doc__
    __init__.__qualname__ = cls.__name__ + ".__init__"
    if len(forms) == 1:
        names, defaults = forms[0]
        params = [inspect.Parameter("self", inspect.Parameter.POSITIONAL_OR_KEYWORD)]
        for name in names:
            params.append(inspect.Parameter(
                name, inspect.Parameter.POSITIONAL_OR_KEYWORD,
                default=_CppDefault(defaults[name]) if name in defaults
                else inspect.Parameter.empty))
        __init__.__signature__ = inspect.Signature(params)
    return __init__


def _proxy_repr(self):
    return "<kestrova.%s>" % type(self).__name__


def _guarded_repr(written):
    """A written repr that falls back to the plain one on an object that is not usable (one
    whose construction failed, for example)."""
    def __repr__(self):
        try:
            return written(self)
        except Exception:
            return _proxy_repr(self)
    return __repr__


def _finish_classes():
    classes = [c for c in globals().values()
               if isinstance(c, type) and c.__module__ == __name__]
    # A class shows its nearest base's repr; SWIG's placeholder only where none is written.
    for cls in classes:
        if cls.__dict__.get("__repr__") is _swig_repr:
            del cls.__repr__
    for cls in classes:
        if cls.__repr__ is object.__repr__:
            cls.__repr__ = _proxy_repr
        elif "__repr__" in cls.__dict__:
            cls.__repr__ = _guarded_repr(cls.__dict__["__repr__"])
    for cls in classes:
        init = cls.__dict__.get("__init__")
        forms = _constructor_forms(getattr(init, "__doc__", None), cls.__name__) if init else []
        if forms and not hasattr(init, "__signature__"):
            cls.__init__ = _keyword_constructor(cls, init, forms)
_finish_classes()
del _finish_classes
%}

// The package's Python layer: one-call runs and configured runs (kestrova/simulation.py,
// kestrova/config.py).
%pythoncode %{
from kestrova.simulation import simulate
from kestrova.config import run_config
%}
