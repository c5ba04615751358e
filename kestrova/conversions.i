#ifndef kestrova_conversions_i
#define kestrova_conversions_i

// What crosses the Python boundary besides the declared types: objects of other SWIG modules
// (QuantLib-Python above all), texts (never with a NUL inside), file names (str or any
// os.PathLike), compounding and frequency given as text, and error texts that are not UTF-8.

%runtime %{
#include <string>

// SWIG checks a pointer argument by its type's name, which another SWIG module wrapping the
// same C++ class shares: QuantLib-Python's Date would be taken for ours and read with our
// layout. An argument whose SWIG object is not one of this module's is never converted as a
// pointer: the value types are rebuilt from what they mean (below), anything else is refused.
static std::string kestrova_foreignNote;

// Numbers, texts and the builtin containers are never SWIG objects. Asking one for its
// "this" raises and clears an AttributeError, which overload dispatch would otherwise do
// several times for every float it tries against a Date or a pointer type.
SWIGRUNTIME int kestrova_isPlain(PyObject* obj) {
    return PyFloat_CheckExact(obj) || PyLong_CheckExact(obj) || PyBool_Check(obj) ||
           PyUnicode_CheckExact(obj) || PyBytes_CheckExact(obj) || PyList_CheckExact(obj) ||
           PyTuple_CheckExact(obj) || PyDict_CheckExact(obj);
}

SWIGRUNTIME int kestrova_isForeign(PyObject* obj) {
    if (!obj || obj == Py_None || kestrova_isPlain(obj))
        return 0;
    SwigPyObject* sobj = SWIG_Python_GetSwigThis(obj);
    if (!sobj) {
        PyErr_Clear();
        return 0;
    }
    return Py_TYPE((PyObject*)sobj) != SwigPyObject_type();
}

// The Python name of the class a type descriptor stands for ("Date", "YieldTermStructure").
SWIGRUNTIME std::string kestrova_className(swig_type_info* ty) {
    if (ty && ty->clientdata) {
        SwigPyClientData* data = (SwigPyClientData*)ty->clientdata;
        if (data->klass) {
            PyObject* name = PyObject_GetAttrString(data->klass, "__name__");
            if (name) {
                const char* text = PyUnicode_AsUTF8(name);
                std::string out = text ? text : "";
                Py_DECREF(name);
                if (!out.empty())
                    return out;
            }
            PyErr_Clear();
        }
    }
    return ty && ty->str ? ty->str : "object";
}

SWIGRUNTIME void kestrova_noteForeign(PyObject* obj, const std::string& expected) {
    PyTypeObject* t = Py_TYPE(obj);
    std::string given = t->tp_name;
    PyObject* module = PyObject_GetAttrString((PyObject*)t, "__module__");
    if (module && PyUnicode_Check(module)) {
        const char* m = PyUnicode_AsUTF8(module);
        if (m)
            given = std::string(m) + "." + given;
    }
    Py_XDECREF(module);
    PyErr_Clear();
    kestrova_foreignNote = ": expected a kestrova " + expected + ", got " + given +
                           ", an object of another module";
}

// A Date, Period, Calendar, DayCounter or Currency given in one of the other forms this module
// takes (another module's object, a datetime.date, a text, ...): rebuilt by the value types'
// conversions below. True when obj is such a form; *res then tells whether it converted, and
// where the caller can own a new object (*own given) it gets the rebuilt value, which is how
// lists of these types convert item by item.
static bool kestrova_convertValue(PyObject* obj, void** ptr, swig_type_info* ty, int* own,
                                  int* res);

SWIGRUNTIME int kestrova_ConvertPtrAndOwn(PyObject* obj, void** ptr, swig_type_info* ty,
                                          int flags, int* own) {
    int res = SWIG_ERROR;
    if (obj && obj != Py_None && kestrova_convertValue(obj, ptr, ty, own, &res))
        return res;
    if (obj && kestrova_isPlain(obj))
        return SWIG_ERROR;
    if (kestrova_isForeign(obj)) {
        kestrova_noteForeign(obj, kestrova_className(ty));
        return SWIG_ERROR;
    }
    return SWIG_Python_ConvertPtrAndOwn(obj, ptr, ty, flags, own);
}

// Error texts of the module are C++ texts: bytes that are not UTF-8 are replaced rather than
// turning the error into a UnicodeDecodeError.
SWIGRUNTIME void kestrova_setError(PyObject* type, const char* text) {
    PyObject* message = PyUnicode_DecodeUTF8(text, (Py_ssize_t)strlen(text), "replace");
    if (message) {
        PyErr_SetObject(type, message);
        Py_DECREF(message);
    }
}

// An argument error that a foreign object caused says so after the usual text.
// The note is kept for the argument's own error when an item of a list raised first.
SWIGRUNTIME void kestrova_SetErrorMsg(PyObject* type, const char* message) {
    std::string text = message;
    if (!kestrova_foreignNote.empty()) {
        text += kestrova_foreignNote;
        if (text.compare(0, 10, "in method ") == 0)
            kestrova_foreignNote.clear();
    }
    kestrova_setError(type, text.c_str());
}

// No overload took the arguments: where a foreign object was the reason, that is the message
// (the list of prototypes would not say why).
SWIGRUNTIME void kestrova_RaiseOrModifyTypeError(const char* message) {
    std::string text = message;
    if (!kestrova_foreignNote.empty()) {
        std::string first = text.substr(0, text.find('\n'));
        if (!first.empty() && first[first.size() - 1] == '.')
            first.erase(first.size() - 1);
        text = first + kestrova_foreignNote;
        kestrova_foreignNote.clear();
    }
    SWIG_Python_RaiseOrModifyTypeError(text.c_str());
}

#undef SWIG_ConvertPtr
#define SWIG_ConvertPtr(obj, pptr, type, flags) kestrova_ConvertPtrAndOwn(obj, pptr, type, flags, 0)
#undef SWIG_ConvertPtrAndOwn
#define SWIG_ConvertPtrAndOwn(obj, pptr, type, flags, own) \
    kestrova_ConvertPtrAndOwn(obj, pptr, type, flags, own)
#undef SWIG_Error
#define SWIG_Error(code, msg) kestrova_SetErrorMsg(SWIG_ErrorType(code), msg)
#define SWIG_Python_RaiseOrModifyTypeError kestrova_RaiseOrModifyTypeError
%}

