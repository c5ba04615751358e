/*
 * Fits a continuation value by least squares on polynomials of several state variables, then
 * evaluates the fit one sample at a time or over a range of samples. The constructor enumerates
 * the exponent tuples of every monomial up to the basis degree. For the linear basis it also
 * probes QuantLib's order-1 monomial functions to learn which one is the constant and which is
 * each variable. The variables are laid out column-wise, with variable j of sample s at x[j *
 * stride + s]. operator() and estimates read what the last fit stored.
 */
#include <algorithm>
#include <boost/algorithm/string/case_conv.hpp>
#include <cmath>
#include <numeric>
#include <ql/errors.hpp>
#include <ql/math/matrix.hpp>
#include <ql/math/matrixutilities/svd.hpp>
#include <ql/methods/montecarlo/lsmbasissystem.hpp>
#include <qle/instruments/exerciseregression.hpp>

namespace QuantLib {

    namespace {
        // every exponent tuple of total degree `degree` over variables from `from` on, in
        // lexicographic order of the variables multiplied
        void monomials(Size dimension, Size degree, Size from, std::vector<Size>& current,
                       std::vector<std::vector<Size>>& out) {
            // At zero remaining degree the tuple is complete; e.g. dimension 2 and degree 2 yield
            // (2,0), (1,1), (0,2) in that order.
            if (degree == 0) {
                out.push_back(current);
                return;
            }
            // Starting each level at from rather than 0 visits each multiset of variables once, so
            // no tuple repeats.
            for (Size j = from; j < dimension; ++j) {
                ++current[j];
                monomials(dimension, degree - 1, j, current, out);
                --current[j];
            }
        }

        /* the least-squares solution by singular values, small ones (collinear functions) left
           out: QuantLib's GeneralLinearLeastSquares, operation for operation */
        Array leastSquares(const Matrix& A, const Real* y) {
            const Size m = A.rows(), p = A.columns();
            const SVD svd(A);
            const Matrix& U = svd.U();
            const Matrix& V = svd.V();
            const Array& w = svd.singularValues();
            // Singular values at or below m * epsilon times the largest count as zero, so
            // collinear columns get no weight instead of a division by almost nothing.
            const Real threshold = m * QL_EPSILON * w[0];
            Array coefficients(p, 0.0);
            for (Size i = 0; i < p; ++i) {
                if (w[i] <= threshold)
                    continue;
                // Each kept component adds (U_i . y / w_i) times column i of V, so the sum is V
                // diag(1/w) U^T y.
                const Real u =
                    std::inner_product(U.column_begin(i), U.column_end(i), y, Real(0.0)) / w[i];
                for (Size k = 0; k < p; ++k)
                    coefficients[k] += u * V[k][i];
            }
            return coefficients;
        }
    } // namespace

    // Matching ignores case, so "Cubic" and "CUBIC" both give Cubic.
    ExerciseRegression::Basis ExerciseRegression::basis(const std::string& name) {
        const std::string n = boost::algorithm::to_lower_copy(name);
        if (n == "linear")
            return Linear;
        if (n == "quadratic")
            return Quadratic;
        if (n == "cubic")
            return Cubic;
        QL_FAIL("unknown regression basis - " << name << "\n"
                                              << "available - linear, quadratic, cubic");
    }

    // Any value other than Linear or Quadratic maps to "cubic".
    std::string ExerciseRegression::name(Basis basis) {
        switch (basis) {
        case Linear:
            return "linear";
        case Quadratic:
            return "quadratic";
        default:
            return "cubic";
        }
    }

