/*
 * Implements the one-factor short-rate kernel. evolve_all drives each path from initial_state
 * through the model's step function and turns the states into rates. It can also fill the per-step
 * integrals, either from exact Gaussian joint steps built in set_array or by a quadrature rule on
 * the rates. Each rate operation is split into a coefficient builder, run once per grid and
 * storing A, ln A and B at every point, and an apply function that is linear in the short rate or
 * needs one exponential per point and bond. The bond returns read the draws that evolve_all
 * stores, so they must follow it on the same path.
 */
#include <sg/process/model/ir1factormodel.hpp>

#include <algorithm>
#include <cmath>
#include <ql/errors.hpp>
#include <ql/interestrate.hpp>
#include <ql/math/interpolations/linearinterpolation.hpp>
#include <ql/settings.hpp>
#include <ql/shared_ptr.hpp>
#include <ql/termstructures/yield/zerocurve.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <qle/math/gaussianstep.hpp>
#include <qle/math/oubridge.hpp>
#include <qle/utilities/inputchecks.hpp>
#include <sg/process/model/modelnames.hpp>
#include <string>

namespace scenariogenerator {

    IR_1FactorModel::IR_1FactorModel(const std::string& name, const std::string& model_type)
        : IR_ProcessModel(name, model_type) {}

    void IR_1FactorModel::require_finite_parameters(const QuantLib::Parameter& alpha,
                                                    const QuantLib::Parameter& sigma,
                                                    const std::string& name) {
        // Alpha and sigma are checked separately, so the message names the parameter and the index
        // of its first non-finite value.
        for (Size i = 0; i < alpha.size(); ++i)
            QuantLib::requireFinite(alpha.params()[i],
                                    "alphaPara value " + std::to_string(i) + " of model " + name);
        for (Size i = 0; i < sigma.size(); ++i)
            QuantLib::requireFinite(sigma.params()[i],
                                    "sigmaPara value " + std::to_string(i) + " of model " + name);
    }

    // The averaged and analytic arrays must have been built on the same grid as the path. For
    // example, an average of 0.02, an analytic value of 0.025 and a path value of 0.03 give 0.03 ×
    // 1.25 = 0.0375.
    void IR_1FactorModel::scaled_momentmatching(Array& path) const {
        QL_REQUIRE(path.size() == aver_path_arr_.size() && path.size() == analytic_path_arr_.size(),
                   "path size(" << path.size() << ") must be same to average size("
                                << aver_path_arr_.size() << ") and analytic size("
                                << analytic_path_arr_.size() << ") - " << name_);
        for (Size i = 0; i < path.size(); ++i)
            // an average of 0 means every path is 0 there: the analytic value is all there is
            path[i] = aver_path_arr_[i] > 0.0
                          ? path[i] * (analytic_path_arr_[i] / aver_path_arr_[i])
                          : analytic_path_arr_[i];
        // The matched path becomes the current path, so later reads of the model see the matched
        // values, not the raw ones.
        current_path_arr_ = path;
    }

    // Three draws a step (z0, z1, z2 in evolve_integrals) only when the integral is drawn jointly
    // by a Gaussian model. A quadrature model keeps one draw, because its integral is computed
    // from the rates already simulated.
    Size IR_1FactorModel::factors() const { return integrals_ && gaussian() ? 3 : 1; }

    // This only sets the flag. The joint steps are built at the next set_array, so this call has
    // to come before set_array for the grid.
    void IR_1FactorModel::require_step_integrals() { integrals_ = true; }

    void IR_1FactorModel::set_array(const DatedTimeGrid& grid) {
        IR_ProcessModel::set_array(grid);
        // Cleared on every grid so that a model with integrals off, or without Gaussian steps,
        // keeps no steps from an earlier grid.
        gaussianSteps_.clear();
        if (integrals_ && gaussian())
            gaussianSteps_ = gaussian_steps(grid);
    }