%{
#include <ql/currencies/all.hpp>
#include <ql/time/calendars/all.hpp>
#include <ql/time/daycounters/all.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <ql/time/date.hpp>
#include <ql/time/period.hpp>
#include <ql/compounding.hpp>
#include <ql/time/frequency.hpp>
#include <qle/utilities/dataparsers.hpp>
#include <map>
#include <limits>
#include <cstring>
#include <datetime.h>

// Value types of another module, rebuilt from what they mean: a date from its serial number,
// a period from its length and unit, a calendar, day counter or currency from its name or
// code among those this module knows. Each returns false with a TypeError set otherwise.
namespace kestrova_foreign {

    inline bool callLong(PyObject* obj, const char* method, long& out) {
        PyObject* r = PyObject_CallMethod(obj, method, NULL);
        if (!r)
            return false;
        out = PyLong_AsLong(r);
        Py_DECREF(r);
        return !(out == -1 && PyErr_Occurred());
    }

    inline bool callText(PyObject* obj, const char* method, std::string& out) {
        PyObject* r = PyObject_CallMethod(obj, method, NULL);
        if (!r)
            return false;
        const char* text = PyUnicode_Check(r) ? PyUnicode_AsUTF8(r) : NULL;
        if (text)
            out = text;
        Py_DECREF(r);
        if (!text && !PyErr_Occurred())
            PyErr_Format(PyExc_TypeError, "%s() of a foreign object did not return a text",
                         method);
        return text != NULL;
    }

    inline bool refuse(PyObject* obj, const char* what, const std::string& name) {
        PyErr_Format(PyExc_TypeError,
                     "cannot convert %s '%s' of another module (%s) to a kestrova %s", what,
                     name.c_str(), Py_TYPE(obj)->tp_name, what);
        return false;
    }

    // An object of another module whose class, or a base of it, is named name (QuantLib's
    // TARGET is a Calendar): only those are read as that value type.
    inline bool isForeignOf(PyObject* obj, const char* name) {
        if (!kestrova_isForeign(obj))
            return false;
        PyObject* mro = Py_TYPE(obj)->tp_mro;
        if (!mro || !PyTuple_Check(mro))
            return false;
        for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(mro); ++i) {
            const char* full = ((PyTypeObject*)PyTuple_GET_ITEM(mro, i))->tp_name;
            const char* dot = strrchr(full, '.');
            if (strcmp(dot ? dot + 1 : full, name) == 0)
                return true;
        }
        return false;
    }

    inline bool isDatetime64(PyObject* obj) {
        return strcmp(Py_TYPE(obj)->tp_name, "numpy.datetime64") == 0;
    }

    inline bool isPythonDate(PyObject* obj) {
        if (!PyDateTimeAPI) {
            PyDateTime_IMPORT;
            if (!PyDateTimeAPI) {
                PyErr_Clear();
                return false;
            }
        }
        return PyDate_Check(obj);
    }

    inline bool wrongText(PyObject* obj, const char* what, const std::string& why) {
        const char* text = PyUnicode_AsUTF8(obj);
        if (!text)
            return false;
        PyErr_Format(PyExc_ValueError, "cannot read '%s' as a %s: %s", text, what, why.c_str());
        return false;
    }

    static const char* const dateForms =
        "a Date is given as a kestrova or QuantLib Date, a datetime.date, a datetime.datetime, "
        "a numpy.datetime64 or ISO text such as \"2025-01-15\"";

    inline bool isDateForm(PyObject* obj) {
        return PyUnicode_Check(obj) || isDatetime64(obj) || isPythonDate(obj) ||
               isForeignOf(obj, "Date");
    }

    inline bool setDate(QuantLib::Date& out, long long serial) {
        try {
            out = QuantLib::Date(static_cast<QuantLib::Date::serial_type>(serial));
        } catch (std::exception& e) {
            PyErr_SetString(PyExc_ValueError, e.what());
            return false;
        }
        return true;
    }

    inline bool toDate(PyObject* obj, QuantLib::Date& out) {
        if (PyUnicode_Check(obj)) {
            const char* text = PyUnicode_AsUTF8(obj);
            if (!text)
                return false;
            try {
                out = QuantLibExt::DateParser::parseISO(text);
            } catch (std::exception&) {
                return wrongText(obj, "Date", dateForms);
            }
            return true;
        }
        if (isDatetime64(obj)) {
            // whole days since 1 January 1970, whatever the unit of the value
            PyObject* days = PyObject_CallMethod(obj, "astype", "s", "datetime64[D]");
            PyObject* number = days ? PyObject_CallMethod(days, "astype", "s", "int64") : NULL;
            PyObject* count = number ? PyNumber_Long(number) : NULL;
            Py_XDECREF(days);
            Py_XDECREF(number);
            if (!count)
                return false;
            long long n = PyLong_AsLongLong(count);
            Py_DECREF(count);
            if (n == -1 && PyErr_Occurred())
                return false;
            if (n == std::numeric_limits<long long>::min()) {
                PyErr_SetString(PyExc_ValueError, "numpy.datetime64('NaT') is not a date");
                return false;
            }
            return setDate(out, n + 25569);
        }
        if (isPythonDate(obj)) {
            try {
                out = QuantLib::Date(PyDateTime_GET_DAY(obj),
                                     static_cast<QuantLib::Month>(PyDateTime_GET_MONTH(obj)),
                                     PyDateTime_GET_YEAR(obj));
            } catch (std::exception& e) {
                PyErr_SetString(PyExc_ValueError, e.what());
                return false;
            }
            return true;
        }
        long serial;
        if (!callLong(obj, "serialNumber", serial))
            return false;
        if (serial == 0) {
            out = QuantLib::Date();
            return true;
        }
        return setDate(out, serial);
    }

    inline bool toPeriod(PyObject* obj, QuantLib::Period& out) {
        long n, unit;
        if (!callLong(obj, "length", n) || !callLong(obj, "units", unit))
            return false;
        if (unit < QuantLib::Days || unit > QuantLib::Microseconds)
            return refuse(obj, "Period", std::to_string(n) + " of unit " + std::to_string(unit));
        out = QuantLib::Period(static_cast<QuantLib::Integer>(n),
                               static_cast<QuantLib::TimeUnit>(unit));
        return true;
    }

    template <class T> void add(std::map<std::string, T>& m, const T& x) {
        m.insert(std::make_pair(x.name(), x));
    }

    inline const std::map<std::string, QuantLib::Calendar>& calendars() {
        static std::map<std::string, QuantLib::Calendar> m;
        if (m.empty()) {
            using namespace QuantLib;
            add<Calendar>(m, NullCalendar());
            add<Calendar>(m, WeekendsOnly());
            add<Calendar>(m, TARGET());
            add<Calendar>(m, SouthKorea(SouthKorea::Settlement));
            add<Calendar>(m, SouthKorea(SouthKorea::KRX));
            add<Calendar>(m, Japan());
            add<Calendar>(m, China(China::SSE));
            add<Calendar>(m, China(China::IB));
            for (auto market : {UnitedStates::Settlement, UnitedStates::NYSE,
                                UnitedStates::GovernmentBond, UnitedStates::NERC,
                                UnitedStates::LiborImpact, UnitedStates::FederalReserve})
                add<Calendar>(m, UnitedStates(market));
            for (auto market : {UnitedKingdom::Settlement, UnitedKingdom::Exchange,
                                UnitedKingdom::Metals})
                add<Calendar>(m, UnitedKingdom(market));
            add<Calendar>(m, HongKong());
        }
        return m;
    }

    inline const std::map<std::string, QuantLib::DayCounter>& dayCounters() {
        static std::map<std::string, QuantLib::DayCounter> m;
        if (m.empty()) {
            using namespace QuantLib;
            add<DayCounter>(m, Actual360());
            add<DayCounter>(m, Actual360(true));
            add<DayCounter>(m, Actual365Fixed());
            add<DayCounter>(m, Actual365Fixed(Actual365Fixed::Canadian));
            add<DayCounter>(m, Actual365Fixed(Actual365Fixed::NoLeap));
            for (auto c : {ActualActual::ISMA, ActualActual::ISDA, ActualActual::AFB,
                           ActualActual::Euro})
                add<DayCounter>(m, ActualActual(c));
            for (auto c : {Thirty360::USA, Thirty360::BondBasis, Thirty360::European,
                           Thirty360::EurobondBasis, Thirty360::Italian, Thirty360::German,
                           Thirty360::ISMA, Thirty360::ISDA, Thirty360::NASD})
                add<DayCounter>(m, Thirty360(c));
            add<DayCounter>(m, SimpleDayCounter());
            add<DayCounter>(m, OneDayCounter());
        }
        return m;
    }

    inline const std::map<std::string, QuantLib::Currency>& currencies() {
        static std::map<std::string, QuantLib::Currency> m;
        if (m.empty()) {
            using namespace QuantLib;
            for (const Currency& c : {Currency(KRWCurrency()), Currency(USDCurrency()),
                                      Currency(EURCurrency()), Currency(JPYCurrency()),
                                      Currency(GBPCurrency()), Currency(HKDCurrency()),
                                      Currency(CNYCurrency()), Currency(CHFCurrency()),
                                      Currency(AUDCurrency()), Currency(CADCurrency())})
                m.insert(std::make_pair(c.code(), c));
        }
        return m;
    }

    template <class T>
    bool byName(PyObject* obj, const char* method, const char* what,
                const std::map<std::string, T>& known, T& out) {
        std::string name;
        if (!callText(obj, method, name))
            return false;
        auto i = known.find(name);
        if (i == known.end())
            return refuse(obj, what, name);
        out = i->second;
        return true;
    }

    // Text is read by the module's vocabulary (whose error lists the accepted words).
    template <class T, class Parser>
    bool byText(PyObject* obj, const char* what, Parser parse, T& out) {
        const char* text = PyUnicode_AsUTF8(obj);
        if (!text)
            return false;
        try {
            out = parse(text);
        } catch (std::exception& e) {
            return wrongText(obj, what, e.what());
        }
        return true;
    }

    inline bool isPeriodForm(PyObject* obj) { return isForeignOf(obj, "Period"); }
    inline bool isCalendarForm(PyObject* obj) {
        return PyUnicode_Check(obj) || isForeignOf(obj, "Calendar");
    }
    inline bool isDayCounterForm(PyObject* obj) {
        return PyUnicode_Check(obj) || isForeignOf(obj, "DayCounter");
    }
    inline bool isCurrencyForm(PyObject* obj) {
        return PyUnicode_Check(obj) || isForeignOf(obj, "Currency");
    }

    inline bool toCalendar(PyObject* obj, QuantLib::Calendar& out) {
        if (PyUnicode_Check(obj))
            return byText(obj, "Calendar", QuantLib::CalendarParser::parse, out);
        return byName(obj, "name", "Calendar", calendars(), out);
    }
    inline bool toDayCounter(PyObject* obj, QuantLib::DayCounter& out) {
        if (PyUnicode_Check(obj))
            return byText(obj, "DayCounter", QuantLib::DayCounterParser::parse, out);
        return byName(obj, "name", "DayCounter", dayCounters(), out);
    }
    inline bool toCurrency(PyObject* obj, QuantLib::Currency& out) {
        if (PyUnicode_Check(obj))
            return byText(obj, "Currency", QuantLib::CurrencyParser::parse, out);
        return byName(obj, "code", "Currency", currencies(), out);
    }

    // Whether obj converts (for overload dispatch); a failed conversion leaves no error.
    template <class T>
    bool accepts(PyObject* obj, bool (*isForm)(PyObject*), bool (*convert)(PyObject*, T&)) {
        if (!isForm(obj))
            return false;
        T value;
        if (convert(obj, value))
            return true;
        PyErr_Clear();
        return false;
    }

    template <class T>
    bool convertValue(PyObject* obj, void** ptr, int* own, int* res, bool (*isForm)(PyObject*),
                      bool (*convert)(PyObject*, T&)) {
        if ((ptr && !own) || !isForm(obj))
            return false;
        T* value = new T;
        if (!convert(obj, *value)) {
            delete value;
            PyObject *type, *error, *trace;
            PyErr_Fetch(&type, &error, &trace);
            PyObject* text = error ? PyObject_Str(error) : NULL;
            const char* s = text ? PyUnicode_AsUTF8(text) : NULL;
            kestrova_foreignNote = std::string(": ") + (s ? s : "cannot convert");
            Py_XDECREF(text);
            Py_XDECREF(type);
            Py_XDECREF(error);
            Py_XDECREF(trace);
            PyErr_Clear();
            *res = SWIG_TypeError;
            return true;
        }
        if (ptr) {
            *ptr = value;
            *own |= SWIG_CAST_NEW_MEMORY;
        } else {
            delete value;
        }
        *res = SWIG_OK;
        return true;
    }
}