    ExerciseRegression::ExerciseRegression(Basis basis, Size dimension)
        : basis_(basis), dimension_(dimension), centre_(dimension, 0.0), scale_(dimension, 1.0),
          beta_(dimension, 0.0) {
        QL_REQUIRE(dimension > 0, "regression needs at least one variable");
        std::vector<Size> current(dimension, 0);
        // Degrees 0 up to the enum's value are enumerated in turn, which gives the graded order;
        // e.g. dimension 2 with Quadratic gives (0,0), (1,0), (0,1), (2,0), (1,1), (0,2).
        for (Size degree = 0; degree <= Size(basis); ++degree)
            monomials(dimension, degree, 0, current, powers_);
        // Only the linear basis needs the probing below; the higher bases use powers_ alone.
        if (basis != Linear)
            return;
        // QuantLib's order-1 monomials, affine in the variables (alpha + beta . x): each is the
        // constant or one variable, whose samples are then the design's column as they are
        const std::vector<ext::function<Real(Array)>> functions =
            LsmBasisSystem::multiPathBasisSystem(dimension, 1, LsmBasisSystem::Monomial);
        Array zero(dimension, 0.0), unit(dimension, 0.0);
        b0_.resize(functions.size());
        b1_.resize(functions.size() * dimension);
        for (Size j = 0; j < functions.size(); ++j) {
            // Each function's value at the origin becomes b0, and its change at each unit vector
            // becomes b1, so an affine function equals b0 + b1 . x.
            b0_[j] = functions[j](zero);
            Size term = dimension;
            for (Size i = 0; i < dimension; ++i) {
                unit[i] = 1.0;
                b1_[j * dimension + i] = functions[j](unit) - b0_[j];
                unit[i] = 0.0;
                // term keeps the last variable with a nonzero slope, or stays at dimension when no
                // variable has one.
                if (b1_[j * dimension + i] != 0.0)
                    term = i;
            }
            // Only the exact constant 1, or a single variable with slope 1, is accepted, because
            // fit fills the columns with ones or raw samples and never calls the functions.
            const bool constant = term == dimension && b0_[j] == 1.0;
            const bool variable =
                term < dimension && b0_[j] == 0.0 && b1_[j * dimension + term] == 1.0 &&
                std::count(b1_.begin() + j * dimension, b1_.begin() + (j + 1) * dimension, 0.0) ==
                    std::ptrdiff_t(dimension - 1);
            QL_REQUIRE(constant || variable,
                       "linear basis function " << j << " is neither the constant nor a variable");
            linearTerms_.push_back(term);
        }
    }

    void ExerciseRegression::fit(const Real* x, Size stride, const Real* y, Size m) {
        const Size d = dimension_;
        if (basis_ == Linear) {
            // QuantLib's order-1 monomials on the variables as they are, each column of the
            // design written at once: the constant, or a variable's samples
            const Size p = linearTerms_.size();
            // A fit needs at least as many samples as basis functions.
            QL_REQUIRE(m >= p, "sample set is too small");
            Matrix A(m, p);
            for (Size k = 0; k < p; ++k) {
                const Size i = linearTerms_[k];
                // Index d marks the constant's column.
                if (i == d)
                    std::fill(A.column_begin(k), A.column_end(k), 1.0);
                else
                    std::copy(x + i * stride, x + i * stride + m, A.column_begin(k));
            }
            coefficients_ = leastSquares(A, y);
            // The coefficients are folded into an affine map so that evaluation needs no basis
            // lookup; with b0 = 1 for the constant and unit slopes for the variables, alpha is the
            // constant's coefficient and beta[i] is that of variable i.
            alpha_ = 0.0;
            std::fill(beta_.begin(), beta_.end(), 0.0);
            for (Size j = 0; j < p; ++j) {
                alpha_ += coefficients_[j] * b0_[j];
                for (Size i = 0; i < d; ++i)
                    beta_[i] += coefficients_[j] * b1_[j * d + i];
            }
            return;
        }
        const Size p = powers_.size();
        QL_REQUIRE(m >= p, "sample set is too small");
        for (Size j = 0; j < d; ++j) {
            const Real* xj = x + j * stride;
            // The population mean and standard deviation (dividing by m) centre and scale each
            // variable; e.g. samples 1, 2, 3 give centre 2 and scale sqrt(2/3).
            const Real mean = std::accumulate(xj, xj + m, 0.0) / Real(m);
            Real ss = 0.0;
            for (Size s = 0; s < m; ++s)
                ss += (xj[s] - mean) * (xj[s] - mean);
            const Real sd = std::sqrt(ss / Real(m));
            centre_[j] = mean;
            // a variable constant over the sample adds nothing the constant does not
            scale_[j] = sd > 0.0 ? sd : 1.0;
        }
        Matrix A(m, p);
        std::vector<Real> z(d);
        // Row s of the design holds each monomial at the scaled sample, formed by one
        // multiplication per unit of exponent.
        for (Size s = 0; s < m; ++s) {
            for (Size j = 0; j < d; ++j)
                z[j] = (x[j * stride + s] - centre_[j]) / scale_[j];
            for (Size k = 0; k < p; ++k) {
                Real f = 1.0;
                for (Size j = 0; j < d; ++j)
                    for (Size e = 0; e < powers_[k][j]; ++e)
                        f *= z[j];
                A[s][k] = f;
            }
        }
        // These coefficients apply to the scaled monomials, so evaluation must scale with the same
        // centre_ and scale_.
        coefficients_ = leastSquares(A, y);
    }

