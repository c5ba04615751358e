/*
 * Fits the Black-Karasinski model to its term structure on a simulation grid and turns the fit
 * into per-step coefficients for an exact simulation of ln r. fit builds a QuantLib trinomial tree
 * on the factor x, solves step by step for the shift phi that reprices each curve discount, and
 * derives the drift theta that carries the mean of ln r from one fitted shift to the next. It
 * hands theta to the BK1FactorProcess and keeps a key, so an unchanged grid, parameter set and
 * curve is not fitted twice. set_timeGrid and analytic_value both call fit first and then use the
 * same per-step decay and shift, so the analytic mean follows the simulated one. A, dynamics,
 * discountBondOption and the pricing helpers fail.
 */
#include <sg/process/model/bk1f_model.hpp>

#include <cmath>
#include <ql/errors.hpp>
#include <ql/math/solvers1d/brent.hpp>
#include <ql/methods/lattices/trinomialtree.hpp>
#include <ql/shared_ptr.hpp>
#include <qle/processes/ornsteinuhlenbeckprocess2.hpp>
#include <string>

using QuantLib::Real;
using QuantLib::Size;
using QuantLib::Time;

namespace scenariogenerator {

    //! ln r = x + phi(t) with x an Ornstein-Uhlenbeck factor from 0.
    class BK1F_Model::Dynamics : public QuantLib::OneFactorModel::ShortRateDynamics {
      public:
        Dynamics(QuantLib::Parameter fitting, const QuantLib::Parameter& a,
                 const QuantLib::Parameter& sigma)
            : ShortRateDynamics(QuantLib::ext::make_shared<QuantLib::OrnsteinUhlenbeckProcess2>(
                  a, sigma, 0.0, 0.0)),
              fitting_(std::move(fitting)) {}
        Real variable(Time t, QuantLib::Rate r) const override { return std::log(r) - fitting_(t); }
        QuantLib::Rate shortRate(Time t, Real x) const override {
            return std::exp(x + fitting_(t));
        }

      private:
        QuantLib::Parameter fitting_;
    };

    //! The tree's price of the bond maturing at the end of step i, minus the curve's.
    class BK1F_Model::Helper {
      public:
        // statePrices_ refers into the tree, so the tree must outlive the helper; fit keeps both
        // in one scope.
        Helper(Size i, Real xMin, Real dx, Real discountBondPrice,
               const QuantLib::OneFactorModel::ShortRateTree& tree)
            : size_(tree.size(i)), dt_(tree.timeGrid().dt(i)), xMin_(xMin), dx_(dx),
              statePrices_(tree.statePrices(i)), discountBondPrice_(discountBondPrice) {}
        // Tree price of the bond paying 1 at t_(i+1): node j at step i has ln r = phi + xMin + j
        // dx, and its state price is discounted over dt at that node's rate. The root in phi is
        // where this equals the curve's discount.
        Real operator()(Real phi) const {
            Real value = discountBondPrice_;
            for (Size j = 0; j < size_; ++j)
                value -= statePrices_[j] * std::exp(-std::exp(phi + xMin_ + j * dx_) * dt_);
            return value;
        }

      private:
        Size size_;
        Time dt_;
        Real xMin_, dx_;
        const QuantLib::Array& statePrices_;
        Real discountBondPrice_;
    };

    BK1F_Model::BK1F_Model(const std::string& name, const std::string& model_type,
                           const QuantLib::Handle<QuantLib::YieldTermStructure>& fittingCurve,
                           const QuantLib::Parameter& alpha, const QuantLib::Parameter& sigma,
                           bool forwardMeasure, std::vector<QuantLib::Date> dates)
        : IR_1FactorModel(name, model_type), QuantLib::OneFactorAffineModel(2),
          QuantLib::TermStructureConsistentModel(fittingCurve), a_(arguments_[0]),
          sigma_(arguments_[1]), forwardMeasure_(forwardMeasure), dates_(std::move(dates)) {
        // Checked before assignment, so non-finite values never reach the process that
        // generateArguments builds.
        require_finite_parameters(alpha, sigma, name);
        a_ = alpha;
        sigma_ = sigma;
        generateArguments();
    }

