/*
 * Implements the traded-price models: geometric Brownian motion on given or flat curves,
 * Garman-Kohlhagen exchange rates and Heston stochastic variance. Constructors validate their
 * inputs and build the engine process. set_timeGrid rechecks inputs that can be relinked and
 * prepares per-step rates and volatilities. evolve_all then reads one block of normal draws per
 * factor from the run's sequence, starting at random_index_, and writes the path into slot
 * location_ of the multipath and into current_path_arr_. When a short-rate model is linked through
 * a StepRate role, the drift uses that model's simulated per-step rates instead of the curves, and
 * link_run checks the link against the run's model order.
 */
#include <cmath>
#include <ql/errors.hpp>
#include <ql/quotes/simplequote.hpp>
#include <ql/settings.hpp>
#include <ql/shared_ptr.hpp>
#include <ql/termstructures/volatility/equityfx/blackconstantvol.hpp>
#include <ql/termstructures/yield/flatforward.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <qle/utilities/inputchecks.hpp>
#include <sg/process/model/equitymodels.hpp>

namespace scenariogenerator {

    using QuantLib::Array;
    using QuantLib::DatedTimeGrid;
    using QuantLib::Handle;
    using QuantLib::Real;
    using QuantLib::Size;

    namespace {

        // Checks everything evolve_all needs before it writes a path. Draws are laid out factor by
        // factor: factor f takes entries f*(T-1) up to (f+1)*(T-1), so lastFactor + 1 blocks must
        // fit.
        void checkLayout(const std::string& name, const DatedTimeGrid& grid,
                         const QuantLib::MultiPath& path, Size location, const Array& current,
                         const std::vector<double>& rnd, Size lastFactor) {
            // T counts grid points including the start, so a path makes T - 1 steps.
            const Size T = grid.size();
            QL_REQUIRE(location < path.assetNumber(), "location("
                                                          << location << ") of model " << name
                                                          << " is beyond the multipath of "
                                                          << path.assetNumber() << " paths");
            // The path slot and current_path_arr_ must both already have one entry per grid point;
            // set_array lays them out.
            QL_REQUIRE(path[location].length() == T && current.size() == T,
                       "model " << name << " is not laid out for a grid of " << T
                                << " points; call set_array first");
            // Example: a grid of 5 points has 4 steps, so lastFactor 2 needs at least 3 * 4 = 12
            // draws.
            QL_REQUIRE(rnd.size() >= (lastFactor + 1) * (T - 1),
                       "random sequence of " << rnd.size() << " draws is too short for model "
                                             << name << " (factor " << lastFactor << ", " << T - 1
                                             << " steps)");
        }

        // A lognormal price starts from a positive spot; a quote can be relinked, so it is
        // checked again whenever a run sets the grid.
        void requireSpot(Real x0, const std::string& name) {
            QuantLib::requirePositive(x0, "x0 of model " + name);
        }

        // A constant volatility is a number given by the user: refused when it is none. Other
        // surfaces are read where the steps read them.
        void requireVolatility(const QuantLib::BlackVolTermStructure& vol, Real x0,
                               const std::string& name) {
            // The third argument allows extrapolation, so reading the volatility at time 0 with
            // strike x0 cannot fail for being outside the surface's range.
            if (const auto* c = dynamic_cast<const QuantLib::BlackConstantVol*>(&vol))
                QuantLib::requireNonNegative(c->blackVol(0.0, x0, true),
                                             "volatility of model " + name);
        }

        // Runs before any handle is dereferenced with -> or **, so an unlinked input fails with
        // the model's name in the message.
        template <class T>
        void requireLink(const Handle<T>& h, const std::string& what, const std::string& name) {
            QL_REQUIRE(!h.empty(), what << " of model " << name << " is empty");
        }

    } // namespace

    namespace {
        // Linear search by pointer identity. Returns models.size() when m is not in the run, and
        // that value is what check_run then receives.
        Size position(const std::vector<QuantLib::ext::shared_ptr<ProcessModel>>& models,
                      const ProcessModel* m) {
            Size k = 0;
            while (k < models.size() && models[k].get() != m)
                ++k;
            return k;
        }
    } // namespace

