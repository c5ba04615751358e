/*
 * Checks the interpolator and extrapolator name enums and the wrappers built on them. The name
 * tests round-trip each enum value through its stream output and `parse`, and pin the exact error
 * text for unknown names and out-of-range values. The extrapolation tests fit flat-forward,
 * flat-spot and Smith-Wilson tails and compare their discounts with closed forms. They also check
 * that `clone` gives an object of the same kind that has not been fitted. The 1D and 2D wrapper
 * tests build every kind from node vectors and check that the nodes are reproduced, that each
 * scheme is exact on the functions it can represent, how copies behave, and the errors for wrongly
 * sized input.
 */
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <ql/errors.hpp>
#include <qle/math/interpolations/extrapolation.hpp>
#include <qle/math/interpolations/interpolation1dwrapper.hpp>
#include <qle/math/interpolations/interpolation2dwrapper.hpp>
#include <qle/math/interpolations/interpolatortypes.hpp>
#include <qle/math/interpolations/smithwilsonextrapolation.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport.hpp"

using namespace QuantLib;

using kestrova_test::errorOf;

namespace {

    // Streams a value with `operator<<` and returns the text; used both to read the enums' printed
    // names and to trigger the printing error for out-of-range values.
    template <class T> std::string printed(T value) {
        std::ostringstream out;
        out << value;
        return out.str();
    }

} // namespace

// Each `parse` maps text to its enum's integer value whatever the letter case, e.g. "loglinear",
// "LogLinear" and "LOGLINEAR" all give 4. Pairs such as cubicnaturalspline and
// logcubicnaturalspline, where one name contains the other, must still map to their own values.
TEST(InterpolatorNamesTest, ParseIsCaseInsensitiveAndFirstMatchWins) {
    struct Case {
        const char* text;
        int expected;
    };
    const Case oneD[] = {{"loglinear", 4},          {"LogLinear", 4},
                         {"LOGLINEAR", 4},          {"KrugerlogCubic", 10},
                         {"backwardflat", 1},       {"MonotonicLogParabolic", 16},
                         {"cubicnaturalspline", 5}, {"logcubicnaturalspline", 6}};
    // The streamed text names the failing entry in the gtest output.
    for (const Case& c : oneD)
        EXPECT_EQ(Interpolator1D::parse(c.text), c.expected) << c.text;
    const Case twoD[] = {{"backwardflatlinear", 1}, {"BiLinear", 2}, {"BICUBIC", 3}};
    for (const Case& c : twoD)
        EXPECT_EQ(Interpolator2D::parse(c.text), c.expected) << c.text;
    const Case extrap[] = {{"flatforward", 1}, {"FlatSpot", 2}, {"SMITHWILSON", 3}};
    for (const Case& c : extrap)
        EXPECT_EQ(Extrapolator1D::parse(c.text), c.expected) << c.text;
}

// The tests treat 1..16 as the valid `Interpolator1D` values and 1..3 as the valid values of the
// other two enums; each printed name must parse back to the same integer.
TEST(InterpolatorNamesTest, EveryPrintedNameParsesBackToItsValue) {
    for (int v = 1; v <= 16; ++v)
        EXPECT_EQ(Interpolator1D::parse(printed(Interpolator1D::Type(v))), v);
    for (int v = 1; v <= 3; ++v) {
        EXPECT_EQ(Interpolator2D::parse(printed(Interpolator2D::Type(v))), v);
        EXPECT_EQ(Extrapolator1D::parse(printed(Extrapolator1D::Type(v))), v);
    }
    // Printed names keep their own mixed capitalisation (e.g. KrugerlogCubic), while the lists in
    // the parse errors below are all lowercase.
    EXPECT_EQ(printed(Interpolator1D::KrugerlogCubic), "KrugerlogCubic");
    EXPECT_EQ(printed(Interpolator1D::LogcubicNaturalSpline), "LogcubicNaturalSpline");
    EXPECT_EQ(printed(Interpolator2D::BackwardflatLinear), "BackwardflatLinear");
    EXPECT_EQ(printed(Extrapolator1D::SmithWilson), "SmithWilson");
}

