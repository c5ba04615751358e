/*
 * Implements the constant-parameter Vasicek short-rate model. The constructor stores four named
 * positive parameters and builds an Ornstein-Uhlenbeck process from them. A and B give the affine
 * bond terms, and the two bond-option formulas build a Black price on them, using the short rate's
 * spread at expiry. set_timeGrid turns the current parameters into per-step decay and noise
 * factors used by step. The discount-factor precalculation builds per-step OU bridge coefficients.
 * Every formula switches to its k → 0 limit below sqrtEpsilon to avoid dividing by a vanishing
 * speed.
 */
#include <sg/process/model/vasicek1f_model.hpp>

#include <cmath>
#include <ql/errors.hpp>
#include <ql/pricingengines/blackformula.hpp>
#include <ql/processes/ornsteinuhlenbeckprocess.hpp>
#include <ql/shared_ptr.hpp>
#include <qle/math/oubridge.hpp>
#include <qle/models/namedparameter.hpp>

using QuantLib::Real;
using QuantLib::Size;
using QuantLib::Time;

namespace scenariogenerator {

    Vasicek1F_Model::Vasicek1F_Model(const std::string& name, const std::string& model_type,
                                     Real r0, Real k, Real theta, Real sigma)
        : MeanReverting1F_Model(name, model_type) {
        // Every argument gets the same positivity constraint, including the start rate and
        // long-term level.
        const QuantLib::NamedConstraint positive = QuantLib::namedPositiveConstraint();
        r0_ = QuantLib::NamedConstantParameter("R0", r0, positive);
        k_ = QuantLib::NamedConstantParameter("Speed", k, positive);
        theta_ = QuantLib::NamedConstantParameter("LongTerm", theta, positive);
        sigma_ = QuantLib::NamedConstantParameter("Sigma", sigma, positive);
        // Builds process_ immediately, so it exists before any other method is called.
        generateArguments();
    }

    void Vasicek1F_Model::generateArguments() {
        process_ = QuantLib::ext::make_shared<QuantLib::OrnsteinUhlenbeckProcess>(
            speed(), volatility(), r0(), longTerm());
    }

    // Depends only on the time to maturity T - t, not on t and T separately.
    Real Vasicek1F_Model::B(Time t, Time T) const { return decay_integral(speed(), T - t); }

    Real Vasicek1F_Model::A(Time t, Time T) const {
        const Real k = speed(), s = volatility(), tau = T - t;
        // the driftless limit k -> 0: P = exp(-r tau + sigma^2 tau^3 / 6)
        if (k < sqrtEpsilon)
            return std::exp(s * s * tau * tau * tau / 6.0);
        // Above the threshold, ln A = (theta - sigma²/(2k²))(B - tau) - sigma² B²/(4k).
        const Real bt = B(t, T);
        return std::exp((longTerm() - 0.5 * s * s / (k * k)) * (bt - tau) -
                        0.25 * s * s * bt * bt / k);
    }

    Real Vasicek1F_Model::discountBondOption(QuantLib::Option::Type type, Real strike,
                                             Time maturity, Time bondMaturity) const {
        const Real k = speed(), s = volatility();
        // v is the Black total volatility: sigma B(T,S) times the short rate's standard deviation
        // at T, sqrt((1 - e^{-2kT})/(2k)), which tends to sqrt(T) as k → 0.
        const Real v = k < sqrtEpsilon
                           ? s * B(maturity, bondMaturity) * std::sqrt(maturity)
                           : s * B(maturity, bondMaturity) *
                                 std::sqrt(0.5 * (1.0 - std::exp(-2.0 * k * maturity)) / k);
        // Both forward and strike are today's bond prices from r0. Black with a discount of 1 then
        // values P(0,S) against strike · P(0,T).
        const Real f = discountBond(0.0, bondMaturity, r0());
        const Real kk = discountBond(0.0, maturity, r0()) * strike;
        return QuantLib::blackFormula(type, kk, f, v, 1.0, 0.0);
    }

    Real Vasicek1F_Model::discountBondOption(QuantLib::Option::Type type, Real strike,
                                             Time maturity, Time bondStart,
                                             Time bondMaturity) const {
        // ln P(T, S2) / P(T, S1) = const - (B(T, S2) - B(T, S1)) r(T): lognormal under the
        // S1-forward measure, with the spread of the short rate at T
        const Real k = speed(), s = volatility();
        const Real spread = k < sqrtEpsilon
                                ? s * std::sqrt(maturity)
                                : s * std::sqrt(0.5 * (1.0 - std::exp(-2.0 * k * maturity)) / k);
        // The volatility of the bond ratio is the short-rate spread times the difference of the
        // two B factors.
        const Real v = spread * (B(maturity, bondMaturity) - B(maturity, bondStart));
        const Real f = discountBond(0.0, bondMaturity, r0());
        const Real kk = discountBond(0.0, bondStart, r0()) * strike;
        return QuantLib::blackFormula(type, kk, f, v, 1.0, 0.0);
    }

    void Vasicek1F_Model::set_timeGrid(const QuantLib::DatedTimeGrid& grid) const {
        const Size n = grid.size() > 0 ? grid.size() - 1 : 0;
        // The vectors are sized to grid points, one more than the steps, so the last entry of each
        // stays zero; prepared_points reports this size.
        decay_.assign(grid.size(), 0.0);
        stepStdDev_.assign(grid.size(), 0.0);
        const Real k = speed(), s = volatility();
        // Theta is frozen together with the coefficients, so step keeps using it until the grid is
        // set again, even if the parameters change.
        stepTheta_ = longTerm();
        for (Size i = 0; i < n; ++i) {
            const Time dt = grid.dt(i);
            decay_[i] = std::exp(-k * dt);
            const Real variance =
                k < sqrtEpsilon ? s * s * dt : 0.5 * s * s / k * (1.0 - std::exp(-2.0 * k * dt));
            stepStdDev_[i] = std::sqrt(variance);
        }
    }

    IR_ProcessModel::PreCalcs Vasicek1F_Model::preCalculatedValues_discountFactor_calc(
        const QuantLib::DatedTimeGrid& grid) const {
        const Size n = grid.size();
        const Real k = speed(), s = volatility(), theta = longTerm();
        PreCalc start(n, 1), end(n, 1);
        // The test i + 1 < n visits each step and safely handles an empty or one-point grid.
        for (Size i = 0; i + 1 < n; ++i) {
            const Time dt = grid.dt(i);
            // ou_bridge gives, for a step of length dt, the start and end coefficients stored as
            // the B factors of x, plus a variance added at half weight.
            const QuantLib::OUBridge bridge = QuantLib::ou_bridge(k, s, dt);
            // integral of r = theta dt + integral of x, x = r - theta at both ends
            (*start.discount_t_T)[i] =
                -theta * dt + (bridge.start + bridge.end) * theta + 0.5 * bridge.variance;
            (*start.B_t_T_x)[i] = bridge.start;
            (*end.B_t_T_x)[i] = bridge.end;
        }
        // Returned as the start-point and end-point coefficient sets, in that order.
        return {start, end};
    }

} // namespace scenariogenerator
