/*
 * Holds up to capacity scenarios that share one current grid point and serves each asset column at
 * that point as a contiguous array, one value per scenario. view records where each scenario's
 * values start and the two strides; moveTo changes the point and marks the cached columns stale.
 * gather fills a column the first time it is asked for at that point, using the Exact, Linear or
 * weighted formula. PointGuard saves the columns read at a point and writes them back into the
 * same buffers when it ends. select builds a sub-block of chosen scenarios that reuses the columns
 * already read, and path exposes one scenario as a ScenarioPath.
 */
#include <algorithm>
#include <ql/errors.hpp>
#include <qle/instruments/payoff/scenarioblock.hpp>

namespace QuantLib {

    ScenarioBlock::ScenarioBlock(Size assetNum, const DatedTimeGrid& grid,
                                 std::vector<Size> columns)
        : assetNum_(assetNum), grid_(grid), columns_(std::move(columns)), slot_(assetNum),
          fresh_(assetNum, 0) {
        // Each listed column must exist, since path hands this list to the ScenarioPath it builds.
        for (Size k : columns_)
            QL_REQUIRE(k < assetNum_, "column " << k << " is not one of the " << assetNum_
                                                << " columns of the scenario");
        // The point is set directly rather than through moveTo; no column is fresh yet, so there
        // is nothing to clear.
        point_ = GridPoint::index(0, grid_);
    }

    ScenarioBlock::~ScenarioBlock() = default;

    void ScenarioBlock::view(Size n, const Size* numbers, const Real* const* bases,
                             std::ptrdiff_t columnStride, std::ptrdiff_t pointStride) {
        // numbers_ and bases_ are fixed arrays of capacity entries, so a larger n would write past
        // them.
        QL_REQUIRE(n <= capacity, n << " scenarios do not fit in a block of " << capacity);
        n_ = n;
        std::copy(numbers, numbers + n, numbers_);
        std::copy(bases, bases + n, bases_);
        colStride_ = columnStride;
        ptStride_ = pointStride;
        // Look-ahead is dropped so the previous block's offset is never applied to these bases.
        ahead_ = 0;
        aheadSize_ = 0;
        // Moving to index 0 clears every column marked fresh, so no value read from the previous
        // scenarios is served again.
        moveTo(GridPoint::index(0, grid_));
    }

    void ScenarioBlock::view(const ScenarioPath* const* paths, Size n) {
        QL_REQUIRE(n <= capacity, n << " scenarios do not fit in a block of " << capacity);
        Size numbers[capacity];
        const Real* bases[capacity];
        for (Size b = 0; b < n; ++b) {
            // Every scenario must share the strides, because the block indexes all bases with one
            // colStride_ and ptStride_.
            QL_REQUIRE(paths[b]->columnStride() == paths[0]->columnStride() &&
                           paths[b]->pointStride() == paths[0]->pointStride(),
                       "scenario " << paths[b]->scenCount << " is laid out unlike scenario "
                                   << paths[0]->scenCount);
            numbers[b] = paths[b]->scenCount;
            bases[b] = paths[b]->base();
        }
        // With n == 0 the strides fall back to the constructor defaults, 0 and 1.
        view(n, numbers, bases, n > 0 ? paths[0]->columnStride() : 0,
             n > 0 ? paths[0]->pointStride() : 1);
    }

    void ScenarioBlock::moveTo(const GridPoint& p) const {
        QL_REQUIRE(p.i1 < grid_.size() && p.i2 < grid_.size(),
                   "t_pos is not exist - t_pos must be smaller than timegrid_num");
        point_ = p;
        // Only the columns in freshList_ are reset, so a move costs the number of columns read,
        // not assetNum_.
        for (Size k : freshList_)
            fresh_[k] = 0;
        freshList_.clear();
    }

