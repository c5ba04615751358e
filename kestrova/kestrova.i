// The _kestrova extension module: one %exception for every wrapper, the version, and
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
//   the base's proxy whose `__init__` adopts the builder's object (kestrova/_generation.py,
//   kestrova/_instruments.py).
// - Argument names in declarations are the documented argument names: they are the Python
//   keyword names and appear in help() and in the stub file.
// - One file per area, named after what it holds; each file includes what it uses and is
//   guarded by `#ifndef kestrova_<file>_i`.
// - Help: every class gets `%feature("docstring") X "..."` right before its %rename, and every
//   method users call `%feature("docstring") X::method "..."`: the first line says what it is,
//   then the constructor forms with what each argument means and its unit (decimal rates,
//   year fractions), what a method returns, an example where it helps. SWIG adds each
//   wrapper's signature lines.
// - No Python here: what a class answers in Python (reprs, numpy views, operators, classes
//   adopting a factory's object) is written in the typed modules of the package (kestrova/*.py)
//   and attached to the wrapped class there.
// - Keyword arguments and signatures of constructors come from the declared argument names
//   (the build writes them into kestrova._constructors): nothing to add per class.
// - A repr shows what the object is, "<core_X 'name' key=value ...>" (kestrova/*.py); a class
//   without one shows its nearest base's.
// - Conversions that need nothing per class (conversions.i): QuantLib-Python's Date, Period,
//   Calendar, DayCounter and Currency are converted by value and its other objects refused;
//   texts with a NUL are refused; parameters named compounding/comp and frequency/freq also
//   take the text; parameters named fileName/filename also take an os.PathLike; those five
//   value types returned by reference are returned as copies.
// The extension module is _kestrova (the build names it with -interface); SWIG's proxy of it is
// the package's generated core, kestrova._core, whose names the package kestrova exports.
%module(moduleimport="import _kestrova", docstring="The generated proxy of the extension module _kestrova; use the package kestrova.") _core

// Every wrapper's docstring starts with its signatures (argument names and types); the
// hand-written docstrings of the interface files follow them.
%feature("autodoc", "1");

%{
#include <stdexcept>
#include <string>
#include <qle/version.hpp>
#include <qle/utilities/interruption.hpp>
#include <chrono>
#include <memory>
#include <mutex>
#include <new>
#include <pthread.h>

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

    // One call into the module at a time, whatever the thread: QuantLib's settings and
    // observers are not thread-safe. Recursive, so that a callback of a call (a progress
    // function, a cost function) may call the module again. A thread never waits for it while
    // holding the interpreter lock: the thread inside may need the interpreter for a callback.
    class ModuleLock {
      public:
        ModuleLock() {
            if (mutex().try_lock()) {
                held_ = true;
                return;
            }
            for (;;) {
                bool got = false;
                Py_BEGIN_ALLOW_THREADS
                got = mutex().try_lock_for(std::chrono::milliseconds(50));
                Py_END_ALLOW_THREADS
                if (got) {
                    held_ = true;
                    return;
                }
                // a main thread kept waiting still answers Ctrl-C
                if (PyErr_CheckSignals() != 0)
                    return;
            }
        }
        ~ModuleLock() {
            if (held_)
                mutex().unlock();
        }
        ModuleLock(const ModuleLock&) = delete;
        ModuleLock& operator=(const ModuleLock&) = delete;
        //! false when waiting was interrupted: the Python error is set
        bool held() const { return held_; }
        /*! In a process forked while another thread was inside the module, the lock starts
            free: the thread that held it does not exist there, and the child (a worker of a
            process pool) would otherwise wait for it forever at its first call. */
        static void freeInChild() { new (&mutex()) std::recursive_timed_mutex; }

      private:
        static std::recursive_timed_mutex& mutex() {
            static std::recursive_timed_mutex m;
            return m;
        }
        bool held_ = false;
    };

    // The body of a long call: other Python threads run meanwhile, and SIGINT/SIGTERM become
    // QuantLib::Interrupted at the work's next check. The guard goes first, handing a caught
    // signal back to Python's handler, then the interpreter lock is taken back.
    class LongCall {
      public:
        LongCall() = default;
        LongCall(const LongCall&) = delete;
        LongCall& operator=(const LongCall&) = delete;

      private:
        // A signal that came before the guard, while the call's arguments were converted, is
        // pending with Python's handler: the call stops before it starts instead of running
        // to its end. Checked once the guard holds the signals, so none falls in between.
        struct NothingPending {
            NothingPending() {
                if (PyErr_CheckSignals() != 0)
                    throw PythonCallbackError(); // carries KeyboardInterrupt to the boundary
            }
        };
        struct Released {
            PyThreadState* state = PyEval_SaveThread();
            ~Released() { PyEval_RestoreThread(state); }
        };
        QuantLib::InterruptionGuard guard_;
        NothingPending nothingPending_;
        Released released_;
    };

    // The Python error for the exception in flight (called in a catch block).
    inline void raiseInPython() {
        try {
            throw;
        } catch (PythonCallbackError& e) {
            e.restore();
        } catch (QuantLib::Interrupted&) {
            // the signal is pending again under its own handler: Python's raises
            // KeyboardInterrupt
            if (PyErr_CheckSignals() == 0)
                PyErr_SetNone(PyExc_KeyboardInterrupt);
        } catch (std::out_of_range& e) {
            kestrova_setError(PyExc_IndexError, e.what());
        } catch (std::exception& e) {
            kestrova_setError(PyExc_RuntimeError, e.what());
        } catch (...) {
            PyErr_SetString(PyExc_RuntimeError, "unknown error");
        }
    }

}
%}

// Every call into the module holds the module lock (above), so QuantLib's shared state (its
// settings, observers, fixings) sees one call at a time; a call marked %kestrova_long also lets
// other Python threads run while it works and stops on Ctrl-C.
%define KESTROVA_CALL(WHILE_RUNNING)
{
    kestrova::ModuleLock kestrova_lock;
    if (!kestrova_lock.held())
        SWIG_fail;
    kestrova_foreignNote.clear();
    try {
        WHILE_RUNNING
        $action
    } catch (...) {
        kestrova::raiseInPython();
        SWIG_fail;
    }
}
%enddef

%exception KESTROVA_CALL()

// A call that can run for long: its $action must touch no Python object (callbacks take the
// interpreter lock back themselves). Declared before the declaration it names, which it
// matches as %exception does (every overload of a name).
%define %kestrova_long(DECL)
%exception DECL KESTROVA_CALL(kestrova::LongCall kestrova_long;)
%enddef

%init %{
    PyModule_AddStringConstant(m, "__version__", QuantLib::kestrovaVersion().c_str());
    pthread_atfork(nullptr, nullptr, &kestrova::ModuleLock::freeInChild);
%}

%include "common.i"
%include "docstrings.i"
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
%include "shortratemodels.i"
%include "ratecalcs.i"
%include "operatorcalcs.i"
%include "instruments.i"
%include "options.i"
%include "optimization.i"
%include "solvers1d.i"
%include "calibration.i"
%include "payoffs.i"
%include "structuredswap.i"

