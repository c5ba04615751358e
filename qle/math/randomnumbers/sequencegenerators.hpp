// The pseudo-random and low-discrepancy Gaussian sequence generators of the scenario engine.
#ifndef kestrova_qle_math_randomnumbers_sequencegenerators_hpp
#define kestrova_qle_math_randomnumbers_sequencegenerators_hpp

#include <algorithm>
#include <cstdint>
#include <limits>
#include <ql/errors.hpp>
#include <ql/math/randomnumbers/sobolrsg.hpp>
#include <ql/types.hpp>
#include <qle/utilities/interruption.hpp>
#include <utility>
#include <vector>

namespace QuantLib {

    /*! \file
        Sequence generators that write each sequence straight into a caller's buffer.

        They compose QuantLib's engines, low-discrepancy sequences and inverse
        cumulative distributions exactly as RandomSequenceGenerator and
        InverseCumulativeRsg do, and produce the same values, but without their
        per-draw costs: InverseCumulativeRsg copies the whole uniform sample (one
        allocation per draw) and both keep an internal buffer that a caller wanting
        its own vector must copy again. Each generator here offers
        \code
            Size dimension() const;
            void fill(Real* out) const; // writes dimension() values
        \endcode
    */

    //! One value of a scalar generator (uniform engine or scalar transform) per position.
    template <class RNG> class RngSequence {
      public:
        RngSequence(Size dimension, const RNG& rng) : dimension_(dimension), rng_(rng) {
            QL_REQUIRE(dimension > 0, "dimension must be strict positive");
        }
        void fill(Real* out) const {
            for (Size i = 0; i < dimension_; ++i)
                out[i] = rng_.next().value;
        }
        void advance(Size n) const {
            for (Size j = 0; j < n; ++j) {
                checkInterruption();
                for (Size i = 0; i < dimension_; ++i)
                    rng_.next();
            }
        }
        Size dimension() const { return dimension_; }
        static constexpr bool jumps = false;

      private:
        Size dimension_;
        RNG rng_;
    };

    //! A QuantLib low-discrepancy sequence (SobolRsg, HaltonRsg, FaureRsg).
    template <class LDS> class LowDiscrepancySequence {
      public:
        explicit LowDiscrepancySequence(const LDS& lds) : lds_(lds) {}
        void fill(Real* out) const {
            const std::vector<Real>& v = lds_.nextSequence().value;
            std::copy(v.begin(), v.end(), out);
        }
        void advance(Size n) const {
            for (Size j = 0; j < n; ++j) {
                checkInterruption();
                lds_.nextSequence();
            }
        }
        Size dimension() const { return lds_.dimension(); }
        static constexpr bool jumps = false;

      private:
        LDS lds_;
    };

    //! Sobol points are normalised straight from the integer sequence, skipping
    //! SobolRsg's own buffer.
    /*! \p position is the number of points the given sequence has skipped (skipTo) without
        drawing any. advance() jumps there directly while no point has been drawn: SobolRsg's
        skipTo() is exact only on a sequence that has not drawn yet. */
    template <> class LowDiscrepancySequence<SobolRsg> {
      public:
        explicit LowDiscrepancySequence(const SobolRsg& lds, Size position = 0)
            : lds_(lds), position_(position) {}
        void fill(Real* out) const {
            const std::vector<std::uint_least32_t>& v = lds_.nextInt32Sequence();
            for (Size i = 0; i < v.size(); ++i)
                out[i] = v[i] * normalization;
            drawn_ = true;
        }
        void advance(Size n) const {
            if (drawn_) {
                for (Size j = 0; j < n; ++j) {
                    checkInterruption();
                    lds_.nextInt32Sequence();
                }
                return;
            }
            QL_REQUIRE(position_ + n <= std::numeric_limits<std::uint_least32_t>::max(),
                       "sobol position " << position_ + n << " is beyond 2^32 - 1");
            position_ += n;
            lds_.skipTo(static_cast<std::uint_least32_t>(position_));
        }
        Size dimension() const { return lds_.dimension(); }
        static constexpr bool jumps = true;

      private:
        // SobolRsg maps its 32-bit integers to (0, 1) by this factor
        static constexpr Real normalization = 0.5 / (1UL << 31);
        // skipTo() is not const
        mutable SobolRsg lds_;
        mutable Size position_;
        mutable bool drawn_ = false;
    };

    //! Inverse cumulative distribution IC applied, in place, to a uniform sequence.
    template <class USG, class IC> class InverseCumulativeSequence {
      public:
        InverseCumulativeSequence(const USG& usg, const IC& ic = IC()) : usg_(usg), ic_(ic) {}
        void fill(Real* out) const {
            usg_.fill(out);
            const Size n = usg_.dimension();
            // a local copy: writes through out cannot alias it, so its parameters stay
            // in registers across the loop
            const IC ic = ic_;
            for (Size i = 0; i < n; ++i)
                out[i] = ic(out[i]);
        }
        //! the uniforms are drawn, the distribution is not evaluated
        void advance(Size n) const { usg_.advance(n); }
        Size dimension() const { return usg_.dimension(); }
        static constexpr bool jumps = USG::jumps;

      private:
        USG usg_;
        IC ic_;
    };

    //! Draws and drops \p n sequences; SIGINT or SIGTERM stops it (Interrupted).
    template <class G> void discardSequences(const G& g, Size n) {
        InterruptionGuard guard;
        std::vector<Real> scratch(g.dimension());
        for (Size i = 0; i < n; ++i) {
            checkInterruption();
            g.fill(scratch.data());
        }
    }

} // namespace QuantLib

#endif
