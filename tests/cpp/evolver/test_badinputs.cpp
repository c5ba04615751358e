// Numbers that are not numbers, correlations that are not correlations, Heston parameters
// outside their domain: refused when given, naming the argument and the value, instead of
// running to the end and writing NaN.
#include <qle/models/piecewiseconstantparameter2.hpp>
#include <qle/termstructures/yield/yieldcurveext.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/evolver/esgmodel.hpp>
#include <sg/process/model/equitymodels.hpp>
#include <sg/process/model/processmodelfactory.hpp>

#include <gtest/gtest.h>
#include <ql/models/parameter.hpp>
#include <ql/quotes/simplequote.hpp>
#include <ql/settings.hpp>
#include <ql/termstructures/volatility/equityfx/blackconstantvol.hpp>
#include <ql/termstructures/yield/flatforward.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>

#include <functional>
#include <limits>
#include <ql/shared_ptr.hpp>

#include "testsupport.hpp"

using namespace QuantLib;
using namespace scenariogenerator;
using kestrova_test::errorOf;

namespace {

    // A quiet NaN and an infinity are the bad values used below; the expected messages print them
    // as "nan" and "inf".
    const Real notANumber = std::numeric_limits<Real>::quiet_NaN();
    const Real infinite = std::numeric_limits<Real>::infinity();

    // Each helper gives every argument a sound value, so when a case passes one bad argument, any
    // refusal can only come from that argument. SetUp pins the global evaluation date to ref_, the
    // same date every curve and grid here starts from.
    class BadInputTest : public kestrova_test::QuantLibTest {
      protected:
        void SetUp() override { Settings::instance().evaluationDate() = ref_; }

        // A flat, continuously compounded Actual/365 curve that starts at ref_.
        QuantLib::ext::shared_ptr<YieldTermStructure> flat(Rate r) const {
            return QuantLib::ext::make_shared<FlatForward>(ref_, r, Actual365Fixed(), Continuous);
        }
        QuantLib::ext::shared_ptr<BlackVolTermStructure> vol(Volatility v) const {
            return QuantLib::ext::make_shared<BlackConstantVol>(ref_, NullCalendar(), v,
                                                                Actual365Fixed());
        }
        // The first curve is the risk-free curve at 2% and the second the dividend curve at 1%, so
        // only the spot or the variance parameters vary between cases.
        QuantLib::ext::shared_ptr<ProcessModel> heston(Real x0, Real v0, Real kappa, Real theta,
                                                       Real sigma, Real rho) const {
            return ProcessModelFactory::heston("h", x0, flat(0.02), flat(0.01), v0, kappa, theta,
                                               sigma, rho);
        }
        // Only a and sigma vary; the Hull-White model always sits on a flat 3% curve.
        QuantLib::ext::shared_ptr<ProcessModel> hw(const Parameter& a,
                                                   const Parameter& sigma) const {
            return ProcessModelFactory::hw1f("hw", flat(0.03), a, sigma);
        }
        // The only case that uses this grid is the relinked-spot case, where it triggers
        // set_timeGrid.
        DatedTimeGrid grid() const { return TimeEqualGrid(ref_, 2, 4); }
        QuantLib::ext::shared_ptr<ProcessModel> gbm() const {
            return ProcessModelFactory::gbm_const("eq", 100.0, 0.02, 0.01, 0.2);
        }

        Date ref_ = Date(2, January, 2025);
    };

    // Builds a square matrix whose size is the number of rows, so every row must hold that many
    // entries. For example, {{1.0, 0.5}, {0.4, 1.0}} gives a 2x2 matrix with m[0][1] = 0.5 and
    // m[1][0] = 0.4.
    Matrix corr(std::initializer_list<std::initializer_list<Real>> rows) {
        Matrix m(rows.size(), rows.size());
        Size i = 0;
        for (const auto& r : rows) {
            Size j = 0;
            for (Real v : r)
                m[i][j++] = v;
            ++i;
        }
        return m;
    }

} // namespace

