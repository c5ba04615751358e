/*
 * Prices rates from the factors of the current simulation: a bond at each grid point is A(t, T)
 * exp(-B(a) x - B(b) y), with x and y read from the model's stored factor paths rather than from
 * the short-rate path passed in. Each operation comes as a pair: the preCalculatedValues_ form
 * builds per-point coefficients once for a grid, and the _calc form combines them with the latest
 * path, so it must run after evolve_all, evolve_integrals or momentmatching. The integral mode
 * adds a joint step of (x, y, integral of x + y), built by set_array through step_covariance and
 * joint_steps, and a discount factor conditioned on both ends of each step.
 */
#include <sg/process/model/g2ext_model.hpp>

#include <algorithm>
#include <cmath>
#include <ql/errors.hpp>
#include <qle/math/gaussianstep.hpp>
#include <sg/process/model/modelnames.hpp>

// Rate operations of the G2 model. A bond at grid point i is priced from the factors (x, y)
// of the current simulation, kept by the model: the short-rate path alone does not determine
// them.

namespace scenariogenerator {

    // maturity(i, t) gives the bond maturity at grid point i. The record keeps A, ln A in
    // discount_t_T, and the loadings B(a, T - t) and B(b, T - t). A reads the curve without
    // extrapolation, so a maturity past the curve's end throws.
    template <class Maturity>
    PreCalculatedValues_IRModel G2Ext_Model::bond_coefficients(const DatedTimeGrid& grid,
                                                               Maturity maturity) const {
        PreCalc c(grid.size(), 2);
        for (Size i = 0; i < grid.size(); ++i) {
            const Time t = grid[i], T = maturity(i, t);
            const Real a = A(t, T);
            (*c.A_t_T)[i] = a;
            (*c.discount_t_T)[i] = std::log(a);
            (*c.B_t_T_x)[i] = B(a_(t), T - t);
            (*c.B_t_T_y)[i] = B(b_(t), T - t);
        }
        return c;
    }

    // P(t_i, T_i) = A exp(-B_x x_i - B_y y_i). It reads x_path_arr_ and y_path_arr_, so i must be
    // a point of the last evolved path.
    Real G2Ext_Model::bond(const PreCalc& c, Size i) const {
        return (*c.A_t_T)[i] *
               std::exp(-(*c.B_t_T_x)[i] * x_path_arr_[i] - (*c.B_t_T_y)[i] * y_path_arr_[i]);
    }

    PreCalculatedValues_IRModel
    G2Ext_Model::preCalculatedValues_spot_calc(const DatedTimeGrid& grid, Real T) const {
        return bond_coefficients(grid, [T](Size, Time t) { return t + T; });
    }

    // Gives the continuously compounded yield over T: with P = 0.95 and T = 1, out = -ln 0.95 =
    // 0.0513. The path argument is unused; the factor path sets how many points rate_points lets
    // the loop fill.
    void G2Ext_Model::spot_calc(const DatedTimeGrid& grid, const Array&, Array& out, Real T,
                                const PreCalc& c) const {
        const Size n = rate_points(grid, x_path_arr_, out, "factor path");
        for (Size i = 0; i < n; ++i)
            out[i] = -std::log(bond(c, i)) / T;
    }

    std::vector<PreCalculatedValues_IRModel>
    G2Ext_Model::preCalculatedValues_forward_calc(const DatedTimeGrid& grid, Real s,
                                                  Real tau) const {
        return {bond_coefficients(grid, [s](Size, Time t) { return t + s; }),
                bond_coefficients(grid, [s, tau](Size, Time t) { return t + s + tau; })};
    }

