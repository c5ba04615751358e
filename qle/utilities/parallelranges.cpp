/*
 * Runs a callback over contiguous slices of [0, n) on several threads, with the caller's thread
 * taking the first slice. availableCores gives the default thread count. forEachRange caps that
 * count by the grain, joins every thread it started and only then rethrows a stored failure.
 */
#include <algorithm>
#include <exception>
#include <qle/utilities/parallelranges.hpp>
#include <sched.h>
#include <thread>
#include <vector>

namespace QuantLib {

    std::size_t availableCores() {
        cpu_set_t set;
        CPU_ZERO(&set);
        // The affinity mask counts only the CPUs this process may use; hardware_concurrency may
        // report 0, hence the floor of 1.
        if (::sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
            return std::size_t(CPU_COUNT(&set));
        return std::max<std::size_t>(1, std::thread::hardware_concurrency());
    }

    void forEachRange(std::size_t n, std::size_t threads, std::size_t grain,
                      const std::function<void(std::size_t, std::size_t)>& f) {
        if (n == 0)
            return;
        if (threads == 0)
            threads = availableCores();
        // E.g. n = 10 and grain = 4 allow at most 10 / 4 = 2 threads; n = 3 with grain 4 gives 0,
        // raised to 1.
        threads = std::max<std::size_t>(1, std::min(threads, n / std::max<std::size_t>(grain, 1)));
        if (threads == 1) {
            f(0, n);
            return;
        }
        std::vector<std::exception_ptr> failures(threads);
        auto run = [&](std::size_t t) {
            try {
                // With n = 10 and 3 threads the slices are [0,3), [3,6) and [6,10); together they
                // cover [0, n) without gaps or overlap.
                f(n * t / threads, n * (t + 1) / threads);
            } catch (...) {
                failures[t] = std::current_exception();
            }
        };
        std::vector<std::thread> pool;
        pool.reserve(threads - 1);
        try {
            for (std::size_t t = 1; t < threads; ++t)
                pool.emplace_back(run, t);
        } catch (...) {
            // No thread to spare: the ranges not started run here.
            for (std::size_t t = pool.size() + 1; t < threads; ++t)
                run(t);
        }
        run(0);
        for (auto& th : pool)
            th.join();
        for (const auto& e : failures)
            if (e)
                std::rethrow_exception(e);
    }

} // namespace QuantLib
