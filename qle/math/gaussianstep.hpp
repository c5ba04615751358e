// The noises of a Gaussian simulation step written on the step's Brownian increment.
#ifndef kestrova_qle_math_gaussianstep_hpp
#define kestrova_qle_math_gaussianstep_hpp

#include <ql/math/matrix.hpp>
#include <vector>

namespace QuantLib {

    /*! Noises e_1 .. e_m of a step as e_j = increment[j] z_0 + sum_k extra[j][k] z_k, with
        z_0 the step's Brownian increment over its standard deviation and z_1 .. z_m
        independent standard normals: exactly the joint law of the Brownian increment and
        the noises, so that a draw correlated with z_0 is correlated with the Brownian motion
        itself. */
    struct GaussianStepLoadings {
        std::vector<Real> increment;
        //! lower triangular, m x m
        Matrix extra;
    };

    /*! From the covariance of (W(h) - W(0), e_1, .., e_m): the loadings on the increment are
        the regressions on it, the extra loadings the Cholesky factor of the covariance left
        given the increment. A residual variance that rounding takes below zero counts as
        zero (the noise is then a function of the draws before it). */
    GaussianStepLoadings condition_on_increment(const Matrix& covariance);

} // namespace QuantLib

#endif
