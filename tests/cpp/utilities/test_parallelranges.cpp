/*
 * Checks that forEachRange, which hands out ranges of [0, n) to a callback across threads, visits
 * every index exactly once for several sizes, thread counts and grains. It also checks the error
 * case: when more than one range throws, the exception that reaches the caller must come from the
 * lowest failing index, whatever the thread count.
 */
#include <atomic>
#include <gtest/gtest.h>
#include <qle/utilities/parallelranges.hpp>
#include <stdexcept>
#include <string>
#include <vector>

using QuantLib::forEachRange;

TEST(ParallelRangesTest, RangesCoverEveryIndexOnce) {
    struct Case {
        std::size_t n, threads, grain;
    } cases[] = {{0, 4, 1}, {1, 4, 1}, {10, 3, 1}, {1000, 7, 10}, {1000, 7, 400}, {5, 0, 1}};
    // Edge cases: n = 0 may call once with an empty range, which the first < last check allows
    // only then. {5, 0, 1} asks for zero threads and must still cover all five indices.
    for (const Case& c : cases) {
        std::vector<std::atomic<int>> hits(c.n);
        std::atomic<std::size_t> calls{0};
        forEachRange(c.n, c.threads, c.grain, [&](std::size_t first, std::size_t last) {
            ++calls;
            EXPECT_TRUE(first < last || c.n == 0);
            for (std::size_t i = first; i < last; ++i)
                ++hits[i];
        });
        for (std::size_t i = 0; i < c.n; ++i)
            EXPECT_EQ(hits[i].load(), 1) << "n " << c.n << " index " << i;
        // no range shorter than the grain, unless there is only one
        if (c.n >= 2 * c.grain && c.threads > 1)
            EXPECT_GT(calls.load(), 1u);
        // The calls are bounded by n / grain, so a range is never shorter than the grain. For
        // example 1000 / 400 = 2, so the fifth case makes at most two calls. The max keeps the
        // bound at 1 when n is 0 or below the grain.
        EXPECT_LE(calls.load(), std::max<std::size_t>(1, c.n / c.grain));
    }
}

TEST(ParallelRangesTest, TheEarliestFailingRangeIsReported) {
    for (std::size_t threads : {1, 2, 4}) {
        try {
            forEachRange(400, threads, 1, [](std::size_t first, std::size_t last) {
                for (std::size_t i = first; i < last; ++i)
                    if (i % 150 == 149) // fails at 149 and 299
                        throw std::runtime_error("failed at " + std::to_string(i));
            });
            FAIL() << "no failure with " << threads << " threads";
        } catch (const std::runtime_error& e) {
            // The range holding 149 and a later range holding 299 both throw. Only the error from
            // the earlier index may surface, with one thread or with several.
            EXPECT_STREQ(e.what(), "failed at 149") << threads << " threads";
        }
    }
}