    // c[0] is the bond to t + s and c[1] the bond to t + s + tau, in the order
    // preCalculatedValues_forward_calc returns them. The forward is ln(P1 / P2) / tau, e.g.
    // ln(0.97 / 0.93) / 1 = 0.0421.
    void G2Ext_Model::forward_calc(const DatedTimeGrid& grid, const Array&, Array& out, Real,
                                   Real tau, const std::vector<PreCalc>& c) const {
        QL_REQUIRE(c.size() == 2, "PreCalculatedValues_IRModel's size must 2");
        const Size n = rate_points(grid, x_path_arr_, out, "factor path");
        for (Size i = 0; i < n; ++i)
            out[i] = std::log(bond(c[0], i) / bond(c[1], i)) / tau;
    }

    PreCalculatedValues_IRModel
    G2Ext_Model::preCalculatedValues_discountBond_calc(const DatedTimeGrid& grid, Real T) const {
        return bond_coefficients(grid, [T](Size, Time t) { return t + T; });
    }

    void G2Ext_Model::discountBond_calc(const DatedTimeGrid& grid, const Array&, Array& out, Real,
                                        const PreCalc& c) const {
        const Size n = rate_points(grid, x_path_arr_, out, "factor path");
        for (Size i = 0; i < n; ++i)
            out[i] = bond(c, i);
    }

    // The loadings use the parameters at 0 and the residual maturity T - t_i. Points past T get 0,
    // matching the 0 return that discountBondReturn_calc writes there.
    PreCalculatedValues_IRModel
    G2Ext_Model::preCalculatedValues_discountBondReturn_calc(const DatedTimeGrid& grid,
                                                             Real T) const {
        PreCalc c(grid.size(), 2);
        for (Size i = 0; i < grid.size(); ++i) {
            const bool alive = grid[i] <= T;
            (*c.B_t_T_x)[i] = alive ? B(a_(0.0), T - grid[i]) : 0.0;
            (*c.B_t_T_y)[i] = alive ? B(b_(0.0), T - grid[i]) : 0.0;
        }
        return c;
    }

    // log return over the step ending at i: r(i-1) dt(i-1) - z1 sigma B_x - z2 eta B_y
    void G2Ext_Model::discountBondReturn_calc(const DatedTimeGrid& grid, const Array& path,
                                              Array& out, Real T, const PreCalc& c) const {
        // Unlike the bond operations, this reads the short-rate path passed in for the carry
        // r(i-1) dt(i-1), plus the stored normals of the step ending at i. out[0] is 0 because no
        // step ends there.
        const Size n = rate_points(grid, path, out, "factor path");
        if (n == 0)
            return;
        const Real s = sigma_(0.0), e = eta_(0.0);
        out[0] = 0.0;
        for (Size i = 1; i < n; ++i)
            out[i] = grid[i] > T
                         ? 0.0
                         : path[i - 1] * grid.dt(i - 1) - random_arr_[i] * s * (*c.B_t_T_x)[i] -
                               random_arr2_[i] * e * (*c.B_t_T_y)[i];
    }

    // Every point gets the same loadings B(a, T) and B(b, T), as for a bond that always has T left
    // to run, so there is no cut-off at maturity.
    PreCalculatedValues_IRModel
    G2Ext_Model::preCalculatedValues_discountBondReturnConstMaturity_calc(const DatedTimeGrid& grid,
                                                                          Real T) const {
        PreCalc c(grid.size(), 2);
        const Real bx = B(a_(0.0), T), by = B(b_(0.0), T);
        for (Size i = 0; i < grid.size(); ++i) {
            (*c.B_t_T_x)[i] = bx;
            (*c.B_t_T_y)[i] = by;
        }
        return c;
    }

    // Computes the same step return as discountBondReturn_calc, with the fixed loadings and no
    // zero past T.
    void G2Ext_Model::discountBondReturnConstMaturity_calc(const DatedTimeGrid& grid,
                                                           const Array& path, Array& out, Real,
                                                           const PreCalc& c) const {
        const Size n = rate_points(grid, path, out, "factor path");
        if (n == 0)
            return;
        const Real s = sigma_(0.0), e = eta_(0.0);
        out[0] = 0.0;
        for (Size i = 1; i < n; ++i)
            out[i] = path[i - 1] * grid.dt(i - 1) - random_arr_[i] * s * (*c.B_t_T_x)[i] -
                     random_arr2_[i] * e * (*c.B_t_T_y)[i];
    }

