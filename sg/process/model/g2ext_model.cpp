/*
 * Implements the extended two-factor Gaussian model: closed-form bond prices and bond options from
 * the curve plus a fitting function phi, and a simulator of the short rate x + y + phi. The five
 * arguments a, sigma, b, eta and rho live in the calibrated model's argument slots. The fitting
 * parameter and the G2ExtProcess both read them, and generateArguments rebuilds the process after
 * each change. set_timeGrid must run before evolve_all, because evolve_all steps the factors with
 * the per-step decays, standard deviations and phi values that it caches. evolve_all and
 * momentmatching then leave the factor paths that the rate operations read.
 */
#include <sg/process/model/g2ext_model.hpp>

#include <cmath>
#include <ql/errors.hpp>
#include <ql/math/optimization/constraint.hpp>
#include <ql/pricingengines/blackformula.hpp>
#include <ql/shared_ptr.hpp>
#include <qle/utilities/inputchecks.hpp>
#include <sg/process/model/modelnames.hpp>
#include <string>

namespace scenariogenerator {

    // ------------------------------------------------------------------ fitting

    class G2Ext_Model::FittingParameter::Impl : public QuantLib::Parameter::Impl {
      public:
        // references: the fitting follows the model's arguments through a calibration
        Impl(QuantLib::Handle<QuantLib::YieldTermStructure> termStructure,
             const QuantLib::Parameter& a, const QuantLib::Parameter& sigma,
             const QuantLib::Parameter& b, const QuantLib::Parameter& eta,
             const QuantLib::Parameter& rho)
            : termStructure_(std::move(termStructure)), a_(a), sigma_(sigma), b_(b), eta_(eta),
              rho_(rho) {}
        // Returns phi(t) = f(0, t) + 0.5 (sigma B(a, t))^2 + 0.5 (eta B(b, t))^2 + rho sigma eta
        // B(a, t) B(b, t), with B(k, t) = (1 - e^(-k t)) / k and f the instantaneous continuous
        // forward. The parameter array is ignored because every value is read from the referenced
        // parameters. a and b must be non-zero, since both terms divide by them.
        Real value(const Array&, Time t) const override {
            const Real forward =
                termStructure_->forwardRate(t, t, QuantLib::Continuous, QuantLib::NoFrequency)
                    .rate();
            const Real a = a_(t), b = b_(t);
            // With sigma = 0.01, a = 0.1 and t = 1, temp1 = 0.01 * 0.09516 / 0.1 = 0.009516, which
            // adds 0.5 * 0.009516^2 ≈ 4.5e-5 to the forward.
            const Real temp1 = sigma_(t) * (1.0 - std::exp(-a * t)) / a;
            const Real temp2 = eta_(t) * (1.0 - std::exp(-b * t)) / b;
            return 0.5 * temp1 * temp1 + 0.5 * temp2 * temp2 + rho_(t) * temp1 * temp2 + forward;
        }

      private:
        QuantLib::Handle<QuantLib::YieldTermStructure> termStructure_;
        // These are references into the model's argument slots, so the model must outlive this
        // parameter, and a calibration that replaces the values is seen at the next call of value.
        const QuantLib::Parameter& a_;
        const QuantLib::Parameter& sigma_;
        const QuantLib::Parameter& b_;
        const QuantLib::Parameter& eta_;
        const QuantLib::Parameter& rho_;
    };

    // Wraps the Impl in a term-structure fitting parameter, so the model stores phi as an ordinary
    // Parameter and reads it as phi_(t).
    G2Ext_Model::FittingParameter::FittingParameter(
        const QuantLib::Handle<QuantLib::YieldTermStructure>& termStructure,
        const QuantLib::Parameter& a, const QuantLib::Parameter& sigma,
        const QuantLib::Parameter& b, const QuantLib::Parameter& eta,
        const QuantLib::Parameter& rho)
        : QuantLib::TermStructureFittingParameter(
              QuantLib::ext::make_shared<Impl>(termStructure, a, sigma, b, eta, rho)) {}