    const Real* ScenarioBlock::gather(Size k) const {
        QL_REQUIRE(k < assetNum_, "column " << k << " is not one of the " << assetNum_
                                            << " columns of the scenario");
        // Buffers are allocated on first use, capacity values each, and kept across moves and
        // views.
        if (!slot_[k])
            slot_[k].reset(new Real[capacity]);
        Real* out = slot_[k].get();
        const GridPoint& p = point_;
        // o1 and o2 locate the two bracketing points inside one scenario; with colStride_ 10 and
        // ptStride_ 1, column 2 at i1 = 3 gives o1 = 23.
        const std::ptrdiff_t o1 = std::ptrdiff_t(k) * colStride_ + std::ptrdiff_t(p.i1) * ptStride_,
                             o2 = std::ptrdiff_t(k) * colStride_ + std::ptrdiff_t(p.i2) * ptStride_;
        // One loop per form, each the expression GridPoint::value evaluates.
        switch (p.form) {
        case GridPoint::Exact:
            for (Size b = 0; b < n_; ++b)
                out[b] = bases_[b][o1];
            break;
        case GridPoint::Linear: {
            // value = (v1*(t1-x) + v2*(x-t0)) / (t1-t0); with t0 = 1, t1 = 3 and x = 2 each point
            // gets weight 1/2.
            const Real a = p.t1 - p.x, c = p.x - p.t0, d = p.t1 - p.t0;
            for (Size b = 0; b < n_; ++b)
                out[b] = (bases_[b][o1] * a + bases_[b][o2] * c) / d;
            break;
        }
        // Any other form blends the two points with the weights w1 and w2 already held in the
        // point.
        default:
            for (Size b = 0; b < n_; ++b)
                out[b] = p.w1 * bases_[b][o1] + p.w2 * bases_[b][o2];
            break;
        }
        // Touches the same column at point i1 in the next block's first aheadSize_ scenarios,
        // ahead_ values past each base.
        for (Size b = 0; b < aheadSize_; ++b)
            __builtin_prefetch(bases_[b] + ahead_ + o1, 0, 2);
        fresh_[k] = 1;
        freshList_.push_back(k);
        return out;
    }

    ScenarioBlock::PointGuard::PointGuard(const ScenarioBlock& b)
        : b_(b), point_(b.point_), mark_(b.savedValues_.size()), columns_(b.savedColumns_.size()) {
        for (Size k : b.freshList_) {
            b.savedColumns_.push_back(k);
            const Real* v = b.slot_[k].get();
            // Each saved column adds one run of n_ values, in freshList_ order, matching the
            // column pushed just before.
            b.savedValues_.insert(b.savedValues_.end(), v, v + b.n_);
        }
    }

    ScenarioBlock::PointGuard::~PointGuard() {
        // Moving back clears what inner code made fresh; the saved runs are then copied into the
        // same slot buffers, so pointers column() returned before the guard again hold this
        // point's values.
        b_.moveTo(point_);
        const Real* v = b_.savedValues_.data() + mark_;
        for (std::size_t j = columns_; j < b_.savedColumns_.size(); ++j, v += b_.n_) {
            const Size k = b_.savedColumns_[j];
            std::copy(v, v + b_.n_, b_.slot_[k].get());
            b_.fresh_[k] = 1;
            b_.freshList_.push_back(k);
        }
        // Shrinking to the marks keeps the entries of enclosing guards.
        b_.savedColumns_.resize(columns_);
        b_.savedValues_.resize(mark_);
    }

    const ScenarioBlock& ScenarioBlock::select(const Size* at, Size n) const {
        // One sub-block is kept and reused, so a second select overwrites the block returned
        // before.
        if (!sub_)
            sub_.reset(new ScenarioBlock(assetNum_, grid_, columns_));
        ScenarioBlock& s = *sub_;
        // Each at[i] must be below n_; only numbers, bases and strides are copied, and the
        // sub-block gets no look-ahead.
        s.n_ = n;
        for (Size i = 0; i < n; ++i) {
            s.numbers_[i] = numbers_[at[i]];
            s.bases_[i] = bases_[at[i]];
        }
        s.colStride_ = colStride_;
        s.ptStride_ = ptStride_;
        s.moveTo(point_);
        // what is read here already is not read again
        for (Size k : freshList_) {
            if (!s.slot_[k])
                s.slot_[k].reset(new Real[capacity]);
            const Real* from = slot_[k].get();
            Real* to = s.slot_[k].get();
            // Picks the selected scenarios' values; at = {1, 4} copies from[1] and from[4] into
            // to[0] and to[1].
            for (Size i = 0; i < n; ++i)
                to[i] = from[at[i]];
            s.fresh_[k] = 1;
            s.freshList_.push_back(k);
        }
        return s;
    }

    const ScenarioPath& ScenarioBlock::path(Size b) const {
        // One ScenarioPath is built on first use and re-pointed at scenario b on each call, so the
        // returned reference holds only until the next call.
        if (!path_) {
            path_.reset(new ScenarioPath(assetNum_, grid_));
            path_->setActiveColumns(columns_);
        }
        path_->view(numbers_[b], bases_[b], colStride_, ptStride_);
        path_->moveTo(point_);
        return *path_;
    }

} // namespace QuantLib
