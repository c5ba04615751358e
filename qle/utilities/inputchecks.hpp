// Checks on inputs that would otherwise run to the end of a computation and spoil it:
// texts handed on as C strings, numbers that are not numbers, matrices that are not
// correlations. Each failure names the argument and the offending value.
#ifndef kestrova_qle_utilities_inputchecks_hpp
#define kestrova_qle_utilities_inputchecks_hpp

#include <ql/math/matrix.hpp>
#include <ql/types.hpp>
#include <string>

namespace QuantLib {

    /*! Fails unless `text` is free of NUL bytes. A file name or a formula handed on as a C
        string would silently stop at the first NUL ("abc\0x.npz" would open "abc"). */
    void requireNoNul(const std::string& text, const std::string& argument);

    //! Fails unless `x` is a finite number (NaN and infinities run through every step).
    void requireFinite(Real x, const std::string& argument);

    //! Fails unless `x` is finite and strictly positive.
    void requirePositive(Real x, const std::string& argument);

    /*! Fails unless `m` is a correlation matrix: square, finite, a unit diagonal, symmetric
        within 1e-12 and off-diagonal entries in [-1, 1]. The first offending entry (in row
        order) is named. Positive definiteness is left to the decomposition that needs it. */
    void requireCorrelationMatrix(const Matrix& m, const std::string& argument);

} // namespace QuantLib

#endif
