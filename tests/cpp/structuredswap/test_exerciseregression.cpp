#include <qle/instruments/exerciseregression.hpp>

#include <cmath>
#include <gtest/gtest.h>
#include <ql/math/generallinearleastsquares.hpp>
#include <ql/math/randomnumbers/mt19937uniformrng.hpp>
#include <ql/methods/montecarlo/lsmbasissystem.hpp>
#include <vector>

using namespace QuantLib;

// The engine values every scenario with the column-at-a-time estimates: each must be the bits
// of the one-sample estimate, for every basis, over ranges that start inside a block and
// cross several.
TEST(ExerciseRegressionTest, EstimatesOverARangeAreTheOneSampleEstimates) {
    const Size S = 700, m = 300;
    MersenneTwisterUniformRng rng(42);
    for (ExerciseRegression::Basis basis :
         {ExerciseRegression::Linear, ExerciseRegression::Quadratic, ExerciseRegression::Cubic})
        for (Size d : {Size(1), Size(2), Size(3)}) {
            std::vector<Real> x(d * S), y(m);
            for (Real& v : x)
                v = 0.03 + 0.02 * rng.next().value;
            for (Size s = 0; s < m; ++s)
                y[s] = std::sin(40.0 * x[s]) + (d > 1 ? x[S + s] * x[s] * 50.0 : 0.0) +
                       0.1 * rng.next().value;
            ExerciseRegression fitted(basis, d);
            fitted.fit(x.data(), S, y.data(), m);
            for (auto range : {std::make_pair(Size(0), S), std::make_pair(Size(5), Size(613)),
                               std::make_pair(Size(299), Size(300))}) {
                std::vector<Real> out(range.second - range.first);
                fitted.estimates(x.data(), S, range.first, range.second, out.data());
                for (Size s = range.first; s < range.second; ++s)
                    ASSERT_EQ(out[s - range.first], fitted(x.data(), S, s))
                        << ExerciseRegression::name(basis) << ", " << d << " variables, sample "
                        << s << " of [" << range.first << ", " << range.second << ")";
            }
        }
}

// The linear fit writes the design's columns from the samples directly: its coefficients must be
// those of QuantLib's least squares on its order-1 monomial basis, to the bit.
TEST(ExerciseRegressionTest, LinearFitIsQuantLibsOnItsMonomials) {
    const Size S = 500, m = 400;
    MersenneTwisterUniformRng rng(7);
    for (Size d : {Size(1), Size(2), Size(3), Size(5)}) {
        std::vector<Real> x(d * S), y(m);
        for (Real& v : x)
            v = 100.0 * rng.next().value - 30.0;
        for (Real& v : y)
            v = rng.next().value - 0.5;
        ExerciseRegression fitted(ExerciseRegression::Linear, d);
        fitted.fit(x.data(), S, y.data(), m);
        const std::vector<ext::function<Real(Array)>> basis =
            LsmBasisSystem::multiPathBasisSystem(d, 1, LsmBasisSystem::Monomial);
        std::vector<Array> xs(m, Array(d));
        for (Size s = 0; s < m; ++s)
            for (Size j = 0; j < d; ++j)
                xs[s][j] = x[j * S + s];
        const GeneralLinearLeastSquares reference(xs.begin(), xs.end(), y.begin(), y.end(),
                                                  basis.begin(), basis.end());
        ASSERT_EQ(fitted.coefficients().size(), reference.coefficients().size()) << d;
        for (Size k = 0; k < basis.size(); ++k)
            EXPECT_EQ(fitted.coefficients()[k], reference.coefficients()[k])
                << d << " variables, coefficient " << k;
    }
}
