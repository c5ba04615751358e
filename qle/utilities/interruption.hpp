// Long computations that the user can stop: SIGINT and SIGTERM are turned into an exception
// at the next check, so that the stack unwinds and removes what the work had begun.
#ifndef kestrova_qle_utilities_interruption_hpp
#define kestrova_qle_utilities_interruption_hpp

#include <csignal>
#include <stdexcept>

namespace QuantLib {

    //! Thrown at a check after SIGINT or SIGTERM arrived under an InterruptionGuard.
    /*! By the time it is thrown the signal has been handed back to the handler that was in
        place before the guard: a Python caller finds it pending (KeyboardInterrupt for
        SIGINT), a program without a handler for SIGTERM ends as it would have. */
    class Interrupted : public std::runtime_error {
      public:
        explicit Interrupted(int signal);
        int signal() const { return signal_; }

      private:
        int signal_;
    };

    /*! While at least one guard lives on the main thread, SIGINT and SIGTERM only set a flag
        that checkInterruption() turns into Interrupted, on every thread and at every check
        until the last guard goes, which restores the previous handlers. A signal whose handler was
       SIG_IGN stays ignored. Guards made on other threads change nothing: signals belong to the
       main thread's caller. */
    class InterruptionGuard {
      public:
        InterruptionGuard();
        ~InterruptionGuard();
        InterruptionGuard(const InterruptionGuard&) = delete;
        InterruptionGuard& operator=(const InterruptionGuard&) = delete;

      private:
        bool active_;
    };

    namespace detail {
        extern volatile std::sig_atomic_t pendingSignal;
        [[noreturn]] void throwInterrupted();
    } // namespace detail

    //! Throws Interrupted if a guarded signal has arrived; costs one load otherwise.
    inline void checkInterruption() {
        if (detail::pendingSignal != 0)
            detail::throwInterrupted();
    }

} // namespace QuantLib

#endif