    // Requires one date per grid point. delta[i] is the year fraction from that date to the date
    // advanced by tenor under the calendar and convention, and the bond matures at t_i + delta[i].
    // delta is kept in frac for libor_calc.
    PreCalculatedValues_IRModel G2Ext_Model::preCalculatedValues_libor_calc(
        const DatedTimeGrid& grid, const QuantLib::Period& tenor,
        const QuantLib::Calendar& calendar, const QuantLib::DayCounter& dayCounter,
        QuantLib::BusinessDayConvention convention, bool endOfMonth) const {
        QL_REQUIRE(grid.dates().size() == grid.size(), "time grid has "
                                                           << grid.dates().size() << " dates for "
                                                           << grid.size() << " points");
        std::vector<Real> delta(grid.size());
        for (Size i = 0; i < grid.size(); ++i) {
            const QuantLib::Date d = grid.dates()[i];
            delta[i] =
                dayCounter.yearFraction(d, calendar.advance(d, tenor, convention, endOfMonth));
        }
        PreCalc c = bond_coefficients(grid, [&delta](Size i, Time t) { return t + delta[i]; });
        std::copy(delta.begin(), delta.end(), c.frac->begin());
        return c;
    }

    // Points from the index that copy_fixings returns onward get the simple rate (1/P - 1) /
    // delta. For example, P = 0.99 and delta = 0.25 give (1.0101 - 1) / 0.25 = 0.0404.
    void G2Ext_Model::libor_calc(const DatedTimeGrid& grid, const Array&, Array& out,
                                 const Array& fixings, const QuantLib::Period&,
                                 const QuantLib::Calendar&, const QuantLib::DayCounter&,
                                 QuantLib::BusinessDayConvention, bool, const PreCalc& c) const {
        const Size n = rate_points(grid, x_path_arr_, out, "factor path");
        for (Size i = copy_fixings(fixings, out); i < n; ++i)
            out[i] = (1.0 / bond(c, i) - 1.0) / (*c.frac)[i];
    }

    std::vector<PreCalculatedValues_IRModel> G2Ext_Model::preCalculatedValues_swap_calc(
        const DatedTimeGrid& grid, const QuantLib::Period&, const QuantLib::Period&,
        const std::vector<Real>& accruals, const std::vector<Real>& paymentTimes, Real finalTime,
        const QuantLib::Calendar&, const QuantLib::DayCounter&) const {
        // swap_coefficients calls the lambda with one tenor per bond, and each record prices the
        // bond maturing at t + tenor from every grid point.
        return swap_coefficients(accruals, paymentTimes, finalTime, [&](Time tenor) {
            return bond_coefficients(grid, [tenor](Size, Time t) { return t + tenor; });
        });
    }

    void G2Ext_Model::swap_calc(const DatedTimeGrid& grid, const Array&, Array& out,
                                const Array& fixings, const QuantLib::Period&,
                                const QuantLib::Period&, const std::vector<Real>& accruals,
                                const std::vector<Real>&, Real, const QuantLib::Calendar&,
                                const QuantLib::DayCounter&, const std::vector<PreCalc>& c) const {
        // c[0] is the final bond and c[k + 1] the bond paid with accrual k. The par rate is (1 -
        // P_final) / sum of accrual_k P_k: accruals 0.5 and 0.5 with P = 0.99 and 0.98 give an
        // annuity of 0.985 and a rate of 0.02 / 0.985 = 0.0203.
        QL_REQUIRE(c.size() == accruals.size() + 1, "swap coefficients("
                                                        << c.size() << ") must be one per accrual("
                                                        << accruals.size() << ") plus one");
        const Size n = rate_points(grid, x_path_arr_, out, "factor path");
        for (Size i = copy_fixings(fixings, out); i < n; ++i) {
            Real annuity = 0.0;
            for (Size k = 0; k < accruals.size(); ++k)
                annuity += accruals[k] * bond(c[k + 1], i);
            out[i] = (1.0 - bond(c[0], i)) / annuity;
        }
    }

