/*
 * Combines two one-factor processes, built from (a, sigma) and from (b, eta), into a correlated
 * two-factor process. Drift and expectation are taken component by component. The diffusion is the
 * lower-triangular factor of the instantaneous correlation rho; stdDeviation builds the same kind
 * of factor for the step's covariance, with a correlation over dt that differs from rho when a and
 * b differ. covariance and evolve both go through stdDeviation.
 */
#include <qle/processes/g2extprocess.hpp>

#include <cmath>
#include <ql/errors.hpp>

namespace QuantLib {

    G2ExtProcess::G2ExtProcess(const Handle<YieldTermStructure>& h, const Parameter& a,
                               const Parameter& sigma, const Parameter& b, const Parameter& eta,
                               Real rho)
        : StochasticProcessExt(2), h_(h), xProcess_(a, sigma, 0.0, 0.0),
          yProcess_(b, eta, 0.0, 0.0), rho_(rho) {
        // Rho outside [-1, 1] would make the square roots of 1 - rho^2 below undefined.
        QL_REQUIRE(rho >= -1.0 && rho <= 1.0, "correlation(" << rho << ") must be in [-1, 1]");
    }

    Array G2ExtProcess::initialValues() const {
        Array x(2);
        x[0] = x0();
        x[1] = y0();
        return x;
    }

    Array G2ExtProcess::drift(Time t, const Array& x) const {
        Array d(2);
        d[0] = xProcess_.drift(t, x[0]);
        d[1] = yProcess_.drift(t, x[1]);
        return d;
    }

    Matrix G2ExtProcess::diffusion(Time t, const Array&) const {
        Matrix m(2, 2, 0.0);
        const Real s = sigma(t), e = eta(t);
        m[0][0] = s;
        m[1][0] = rho_ * e;
        m[1][1] = e * std::sqrt(1.0 - rho_ * rho_);
        return m;
    }

    Array G2ExtProcess::expectation(Time t0, const Array& x0, Time dt) const {
        Array m(2);
        m[0] = xProcess_.expectation(t0, x0[0], dt);
        m[1] = yProcess_.expectation(t0, x0[1], dt);
        return m;
    }

    Matrix G2ExtProcess::stdDeviation(Time t0, const Array& x0, Time dt) const {
        const Real A = a(t0), B = b(t0);
        const Real sx = xProcess_.stdDeviation(t0, x0[0], dt);
        const Real sy = yProcess_.stdDeviation(t0, x0[1], dt);
        // In the correlation below, sx * sy appears on both sides of the fraction and cancels, so
        // c depends only on rho, A, B and dt. With A equal to B, numerator and denominator both
        // reduce to (1 - e^(-2A dt)) / (2A), and c equals rho.
        const Real m = std::exp(-A * dt), o = std::exp(-B * dt);
        // the correlation of the two OU increments over dt
        const Real c = (rho_ * sx * sy / (A + B) * (1.0 - m * o)) /
                       (0.5 * sx * sy * std::sqrt((1.0 - m * m) * (1.0 - o * o) / (A * B)));
        Matrix s(2, 2, 0.0);
        s[0][0] = sx;
        s[1][0] = sy * c;
        // A lower-triangular factor, so s times its transpose reproduces the variances sx^2, sy^2
        // and the covariance c sx sy.
        s[1][1] = sy * std::sqrt(1.0 - c * c);
        return s;
    }

    Matrix G2ExtProcess::covariance(Time t0, const Array& x0, Time dt) const {
        const Matrix s = stdDeviation(t0, x0, dt);
        return s * transpose(s);
    }

    Array G2ExtProcess::evolve(Time t0, const Array& x0, Time dt, const Array& dw) const {
        const Matrix s = stdDeviation(t0, x0, dt);
        Array x = expectation(t0, x0, dt);
        x[0] += s[0][0] * dw[0];
        // The second factor gets c of the first shock plus sqrt(1 - c^2) of an independent one,
        // which gives the two increments correlation c.
        x[1] += s[1][0] * dw[0] + s[1][1] * dw[1];
        return x;
    }

} // namespace QuantLib
