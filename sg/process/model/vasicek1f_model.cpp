#include <sg/process/model/vasicek1f_model.hpp>

#include <boost/make_shared.hpp>
#include <cmath>
#include <ql/errors.hpp>
#include <ql/pricingengines/blackformula.hpp>
#include <ql/processes/ornsteinuhlenbeckprocess.hpp>
#include <qle/math/oubridge.hpp>
#include <qle/models/namedparameter.hpp>
#include <qle/utilities/inputchecks.hpp>
#include <string>

using QuantLib::Real;
using QuantLib::Size;
using QuantLib::Time;

namespace scenariogenerator {

    namespace {
        const Real sqrtEpsilon = 1.4901161193847656e-8;
    }

    Vasicek1F_Model::Vasicek1F_Model(const std::string& name, const std::string& model_type,
                                     Real r0, Real k, Real theta, Real sigma)
        : IR_1FactorModel(name, model_type), QuantLib::OneFactorAffineModel(4), r0_(arguments_[0]),
          k_(arguments_[1]), theta_(arguments_[2]), sigma_(arguments_[3]) {
        // the constraints below let inf through: every path would be inf or NaN
        QuantLib::requireFinite(r0, "r0 of model " + name);
        QuantLib::requireFinite(k, "alpha of model " + name);
        QuantLib::requireFinite(theta, "longterm of model " + name);
        QuantLib::requireFinite(sigma, "sigma of model " + name);
        const QuantLib::NamedConstraint positive = QuantLib::namedPositiveConstraint();
        r0_ = QuantLib::NamedConstantParameter("R0", r0, positive);
        k_ = QuantLib::NamedConstantParameter("Speed", k, positive);
        theta_ = QuantLib::NamedConstantParameter("LongTerm", theta, positive);
        sigma_ = QuantLib::NamedConstantParameter("Sigma", sigma, positive);
        generateArguments();
    }

    void Vasicek1F_Model::generateArguments() {
        process_ = boost::make_shared<QuantLib::OrnsteinUhlenbeckProcess>(speed(), volatility(),
                                                                          r0(), longTerm());
    }

    Real Vasicek1F_Model::B(Time t, Time T) const {
        const Real k = speed();
        if (k < sqrtEpsilon)
            return T - t;
        return (1.0 - std::exp(-k * (T - t))) / k;
    }

    Real Vasicek1F_Model::A(Time t, Time T) const {
        const Real k = speed(), s = volatility(), tau = T - t;
        // the driftless limit k -> 0: P = exp(-r tau + sigma^2 tau^3 / 6)
        if (k < sqrtEpsilon)
            return std::exp(s * s * tau * tau * tau / 6.0);
        const Real bt = B(t, T);
        return std::exp((longTerm() - 0.5 * s * s / (k * k)) * (bt - tau) -
                        0.25 * s * s * bt * bt / k);
    }

    Real Vasicek1F_Model::sigma(Time) const { return volatility(); }

    Real Vasicek1F_Model::discountBondOption(QuantLib::Option::Type type, Real strike,
                                             Time maturity, Time bondMaturity) const {
        const Real k = speed(), s = volatility();
        const Real v = k < sqrtEpsilon
                           ? s * B(maturity, bondMaturity) * std::sqrt(maturity)
                           : s * B(maturity, bondMaturity) *
                                 std::sqrt(0.5 * (1.0 - std::exp(-2.0 * k * maturity)) / k);
        const Real f = discountBond(0.0, bondMaturity, r0());
        const Real kk = discountBond(0.0, maturity, r0()) * strike;
        return QuantLib::blackFormula(type, kk, f, v, 1.0, 0.0);
    }

    boost::shared_ptr<QuantLib::OneFactorModel::ShortRateDynamics>
    Vasicek1F_Model::dynamics() const {
        QL_FAIL("not implemented");
    }

    Real Vasicek1F_Model::rate(Time) const { QL_FAIL("not implemeted"); }
    Real Vasicek1F_Model::modelCapPrice() const { QL_FAIL("not implemeted"); }
    Real Vasicek1F_Model::modelSwaptionPrice() const { QL_FAIL("not implemeted"); }

    boost::shared_ptr<QuantLib::YieldTermStructure> Vasicek1F_Model::model_yieldcurve() const {
        return build_model_yieldcurve(*this);
    }

    void Vasicek1F_Model::set_timeGrid(const QuantLib::DatedTimeGrid& grid) const {
        const Size n = grid.size() > 0 ? grid.size() - 1 : 0;
        decay_.assign(grid.size(), 0.0);
        stepStdDev_.assign(grid.size(), 0.0);
        const Real k = speed(), s = volatility();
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
        for (Size i = 0; i + 1 < n; ++i) {
            const Time dt = grid.dt(i);
            const QuantLib::OUBridge bridge = QuantLib::ou_bridge(k, s, dt);
            // integral of r = theta dt + integral of x, x = r - theta at both ends
            (*start.discount_t_T)[i] =
                -theta * dt + (bridge.start + bridge.end) * theta + 0.5 * bridge.variance;
            (*start.B_t_T_x)[i] = bridge.start;
            (*end.B_t_T_x)[i] = bridge.end;
        }
        return {start, end};
    }

    void Vasicek1F_Model::evolve_all(const QuantLib::DatedTimeGrid& grid,
                                     const std::vector<double>& rnd, Size,
                                     QuantLib::MultiPath& multipath) const {
        const Size n = grid.size() - 1;
        QL_REQUIRE(decay_.size() == grid.size(),
                   "model " << name_ << " is set on a grid of " << decay_.size()
                            << " points, not on this one of " << grid.size());
        QL_REQUIRE(rnd.size() >= (random_index_ + 1) * n,
                   "random sequence size(" << rnd.size() << ") is too small for model " << name_
                                           << " (needs " << (random_index_ + 1) * n << ")");
        Real* out = &multipath[location_][0];
        Real* draws = random_arr_.begin();
        const double* z = rnd.data() + random_index_ * n;
        const Real theta = longTerm();
        Real r = r0();
        out[0] = r;
        draws[0] = 0.0;
        for (Size i = 0; i < n; ++i) {
            r = theta + (r - theta) * decay_[i] + stepStdDev_[i] * z[i];
            out[i + 1] = r;
            draws[i + 1] = z[i];
        }
        std::copy(out, out + grid.size(), current_path_arr_.begin());
    }

    void Vasicek1F_Model::analytic_value(QuantLib::Array& out, const QuantLib::DatedTimeGrid& grid,
                                         int) const {
        const Real k = speed(), theta = longTerm(), x0 = r0();
        for (Size i = 0; i < grid.size() && i < out.size(); ++i) {
            const Real e = std::exp(-k * grid[i]);
            out[i] = e * x0 + (1.0 - e) * theta;
        }
    }

    void
    Vasicek1F_Model::process_list(std::vector<boost::shared_ptr<QuantLib::StochasticProcess>>& list,
                                  Size location, Size randomIndex) {
        register_process(list, location, randomIndex);
    }

    Real Vasicek1F_Model::value(const QuantLib::MultiPath& path, Size t) const {
        return path_value(path, t);
    }

} // namespace scenariogenerator