static bool kestrova_convertValue(PyObject* obj, void** ptr, swig_type_info* ty, int* own,
                                  int* res) {
    using namespace kestrova_foreign;
    if (!ty || !ty->name)
        return false;
    if (!kestrova_isPlain(obj) && SWIG_Python_GetSwigThis(obj) && !kestrova_isForeign(obj))
        return false;
    PyErr_Clear();
    const char* name = ty->name;
    if (strcmp(name, "_p_QuantLib__Date") == 0)
        return convertValue<QuantLib::Date>(obj, ptr, own, res, isDateForm, toDate);
    if (strcmp(name, "_p_QuantLib__Period") == 0)
        return convertValue<QuantLib::Period>(obj, ptr, own, res, isPeriodForm, toPeriod);
    if (strcmp(name, "_p_QuantLib__Calendar") == 0)
        return convertValue<QuantLib::Calendar>(obj, ptr, own, res, isCalendarForm, toCalendar);
    if (strcmp(name, "_p_QuantLib__DayCounter") == 0)
        return convertValue<QuantLib::DayCounter>(obj, ptr, own, res, isDayCounterForm,
                                                  toDayCounter);
    if (strcmp(name, "_p_QuantLib__Currency") == 0)
        return convertValue<QuantLib::Currency>(obj, ptr, own, res, isCurrencyForm, toCurrency);
    return false;
}
%}

