#include <sg/process/model/hullwhite1factor_model.hpp>

#include <cmath>
#include <ql/errors.hpp>
#include <ql/math/integrals/gaussianquadratures.hpp>
#include <ql/pricingengines/blackformula.hpp>
#include <ql/shared_ptr.hpp>
#include <qle/math/oubridge.hpp>
#include <qle/models/piecewiseconstantparameter2.hpp>
#include <qle/utilities/inputchecks.hpp>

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
        r0_ =
            fittingCurve->forwardRate(0.0, 0.0, QuantLib::Continuous, QuantLib::NoFrequency, false)
                .rate();
        // NaN passes every comparison: a NaN a or sigma would only surface as a file of NaN.
        for (Size i = 0; i < alpha.size(); ++i)
            QuantLib::requireFinite(alpha.params()[i],
                                    "alphaPara value " + std::to_string(i) + " of model " + name);
        for (Size i = 0; i < sigma.size(); ++i)
            QuantLib::requireFinite(sigma.params()[i],
                                    "sigmaPara value " + std::to_string(i) + " of model " + name);
        a_ = alpha;
        sigma_ = sigma;
        QuantLib::ParameterExt::resetTimes(a_, fittingCurve->referenceDate(),
                                           fittingCurve->calendar(), fittingCurve->dayCounter());
        QuantLib::ParameterExt::resetTimes(sigma_, fittingCurve->referenceDate(),
                                           fittingCurve->calendar(), fittingCurve->dayCounter());
        generateArguments();
    }

    void HullWhite1Factor_Model::generateArguments() {
        // a calibration changes the arguments only: the process, which keeps copies of them,
        // is rebuilt so that the steps use what the model prices with
        hw_process_ = QuantLib::ext::make_shared<QuantLib::HullWhite1FactorProcess>(termStructure(),
                                                                                    a_, sigma_);
        process_ = hw_process_;
    }

    Real HullWhite1Factor_Model::B(Time t, Time T) const { return decay_integral(a_(t), T - t); }

    Real HullWhite1Factor_Model::A(Time t, Time T) const {
        const QuantLib::Handle<QuantLib::YieldTermStructure>& h = termStructure();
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
        return termStructure().currentLink();
    }

    void HullWhite1Factor_Model::set_timeGrid(const QuantLib::DatedTimeGrid& grid) const {
        IR_1FactorModel::set_timeGrid(grid);
        hw_process_->set_timeGrid(grid);
        const Size n = grid.size() > 0 ? grid.size() - 1 : 0;
        decay_.assign(grid.size(), 0.0);
        shift_.assign(grid.size(), 0.0);
        stepStdDev_.assign(grid.size(), 0.0);
        for (Size i = 0; i < n; ++i) {
            const Time t = grid[i], dt = grid.dt(i);
            decay_[i] = std::exp(-a_(t) * dt);
            shift_[i] = hw_process_->alpha(t + dt, i + 1) - decay_[i] * hw_process_->alpha(t, i);
            stepStdDev_[i] = std::sqrt(hw_process_->variance(t, 0.0, dt));
        }
    }

    Real HullWhite1Factor_Model::alpha_integral(Time t0, Time dt) const {
        static const QuantLib::GaussLegendreIntegration quadrature(12);
        const QuantLib::Handle<QuantLib::YieldTermStructure>& h = termStructure();
        const Real a = a_(t0), s = sigma_(t0);
        const Time t1 = t0 + dt;
        // integral of alpha = ln(P(t0) / P(t1)) + 1/2 sigma^2 integral of B(0, u)^2
        const Real convexity = 0.25 * dt * quadrature([&](Real z) {
                                   const Time u = t0 + 0.5 * dt * (z + 1.0);
                                   const Real y = a * u;
                                   const Real b = std::fabs(y) < 1e-12 ? u : -std::expm1(-y) / a;
                                   return s * s * b * b;
                               });
        return std::log(h->discount(t0, true) / h->discount(t1, true)) + convexity;
    }

    std::vector<IR_1FactorModel::GaussianStep>
    HullWhite1Factor_Model::gaussian_steps(const QuantLib::DatedTimeGrid& grid) const {
        const std::vector<Real> quanto = quanto_drifts(grid);
        std::vector<GaussianStep> steps;
        for (Size i = 0; i + 1 < grid.size(); ++i) {
            const Time t0 = grid[i], dt = grid.dt(i);
            const Real s = sigma_(t0);
            steps.push_back(gaussian_step(a_(t0), s, dt, hw_process_->alpha(t0, i),
                                          hw_process_->alpha(t0 + dt, i + 1),
                                          alpha_integral(t0, dt), quanto[i] * s));
        }
        return steps;
    }

    IR_ProcessModel::PreCalcs HullWhite1Factor_Model::preCalculatedValues_discountFactor_calc(
        const QuantLib::DatedTimeGrid& grid) const {
        const QuantLib::Handle<QuantLib::YieldTermStructure>& h = termStructure();
        const auto alpha = [&](Time t) {
            return hw_process_->alpha_from(
                t, h->forwardRate(t, t, QuantLib::Continuous, QuantLib::NoFrequency, true).rate());
        };
        const Size n = grid.size();
        PreCalc start(n, 1), end(n, 1);
        for (Size i = 0; i + 1 < n; ++i) {
            // the step as the simulation takes it: a and sigma of its start, length dt
            const Time t0 = grid[i], dt = grid.dt(i), t1 = t0 + dt;
            const Real a = a_(t0), s = sigma_(t0);
            const QuantLib::OUBridge bridge = QuantLib::ou_bridge(a, s, dt);
            const Real integral = alpha_integral(t0, dt);
            (*start.discount_t_T)[i] = -integral + bridge.start * alpha(t0) +
                                       bridge.end * alpha(t1) + 0.5 * bridge.variance;
            (*start.B_t_T_x)[i] = bridge.start;
            (*end.B_t_T_x)[i] = bridge.end;
        }
        return {start, end};
    }

    void HullWhite1Factor_Model::analytic_value(QuantLib::Array& out,
                                                const QuantLib::DatedTimeGrid& grid, int) const {
        for (Size i = 0; i < grid.size() && i < out.size(); ++i)
            out[i] = hw_process_->alpha(grid[i]);
    }

    std::vector<DebugPrintInfo>
    HullWhite1Factor_Model::debug_value_print(const QuantLib::DatedTimeGrid& grid) const {
        return debug_value_print_termstructure(grid, hw_process_->precalculatedCurve());
    }

} // namespace scenariogenerator