    // The covariance is computed once for unit volatility, and every loading is then scaled by
    // sigma. Entry [0][1] of that matrix serves both as the slope of the integral in the starting
    // deviation and as the factor scaling the quanto drift of x. Entry [0][2] scales the quanto
    // drift of the integral.
    IR_1FactorModel::GaussianStep IR_1FactorModel::gaussian_step(Real a, Real sigma, Time dt,
                                                                 Real level0, Real level1,
                                                                 Real levelIntegral, Real quanto) {
        // the covariance of a unit-volatility factor scales by sigma, its loadings by sigma
        const QuantLib::Matrix unit = QuantLib::ou_step_covariance(a, 1.0, dt);
        const QuantLib::GaussianStepLoadings l = QuantLib::condition_on_increment(unit);
        GaussianStep s;
        s.level = level0;
        s.nextLevel = level1;
        // For example, a = 0.1 and dt = 0.5 give a decay of exp(-0.05) ≈ 0.951 per step.
        s.decay = std::exp(-a * dt);
        s.drift = quanto * unit[0][1];
        s.mean = levelIntegral;
        s.slope = unit[0][1];
        s.driftI = quanto * unit[0][2];
        s.bx = sigma * l.increment[0];
        s.lxx = sigma * l.extra[0][0];
        s.bi = sigma * l.increment[1];
        s.lix = sigma * l.extra[1][0];
        s.lii = sigma * l.extra[1][1];
        return s;
    }

    // Slot i + 1 of the integral array holds the integral over step i, and slot 0 is always 0.
    void IR_1FactorModel::evolve_integrals(const DatedTimeGrid& grid,
                                           const std::vector<double>& rnd, Real* out) const {
        const Size n = grid.size() - 1;
        Real* integral = step_integral_arr_.begin();
        integral[0] = 0.0;
        if (!gaussian()) {
            // a quadrature rule on the rates as simulated, the first draw the rate's own
            const Real w = end_weight();
            // With the default weight of 0.5, rates of 0.02 and 0.03 over dt = 0.5 give (0.01 +
            // 0.015) × 0.5 = 0.0125.
            for (Size i = 0; i < n; ++i)
                integral[i + 1] = ((1.0 - w) * out[i] + w * out[i + 1]) * grid.dt(i);
            return;
        }
        // The joint steps must have been built by set_array on a grid with the same number of
        // steps. Otherwise the loop would read past gaussianSteps_.
        QL_REQUIRE(gaussianSteps_.size() == n, "model " << name_ << " has " << gaussianSteps_.size()
                                                        << " joint steps for a grid of " << n
                                                        << " steps");
        Real* draws = random_arr_.begin();
        // The model's draws are three consecutive blocks of n values starting at random_index_ ×
        // n: first z0, then z1, then z2.
        const double* z0 = rnd.data() + random_index_ * n;
        const double *z1 = z0 + n, *z2 = z1 + n;
        Real r = out[0];
        for (Size i = 0; i < n; ++i) {
            const GaussianStep& s = gaussianSteps_[i];
            // The deviation from the level at the start of the step drives both the integral and
            // the next rate. The new rate is the next level plus the evolved deviation, so these
            // steps produce rates directly.
            const Real x = r - s.level;
            integral[i + 1] =
                s.mean + s.slope * x + s.driftI + s.bi * z0[i] + s.lix * z1[i] + s.lii * z2[i];
            r = s.nextLevel + s.decay * x + s.drift + s.bx * z0[i] + s.lxx * z1[i];
            out[i + 1] = r;
            // Only z0, the scaled Brownian increment, is kept, because bond_returns needs just
            // that draw.
            draws[i + 1] = z0[i];
        }
    }

    void IR_1FactorModel::evolve_all(const DatedTimeGrid& grid, const std::vector<double>& rnd,
                                     Size, QuantLib::MultiPath& multipath) const {
        check_evolve(grid, prepared_points(), rnd);
        const Size n = grid.size() - 1;
        Real* out = &multipath[location_][0];
        // The exact joint steps already produce short rates, so this branch neither calls step nor
        // to_rates.
        if (integrals_ && gaussian()) {
            out[0] = initial_state();
            random_arr_[0] = 0.0;
            evolve_integrals(grid, rnd, out);
            std::copy(out, out + grid.size(), current_path_arr_.begin());
            return;
        }
        Real* draws = random_arr_.begin();
        const double* z = rnd.data() + random_index_ * n;
        Real x = initial_state();
        out[0] = x;
        draws[0] = 0.0;
        for (Size i = 0; i < n; ++i) {
            // step works on the model's own state. The conversion to rates waits until the whole
            // path is built.
            x = step(i, x, z[i]);
            out[i + 1] = x;
            draws[i + 1] = z[i];
        }
        to_rates(out, out + grid.size());
        // The quadrature integrals need the rates, so they are computed only after to_rates.
        if (integrals_)
            evolve_integrals(grid, rnd, out);
        std::copy(out, out + grid.size(), current_path_arr_.begin());
    }

    Real IR_1FactorModel::value(const QuantLib::MultiPath& path, Size t) const {
        return path_value(path, t);
    }