// The value types: by reference and by value, from this module's objects or rebuilt from
// another module's.
%define KESTROVA_FOREIGN_VALUE(TYPE, FORM, CONVERT)
%typemap(in, noblock=1) const TYPE& (void* argp = 0, int res = 0, TYPE foreignValue) {
    if (FORM($input)) {
        if (!CONVERT($input, foreignValue))
            SWIG_fail;
        $1 = &foreignValue;
    } else {
        res = SWIG_ConvertPtr($input, &argp, $descriptor, %convertptr_flags);
        if (!SWIG_IsOK(res)) {
            %argument_fail(res, "$type", $symname, $argnum);
        }
        if (!argp) {
            %argument_nullref("$type", $symname, $argnum);
        }
        $1 = %reinterpret_cast(argp, $ltype);
    }
}
%typemap(in, noblock=1) TYPE (void* argp = 0, int res = 0) {
    if (FORM($input)) {
        if (!CONVERT($input, $1))
            SWIG_fail;
    } else {
        res = SWIG_ConvertPtr($input, &argp, $&descriptor, %convertptr_flags);
        if (!SWIG_IsOK(res)) {
            %argument_fail(res, "$type", $symname, $argnum);
        }
        if (!argp) {
            %argument_nullref("$type", $symname, $argnum);
        }
        $1 = *%reinterpret_cast(argp, $&ltype);
        if (SWIG_IsNewObj(res))
            delete %reinterpret_cast(argp, $&ltype);
    }
}
%typemap(typecheck, precedence=SWIG_TYPECHECK_POINTER, noblock=1) const TYPE& {
    $1 = kestrova_foreign::accepts<TYPE>($input, FORM, CONVERT) ||
         SWIG_CheckState(SWIG_ConvertPtr($input, 0, $descriptor, SWIG_POINTER_NO_NULL));
}
%typemap(typecheck, precedence=SWIG_TYPECHECK_POINTER, noblock=1) TYPE {
    $1 = kestrova_foreign::accepts<TYPE>($input, FORM, CONVERT) ||
         SWIG_CheckState(SWIG_ConvertPtr($input, 0, $&descriptor, SWIG_POINTER_NO_NULL));
}
%enddef

