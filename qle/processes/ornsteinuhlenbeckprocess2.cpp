/*
 * Gives the exact Gaussian step of an Ornstein-Uhlenbeck process whose speed and volatility are
 * frozen at the step's start. evolve adds stdDeviation times the draw to expectation, and
 * expectation caches its decay factor in mutable members keyed on (t, dt).
 */
#include <qle/processes/ornsteinuhlenbeckprocess2.hpp>

#include <cmath>

namespace QuantLib {

    namespace {
        const Real sqrtEpsilon = 1.4901161193847656e-8;
    }

    OrnsteinUhlenbeckProcess2::OrnsteinUhlenbeckProcess2(const Parameter& speed,
                                                         const Parameter& volatility, Real x0,
                                                         Real level)
        : x0_(x0), level_(level), speed_(speed), volatility_(volatility) {}

    Real OrnsteinUhlenbeckProcess2::expectation(Time t, Real x, Time dt) const {
        // a lattice asks for every node of a step in turn: the decay is computed once a step
        if (t != decayT_ || dt != decayDt_) {
            // With speed 0.5 and dt 0.2 the factor is exp(-0.1), about 0.905, so x 1 with level 0
            // moves to about 0.905.
            decay_ = std::exp(-speed(t) * dt);
            decayT_ = t;
            decayDt_ = dt;
        }
        return level_ + (x - level_) * decay_;
    }

    Real OrnsteinUhlenbeckProcess2::variance(Time t, Real, Time dt) const {
        const Real a = speed(t), s = volatility(t);
        // Below the threshold the speed counts as zero and the variance takes its Brownian limit
        // s^2 dt, because the closed form would divide by an almost vanishing speed.
        if (a < sqrtEpsilon)
            return s * s * dt;
        return 0.5 * s * s / a * (1.0 - std::exp(-2.0 * a * dt));
    }

    Real OrnsteinUhlenbeckProcess2::stdDeviation(Time t, Real x, Time dt) const {
        return std::sqrt(variance(t, x, dt));
    }

    Real OrnsteinUhlenbeckProcess2::evolve(Time t, Real x, Time dt, Real dw) const {
        return expectation(t, x, dt) + stdDeviation(t, x, dt) * dw;
    }

} // namespace QuantLib
