/*
 * Latin-hypercube stratification of a uniform base generator. Each nextSequence() reshuffles
 * permutation_ with rand(), draws one base sequence of b values, and stratify() moves value i into
 * stratum permutation_[i] of width 1/b, optionally through the inverse normal. Type1 returns one
 * such block. Type2 concatenates fresh blocks until dimension_ is reached, which the constructor's
 * divisibility check makes exact. reset() rewinds only the base, and seek() always throws.
 */
#include <qle/math/randomnumbers/latinhsrsgwrapper.hpp>

#include <cstdlib>
#include <ql/errors.hpp>
#include <qle/math/randomnumbers/randomtraitparser.hpp>
#include <utility>

namespace QuantLib {

    namespace {
        // The base constructor's arguments dereference baseRsg before the body runs, so the null
        // check must happen inside the initializer list.
        const IRsgWrapper& checkedBase(const QuantLib::ext::shared_ptr<IRsgWrapper>& b) {
            QL_REQUIRE(b, "baseRsg is null");
            return *b;
        }
    } // namespace

    RsgLatinHsWrapper::RsgLatinHsWrapper(const QuantLib::ext::shared_ptr<IRsgWrapper>& baseRsg,
                                         long dimension, RandomTransformType transform)
        : IRsgWrapper("LatinHS", dimension, checkedBase(baseRsg).seed(),
                      checkedBase(baseRsg).skip(), checkedBase(baseRsg).sampleNum(),
                      checkedBase(baseRsg).isMomentMatching(), transform),
          baseRsgWrapper_(baseRsg) {
        const long b = baseRsg->dimension();
        QL_REQUIRE(b > 0, "baseRsg dimension must be strict positive - " << b);
        // Divisibility lets Type2 fill its output with whole blocks; for example b = 3 and
        // dimension 6 gives two blocks.
        QL_REQUIRE(dimension > 0 && dimension % b == 0,
                   "dimension is not valid with baseRsg's dimension - multiple by each other");
        // Stratifying values that are not uniforms in (0, 1) would silently produce
        // values outside the unit interval.
        const RandomTransformType bt = baseRsg->randomTransformType();
        QL_REQUIRE(bt == Uniform || bt == External,
                   "baseRsg must produce uniforms - "
                       << RandomTraitParser::transform_to_string(bt));
        QL_REQUIRE(transform == Uniform || transform == InvNormal,
                   "LHS transform must be uniform or invnormal - "
                       << RandomTraitParser::transform_to_string(transform));
        // Stratum indices 0 to b-1 are held as Reals so that stratify() can add them to the
        // uniforms directly.
        permutation_.resize(static_cast<Size>(b));
        for (Size i = 0; i < permutation_.size(); ++i)
            permutation_[i] = static_cast<Real>(i);
    }

    // rand() state is not rewound, so sequences drawn after reset() are stratified with different
    // permutations.
    void RsgLatinHsWrapper::reset() { baseRsgWrapper_->reset(); }

    void RsgLatinHsWrapper::seek(Size) {
        QL_FAIL("a Latin-hypercube generator cannot be positioned at a sequence: its shuffles "
                "draw from the C library's rand(), shared with the rest of the process");
    }

    void RsgLatinHsWrapper::shuffle() {
        // Each position i swaps with an index drawn from [0, i], so permutation_ remains a
        // permutation of 0 to b-1.
        for (Size i = 1; i < permutation_.size(); ++i)
            std::swap(permutation_[i], permutation_[static_cast<Size>(std::rand()) % (i + 1)]);
    }

    void RsgLatinHsWrapper::stratify(std::vector<Real>& u) const {
        const Size n = permutation_.size();
        QL_REQUIRE(u.size() == n, "baseRsg returned " << u.size() << " values, expected " << n);
        const Real inv = 1.0 / static_cast<Real>(n);
        if (randomTransformType_ == InvNormal) {
            for (Size i = 0; i < n; ++i)
                u[i] = invNormal_((permutation_[i] + u[i]) * inv);
        } else {
            for (Size i = 0; i < n; ++i)
                u[i] = (permutation_[i] + u[i]) * inv;
        }
    }

    RsgLatinHsWrapper_Type1::RsgLatinHsWrapper_Type1(
        const QuantLib::ext::shared_ptr<IRsgWrapper>& baseRsg, long dimension,
        RandomTransformType transform)
        : RsgLatinHsWrapper(baseRsg, dimension, transform) {
        // Beyond the shared checks, Type1 accepts only a single block.
        QL_REQUIRE(dimension == baseRsg->dimension(),
                   "dimension(" << dimension << ") must be same to baseRsg dimension("
                                << baseRsg->dimension() << ")");
    }

    std::vector<Real> RsgLatinHsWrapper_Type1::nextSequence() {
        shuffle();
        // the base's fresh vector becomes the output: no second allocation
        std::vector<Real> u = baseRsgWrapper_->nextSequence();
        stratify(u);
        return u;
    }

    RsgLatinHsWrapper_Type2::RsgLatinHsWrapper_Type2(
        const QuantLib::ext::shared_ptr<IRsgWrapper>& baseRsg, long dimension,
        RandomTransformType transform)
        : RsgLatinHsWrapper(baseRsg, dimension, transform) {}

    std::vector<Real> RsgLatinHsWrapper_Type2::nextSequence() {
        std::vector<Real> out;
        out.reserve(static_cast<Size>(dimension_));
        // Each pass appends one block of b values; for dimension 6 and b = 3 there are two passes,
        // each with its own shuffle and base draw.
        while (out.size() < static_cast<Size>(dimension_)) {
            shuffle();
            std::vector<Real> u = baseRsgWrapper_->nextSequence();
            stratify(u);
            out.insert(out.end(), u.begin(), u.end());
        }
        return out;
    }

} // namespace QuantLib
