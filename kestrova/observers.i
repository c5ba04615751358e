#ifndef kestrova_observers_i
#define kestrova_observers_i

// QuantLib's observer pattern with Python callables, the index fixing histories, the overnight
// index and a 2-D view of an Array.

%include "common.i"
%include "date.i"
%include "vectors.i"
%include "linearalgebra.i"
%include "quotes.i"
%include "yieldcurves.i"
%include "conventions.i"
%include "instruments.i"

%{
#include <ql/indexes/indexmanager.hpp>
#include <ql/patterns/observable.hpp>
#include <stdexcept>

namespace QuantLib {

    // An observer that calls a Python callable (without arguments) on every notification.
    class PyObserver : public Observer {
      public:
        explicit PyObserver(PyObject* callback) : callback_(callback) { Py_XINCREF(callback_); }
        PyObserver(const PyObserver&) = delete;
        PyObserver& operator=(const PyObserver&) = delete;
        ~PyObserver() override { Py_XDECREF(callback_); }
        void update() override {
            PyObject* result = PyObject_CallFunction(callback_, nullptr);
            // The notifying C++ code cannot carry a Python error; the callback's error is
            // reported to the interpreter there and then.
            if (!result)
                PyErr_Print();
            Py_XDECREF(result);
        }
        void registerWith(const QuantLib::ext::shared_ptr<Observable>& o) { Observer::registerWith(o); }
        void unregisterWith(const QuantLib::ext::shared_ptr<Observable>& o) {
            Observer::unregisterWith(o);
        }

      private:
        PyObject* callback_;
    };

    // Element (i, j) of an array read as xSize columns: a[i + j * xSize].
    class LexicographicalView {
      public:
        LexicographicalView(Array& a, Size xSize) : a_(&a), xSize_(xSize) {
            QL_REQUIRE(xSize > 0 && a.size() % xSize == 0,
                       "the array size (" << a.size() << ") is not a multiple of xSize ("
                                          << xSize << ")");
        }
        Size xSize() const { return xSize_; }
        Size ySize() const { return a_->size() / xSize_; }
        Real& at(Size i, Size j) {
            if (i >= xSize_ || j >= ySize())
                throw std::out_of_range("lexicographical view index out of range");
            return (*a_)[i + j * xSize_];
        }

      private:
        Array* a_;
        Size xSize_;
    };

    class DefaultLexicographicalViewColumn {
      public:
        DefaultLexicographicalViewColumn(LexicographicalView& v, Size i) : v_(v), i_(i) {}
        Real get(Size j) const { return v_.at(i_, j); }
        void set(Size j, Real x) { v_.at(i_, j) = x; }

      private:
        LexicographicalView& v_;
        Size i_;
    };
}
%}

%shared_ptr(QuantLib::Observable)
%shared_ptr(QuantLib::PyObserver)
%shared_ptr(QuantLib::OvernightIndex)

%feature("docstring") QuantLib::Observable "QuantLib's observable: notifies its observers when it changes.";
%feature("docstring") QuantLib::PyObserver
"Observer(callback): calls callback() whenever an object it is registered with notifies.
registerWith(x) and unregisterWith(x) take a curve, a quote, an index, an instrument, a handle
or an Observable.";
%feature("docstring") QuantLib::IndexManager
"IndexManager.instance(): QuantLib's store of past index fixings, by upper-cased index name:
histories(), hasHistory(name), historyDates(name), historyValues(name), clearHistory(name),
clearHistories().";
%feature("docstring") QuantLib::OvernightIndex
"OvernightIndex(familyName, settlementDays, currency, calendar, dayCounter,
h=YieldTermStructureHandle()): QuantLib's overnight index (1-day tenor).";
%feature("docstring") QuantLib::LexicographicalView
"LexicographicalView(array, xSize): the Array read as a grid of xSize columns: view[i][j] is
array[i + j * xSize]; writing view[i][j] writes the array.";

namespace QuantLib {

    class Observable {
      public:
        Observable();
        void notifyObservers();
    };

    %rename(Observer) PyObserver;
    class PyObserver {
      public:
        PyObserver(PyObject* callback);
        %extend {
            void registerWith(const QuantLib::ext::shared_ptr<QuantLib::Observable>& x) {
                self->registerWith(x);
            }
            void registerWith(const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& x) {
                self->registerWith(x);
            }
            void registerWith(const QuantLib::ext::shared_ptr<QuantLib::Quote>& x) {
                self->registerWith(x);
            }
            void registerWith(const QuantLib::ext::shared_ptr<QuantLib::Index>& x) {
                self->registerWith(x);
            }
            void registerWith(const QuantLib::ext::shared_ptr<QuantLib::Instrument>& x) {
                self->registerWith(x);
            }
            void registerWith(const QuantLib::Handle<QuantLib::YieldTermStructure>& x) {
                self->registerWith(x);
            }
            void registerWith(const QuantLib::Handle<QuantLib::Quote>& x) {
                self->registerWith(x);
            }
            void unregisterWith(const QuantLib::ext::shared_ptr<QuantLib::Observable>& x) {
                self->unregisterWith(x);
            }
            void unregisterWith(const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& x) {
                self->unregisterWith(x);
            }
            void unregisterWith(const QuantLib::ext::shared_ptr<QuantLib::Quote>& x) {
                self->unregisterWith(x);
            }
            void unregisterWith(const QuantLib::ext::shared_ptr<QuantLib::Index>& x) {
                self->unregisterWith(x);
            }
            void unregisterWith(const QuantLib::ext::shared_ptr<QuantLib::Instrument>& x) {
                self->unregisterWith(x);
            }
        }
    };

    %nodefaultctor IndexManager;
    %nodefaultdtor IndexManager;
    class IndexManager {
      public:
        static IndexManager& instance();
        bool hasHistory(const std::string& name) const;
        std::vector<std::string> histories() const;
        void clearHistory(const std::string& name);
        void clearHistories();
        %extend {
            std::vector<QuantLib::Date> historyDates(const std::string& name) const {
                return self->getHistory(name).dates();
            }
            std::vector<QuantLib::Real> historyValues(const std::string& name) const {
                return self->getHistory(name).values();
            }
        }
    };

    class OvernightIndex : public IborIndex {
      public:
        OvernightIndex(const std::string& familyName, Natural settlementDays,
                       const Currency& currency, const Calendar& fixingCalendar,
                       const DayCounter& dayCounter,
                       const Handle<YieldTermStructure>& h = Handle<YieldTermStructure>());
    };

    class LexicographicalView {
      public:
        LexicographicalView(Array& array, Size xSize);
        Size xSize() const;
        Size ySize() const;
        %extend {
            QuantLib::DefaultLexicographicalViewColumn __getitem__(Size i) {
                if (i >= self->xSize())
                    throw std::out_of_range("lexicographical view index out of range");
                return QuantLib::DefaultLexicographicalViewColumn(*self, i);
            }
        }
    };

    class DefaultLexicographicalViewColumn {
      private:
        DefaultLexicographicalViewColumn();
      public:
        %extend {
            Real __getitem__(Size j) const { return self->get(j); }
            void __setitem__(Size j, Real x) { self->set(j, x); }
        }
    };
}

#endif
