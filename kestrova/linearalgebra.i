#ifndef kestrova_linearalgebra_i
#define kestrova_linearalgebra_i

%include "common.i"

%{
#include <ql/math/array.hpp>
#include <ql/math/matrix.hpp>
#include <ql/math/matrixutilities/pseudosqrt.hpp>
#include <sstream>
%}

// Sequences of numbers convert to Array and sequences of equal-length sequences to Matrix
// wherever a const reference is expected; the wrapped objects pass through unchanged.
%{
namespace kestrova_conv {
    inline bool isNumber(PyObject* o) {
        return (PyFloat_Check(o) || PyLong_Check(o)) && !PyBool_Check(o);
    }
    inline bool isSequence(PyObject* o) {
        return PySequence_Check(o) && !PyUnicode_Check(o) && !PyBytes_Check(o);
    }
    // For overload dispatch: a plain sequence whose first item looks like a row (Matrix)
    // or a number (Array). Wrapped objects of other types never match.
    // Another module's Matrix (QuantLib-Python's): read through its rows() and columns().
    inline bool isForeignMatrix(PyObject* o) {
        return kestrova_isForeign(o) && PyObject_HasAttrString(o, "rows") &&
               PyObject_HasAttrString(o, "columns");
    }
    inline bool foreignSize(PyObject* o, const char* method, Py_ssize_t& n) {
        PyObject* r = PyObject_CallMethod(o, method, NULL);
        n = r ? PyLong_AsSsize_t(r) : -1;
        Py_XDECREF(r);
        return n >= 0 && !PyErr_Occurred();
    }
    inline bool fromForeignMatrix(PyObject* o, QuantLib::Matrix& m) {
        Py_ssize_t rows, cols;
        if (!foreignSize(o, "rows", rows) || !foreignSize(o, "columns", cols)) {
            if (!PyErr_Occurred())
                PyErr_SetString(PyExc_TypeError, "Matrix expected");
            return false;
        }
        m = QuantLib::Matrix(rows, cols);
        for (Py_ssize_t i = 0; i < rows; ++i) {
            PyObject* row = PySequence_GetItem(o, i);
            for (Py_ssize_t j = 0; row && j < cols; ++j) {
                PyObject* x = PySequence_GetItem(row, j);
                m[i][j] = x ? PyFloat_AsDouble(x) : 0.0;
                Py_XDECREF(x);
            }
            Py_XDECREF(row);
            if (PyErr_Occurred())
                return false;
        }
        kestrova_foreignNote.clear();
        return true;
    }
    inline bool looksLike(PyObject* o, bool rows) {
        if (rows && isForeignMatrix(o))
            return true;
        if (SWIG_Python_GetSwigThis(o) || !isSequence(o))
            return false;
        if (PySequence_Size(o) == 0)
            return true;
        PyObject* first = PySequence_GetItem(o, 0);
        bool ok = first && (rows ? isSequence(first) : isNumber(first));
        Py_XDECREF(first);
        PyErr_Clear();
        return ok;
    }
    // Fills m from a sequence of sequences; on failure sets a Python TypeError.
    inline bool toMatrix(PyObject* o, QuantLib::Matrix& m) {
        if (isForeignMatrix(o))
            return fromForeignMatrix(o, m);
        if (kestrova_isForeign(o)) {
            kestrova_noteForeign(o, "Matrix");
            std::string text = kestrova_foreignNote.substr(2);
            kestrova_foreignNote.clear();
            PyErr_SetString(PyExc_TypeError, text.c_str());
            return false;
        }
        if (!isSequence(o) || PySequence_Size(o) < 0) {
            PyErr_Clear();
            PyErr_SetString(PyExc_TypeError, "Matrix expected");
            return false;
        }
        Py_ssize_t rows = PySequence_Size(o);
        Py_ssize_t cols = -1;
        for (Py_ssize_t i = 0; i < rows; ++i) {
            PyObject* row = PySequence_GetItem(o, i);
            bool ok = row && isSequence(row);
            Py_ssize_t n = ok ? PySequence_Size(row) : -1;
            Py_XDECREF(row);
            if (!ok) {
                PyErr_SetString(PyExc_TypeError, "Matrix expected");
                return false;
            }
            if (cols < 0)
                cols = n;
            else if (n != cols) {
                PyErr_SetString(PyExc_TypeError, "Matrix must have equal-length rows");
                return false;
            }
        }
        m = QuantLib::Matrix(rows, cols < 0 ? 0 : cols);
        for (Py_ssize_t i = 0; i < rows; ++i) {
            PyObject* row = PySequence_GetItem(o, i);
            for (Py_ssize_t j = 0; j < cols; ++j) {
                PyObject* x = PySequence_GetItem(row, j);
                if (!x || !isNumber(x)) {
                    Py_XDECREF(x);
                    Py_DECREF(row);
                    PyErr_SetString(PyExc_TypeError, "doubles expected");
                    return false;
                }
                m[i][j] = PyFloat_AsDouble(x);
                Py_DECREF(x);
            }
            Py_DECREF(row);
        }
        return true;
    }
    inline bool toArray(PyObject* o, QuantLib::Array& a) {
        if (!isSequence(o) || PySequence_Size(o) < 0) {
            PyErr_Clear();
            PyErr_SetString(PyExc_TypeError, "Array expected");
            return false;
        }
        Py_ssize_t n = PySequence_Size(o);
        a = QuantLib::Array(n);
        for (Py_ssize_t i = 0; i < n; ++i) {
            PyObject* x = PySequence_GetItem(o, i);
            if (!x || !isNumber(x)) {
                Py_XDECREF(x);
                PyErr_SetString(PyExc_TypeError, "doubles expected");
                return false;
            }
            a[i] = PyFloat_AsDouble(x);
            Py_DECREF(x);
        }
        return true;
    }
}
%}

