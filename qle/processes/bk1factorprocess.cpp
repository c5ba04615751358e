/*
 * Simulates the Black-Karasinski short rate by stepping ln r as a mean-reverting Gaussian process
 * and exponentiating. The start value is the fitting curve's instantaneous forward at time zero,
 * and theta is the per-step drift supplied through setTheta before any step. The log moments hold
 * a, sigma and theta fixed over the step; expectation and variance turn them into the lognormal
 * moments of r itself.
 */
#include <qle/processes/bk1factorprocess.hpp>

#include <cmath>
#include <ql/errors.hpp>

namespace QuantLib {

    namespace {
        const Real sqrtEpsilon = 1.4901161193847656e-8;
    }

    BK1FactorProcess::BK1FactorProcess(const Handle<YieldTermStructure>& h, const Parameter& a,
                                       const Parameter& sigma)
        : h_(h), a_(a), sigma_(sigma) {
        QL_REQUIRE(a_(0.0) >= 0.0, "negative a given");
        QL_REQUIRE(sigma_(0.0) >= 0.0, "negative sigma given");
        x0_ = h_->forwardRate(0.0, 0.0, Continuous, NoFrequency, false).rate();
    }

    Real BK1FactorProcess::currentTheta() const {
        QL_REQUIRE(!theta_.empty(), "Black-Karasinski process has no fitted theta");
        // Clamps to the fitted range: step index 0 or 1 reads theta[0], and step index 5 with
        // three values reads theta[2].
        const Size k = step_index_ > 0 ? step_index_ - 1 : 0;
        return theta_[std::min(k, theta_.size() - 1)];
    }

    Real BK1FactorProcess::drift(Time t, Real r) const {
        const Real s = sigma(t);
        return r * (currentTheta() + 0.5 * s * s - a(t) * std::log(r));
    }

    Real BK1FactorProcess::logExpectation(Time t, Real lnr, Time dt) const {
        const Real k = a(t);
        // For a mean reversion below this threshold the limit of the formula below is used,
        // instead of dividing by a near-zero k.
        if (k < sqrtEpsilon)
            return lnr + currentTheta() * dt;
        const Real decay = std::exp(-k * dt);
        return decay * lnr + currentTheta() * (1.0 - decay) / k;
    }

    Real BK1FactorProcess::logVariance(Time t, Time dt) const {
        const Real k = a(t), s = sigma(t);
        if (k < sqrtEpsilon)
            return s * s * dt;
        return 0.5 * s * s / k * (1.0 - std::exp(-2.0 * k * dt));
    }

    Real BK1FactorProcess::expectation(Time t, Real r, Time dt) const {
        return std::exp(logExpectation(t, std::log(r), dt) + 0.5 * logVariance(t, dt));
    }

    Real BK1FactorProcess::variance(Time t, Real r, Time dt) const {
        const Real v = logVariance(t, dt);
        const Real m = expectation(t, r, dt);
        // expm1 keeps precision when the log variance is tiny, where exp(v) - 1 would cancel.
        return m * m * std::expm1(v);
    }

    Real BK1FactorProcess::stdDeviation(Time t, Real r, Time dt) const {
        return std::sqrt(variance(t, r, dt));
    }

    Real BK1FactorProcess::evolve(Time t, Real r, Time dt, Real dw) const {
        // Any real draw gives a positive rate, since the result is an exponential.
        return std::exp(logExpectation(t, std::log(r), dt) + std::sqrt(logVariance(t, dt)) * dw);
    }

} // namespace QuantLib