    Real ExerciseRegression::operator()(const Real* x, Size stride, Size s) const {
        const Size d = dimension_;
        if (basis_ == Linear) {
            Real value = alpha_;
            for (Size i = 0; i < d; ++i)
                value += beta_[i] * x[i * stride + s];
            return value;
        }
        // Up to 16 variables use the stack buffer; only wider states allocate on each call.
        Real z[16];
        std::vector<Real> wide(d > 16 ? d : 0);
        Real* zz = d > 16 ? wide.data() : z;
        for (Size j = 0; j < d; ++j)
            zz[j] = (x[j * stride + s] - centre_[j]) / scale_[j];
        Real value = 0.0;
        for (Size k = 0; k < powers_.size(); ++k) {
            // Each term starts from its coefficient and multiplies in the scaled variables in the
            // same order that estimates uses.
            Real f = coefficients_[k];
            for (Size j = 0; j < d; ++j)
                for (Size e = 0; e < powers_[k][j]; ++e)
                    f *= zz[j];
            value += f;
        }
        return value;
    }

    void ExerciseRegression::estimates(const Real* x, Size stride, Size first, Size last,
                                       Real* out) const {
        const Size d = dimension_;
        if (basis_ == Linear) {
            // Every output starts at alpha and receives one variable's contribution across all
            // samples before the next variable, which is the order operator() adds them in.
            std::fill(out, out + (last - first), alpha_);
            for (Size i = 0; i < d; ++i) {
                const Real b = beta_[i];
                const Real* xi = x + i * stride + first;
                for (Size s = 0; s < last - first; ++s)
                    out[s] += b * xi[s];
            }
            return;
        }
        // blocks of samples small enough for the scaled variables to stay in the cache
        const Size B = 256;
        // z holds B scaled values for each variable, and f holds one term's running product for
        // each sample of the block.
        std::vector<Real> z(d * B), f(B);
        for (Size s0 = first; s0 < last; s0 += B) {
            // The last block may be shorter; e.g. first 0 and last 600 give blocks of 256, 256 and
            // 88.
            const Size nb = std::min(B, last - s0);
            for (Size j = 0; j < d; ++j) {
                const Real* xj = x + j * stride + s0;
                Real* zj = &z[j * B];
                for (Size b = 0; b < nb; ++b)
                    zj[b] = (xj[b] - centre_[j]) / scale_[j];
            }
            // value points to this block's slice of out, which is offset from first.
            Real* value = out + (s0 - first);
            std::fill(value, value + nb, 0.0);
            for (Size k = 0; k < powers_.size(); ++k) {
                // Each term's products are formed for the whole block and then added, term by
                // term, in the same order as in operator().
                std::fill(f.begin(), f.begin() + nb, coefficients_[k]);
                for (Size j = 0; j < d; ++j)
                    for (Size e = 0; e < powers_[k][j]; ++e) {
                        const Real* zj = &z[j * B];
                        for (Size b = 0; b < nb; ++b)
                            f[b] *= zj[b];
                    }
                for (Size b = 0; b < nb; ++b)
                    value[b] += f[b];
            }
        }
    }

} // namespace QuantLib
