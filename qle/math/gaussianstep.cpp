/*
 * Turns the covariance of a step's Brownian increment and its m noises into loadings on the
 * normalised increment plus a lower-triangular factor for m further independent normals. Each
 * noise is regressed on the increment, that part is removed from the covariance, and what is left
 * is Cholesky-factored with near-zero pivots treated as zero.
 */
#include <cmath>
#include <ql/errors.hpp>
#include <qle/math/gaussianstep.hpp>

namespace QuantLib {

    GaussianStepLoadings condition_on_increment(const Matrix& covariance) {
        const Size n = covariance.rows();
        QL_REQUIRE(n >= 2 && covariance.columns() == n,
                   "step covariance is " << n << " x " << covariance.columns()
                                         << "; it must be square with an increment and a noise");
        const Real h = covariance[0][0];
        QL_REQUIRE(h > 0.0, "variance of the Brownian increment (" << h << ") must be positive");
        const Size m = n - 1;
        GaussianStepLoadings out;
        out.increment.resize(m);
        // Covariance with the increment divided by its standard deviation: e.g. h = 4 and
        // covariance 2 give loading 1, and a noise variance of 3 then leaves 3 - 1 = 2, factored
        // as sqrt(2).
        for (Size j = 0; j < m; ++j)
            out.increment[j] = covariance[0][j + 1] / std::sqrt(h);
        // covariance given the increment, then its Cholesky factor
        Matrix rest(m, m);
        for (Size j = 0; j < m; ++j)
            for (Size k = 0; k < m; ++k)
                rest[j][k] = covariance[j + 1][k + 1] - out.increment[j] * out.increment[k];
        out.extra = Matrix(m, m, 0.0);
        Matrix& l = out.extra;
        for (Size j = 0; j < m; ++j) {
            Real d = rest[j][j];
            for (Size k = 0; k < j; ++k)
                d -= l[j][k] * l[j][k];
            const Real scale = std::fabs(rest[j][j]) + 1e-300;
            // A pivot below 1e-14 of its diagonal becomes zero; the 1e-300 keeps the threshold
            // positive when the diagonal itself is zero.
            l[j][j] = d > 1e-14 * scale ? std::sqrt(d) : 0.0;
            for (Size i = j + 1; i < m; ++i) {
                Real s = rest[i][j];
                for (Size k = 0; k < j; ++k)
                    s -= l[i][k] * l[j][k];
                l[i][j] = l[j][j] > 0.0 ? s / l[j][j] : 0.0;
            }
        }
        return out;
    }

} // namespace QuantLib
