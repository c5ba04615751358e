/*
 * Implements the Cox-Ingersoll-Ross one-factor short rate with constant parameters. It provides
 * closed-form bond factors A and B, noncentral chi-square prices for bond options and
 * bond-exchange options, and a simulation step. The constructor stores the four parameters, tying
 * sigma to k and theta through a constraint, and builds a SquareRootProcess from them;
 * generateArguments rebuilds that process on the current arguments. set_timeGrid precomputes the
 * per-step decay and the two parts of the conditional variance. step uses them to draw the next
 * rate that matches the exact conditional mean and variance, in a quadratic or an exponential form
 * chosen by their ratio.
 */
#include <sg/process/model/cir1f_model.hpp>

#include <cmath>
#include <ql/errors.hpp>
#include <ql/math/distributions/chisquaredistribution.hpp>
#include <ql/math/distributions/normaldistribution.hpp>
#include <ql/processes/squarerootprocess.hpp>
#include <ql/shared_ptr.hpp>

using QuantLib::Real;
using QuantLib::Size;
using QuantLib::Time;

namespace scenariogenerator {

    class CIR1F_Model::VolatilityConstraint::Impl : public QuantLib::Constraint::Impl {
      public:
        Impl(const QuantLib::Parameter& k, const QuantLib::Parameter& theta)
            : k_(k), theta_(theta) {}
        // Accepts sigma only when it is positive and sigma^2 < 2 k theta, with k and theta read at
        // time 0. Example: k = 0.5 and theta = 0.04 allow sigma up to sqrt(0.04) = 0.2.
        bool test(const QuantLib::Array& params) const override {
            const Real s = params[0];
            return s > 0.0 && s * s < 2.0 * k_(0.0) * theta_(0.0);
        }

      private:
        // Held by reference, so the Parameters passed in must outlive the constraint.
        const QuantLib::Parameter& k_;
        const QuantLib::Parameter& theta_;
    };

    CIR1F_Model::VolatilityConstraint::VolatilityConstraint(const QuantLib::Parameter& k,
                                                            const QuantLib::Parameter& theta)
        : QuantLib::Constraint(QuantLib::ext::make_shared<Impl>(k, theta)) {}

    CIR1F_Model::CIR1F_Model(const std::string& name, const std::string& model_type, Real r0,
                             Real k, Real theta, Real sigma)
        : MeanReverting1F_Model(name, model_type) {
        r0_ = QuantLib::ConstantParameter(r0, QuantLib::PositiveConstraint());
        k_ = QuantLib::ConstantParameter(k, QuantLib::PositiveConstraint());
        theta_ = QuantLib::ConstantParameter(theta, QuantLib::PositiveConstraint());
        // k_ and theta_ are assigned first because the constraint refers to them and reads their
        // values at each test.
        sigma_ = QuantLib::ConstantParameter(sigma, VolatilityConstraint(k_, theta_));
        generateArguments();
    }

    void CIR1F_Model::generateArguments() {
        process_ = QuantLib::ext::make_shared<QuantLib::SquareRootProcess>(longTerm(), speed(),
                                                                           volatility(), r0());
    }

    Real CIR1F_Model::A(Time t, Time T) const {
        const Real k = speed(), s2 = volatility() * volatility();
        const Real h = std::sqrt(k * k + 2.0 * s2);
        const Real numerator = 2.0 * h * std::exp(0.5 * (k + h) * (T - t));
        const Real denominator = 2.0 * h + (k + h) * (std::exp((T - t) * h) - 1.0);
        // numerator / denominator is raised to the power 2 k theta / sigma^2 through exp and log.
        return std::exp(std::log(numerator / denominator) * 2.0 * k * longTerm() / s2);
    }

    Real CIR1F_Model::B(Time t, Time T) const {
        const Real k = speed(), s2 = volatility() * volatility();
        const Real h = std::sqrt(k * k + 2.0 * s2);
        const Real temp = std::exp((T - t) * h) - 1.0;
        // Example: k = 0.5, sigma = 0.1 gives h = sqrt(0.27) = 0.5196; over one year temp =
        // 0.6814, so B = 1.3628 / (1.0392 + 1.0196 * 0.6814) = 0.786.
        return 2.0 * temp / (2.0 * h + (k + h) * temp);
    }

    Real CIR1F_Model::discountBondOption(QuantLib::Option::Type type, Real strike, Time maturity,
                                         Time bondMaturity) const {
        QL_REQUIRE(strike > 0.0, "strike(" << strike << ") must be positive");
        const Real x0 = r0();
        const Real discountT = discountBond(0.0, maturity, x0);
        const Real discountS = discountBond(0.0, bondMaturity, x0);
        Real call;
        // At expiry only the intrinsic value P(0, S) - strike is left.
        if (maturity < QL_EPSILON) {
            call = std::max(discountS - strike, 0.0);
        } else {
            const Real k = speed(), s2 = volatility() * volatility();
            const Real h = std::sqrt(k * k + 2.0 * s2);
            const Real b = B(maturity, bondMaturity);
            const Real rho = 2.0 * h / (s2 * (std::exp(h * maturity) - 1.0));
            const Real psi = (k + h) / s2;
            const Real df = 4.0 * k * longTerm() / s2;
            // the short rate at maturity below which the bond ends above the strike
            const Real rStar = std::log(A(maturity, bondMaturity) / strike) / b;
            const Real ncp1 = 2.0 * rho * rho * x0 * std::exp(h * maturity) / (rho + psi + b);
            const Real ncp2 = 2.0 * rho * rho * x0 * std::exp(h * maturity) / (rho + psi);
            const QuantLib::NonCentralCumulativeChiSquareDistribution chis1(df, ncp1),
                chis2(df, ncp2);
            call = discountS * chis1(2.0 * rStar * (rho + psi + b)) -
                   strike * discountT * chis2(2.0 * rStar * (rho + psi));
        }
        if (type == QuantLib::Option::Call)
            return call;
        // The put comes from put-call parity: call - P(0, S) + strike P(0, T).
        return call - discountS + strike * discountT;
    }

