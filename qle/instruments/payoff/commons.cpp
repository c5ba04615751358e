/*
 * Implements the pieces every scenario expression tree shares. LocationHelper maps upper-cased
 * column names to column indexes. LinearInterpolationHelper and GridPoint turn a grid index, time
 * or date into one or two grid indexes with their weights. ScenarioPath holds or views one
 * scenario and moves a cursor that fills current_underlyings for its active columns. A
 * ScenarioPoint is checked and placed on a grid once; afterwards its moveTo hands the same
 * GridPoint to a path or a block, so place must come first. get_scenarioPath binds a tree through
 * setLocation before it builds the path, and setDepth keeps every tree within maxDepth.
 */
#include <algorithm>
#include <boost/algorithm/string/case_conv.hpp>
#include <cstdio>
#include <ql/errors.hpp>
#include <ql/settings.hpp>
#include <ql/time/daycounters/actualactual.hpp>
#include <ql/utilities/null.hpp>
#include <qle/instruments/payoff/commons.hpp>
#include <qle/instruments/payoff/scenarioblock.hpp>
#include <qle/resultfile/scenarioresultreader.hpp>
#include <set>
#include <stdexcept>

namespace QuantLib {

    LocationHelper::LocationHelper(const std::map<std::string, Size>& m, const DatedTimeGrid& grid,
                                   const Calendar& cal)
        : timeGrid(grid), calendar(cal) {
        // The first column of a name wins, as in the reader's own lookups.
        for (const auto& kv : m) {
            // Upper-casing merges names that differ only in case, and the smaller index is kept:
            // "Spot" at 3 and "SPOT" at 1 both give SPOT → 1, in either iteration order.
            std::string key = boost::algorithm::to_upper_copy(kv.first);
            auto it = location_map.find(key);
            if (it == location_map.end() || kv.second < it->second)
                location_map[key] = kv.second;
        }
    }

    Size LocationHelper::location(const std::string& name) const {
        auto it = location_map.find(boost::algorithm::to_upper_copy(name));
        // Null<Size>() marks a name the file lacks; callers must test for it before using the
        // result as a column.
        return it == location_map.end() ? Null<Size>() : it->second;
    }

    LinearInterpolationHelper::LinearInterpolationHelper(const Date& date,
                                                         const DatedTimeGrid& grid,
                                                         const DayCounter& dayCounter)
        : d(date) {
        const std::vector<Date>& dates = grid.dates();
        // The date axis must match the time axis point for point; an empty grid fails here before
        // dates.back() is read.
        QL_REQUIRE(!dates.empty() && dates.size() == grid.size(),
                   "time grid has " << dates.size() << " dates for " << grid.size() << " points");
        // As the reader's own date interpolation: no value is made up past the last point.
        QL_REQUIRE(d <= dates.back(), "date must be smaller than or equal to scenario maxDate("
                                          << dates.back() << ")");
        const Size last = grid.size() - 1;
        // pos is stored as the grid's closestIndex_Date gives it; the values are read only through
        // pos1, pos2 and the weights.
        pos = grid.closestIndex_Date(d);
        // Dates are placed on the grid's own axis: between two grid dates, linearly in
        // days; a date on a grid date is that point. Only before the grid (history) does
        // the day counter measure the distance to its first date.
        if (d < dates.front()) {
            // Before the first date, t is negative and both indexes are 0, so the value read is
            // the first grid value, held flat into history.
            t = -dayCounter.yearFraction(d, dates.front());
            pos1 = pos2 = 0;
        } else if (d == dates.back()) {
            t = grid[last];
            pos1 = pos2 = last;
        } else {
            // upper_bound finds the first date after d, so j is the last date not after it. Here
            // front ≤ d < back, so j + 1 is a valid index. With dates Jan 1, Jan 11, Jan 21 and d
            // = Jan 5, j = 0.
            Size j = std::upper_bound(dates.begin(), dates.end(), d) - dates.begin() - 1;
            if (dates[j] == d) {
                t = grid[j];
                pos1 = pos2 = j;
            } else {
                // w is the share of days elapsed in the interval. For Jan 5 between Jan 1 and Jan
                // 11, w = 4/10 = 0.4, weight1 = 0.6 and weight2 = 0.4. t moves the same 0.4 of the
                // way from grid[0] to grid[1].
                Real w = Real(d - dates[j]) / Real(dates[j + 1] - dates[j]);
                t = grid[j] + (grid[j + 1] - grid[j]) * w;
                pos1 = j;
                pos2 = j + 1;
                weight1 = 1.0 - w;
                weight2 = w;
                // Returns early so the full-weight default below does not overwrite these weights.
                return;
            }
        }
        // Every case that reads a single point gives it full weight.
        weight1 = 1.0;
        weight2 = 0.0;
    }