    void BK1F_Model::generateArguments() {
        bk_process_ =
            QuantLib::ext::make_shared<QuantLib::BK1FactorProcess>(termStructure(), a_, sigma_);
        process_ = bk_process_;
        // Clearing the key forces the next fit to run even when grid and parameter values match,
        // because the new process has no theta yet.
        fitKey_.clear(); // the new process needs its theta
    }

    Real BK1F_Model::A(Time, Time) const { QL_FAIL("not implemeted"); }

    Real BK1F_Model::B(Time t, Time T) const { return decay_integral(a_(t), T - t); }

    Real BK1F_Model::sigma(Time t) const { return sigma_(t); }

    QuantLib::DiscountFactor BK1F_Model::discount(Time t) const {
        return termStructure()->discount(t, true);
    }

    Real BK1F_Model::discountBondOption(QuantLib::Option::Type, Real, Time, Time) const {
        QL_FAIL("not implemented");
    }

    QuantLib::ext::shared_ptr<QuantLib::OneFactorModel::ShortRateDynamics>
    BK1F_Model::dynamics() const {
        QL_FAIL("not implemented");
    }

    Real BK1F_Model::rate(Time) const { QL_FAIL("not implemeted"); }
    Real BK1F_Model::modelCapPrice() const { QL_FAIL("not implemeted"); }
    Real BK1F_Model::modelSwaptionPrice() const { QL_FAIL("not implemeted"); }

    QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure> BK1F_Model::model_yieldcurve() const {
        return termStructure().currentLink();
    }

    void BK1F_Model::fit(const QuantLib::DatedTimeGrid& grid) const {
        QL_REQUIRE(grid.size() > 0, "time grid of model " << name_ << " is empty");
        const Size n = grid.size() - 1;
        const QuantLib::Handle<QuantLib::YieldTermStructure>& h = termStructure();
        QL_REQUIRE(!forwardMeasure_, "not implemented - forward measure");
        // a generation asks for the fit twice (grid, then analytic path): the second time
        // finds the same grid, arguments and curve and keeps the first one's result
        std::vector<Real> key(grid.begin(), grid.end());
        for (const QuantLib::Parameter* p : {&a_, &sigma_})
            key.insert(key.end(), p->params().begin(), p->params().end());
        for (Time t : grid)
            key.push_back(h->discount(t));
        if (key == fitKey_)
            return;
        // Cleared before fitting and set only after setTheta, so a fit that throws leaves no key
        // and the next call starts over.
        fitKey_.clear();
        theta_.assign(n + 1, 0.0);

        QuantLib::TermStructureFittingParameter fitting(h);
        const auto impl = QuantLib::ext::dynamic_pointer_cast<
            QuantLib::TermStructureFittingParameter::NumericalImpl>(fitting.implementation());
        // Empties the fitting parameter's table of times and values before it is filled one step
        // at a time.
        impl->reset();
        const auto dynamics = QuantLib::ext::make_shared<Dynamics>(fitting, a_, sigma_);
        const auto trinomial =
            QuantLib::ext::make_shared<QuantLib::TrinomialTree>(dynamics->process(), grid);
        const QuantLib::OneFactorModel::ShortRateTree tree(trinomial, dynamics, grid);

        const Real lnr0 = std::log(
            h->forwardRate(0.0, 0.0, QuantLib::Continuous, QuantLib::NoFrequency, false).rate());
        // phi_[0] holds ln r0 from the instantaneous forward at 0; entry i+1 receives phiAt(i),
        // the solution for step i.
        phi_.assign(n + 2, lnr0);
        Real value = 1.0;
        for (Size i = 0; i < n; ++i) {
            const Helper finder(i, trinomial->underlying(i, 0), trinomial->dx(i),
                                h->discount(grid[i + 1]), tree);
            QuantLib::Brent solver;
            solver.setMaxEvaluations(1000);
            // Brent searches [-50, 50] to 1e-7, starting from the previous step's solution (1.0
            // for the first step).
            value = solver.solve(finder, 1e-7, value, -50.0, 50.0);
            // This must be stored before the next helper is built: the state prices of step i+1
            // come from the rates at step i, which read this value through fitting.
            impl->set(grid[i], value);
            phi_[i + 1] = value;
        }
        // The last grid point has no step to solve, so it repeats the last solution; a one-point
        // grid (n = 0) keeps ln r0 there.
        phi_[n + 1] = n > 0 ? value : phi_[1];

        // theta(i) makes the exact step of ln r carry the mean phi(t_i) to phi(t_(i+1))
        for (Size i = 0; i < n; ++i) {
            const Real a = a_(grid[i]), dt = grid.dt(i);
            const Real decay = std::exp(-a * dt);
            // Solves decay phi_i + theta (1 - decay) / a = phi_(i+1). Example: a = 0.1, dt = 1,
            // decay 0.9048, phi -3 then -2.9 gives theta = 0.1 (-2.9 + 2.7145) / 0.0952 = -0.195.
            // For a near zero the step is a plain drift theta dt.
            theta_[i] = a < sqrtEpsilon ? (phiAt(i + 1) - phiAt(i)) / dt
                                        : a * (phiAt(i + 1) - decay * phiAt(i)) / (1.0 - decay);
        }
        if (n > 0)
            theta_[n] = theta_[n - 1];
        bk_process_->setTheta(theta_);
        fitKey_ = std::move(key);
    }