    // Any k below the threshold, negative values included, returns tau, the limit as k goes to 0;
    // this avoids the 0/0 form. For example, k = 0.5 and tau = 2 give (1 - e^-1) / 0.5 ≈ 1.264.
    Real IR_1FactorModel::decay_integral(Real k, Time tau) {
        if (k < sqrtEpsilon)
            return tau;
        return (1.0 - std::exp(-k * tau)) / k;
    }

    // For example, x0 = 0.01, k = 1, theta = 0.03 and t = 1 give 0.3679 × 0.01 + 0.6321 × 0.03 ≈
    // 0.0226.
    Real IR_1FactorModel::ou_mean(Real x0, Real k, Real theta, Time t) {
        const Real e = std::exp(-k * t);
        return e * x0 + (1.0 - e) * theta;
    }

    Real IR_1FactorModel::onefactor_discountBond(Time t, Time T, Real r) const {
        return A(t, T) * std::exp(-B(t, T) * r);
    }

    Real IR_1FactorModel::onefactor_spot(Time t, Time tau, Real r) const {
        // tau is the tenor, not the maturity. model_spot requires tau > 0 before calling this.
        return -std::log(onefactor_discountBond(t, t + tau, r)) / tau;
    }

    Real IR_1FactorModel::onefactor_forward(Time t, Time s, Time tau, Real r) const {
        return std::log(onefactor_discountBond(t, t + s, r) /
                        onefactor_discountBond(t, t + s + tau, r)) /
               tau;
    }

    // maturity receives the point's index and time. ln A is stored next to A so that spot and
    // forward need one multiply-add per point, while bonds use A itself.
    template <class Maturity>
    PreCalculatedValues_IRModel IR_1FactorModel::bond_coefficients(const DatedTimeGrid& grid,
                                                                   Maturity maturity) const {
        PreCalc c(grid.size(), 1);
        for (Size i = 0; i < grid.size(); ++i) {
            const Time T = maturity(i, grid[i]);
            const Real a = A(grid[i], T);
            (*c.A_t_T)[i] = a;
            (*c.discount_t_T)[i] = std::log(a);
            (*c.B_t_T_x)[i] = B(grid[i], T);
        }
        return c;
    }

    // spot: -ln(A exp(-B r)) / T = (B r - ln A) / T, linear in the short rate
    PreCalculatedValues_IRModel
    IR_1FactorModel::preCalculatedValues_spot_calc(const DatedTimeGrid& grid, Real T) const {
        return bond_coefficients(grid, [T](Size, Time t) { return t + T; });
    }

    // Only the first n points, as rate_points gives them, are written. For example, B = 0.9, r =
    // 0.03, ln A = -0.001 and T = 1 give (0.027 + 0.001) / 1 = 0.028.
    void IR_1FactorModel::spot_calc(const DatedTimeGrid& grid, const Array& path, Array& out,
                                    Real T, const PreCalc& c) const {
        const Size n = rate_points(grid, path, out);
        const double* lnA = c.discount_t_T->data();
        const double* b = c.B_t_T_x->data();
        const Real inv = 1.0 / T;
        for (Size i = 0; i < n; ++i)
            out[i] = (b[i] * path[i] - lnA[i]) * inv;
    }

    std::vector<PreCalculatedValues_IRModel>
    IR_1FactorModel::preCalculatedValues_forward_calc(const DatedTimeGrid& grid, Real s,
                                                      Real tau) const {
        // The first record holds bonds to the start of the period and the second holds bonds to
        // its end. forward_calc relies on that order.
        return {bond_coefficients(grid, [s](Size, Time t) { return t + s; }),
                bond_coefficients(grid, [s, tau](Size, Time t) { return t + s + tau; })};
    }

    void IR_1FactorModel::forward_calc(const DatedTimeGrid& grid, const Array& path, Array& out,
                                       Real, Real tau, const PreCalcs& c) const {
        QL_REQUIRE(c.size() == 2, "PreCalculatedValues_IRModel's size must 2");
        const Size n = rate_points(grid, path, out);
        const double *lnA1 = c[0].discount_t_T->data(), *b1 = c[0].B_t_T_x->data();
        const double *lnA2 = c[1].discount_t_T->data(), *b2 = c[1].B_t_T_x->data();
        const Real inv = 1.0 / tau;
        // ln(P1 / P2) = ln A1 - ln A2 + (B2 - B1) r
        for (Size i = 0; i < n; ++i)
            out[i] = (lnA1[i] - lnA2[i] + (b2[i] - b1[i]) * path[i]) * inv;
    }