    // ------------------------------------------------------------------ model

    namespace {
        /*! rho strictly inside (-1, 1): at +-1 the factors are one and the swaption's
            conditional law of y degenerates, so a fit must not reach the bounds */
        class OpenCorrelationConstraint : public QuantLib::Constraint {
            class Impl : public QuantLib::Constraint::Impl {
              public:
                explicit Impl(Size index) : index_(index) {}
                // Passes any array too short to reach index_, so the constraint acts only where
                // the flattened parameter array has that position; otherwise the value must lie
                // strictly between -1 and 1, so the bounds themselves are rejected.
                bool test(const Array& params) const override {
                    return params.size() <= index_ ||
                           (params[index_] > -1.0 && params[index_] < 1.0);
                }
                // Leaves every other position free at QL_MAX_REAL and caps position index_ at 1;
                // lowerBound mirrors this at -1.
                Array upperBound(const Array& params) const override {
                    Array bound(params.size(), QL_MAX_REAL);
                    if (params.size() > index_)
                        bound[index_] = 1.0;
                    return bound;
                }
                Array lowerBound(const Array& params) const override {
                    Array bound(params.size(), -QL_MAX_REAL);
                    if (params.size() > index_)
                        bound[index_] = -1.0;
                    return bound;
                }

              private:
                Size index_;
            };

          public:
            // index is a position in the calibrated model's flattened parameter array; the model
            // passes 4 because its five constant parameters hold one value each, in the order a,
            // sigma, b, eta, rho.
            explicit OpenCorrelationConstraint(Size index)
                : QuantLib::Constraint(QuantLib::ext::make_shared<Impl>(index)) {}
        };
    } // namespace

    // TwoFactorAffineModel(5) creates the five arguments before the reference members bind to
    // slots 0 to 4, so the assignments below write into the calibrated model's own arguments.
    G2Ext_Model::G2Ext_Model(const std::string& name, const std::string& model_type,
                             const QuantLib::Handle<QuantLib::YieldTermStructure>& fittingCurve,
                             Real a, Real sigma, Real b, Real eta, Real rho,
                             std::vector<QuantLib::Date> dates)
        : IR_2FactorModel(name, model_type), QuantLib::TwoFactorAffineModel(5),
          QuantLib::TermStructureConsistentModel(fittingCurve), a_(arguments_[0]),
          sigma_(arguments_[1]), b_(arguments_[2]), eta_(arguments_[3]), rho_(arguments_[4]),
          dates_(std::move(dates)) {
        // the constraints below let inf through: every path would be inf or NaN
        QuantLib::requireFinite(a, "alpha1 of model " + name);
        QuantLib::requireFinite(sigma, "sigma1 of model " + name);
        QuantLib::requireFinite(b, "alpha2 of model " + name);
        QuantLib::requireFinite(eta, "sigma2 of model " + name);
        QL_REQUIRE(rho >= -1.0 && rho <= 1.0,
                   "correlation(" << rho << ") of model " << name << " must be in [-1, 1]");
        // QuantLib's ConstantParameter rejects a value that fails its constraint, so a
        // non-positive a, sigma, b or eta throws here; the closed forms divide by a and b.
        a_ = QuantLib::ConstantParameter(a, QuantLib::PositiveConstraint());
        sigma_ = QuantLib::ConstantParameter(sigma, QuantLib::PositiveConstraint());
        b_ = QuantLib::ConstantParameter(b, QuantLib::PositiveConstraint());
        eta_ = QuantLib::ConstantParameter(eta, QuantLib::PositiveConstraint());
        // a model may be built at rho = +-1; a calibration keeps rho strictly inside
        rho_ = QuantLib::ConstantParameter(rho, QuantLib::BoundaryConstraint(-1.0, 1.0));
        // Combines the existing parameter constraint with the open bound on position 4 (rho), so
        // an optimiser must satisfy both, and a trial point exactly at -1 or 1 fails the test.
        constraint_ = QuantLib::ext::make_shared<QuantLib::CompositeConstraint>(
            *constraint_, OpenCorrelationConstraint(4));
        // Built after the five assignments, since it binds references to these parameters.
        phi_ = FittingParameter(fittingCurve, a_, sigma_, b_, eta_, rho_);
        // g2_process_ keeps the concrete type for a(t), b(t) and stdDeviation in set_timeGrid;
        // process_ holds the same object for the base class.
        g2_process_ = make_process();
        process_ = g2_process_;
    }