// A Date also from a datetime.date/datetime, a numpy.datetime64 or ISO text; a Calendar,
// DayCounter or Currency also from its text.
KESTROVA_FOREIGN_VALUE(QuantLib::Date, kestrova_foreign::isDateForm, kestrova_foreign::toDate)
KESTROVA_FOREIGN_VALUE(QuantLib::Period, kestrova_foreign::isPeriodForm,
                       kestrova_foreign::toPeriod)
KESTROVA_FOREIGN_VALUE(QuantLib::Calendar, kestrova_foreign::isCalendarForm,
                       kestrova_foreign::toCalendar)
KESTROVA_FOREIGN_VALUE(QuantLib::DayCounter, kestrova_foreign::isDayCounterForm,
                       kestrova_foreign::toDayCounter)
KESTROVA_FOREIGN_VALUE(QuantLib::Currency, kestrova_foreign::isCurrencyForm,
                       kestrova_foreign::toCurrency)

// A value type returned by reference is returned as a copy that Python owns: the reference
// would point into an object that Python may free first (k.Money(...).currency(),
// grid.refDate() of a temporary grid).
%define KESTROVA_COPY_OUT(TYPE)
%typemap(out, noblock=1) const TYPE& {
    $result = SWIG_NewPointerObj(new TYPE(*$1), $descriptor, SWIG_POINTER_OWN);
}
%enddef
KESTROVA_COPY_OUT(QuantLib::Date)
KESTROVA_COPY_OUT(QuantLib::Period)
KESTROVA_COPY_OUT(QuantLib::Calendar)
KESTROVA_COPY_OUT(QuantLib::DayCounter)
KESTROVA_COPY_OUT(QuantLib::Currency)

