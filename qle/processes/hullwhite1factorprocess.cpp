/*
 * A Hull-White short rate starting at the curve's instantaneous forward at 0. alpha(t) adds half
 * the squared term sigma / a (1 - e^(-a t)) to the forward at t. Once set_timeGrid has run, an
 * indexed step reads that forward from grid values. expectation and variance give the exact
 * Ornstein-Uhlenbeck step with a and sigma taken at the step's start. The positive variant
 * replaces a non-positive result by 0 or by the previous rate.
 */
#include <qle/processes/hullwhite1factorprocess.hpp>

#include <cmath>
#include <ql/errors.hpp>
#include <ql/math/comparison.hpp>

namespace QuantLib {

    namespace {
        // Below this value of a, variance uses the a -> 0 limit s^2 dt.
        const Real sqrtEpsilon = 1.4901161193847656e-8;

        Real instantaneousForward(const Handle<YieldTermStructure>& h, Time t) {
            // Extrapolation is off here, unlike in drift.
            return h->forwardRate(t, t, Continuous, NoFrequency, false).rate();
        }
    } // namespace

    HullWhite1FactorProcess::HullWhite1FactorProcess(const Handle<YieldTermStructure>& h,
                                                     const Parameter& a, const Parameter& sigma,
                                                     const ext::shared_ptr<discretization>& d)
        : StochasticProcess1DExt(d), h_(h), a_(a), sigma_(sigma), curve_(h) {
        // The signs of a and sigma are checked at time 0 only.
        QL_REQUIRE(a_(0.0) >= 0.0, "negative a given");
        QL_REQUIRE(sigma_(0.0) >= 0.0, "negative sigma given");
        x0_ = instantaneousForward(h_, 0.0);
    }

    Real HullWhite1FactorProcess::alpha_from(Time t, Real forward) const {
        const Real a = a_(t), s = sigma_(t);
        // Example: a = 0.1, sigma = 0.01, t = 1 gives temp of about 0.009516, adding about
        // 4.53e-5. For small a, temp becomes sigma t.
        if (a > QL_EPSILON) {
            const Real temp = s / a * (1.0 - std::exp(-a * t));
            return forward + 0.5 * temp * temp;
        }
        const Real temp = s * t;
        return forward + 0.5 * temp * temp;
    }

    Real HullWhite1FactorProcess::alpha(Time t) const {
        return alpha_from(t, instantaneousForward(h_, t));
    }

    Real HullWhite1FactorProcess::alpha(Time t, Size i) const {
        // outside a generation (or on another grid) the curve is read directly
        if (i >= curve_.forwards().size())
            return alpha(t);
        return alpha_from(t, curve_.precalculated_forward(i));
    }

    Real HullWhite1FactorProcess::drift(Time t, Real x) const {
        // d alpha / dt + a (alpha - r), with f'(0, t) by a forward difference as QuantLib does
        const Real a = a_(t), s = sigma_(t);
        // The time shift for the forward difference is 0.0001 years.
        const Real shift = 0.0001;
        const Real f = h_->forwardRate(t, t, Continuous, NoFrequency, true).rate();
        const Real fup =
            h_->forwardRate(t + shift, t + shift, Continuous, NoFrequency, true).rate();
        const Real fPrime = (fup - f) / shift;
        const Real varianceTerm =
            a > QL_EPSILON ? s * s / a * (1.0 - std::exp(-a * t)) * std::exp(-a * t) : s * s * t;
        return fPrime + varianceTerm + a * (alpha(t) - x);
    }

    Real HullWhite1FactorProcess::expectation(Time t, Real x, Time dt) const {
        const Size k = step_index_;
        const Real decay = std::exp(-a_(t) * dt);
        // With k > 0, alpha at both ends uses the grid forwards at k and k - 1. With k = 0, alpha
        // reads the curve directly. The result is e^(-a dt) x + alpha(t + dt) - e^(-a dt)
        // alpha(t).
        const Real alphaEnd = k > 0 ? alpha(t + dt, k) : alpha(t + dt);
        const Real alphaStart = k > 0 ? alpha(t, k - 1) : alpha(t);
        return decay * x + alphaEnd - decay * alphaStart;
    }

    Real HullWhite1FactorProcess::variance(Time t, Real, Time dt) const {
        const Real a = a_(t), s = sigma_(t);
        if (a < sqrtEpsilon)
            return s * s * dt;
        return 0.5 * s * s / a * (1.0 - std::exp(-2.0 * a * dt));
    }

    Real HullWhite1FactorProcess::stdDeviation(Time t, Real x, Time dt) const {
        return std::sqrt(variance(t, x, dt));
    }

    // After this call, alpha(t, i) reads the precalculated forward at grid point i.
    void HullWhite1FactorProcess::set_timeGrid(const TimeGrid& grid) { curve_.set_timeGrid(grid); }

    HullWhite1FactorPositiveProcess::HullWhite1FactorPositiveProcess(
        const Handle<YieldTermStructure>& h, const Parameter& a, const Parameter& sigma,
        Integer flag)
        : HullWhite1FactorProcess(h, a, sigma), flag_(flag) {}

    Real HullWhite1FactorPositiveProcess::evolve(Time t0, Real x0, Time dt, Real dw) const {
        const Real r = HullWhite1FactorProcess::evolve(t0, x0, dt, dw);
        // A result of exactly zero also counts. flag_ chooses between flooring at 0 and keeping
        // the start value.
        if (r <= 0.0)
            return flag_ != 0 ? 0.0 : x0;
        return r;
    }

} // namespace QuantLib
