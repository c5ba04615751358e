#include <cmath>
#include <qle/math/oubridge.hpp>

namespace QuantLib {

    namespace {

        // (1 - e^-y) / y: the bond factor B(h) / h
        Real g(Real y) { return std::fabs(y) < 1e-12 ? 1.0 - 0.5 * y : -std::expm1(-y) / y; }

        /* (1 - 2 g(y) + g(2y)) / y^2 = a^2 Var(integral) / (sigma^2 h^3); the closed form loses
           every digit as y goes to 0, its series sum_(n >= 2) (-1)^n y^(n-2) (2^n - 2) / (n+1)!
           none, and converges fast for |y| < 1 */
        Real q(Real y) {
            if (std::fabs(y) >= 0.5)
                return (1.0 - 2.0 * g(y) + g(2.0 * y)) / (y * y);
            Real sum = 0.0, power = 1.0, factorial = 6.0, two = 4.0;
            for (int n = 2; n < 40; ++n) {
                const Real term = power * (two - 2.0) / factorial;
                sum += (n % 2 == 0) ? term : -term;
                if (std::fabs(term) < 1e-18 * std::fabs(sum))
                    break;
                power *= y;
                two *= 2.0;
                factorial *= n + 2;
            }
            return sum;
        }

        // (1 - g(y)) / y, the mean of (1 - e^-(y u)) / y over u in [0, 1] times 2
        Real r(Real y) {
            if (std::fabs(y) >= 0.5)
                return (1.0 - g(y)) / y;
            // sum_(n >= 0) (-1)^n y^n / (n + 2)!
            Real sum = 0.0, power = 1.0, factorial = 2.0;
            for (int n = 0; n < 40; ++n) {
                const Real term = power / factorial;
                sum += (n % 2 == 0) ? term : -term;
                if (std::fabs(term) < 1e-18 * std::fabs(sum))
                    break;
                power *= y;
                factorial *= n + 3;
            }
            return sum;
        }

    } // namespace

    OUBridge ou_bridge(Real a, Real sigma, Time h) {
        const Real y = a * h;
        const Real g1 = g(y), g2 = g(2.0 * y);
        // Var x(h) = sigma^2 h g(2y), Cov(x(h), integral) = sigma^2 h^2 g(y)^2 / 2
        const Real k = h * g1 * g1 / (2.0 * g2);
        OUBridge b;
        b.end = k;
        b.start = h * g1 - std::exp(-y) * k;
        b.variance = sigma * sigma * h * h * h * (q(y) - g1 * g1 * g1 * g1 / (4.0 * g2));
        return b;
    }

    Matrix ou_step_covariance(Real a, Real sigma, Time h) {
        const Real y = a * h, g1 = g(y), s2 = sigma * sigma;
        Matrix c(3, 3);
        c[0][0] = h;
        // Cov(x(h), W) = sigma int e^(-a u) du, Cov(integral, W) = sigma int B(u) du
        c[0][1] = c[1][0] = sigma * h * g1;
        c[0][2] = c[2][0] = sigma * h * h * r(y);
        c[1][1] = s2 * h * g(2.0 * y);
        c[1][2] = c[2][1] = 0.5 * s2 * h * h * g1 * g1;
        c[2][2] = s2 * h * h * h * q(y);
        return c;
    }

} // namespace QuantLib
