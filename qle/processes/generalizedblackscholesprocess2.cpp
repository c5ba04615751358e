/*
 * Steps the price of a Black-Scholes process on a simulation grid, with the volatility taken from
 * a Black surface or from a local volatility. set_timeGrid copies both curves' discrete forwards
 * onto the grid. When the volatility depends on time only, it also stores each step's start,
 * length and exponent terms, so evolve runs on stored numbers. In every other case evolve computes
 * sigma and the drift per path and records them for the debug accessors. set_timeGrid, and
 * set_mutable_value_preset if diagnostics are wanted, must run before the indexed evolve calls of
 * a generation.
 */
#include <cmath>
#include <ql/errors.hpp>
#include <ql/termstructures/volatility/equityfx/blackconstantvol.hpp>
#include <ql/termstructures/volatility/equityfx/blackvariancecurve.hpp>
#include <ql/termstructures/volatility/equityfx/localconstantvol.hpp>
#include <ql/termstructures/volatility/equityfx/localvolcurve.hpp>
#include <qle/processes/generalizedblackscholesprocess2.hpp>

namespace QuantLib {

    BlackScholesGridProcess::BlackScholesGridProcess(const Handle<YieldTermStructure>& dividendTS,
                                                     const Handle<YieldTermStructure>& riskFreeTS,
                                                     ext::shared_ptr<discretization> d)
        : StochasticProcess1DExt(std::move(d)), riskFreeGrid_(riskFreeTS),
          dividendGrid_(dividendTS) {}

    // The method is const but rewrites the mutable grid state. The tables are cleared first, so a
    // price-dependent volatility or an empty grid leaves them empty; then the size check in evolve
    // fails and every step takes the per-path branch.
    void BlackScholesGridProcess::set_timeGrid(const TimeGrid& grid) const {
        riskFreeGrid_.set_timeGrid(grid);
        dividendGrid_.set_timeGrid(grid);
        stepStart_.clear();
        stepLength_.clear();
        stepMuDt_.clear();
        stepSigmaSqrtDt_.clear();
        if (!volatilityIndependentOfPrice() || grid.empty())
            return;
        // exactly the terms a step computes, once per generation instead of once per path
        const Size n = grid.size();
        // Entry i belongs to the step from point i - 1 to point i. Entry 0 stays zero, and its
        // zero length makes the debug accessors fall back to the stored arrays.
        stepStart_.assign(n, 0.0);
        stepLength_.assign(n, 0.0);
        stepMuDt_.assign(n, 0.0);
        stepSigmaSqrtDt_.assign(n, 0.0);
        // The start price only fills the strike argument, which the time-only volatilities
        // accepted here do not use.
        const Real x = x0();
        for (Size i = 1; i < n; ++i) {
            const Time t0 = grid[i - 1], dt = grid.dt(i - 1);
            const Real sigma = stepVolatility(t0, dt, x);
            // The forward at index i is the one for the step ending at point i, matching the
            // step_index_ that evolve reads. On the grid {0, 0.5, 1}, i = 1 uses t0 = 0, dt = 0.5.
            const Real mu = (riskFreeGrid_.step_forwards()[i] - dividendGrid_.step_forwards()[i]) -
                            0.5 * sigma * sigma;
            stepStart_[i] = t0;
            stepLength_[i] = dt;
            stepMuDt_[i] = mu * dt;
            // Example: r - q = 0.03, sigma = 0.2, dt = 0.25 gives mu = 0.03 - 0.02 = 0.01,
            // stepMuDt_ = 0.0025 and stepSigmaSqrtDt_ = 0.2 * 0.5 = 0.1.
            stepSigmaSqrtDt_[i] = sigma * std::sqrt(dt);
        }
    }

    void BlackScholesGridProcess::set_mutable_value_preset(const TimeGrid& grid) {
        GridProcessExt::set_mutable_value_preset(grid);
        // Without this sizing, the per-path branch of evolve records no drift or sigma, because it
        // checks these sizes.
        stepDrift_ = Array(grid.size(), 0.0);
        stepSigma_ = Array(grid.size(), 0.0);
    }