    Real CIR1F_Model::discountBondOption(QuantLib::Option::Type type, Real strike, Time maturity,
                                         Time bondStart, Time bondMaturity) const {
        QL_REQUIRE(strike > 0.0, "strike(" << strike << ") must be positive");
        const Real x0 = r0();
        const Real discountS1 = discountBond(0.0, bondStart, x0);
        const Real discountS2 = discountBond(0.0, bondMaturity, x0);
        Real call;
        if (maturity < QL_EPSILON) {
            call = std::max(discountS2 - strike * discountS1, 0.0);
        } else {
            // under the U-forward measure 2 r(T) (rho + psi + B(T, U)) is noncentral
            // chi-square; the exchange pays when r(T) is below the rate at which
            // P(T, S2) = strike P(T, S1)
            const Real k = speed(), s2 = volatility() * volatility();
            const Real h = std::sqrt(k * k + 2.0 * s2);
            const Real b1 = B(maturity, bondStart), b2 = B(maturity, bondMaturity);
            const Real rho = 2.0 * h / (s2 * (std::exp(h * maturity) - 1.0));
            const Real psi = (k + h) / s2;
            const Real df = 4.0 * k * longTerm() / s2;
            // Solves A2 e^(-b2 r) = strike A1 e^(-b1 r) for r, the rate at which both legs of the
            // exchange are equal.
            const Real rStar =
                std::log(A(maturity, bondMaturity) / (strike * A(maturity, bondStart))) / (b2 - b1);
            const Real weight = 2.0 * rho * rho * x0 * std::exp(h * maturity);
            const QuantLib::NonCentralCumulativeChiSquareDistribution chi2(
                df, weight / (rho + psi + b2)),
                chi1(df, weight / (rho + psi + b1));
            const auto below = [&](const QuantLib::NonCentralCumulativeChiSquareDistribution& chi,
                                   Real b) {
                // The chi-square argument scales with rStar, so a non-positive rStar has zero
                // probability.
                return rStar <= 0.0 ? 0.0 : chi(2.0 * rStar * (rho + psi + b));
            };
            call = discountS2 * below(chi2, b2) - strike * discountS1 * below(chi1, b1);
        }
        if (type == QuantLib::Option::Call)
            return call;
        // Parity for the exchange: put = call - P(0, S2) + strike P(0, S1).
        return call - discountS2 + strike * discountS1;
    }

    void CIR1F_Model::set_timeGrid(const QuantLib::DatedTimeGrid& grid) const {
        // An empty grid gives no steps and empty tables rather than an underflow.
        const Size n = grid.size() > 0 ? grid.size() - 1 : 0;
        decay_.assign(n, 0.0);
        varR_.assign(n, 0.0);
        varC_.assign(n, 0.0);
        const Real k = speed(), theta = longTerm(), s2 = volatility() * volatility();
        for (Size i = 0; i < n; ++i) {
            const Real e = std::exp(-k * grid.dt(i));
            decay_[i] = e;
            // The conditional variance r s2 e(1 - e) / k + theta s2 (1 - e)^2 / (2k) is split into
            // a coefficient of r and a constant, so step needs one multiply-add.
            varR_[i] = s2 * e * (1.0 - e) / k;
            varC_[i] = theta * s2 * (1.0 - e) * (1.0 - e) / (2.0 * k);
        }
    }

    Real CIR1F_Model::step(Size i, Real r, Real z) const {
        const Real theta = longTerm();
        // The exact conditional mean: r relaxes toward theta by the factor decay_[i].
        const Real m = theta + (r - theta) * decay_[i];
        const Real s2 = r * varR_[i] + varC_[i];
        // psi is the squared coefficient of variation of the next rate; the quadratic form is used
        // only up to 1.5.
        const Real psi = s2 / (m * m);
        if (psi <= 1.5) {
            // a scaled noncentral chi-square with one degree of freedom
            const Real twoOverPsi = 2.0 / psi;
            const Real b2 = twoOverPsi - 1.0 + std::sqrt(twoOverPsi * (twoOverPsi - 1.0));
            const Real b = std::sqrt(b2);
            const Real a = m / (1.0 + b2);
            // The mean is a (b^2 + 1) = m. Example: m = 0.03, s2 = 1e-4 gives psi 0.111, b2 = 17 +
            // sqrt(306) = 34.49, a = 0.03 / 35.49 = 0.000845.
            return a * (b + z) * (b + z);
        }
        // a mass at zero and an exponential tail
        const Real p = (psi - 1.0) / (psi + 1.0);
        const Real beta = (1.0 - p) / m;
        static const QuantLib::CumulativeNormalDistribution phi;
        const Real tail = phi(-z); // 1 - U for U = Phi(z), without cancellation
        // A uniform draw at or below p lands in the mass at zero.
        if (1.0 - tail <= p)
            return 0.0;
        // Inverts the exponential tail: P(r > x) = (1 - p) e^(-beta x) equals tail at this x.
        return std::log((1.0 - p) / tail) / beta;
    }

    void CIR1F_Model::momentmatching(QuantLib::Array& path) const { scaled_momentmatching(path); }

} // namespace scenariogenerator