    // rho is passed as the current number rho(), not as a parameter, so a new rho reaches the
    // process only through a rebuild here.
    QuantLib::ext::shared_ptr<QuantLib::G2ExtProcess> G2Ext_Model::make_process() const {
        return QuantLib::ext::make_shared<QuantLib::G2ExtProcess>(termStructure(), a_, sigma_, b_,
                                                                  eta_, rho());
    }

    // set_timeGrid reads g2_process_, so coefficients cached before a calibration keep the old
    // parameters until set_timeGrid runs again.
    void G2Ext_Model::generateArguments() {
        // a calibration changes the arguments only: the process follows them
        g2_process_ = make_process();
        process_ = g2_process_;
    }

    // Example: k = 0.1 and tau = 1 give (1 - 0.904837) / 0.1 = 0.9516; k must be non-zero.
    Real G2Ext_Model::B(Real k, Time tau) const { return (1.0 - std::exp(-k * tau)) / k; }

    // Uses the parameters at t only, and they are constant, so the value depends on tau = T - t
    // alone. The three terms are the variances of the x and y integrals and twice their
    // covariance.
    Real G2Ext_Model::V(Time t, Time T) const {
        const Real a = a_(t), s = sigma_(t), b = b_(t), e = eta_(t);
        const Time tau = T - t;
        const Real expat = std::exp(-a * tau), expbt = std::exp(-b * tau);
        const Real cx = s / a, cy = e / b;
        const Real valuex = cx * cx * (tau + (2.0 * expat - 0.5 * expat * expat - 1.5) / a);
        const Real valuey = cy * cy * (tau + (2.0 * expbt - 0.5 * expbt * expbt - 1.5) / b);
        const Real value =
            2.0 * rho() * cx * cy *
            (tau + (expat - 1.0) / a + (expbt - 1.0) / b - (expat * expbt - 1.0) / (a + b));
        return valuex + valuey + value;
    }

    // P(0, T) / P(0, t) times the convexity factor exp(0.5 (V(t, T) - V(0, T) + V(0, t))), the
    // standard G2++ A that lets the model reprice the initial curve. Extrapolation is off here, so
    // a time past the curve's last time throws, unlike in phi_integral.
    Real G2Ext_Model::A(Time t, Time T) const {
        const QuantLib::Handle<QuantLib::YieldTermStructure>& h = termStructure();
        return h->discount(T, false) / h->discount(t, false) *
               std::exp(0.5 * (V(t, T) - V(0.0, T) + V(0.0, t)));
    }

    Real G2Ext_Model::phi(Time t) const { return phi_(t); }

    // The standard deviation of ln P(T0, T1) at T0 (here t and s): the variances of x and y at t,
    // each scaled by (1 - e^(-k (s - t))), plus their covariance term.
    Real G2Ext_Model::sigmaP(Time t, Time s) const {
        const Real a = a_(t), sg = sigma_(t), b = b_(t), e = eta_(t);
        const Real temp = 1.0 - std::exp(-(a + b) * t);
        const Real temp1 = 1.0 - std::exp(-a * (s - t));
        const Real temp2 = 1.0 - std::exp(-b * (s - t));
        const Real value =
            0.5 * sg * sg * temp1 * temp1 * (1.0 - std::exp(-2.0 * a * t)) / (a * a * a) +
            0.5 * e * e * temp2 * temp2 * (1.0 - std::exp(-2.0 * b * t)) / (b * b * b) +
            2.0 * rho() * sg * e / (a * b * (a + b)) * temp1 * temp2 * temp;
        return std::sqrt(value);
    }

