/*
 * Tests GeneralizedBlackScholesProcess3 on volatility inputs. A Sobol Monte Carlo over a monthly
 * grid must reproduce the Black call prices of a variance curve. The step volatility must be the
 * forward volatility between two times on a curve, but the plain diffusion on a constant
 * volatility. The fixture sets the evaluation date in its constructor and builds flat,
 * continuously compounded curves from it.
 */
#include <qle/processes/generalizedblackscholesprocess2.hpp>

#include <cmath>
#include <gtest/gtest.h>
#include <ql/math/distributions/normaldistribution.hpp>
#include <ql/math/randomnumbers/sobolrsg.hpp>
#include <ql/pricingengines/blackformula.hpp>
#include <ql/settings.hpp>
#include <ql/shared_ptr.hpp>
#include <ql/termstructures/volatility/equityfx/blackconstantvol.hpp>
#include <ql/termstructures/volatility/equityfx/blackvariancecurve.hpp>
#include <ql/termstructures/yield/flatforward.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <ql/timegrid.hpp>
#include <vector>

#include "testsupport.hpp"

using namespace QuantLib;

namespace {

    class BlackScholesVarianceTest : public kestrova_test::QuantLibTest {
      protected:
        BlackScholesVarianceTest() { Settings::instance().evaluationDate() = ref_; }
        QuantLib::ext::shared_ptr<YieldTermStructure> flat(Rate r) const {
            return QuantLib::ext::make_shared<FlatForward>(ref_, r, Actual365Fixed(), Continuous);
        }
        // QuantLib's SavedSettings restores the evaluation date changed by the constructor when
        // the fixture is destroyed.
        SavedSettings saved_;
        Date ref_ = Date(2, January, 2025);
    };

} // namespace

// The paths must price the options the curve was built from: with the implied volatility to t
// used as the step's volatility, the 5Y ATM call came out 7.6 % low.
TEST_F(BlackScholesVarianceTest, GbmOnAVarianceCurvePricesItsCallsAtTheBlackPrices) {
    const std::vector<Date> dates = {ref_ + Period(1, Years), ref_ + Period(2, Years),
                                     ref_ + Period(5, Years)};
    const std::vector<Volatility> vols = {0.20, 0.22, 0.25};
    const auto surface =
        QuantLib::ext::make_shared<BlackVarianceCurve>(ref_, dates, vols, Actual365Fixed(), true);
    const Real x0 = 100.0, r = 0.02, q = 0.01;
    const GeneralizedBlackScholesProcess3 process(x0, flat(q), flat(r), surface);
    const Size steps = 60;
    const TimeGrid grid(5.0, steps); // monthly: 1, 2 and 5 years are grid points
    process.set_timeGrid(grid);
    const std::vector<Size> expiries = {12, 24, 60};
    const std::vector<Real> strikes = {85.0, 100.0, 120.0};

    const Size paths = 100000;
    // One Sobol dimension per step, each mapped to a normal; the fixed seed keeps the test
    // repeatable.
    SobolRsg sobol(steps, 42);
    InverseCumulativeNormal inverse;
    // One slot per expiry and strike, at index 3 * e + k.
    std::vector<Real> sum(9, 0.0), sumsq(9, 0.0);
    for (Size p = 0; p < paths; ++p) {
        const std::vector<Real>& u = sobol.nextSequence().value;
        Real x = x0;
        Size e = 0;
        for (Size i = 0; i < steps; ++i) {
            x = process.evolve(grid[i], x, grid.dt(i), inverse(u[i]), i + 1);
            // e moves on once an expiry is reached; the last expiry is the final step, so
            // expiries[e] is never read past its end.
            if (i + 1 == expiries[e]) {
                for (Size k = 0; k < strikes.size(); ++k) {
                    const Real payoff = std::max(x - strikes[k], 0.0);
                    sum[3 * e + k] += payoff;
                    sumsq[3 * e + k] += payoff * payoff;
                }
                ++e;
            }
        }
    }
    for (Size e = 0; e < expiries.size(); ++e) {
        // t is the grid time, exactly 1, 2 and 5 years, which is where the curve is queried.
        const Time t = grid[expiries[e]];
        const Real df = std::exp(-r * t), forward = x0 * std::exp((r - q) * t);
        for (Size k = 0; k < strikes.size(); ++k) {
            const Real mean = sum[3 * e + k] / paths;
            // Standard error of the payoff mean; the check allows three of them, discounted.
            const Real stderr_ =
                std::sqrt((sumsq[3 * e + k] / paths - mean * mean) / (paths - 1.0));
            // Black price from the curve's total variance at t and strike, and the forward x0
            // e^((r - q) t).
            const Real black = blackFormula(Option::Call, strikes[k], forward,
                                            std::sqrt(surface->blackVariance(t, strikes[k])), df);
            EXPECT_NEAR(df * mean, black, 3.0 * df * stderr_)
                << "t=" << t << " K=" << strikes[k] << " black " << black;
        }
    }
}

TEST_F(BlackScholesVarianceTest, StepsTakeTheForwardVarianceOnACurveOnly) {
    const std::vector<Date> dates = {ref_ + Period(1, Years), ref_ + Period(2, Years)};
    const auto curve = QuantLib::ext::make_shared<BlackVarianceCurve>(
        ref_, dates, std::vector<Volatility>{0.20, 0.30}, Actual365Fixed(), true);
    const GeneralizedBlackScholesProcess3 onCurve(100.0, flat(0.0), flat(0.0), curve);
    // from 1 to 2 years: (0.09 * 2 - 0.04 * 1) / 1
    EXPECT_NEAR(onCurve.stepVolatility(1.0, 1.0, 100.0), std::sqrt(0.14), 1e-12);
    // From 0 to 1 year the forward variance is the first node's own, 0.04, giving 0.20.
    EXPECT_NEAR(onCurve.stepVolatility(0.0, 1.0, 100.0), 0.20, 1e-12);
    // a constant volatility keeps its own value, bit for bit
    const auto constant =
        QuantLib::ext::make_shared<BlackConstantVol>(ref_, NullCalendar(), 0.22, Actual365Fixed());
    const GeneralizedBlackScholesProcess3 flatVol(100.0, flat(0.0), flat(0.0), constant);
    EXPECT_EQ(flatVol.stepVolatility(1.0, 1.0 / 12, 100.0), flatVol.diffusion(1.0, 100.0));
}