    // steps on precomputed terms store nothing; their drift and sigma are read back
    Real BlackScholesGridProcess::debug_drift(Size, Size t) const {
        // Recovers mu from the stored product. For example, 0.0025 / 0.25 = 0.01.
        if (t < stepMuDt_.size() && stepLength_[t] > 0.0)
            return stepMuDt_[t] / stepLength_[t];
        return t < stepDrift_.size() ? stepDrift_[t] : 0.0;
    }

    Real BlackScholesGridProcess::debug_sigma(Size, Size t) const {
        if (t < stepSigmaSqrtDt_.size() && stepLength_[t] > 0.0)
            return stepSigmaSqrtDt_[t] / std::sqrt(stepLength_[t]);
        return t < stepSigma_.size() ? stepSigma_[t] : 0.0;
    }

    // While grid forwards cover the step index, t is ignored and the index alone picks the
    // forward.
    Real BlackScholesGridProcess::forwardDifference(Time t) const {
        const std::vector<Real>& fr = riskFreeGrid_.step_forwards();
        const std::vector<Real>& fq = dividendGrid_.step_forwards();
        if (step_index_ < fr.size() && step_index_ < fq.size())
            return fr[step_index_] - fq[step_index_];
        // outside a generation (no grid set yet): the curves' own instantaneous forwards
        return riskFreeGrid_.curve()->forwardRate(t, t, Continuous, NoFrequency, true).rate() -
               dividendGrid_.curve()->forwardRate(t, t, Continuous, NoFrequency, true).rate();
    }

    // Returns the drift of ln x, which matches the exponential in apply. It uses diffusion at t,
    // not stepVolatility.
    Real BlackScholesGridProcess::drift(Time t, Real x) const {
        const Real sigma = diffusion(t, x);
        return forwardDifference(t) - 0.5 * sigma * sigma;
    }

    Real BlackScholesGridProcess::expectation(Time, Real, Time) const {
        QL_FAIL("not implemented");
    }

    Real BlackScholesGridProcess::evolve(Time t0, Real x0, Time dt, Real dw) const {
        const Size i = step_index_;
        // The stored terms are used only when t0 and dt equal the grid's values exactly. A step
        // with other times at the same index is recomputed.
        if (i < stepMuDt_.size() && t0 == stepStart_[i] && dt == stepLength_[i]) {
            store_random(0, i, dw);
            // Example: x0 = 100, dw = 0 and an exponent of 0.0025 give 100 * e^0.0025, about
            // 100.25.
            return apply(x0, stepMuDt_[i] + stepSigmaSqrtDt_[i] * dw);
        }
        // The volatility is read at the path's current price, so a local volatility follows the
        // path.
        const Real sigma = stepVolatility(t0, dt, x0);
        const Real mu = forwardDifference(t0) - 0.5 * sigma * sigma;
        // Values are recorded only after set_mutable_value_preset has sized the arrays.
        if (step_index_ < stepDrift_.size()) {
            stepDrift_[step_index_] = mu;
            stepSigma_[step_index_] = sigma;
            store_random(0, step_index_, dw);
        }
        return apply(x0, mu * dt + sigma * std::sqrt(dt) * dw);
    }

    // dx is a log-return, so a positive x0 stays positive.
    Real BlackScholesGridProcess::apply(Real x0, Real dx) const { return x0 * std::exp(dx); }

    GeneralizedBlackScholesProcess3::GeneralizedBlackScholesProcess3(
        Real x0, ext::shared_ptr<YieldTermStructure> dividendTS,
        ext::shared_ptr<YieldTermStructure> riskFreeTS,
        ext::shared_ptr<BlackVolTermStructure> blackVolTS, const ext::shared_ptr<discretization>& d)
        : BlackScholesGridProcess(Handle<YieldTermStructure>(dividendTS),
                                  Handle<YieldTermStructure>(riskFreeTS), d),
          x0_(x0), dividendYield_(std::move(dividendTS)), riskFreeRate_(std::move(riskFreeTS)),
          blackVolatility_(std::move(blackVolTS)) {
        QL_REQUIRE(dividendYield_, "dividend curve of the Black-Scholes process is null");
        QL_REQUIRE(riskFreeRate_, "risk-free curve of the Black-Scholes process is null");
        QL_REQUIRE(blackVolatility_, "volatility of the Black-Scholes process is null");
        registerWith(dividendYield_);
        registerWith(riskFreeRate_);
        registerWith(blackVolatility_);
    }

