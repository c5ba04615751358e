// The Ornstein-Uhlenbeck bridge: a mean-reverting path pinned at both ends.
#ifndef kestrova_qle_math_oubridge_hpp
#define kestrova_qle_math_oubridge_hpp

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

} // namespace QuantLib

#endif
