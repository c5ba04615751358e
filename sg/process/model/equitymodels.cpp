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

        void checkLayout(const std::string& name, const DatedTimeGrid& grid,
                         const QuantLib::MultiPath& path, Size location, const Array& current,
                         const std::vector<double>& rnd, Size lastFactor) {
            const Size T = grid.size();
            QL_REQUIRE(location < path.assetNumber(), "location("
                                                          << location << ") of model " << name
                                                          << " is beyond the multipath of "
                                                          << path.assetNumber() << " paths");
            QL_REQUIRE(path[location].length() == T && current.size() == T,
                       "model " << name << " is not laid out for a grid of " << T
                                << " points; call set_array first");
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
            if (const auto* c = dynamic_cast<const QuantLib::BlackConstantVol*>(&vol))
                QuantLib::requireNonNegative(c->blackVol(0.0, x0, true),
                                             "volatility of model " + name);
        }

        template <class T>
        void requireLink(const Handle<T>& h, const std::string& what, const std::string& name) {
            QL_REQUIRE(!h.empty(), what << " of model " << name << " is empty");
        }

    } // namespace

    // --- one factor ---

    Equity_1FactorModel::Equity_1FactorModel(const std::string& name, const std::string& model_type)
        : ProcessModel(name, model_type) {}

    void Equity_1FactorModel::set_process(
        const QuantLib::ext::shared_ptr<QuantLib::StochasticProcess1DExt>& process) {
        process1d_ = process;
        process_ = process;
    }

    Real Equity_1FactorModel::value(const QuantLib::MultiPath& path, Size t) const {
        return path_value(path, t);
    }

    void Equity_1FactorModel::evolve_all(const DatedTimeGrid& grid, const std::vector<double>& rnd,
                                         Size, QuantLib::MultiPath& path) const {
        checkLayout(name_, grid, path, location_, current_path_arr_, rnd, random_index_);
        const Size n = grid.size() - 1;
        QuantLib::Path& p = path[location_];
        Real x = process1d_->x0();
        p[0] = current_path_arr_[0] = x;
        const double* z = rnd.data() + random_index_ * n;
        const bool keepDraws = random_arr_.size() == grid.size();
        for (Size i = 0; i < n; ++i) {
            if (keepDraws)
                random_arr_[i + 1] = z[i];
            x = process1d_->evolve(grid[i], x, grid.dt(i), z[i], i + 1);
            p[i + 1] = current_path_arr_[i + 1] = x;
        }
    }

    void Equity_1FactorModel::forward_path(Array& out, const DatedTimeGrid& grid, Real x0,
                                           const QuantLib::YieldTermStructure& riskFree,
                                           const QuantLib::YieldTermStructure& dividend,
                                           QuantLib::Compounding comp, QuantLib::Frequency freq) {
        if (out.empty())
            return;
        out[0] = x0;
        const Size n = std::min(out.size(), grid.size());
        for (Size i = 1; i < n; ++i) {
            const QuantLib::Time t = grid[i];
            const Real fr = riskFree.forwardRate(t, t, comp, freq, true).rate();
            const Real fq = dividend.forwardRate(t, t, comp, freq, true).rate();
            out[i] = out[i - 1] * std::exp((fr - fq) * grid.dt(i - 1));
        }
    }

    // --- two factors ---

    Equity_2FactorModel::Equity_2FactorModel(const std::string& name, const std::string& model_type)
        : ProcessModel(name, model_type) {}

    Real Equity_2FactorModel::value(const QuantLib::MultiPath& path, Size t) const {
        return path_value(path, t);
    }

    std::vector<Array*> Equity_2FactorModel::draw_arrays() const {
        return {&random_arr_, &random_arr2_};
    }

    void Equity_2FactorModel::set_array(const DatedTimeGrid& grid) {
        ProcessModel::set_array(grid);
        random_arr2_ = Array(grid.size(), 0.0);
    }

    void Equity_2FactorModel::evolve_all(const DatedTimeGrid& grid, const std::vector<double>& rnd,
                                         Size, QuantLib::MultiPath& path) const {
        checkLayout(name_, grid, path, location_, current_path_arr_, rnd, random_index_ + 1);
        const Size n = grid.size() - 1;
        QuantLib::Path& p = path[location_];
        Array state = process_->initialValues();
        p[0] = current_path_arr_[0] = value(state, 0, 0.0);
        const double* z1 = rnd.data() + random_index_ * n;
        const double* z2 = z1 + n;
        const bool keepDraws =
            random_arr_.size() == grid.size() && random_arr2_.size() == grid.size();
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
            p[i + 1] = current_path_arr_[i + 1] = value(state, i + 1, grid[i] + dt);
        }
    }

    // --- GBM ---

    GeneralizedBlackScholes_Model::GeneralizedBlackScholes_Model(
        const std::string& name, const std::string& model_type, Real x0,
        const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& dividendTS,
        const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& riskFreeTS,
        const QuantLib::ext::shared_ptr<QuantLib::BlackVolTermStructure>& blackVolTS)
        : Equity_1FactorModel(name, model_type), x0_(x0), riskFreeTS_(riskFreeTS),
          dividendTS_(dividendTS), blackVolTS_(blackVolTS) {
        QL_REQUIRE(riskFreeTS_, "risk-free curve of model " << name << " is null");
        QL_REQUIRE(dividendTS_, "dividend curve of model " << name << " is null");
        QL_REQUIRE(blackVolTS_, "volatility of model " << name << " is null");
        requireSpot(x0, name);
        requireVolatility(*blackVolTS_, x0, name);
        process3_ = QuantLib::ext::make_shared<QuantLib::GeneralizedBlackScholesProcess3>(
            x0, dividendTS_, riskFreeTS_, blackVolTS_,
            QuantLib::ext::make_shared<QuantLib::EulerDiscretization>());
        set_process(process3_);
    }

    void GeneralizedBlackScholes_Model::set_timeGrid(const DatedTimeGrid& grid) const {
        process3_->set_timeGrid(grid);
    }

    void GeneralizedBlackScholes_Model::analytic_value(Array& out, const DatedTimeGrid& grid,
                                                       int) const {
        forward_path(out, grid, x0_, *riskFreeTS_, *dividendTS_, QuantLib::Continuous,
                     QuantLib::NoFrequency);
    }

    // --- Garman-Kohlhagen ---

    GarmanKohlagen_Model::GarmanKohlagen_Model(
        const std::string& name, const std::string& model_type, const Handle<QuantLib::Quote>& s0,
        const Handle<QuantLib::YieldTermStructure>& foreignTS,
        const Handle<QuantLib::YieldTermStructure>& domesticTS,
        const Handle<QuantLib::BlackVolTermStructure>& blackVolTS)
        : Equity_1FactorModel(name, model_type), s0_(s0), domesticTS_(domesticTS),
          foreignTS_(foreignTS), blackVolTS_(blackVolTS) {
        if (!s0_.empty())
            requireSpot(s0_->value(), name);
        if (!blackVolTS_.empty() && !s0_.empty())
            requireVolatility(**blackVolTS_, s0_->value(), name);
        process2_ = QuantLib::ext::make_shared<QuantLib::GeneralizedBlackScholesProcess2>(
            s0_, foreignTS_, domesticTS_, blackVolTS_,
            QuantLib::ext::make_shared<QuantLib::EulerDiscretization>());
        set_process(process2_);
    }

    void GarmanKohlagen_Model::set_timeGrid(const DatedTimeGrid& grid) const {
        requireLink(domesticTS_, "domestic curve", name_);
        requireLink(foreignTS_, "foreign curve", name_);
        requireLink(blackVolTS_, "volatility", name_);
        requireLink(s0_, "spot quote", name_);
        requireSpot(s0_->value(), name_);
        requireVolatility(**blackVolTS_, s0_->value(), name_);
        process2_->set_timeGrid(grid);
    }

    void GarmanKohlagen_Model::analytic_value(Array& out, const DatedTimeGrid& grid, int) const {
        forward_path(out, grid, s0_->value(), **domesticTS_, **foreignTS_, QuantLib::Compounded,
                     QuantLib::Annual);
    }

    // --- Heston ---

    Heston_Model::Heston_Model(const std::string& name, const std::string& model_type,
                               const Handle<QuantLib::Quote>& s0,
                               const Handle<QuantLib::YieldTermStructure>& riskFreeTS,
                               const Handle<QuantLib::YieldTermStructure>& dividendTS, Real v0,
                               Real kappa, Real theta, Real sigma, Real rho)
        : Equity_2FactorModel(name, model_type), s0_(s0), riskFreeTS_(riskFreeTS),
          dividendTS_(dividendTS), v0_(v0), kappa_(kappa), theta_(theta), sigma_(sigma), rho_(rho) {
        if (!s0_.empty())
            requireSpot(s0_->value(), name);
        // Outside these ranges the variance scheme yields NaN paths, not an error.
        QuantLib::requirePositive(v0, "v0 of model " + name);
        QuantLib::requirePositive(kappa, "volRevertingSpeed (kappa) of model " + name);
        QuantLib::requirePositive(theta, "longTermVol (theta) of model " + name);
        QuantLib::requirePositive(sigma, "volOfVol (sigma) of model " + name);
        QuantLib::requireFinite(rho, "rho of model " + name);
        QL_REQUIRE(rho >= -1.0 && rho <= 1.0,
                   "rho of model " << name << " is " << rho << "; it must lie in [-1, 1]");
        heston_ = QuantLib::ext::make_shared<QuantLib::HestonProcessExt>(
            riskFreeTS_, dividendTS_, s0_, v0, kappa, theta, sigma, rho,
            QuantLib::HestonProcess::QuadraticExponentialMartingale);
        process_ = heston_;
    }

    void Heston_Model::set_timeGrid(const DatedTimeGrid& grid) const {
        requireLink(riskFreeTS_, "risk-free curve", name_);
        requireLink(dividendTS_, "dividend curve", name_);
        requireLink(s0_, "spot quote", name_);
        requireSpot(s0_->value(), name_);
        heston_->set_timeGrid(grid);
    }

    void Heston_Model::analytic_value(Array& out, const DatedTimeGrid& grid, int) const {
        if (out.empty())
            return;
        out[0] = s0_->value();
        const Size n = std::min(out.size(), grid.size());
        for (Size i = 1; i < n; ++i) {
            const QuantLib::Time t = grid[i];
            const Real fr =
                riskFreeTS_->forwardRate(t, t, QuantLib::Compounded, QuantLib::Annual, true).rate();
            const Real fq =
                dividendTS_->forwardRate(t, t, QuantLib::Compounded, QuantLib::Annual, true).rate();
            out[i] = out[i - 1] * std::exp((fr - fq) * grid.dt(i - 1));
        }
    }

    Array Heston_Model::evolve_step(QuantLib::Time t0, const Array& x0, QuantLib::Time dt,
                                    const Array& dw, Size index) const {
        return heston_->evolve(t0, x0, dt, dw, index);
    }

    struct GBMConst_Model::FlatInputs {
        QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure> riskFree, dividend;
        QuantLib::ext::shared_ptr<QuantLib::BlackVolTermStructure> volatility;
    };

    GBMConst_Model::FlatInputs GBMConst_Model::flat_inputs(Real rf, Real div, Real vol) {
        QuantLib::requireFinite(rf, "rf");
        QuantLib::requireFinite(div, "div");
        QuantLib::requireNonNegative(vol, "vol");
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

    GBMConst_Model::GBMConst_Model(const std::string& name, Real x0, Real rf, Real div, Real vol)
        : GBMConst_Model(name, x0, rf, div, vol, flat_inputs(rf, div, vol)) {}

    GBMConst_Model::GBMConst_Model(const std::string& name, Real x0, Real rf, Real div, Real vol,
                                   const FlatInputs& in)
        : GeneralizedBlackScholes_Model(name, "GBMCONST", x0, in.dividend, in.riskFree,
                                        in.volatility),
          rf_(rf), div_(div), vol_(vol) {}

} // namespace scenariogenerator
