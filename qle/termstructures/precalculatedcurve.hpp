// A yield curve whose discount factors on a grid are computed once.
#ifndef kestrova_qle_termstructures_precalculatedcurve_hpp
#define kestrova_qle_termstructures_precalculatedcurve_hpp

#include <ql/termstructures/yieldtermstructure.hpp>
#include <ql/timegrid.hpp>
#include <vector>

namespace QuantLib {

    //! Instantaneous forwards and discount factors of one curve on a simulation grid.
    /*! A model (or its process) owns one of these per curve it reads and fills it from its
        set_timeGrid, so that simulation steps read two stored numbers by step index instead of
        evaluating the curve. The values belong to the owner, not to the curve: a curve shared
        by two models or two generations on different grids never holds a shared cache.
    */
    class PrecalculatedCurve {
      public:
        PrecalculatedCurve() = default;
        explicit PrecalculatedCurve(Handle<YieldTermStructure> curve) : curve_(std::move(curve)) {}

        void setCurve(const Handle<YieldTermStructure>& curve) { curve_ = curve; }
        const Handle<YieldTermStructure>& curve() const { return curve_; }

        //! stores forwardRate(t, t, Continuous) and discount(t) at every grid time, with
        //! extrapolation allowed, then keeps a copy of the grid
        void set_timeGrid(const TimeGrid& grid);

        //! continuously compounded instantaneous forward at grid point i (no range check)
        Real precalculated_forward(Size i) const { return forwards_[i]; }
        /*! entry i > 0: ln(P(t_(i-1)) / P(t_i)) / (t_i - t_(i-1)), the rate that carries the
            curve's own discount over the step ending at i (entry 0: the instantaneous forward
            at t_0); a drift on these reproduces the curve's forwards at every grid point */
        const std::vector<Real>& step_forwards() const { return stepForwards_; }
        //! discount factor at grid point i (no range check)
        Real precalculated_discount(Size i) const { return discounts_[i]; }

        const std::vector<Real>& forwards() const { return forwards_; }
        const std::vector<Real>& discounts() const { return discounts_; }
        const TimeGrid& gridTimes() const { return gridTimes_; }
        bool empty() const { return forwards_.empty(); }

      private:
        Handle<YieldTermStructure> curve_;
        TimeGrid gridTimes_;
        std::vector<Real> forwards_, discounts_, stepForwards_;
    };

} // namespace QuantLib

#endif