    Real G2Ext_Model::discountBond(Time t, Time T, Real x, Real y) const {
        return A(t, T) * std::exp(-B(a_(t), T - t) * x - B(b_(t), T - t) * y);
    }

    QuantLib::DiscountFactor G2Ext_Model::discount(Time t) const {
        return termStructure()->discount(t);
    }

    // Applies Black to discounted prices: forward P(0, bondMaturity) against strike P(0, maturity)
    // * strike, with discount 1 and volatility sigmaP. This equals P(0, maturity) times Black on
    // the forward bond price. For example, P(0, 1) = 0.97, P(0, 2) = 0.94 and strike 0.96 give f =
    // 0.94 and k = 0.9312.
    Real G2Ext_Model::discountBondOption(QuantLib::Option::Type type, Real strike, Time maturity,
                                         Time bondMaturity) const {
        const Real v = sigmaP(maturity, bondMaturity);
        const Real f = termStructure()->discount(bondMaturity);
        const Real k = termStructure()->discount(maturity) * strike;
        return QuantLib::blackFormula(type, k, f, v, 1.0, 0.0);
    }

    QuantLib::ext::shared_ptr<QuantLib::TwoFactorModel::ShortRateDynamics>
    G2Ext_Model::dynamics() const {
        QL_FAIL("not implemented");
    }

    Real G2Ext_Model::rate(Time) const { QL_FAIL("not implemeted"); }
    Real G2Ext_Model::modelCapPrice() const { QL_FAIL("not implemeted"); }
    Real G2Ext_Model::modelSwaptionPrice() const { QL_FAIL("not implemeted"); }

    // Returns the handle's current link, so relinking the handle later does not change the
    // returned pointer.
    QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure> G2Ext_Model::model_yieldcurve() const {
        return termStructure().currentLink();
    }

    // Caches, for each step i, phi(t_i), the decays e^(-a dt) and e^(-b dt), and the
    // lower-triangular standard-deviation loadings of (x, y) over dt. Index n holds only phi(t_n),
    // and the other arrays stay 0 there. A one-point grid sets only phi(t_0), and an empty grid
    // leaves every array empty.
    void G2Ext_Model::set_timeGrid(const DatedTimeGrid& grid) const {
        const Size n = grid.size() > 0 ? grid.size() - 1 : 0;
        for (std::vector<Real>* v : {&phiGrid_, &decayX_, &decayY_, &stdXX_, &stdYX_, &stdYY_})
            v->assign(grid.size(), 0.0);
        // The conditional standard deviation of the Gaussian factors does not depend on the start
        // state, so it is taken at (0, 0).
        const Array origin(2, 0.0);
        for (Size i = 0; i < n; ++i) {
            const Time t = grid[i], dt = grid.dt(i);
            phiGrid_[i] = phi(t);
            decayX_[i] = std::exp(-g2_process_->a(t) * dt);
            decayY_[i] = std::exp(-g2_process_->b(t) * dt);
            const QuantLib::Matrix s = g2_process_->stdDeviation(t, origin, dt);
            stdXX_[i] = s[0][0];
            stdYX_[i] = s[1][0];
            stdYY_[i] = s[1][1];
        }
        if (grid.size() > 0)
            phiGrid_[n] = phi(grid[n]);
    }