    PreCalculatedValues_IRModel
    IR_1FactorModel::preCalculatedValues_discountBond_calc(const DatedTimeGrid& grid,
                                                           Real T) const {
        return bond_coefficients(grid, [T](Size, Time t) { return t + T; });
    }

    void IR_1FactorModel::discountBond_calc(const DatedTimeGrid& grid, const Array& path,
                                            Array& out, Real, const PreCalc& c) const {
        const Size n = rate_points(grid, path, out);
        const double* a = c.A_t_T->data();
        const double* b = c.B_t_T_x->data();
        for (Size i = 0; i < n; ++i)
            out[i] = a[i] * std::exp(-b[i] * path[i]);
    }

    PreCalculatedValues_IRModel
    IR_1FactorModel::preCalculatedValues_discountBondReturn_calc(const DatedTimeGrid& grid,
                                                                 Real T) const {
        // The maturity is fixed at T, so B is set to 0 at points past T, and sigma is stored at
        // each point for the return formula.
        PreCalc c(grid.size(), 1);
        for (Size i = 0; i < grid.size(); ++i) {
            (*c.sigma)[i] = sigma(grid[i]);
            (*c.B_t_T_x)[i] = grid[i] <= T ? B(grid[i], T) : 0.0;
        }
        return c;
    }

    // log return of the bond over the step ending at i: r(i-1) dt(i-1) - z(i) sigma(t_i) B
    void IR_1FactorModel::discountBondReturn_calc(const DatedTimeGrid& grid, const Array& path,
                                                  Array& out, Real T, const PreCalc& c) const {
        bond_returns(grid, path, out, c, T);
    }

    PreCalculatedValues_IRModel
    IR_1FactorModel::preCalculatedValues_discountBondReturnConstMaturity_calc(
        const DatedTimeGrid& grid, Real T) const {
        PreCalc c(grid.size(), 1);
        for (Size i = 0; i < grid.size(); ++i) {
            (*c.sigma)[i] = sigma(grid[i]);
            (*c.B_t_T_x)[i] = B(grid[i], grid[i] + T);
        }
        return c;
    }

    void IR_1FactorModel::discountBondReturnConstMaturity_calc(const DatedTimeGrid& grid,
                                                               const Array& path, Array& out, Real,
                                                               const PreCalc& c) const {
        // QL_MAX_REAL is passed as the maturity so that no point is ever zeroed: the bond is
        // always tau ahead of the grid point.
        bond_returns(grid, path, out, c, QL_MAX_REAL);
    }

    // The draws come from the last evolve_all, so the returns belong to that path. Each step
    // return is the rate at the start of the step times dt, minus the stored draw times sigma
    // times B at the end of the step.
    void IR_1FactorModel::bond_returns(const DatedTimeGrid& grid, const Array& path, Array& out,
                                       const PreCalc& c, Time maturity) const {
        const Size n = rate_points(grid, path, out);
        if (n == 0)
            return;
        const double* sg = c.sigma->data();
        const double* b = c.B_t_T_x->data();
        out[0] = 0.0;
        for (Size i = 1; i < n; ++i)
            out[i] = grid[i] > maturity
                         ? 0.0
                         : path[i - 1] * grid.dt(i - 1) - random_arr_[i] * sg[i] * b[i];
    }

    PreCalculatedValues_IRModel IR_1FactorModel::preCalculatedValues_libor_calc(
        const QuantLib::DatedTimeGrid& grid, const QuantLib::Period& tenor,
        const QuantLib::Calendar& calendar, const QuantLib::DayCounter& dayCounter,
        QuantLib::BusinessDayConvention convention, bool endOfMonth) const {
        // Every grid point needs a date, because the accrual fraction comes from calendar dates,
        // not from grid times.
        QL_REQUIRE(grid.dates().size() == grid.size(), "time grid has "
                                                           << grid.dates().size() << " dates for "
                                                           << grid.size() << " points");
        PreCalc c(grid.size(), 1);
        for (Size i = 0; i < grid.size(); ++i) {
            const QuantLib::Date d = grid.dates()[i];
            const QuantLib::Date e = calendar.advance(d, tenor, convention, endOfMonth);
            const Real delta = dayCounter.yearFraction(d, e);
            // A and B are evaluated at grid time plus the day-count fraction, so the bond matures
            // delta after the point on the model's time axis.
            const Real a = A(grid[i], grid[i] + delta);
            (*c.frac)[i] = delta;
            (*c.A_t_T)[i] = a;
            (*c.discount_t_T)[i] = std::log(a);
            (*c.B_t_T_x)[i] = B(grid[i], grid[i] + delta);
        }
        return c;
    }