    bool GeneralizedBlackScholesProcess3::volatilityIndependentOfPrice() const {
        // Only these two surface types count as price-free. Any other Black surface takes the
        // per-path branch, even if it is flat in strike.
        return ext::dynamic_pointer_cast<BlackConstantVol>(blackVolatility_) ||
               ext::dynamic_pointer_cast<BlackVarianceCurve>(blackVolatility_);
    }

    Real GeneralizedBlackScholesProcess3::diffusion(Time t, Real x) const {
        return blackVolatility_->blackVol(t, x, true);
    }

    Real GeneralizedBlackScholesProcess3::stepVolatility(Time t0, Time dt, Real x) const {
        // Surfaces other than a variance curve, and steps with dt <= 0, use the volatility at t0
        // for the whole step.
        if (!ext::dynamic_pointer_cast<BlackVarianceCurve>(blackVolatility_) || dt <= 0.0)
            return diffusion(t0, x);
        // Example: 20% to one year and 25% to two years give V(1) = 0.04 and V(2) = 0.125. A step
        // from 1 to 2 then has sigma = sqrt(0.085), about 0.2915.
        const Real variance = blackVolatility_->blackVariance(t0 + dt, x, true) -
                              blackVolatility_->blackVariance(t0, x, true);
        // Throws when the curve's total variance decreases over the step.
        QL_REQUIRE(variance >= 0.0, "negative forward variance (" << variance << ") from t = " << t0
                                                                  << " to " << t0 + dt);
        return std::sqrt(variance / dt);
    }

    Time GeneralizedBlackScholesProcess3::time(const Date& d) const {
        // Times follow the risk-free curve's day counter and reference date. The other curves'
        // conventions play no part.
        return riskFreeRate_->dayCounter().yearFraction(riskFreeRate_->referenceDate(), d);
    }

    GeneralizedBlackScholesProcess2::GeneralizedBlackScholesProcess2(
        const Handle<Quote>& x0, const Handle<YieldTermStructure>& dividendTS,
        const Handle<YieldTermStructure>& riskFreeTS,
        const Handle<BlackVolTermStructure>& blackVolTS, const ext::shared_ptr<discretization>& d)
        : BlackScholesGridProcess(dividendTS, riskFreeTS, d), x0_(x0), dividendYield_(dividendTS),
          riskFreeRate_(riskFreeTS), blackVolatility_(blackVolTS),
          localVolSource_(ext::make_shared<GeneralizedBlackScholesProcess>(
              x0, dividendTS, riskFreeTS, blackVolTS, d)) {
        registerWith(x0_);
        registerWith(dividendYield_);
        registerWith(riskFreeRate_);
        registerWith(blackVolatility_);
    }

    // The local volatility comes from QuantLib's process built on the same four handles.
    const Handle<LocalVolTermStructure>& GeneralizedBlackScholesProcess2::localVolatility() const {
        return localVolSource_->localVolatility();
    }

    bool GeneralizedBlackScholesProcess2::volatilityIndependentOfPrice() const {
        // The check reads the surface linked now. Tables built by an earlier set_timeGrid stay
        // until set_timeGrid runs again.
        const ext::shared_ptr<LocalVolTermStructure> local = localVolatility().currentLink();
        return ext::dynamic_pointer_cast<LocalConstantVol>(local) ||
               ext::dynamic_pointer_cast<LocalVolCurve>(local);
    }

    Real GeneralizedBlackScholesProcess2::diffusion(Time t, Real x) const {
        // Local volatility at time t and price x, with extrapolation allowed.
        return localVolatility()->localVol(t, x, true);
    }

    Time GeneralizedBlackScholesProcess2::time(const Date& d) const {
        return riskFreeRate_->dayCounter().yearFraction(riskFreeRate_->referenceDate(), d);
    }

} // namespace QuantLib
