#include <qle/instruments/exerciseregression.hpp>

#include <cmath>
#include <gtest/gtest.h>
#include <ql/math/randomnumbers/mt19937uniformrng.hpp>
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