    // x and y start at 0, so out[0] = phi(t_0). Each step applies the exact transition x' = e^(-a
    // dt) x + s_xx z1 and y' = e^(-b dt) y + s_yx z1 + s_yy z2, so y picks up the correlation
    // through z1.
    void G2Ext_Model::evolve_all(const DatedTimeGrid& grid, const std::vector<double>& rnd, Size,
                                 QuantLib::MultiPath& multipath) const {
        check_evolve(grid, phiGrid_.size(), rnd);
        if (integrals_) {
            evolve_integrals(grid, rnd, &multipath[location_][0]);
            return;
        }
        const Size n = grid.size() - 1;
        Real* out = &multipath[location_][0];
        Real *xs = x_path_arr_.begin(), *ys = y_path_arr_.begin();
        Real *z1s = random_arr_.begin(), *z2s = random_arr2_.begin();
        // This model reads n normals per factor from the block that starts at random_index_ * n:
        // with n = 10 and random_index_ = 2, z1 is rnd[20..29] and z2 is rnd[30..39].
        const double* z1 = rnd.data() + random_index_ * n;
        const double* z2 = z1 + n;
        const Real *phi = phiGrid_.data(), *dx = decayX_.data(), *dy = decayY_.data();
        const Real *sxx = stdXX_.data(), *syx = stdYX_.data(), *syy = stdYY_.data();
        Real x = 0.0, y = 0.0;
        out[0] = phi[0];
        xs[0] = ys[0] = 0.0;
        for (Size i = 0; i < n; ++i) {
            x = dx[i] * x + sxx[i] * z1[i];
            y = dy[i] * y + syx[i] * z1[i] + syy[i] * z2[i];
            // Factors and normals are stored at the end index of each step, and slot 0 of the
            // normals is not written; the rate operations read them from here.
            xs[i + 1] = x;
            ys[i + 1] = y;
            z1s[i + 1] = z1[i];
            z2s[i + 1] = z2[i];
            out[i + 1] = x + phi[i + 1] + y;
        }
        // current_path_arr_ keeps the short rate, which momentmatching later rebuilds in place.
        std::copy(out, out + grid.size(), current_path_arr_.begin());
    }

    // arr holds three records of n points: the short rate, then x, then y. With n = 3, x is
    // arr[3..5] and y is arr[6..8]. Each factor is shifted by its average path and written back to
    // arr and to the model's factor arrays, and r is rebuilt as x + phi + y.
    void G2Ext_Model::momentmatching(Array& arr) const {
        const Size n = current_path_arr_.size();
        QL_REQUIRE(arr.size() == 3 * n && phiGrid_.size() == n,
                   "factor record size(" << arr.size() << ") of model " << name_
                                         << " must be three times the grid size(" << n << ")");
        for (Size i = 0; i < n; ++i) {
            const Real x = arr[n + i] - x_aver_path_arr_[i];
            const Real y = arr[2 * n + i] - y_aver_path_arr_[i];
            arr[n + i] = x_path_arr_[i] = x;
            arr[2 * n + i] = y_path_arr_[i] = y;
            arr[i] = current_path_arr_[i] = x + phiGrid_[i] + y;
        }
    }

    // Writes only as many points as both the grid and out hold.
    void G2Ext_Model::analytic_value(Array& out, const DatedTimeGrid& grid, int) const {
        for (Size i = 0; i < grid.size() && i < out.size(); ++i)
            out[i] = phi(grid[i]);
    }

    // state[0] and state[1] are x and y, so state must hold at least two values.
    Real G2Ext_Model::value(const Array& state, Size, Time time) const {
        return phi(time) + state[0] + state[1];
    }

    Real G2Ext_Model::value(const QuantLib::MultiPath& path, Size t) const {
        return path_value(path, t);
    }

    // Passes the fitted curve, sampled on the grid, to the shared term-structure printer.
    std::vector<DebugPrintInfo> G2Ext_Model::debug_value_print(const DatedTimeGrid& grid) const {
        QuantLib::PrecalculatedCurve curve(termStructure());
        curve.set_timeGrid(grid);
        return debug_value_print_termstructure(grid, curve);
    }

} // namespace scenariogenerator
