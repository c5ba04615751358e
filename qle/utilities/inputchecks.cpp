/*
 * Validates numeric and text arguments before use, throwing QuantLib::Error whose message starts
 * with the caller-given argument name and shows the offending value. requirePositive and
 * requireNonNegative run requireFinite first, so NaN and infinities get the finiteness message
 * rather than a sign message.
 */
#include <cmath>
#include <ql/errors.hpp>
#include <qle/utilities/inputchecks.hpp>

namespace QuantLib {

    void requireNoNul(const std::string& text, const std::string& argument) {
        // Example: "ab\0c" has its NUL at position 2 and the message quotes "ab"; std::string
        // holds embedded NULs, and find locates them like any other char.
        const std::string::size_type at = text.find('\0');
        QL_REQUIRE(at == std::string::npos, argument << " contains a NUL byte at position " << at
                                                     << " (after \"" << text.substr(0, at)
                                                     << "\"); texts with NUL bytes are refused");
    }

    void requireFinite(Real x, const std::string& argument) {
        QL_REQUIRE(std::isfinite(x), argument << " must be a finite number, not " << x);
    }

    void requirePositive(Real x, const std::string& argument) {
        requireFinite(x, argument);
        QL_REQUIRE(x > 0.0, argument << " must be positive, not " << x);
    }

    void requireNonNegative(Real x, const std::string& argument) {
        requireFinite(x, argument);
        QL_REQUIRE(x >= 0.0, argument << " must not be negative, not " << x);
    }

    void requireCorrelationMatrix(const Matrix& m, const std::string& argument) {
        QL_REQUIRE(m.rows() == m.columns(),
                   argument << " must be square, not " << m.rows() << " x " << m.columns());
        const Real tolerance = 1e-12;
        // All entries are checked for finiteness before the structural checks, so a NaN is
        // reported as such rather than as a failed diagonal or symmetry comparison.
        for (Size i = 0; i < m.rows(); ++i)
            for (Size j = 0; j < m.columns(); ++j)
                QL_REQUIRE(std::isfinite(m[i][j]), argument << " entry (" << i << ", " << j
                                                            << ") must be a finite number, not "
                                                            << m[i][j]);
        for (Size i = 0; i < m.rows(); ++i) {
            for (Size j = 0; j < m.columns(); ++j) {
                const Real c = m[i][j];
                if (i == j) {
                    // The diagonal and symmetry checks allow a 1e-12 tolerance while the [-1, 1]
                    // bound is exact; each off-diagonal pair is visited twice, the first failure
                    // in row order is reported, and an empty matrix passes.
                    QL_REQUIRE(std::fabs(c - 1.0) <= tolerance,
                               argument << " entry (" << i << ", " << j << ") is " << c
                                        << "; the diagonal of a correlation matrix is 1");
                } else {
                    QL_REQUIRE(std::fabs(c) <= 1.0, argument << " entry (" << i << ", " << j
                                                             << ") is " << c
                                                             << "; correlations lie in [-1, 1]");
                    QL_REQUIRE(std::fabs(c - m[j][i]) <= tolerance,
                               argument << " is not symmetric: entry (" << i << ", " << j << ") is "
                                        << c << " but entry (" << j << ", " << i << ") is "
                                        << m[j][i] << " (they differ by " << c - m[j][i] << ")");
                }
            }
        }
    }

} // namespace QuantLib
