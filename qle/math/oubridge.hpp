// The Ornstein-Uhlenbeck bridge: a mean-reverting path pinned at both ends.
#ifndef kestrova_qle_math_oubridge_hpp
#define kestrova_qle_math_oubridge_hpp

#include <ql/math/matrix.hpp>
#include <ql/types.hpp>

namespace QuantLib {

    /*! The integral of an Ornstein-Uhlenbeck factor, dx = -a x dt + sigma dW, over a step of
        length h given its values at both ends: a Gaussian with mean
        start * x(0) + end * x(h) and a variance that depends on neither value. It turns the
        states a Gaussian short-rate model simulates on its grid into the exact conditional
        discount of each step, exp(-mean + variance / 2) times the deterministic part.
        Stable for any a, zero included: small a h goes through power series. */
    struct OUBridge {
        Real start, end, variance;
    };

    OUBridge ou_bridge(Real a, Real sigma, Time h);

    /*! The covariance over a step of length h of (W(h) - W(0), x(h) - E[x(h)], integral of x
        - its mean) for the factor above, in this order: what a simulation needs to draw the
        factor and its integral jointly and exactly with the Brownian increment as one draw.
        Stable for any a, zero included. */
    Matrix ou_step_covariance(Real a, Real sigma, Time h);

} // namespace QuantLib

#endif