%define KESTROVA_SEQUENCE_TYPEMAPS(Type, Converter, Rows)
%typemap(in) const Type& (Type temp, void* argp = 0, int res = 0) {
    res = SWIG_ConvertPtr($input, &argp, $1_descriptor, 0);
    if (SWIG_IsOK(res)) {
        if (!argp) {
            SWIG_exception_fail(SWIG_ValueError, "invalid null reference " "in method '" "$symname" "', argument " "$argnum"" of type '" "$1_type""'");
        }
        $1 = reinterpret_cast<$1_ltype>(argp);
    } else {
        if (!kestrova_conv::Converter($input, temp))
            SWIG_fail;
        $1 = &temp;
    }
}
%typemap(typecheck, precedence=SWIG_TYPECHECK_POINTER) const Type& {
    void* argp = 0;
    $1 = (SWIG_IsOK(SWIG_ConvertPtr($input, &argp, $1_descriptor, SWIG_POINTER_NO_NULL)) ||
          kestrova_conv::looksLike($input, Rows)) ? 1 : 0;
}
%enddef

KESTROVA_SEQUENCE_TYPEMAPS(QuantLib::Matrix, toMatrix, true)
KESTROVA_SEQUENCE_TYPEMAPS(QuantLib::Array, toArray, false)

namespace QuantLib {

    class Array {
      public:
        Array();
        Array(Size size, Real value = 0.0);
        Array(const Array& other);
        Size size() const;
        bool empty() const;
        %extend {
            Size __len__() const { return self->size(); }
            Real __getitem__(BigInteger i) const {
                BigInteger n = self->size();
                if (i < 0) i += n;
                if (i < 0 || i >= n) throw std::out_of_range("array index out of range");
                return (*self)[i];
            }
            void __setitem__(BigInteger i, Real x) {
                BigInteger n = self->size();
                if (i < 0) i += n;
                if (i < 0 || i >= n) throw std::out_of_range("array index out of range");
                (*self)[i] = x;
            }
            QuantLib::Array __add__(const QuantLib::Array& a) const { return *self + a; }
            QuantLib::Array __sub__(const QuantLib::Array& a) const { return *self - a; }
            QuantLib::Array __mul__(Real x) const { return *self * x; }
            QuantLib::Array __rmul__(Real x) const { return *self * x; }
            QuantLib::Array __truediv__(Real x) const { return *self / x; }
            QuantLib::Array __neg__() const { return -(*self); }
            bool __eq__(const QuantLib::Array& a) const {
                return self->size() == a.size() && std::equal(self->begin(), self->end(), a.begin());
            }
            std::string __str__() const {
                std::ostringstream out;
                out << *self;
                return out.str();
            }
        }
    };

    class Matrix {
      public:
        Matrix();
        Matrix(Size rows, Size columns, Real value = 0.0);
        Matrix(const Matrix& other);
        Size rows() const;
        Size columns() const;
        bool empty() const;
        %extend {
            Real item(Size i, Size j) const {
                if (i >= self->rows() || j >= self->columns())
                    throw std::out_of_range("matrix index out of range");
                return (*self)[i][j];
            }
            void setItem(Size i, Size j, Real x) {
                if (i >= self->rows() || j >= self->columns())
                    throw std::out_of_range("matrix index out of range");
                (*self)[i][j] = x;
            }
            QuantLib::Array row(Size i) const {
                if (i >= self->rows())
                    throw std::out_of_range("matrix row out of range");
                return QuantLib::Array(self->row_begin(i), self->row_end(i));
            }
            QuantLib::Array diagonal() const { return self->diagonal(); }
            QuantLib::Matrix __add__(const QuantLib::Matrix& m) const { return *self + m; }
            QuantLib::Matrix __sub__(const QuantLib::Matrix& m) const { return *self - m; }
            QuantLib::Matrix __mul__(Real x) const { return *self * x; }
            QuantLib::Matrix __mul__(const QuantLib::Matrix& m) const { return *self * m; }
            QuantLib::Array __mul__(const QuantLib::Array& a) const { return *self * a; }
            QuantLib::Matrix __rmul__(Real x) const { return *self * x; }
            QuantLib::Matrix __truediv__(Real x) const { return *self / x; }
            std::string __str__() const {
                std::ostringstream out;
                out << *self;
                return out.str();
            }
        }
    };

    Matrix transpose(const Matrix& m);
    Matrix outerProduct(const Array& v1, const Array& v2);

    %rename(NoAlgorithm) SalvagingAlgorithm::None;
    struct SalvagingAlgorithm {
        enum Type { None, Spectral, Hypersphere, LowerDiagonal, Higham };
      private:
        SalvagingAlgorithm();
    };

    Matrix pseudoSqrt(const Matrix& m, SalvagingAlgorithm::Type a = SalvagingAlgorithm::None);
}

%inline %{
namespace QuantLib {
    //! identity matrix of the given dimension
    Matrix IdentityMatrix(Size dim) {
        Matrix m(dim, dim, 0.0);
        for (Size i = 0; i < dim; ++i)
            m[i][i] = 1.0;
        return m;
    }
}
%}


#endif