    // Computes the moments of one step of length dt given the start state, all in terms of E(k),
    // the integral of e^(-k u) over [0, dt]. sxx, syy and sxy are the end-state covariances, cx
    // and cy the covariances of the step's integral of x + y with x and y at the end, and vi that
    // integral's variance. They depend on dt alone, since the parameters are constant.
    G2Ext_Model::StepCovariance G2Ext_Model::step_covariance(Time dt) const {
        const Real a = this->a(), s = sigma(), b = this->b(), e = eta(), rho = this->rho();
        // integral of e^(-k u) over the step, stable as k h -> 0
        const auto E = [dt](Real k) {
            // expm1 keeps precision when k dt is small; below 1e-12 the limit dt is used, which
            // avoids 0 / 0 at k = 0.
            return std::fabs(k * dt) < 1e-12 ? dt : -std::expm1(-k * dt) / k;
        };
        StepCovariance v;
        v.Ea = E(a);
        v.Eb = E(b);
        const Real E2a = E(2.0 * a), E2b = E(2.0 * b), Eab = E(a + b);
        // covariance of the end states
        v.sxx = s * s * E2a;
        v.syy = e * e * E2b;
        v.sxy = rho * s * e * Eab;
        // covariance of the integral of x + y with each end state
        v.cx = s * s / a * (v.Ea - E2a) + rho * s * e / b * (v.Ea - Eab);
        v.cy = e * e / b * (v.Eb - E2b) + rho * s * e / a * (v.Eb - Eab);
        // variance of the integral of x + y
        v.vi = s * s / (a * a) * (dt - 2.0 * v.Ea + E2a) +
               e * e / (b * b) * (dt - 2.0 * v.Eb + E2b) +
               2.0 * rho * s * e / (a * b) * (dt - v.Ea - v.Eb + Eab);
        return v;
    }

    // The integral of phi over [t0, t1] is ln(P(0, t0) / P(0, t1)) plus half the change of V(0,
    // .). Extrapolation is allowed here, unlike in A.
    Real G2Ext_Model::phi_integral(Time t0, Time t1) const {
        const QuantLib::Handle<QuantLib::YieldTermStructure>& h = termStructure();
        return std::log(h->discount(t0, true) / h->discount(t1, true)) +
               0.5 * (V(0.0, t1) - V(0.0, t0));
    }