    ScenarioPath::ScenarioPath(Size scen, Size assets, std::vector<ext::shared_ptr<Array>> columns,
                               const DatedTimeGrid& grid)
        : scenCount(scen), assetNum(assets), data(std::move(columns)),
          current_underlyings(assets, 0.0), timeGrid_(grid) {
        QL_REQUIRE(data.size() == assetNum,
                   "scenario path has " << data.size() << " columns; expected " << assetNum);
        const Size T = grid.size();
        // All columns go into one buffer, column after column: with T = 5, column 2 at point 3 is
        // owned_[13]. That is why colStride_ is T and pointStride_ keeps its default of 1.
        owned_.resize(assetNum * T);
        for (Size k = 0; k < assetNum; ++k) {
            QL_REQUIRE(data[k] && data[k]->size() == T, "column " << k << " of scenario " << scen
                                                                  << " does not have " << T
                                                                  << " values");
            std::copy(data[k]->begin(), data[k]->end(), owned_.begin() + k * T);
        }
        // base_ points into owned_ and is set only after owned_ has its final size; resizing
        // owned_ later would leave base_ pointing at freed memory.
        base_ = owned_.data();
        colStride_ = std::ptrdiff_t(T);
        setAllColumnsActive();
        // Starts at grid point 0, so current_underlyings holds real values from the start; an
        // empty grid fails here through outOfGrid.
        set_current_underlyings(0);
    }

    // This constructor holds no data and base_ stays null, so view must be called before any move.
    ScenarioPath::ScenarioPath(Size assets, const DatedTimeGrid& grid)
        : assetNum(assets), current_underlyings(assets, 0.0), timeGrid_(grid) {
        setAllColumnsActive();
    }

    // No stride or index is checked here. The caller's memory must outlive every read, and
    // current_underlyings keeps the previous scenario's values until the next move.
    void ScenarioPath::view(Size scen, const Real* base, std::ptrdiff_t columnStride,
                            std::ptrdiff_t pointStride) {
        scenCount = scen;
        base_ = base;
        colStride_ = columnStride;
        pointStride_ = pointStride;
    }

    void ScenarioPath::setAllColumnsActive() {
        std::vector<Size> all(assetNum);
        for (Size k = 0; k < assetNum; ++k)
            all[k] = k;
        active_ = std::move(all);
    }

    void ScenarioPath::setActiveColumns(std::vector<Size> columns) {
        // Sorting and deduplicating means each column is filled once per move. An out-of-range
        // column fails before active_ changes, so the previous set stays in place. An empty list
        // is accepted, and moves then fill nothing.
        std::sort(columns.begin(), columns.end());
        columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
        for (Size k : columns)
            QL_REQUIRE(k < assetNum, "column " << k << " is not one of the " << assetNum
                                               << " columns of the scenario");
        active_ = std::move(columns);
    }

    void PayoffMC::calc_block(const ScenarioBlock& block, Real* out) const {
        // By default each scenario is evaluated alone, in block order; nodes may override this to
        // work on the whole block at once.
        for (Size b = 0; b < block.size(); ++b)
            out[b] = calc_payoff(block.path(b));
    }