// `errorOf` runs the call and returns the thrown message, which is compared as exact text,
// including the newline and the order of the available names.
TEST(InterpolatorNamesTest, FailuresListTheAcceptedNames) {
    struct Case {
        std::function<void()> call;
        std::string message;
    };
    // Printing an out-of-range value throws with the number in parentheses: `Type(17)` is one past
    // the last 1D value, `Type(0)` is below the first 2D value, and `Type(4)` is one past the last
    // extrapolator.
    const Case cases[] = {
        {[] { Interpolator1D::parse("log-linear"); },
         "unknown Interpolator1D type : log-linear\navailable - backwardflat, forwardflat, "
         "linear, loglinear, cubicnaturalspline, logcubicnaturalspline, "
         "monotoniccubicnaturalspline, monotoniclogcubicnaturalspline, krugercubic, "
         "krugerlogcubic, fritschbutlandcubic, fritschbutlandlogcubic, parabolic, logparabolic, "
         "monotonicparabolic, monotoniclogparabolic"},
        // "flat" is listed but is not one of the names.
        {[] { Interpolator2D::parse("flat"); },
         "unknown Interpolator2D type : flat\navailable - flat, backwardflatlinear, bilinear, "
         "bicubic"},
        {[] { Extrapolator1D::parse("flat"); },
         "unknown Extrapolator1D type : flat\navailable - flatforward, flatspot, smithwilson"},
        {[] { printed(Interpolator1D::Type(17)); }, "unknown Interpolator1D (17)"},
        {[] { printed(Interpolator2D::Type(0)); }, "unknown Interpolator2D (0)"},
        {[] { printed(Extrapolator1D::Type(4)); }, "unknown Extrapolator1D (4)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.call), c.message);
}

// An extrapolation that has never been initialized discounts at 1 for every time, even at 2000
// years.
TEST(ExtrapolationsTest, UnfittedFlatForwardIsFlatAtOne) {
    FlatForwardExtrapolation e;
    for (Time t : {0.5, 10.0, 2000.0})
        EXPECT_DOUBLE_EQ(e.discount(t), 1.0);
    EXPECT_EQ(e.type(), Extrapolator1D::FlatForward);
}

TEST(ExtrapolationsTest, FittedFlatForwardAndFlatSpot) {
    FlatForwardExtrapolation ff;
    // Anchored at time 10 with discount exp(-0.3) and forward 0.04, the discount at 15 is exp(-0.3
    // - 0.04*5) = exp(-0.5), so the zero yield there is 0.5/15.
    ff.initialize(10.0, std::exp(-0.3), 0.04);
    EXPECT_NEAR(ff.discount(15.0), std::exp(-0.3 - 0.04 * 5.0), 1e-15);
    EXPECT_NEAR(ff.zeroYield(15.0), (0.3 + 0.2) / 15.0, 1e-15);
    EXPECT_DOUBLE_EQ(ff.instFwdMax(), 0.04);
    // A clone is of the same kind and unfitted.
    EXPECT_DOUBLE_EQ(ff.clone()->discount(15.0), 1.0);

    FlatSpotExtrapolation fs;
    // A flat spot of 0.025 gives a discount at 20 of exp(-0.025*20) = exp(-0.5), and the zero
    // yield is the same 0.025 at every time.
    fs.initialize(0.025);
    EXPECT_NEAR(fs.discount(20.0), std::exp(-0.5), 1e-15);
    EXPECT_DOUBLE_EQ(fs.zeroYield(20.0), 0.025);
    EXPECT_EQ(fs.clone()->type(), Extrapolator1D::FlatSpot);
    // The clone is not fitted, so its zero yield is 0.
    EXPECT_DOUBLE_EQ(fs.clone()->zeroYield(20.0), 0.0);
}

TEST(ExtrapolationsTest, SmithWilsonReproducesItsNodesAndTendsToTheUltimateForward) {
    // The constructor takes alpha, then the ultimate forward rate; an alpha of zero is rejected.
    EXPECT_EQ(errorOf([] { SmithWilsonExtrapolation(0.0, 0.042); }), "alpha must be positive");

    SmithWilsonExtrapolation sw(0.14, 0.042);
    // The times and discount vectors must have the same length; here there are 2 times and 1
    // discount.
    EXPECT_EQ(errorOf([&] {
                  sw.initialize({1.0, 2.0}, {0.97});
              }),
              "times size and dfs size must be same");

    // When fitted to two nodes, the curve returns the given discounts exactly at the node times.
    sw.initialize({1.0, 2.0}, {0.97, 0.94});
    EXPECT_NEAR(sw.discount(1.0), 0.97, 1e-14);
    EXPECT_NEAR(sw.discount(2.0), 0.94, 1e-14);

    // Seven nodes from a curve whose zero rate is 0.03 + 0.0005t; the refit replaces the previous
    // nodes and must reproduce each of them to 1e-12.
    std::vector<Time> u = {1.0, 2.0, 3.0, 5.0, 7.0, 10.0, 20.0};
    std::vector<DiscountFactor> p;
    for (Time t : u)
        p.push_back(std::exp(-0.03 * t - 0.0005 * t * t));
    sw.initialize(u, p);
    for (Size i = 0; i < u.size(); ++i)
        EXPECT_NEAR(sw.discount(u[i]), p[i], 1e-12) << u[i];
    // The ufr is taken as annually compounded, so its continuous equivalent is omega = log(1.042).
    // At 120 years, the central-difference forward with step 1e-3 must match omega to 1e-6.
    const Rate omega = std::log(1.042);
    Real h = 1e-3;
    Rate fwd = -(std::log(sw.discount(120.0 + h)) - std::log(sw.discount(120.0 - h))) / (2 * h);
    EXPECT_NEAR(fwd, omega, 1e-6);
    // `zeroYield` must agree with -log(P(t))/t taken from the same curve.
    EXPECT_NEAR(sw.zeroYield(30.0), -std::log(sw.discount(30.0)) / 30.0, 1e-15);

    // The clone keeps alpha and ufr but has no nodes, so it discounts purely at the ultimate
    // forward: exp(-omega*10) at 10 years.
    auto copy = ext::dynamic_pointer_cast<SmithWilsonExtrapolation>(sw.clone());
    ASSERT_TRUE(copy);
    EXPECT_DOUBLE_EQ(copy->alpha(), 0.14);
    EXPECT_DOUBLE_EQ(copy->ufr(), 0.042);
    EXPECT_TRUE(copy->times().empty());
    EXPECT_NEAR(copy->discount(10.0), std::exp(-omega * 10.0), 1e-15);
}

// Each of the 16 kinds must return y at every x node to 1e-14; all the y values are positive, so
// the log-based kinds also get valid input.
TEST(Interpolation1DTest, EveryKindPassesThroughItsNodes) {
    std::vector<Real> x = {0.5, 1.0, 2.0, 3.5, 5.0, 8.0};
    std::vector<Real> y = {0.020, 0.022, 0.027, 0.026, 0.030, 0.031};
    for (int v = 1; v <= 16; ++v) {
        Interpolation1DWrapper w{Interpolator1D::Type(v), x, y};
        for (Size i = 0; i < x.size(); ++i)
            EXPECT_NEAR(w.interpolate(x[i]), y[i], 1e-14) << printed(Interpolator1D::Type(v));
    }
}

// Linear and natural cubic spline must reproduce a straight line, and log-linear must reproduce an
// exponential. This also holds at 9.0 and 0.0, outside the nodes, where the same form continues.
TEST(Interpolation1DTest, ReproducesTheFunctionsItIsExactFor) {
    std::vector<Real> x = {1.0, 2.0, 4.0, 7.0};
    std::vector<Real> line, expo;
    for (Real xi : x) {
        line.push_back(0.5 + 0.25 * xi);
        expo.push_back(std::exp(0.1 - 0.3 * xi));
    }
    // Wrappers can also be built from a name string in any letter case.
    Interpolation1DWrapper linear("linear", x, line);
    Interpolation1DWrapper natural("CubicNaturalSpline", x, line);
    Interpolation1DWrapper logLinear(Interpolator1D::LogLinear, x, expo);
    std::vector<Real> at = {1.5, 3.0, 6.9, 9.0, 0.0}; // the last two are outside the nodes
    // The vector overload returns one value per query point, in order.
    std::vector<Real> lin = linear.interpolate(at);
    for (Size i = 0; i < at.size(); ++i) {
        EXPECT_NEAR(lin[i], 0.5 + 0.25 * at[i], 1e-14);
        EXPECT_NEAR(natural.interpolate(at[i]), 0.5 + 0.25 * at[i], 1e-13);
        EXPECT_NEAR(logLinear.interpolate(at[i]), std::exp(0.1 - 0.3 * at[i]), 1e-14);
    }
    Interpolation1DWrapper backward(Interpolator1D::BackwardFlat, x, line);
    Interpolation1DWrapper forward(Interpolator1D::ForwardFlat, x, line);
    // At 3.0, which lies between the nodes 2.0 and 4.0, backward flat takes the right node's value
    // `line[2]` and forward flat takes the left node's value `line[1]`.
    EXPECT_DOUBLE_EQ(backward.interpolate(3.0), line[2]);
    EXPECT_DOUBLE_EQ(forward.interpolate(3.0), line[1]);

    Interpolation1DWrapper copy = linear;
    // The copy still interpolates: at 1.5 it gives 0.5 + 0.25*1.5 = 0.875.
    EXPECT_NEAR(copy.interpolate(1.5), 0.875, 1e-15);
}

TEST(Interpolation1DTest, RejectsBadInput) {
    std::vector<Real> none;
    // An empty x is reported before any size mismatch.
    EXPECT_EQ(errorOf([&] { Interpolation1DWrapper(Interpolator1D::Linear, none, none); }),
              "empty x vector");
    EXPECT_EQ(errorOf([] {
                  Interpolation1DWrapper(Interpolator1D::Linear, {1, 2}, {1});
              }),
              "unmatched size between x (2) and y(1)");
    // An unknown kind fails with the same message as printing that value.
    EXPECT_EQ(errorOf([] {
                  Interpolation1DWrapper(Interpolator1D::Type(99), {1, 2}, {1, 2});
              }),
              "unknown Interpolator1D (99)");
}

// `z[i][j]` holds the value at (`x1[i]`, `x2[j]`), so rows follow x1 and columns follow x2. With 3
// rows and 5 columns, a transposed layout would fail the size checks.
TEST(Interpolation2DTest, RowsFollowX1AndColumnsFollowX2ForEveryShape) {
    std::vector<Real> x1 = {1.0, 2.0, 4.0};
    std::vector<Real> x2 = {10.0, 20.0, 30.0, 50.0, 80.0};
    auto plane = [](Real a, Real b) { return 1.0 + 2.0 * a + 0.1 * b; };
    Matrix z(x1.size(), x2.size());
    for (Size i = 0; i < x1.size(); ++i)
        for (Size j = 0; j < x2.size(); ++j)
            z[i][j] = plane(x1[i], x2[j]);
    // Every 2D kind must reproduce `z` at each node pair.
    for (int v = 1; v <= 3; ++v) {
        Interpolation2DWrapper w{Interpolator2D::Type(v), x1, x2, z};
        for (Size i = 0; i < x1.size(); ++i)
            for (Size j = 0; j < x2.size(); ++j)
                EXPECT_NEAR(w.interpolate(x1[i], x2[j]), z[i][j], 1e-12) << v;
    }
    // Bilinear interpolation of a plane is exact between the nodes too.
    Interpolation2DWrapper bilinear("bilinear", x1, x2, z);
    // The vector overload pairs the k-th entry of the first list with the k-th entry of the
    // second, giving the points (1.5, 15) and (3.0, 65).
    std::vector<Real> got = bilinear.interpolate({1.5, 3.0}, {15.0, 65.0});
    EXPECT_NEAR(got[0], plane(1.5, 15.0), 1e-12);
    EXPECT_NEAR(got[1], plane(3.0, 65.0), 1e-12);
    // Backward-flat in x1: between nodes it takes the value of the next x1 node.
    Interpolation2DWrapper backflat(Interpolator2D::BackwardflatLinear, x1, x2, z);
    // x2 = 20 is a node, so the result is exactly the value of the x1 = 2.0 row there.
    EXPECT_NEAR(backflat.interpolate(1.5, 20.0), plane(2.0, 20.0), 1e-12);

    Interpolation2DWrapper copy = bilinear;
    EXPECT_NEAR(copy.interpolate(2.0, 30.0), plane(2.0, 30.0), 1e-12);
}

TEST(Interpolation2DTest, RejectsBadInput) {
    std::vector<Real> none, two = {1.0, 2.0}, three = {1.0, 2.0, 3.0};
    Matrix z23(2, 3, 1.0);
    EXPECT_EQ(errorOf([&] { Interpolation2DWrapper(Interpolator2D::Bilinear, none, two, z23); }),
              "empty x1 vector");
    EXPECT_EQ(errorOf([&] { Interpolation2DWrapper(Interpolator2D::Bilinear, two, none, z23); }),
              "empty x2 vector");
    // x1 must match the row count of `z` and x2 its column count, and x1 is checked first; both
    // messages say "row".
    EXPECT_EQ(errorOf([&] { Interpolation2DWrapper(Interpolator2D::Bilinear, three, three, z23); }),
              "unmatched size between x1 (3) and row of z matrix(2)");
    EXPECT_EQ(errorOf([&] { Interpolation2DWrapper(Interpolator2D::Bilinear, two, two, z23); }),
              "unmatched size between x2 (2) and row of z matrix(3)");
    EXPECT_EQ(errorOf([&] { Interpolation2DWrapper(Interpolator2D::Type(9), two, three, z23); }),
              "unknown Interpolator2D (9)");
    Interpolation2DWrapper w(Interpolator2D::Bilinear, two, three, z23);
    // The two coordinate lists must have equal lengths.
    EXPECT_EQ(errorOf([&] {
                  w.interpolate({1.0, 2.0}, {1.0});
              }),
              "unmatched size between arr1 (2) and arr2 (1)");
}
