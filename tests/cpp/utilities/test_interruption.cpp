#include <qle/math/randomnumbers/sequencegenerators.hpp>
#include <qle/utilities/interruption.hpp>

#include <gtest/gtest.h>
#include <ql/math/randomnumbers/mt19937uniformrng.hpp>

#include <csignal>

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