    void BK1F_Model::set_timeGrid(const QuantLib::DatedTimeGrid& grid) const {
        fit(grid);
        const Size n = grid.size() - 1;
        // n steps for n + 1 points, which prepared_points reports back.
        decay_.assign(n, 0.0);
        shift_.assign(n, 0.0);
        stepStdDev_.assign(n, 0.0);
        for (Size i = 0; i < n; ++i) {
            const Time t = grid[i], dt = grid.dt(i);
            const Real a = a_(t);
            decay_[i] = std::exp(-a * dt);
            // The same shift that analytic_value applies, so each simulated step's mean lands on
            // the fitted phi.
            shift_[i] = a < sqrtEpsilon ? theta_[i] * dt : theta_[i] * (1.0 - decay_[i]) / a;
            stepStdDev_[i] = std::sqrt(bk_process_->logVariance(t, dt));
        }
    }

    void BK1F_Model::analytic_value(QuantLib::Array& out, const QuantLib::DatedTimeGrid& grid,
                                    int) const {
        fit(grid);
        // mean of ln r and variance of x, carried step by step as the simulation does
        Real m = phiAt(0), v = 0.0;
        for (Size i = 0; i < grid.size() && i < out.size(); ++i) {
            // exp(m + v/2) is the mean of a lognormal with log-mean m and log-variance v.
            out[i] = std::exp(m + 0.5 * v);
            if (i + 1 < grid.size()) {
                const Time t = grid[i], dt = grid.dt(i);
                const Real a = a_(t), decay = std::exp(-a * dt);
                m = decay * m + (a < sqrtEpsilon ? theta_[i] * dt : theta_[i] * (1.0 - decay) / a);
                // The old variance shrinks by decay squared under the exact transition, and each
                // step adds its own log-variance.
                v = decay * decay * v + bk_process_->logVariance(t, dt);
            }
        }
    }

    std::vector<DebugPrintInfo>
    BK1F_Model::debug_value_print(const QuantLib::DatedTimeGrid& grid) const {
        QuantLib::PrecalculatedCurve curve(termStructure());
        curve.set_timeGrid(grid);
        return debug_value_print_termstructure(grid, curve);
    }

    void BK1F_Model::momentmatching(QuantLib::Array& path) const { scaled_momentmatching(path); }

    void BK1F_Model::to_rates(Real* first, Real* last) const {
        // The simulated state is ln r, so each value in [first, last) is exponentiated in place.
        for (; first != last; ++first)
            *first = std::exp(*first);
    }

} // namespace scenariogenerator
