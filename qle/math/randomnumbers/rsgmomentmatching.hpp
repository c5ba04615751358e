// Moment matching of Gaussian draws across a batch of scenarios.
#ifndef kestrova_qle_math_randomnumbers_rsgmomentmatching_hpp
#define kestrova_qle_math_randomnumbers_rsgmomentmatching_hpp

#include <ql/errors.hpp>
#include <ql/types.hpp>
#include <qle/math/randomnumbers/boxmullergaussianrsg.hpp>
#include <qle/math/randomnumbers/sequencegenerators.hpp>
#include <qle/utilities/interruption.hpp>
#include <utility>
#include <vector>

namespace QuantLib {

    //! Sample mean of the sequences a generator will produce.
    class RsgMomentMatching {
      public:
        /*! \p build(seed) returns a generator positioned where the matched generator
            will start (i.e. after any skip). Chunk k draws from its own generator built
            with seed + 1000 k; the last chunk takes the remainder of \p sampleNum.
            With one chunk the result is the exact mean of the first \p sampleNum
            sequences of build(seed). SIGINT or SIGTERM stops it (Interrupted). */
        template <class Builder>
        static std::vector<Real> momentMatching_rsg_for_parallel(const Builder& build,
                                                                 unsigned long seed, Size sampleNum,
                                                                 Size chunks = 1) {
            QL_REQUIRE(sampleNum > 0, "sampleNum must be positive - " << sampleNum);
            QL_REQUIRE(chunks > 0 && chunks <= sampleNum,
                       "chunks must be between 1 and sampleNum(" << sampleNum << ") - " << chunks);
            InterruptionGuard guard;
            std::vector<Real> sum, x;
            const Size perChunk = sampleNum / chunks;
            for (Size k = 0; k < chunks; ++k) {
                const auto g = build(seed + 1000UL * k);
                if (sum.empty()) {
                    sum.assign(g.dimension(), 0.0);
                    x.resize(g.dimension());
                }
                const Size n = (k + 1 == chunks) ? sampleNum - perChunk * k : perChunk;
                for (Size j = 0; j < n; ++j) {
                    checkInterruption();
                    g.fill(x.data());
                    for (Size i = 0; i < sum.size(); ++i)
                        sum[i] += x[i];
                }
            }
            for (Real& s : sum)
                s /= static_cast<Real>(sampleNum);
            return sum;
        }
    };

    //! Sequences of G shifted by a fixed mean vector (first-moment matching).
    template <class G> class MeanMatchedRsg {
      public:
        MeanMatchedRsg(const G& rsg, std::vector<Real> mean) : rsg_(rsg), mean_(std::move(mean)) {
            QL_REQUIRE(mean_.size() == rsg_.dimension(),
                       "mean size(" << mean_.size() << ") must be same to dimension("
                                    << rsg_.dimension() << ")");
        }

        void fill(Real* out) const {
            rsg_.fill(out);
            for (Size i = 0; i < mean_.size(); ++i)
                out[i] -= mean_[i];
        }
        void advance(Size n) const { rsg_.advance(n); }
        static constexpr bool jumps = G::jumps;
        Size dimension() const { return mean_.size(); }
        const std::vector<Real>& mean() const { return mean_; }

      private:
        G rsg_;
        std::vector<Real> mean_;
    };

    template <class USG, class IC>
    using InverseCumulativeRsgMM = MeanMatchedRsg<InverseCumulativeSequence<USG, IC>>;

    template <class RNG> using BoxMullerGaussianRsgMM = MeanMatchedRsg<BoxMullerGaussianRsg<RNG>>;

} // namespace QuantLib

#endif