    // For each step, builds the 4 x 4 covariance of the W1 increment, the x and y noises and the
    // integral noise, and lets condition_on_increment turn it into loadings on four normals. As
    // evolve_integrals uses them, increment holds the weights on the W1 normal z0, and extra the
    // lower-triangular weights on z1, z2 and z3.
    std::vector<G2Ext_Model::JointStep> G2Ext_Model::joint_steps(const DatedTimeGrid& grid) const {
        const Real a = this->a(), s = sigma(), b = this->b(), e = eta(), rho = this->rho();
        // One quanto drift per step, which scales the deterministic shifts driftX, driftY and
        // driftI.
        const std::vector<Real> quanto = quanto_drifts(grid);
        std::vector<JointStep> steps;
        for (Size i = 0; i + 1 < grid.size(); ++i) {
            const Time t0 = grid[i], dt = grid.dt(i);
            const StepCovariance v = step_covariance(dt);
            // the integrals over the step of B(a, t1 - u) and B(b, t1 - u)
            const Real Ia = (dt - v.Ea) / a, Ib = (dt - v.Eb) / b;
            // (W1 increment, x noise, y noise, integral noise)
            QuantLib::Matrix c(4, 4);
            c[0][0] = dt;
            // The W1 increment's covariance with the x noise is sigma times the integral of e^(-a
            // (t1 - u)); y sees W1 only through rho.
            c[0][1] = c[1][0] = s * v.Ea;
            c[0][2] = c[2][0] = rho * e * v.Eb;
            c[0][3] = c[3][0] = s * Ia + rho * e * Ib;
            c[1][1] = v.sxx;
            c[2][2] = v.syy;
            c[1][2] = c[2][1] = v.sxy;
            c[1][3] = c[3][1] = v.cx;
            c[2][3] = c[3][2] = v.cy;
            c[3][3] = v.vi;
            const QuantLib::GaussianStepLoadings l = QuantLib::condition_on_increment(c);
            // W2 = rho W1 + an independent part: its correlation with the price is rho times
            const Real qx = quanto[i] * s, qy = quanto[i] * rho * e;
            JointStep j;
            j.decayX = std::exp(-a * dt);
            j.decayY = std::exp(-b * dt);
            j.slopeX = v.Ea;
            j.slopeY = v.Eb;
            // mean is the fitted part. slopeX and slopeY carry the start state into the integral,
            // since x_0 e^(-a u) integrates to x_0 E(a).
            j.mean = phi_integral(t0, t0 + dt);
            j.driftX = qx * v.Ea;
            j.driftY = qy * v.Eb;
            j.driftI = qx * Ia + qy * Ib;
            j.bx = l.increment[0];
            j.by = l.increment[1];
            j.bi = l.increment[2];
            j.lxx = l.extra[0][0];
            j.lyx = l.extra[1][0];
            j.lyy = l.extra[1][1];
            j.lix = l.extra[2][0];
            j.liy = l.extra[2][1];
            j.lii = l.extra[2][2];
            steps.push_back(j);
        }
        return steps;
    }

    // The base runs first. The joint steps are rebuilt only when integrals_ is set, so setting
    // integrals_ later without a new call leaves the list empty and evolve_integrals throws.
    void G2Ext_Model::set_array(const DatedTimeGrid& grid) {
        IR_2FactorModel::set_array(grid);
        jointSteps_.clear();
        if (integrals_)
            jointSteps_ = joint_steps(grid);
    }

    // Draws four normals per step, each from a block of n starting at random_index_ * n. Each
    // step's integral is drawn before x and y move, since its mean uses the start state. z1s and
    // z2s receive z0 and z1.
    void G2Ext_Model::evolve_integrals(const DatedTimeGrid& grid, const std::vector<double>& rnd,
                                       Real* out) const {
        const Size n = grid.size() - 1;
        QL_REQUIRE(jointSteps_.size() == n, "model " << name_ << " has " << jointSteps_.size()
                                                     << " joint steps for a grid of " << n
                                                     << " steps");
        Real *xs = x_path_arr_.begin(), *ys = y_path_arr_.begin();
        Real *z1s = random_arr_.begin(), *z2s = random_arr2_.begin();
        Real* integral = step_integral_arr_.begin();
        const double* z0 = rnd.data() + random_index_ * n;
        const double *z1 = z0 + n, *z2 = z1 + n, *z3 = z2 + n;
        Real x = 0.0, y = 0.0;
        out[0] = phiGrid_[0];
        xs[0] = ys[0] = integral[0] = 0.0;
        for (Size i = 0; i < n; ++i) {
            const JointStep& j = jointSteps_[i];
            integral[i + 1] = j.mean + j.slopeX * x + j.slopeY * y + j.driftI + j.bi * z0[i] +
                              j.lix * z1[i] + j.liy * z2[i] + j.lii * z3[i];
            x = j.decayX * x + j.driftX + j.bx * z0[i] + j.lxx * z1[i];
            y = j.decayY * y + j.driftY + j.by * z0[i] + j.lyx * z1[i] + j.lyy * z2[i];
            xs[i + 1] = x;
            ys[i + 1] = y;
            z1s[i + 1] = z0[i];
            z2s[i + 1] = z1[i];
            out[i + 1] = x + phiGrid_[i + 1] + y;
        }
        std::copy(out, out + grid.size(), current_path_arr_.begin());
    }

