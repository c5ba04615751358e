#include <sg/process/model/g2ext_model.hpp>

#include <algorithm>
#include <cmath>
#include <ql/errors.hpp>

using QuantLib::Array;
using QuantLib::DatedTimeGrid;
using QuantLib::Real;
using QuantLib::Size;
using QuantLib::Time;

// Rate operations of the G2 model. A bond at grid point i is priced from the factors (x, y)
// of the current simulation, kept by the model: the short-rate path alone does not determine
// them.

namespace scenariogenerator {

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

    Real G2Ext_Model::bond(const PreCalc& c, Size i) const {
        return (*c.A_t_T)[i] *
               std::exp(-(*c.B_t_T_x)[i] * x_path_arr_[i] - (*c.B_t_T_y)[i] * y_path_arr_[i]);
    }

    PreCalculatedValues_IRModel
    G2Ext_Model::preCalculatedValues_spot_calc(const DatedTimeGrid& grid, Real T) const {
        return bond_coefficients(grid, [T](Size, Time t) { return t + T; });
    }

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
        return swap_coefficients(accruals, paymentTimes, finalTime, [&](Time tenor) {
            return bond_coefficients(grid, [tenor](Size, Time t) { return t + tenor; });
        });
    }

    void G2Ext_Model::swap_calc(const DatedTimeGrid& grid, const Array&, Array& out,
                                const Array& fixings, const QuantLib::Period&,
                                const QuantLib::Period&, const std::vector<Real>& accruals,
                                const std::vector<Real>&, Real, const QuantLib::Calendar&,
                                const QuantLib::DayCounter&, const std::vector<PreCalc>& c) const {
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

    std::vector<PreCalculatedValues_IRModel>
    G2Ext_Model::preCalculatedValues_discountFactor_calc(const DatedTimeGrid& grid) const {
        const Real a = this->a(), s = sigma(), b = this->b(), e = eta(), rho = this->rho();
        const QuantLib::Handle<QuantLib::YieldTermStructure>& h = termStructure();
        const Size n = grid.size();
        PreCalc start(n, 2), end(n, 2);
        for (Size i = 0; i + 1 < n; ++i) {
            const Time t0 = grid[i], dt = grid.dt(i), t1 = t0 + dt;
            // integral of e^(-k u) over the step, stable as k h -> 0
            const auto E = [dt](Real k) {
                return std::fabs(k * dt) < 1e-12 ? dt : -std::expm1(-k * dt) / k;
            };
            const Real Ea = E(a), Eb = E(b), E2a = E(2.0 * a), E2b = E(2.0 * b), Eab = E(a + b);
            // covariance of the end states
            const Real sxx = s * s * E2a, syy = e * e * E2b, sxy = rho * s * e * Eab;
            // covariance of the integral of x + y with each end state
            const Real cx = s * s / a * (Ea - E2a) + rho * s * e / b * (Ea - Eab);
            const Real cy = e * e / b * (Eb - E2b) + rho * s * e / a * (Eb - Eab);
            // variance of the integral of x + y
            const Real vi = s * s / (a * a) * (dt - 2.0 * Ea + E2a) +
                            e * e / (b * b) * (dt - 2.0 * Eb + E2b) +
                            2.0 * rho * s * e / (a * b) * (dt - Ea - Eb + Eab);
            const Real det = sxx * syy - sxy * sxy;
            QL_REQUIRE(det > 0.0, "model " << name_ << ": the end states of the step from t=" << t0
                                           << " are degenerate (rho=" << rho << ")");
            const Real wx = (syy * cx - sxy * cy) / det, wy = (sxx * cy - sxy * cx) / det;
            const Real variance = std::max(vi - wx * cx - wy * cy, 0.0);
            // integral of phi: ln(P(t0) / P(t1)) + 1/2 (V(0, t1) - V(0, t0))
            const Real fitted = std::log(h->discount(t0, true) / h->discount(t1, true)) +
                                0.5 * (V(0.0, t1) - V(0.0, t0));
            (*start.discount_t_T)[i] = -fitted + 0.5 * variance;
            (*start.B_t_T_x)[i] = Ea - wx * std::exp(-a * dt);
            (*start.B_t_T_y)[i] = Eb - wy * std::exp(-b * dt);
            (*end.B_t_T_x)[i] = wx;
            (*end.B_t_T_y)[i] = wy;
        }
        return {start, end};
    }

    void G2Ext_Model::discountFactor_calc(const DatedTimeGrid& grid, const Array&, Array& out,
                                          const std::vector<PreCalc>& c) const {
        QL_REQUIRE(c.size() == 2,
                   "discount factor coefficients(" << c.size() << ") must be two records");
        const Size n = rate_points(grid, x_path_arr_, out, "factor path");
        if (n == 0)
            return;
        QL_REQUIRE(c[0].size() + 1 >= n,
                   "discount factor coefficients cover " << c[0].size() << " points, not " << n);
        const double* lnK = c[0].discount_t_T->data();
        const double *x0 = c[0].B_t_T_x->data(), *y0 = c[0].B_t_T_y->data();
        const double *x1 = c[1].B_t_T_x->data(), *y1 = c[1].B_t_T_y->data();
        const Real *xs = x_path_arr_.begin(), *ys = y_path_arr_.begin();
        for (Size i = 0; i + 1 < n; ++i)
            out[i + 1] =
                lnK[i] - x0[i] * xs[i] - y0[i] * ys[i] - x1[i] * xs[i + 1] - y1[i] * ys[i + 1];
        out[0] = 1.0;
        Real logDiscount = 0.0;
        for (Size i = 1; i < n; ++i) {
            logDiscount += out[i];
            out[i] = std::exp(logDiscount);
        }
    }

} // namespace scenariogenerator
