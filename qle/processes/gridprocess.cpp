/*
 * Sizes a grid process's diagnostic storage and reads stored draws back, giving 0 outside the
 * sized range.
 */
#include <qle/processes/gridprocess.hpp>

namespace QuantLib {

    void GridProcessExt::set_mutable_value_preset(const TimeGrid& grid) {
        debugArray1_ = Array(grid.size(), 0.0);
        debugArray2_ = Array(grid.size(), 0.0);
        // One array per factor: a two-factor process keeps two draws per grid point.
        debugRandom_.assign(factors_, Array(grid.size(), 0.0));
    }

    Real GridProcessExt::debug_random(Size factor, Size t) const {
        if (factor < debugRandom_.size() && t < debugRandom_[factor].size())
            return debugRandom_[factor][t];
        return 0.0;
    }

} // namespace QuantLib