// Each case pairs a label with a call that must throw and a fragment that the thrown message must
// contain; the label appears only in the failure output.
TEST_F(BadInputTest, RefusedWithTheArgumentAndTheValue) {
    // a and s are sound Hull-White parameters. They are reused wherever only the other parameter
    // is bad, and again in the closing checks that sound inputs still build.
    const PiecewiseConstantParameter2 a(std::vector<Time>{1.0, 5.0}, {0.05, 0.04}),
        s(std::vector<Time>{1.0}, {0.01});
    struct Case {
        const char* what;
        std::function<void()> build;
        const char* expect;
    };
    const std::vector<Case> cases = {
        // spots of lognormal models
        {"negative GBM spot", [&] { ProcessModelFactory::gbm_const("eq", -100, 0.02, 0.01, 0.2); },
         "x0 of model eq must be positive, not -100"},
        {"NaN GBM spot",
         [&] { ProcessModelFactory::gbm("eq", notANumber, flat(0.02), flat(0), vol(0.2)); },
         "x0 of model eq must be a finite number, not nan"},
        {"zero Heston spot", [&] { heston(0.0, 0.04, 1.5, 0.04, 0.3, -0.7); },
         "x0 of model h must be positive, not 0"},
        // volatilities and rates of the constant GBM
        {"NaN volatility",
         [&] { ProcessModelFactory::gbm_const("eq", 100, 0.02, 0.01, notANumber); },
         "vol must be a finite number, not nan"},
        {"infinite rate", [&] { ProcessModelFactory::gbm_const("eq", 100, infinite, 0.01, 0.2); },
         "rf must be a finite number, not inf"},
        // Heston parameters
        {"Heston rho -1.7", [&] { heston(100, 0.04, 1.5, 0.04, 0.3, -1.7); },
         "rho of model h is -1.7; it must lie in [-1, 1]"},
        {"Heston rho NaN", [&] { heston(100, 0.04, 1.5, 0.04, 0.3, notANumber); },
         "rho of model h must be a finite number, not nan"},
        {"Heston kappa 0", [&] { heston(100, 0.04, 0.0, 0.04, 0.3, -0.7); },
         "volRevertingSpeed (kappa) of model h must be positive, not 0"},
        {"Heston theta < 0", [&] { heston(100, 0.04, 1.5, -0.04, 0.3, -0.7); },
         "longTermVol (theta) of model h must be positive, not -0.04"},
        {"Heston sigma inf", [&] { heston(100, 0.04, 1.5, 0.04, infinite, -0.7); },
         "volOfVol (sigma) of model h must be a finite number, not inf"},
        {"Heston v0 0", [&] { heston(100, 0.0, 1.5, 0.04, 0.3, -0.7); },
         "v0 of model h must be positive, not 0"},
        // parameters
        {"NaN parameter value",
         [] {
             // The bad value sits at position 1, so the message must name values[1]: the index
             // points at the offending entry.
             PiecewiseConstantParameter2(std::vector<Time>{1.0, 2.0}, {0.01, notANumber});
         },
         "values[1] must be a finite number, not nan"},
        {"infinite parameter time",
         [] {
             PiecewiseConstantParameter2(std::vector<Time>{1.0, infinite}, {0.01, 0.02});
         },
         "times[1] must be a finite number, not inf"},
        {"NaN tenor parameter value",
         [] { PiecewiseConstantParameter2(std::vector<std::string>{"1Y"}, {notANumber}); },
         "values[0] must be a finite number, not nan"},
        {"NaN Hull-White a", [&] { hw(ConstantParameter(notANumber, NoConstraint()), s); },
         "alphaPara value 0 of model hw must be a finite number, not nan"},
        {"infinite Hull-White sigma", [&] { hw(a, ConstantParameter(infinite, NoConstraint())); },
         "sigmaPara value 0 of model hw must be a finite number, not inf"},
        // curve rates
        {"NaN zero rate",
         [&] {
             // For a tenor curve the bad entry is named by its tenor string, here "5Y", not by its
             // index.
             ZeroYieldCurveExt(ref_, std::vector<std::string>{"1Y", "5Y"}, {0.02, notANumber},
                               Interpolator1D::Linear, Extrapolator1D::FlatForward, NullCalendar(),
                               Actual365Fixed(), Following, Compounded);
         },
         "rate of tenor 5Y must be a finite number, not nan"},
        {"infinite flat rate",
         [&] {
             FlatYieldCurveExt(ref_, infinite, NullCalendar(), Actual365Fixed(), Following,
                               Compounded);
         },
         "rate must be a finite number, not inf"},
        // correlations
        {"asymmetric correlation",
         [&] {
             // A symmetry failure reports both mirrored entries, (0, 1) = 0.5 and (1, 0) = 0.4.
             EsgModel({gbm(), gbm()}, corr({{1.0, 0.5}, {0.4, 1.0}}), false);
         },
         "correlation matrix is not symmetric: entry (0, 1) is 0.5 but entry (1, 0) is 0.4"},
        {"diagonal of 4",
         [&] {
             // The off-diagonal entries are valid here, so only the diagonal check can reject this
             // matrix.
             EsgModel({gbm(), gbm()}, corr({{4.0, 0.0}, {0.0, 1.0}}), false);
         },
         "correlation matrix entry (0, 0) is 4; the diagonal of a correlation matrix is 1"},
        {"NaN correlation",
         [&] {
             EsgModel({gbm(), gbm()}, corr({{1.0, notANumber}, {notANumber, 1.0}}), false);
         },
         "correlation matrix entry (0, 1) must be a finite number, not nan"},
        {"correlation above 1",
         [&] {
             // 1.5 is finite and the matrix is symmetric with a unit diagonal, so only the range
             // check on [-1, 1] can reject it.
             EsgModel({gbm(), gbm()}, corr({{1.0, 1.5}, {1.5, 1.0}}), false);
         },
         "correlation matrix entry (0, 1) is 1.5; correlations lie in [-1, 1]"},
        // a constant volatility surface holding no number
        {"infinite volatility surface",
         [&] { ProcessModelFactory::gbm("eq", 100, flat(0.02), flat(0.0), vol(infinite)); },
         "volatility of model eq must be a finite number, not inf"},
        {"relinked spot",
         [&] {
             // The spot quote is 100 when the model is built and is changed to -5 only afterwards.
             // The expected message therefore shows the spot is checked again when set_timeGrid
             // runs, and not only at construction.
             auto q = QuantLib::ext::make_shared<SimpleQuote>(100.0);
             Heston_Model m("h", "Heston", Handle<Quote>(q), Handle<YieldTermStructure>(flat(0)),
                            Handle<YieldTermStructure>(flat(0)), 0.04, 1.5, 0.04, 0.3, -0.7);
             q->setValue(-5.0);
             m.set_timeGrid(grid());
         },
         "x0 of model h must be positive, not -5"},
    };
    // The match is a substring search, so text around the expected fragment does not fail a case.
    for (const Case& c : cases) {
        const std::string msg = errorOf(c.build);
        EXPECT_NE(msg.find(c.expect), std::string::npos) << c.what << ": " << msg;
    }
    // the sound inputs next to them still build
    EXPECT_NO_THROW(heston(100, 0.04, 1.5, 0.04, 0.3, -1.0));
    // These sound inputs must still build. Together with rho = -1 just above, they show that the
    // rho range includes its end and that a 1e-13 mismatch between (0, 1) and (1, 0) passes the
    // symmetry check.
    EXPECT_NO_THROW(hw(a, s));
    EXPECT_NO_THROW(EsgModel({gbm(), gbm()}, corr({{1.0, 0.5}, {0.5 + 1e-13, 1.0}}), false));
}