    // --- one factor ---

    Equity_1FactorModel::Equity_1FactorModel(const std::string& name, const std::string& model_type,
                                             std::string riskFreeRole, std::string dividendRole)
        : ProcessModel(name, model_type), riskFree_(std::move(riskFreeRole)),
          dividend_(std::move(dividendRole)) {}

    // Each StepRate role adds its own entry to one shared map.
    std::map<std::string, std::string> Equity_1FactorModel::linkedModels() const {
        std::map<std::string, std::string> links;
        riskFree_.add_link(links);
        dividend_.add_link(links);
        return links;
    }

    // The correlation matrix is not read here.
    void Equity_1FactorModel::link_run(
        const std::vector<QuantLib::ext::shared_ptr<ProcessModel>>& models,
        const QuantLib::Matrix&) {
        // The model's own index in the run order, passed to check_run for both roles.
        const Size self = position(models, this);
        riskFree_.check_run(models, self, name_);
        dividend_.check_run(models, self, name_);
    }

    // Because the volatility depends only on time, it is evaluated at the spot x0. The last entry
    // stays 0, since no step leaves the last grid point. For example, a 4-point grid fills
    // out[0..2] and leaves out[3] = 0.
    std::vector<Real> Equity_1FactorModel::step_volatilities(const DatedTimeGrid& grid) const {
        QL_REQUIRE(process1d_->volatilityIndependentOfPrice(),
                   "model " << name_ << " has a volatility that depends on its price; a rate "
                            << "drifting under its measure needs one of time only");
        std::vector<Real> out(grid.size(), 0.0);
        const Real x = process1d_->x0();
        // Writing i + 1 < size keeps an empty grid from underflowing.
        for (Size i = 0; i + 1 < grid.size(); ++i)
            out[i] = process1d_->stepVolatility(grid[i], grid.dt(i), x);
        return out;
    }

    void Equity_1FactorModel::set_step_rates(const DatedTimeGrid& grid,
                                             const QuantLib::YieldTermStructure& riskFree,
                                             const QuantLib::YieldTermStructure& dividend) const {
        // Cleared first, so a run on curves, or one whose volatility depends on the price, leaves
        // stepSigma_ empty. evolve_all then asks the process for each step's volatility.
        stepSigma_.clear();
        if (!on_simulated_rates())
            return;
        riskFree_.set_grid(grid, riskFree);
        dividend_.set_grid(grid, dividend);
        // This guard keeps step_volatilities from throwing when the volatility depends on the
        // price.
        if (process1d_->volatilityIndependentOfPrice())
            stepSigma_ = step_volatilities(grid);
    }

    void Equity_1FactorModel::set_process(
        const QuantLib::ext::shared_ptr<QuantLib::BlackScholesGridProcess>& process) {
        // Both members hold the same object. process1d_ keeps the typed pointer that the
        // one-dimensional calls need.
        process1d_ = process;
        process_ = process;
    }

    Real Equity_1FactorModel::value(const QuantLib::MultiPath& path, Size t) const {
        return path_value(path, t);
    }

