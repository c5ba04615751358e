// The common interface of the random sequence generators and their type names.
#ifndef kestrova_qle_math_randomnumbers_rsgwrapper_hpp
#define kestrova_qle_math_randomnumbers_rsgwrapper_hpp

#include <optional>
#include <ql/types.hpp>
#include <qle/utilities/interruption.hpp>
#include <string>
#include <utility>
#include <vector>

namespace QuantLib {

    //! Source of the points: a pseudo-random engine or a low-discrepancy sequence.
    enum RandomType { Sobol = 0, Pseudo = 1, Halton = 2, Faure = 3 };

    //! Distribution the uniform points are mapped to.
    enum RandomTransformType {
        Uniform = 0,
        BoxMullerNormal = 1,
        CentralLimitNormal = 2,
        InvNormal = 3,
        Possion = 4,
        StudentT = 5,
        External = 6
    };

    //! Uniform engine behind a pseudo-random generator.
    enum CrudeRandomType { MersenneTwister = 0, Knuth = 1, Ranlux3 = 2, Ranlux4 = 3, Lecuyer = 4 };

    //! A generator of random sequences of fixed length, as consumed by scenario generation.
    class IRsgWrapper {
      public:
        virtual ~IRsgWrapper() = default;
        virtual std::string type() const { return type_; }
        //! back to the state right after construction (after the skipped sequences)
        virtual void reset() = 0;
        //! a fresh vector of dimension() values; the sample weight is not carried
        virtual std::vector<Real> nextSequence() = 0;
        /*! Positions the generator at sequence \p n after the skipped ones: the next
            nextSequence() returns what the (n+1)-th after reset() returns. This is how each
            range of a run cut into scenario ranges draws what the whole run draws there. By
            default: reset(), then n sequences drawn and dropped. */
        virtual void seek(Size n);

        long dimension() const { return dimension_; }
        long sampleNum() const { return sampleNum_; }
        long seed() const { return seed_; }
        long skip() const { return skip_; }
        bool isMomentMatching() const { return isMomentMatching_; }
        RandomTransformType randomTransformType() const { return randomTransformType_; }

      protected:
        IRsgWrapper(std::string type, long dimension, long seed, long skip, long sampleNum,
                    bool isMomentMatching, RandomTransformType randomTransformType)
            : type_(std::move(type)), dimension_(dimension), seed_(seed), skip_(skip),
              sampleNum_(sampleNum), isMomentMatching_(isMomentMatching),
              randomTransformType_(randomTransformType) {}

        std::string type_;
        long dimension_;
        long seed_;
        long skip_;
        long sampleNum_;
        bool isMomentMatching_;
        RandomTransformType randomTransformType_;
    };

    inline void IRsgWrapper::seek(Size n) {
        reset();
        for (Size i = 0; i < n; ++i) {
            checkInterruption();
            nextSequence();
        }
    }

    //! Wraps a sequence generator G offering dimension(), fill(Real*), advance(Size) and
    //! jumps (see sequencegenerators.hpp).
    /*! G is held by value so that a draw costs no indirection and writes straight into
        the returned vector; the copy taken at construction (after the caller has
        skipped) is what reset() returns to. std::optional is used because some engines
        (Ranlux) are copy-constructible but not copy-assignable. */
    template <class G> class RsgWrapper : public IRsgWrapper {
      public:
        RsgWrapper(const std::string& type, const G& rsg, long seed, long skip, long sampleNum,
                   bool isMomentMatching, RandomTransformType randomTransformType)
            : IRsgWrapper(type, static_cast<long>(rsg.dimension()), seed, skip, sampleNum,
                          isMomentMatching, randomTransformType),
              rsg_(rsg), saved_(rsg) {}

        void reset() override {
            rsg_.emplace(saved_);
            position_ = 0;
        }
        /*! A generator that jumps (G::jumps, Sobol) starts again from its saved copy; any
            other moves on from where it is when \p n lies ahead, so that a worker taking
            ranges in order draws through each gap once. */
        void seek(Size n) override {
            if (G::jumps || n < position_) {
                reset();
                rsg_->advance(n);
            } else {
                rsg_->advance(n - position_);
            }
            position_ = n;
        }
        std::vector<Real> nextSequence() override {
            std::vector<Real> out(static_cast<Size>(dimension_));
            rsg_->fill(out.data());
            ++position_;
            return out;
        }

        const G& generator() const { return *rsg_; }

      private:
        std::optional<G> rsg_;
        G saved_;
        Size position_ = 0; // sequences drawn since construction or reset()
    };

} // namespace QuantLib

#endif