// Texts never hold a NUL: C++ would read only what comes before it (a file name "a\0b" opens
// "a"), so the text is refused instead.
%typemap(check, noblock=1) const std::string& {
    if ($1->find('\0') != std::string::npos)
        SWIG_exception_fail(SWIG_ValueError, "in method '$symname', argument $argnum of type "
                                             "'$1_type': text with a NUL character");
}
%typemap(check, noblock=1) std::string {
    if ($1.find('\0') != std::string::npos)
        SWIG_exception_fail(SWIG_ValueError, "in method '$symname', argument $argnum of type "
                                             "'$1_type': text with a NUL character");
}
%typemap(check, noblock=1) const std::vector<std::string>& {
    for (const std::string& kestrova_text : *$1) {
        if (kestrova_text.find('\0') != std::string::npos)
            SWIG_exception_fail(SWIG_ValueError, "in method '$symname', argument $argnum of "
                                                 "type '$1_type': text with a NUL character");
    }
}

// File names: a str or any os.PathLike (pathlib.Path, ...).
%typemap(in, noblock=1) const std::string& fileName (int res = SWIG_OLDOBJ),
                        const std::string& filename (int res = SWIG_OLDOBJ) {
    {
        PyObject* kestrova_path = PyOS_FSPath($input);
        if (!kestrova_path) {
            PyErr_Clear();
            Py_INCREF($input);
            kestrova_path = $input;
        }
        std::string* ptr = (std::string*)0;
        res = SWIG_AsPtr_std_string(kestrova_path, &ptr);
        Py_DECREF(kestrova_path);
        if (!SWIG_IsOK(res)) {
            %argument_fail(res, "$type", $symname, $argnum);
        }
        if (!ptr) {
            %argument_nullref("$type", $symname, $argnum);
        }
        $1 = ptr;
    }
}
%typemap(freearg, noblock=1) const std::string& fileName, const std::string& filename {
    if (SWIG_IsNewObj(res$argnum))
        delete $1;
}
%typemap(typecheck, precedence=SWIG_TYPECHECK_STRING, noblock=1)
    const std::string& fileName, const std::string& filename {
    $1 = PyUnicode_Check($input) || PyBytes_Check($input) ||
         PyObject_HasAttrString($input, "__fspath__");
}