    // The nModels argument is not used.
    void Equity_1FactorModel::evolve_all(const DatedTimeGrid& grid, const std::vector<double>& rnd,
                                         Size, QuantLib::MultiPath& path) const {
        checkLayout(name_, grid, path, location_, current_path_arr_, rnd, random_index_);
        const Size n = grid.size() - 1;
        QuantLib::Path& p = path[location_];
        Real x = process1d_->x0();
        p[0] = current_path_arr_[0] = x;
        // This model's draws start after random_index_ earlier blocks of n draws each.
        const double* z = rnd.data() + random_index_ * n;
        // Draws are kept only once random_arr_ has been sized to the grid. Entry i + 1 holds the
        // draw of the step that reaches grid point i + 1, and entry 0 is never written here.
        const bool keepDraws = random_arr_.size() == grid.size();
        if (on_simulated_rates()) {
            // The linked rate paths must already cover this grid before they are read by step.
            riskFree_.check_path(grid.size(), name_);
            dividend_.check_path(grid.size(), name_);
            for (Size i = 0; i < n; ++i) {
                if (keepDraws)
                    random_arr_[i + 1] = z[i];
                const QuantLib::Time dt = grid.dt(i);
                // Uses the precomputed sigma when it exists, otherwise the process's volatility at
                // the current price x.
                const Real sigma =
                    stepSigma_.empty() ? process1d_->stepVolatility(grid[i], dt, x) : stepSigma_[i];
                // An exact lognormal step over step i. Example: a risk-free integral of 0.01, a
                // dividend integral of 0.002, sigma 0.2, dt 0.25 and z 0 give an exponent of 0.01
                // - 0.002 - 0.005 = 0.003.
                x *= std::exp(riskFree_(i) - dividend_(i) - 0.5 * sigma * sigma * dt +
                              sigma * std::sqrt(dt) * z[i]);
                p[i + 1] = current_path_arr_[i + 1] = x;
            }
            return;
        }
        for (Size i = 0; i < n; ++i) {
            if (keepDraws)
                random_arr_[i + 1] = z[i];
            // On the curves the process makes the step itself. The index passed is the grid point
            // being reached.
            x = process1d_->evolve(grid[i], x, grid.dt(i), z[i], i + 1);
            p[i + 1] = current_path_arr_[i + 1] = x;
        }
    }

    // A shorter out array is filled only as far as it reaches, and entries past the grid are left
    // untouched. Example: x0 100, Q 0.99 and P 0.97 give 102.06.
    void Equity_1FactorModel::forward_path(Array& out, const DatedTimeGrid& grid, Real x0,
                                           const QuantLib::YieldTermStructure& riskFree,
                                           const QuantLib::YieldTermStructure& dividend) {
        const Size n = std::min(out.size(), grid.size());
        for (Size i = 0; i < n; ++i)
            out[i] = x0 * dividend.discount(grid[i], true) / riskFree.discount(grid[i], true);
    }

    // --- two factors ---

    Equity_2FactorModel::Equity_2FactorModel(const std::string& name, const std::string& model_type)
        : ProcessModel(name, model_type) {}

    Real Equity_2FactorModel::value(const QuantLib::MultiPath& path, Size t) const {
        return path_value(path, t);
    }

    // Returned in factor order: the price draws first, then the second factor's draws.
    std::vector<Array*> Equity_2FactorModel::draw_arrays() const {
        return {&random_arr_, &random_arr2_};
    }

    // The second draw array gets one zero per grid point, which the keepDraws test in evolve_all
    // requires.
    void Equity_2FactorModel::set_array(const DatedTimeGrid& grid) {
        ProcessModel::set_array(grid);
        random_arr2_ = Array(grid.size(), 0.0);
    }

    void Equity_2FactorModel::evolve_all(const DatedTimeGrid& grid, const std::vector<double>& rnd,
                                         Size, QuantLib::MultiPath& path) const {
        // Two factors, so the draw check is made against factor random_index_ + 1.
        checkLayout(name_, grid, path, location_, current_path_arr_, rnd, random_index_ + 1);
        const Size n = grid.size() - 1;
        QuantLib::Path& p = path[location_];
        // The start state comes from the process, and the path records only value(state), which by
        // default is the price.
        Array state = process_->initialValues();
        p[0] = current_path_arr_[0] = value(state, 0, 0.0);
        const double* z1 = rnd.data() + random_index_ * n;
        // The second factor's block follows straight after the first.
        const double* z2 = z1 + n;
        const bool keepDraws =
            random_arr_.size() == grid.size() && random_arr2_.size() == grid.size();
        // Reused across steps and refilled with that step's pair of draws.
        Array dw(2);
        for (Size i = 0; i < n; ++i) {
            if (keepDraws) {
                random_arr_[i + 1] = z1[i];
                random_arr2_[i + 1] = z2[i];
            }
            dw[0] = z1[i];
            dw[1] = z2[i];
            const QuantLib::Time dt = grid.dt(i);
            state = evolve_step(grid[i], state, dt, dw, i + 1);
            // The state's value is taken at the grid point reached, at time grid[i] + dt.
            p[i + 1] = current_path_arr_[i + 1] = value(state, i + 1, grid[i] + dt);
        }
    }