    void ConditionMC::check_block(const ScenarioBlock& block, bool* out) const {
        for (Size b = 0; b < block.size(); ++b)
            out[b] = check(block.path(b));
    }

    // Kept out of line and noreturn so the inline set_current_underlyings stays small.
    void ScenarioPath::outOfGrid(Size) {
        QL_FAIL("t_pos is not exist - t_pos must be smaller than timegrid_num");
    }

    GridPoint GridPoint::index(Size i, const TimeGrid& grid) {
        GridPoint p;
        // Exact form: only i1 is read, and t is the grid time itself.
        p.i1 = p.i2 = p.pos = i;
        p.t = grid[i];
        return p;
    }

    GridPoint GridPoint::time(Time x, const DatedTimeGrid& grid) {
        const Size n = grid.closestIndex(x, 1);
        // The exact match is tested first so that a grid time reads its stored value and not one
        // rebuilt by the linear formula.
        if (grid[n] == x) // on a grid point: its values, exactly
            return index(n, grid);
        const Size b = grid.closestIndex(x, -1);
        // A time with no grid point after it cannot be bracketed, so it throws instead of
        // extrapolating.
        if (b + 1 >= grid.size())
            throw std::out_of_range("time " + std::to_string(x) + " is after the last grid time " +
                                    std::to_string(grid.back()));
        GridPoint p;
        // value then weights the two neighbours by distance in time. With t0 = 0.5, t1 = 1 and x =
        // 0.75, the result is (v0·0.25 + v1·0.25)/0.5, an even mix.
        p.form = Linear;
        p.i1 = p.pos = b;
        p.i2 = b + 1;
        p.x = p.t = x;
        p.t0 = grid[b];
        p.t1 = grid[b + 1];
        return p;
    }

    GridPoint GridPoint::date(const LinearInterpolationHelper& h) {
        GridPoint p;
        p.form = Weighted;
        // The cursor reports the lower neighbour pos1, not the helper's closest-date pos.
        p.i1 = p.pos = h.pos1;
        p.i2 = h.pos2;
        p.w1 = h.weight1;
        p.w2 = h.weight2;
        p.t = h.t;
        return p;
    }

    void ScenarioPath::moveTo(const GridPoint& p) const {
        // Both indexes are checked before any column is read, so a failing move leaves values, pos
        // and t unchanged.
        if (p.i1 >= timeGrid_.size() || p.i2 >= timeGrid_.size())
            outOfGrid(std::max(p.i1, p.i2));
        for (Size k : active_)
            current_underlyings[k] = p.value(base_ + k * colStride_, pointStride_);
        pos = p.pos;
        t = p.t;
    }

    void ScenarioPath::set_current_underlyings_interp(Time x) const {
        moveTo(GridPoint::time(x, timeGrid_));
    }

    void ScenarioPath::set_current_underlyings_interp(const LinearInterpolationHelper& h) const {
        moveTo(GridPoint::date(h));
    }

    ScenarioPath::PointGuard::PointGuard(const ScenarioPath& p)
        : p_(p), pos_(p.pos), t_(p.t), mark_(p.saved_.size()) {
        p.saved_.insert(p.saved_.end(), p.current_underlyings.begin(), p.current_underlyings.end());
    }

    ScenarioPath::PointGuard::~PointGuard() {
        // Restores every column, active or not, then drops this guard's slice so an enclosing
        // guard finds its own slice at the end again.
        std::copy(p_.saved_.begin() + mark_, p_.saved_.end(), p_.current_underlyings.begin());
        p_.saved_.resize(mark_);
        p_.pos = pos_;
        p_.t = t_;
    }

    ScenarioPoint ScenarioPoint::gridIndex(Size t_pos) {
        ScenarioPoint p(Index);
        p.t_pos_ = t_pos;
        return p;
    }

    ScenarioPoint ScenarioPoint::time(Time t) {
        ScenarioPoint p(TimeKind);
        p.t_ = t;
        return p;
    }