    void IR_1FactorModel::libor_calc(const QuantLib::DatedTimeGrid& grid, const Array& path,
                                     Array& out, const Array& fixings, const QuantLib::Period&,
                                     const QuantLib::Calendar&, const QuantLib::DayCounter&,
                                     QuantLib::BusinessDayConvention, bool,
                                     const PreCalc& c) const {
        const Size n = rate_points(grid, path, out);
        const double* lnA = c.discount_t_T->data();
        const double* b = c.B_t_T_x->data();
        const double* delta = c.frac->data();
        // 1 / P = exp(B r - ln A)
        for (Size i = copy_fixings(fixings, out); i < n; ++i)
            out[i] = (std::exp(b[i] * path[i] - lnA[i]) - 1.0) / delta[i];
    }

    std::vector<PreCalculatedValues_IRModel> IR_1FactorModel::preCalculatedValues_swap_calc(
        const DatedTimeGrid& grid, const QuantLib::Period&, const QuantLib::Period&,
        const std::vector<Real>& accruals, const std::vector<Real>& paymentTimes, Real finalTime,
        const QuantLib::Calendar&, const QuantLib::DayCounter&) const {
        // Each tenor passed in by swap_coefficients becomes one bond record, with maturities
        // measured from each grid point.
        return swap_coefficients(accruals, paymentTimes, finalTime, [&](Time tenor) {
            return bond_coefficients(grid, [tenor](Size, Time t) { return t + tenor; });
        });
    }

    void IR_1FactorModel::swap_calc(const DatedTimeGrid& grid, const Array& path, Array& out,
                                    const Array& fixings, const QuantLib::Period&,
                                    const QuantLib::Period&, const std::vector<Real>& accruals,
                                    const std::vector<Real>&, Real, const QuantLib::Calendar&,
                                    const QuantLib::DayCounter&, const PreCalcs& c) const {
        // Record 0 is the bond to the final time, and records 1 to k are the payment bonds
        // weighted by the accruals.
        QL_REQUIRE(c.size() == accruals.size() + 1, "swap coefficients("
                                                        << c.size() << ") must be one per accrual("
                                                        << accruals.size() << ") plus one");
        const Size n = rate_points(grid, path, out);
        for (Size i = copy_fixings(fixings, out); i < n; ++i) {
            const Real r = path[i];
            const Real p0 = (*c[0].A_t_T)[i] * std::exp(-(*c[0].B_t_T_x)[i] * r);
            Real annuity = 0.0;
            for (Size k = 0; k < accruals.size(); ++k)
                annuity +=
                    accruals[k] * (*c[k + 1].A_t_T)[i] * std::exp(-(*c[k + 1].B_t_T_x)[i] * r);
            // The par rate is one minus the final bond, divided by the annuity. For example, p0 =
            // 0.9 and an annuity of 4.5 give 0.1 / 4.5 ≈ 0.0222.
            out[i] = (1.0 - p0) / annuity;
        }
    }

    void IR_1FactorModel::discountFactor_calc(const DatedTimeGrid& grid, const Array& path,
                                              Array& out, const PreCalcs& c) const {
        QL_REQUIRE(c.size() == 2,
                   "discount factor coefficients(" << c.size() << ") must be two records");
        const Size n = rate_points(grid, path, out);
        if (n == 0)
            return;
        // Record 0 needs one entry per step, that is n - 1 entries for n points.
        QL_REQUIRE(c[0].size() + 1 >= n,
                   "discount factor coefficients cover " << c[0].size() << " points, not " << n);
        const double* lnK = c[0].discount_t_T->data();
        const double* w0 = c[0].B_t_T_x->data();
        const double* w1 = c[1].B_t_T_x->data();
        // the steps' log discounts first (no dependency between points), then their running sum
        for (Size i = 0; i + 1 < n; ++i)
            out[i + 1] = lnK[i] - w0[i] * path[i] - w1[i] * path[i + 1];
        out[0] = 1.0;
        Real logDiscount = 0.0;
        for (Size i = 1; i < n; ++i) {
            logDiscount += out[i];
            out[i] = std::exp(logDiscount);
        }
    }

    QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>
    IR_1FactorModel::build_model_yieldcurve(const QuantLib::OneFactorAffineModel& model) const {
        // The evaluation date is used when it is set; the system date is used otherwise.
        QuantLib::Date today = QuantLib::Settings::instance().evaluationDate();
        if (today == QuantLib::Date())
            today = QuantLib::Date::todaysDate();
        QL_REQUIRE(process_, "model " << name_ << " has no process");
        // Every node is priced from the process's initial short rate at time 0.
        const Real r0 = process_->initialValues()[0];
        const QuantLib::NullCalendar calendar;
        std::vector<QuantLib::Date> dates;
        std::vector<Real> zeros;
        const QuantLib::Actual365Fixed dayCounter;
        // 400 quarterly nodes span 100 years.
        for (Size k = 1; k <= 400; ++k) {
            const QuantLib::Date d = calendar.advance(
                today, QuantLib::Period(3 * QuantLib::Integer(k), QuantLib::Months),
                QuantLib::ModifiedFollowing, false);
            // the rate is measured over the node's own time on the curve's day counter, so
            // that the curve gives back P(0, t) at its nodes (0.25 k is a day or two off)
            const Time t = dayCounter.yearFraction(today, d);
            dates.push_back(d);
            zeros.push_back(-std::log(model.discountBond(0.0, t, r0)) / t);
        }
        // QuantLib's curve takes its reference date from the first node: E carries the first
        // node's rate, so the curve is flat before three months
        dates.insert(dates.begin(), today);
        zeros.insert(zeros.begin(), zeros.front());
        return QuantLib::ext::make_shared<QuantLib::InterpolatedZeroCurve<QuantLib::Linear>>(
            dates, zeros, dayCounter, calendar, QuantLib::Linear(), QuantLib::Continuous,
            QuantLib::Annual);
    }

    std::vector<DebugPrintInfo> IR_1FactorModel::debug_value_print_termstructure(
        const DatedTimeGrid& grid, const QuantLib::PrecalculatedCurve& curve) const {
        // The generic diagnostics come first, then the three fitting series named below, in that
        // order.
        std::vector<DebugPrintInfo> out = ProcessModel::debug_value_print(grid);
        static const std::string names[3] = {"FITTINGSPOT", "FITTINGFORWARD", "FITTINGDISCOUNT"};
        append_fitting_series(grid, curve, names, out);
        return out;
    }
    // ------------------------------------------------------- model surface

    namespace {
        // Both casts must succeed: the kernel supplies the closed forms, and the affine model
        // supplies discount.
        const IR_1FactorModel& one_factor(const ProcessValue& pv) {
            const IR_1FactorModel* m = dynamic_cast<const IR_1FactorModel*>(&pv);
            QL_REQUIRE(m && dynamic_cast<const QuantLib::OneFactorAffineModel*>(&pv),
                       "not support function");
            return *m;
        }
    } // namespace

    Real model_discount(const ProcessValue& pv, Time t) {
        // This call serves only as a check; its result is discarded.
        one_factor(pv);
        return dynamic_cast<const QuantLib::OneFactorAffineModel&>(pv).discount(t);
    }

    Real model_discountBond(const ProcessValue& pv, Time now, Time maturity, Real rate) {
        const IR_1FactorModel& m = one_factor(pv);
        // now equal to maturity is allowed, and then the bond is A(t, t) with B(t, t) applied to
        // the rate.
        QL_REQUIRE(now <= maturity,
                   "time interval(maturity - now) must be positive - " << maturity - now);
        return m.onefactor_discountBond(now, maturity, rate);
    }

    Real model_spot(const ProcessValue& pv, Time now, Time spot_maturity_t, Real rate) {
        const IR_1FactorModel& m = one_factor(pv);
        // spot_maturity_t is the tenor of the rate (the bond matures at now + spot_maturity_t),
        // so the interval to check is the tenor itself, not its difference from now
        QL_REQUIRE(spot_maturity_t > 0.0,
                   "time interval(spot_maturity_t - now) must be positive - " << spot_maturity_t);
        return m.onefactor_spot(now, spot_maturity_t, rate);
    }

    Real model_forward(const ProcessValue& pv, Time now, Time start_t, Time forward_period_t,
                       Real rate) {
        // forward_period_t is not checked here, and it is the divisor in onefactor_forward.
        const IR_1FactorModel& m = one_factor(pv);
        // start_t is counted from now (the period starts at now + start_t)
        QL_REQUIRE(start_t >= 0.0, "time interval(now - start_t) must be positive - " << start_t);
        return m.onefactor_forward(now, start_t, forward_period_t, rate);
    }

} // namespace scenariogenerator