    // --- GBM ---

    GeneralizedBlackScholes_Model::GeneralizedBlackScholes_Model(
        const std::string& name, const std::string& model_type, Real x0,
        const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& dividendTS,
        const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& riskFreeTS,
        const QuantLib::ext::shared_ptr<QuantLib::BlackVolTermStructure>& blackVolTS,
        const QuantLib::ext::shared_ptr<ProcessModel>& rateModel)
        : Equity_1FactorModel(name, model_type, "rateModel", "dividend"), x0_(x0),
          riskFreeTS_(riskFreeTS), dividendTS_(dividendTS), blackVolTS_(blackVolTS) {
        // The curves and volatility must be non-null here, because they are dereferenced at once.
        QL_REQUIRE(riskFreeTS_, "risk-free curve of model " << name << " is null");
        QL_REQUIRE(dividendTS_, "dividend curve of model " << name << " is null");
        QL_REQUIRE(blackVolTS_, "volatility of model " << name << " is null");
        requireSpot(x0, name);
        requireVolatility(*blackVolTS_, x0, name);
        // Built on an Euler discretization.
        process3_ = QuantLib::ext::make_shared<QuantLib::GeneralizedBlackScholesProcess3>(
            x0, dividendTS_, riskFreeTS_, blackVolTS_,
            QuantLib::ext::make_shared<QuantLib::EulerDiscretization>());
        set_process(process3_);
        // Only the risk-free role gets a model. The dividend role keeps drifting on its curve.
        riskFree_.set_model(rateModel, name);
    }

    // The process grid is set before the per-step rates are prepared.
    void GeneralizedBlackScholes_Model::set_timeGrid(const DatedTimeGrid& grid) const {
        process3_->set_timeGrid(grid);
        set_step_rates(grid, *riskFreeTS_, *dividendTS_);
    }

    // The flag is ignored; the result is always the forward on the curves.
    void GeneralizedBlackScholes_Model::analytic_value(Array& out, const DatedTimeGrid& grid,
                                                       int) const {
        forward_path(out, grid, x0_, *riskFreeTS_, *dividendTS_);
    }

    // --- Garman-Kohlhagen ---

    GarmanKohlagen_Model::GarmanKohlagen_Model(
        const std::string& name, const std::string& model_type, const Handle<QuantLib::Quote>& s0,
        const Handle<QuantLib::YieldTermStructure>& foreignTS,
        const Handle<QuantLib::YieldTermStructure>& domesticTS,
        const Handle<QuantLib::BlackVolTermStructure>& blackVolTS,
        const QuantLib::ext::shared_ptr<ProcessModel>& domesticRateModel,
        const QuantLib::ext::shared_ptr<ProcessModel>& foreignRateModel)
        : Equity_1FactorModel(name, model_type, "domesticRateModel", "foreignRateModel"), s0_(s0),
          domesticTS_(domesticTS), foreignTS_(foreignTS), blackVolTS_(blackVolTS) {
        // Handles may still be unlinked at construction, so the values are checked only when
        // present. set_timeGrid requires all of them.
        if (!s0_.empty())
            requireSpot(s0_->value(), name);
        if (!blackVolTS_.empty() && !s0_.empty())
            requireVolatility(**blackVolTS_, s0_->value(), name);
        process2_ = QuantLib::ext::make_shared<QuantLib::GeneralizedBlackScholesProcess2>(
            s0_, foreignTS_, domesticTS_, blackVolTS_,
            QuantLib::ext::make_shared<QuantLib::EulerDiscretization>());
        set_process(process2_);
        // Two null models are allowed. A single model shared by both currencies is refused.
        QL_REQUIRE(!domesticRateModel || domesticRateModel != foreignRateModel,
                   "model " << name << " takes one rate model for both currencies");
        riskFree_.set_model(domesticRateModel, name);
        dividend_.set_model(foreignRateModel, name);
        // the foreign rate drifts under the domestic measure, through this rate
        if (dividend_.model())
            dividend_.model()->set_quanto_price(name);
    }