    ScenarioPoint ScenarioPoint::date(const Date& d) {
        // Only dates are checked when the point is made; indexes and times are checked by place,
        // against the grid.
        QL_REQUIRE(d >= evaluationDate(), "date must be later than evaluationDate");
        ScenarioPoint p(DateKind);
        p.d_ = d;
        return p;
    }

    void ScenarioPoint::place(const DatedTimeGrid& grid) {
        // point_ is the default Exact point at index 0 until place runs, so moveTo before place
        // reads grid point 0.
        switch (kind_) {
        case Index:
            QL_REQUIRE(t_pos_ < grid.size(),
                       "t_pos is not exist - t_pos must be smaller than timegrid_num");
            point_ = GridPoint::index(t_pos_, grid);
            break;
        case TimeKind:
            // Times are limited to [0, last grid time]; negative times are rejected here, although
            // dates may still reach history through the day counter.
            QL_REQUIRE(t_ >= 0.0, "t must be positive");
            QL_REQUIRE(t_ <= grid.back(), "t must be smaller than or equal to scenario maxTime("
                                              << grid.back() << ")");
            point_ = GridPoint::time(t_, grid);
            break;
        case DateKind:
            point_ = GridPoint::date(
                LinearInterpolationHelper(d_, grid, ActualActual(ActualActual::ISDA)));
            break;
        }
    }

    void ScenarioPoint::moveTo(const ScenarioPath& path) const { path.moveTo(point_); }

    void ScenarioPoint::moveTo(const ScenarioBlock& block) const { block.moveTo(point_); }

    ScenarioPath PathCalculatableMC::get_scenarioPath(Size scenCount,
                                                      const ScenarioResultReader& reader,
                                                      const Calendar& calendar) const {
        // The helper lives only for this call, so setLocation must copy out whatever it needs; it
        // holds a reference to the reader's grid.
        LocationHelper helper(reader.location_map(), reader.timeGrid(), calendar);
        setLocation(helper);
        // The path keeps a reference to reader.timeGrid(), so the reader must outlive it.
        return ScenarioPath(scenCount, reader.assetNum(), reader.multiPath_ptr(scenCount),
                            reader.timeGrid());
    }

    void PathCalculatableMC::setDepth(std::initializer_list<const PathCalculatableMC*> children) {
        // A node is one level deeper than its deepest child, and a leaf keeps the default 1:
        // children at depths 3 and 5 give 6.
        Size deepest = 0;
        for (const PathCalculatableMC* c : children)
            deepest = std::max(deepest, c->depth());
        checkDepth(deepest + 1);
    }

    void PathCalculatableMC::checkDepth(Size depth) {
        // Children at depth 1000 would make a node at 1001, so that construction fails.
        QL_REQUIRE(depth <= maxDepth, "the tree would be "
                                          << depth << " levels deep; at most " << maxDepth
                                          << " are supported (sum many terms as a balanced "
                                             "tree, or aggregate over dates with one node)");
        depth_ = depth;
    }

    std::vector<std::string> mergeNames(const std::vector<std::vector<std::string>>& lists) {
        // std::set sorts and removes duplicates, so the names come out in case-sensitive byte
        // order.
        std::set<std::string> all;
        for (const auto& l : lists)
            all.insert(l.begin(), l.end());
        return std::vector<std::string>(all.begin(), all.end());
    }

    std::string fixedText(Real x) {
        char buf[512];
        // "%f" writes six decimals, so 2.5 becomes "2.500000"; snprintf truncates any text longer
        // than the buffer.
        std::snprintf(buf, sizeof(buf), "%f", x);
        return buf;
    }

    Date evaluationDate() {
        Date e = Settings::instance().evaluationDate();
        // When no evaluation date has been set, the settings hold the null Date, and today's date
        // is used instead.
        return e == Date() ? Date::todaysDate() : e;
    }

} // namespace QuantLib
