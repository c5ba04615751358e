/*
 * Prices European options with QuantLib's analytic engine and rescales its rho and dividend rho to
 * the annually compounded rates the option is given. For batch points, it builds a Black
 * calculator from each point's spot, rates, volatility and maturity, and returns the figure that
 * the point's result name selects. calculate depends on the base engine's results;
 * option_calculator uses none of them.
 */
#include <cmath>
#include <ql/errors.hpp>
#include <ql/instruments/payoffs.hpp>
#include <ql/pricingengines/blackcalculator.hpp>
#include <qle/engines/analyticeuropeanmanyengine.hpp>
#include <qle/engines/bumpedgreeks.hpp>

namespace QuantLib {

    AnalyticEuropeanManyEngine::AnalyticEuropeanManyEngine(
        const ext::shared_ptr<GeneralizedBlackScholesProcess>& process)
        : AnalyticEuropeanEngine(process), OneAssetOptionPortfolioCalculateMany(process) {}

    void AnalyticEuropeanManyEngine::calculate() const {
        // The base engine must run first, because it fills the results that are rescaled below.
        AnalyticEuropeanEngine::calculate();
        // QuantLib's rhos are per unit of the continuously compounded zero rates; the
        // option's inputs are the annually compounded ones, r = ln(1 + rf).
        const auto& p = process();
        // Time from the risk-free curve's reference date to the last exercise date.
        const Time t = p->riskFreeRate()->dayCounter().yearFraction(
            p->riskFreeRate()->referenceDate(), arguments_.exercise->lastDate());
        // An annual rate of 3% divides rho by 1.03, the derivative of ln(1 + rf). Extrapolation is
        // allowed for maturities past the curve's last date.
        const Rate rf = p->riskFreeRate()->zeroRate(t, Compounded, Annual, true).rate();
        const Rate div = p->dividendYield()->zeroRate(t, Compounded, Annual, true).rate();
        // Only figures the base engine actually filled are rescaled.
        if (results_.rho != Null<Real>())
            results_.rho /= 1.0 + rf;
        if (results_.dividendRho != Null<Real>())
            results_.dividendRho /= 1.0 + div;
    }

    Real AnalyticEuropeanManyEngine::option_calculator(const ext::shared_ptr<Instrument>&,
                                                       const Parameter& p) {
        const Figure f = figure(p.resultName_);
        // The payoff is returned before the maturity check, so it is given even for a negative
        // time.
        if (f == Figure::Payoff)
            return PlainVanillaPayoff(p.optionType_, p.strike_)(p.spot_);
        const Time t = p.maturity_t_;
        QL_REQUIRE(t >= 0.0, "time to maturity (" << t << ") is negative");
        const Real r = std::log(1.0 + p.rf_), q = std::log(1.0 + p.div_);
        // Forward = spot·e^((r−q)t), standard deviation = vol·√t, discount = e^(−rt). For example,
        // rf = 5% gives r = ln 1.05 ≈ 0.04879.
        const BlackCalculator black(p.optionType_, p.strike_, p.spot_ * std::exp((r - q) * t),
                                    p.vol_ * std::sqrt(t), std::exp(-r * t));
        switch (f) {
        case Figure::Delta:
            return black.delta(p.spot_);
        case Figure::Gamma:
            return black.gamma(p.spot_);
        case Figure::Vega:
            return black.vega(t);
        // dr/drf = 1 / (1 + rf): per unit of the annually compounded input rates
        case Figure::Rho:
            // Dividing by 100 expresses rho per percentage point of the annually compounded rate.
            return black.rho(t) / (1.0 + p.rf_) / 100.0;
        case Figure::DivRho:
            return black.dividendRho(t) / (1.0 + p.div_) / 100.0;
        case Figure::Theta:
            // Theta is per calendar day. When the calculator throws, the noTheta value is returned
            // in place of a figure.
            try {
                return black.theta(p.spot_, t) / 365.0;
            } catch (Error&) {
                return BumpedGreeks::noTheta;
            }
        default:
            // Every figure not listed above, value included, returns the option value.
            return black.value();
        }
    }

} // namespace QuantLib