    // The links are checked before the quote and surface are dereferenced. The spot and volatility
    // are checked again because a quote can change between runs.
    void GarmanKohlagen_Model::set_timeGrid(const DatedTimeGrid& grid) const {
        requireLink(domesticTS_, "domestic curve", name_);
        requireLink(foreignTS_, "foreign curve", name_);
        requireLink(blackVolTS_, "volatility", name_);
        requireLink(s0_, "spot quote", name_);
        requireSpot(s0_->value(), name_);
        requireVolatility(**blackVolTS_, s0_->value(), name_);
        process2_->set_timeGrid(grid);
        set_step_rates(grid, **domesticTS_, **foreignTS_);
    }

    // Dereferences the handles without checking them; set_timeGrid is where they are checked.
    void GarmanKohlagen_Model::analytic_value(Array& out, const DatedTimeGrid& grid, int) const {
        forward_path(out, grid, s0_->value(), **domesticTS_, **foreignTS_);
    }

    // --- Heston ---

    Heston_Model::Heston_Model(const std::string& name, const std::string& model_type,
                               const Handle<QuantLib::Quote>& s0,
                               const Handle<QuantLib::YieldTermStructure>& riskFreeTS,
                               const Handle<QuantLib::YieldTermStructure>& dividendTS, Real v0,
                               Real kappa, Real theta, Real sigma, Real rho,
                               const QuantLib::ext::shared_ptr<ProcessModel>& rateModel)
        : Equity_2FactorModel(name, model_type), s0_(s0), riskFreeTS_(riskFreeTS),
          dividendTS_(dividendTS), v0_(v0), kappa_(kappa), theta_(theta), sigma_(sigma), rho_(rho),
          riskFree_("rateModel"), dividend_("dividend") {
        // The spot is checked only if the quote is linked. set_timeGrid checks it again.
        if (!s0_.empty())
            requireSpot(s0_->value(), name);
        // Outside these ranges the variance scheme yields NaN paths, not an error.
        QuantLib::requirePositive(v0, "v0 of model " + name);
        QuantLib::requirePositive(kappa, "volRevertingSpeed (kappa) of model " + name);
        QuantLib::requirePositive(theta, "longTermVol (theta) of model " + name);
        QuantLib::requirePositive(sigma, "volOfVol (sigma) of model " + name);
        QuantLib::requireFinite(rho, "rho of model " + name);
        // requireFinite runs first, so a NaN rho fails with its own message rather than slipping
        // past these comparisons.
        QL_REQUIRE(rho >= -1.0 && rho <= 1.0,
                   "rho of model " << name << " is " << rho << "; it must lie in [-1, 1]");
        // Uses the quadratic-exponential martingale scheme for the variance.
        heston_ = QuantLib::ext::make_shared<QuantLib::HestonProcessExt>(
            riskFreeTS_, dividendTS_, s0_, v0, kappa, theta, sigma, rho,
            QuantLib::HestonProcess::QuadraticExponentialMartingale);
        process_ = heston_;
        // Only the risk-free role is given a model, so linkedModels and link_run deal with that
        // role alone.
        riskFree_.set_model(rateModel, name);
    }

    // The curve handles are checked before the process grid is set.
    void Heston_Model::set_timeGrid(const DatedTimeGrid& grid) const {
        requireLink(riskFreeTS_, "risk-free curve", name_);
        requireLink(dividendTS_, "dividend curve", name_);
        requireLink(s0_, "spot quote", name_);
        requireSpot(s0_->value(), name_);
        heston_->set_timeGrid(grid);
        // Per-step rates are prepared only when a rate model drives the drift.
        if (riskFree_.model()) {
            riskFree_.set_grid(grid, **riskFreeTS_);
            dividend_.set_grid(grid, **dividendTS_);
        }
    }

