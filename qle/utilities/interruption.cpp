#include <qle/utilities/interruption.hpp>

#include <mutex>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace QuantLib {

    namespace detail {
        volatile std::sig_atomic_t pendingSignal = 0;
    } // namespace detail

    namespace {

        const int guardedSignals[] = {SIGINT, SIGTERM};

        std::mutex guardMutex;
        int guardDepth = 0;
        struct sigaction previous[2];
        bool installed[2] = {false, false};
        volatile std::sig_atomic_t caughtSignal = 0;

        extern "C" void recordSignal(int sig) { detail::pendingSignal = sig; }

        // asked on every long call from Python: the answer is kept per thread
        bool onMainThread() {
            thread_local const bool isMain =
                ::getpid() == static_cast<pid_t>(::syscall(SYS_gettid));
            return isMain;
        }

        void restoreHandlers() {
            for (int i = 0; i < 2; ++i)
                if (installed[i]) {
                    ::sigaction(guardedSignals[i], &previous[i], nullptr);
                    installed[i] = false;
                }
        }

        std::string describe(int sig) {
            return sig == SIGINT ? "interrupted (SIGINT)" : "terminated (SIGTERM)";
        }

    } // namespace

    Interrupted::Interrupted(int signal) : std::runtime_error(describe(signal)), signal_(signal) {}

    InterruptionGuard::InterruptionGuard() : active_(onMainThread()) {
        if (!active_)
            return;
        std::lock_guard<std::mutex> lock(guardMutex);
        if (guardDepth++ > 0)
            return;
        detail::pendingSignal = 0;
        caughtSignal = 0;
        for (int i = 0; i < 2; ++i) {
            struct sigaction old;
            if (::sigaction(guardedSignals[i], nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
                continue;
            struct sigaction mine {};
            mine.sa_handler = recordSignal;
            sigemptyset(&mine.sa_mask);
            if (::sigaction(guardedSignals[i], &mine, &previous[i]) == 0)
                installed[i] = true;
        }
    }

    InterruptionGuard::~InterruptionGuard() {
        if (!active_)
            return;
        std::lock_guard<std::mutex> lock(guardMutex);
        if (--guardDepth > 0)
            return;
        restoreHandlers();
        // the signal goes to its owner now that the work is undone: Python's handler raises
        // KeyboardInterrupt, a default SIGTERM ends the process; one that came after the last
        // check is not lost either
        const int sig = caughtSignal ? caughtSignal : detail::pendingSignal;
        caughtSignal = 0;
        detail::pendingSignal = 0;
        if (sig != 0)
            ::raise(sig);
    }

    namespace detail {
        void throwInterrupted() {
            const int sig = pendingSignal;
            // The flag stays up until the last guard goes, so that every thread of the work
            // stops at its next check rather than finishing its share; the last guard hands
            // the signal back once what the work had begun is removed.
            caughtSignal = sig;
            throw Interrupted(sig);
        }
    } // namespace detail

} // namespace QuantLib
