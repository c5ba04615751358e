/*
 * Steps a Heston process on a simulation grid. For the two quadratic-exponential discretizations,
 * evolve takes the log-price carry from the grid forwards. Any other discretization is passed to
 * QuantLib's step. evolve_on_carry lets a caller supply the carry, for instance from a simulated
 * rate. quadratic_exponential draws the next variance from a moment-matched law, builds the
 * log-price from a central approximation of the integrated variance, optionally with a
 * martingale-corrected k0, and stores both draws under the current step index.
 */
#include <cmath>
#include <ql/errors.hpp>
#include <ql/math/distributions/normaldistribution.hpp>
#include <qle/processes/hestonprocessext.hpp>

namespace QuantLib {

    HestonProcessExt::HestonProcessExt(const Handle<YieldTermStructure>& riskFreeRate,
                                       const Handle<YieldTermStructure>& dividendYield,
                                       const Handle<Quote>& s0, Real v0, Real kappa, Real theta,
                                       Real sigma, Real rho, Discretization d)
        : HestonProcess(riskFreeRate, dividendYield, s0, v0, kappa, theta, sigma, rho, d),
          GridProcessExt(2), discretization_(d), riskFreeGrid_(riskFreeRate),
          dividendGrid_(dividendYield) {}

    void HestonProcessExt::set_timeGrid(const TimeGrid& grid) const {
        riskFreeGrid_.set_timeGrid(grid);
        dividendGrid_.set_timeGrid(grid);
    }

    Real HestonProcessExt::forwardDifference(Time t) const {
        const std::vector<Real>& fr = riskFreeGrid_.step_forwards();
        const std::vector<Real>& fq = dividendGrid_.step_forwards();
        if (step_index_ < fr.size() && step_index_ < fq.size())
            return fr[step_index_] - fq[step_index_];
        // outside a generation (no grid set yet): the curves' own instantaneous forwards
        return riskFreeRate()->forwardRate(t, t, Continuous, NoFrequency, true).rate() -
               dividendYield()->forwardRate(t, t, Continuous, NoFrequency, true).rate();
    }

    Array HestonProcessExt::evolve(Time t0, const Array& x0, Time dt, const Array& dw) const {
        if (discretization_ != QuadraticExponential &&
            discretization_ != QuadraticExponentialMartingale)
            return HestonProcess::evolve(t0, x0, dt, dw);
        // The carry is (F_r - F_q) dt. For example, 0.03 over dt = 0.5 gives 0.015.
        return quadratic_exponential(x0, dt, dw, forwardDifference(t0) * dt);
    }

    Array HestonProcessExt::evolve_on_carry(Time, const Array& x0, Time dt, const Array& dw,
                                            Size index, Real carry) const {
        // Only the quadratic-exponential schemes accept a given carry; any other discretization
        // throws.
        QL_REQUIRE(discretization_ == QuadraticExponential ||
                       discretization_ == QuadraticExponentialMartingale,
                   "a Heston step on a simulated rate needs the quadratic-exponential scheme");
        // t0 is not used because the carry is given. The index only places the stored draws.
        step_index_ = index;
        return quadratic_exponential(x0, dt, dw, carry);
    }

    Array HestonProcessExt::quadratic_exponential(const Array& x0, Time dt, const Array& dw,
                                                  Real carry) const {
        const Real k = kappa(), th = theta(), s = sigma(), r = rho();
        const Real v = x0[1];
        const Real ex = std::exp(-k * dt);
        // conditional mean and variance of the variance over the step
        const Real m = th + (v - th) * ex;
        const Real s2 =
            v * s * s * ex / k * (1.0 - ex) + th * s * s / (2.0 * k) * (1.0 - ex) * (1.0 - ex);
        // psi is the variance over the squared mean. Values below 1.5 choose the shifted-normal
        // branch, others the branch with mass at zero.
        const Real psi = s2 / (m * m);

        // central discretization of the integrated variance (gamma1 = gamma2 = 1/2)
        const Real g1 = 0.5, g2 = 0.5;
        // This k0 is used unless the martingale branches replace it.
        Real k0 = -r * k * th * dt / s;
        const Real k1 = g1 * dt * (k * r / s - 0.5) - r / s;
        const Real k2 = g2 * dt * (k * r / s - 0.5) + r / s;
        const Real k3 = g1 * dt * (1.0 - r * r);
        const Real k4 = g2 * dt * (1.0 - r * r);
        // The martingale correction needs a2 below a bound set by each branch. Past that bound the
        // QL_REQUIRE calls throw.
        const Real a2 = k2 + 0.5 * k4;
        const bool martingale = discretization_ == QuadraticExponentialMartingale;

        Real vNext;
        if (psi < 1.5) {
            // moment-matched square of a shifted normal
            const Real b2 = 2.0 / psi - 1.0 + std::sqrt(2.0 / psi * (2.0 / psi - 1.0));
            const Real b = std::sqrt(b2);
            const Real a = m / (1.0 + b2);
            if (martingale) {
                QL_REQUIRE(a2 < 1.0 / (2.0 * a), "illegal value");
                k0 = -a2 * b2 * a / (1.0 - 2.0 * a2 * a) + 0.5 * std::log(1.0 - 2.0 * a2 * a) -
                     (k1 + 0.5 * k3) * v;
            }
            vNext = a * (b + dw[1]) * (b + dw[1]);
        } else {
            // mass at zero and an exponential tail
            const Real p = (psi - 1.0) / (psi + 1.0);
            const Real beta = (1.0 - p) / m;
            // The normal draw is turned into a uniform, so one dw[1] drives either branch.
            const Real u = CumulativeNormalDistribution()(dw[1]);
            if (martingale) {
                QL_REQUIRE(a2 < beta, "illegal value");
                k0 = -std::log(p + beta * (1.0 - p) / (beta - a2)) - (k1 + 0.5 * k3) * v;
            }
            // u <= p gives zero variance. Above p, the exponential tail is inverted.
            vNext = u <= p ? 0.0 : std::log((1.0 - p) / (1.0 - u)) / beta;
        }

        Array next(2);
        // Uses the central weights: k1 and k3 apply to the start variance, k2 and k4 to the end
        // variance.
        next[0] = x0[0] * std::exp(carry + k0 + k1 * v + k2 * vNext +
                                   std::sqrt(k3 * v + k4 * vNext) * dw[0]);
        next[1] = vNext;
        // The draws are stored under step_index_. A direct four-argument evolve leaves the index
        // from the last indexed call.
        store_random(0, step_index_, dw[0]);
        store_random(1, step_index_, dw[1]);
        return next;
    }

} // namespace QuantLib
