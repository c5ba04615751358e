#include <qle/termstructures/precalculatedcurve.hpp>

#include <ql/errors.hpp>

namespace QuantLib {

    void PrecalculatedCurve::set_timeGrid(const TimeGrid& grid) {
        QL_REQUIRE(!curve_.empty(), "no curve given to precalculate on the time grid");
        forwards_.resize(grid.size());
        discounts_.resize(grid.size());
        for (Size i = 0; i < grid.size(); ++i) {
            Time t = grid[i];
            forwards_[i] = curve_->forwardRate(t, t, Continuous, NoFrequency, true).rate();
            discounts_[i] = curve_->discount(t, true);
        }
        gridTimes_ = grid;
    }

} // namespace QuantLib
