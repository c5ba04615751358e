/*
 * Models the short rate as a Hull-White one-factor model fitted to a yield curve, with mean
 * reversion a and volatility sigma as time-dependent parameters. The constructor stores both
 * parameters and builds a HullWhite1FactorProcess from them; that process supplies alpha, the
 * deterministic part of the rate, to every simulation routine here. set_timeGrid caches per-step
 * coefficients for a grid. alpha_integrals feeds both gaussian_steps and the discount-factor
 * precalculations, so simulated discounts reprice the curve. A, B and the two bond options are
 * closed forms priced with the Black formula.
 */
#include <sg/process/model/hullwhite1factor_model.hpp>

#include <cmath>
#include <ql/errors.hpp>
#include <ql/pricingengines/blackformula.hpp>
#include <ql/shared_ptr.hpp>
#include <qle/math/oubridge.hpp>
#include <qle/models/piecewiseconstantparameter2.hpp>

using QuantLib::Real;
using QuantLib::Size;
using QuantLib::Time;

namespace scenariogenerator {

    HullWhite1Factor_Model::HullWhite1Factor_Model(
        const std::string& name, const std::string& model_type,
        const QuantLib::Handle<QuantLib::YieldTermStructure>& fittingCurve,
        const QuantLib::Parameter& alpha, const QuantLib::Parameter& sigma,
        std::vector<QuantLib::Date> dates)
        : IR_1FactorModel(name, model_type), QuantLib::OneFactorAffineModel(2),
          QuantLib::TermStructureConsistentModel(fittingCurve), a_(arguments_[0]),
          sigma_(arguments_[1]), dates_(std::move(dates)) {
        // The instantaneous continuous forward at time zero, without extrapolation.
        r0_ =
            fittingCurve->forwardRate(0.0, 0.0, QuantLib::Continuous, QuantLib::NoFrequency, false)
                .rate();
        require_finite_parameters(alpha, sigma, name);
        a_ = alpha;
        sigma_ = sigma;
        QuantLib::ParameterExt::resetTimes(a_, fittingCurve->referenceDate(),
                                           fittingCurve->calendar(), fittingCurve->dayCounter());
        QuantLib::ParameterExt::resetTimes(sigma_, fittingCurve->referenceDate(),
                                           fittingCurve->calendar(), fittingCurve->dayCounter());
        // Must follow the assignments above, because the process copies a_ and sigma_ when it is
        // built.
        generateArguments();
    }

    void HullWhite1Factor_Model::generateArguments() {
        // a calibration changes the arguments only: the process, which keeps copies of them,
        // is rebuilt so that the steps use what the model prices with
        hw_process_ = QuantLib::ext::make_shared<QuantLib::HullWhite1FactorProcess>(termStructure(),
                                                                                    a_, sigma_);
        // The base pointer and hw_process_ share one process object.
        process_ = hw_process_;
    }

    // Uses a sampled at t over the whole span T - t, even where a changes inside it.
    Real HullWhite1Factor_Model::B(Time t, Time T) const { return decay_integral(a_(t), T - t); }

    Real HullWhite1Factor_Model::A(Time t, Time T) const {
        const QuantLib::Handle<QuantLib::YieldTermStructure>& h = termStructure();
        // Both discounts and the forward use extrapolation false, so t or T past the curve's end
        // throws; discount() below extrapolates.
        const Real discount1 = h->discount(t, false);
        const Real discount2 = h->discount(T, false);
        const Real forward =
            h->forwardRate(t, t, QuantLib::Continuous, QuantLib::NoFrequency, false).rate();
        const Real b = B(t, T);
        const Real temp = sigma_(t) * b;
        const Real value = b * forward - 0.25 * temp * temp * B(0.0, 2.0 * t);
        return std::exp(value) * discount2 / discount1;
    }

    Real HullWhite1Factor_Model::sigma(Time t) const { return sigma_(t); }

    QuantLib::DiscountFactor HullWhite1Factor_Model::discount(Time t) const {
        return termStructure()->discount(t, true);
    }