// Compounding and frequency: the enumeration's value or its text ("continuous", "annual").
%define KESTROVA_TEXT_ENUM(TYPE, PARSER, NAME)
%typemap(in, noblock=1) TYPE NAME (int val = 0, int ecode = 0) {
    if (PyUnicode_Check($input)) {
        const char* kestrova_text = PyUnicode_AsUTF8($input);
        if (!kestrova_text)
            SWIG_fail;
        try {
            $1 = PARSER::parse(kestrova_text);
        } catch (std::exception& e) {
            kestrova_setError(PyExc_ValueError, e.what());
            SWIG_fail;
        }
    } else {
        ecode = SWIG_AsVal_int($input, &val);
        if (!SWIG_IsOK(ecode)) {
            %argument_fail(ecode, "$type", $symname, $argnum);
        }
        $1 = static_cast<$1_ltype>(val);
    }
}
%typemap(typecheck, precedence=SWIG_TYPECHECK_INTEGER, noblock=1) TYPE NAME {
    $1 = PyUnicode_Check($input) || SWIG_IsOK(SWIG_AsVal_int($input, NULL));
}
%enddef

%fragment(SWIG_AsVal_frag(int));
// A business-day convention: the enumeration's value or its text ("mf", "following"), wherever
// it is taken; dispatch takes only text that reads as one.
%typemap(in, noblock=1) QuantLib::BusinessDayConvention (int val = 0, int ecode = 0) {
    if (PyUnicode_Check($input)) {
        if (!kestrova_foreign::byText($input, "BusinessDayConvention",
                                      QuantLib::BusinessDayConvParser::parse, $1))
            SWIG_fail;
    } else {
        ecode = SWIG_AsVal_int($input, &val);
        if (!SWIG_IsOK(ecode)) {
            %argument_fail(ecode, "$type", $symname, $argnum);
        }
        $1 = static_cast<$1_ltype>(val);
    }
}
%typemap(typecheck, precedence=SWIG_TYPECHECK_INTEGER, noblock=1) QuantLib::BusinessDayConvention {
    if (PyUnicode_Check($input)) {
        QuantLib::BusinessDayConvention kestrova_bdc;
        $1 = kestrova_foreign::byText($input, "BusinessDayConvention",
                                      QuantLib::BusinessDayConvParser::parse, kestrova_bdc);
        if (!$1)
            PyErr_Clear();
    } else {
        $1 = SWIG_IsOK(SWIG_AsVal_int($input, NULL));
    }
}
KESTROVA_TEXT_ENUM(QuantLib::Compounding, QuantLib::CompoundingParser, compounding)
KESTROVA_TEXT_ENUM(QuantLib::Compounding, QuantLib::CompoundingParser, comp)
KESTROVA_TEXT_ENUM(QuantLib::Frequency, QuantLib::FrequencyParser, frequency)
KESTROVA_TEXT_ENUM(QuantLib::Frequency, QuantLib::FrequencyParser, freq)
KESTROVA_TEXT_ENUM(QuantLib::Frequency, QuantLib::FrequencyParser, fixedLegFrequency)

#endif
