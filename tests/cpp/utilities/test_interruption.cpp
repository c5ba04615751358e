#include <qle/math/randomnumbers/sequencegenerators.hpp>
#include <qle/utilities/interruption.hpp>
#include <qle/utilities/parallelranges.hpp>

#include <gtest/gtest.h>
#include <ql/math/randomnumbers/mt19937uniformrng.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

using namespace QuantLib;

namespace {

    volatile std::sig_atomic_t received = 0;
    extern "C" void count(int) { received = received + 1; }

    // Installs the counting handler for one signal, restores the old one afterwards.
    class CountingHandler {
      public:
        explicit CountingHandler(int sig) : sig_(sig) {
            received = 0;
            struct sigaction mine {};
            mine.sa_handler = count;
            sigemptyset(&mine.sa_mask);
            ::sigaction(sig_, &mine, &old_);
        }
        ~CountingHandler() { ::sigaction(sig_, &old_, nullptr); }

      private:
        int sig_;
        struct sigaction old_;
    };

    // a generator whose every sequence raises the signal, as a user pressing Ctrl-C would
    class RaisingSequence {
      public:
        explicit RaisingSequence(int sig) : sig_(sig) {}
        void fill(Real* out) const {
            ++drawn;
            out[0] = 0.0;
            ::raise(sig_);
        }
        Size dimension() const { return 1; }
        mutable Size drawn = 0;

      private:
        int sig_;
    };

} // namespace

TEST(InterruptionTest, SignalsBecomeAnExceptionAndGoBackToTheirOwner) {
    for (int sig : {SIGINT, SIGTERM}) {
        CountingHandler handler(sig);
        RaisingSequence g(sig);
        try {
            discardSequences(g, 1000);
            FAIL() << "no exception";
        } catch (const Interrupted& e) {
            EXPECT_EQ(e.signal(), sig);
        }
        // stopped at the first check after the signal, which then reached its own handler
        EXPECT_EQ(g.drawn, 1u);
        EXPECT_EQ(received, 1);
        // the guard is gone: the handler gets the next signal directly
        ::raise(sig);
        EXPECT_EQ(received, 2);
        EXPECT_NO_THROW(checkInterruption());
    }
}

TEST(InterruptionTest, NestedGuardsHandTheSignalBackOnceTheOutermostEnds) {
    CountingHandler handler(SIGINT);
    {
        InterruptionGuard outer;
        {
            InterruptionGuard inner;
            ::raise(SIGINT);
        }
        EXPECT_EQ(received, 0);
        EXPECT_THROW(checkInterruption(), Interrupted);
        EXPECT_EQ(received, 0);
    }
    EXPECT_EQ(received, 1);
}

TEST(InterruptionTest, IgnoredSignalsStayIgnored) {
    struct sigaction ignore {
    }, old;
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &old);
    {
        InterruptionGuard guard;
        ::raise(SIGINT);
        EXPECT_NO_THROW(checkInterruption());
    }
    ::sigaction(SIGINT, &old, nullptr);
}

TEST(InterruptionTest, UninterruptedWorkIsUntouched) {
    CountingHandler handler(SIGINT);
    MersenneTwisterUniformRng a(42), b(42);
    RngSequence<MersenneTwisterUniformRng> skipped(3, a), drawn(3, b);
    discardSequences(skipped, 5);
    std::vector<Real> x(3), y(3);
    for (int i = 0; i < 6; ++i)
        drawn.fill(y.data());
    skipped.fill(x.data());
    EXPECT_EQ(x, y);
    EXPECT_EQ(received, 0);
}

TEST(InterruptionTest, EveryThreadOfTheWorkStopsAtItsNextCheck) {
    CountingHandler handler(SIGINT);
    std::atomic<int> stopped{0};
    std::atomic<long> checks{0};
    try {
        InterruptionGuard guard;
        // each range checks until stopped: one stopping first must not let the others run
        // to their end (they never would: the loop has no end of its own)
        forEachRange(4, 4, 1, [&](std::size_t first, std::size_t) {
            if (first == 0)
                ::raise(SIGINT);
            try {
                for (;;) {
                    checkInterruption();
                    ++checks;
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                }
            } catch (const Interrupted&) {
                ++stopped;
                throw;
            }
        });
        FAIL() << "no exception";
    } catch (const Interrupted& e) {
        EXPECT_EQ(e.signal(), SIGINT);
    }
    EXPECT_EQ(stopped.load(), 4);
    // handed back once, when the guard went
    EXPECT_EQ(received, 1);
    EXPECT_NO_THROW(checkInterruption());
}