    Real HullWhite1Factor_Model::discountBondOption(QuantLib::Option::Type type, Real strike,
                                                    Time maturity, Time bondMaturity) const {
        // a and sigma are taken at the option maturity only. v is the standard deviation of the
        // log bond price, and Black is applied to forward P(0, bondMaturity) against strike P(0,
        // maturity) times strike, with discount 1 since both are already discounted.
        const Real a = a_(maturity), s = sigma_(maturity);
        const Real v = s * B(maturity, bondMaturity) *
                       std::sqrt((1.0 - std::exp(-2.0 * a * maturity)) / (2.0 * a));
        const Real f = termStructure()->discount(bondMaturity);
        const Real k = termStructure()->discount(maturity) * strike;
        return QuantLib::blackFormula(type, k, f, v, 1.0, 0.0);
    }

    Real HullWhite1Factor_Model::discountBondOption(QuantLib::Option::Type type, Real strike,
                                                    Time maturity, Time bondStart,
                                                    Time bondMaturity) const {
        const Real a = a_(maturity), s = sigma_(maturity);
        Real v;
        // Below sqrtEpsilon the closed form divides by a near zero, so the a to 0 limit B times
        // sqrt(maturity) is used.
        if (a < sqrtEpsilon) {
            v = s * B(bondStart, bondMaturity) * std::sqrt(maturity);
        } else {
            // variance of ln P(T, S2) / P(T, S1) at T = maturity
            const Real c =
                std::exp(-2.0 * a * (bondStart - maturity)) - std::exp(-2.0 * a * bondStart) -
                2.0 * (std::exp(-a * (bondStart + bondMaturity - 2.0 * maturity)) -
                       std::exp(-a * (bondStart + bondMaturity))) +
                std::exp(-2.0 * a * (bondMaturity - maturity)) - std::exp(-2.0 * a * bondMaturity);
            v = s / (a * std::sqrt(2.0 * a)) * std::sqrt(c);
        }
        const Real f = termStructure()->discount(bondMaturity);
        // Here the strike is scaled by the bond's start discount rather than by the option
        // maturity's discount.
        const Real k = termStructure()->discount(bondStart) * strike;
        return QuantLib::blackFormula(type, k, f, v, 1.0, 0.0);
    }

    QuantLib::ext::shared_ptr<QuantLib::OneFactorModel::ShortRateDynamics>
    HullWhite1Factor_Model::dynamics() const {
        QL_FAIL("not implemented");
    }

    Real HullWhite1Factor_Model::rate(Time) const { QL_FAIL("not implemeted"); }
    Real HullWhite1Factor_Model::modelCapPrice() const { QL_FAIL("not implemeted"); }
    Real HullWhite1Factor_Model::modelSwaptionPrice() const { QL_FAIL("not implemeted"); }

    QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>
    HullWhite1Factor_Model::model_yieldcurve() const {
        // currentLink returns the curve linked now; later relinks of the handle do not reach the
        // returned pointer.
        return termStructure().currentLink();
    }

    void HullWhite1Factor_Model::set_timeGrid(const QuantLib::DatedTimeGrid& grid) const {
        IR_1FactorModel::set_timeGrid(grid);
        hw_process_->set_timeGrid(grid);
        const Size n = grid.size() > 0 ? grid.size() - 1 : 0;
        // Sized to the grid, with one entry per step. The last entry, and every entry for a
        // one-point or empty grid, stays zero.
        decay_.assign(grid.size(), 0.0);
        shift_.assign(grid.size(), 0.0);
        stepStdDev_.assign(grid.size(), 0.0);
        for (Size i = 0; i < n; ++i) {
            const Time t = grid[i], dt = grid.dt(i);
            decay_[i] = std::exp(-a_(t) * dt);
            // With r = x + alpha and x decaying by decay_ over the step, r at the step's end is
            // shift_ plus decay_ times r at its start plus stepStdDev_ times a standard normal
            // draw.
            shift_[i] = hw_process_->alpha(t + dt, i + 1) - decay_[i] * hw_process_->alpha(t, i);
            stepStdDev_[i] = std::sqrt(hw_process_->variance(t, 0.0, dt));
        }
    }

