/*
 * Replays a caller-supplied table of draws, one row per sequence. The constructor checks that
 * there are sampleNum rows of dimension values each. position_ is the next row: nextSequence()
 * returns that row and advances it, reset() sets it to 0, and seek() sets it directly.
 */
#include <qle/math/randomnumbers/externalrsgwrapper.hpp>

#include <ql/errors.hpp>

namespace QuantLib {

    ExternalRsgWrapper_2d::ExternalRsgWrapper_2d(long sampleNum, long dimension,
                                                 const std::vector<std::vector<Real>>& arr2d)
        : IRsgWrapper("External", dimension, 0, 0, sampleNum, false, External), arr2d_(arr2d) {
        // The table is copied into arr2d_ before these checks, so they inspect the member.
        QL_REQUIRE(static_cast<long>(arr2d_.size()) == sampleNum,
                   "array size(" << arr2d_.size() << ") must be same to sampleNum(" << sampleNum
                                 << ")");
        for (Size i = 0; i < arr2d_.size(); ++i)
            QL_REQUIRE(static_cast<long>(arr2d_[i].size()) == dimension,
                       "array[" << i << "] size must be same to dimension(" << dimension << ")");
    }

    void ExternalRsgWrapper_2d::reset() { position_ = 0; }

    void ExternalRsgWrapper_2d::seek(Size n) {
        // n equal to the row count is accepted; it leaves nothing to read, and the next
        // nextSequence() throws.
        QL_REQUIRE(n <= arr2d_.size(), "cannot seek row " << n << " of an external array of "
                                                          << arr2d_.size() << " rows");
        position_ = n;
    }

    std::vector<Real> ExternalRsgWrapper_2d::nextSequence() {
        // An exhausted table throws rather than wrapping around to row 0.
        QL_REQUIRE(position_ < arr2d_.size(), "not enough external array size - " << arr2d_.size());
        return arr2d_[position_++];
    }

} // namespace QuantLib