    std::vector<PreCalculatedValues_IRModel>
    G2Ext_Model::preCalculatedValues_discountFactor_calc(const DatedTimeGrid& grid) const {
        const Real a = this->a(), b = this->b(), rho = this->rho();
        const Size n = grid.size();
        PreCalc start(n, 2), end(n, 2);
        for (Size i = 0; i + 1 < n; ++i) {
            const Time t0 = grid[i], dt = grid.dt(i), t1 = t0 + dt;
            const StepCovariance v = step_covariance(dt);
            const Real Ea = v.Ea, Eb = v.Eb, sxx = v.sxx, syy = v.syy, sxy = v.sxy;
            const Real cx = v.cx, cy = v.cy, vi = v.vi;
            // det is the determinant of S. It is zero when x and y at the end are perfectly
            // dependent, and then the weights cannot be solved.
            const Real det = sxx * syy - sxy * sxy;
            QL_REQUIRE(det > 0.0, "model " << name_ << ": the end states of the step from t=" << t0
                                           << " are degenerate (rho=" << rho << ")");
            const Real wx = (syy * cx - sxy * cy) / det, wy = (sxx * cy - sxy * cx) / det;
            // Floored at 0 so that rounding cannot give a negative variance.
            const Real variance = std::max(vi - wx * cx - wy * cy, 0.0);
            const Real fitted = phi_integral(t0, t1);
            (*start.discount_t_T)[i] = -fitted + 0.5 * variance;
            (*start.B_t_T_x)[i] = Ea - wx * std::exp(-a * dt);
            (*start.B_t_T_y)[i] = Eb - wy * std::exp(-b * dt);
            (*end.B_t_T_x)[i] = wx;
            (*end.B_t_T_y)[i] = wy;
        }
        return {start, end};
    }

    // First writes each step's log discount into out[i + 1] from the stored factors at both ends,
    // then turns the running sum into discount factors in place, reading each out[i] before
    // overwriting it. With step logs -0.01 and -0.012, out is 1, e^-0.01 = 0.99005 and e^-0.022 =
    // 0.97824.
    void G2Ext_Model::discountFactor_calc(const DatedTimeGrid& grid, const Array&, Array& out,
                                          const std::vector<PreCalc>& c) const {
        QL_REQUIRE(c.size() == 2,
                   "discount factor coefficients(" << c.size() << ") must be two records");
        const Size n = rate_points(grid, x_path_arr_, out, "factor path");
        if (n == 0)
            return;
        // Needs at least one coefficient per step, that is n - 1 for n points.
        QL_REQUIRE(c[0].size() + 1 >= n,
                   "discount factor coefficients cover " << c[0].size() << " points, not " << n);
        const double* lnK = c[0].discount_t_T->data();
        const double *x0 = c[0].B_t_T_x->data(), *y0 = c[0].B_t_T_y->data();
        const double *x1 = c[1].B_t_T_x->data(), *y1 = c[1].B_t_T_y->data();
        const Real *xs = x_path_arr_.begin(), *ys = y_path_arr_.begin();
        for (Size i = 0; i + 1 < n; ++i)
            out[i + 1] =
                lnK[i] - x0[i] * xs[i] - y0[i] * ys[i] - x1[i] * xs[i + 1] - y1[i] * ys[i + 1];
        // Set after the first loop, which never writes out[0].
        out[0] = 1.0;
        Real logDiscount = 0.0;
        for (Size i = 1; i < n; ++i) {
            logDiscount += out[i];
            out[i] = std::exp(logDiscount);
        }
    }

} // namespace scenariogenerator
