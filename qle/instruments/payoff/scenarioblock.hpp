// A block of stored scenarios that expression trees evaluate column at a time.
#ifndef kestrova_qle_instruments_payoff_scenarioblock_hpp
#define kestrova_qle_instruments_payoff_scenarioblock_hpp

#include <algorithm>
#include <cstddef>
#include <memory>
#include <qle/instruments/payoff/commons.hpp>
#include <vector>

namespace QuantLib {

    /*! Scenarios evaluated together, all at one current point. The values of a column at
        that point are held contiguously, one per scenario, so that a node computes its
        value for the whole block in one loop over arrays. A column is read from the
        scenarios when a node first asks for it at the current point: the points a tree
        does not read there cost nothing. Every scenario gets the bits it gets evaluated
        alone on a ScenarioPath, as both read through GridPoint. */
    class ScenarioBlock {
      public:
        /*! the most scenarios in a block: a node's operands and result, 2 KB each, stay
            in the first-level cache, and a block of stored paths in the second */
        static constexpr Size capacity = 256;

        /*! scenarios of \p assetNum columns on \p grid; \p columns are those a scenario
            read alone (see path) fills */
        ScenarioBlock(Size assetNum, const DatedTimeGrid& grid, std::vector<Size> columns);
        ~ScenarioBlock();
        ScenarioBlock(const ScenarioBlock&) = delete;
        ScenarioBlock& operator=(const ScenarioBlock&) = delete;

        /*! \p n scenarios, the b-th numbered numbers[b] with the value of column k at grid
            point i at bases[b][k * columnStride + i * pointStride]; the point is grid
            index 0 */
        void view(Size n, const Size* numbers, const Real* const* bases,
                  std::ptrdiff_t columnStride, std::ptrdiff_t pointStride);

        /*! the next block's b-th scenario (b < n) lies \p offset values after this block's:
            each column read here is then fetched there too, so that the next block finds
            it in the cache instead of waiting for memory at every scenario (until the
            next view) */
        void lookAhead(std::ptrdiff_t offset, Size n) {
            ahead_ = offset;
            aheadSize_ = std::min(n, n_);
        }
        //! the scenarios of \p paths, which must lay their values out alike
        void view(const ScenarioPath* const* paths, Size n);

        Size size() const { return n_; }
        //! number of the b-th scenario in its file
        Size scenario(Size b) const { return numbers_[b]; }
        //! the value of column \p k at grid point \p i in the b-th scenario
        Real value(Size b, Size k, Size i) const {
            return bases_[b][k * colStride_ + i * ptStride_];
        }
        const DatedTimeGrid& timeGrid() const { return grid_; }

        //! grid index and time of the current point, as ScenarioPath reports them
        Size pos() const { return point_.pos; }
        Time t() const { return point_.t; }
        void moveTo(Size i) const { moveTo(GridPoint::index(i, grid_)); }
        void moveTo(const LinearInterpolationHelper& h) const { moveTo(GridPoint::date(h)); }
        void moveToTime(Time x) const { moveTo(GridPoint::time(x, grid_)); }
        void moveTo(const GridPoint& p) const;

        //! column \p k at the current point, one value per scenario (valid until the next move)
        const Real* column(Size k) const {
            if (k < slot_.size() && fresh_[k])
                return slot_[k].get();
            return gather(k);
        }

        /*! the b-th scenario alone, at the current point, for nodes that read one scenario
            at a time */
        const ScenarioPath& path(Size b) const;

        /*! Puts the current point back when it goes out of scope, with the columns read
            there in the very buffers column() gave: a parent that holds a column across a
            child that moves the block still reads the values of its own point. */
        class PointGuard {
          public:
            explicit PointGuard(const ScenarioBlock& b);
            ~PointGuard();
            PointGuard(const PointGuard&) = delete;
            PointGuard& operator=(const PointGuard&) = delete;

          private:
            const ScenarioBlock& b_;
            GridPoint point_;
            std::size_t mark_, columns_;
        };

        /*! calls f(sub, at) with the block of the scenarios b for which mask[b] == value,
            in order, at[i] being the position in this block of the sub-block's i-th
            (nothing when there is none); the sub-block stands at this block's point */
        template <class Mask, class F> void where(const Mask* mask, bool value, F&& f) const {
            Size at[capacity], n = 0;
            for (Size b = 0; b < n_; ++b)
                if (bool(mask[b]) == value)
                    at[n++] = b;
            if (n == 0)
                return;
            if (n == n_) {
                f(*this, static_cast<const Size*>(at));
                return;
            }
            f(select(at, n), static_cast<const Size*>(at));
        }

      private:
        const Real* gather(Size k) const;
        const ScenarioBlock& select(const Size* at, Size n) const;

        Size assetNum_;
        const DatedTimeGrid& grid_;
        std::vector<Size> columns_;
        Size n_ = 0;
        Size numbers_[capacity];
        const Real* bases_[capacity];
        std::ptrdiff_t colStride_ = 0, ptStride_ = 1;
        std::ptrdiff_t ahead_ = 0;
        Size aheadSize_ = 0;
        mutable GridPoint point_;
        // per column: its values at the current point, and whether they are read yet
        mutable std::vector<std::unique_ptr<Real[]>> slot_;
        mutable std::vector<char> fresh_;
        mutable std::vector<Size> freshList_;
        // what the guards in scope put back: columns and their values, innermost last
        mutable std::vector<Size> savedColumns_;
        mutable std::vector<Real> savedValues_;
        mutable std::unique_ptr<ScenarioBlock> sub_;
        mutable std::unique_ptr<ScenarioPath> path_;
    };

} // namespace QuantLib

#endif
