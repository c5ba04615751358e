#include <qle/math/exactsums.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using QuantLib::ExactSums;

namespace {

    double total(const std::vector<double>& values) {
        ExactSums s(1);
        for (double v : values)
            s.add(0, &v, 1);
        return s.sum(0);
    }

} // namespace

// Values m * 2^e with e in [-60, 40] sum exactly in 128-bit integers counted in 2^-60; their
// conversion to double rounds to nearest, as a correctly rounded sum must.
TEST(ExactSums, EqualTheRoundedExactTotalInAnyOrderAndSplit) {
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<int> exponent(-60, -13);
    std::uniform_int_distribution<long long> mantissa(-(1LL << 53) + 1, (1LL << 53) - 1);
    const std::size_t slots = 7, n = 5000;
    std::vector<std::vector<double>> values(slots);
    std::vector<__int128> exact(slots, 0);
    for (std::size_t k = 0; k < slots; ++k)
        for (std::size_t i = 0; i < n; ++i) {
            const long long m = mantissa(rng);
            const int e = exponent(rng);
            values[k].push_back(std::ldexp(double(m), e));
            exact[k] += __int128(m) << (e + 60);
        }
    ExactSums forward(slots);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < slots; ++k)
            forward.add(k, &values[k][i], 1);
    for (std::size_t k = 0; k < slots; ++k)
        EXPECT_EQ(forward.sum(k), std::ldexp(double(exact[k]), -60)) << k;

    // shuffled, cut into pieces, the pieces merged packed and unpacked in reverse order
    for (std::size_t pieces : {2u, 3u, 7u}) {
        std::vector<ExactSums> parts(pieces, ExactSums(slots));
        for (std::size_t k = 0; k < slots; ++k) {
            std::vector<double> v = values[k];
            std::shuffle(v.begin(), v.end(), rng);
            for (std::size_t i = 0; i < n; ++i)
                parts[i * pieces / n].add(k, &v[i], 1);
        }
        ExactSums merged(slots);
        for (std::size_t p = pieces; p-- > 0;) {
            if (p % 2 == 0)
                merged.merge(parts[p]);
            else
                merged.merge_packed(parts[p].packed());
        }
        for (std::size_t k = 0; k < slots; ++k)
            EXPECT_EQ(merged.sum(k), forward.sum(k)) << pieces << " " << k;
    }
}

TEST(ExactSums, RoundOnceAtTheEnd) {
    const double inf = std::numeric_limits<double>::infinity();
    const double tiny = std::numeric_limits<double>::denorm_min();
    struct Case {
        std::vector<double> values;
        double expected;
    };
    const std::vector<Case> cases = {
        {{}, 0.0},
        {{1e308, 1.0, -1e308}, 1.0},                      // cancellation loses nothing
        {{1e308, 1e308, -1e308}, 1e308},                  // nor does a passing overflow
        {{1e308, 1e308}, inf},                            // a total beyond every double
        {{-3.5, 1.25}, -2.25},                            // negative totals
        {{tiny, tiny, tiny}, 3 * tiny},                   // subnormals
        {{-1e-320, 5e-324, 5e-324}, -1e-320 + 2 * tiny},  // subnormal, negative
        {{1.0, 0x1p-53}, 1.0},                            // a tie goes to even
        {{1.0 + 0x1p-52, 0x1p-53}, 1.0 + 0x1p-51},        // a tie goes to even, upwards
        {{1.0, 0x1p-53, 0x1p-200}, 1.0 + 0x1p-52},        // anything beyond a tie rounds up
        {{0x1p-1022, -0x1p-1074}, 0x1p-1022 - 0x1p-1074}, // normal to subnormal
        {{1.0, -1.0}, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(total(c.values), c.expected) << c.values.size();
    EXPECT_EQ(total({inf, 1.0}), inf);
    EXPECT_EQ(total({-inf, 1e308}), -inf);
    EXPECT_TRUE(std::isnan(total({inf, -inf})));
    EXPECT_TRUE(std::isnan(total({1.0, std::nan("")})));
}

TEST(ExactSums, RefuseWhatDoesNotFit) {
    ExactSums s(2);
    const double v[3] = {1.0, 2.0, 3.0};
    EXPECT_THROW(s.add(0, v, 3), std::exception);
    EXPECT_THROW(s.sum(2), std::exception);
    EXPECT_THROW(s.merge(ExactSums(3)), std::exception);
    std::vector<long long> packed = ExactSums(3).packed();
    EXPECT_THROW(s.merge_packed(packed), std::exception);
    packed = ExactSums(2).packed();
    packed.resize(packed.size() - 1);
    EXPECT_THROW(s.merge_packed(packed), std::exception);
}