    std::map<std::string, std::string> Heston_Model::linkedModels() const {
        std::map<std::string, std::string> links;
        riskFree_.add_link(links);
        return links;
    }

    void Heston_Model::link_run(const std::vector<QuantLib::ext::shared_ptr<ProcessModel>>& models,
                                const QuantLib::Matrix&) {
        riskFree_.check_run(models, position(models, this), name_);
    }

    // Reuses the one-factor forward, x0 Q / P.
    void Heston_Model::analytic_value(Array& out, const DatedTimeGrid& grid, int) const {
        Equity_1FactorModel::forward_path(out, grid, s0_->value(), **riskFreeTS_, **dividendTS_);
    }

    Array Heston_Model::evolve_step(QuantLib::Time t0, const Array& x0, QuantLib::Time dt,
                                    const Array& dw, Size index) const {
        // With a rate model, the step's carry is the simulated risk-free rate less the dividend
        // rate for step index - 1.
        if (riskFree_.model()) {
            // the rate model ran this path first; index 1 starts a path
            if (index == 1)
                riskFree_.check_path(current_path_arr_.size(), name_);
            return heston_->evolve_on_carry(t0, x0, dt, dw, index,
                                            riskFree_(index - 1) - dividend_(index - 1));
        }
        // Without a rate model, the Heston process steps on its own curves.
        return heston_->evolve(t0, x0, dt, dw, index);
    }

    struct GBMConst_Model::FlatInputs {
        QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure> riskFree, dividend;
        QuantLib::ext::shared_ptr<QuantLib::BlackVolTermStructure> volatility;
    };

    // Validates the inputs, then builds the flat curves and constant volatility. The curves are
    // annually compounded, so rf 0.05 gives a one-year discount of 1 / 1.05.
    GBMConst_Model::FlatInputs GBMConst_Model::flat_inputs(Real rf, Real div, Real vol) {
        QuantLib::requireFinite(rf, "rf");
        QuantLib::requireFinite(div, "div");
        QuantLib::requireNonNegative(vol, "vol");
        // The evaluation date is read once, at construction, and the curves stay anchored to it.
        const QuantLib::Date ref = QuantLib::Settings::instance().evaluationDate();
        const QuantLib::Actual365Fixed dc;
        FlatInputs in;
        in.riskFree = QuantLib::ext::make_shared<QuantLib::FlatForward>(
            ref, rf, dc, QuantLib::Compounded, QuantLib::Annual);
        in.dividend = QuantLib::ext::make_shared<QuantLib::FlatForward>(
            ref, div, dc, QuantLib::Compounded, QuantLib::Annual);
        in.volatility = QuantLib::ext::make_shared<QuantLib::BlackConstantVol>(
            ref, QuantLib::NullCalendar(),
            Handle<QuantLib::Quote>(QuantLib::ext::make_shared<QuantLib::SimpleQuote>(vol)), dc);
        return in;
    }

    // Delegates so that the flat inputs exist before the base constructor, which refuses null
    // curves.
    GBMConst_Model::GBMConst_Model(const std::string& name, Real x0, Real rf, Real div, Real vol)
        : GBMConst_Model(name, x0, rf, div, vol, flat_inputs(rf, div, vol)) {}

    // Stores rf, div and vol exactly as given, alongside the curves built from them.
    GBMConst_Model::GBMConst_Model(const std::string& name, Real x0, Real rf, Real div, Real vol,
                                   const FlatInputs& in)
        : GeneralizedBlackScholes_Model(name, "GBMCONST", x0, in.dividend, in.riskFree,
                                        in.volatility),
          rf_(rf), div_(div), vol_(vol) {}

} // namespace scenariogenerator