    std::vector<Real>
    HullWhite1Factor_Model::alpha_integrals(const QuantLib::DatedTimeGrid& grid) const {
        // E[exp(-integral of r)] = P(0, t) at every grid time t needs the integral of alpha up
        // to t to be -ln P(0, t) + Var(integral of x) / 2, the variance of the factor as the
        // steps simulate it: a and sigma of each step's start over the whole step. Its
        // increments are carried step by step from the joint law of (x, integral of x); a
        // closed form on a(t) and sigma(t) as functions of time would miss the grid's own
        // sampling of the parameters wherever they change between grid points.
        const QuantLib::Handle<QuantLib::YieldTermStructure>& h = termStructure();
        // One entry per step; summing the first k gives the alpha integral up to grid[k].
        std::vector<Real> out(grid.size() > 0 ? grid.size() - 1 : 0);
        Real varX = 0.0, covXI = 0.0;
        for (Size i = 0; i < out.size(); ++i) {
            const Time t0 = grid[i], dt = grid.dt(i);
            const Real a = a_(t0), s = sigma_(t0);
            // Unit-volatility covariances; they are scaled by s squared below because the step is
            // linear in sigma.
            const QuantLib::Matrix unit = QuantLib::ou_step_covariance(a, 1.0, dt);
            // the integral's loading on the state at the step's start, and the state's decay
            const Real slope = unit[0][1], decay = std::exp(-a * dt), s2 = s * s;
            const Real increment = 2.0 * slope * covXI + slope * slope * varX + s2 * unit[2][2];
            // Cov of the new state decay x0 + u with the new integral; it must be updated before
            // varX, which still holds the start-of-step variance.
            covXI = decay * covXI + decay * slope * varX + s2 * unit[1][2];
            varX = decay * decay * varX + s2 * unit[1][1];
            // For example, with sigma zero and a flat continuous rate r, this is r dt.
            out[i] = std::log(h->discount(t0, true) / h->discount(t0 + dt, true)) + 0.5 * increment;
        }
        return out;
    }

    std::vector<IR_1FactorModel::GaussianStep>
    HullWhite1Factor_Model::gaussian_steps(const QuantLib::DatedTimeGrid& grid) const {
        const std::vector<Real> quanto = quanto_drifts(grid);
        const std::vector<Real> integrals = alpha_integrals(grid);
        std::vector<GaussianStep> steps;
        for (Size i = 0; i + 1 < grid.size(); ++i) {
            const Time t0 = grid[i], dt = grid.dt(i);
            const Real s = sigma_(t0);
            // Parameters sampled at the step start; the quanto drift is scaled by that sigma.
            steps.push_back(gaussian_step(a_(t0), s, dt, hw_process_->alpha(t0, i),
                                          hw_process_->alpha(t0 + dt, i + 1), integrals[i],
                                          quanto[i] * s));
        }
        return steps;
    }

    IR_ProcessModel::PreCalcs HullWhite1Factor_Model::preCalculatedValues_discountFactor_calc(
        const QuantLib::DatedTimeGrid& grid) const {
        const QuantLib::Handle<QuantLib::YieldTermStructure>& h = termStructure();
        // alpha recomputed from the curve's instantaneous forward, with extrapolation allowed.
        const auto alpha = [&](Time t) {
            return hw_process_->alpha_from(
                t, h->forwardRate(t, t, QuantLib::Continuous, QuantLib::NoFrequency, true).rate());
        };
        const Size n = grid.size();
        const std::vector<Real> integrals = alpha_integrals(grid);
        // Entries for the last grid point keep whatever PreCalc's constructor gives them.
        PreCalc start(n, 1), end(n, 1);
        for (Size i = 0; i + 1 < n; ++i) {
            // the step as the simulation takes it: a and sigma of its start, length dt
            const Time t0 = grid[i], dt = grid.dt(i), t1 = t0 + dt;
            const Real a = a_(t0), s = sigma_(t0);
            const QuantLib::OUBridge bridge = QuantLib::ou_bridge(a, s, dt);
            (*start.discount_t_T)[i] = -integrals[i] + bridge.start * alpha(t0) +
                                       bridge.end * alpha(t1) + 0.5 * bridge.variance;
            (*start.B_t_T_x)[i] = bridge.start;
            (*end.B_t_T_x)[i] = bridge.end;
        }
        return {start, end};
    }

    void HullWhite1Factor_Model::analytic_value(QuantLib::Array& out,
                                                const QuantLib::DatedTimeGrid& grid, int) const {
        // Writes the process's alpha at each grid time; extra entries of out are left as they are.
        for (Size i = 0; i < grid.size() && i < out.size(); ++i)
            out[i] = hw_process_->alpha(grid[i]);
    }

    std::vector<DebugPrintInfo>
    HullWhite1Factor_Model::debug_value_print(const QuantLib::DatedTimeGrid& grid) const {
        return debug_value_print_termstructure(grid, hw_process_->precalculatedCurve());
    }

} // namespace scenariogenerator
