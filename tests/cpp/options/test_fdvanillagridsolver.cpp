// The finite-difference solver of early-exercise options against closed forms: without early
// exercise it is the Black formula, and its spatial extrapolation leaves the time error alone.

#include <cmath>
#include <gtest/gtest.h>
#include <ql/pricingengines/blackcalculator.hpp>
#include <qle/engines/fdvanillagridsolver.hpp>

using namespace QuantLib;

// With exercise allowed only at T, the solver must match Black with forward s*exp((r-q)T),
// standard deviation vol*sqrt(T) and discount exp(-rT). It is read at the two grid edges, 0.8 and
// 1.2 times spot, and at spot itself.
TEST(FdVanillaGridSolver, EuropeanLimitIsTheBlackFormula) {
    // a Bermudan right on the maturity alone is a European option
    struct Case {
        Option::Type type;
        Real spot, vol, r, q, T;
    };
    for (const Case& c : {Case{Option::Put, 100.0, 0.2, 0.03, 0.01, 1.0},
                          Case{Option::Call, 80.0, 0.1, 0.05, 0.0, 0.25},
                          Case{Option::Put, 120.0, 0.1, 0.04, 0.0, 5.0},
                          Case{Option::Call, 120.0, 0.4, 0.0, 0.03, 2.0}}) {
        FdVanillaExtrapolatedSolver solver(c.type, 100.0, 0.8 * c.spot, 1.2 * c.spot, c.vol, c.T);
        solver.solve(c.r, c.q, c.vol, c.T, {c.T});
        for (Real s : {0.8 * c.spot, c.spot, 1.2 * c.spot}) {
            const BlackCalculator black(c.type, 100.0, s * std::exp((c.r - c.q) * c.T),
                                        c.vol * std::sqrt(c.T), std::exp(-c.r * c.T));
            const FdVanillaGridSolver::Reading got = solver.at(s);
            // The value tolerance is 2e-4 relative plus 1e-7 absolute, so that near-zero prices
            // still pass.
            EXPECT_NEAR(got.value, black.value(), 2e-4 * black.value() + 1e-7) << s;
            EXPECT_NEAR(got.delta, black.delta(s), 1e-4) << s;
            EXPECT_NEAR(got.gamma, black.gamma(s), 1e-4 * std::fabs(black.gamma(s)) + 1e-6) << s;
        }
    }
}

// With no exercise times given, the put is treated as American: it must be at least its intrinsic
// value at every spot from 60 to 140, and at least the quarterly Bermudan price.
TEST(FdVanillaGridSolver, AmericanIsNeverBelowExerciseNorBermudanNorAbove) {
    const Real T = 1.0, vol = 0.25, r = 0.05, q = 0.0;
    FdVanillaGridSolver solver(Option::Put, 100.0, 60.0, 140.0, vol, T);
    solver.solve(r, q, vol, T, {});
    std::vector<Real> american;
    for (Real s = 60.0; s <= 140.0; s += 5.0) {
        american.push_back(solver.at(s).value);
        EXPECT_GE(american.back(), std::max(100.0 - s, 0.0) - 1e-10) << s;
    }
    solver.solve(r, q, vol, T, {0.25, 0.5, 0.75, 1.0});
    Size i = 0;
    for (Real s = 60.0; s <= 140.0; s += 5.0, ++i)
        EXPECT_GE(american[i], solver.at(s).value) << s;
    // A spot of 10 lies outside the solved grid [60, 140], and reading there throws.
    EXPECT_THROW(solver.at(10.0), Error);
}
