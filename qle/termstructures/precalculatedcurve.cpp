/*
 * Fills a PrecalculatedCurve from a time grid. The held curve is evaluated once per grid time for
 * its instantaneous forward and discount factor, and non-finite values are refused. Step forwards
 * are then derived from the ratios of consecutive discounts, and the grid is kept last.
 */
#include <qle/termstructures/precalculatedcurve.hpp>

#include <cmath>
#include <ql/errors.hpp>

namespace QuantLib {

    void PrecalculatedCurve::set_timeGrid(const TimeGrid& grid) {
        // An empty handle fails here, before any vector is resized.
        QL_REQUIRE(!curve_.empty(), "no curve given to precalculate on the time grid");
        // Resizing rather than appending lets a second call on a new grid overwrite every entry,
        // so the sizes always follow the latest grid.
        forwards_.resize(grid.size());
        discounts_.resize(grid.size());
        for (Size i = 0; i < grid.size(); ++i) {
            Time t = grid[i];
            // Equal start and end times ask for the instantaneous forward; the trailing true
            // allows grid times beyond the curve's last date.
            forwards_[i] = curve_->forwardRate(t, t, Continuous, NoFrequency, true).rate();
            discounts_[i] = curve_->discount(t, true);
            // A NaN here would reach every simulated step without a sound.
            QL_REQUIRE(std::isfinite(forwards_[i]) && std::isfinite(discounts_[i]),
                       "curve gives forward rate " << forwards_[i] << " and discount factor "
                                                   << discounts_[i] << " at time " << t
                                                   << " (grid point " << i
                                                   << "); finite numbers are needed");
        }
        // Copying first gives entry 0, and any step of zero length, the instantaneous forward as
        // its step forward.
        stepForwards_ = forwards_;
        for (Size i = 1; i < grid.size(); ++i) {
            const Time dt = grid[i] - grid[i - 1];
            // Repeated grid times would divide by zero, so they keep the copied forward. Example:
            // P(0.5) = 0.99 and P(1.0) = 0.97 give ln(0.99/0.97)/0.5 ≈ 0.0408.
            if (dt > 0.0)
                stepForwards_[i] = std::log(discounts_[i - 1] / discounts_[i]) / dt;
        }
        // The grid is copied only after every point has passed the finiteness check.
        gridTimes_ = grid;
    }

} // namespace QuantLib
