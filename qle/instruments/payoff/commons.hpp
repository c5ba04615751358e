// Expression trees over stored scenarios: the common root of payoffs, conditions and
// indexes, the layout they bind to, one scenario as they read it, and dates placed on a
// scenario grid.
#ifndef kestrova_qle_instruments_payoff_commons_hpp
#define kestrova_qle_instruments_payoff_commons_hpp

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <map>
#include <ql/math/array.hpp>
#include <ql/shared_ptr.hpp>
#include <ql/time/calendar.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/daycounter.hpp>
#include <qle/time/timegrid.hpp>
#include <string>
#include <vector>

namespace QuantLib {

    class ScenarioResultReader;
    class ScenarioBlock;

    //! A result file's layout as trees bind to it.
    struct LocationHelper {
        //! \p location_map as the reader gives it; the names are upper-cased here
        LocationHelper(const std::map<std::string, Size>& location_map,
                       const DatedTimeGrid& timeGrid, const Calendar& calendar);
        //! column of \p name, compared upper-cased; Null<Size>() when the file has none
        Size location(const std::string& name) const;

        std::map<std::string, Size> location_map;
        const DatedTimeGrid& timeGrid;
        Calendar calendar;
    };

    //! A date placed on a grid, with the weights of the two points around it.
    struct LinearInterpolationHelper {
        LinearInterpolationHelper() = default;
        LinearInterpolationHelper(const Date& d, const DatedTimeGrid& grid,
                                  const DayCounter& dayCounter);
        Date d;
        Time t = 0.0;
        Size pos = 0, pos1 = 0, pos2 = 0;
        Real weight1 = 1.0, weight2 = 0.0;
    };

    /*! Where on a scenario's grid values are read: a grid point, a time between two grid
        points (linear in time), or a date placed by its weights. Paths and blocks read
        through one GridPoint, so a scenario gets the same bits either way. */
    struct GridPoint {
        //! grid point \p i
        static GridPoint index(Size i, const TimeGrid& grid);
        //! time \p x: the grid point itself on a grid time, else linear between its neighbours
        static GridPoint time(Time x, const DatedTimeGrid& grid);
        //! the date placed by \p h
        static GridPoint date(const LinearInterpolationHelper& h);

        //! the value of a column whose point i is column[i * stride]
        Real value(const Real* column, std::ptrdiff_t stride) const {
            switch (form) {
            case Exact:
                return column[i1 * stride];
            case Linear:
                return (column[i1 * stride] * (t1 - x) + column[i2 * stride] * (x - t0)) /
                       (t1 - t0);
            default:
                return w1 * column[i1 * stride] + w2 * column[i2 * stride];
            }
        }

        enum Form { Exact, Linear, Weighted };
        Form form = Exact;
        Size i1 = 0, i2 = 0;
        Real w1 = 1.0, w2 = 0.0;
        Time x = 0.0, t0 = 0.0, t1 = 0.0;
        //! the grid index and time a cursor at this point reports
        Size pos = 0;
        Time t = 0.0;
    };

    /*! One stored scenario and a current point on it. Trees read the values "now" in
        current_underlyings; nodes that look at other dates move the point and put it back,
        which is why the moves are const: the scenario never changes, only the cursor. */
    class ScenarioPath {
      public:
        //! a scenario held in memory, one array per column
        ScenarioPath(Size scenCount, Size assetNum, std::vector<ext::shared_ptr<Array>> data,
                     const DatedTimeGrid& timeGrid);
        //! a cursor over scenarios held elsewhere (see view)
        ScenarioPath(Size assetNum, const DatedTimeGrid& timeGrid);

        /*! Reads scenario \p scenCount from memory owned by the caller: the value of column
            k at grid point i is base[k * columnStride + i * pointStride]. */
        void view(Size scenCount, const Real* base, std::ptrdiff_t columnStride,
                  std::ptrdiff_t pointStride);
        //! the only columns the moves fill (all by default); the others keep stale values
        void setActiveColumns(std::vector<Size> columns);
        const std::vector<Size>& activeColumns() const { return active_; }

        //! value of column \p k at grid point \p i of the current scenario
        Real value(Size k, Size i) const { return base_[k * colStride_ + i * pointStride_]; }
        //! where the scenario's values are read (see view)
        const Real* base() const { return base_; }
        std::ptrdiff_t columnStride() const { return colStride_; }
        std::ptrdiff_t pointStride() const { return pointStride_; }

        //! moves to grid index \p i
        void set_current_underlyings(Size i) const {
            // Trees move the cursor at every point they read: the call must stay cheap.
            if (i >= timeGrid_.size())
                outOfGrid(i);
            for (Size k : active_)
                current_underlyings[k] = value(k, i);
            pos = i;
            t = timeGrid_[i];
        }
        //! moves to time \p x, linear between the grid points around it
        void set_current_underlyings_interp(Time x) const;
        //! moves to the date placed by \p h
        void set_current_underlyings_interp(const LinearInterpolationHelper& h) const;
        //! moves to \p p
        void moveTo(const GridPoint& p) const;

        //! Puts the current point (index, time and values) back when it goes out of scope.
        class PointGuard {
          public:
            explicit PointGuard(const ScenarioPath& p);
            ~PointGuard();
            PointGuard(const PointGuard&) = delete;
            PointGuard& operator=(const PointGuard&) = delete;

          private:
            const ScenarioPath& p_;
            Size pos_;
            Time t_;
            std::size_t mark_;
        };

        const DatedTimeGrid& timeGrid() const { return timeGrid_; }

        Size scenCount = 0;
        Size assetNum = 0;
        std::vector<ext::shared_ptr<Array>> data;
        mutable Array current_underlyings;
        mutable Time t = 0.0;
        mutable Size pos = 0;

      private:
        [[noreturn]] static void outOfGrid(Size i);
        void setAllColumnsActive();
        const DatedTimeGrid& timeGrid_;
        std::vector<Real> owned_;
        const Real* base_ = nullptr;
        std::ptrdiff_t colStride_ = 0, pointStride_ = 1;
        std::vector<Size> active_;
        mutable std::vector<Real> saved_;
    };

    /*! Where on a scenario a tree is evaluated: a grid index, a time or a date (dates
        not before the evaluation date). */
    class ScenarioPoint {
      public:
        static ScenarioPoint gridIndex(Size t_pos);
        static ScenarioPoint time(Time t);
        static ScenarioPoint date(const Date& d);
        //! checks the point against \p grid and places it there
        void place(const DatedTimeGrid& grid);
        //! moves \p path to the point (place first)
        void moveTo(const ScenarioPath& path) const;
        //! moves every scenario of \p block to the point (place first)
        void moveTo(const ScenarioBlock& block) const;

      private:
        enum Kind { Index, TimeKind, DateKind };
        ScenarioPoint(Kind k) : kind_(k) {}
        Kind kind_;
        Size t_pos_ = 0;
        Time t_ = 0.0;
        Date d_;
        GridPoint point_;
    };

    //! Abstract root of payoffs, conditions and indexes.
    class PathCalculatableMC {
      public:
        virtual ~PathCalculatableMC() = default;
        //! binds the tree to a result file's layout
        virtual void setLocation(const LocationHelper& helper) const = 0;
        //! sorted, distinct names of the indexes the tree reads
        virtual std::vector<std::string> index_names() const = 0;
        //! sorted, distinct names of the models the tree reads
        virtual std::vector<std::string> model_names() const = 0;

        //! binds the tree to \p reader and reads scenario \p scenCount
        ScenarioPath get_scenarioPath(Size scenCount, const ScenarioResultReader& reader,
                                      const Calendar& calendar) const;

        //! levels of the tree from this node down to its deepest leaf (a leaf: 1)
        Size depth() const { return depth_; }
        /*! The deepest tree that can be built. Trees are evaluated, named and destroyed by
            recursion, one stack frame or more a level: a tree thousands of levels deep (a
            long chain of +) would overflow the stack and end the process. */
        static constexpr Size maxDepth = 1000;

      protected:
        //! the depth of a node over \p children; fails beyond maxDepth
        void setDepth(std::initializer_list<const PathCalculatableMC*> children);
        template <class P> void setDepth(const std::vector<P>& children) {
            Size deepest = 0;
            for (const P& c : children)
                deepest = std::max(deepest, c->depth());
            checkDepth(deepest + 1);
        }

      private:
        void checkDepth(Size depth);
        Size depth_ = 1;
    };

    //! An expression that yields a number on a scenario or, from history, on a past date.
    class PayoffMC : public PathCalculatableMC {
      public:
        //! display text, for diagnostics
        virtual std::string name() const = 0;
        //! value at the current point of \p path (the tree must be bound to its file)
        virtual Real calc_payoff(const ScenarioPath& path) const = 0;
        //! value from historical fixings on \p date
        virtual Real calc_payoff(const Date& date) const = 0;
        /*! calc_payoff on every scenario of \p block, into out[0, block.size()); by default
            one scenario at a time */
        virtual void calc_block(const ScenarioBlock& block, Real* out) const;
        /*! the values calc_block gives, in \p scratch or wherever the node already holds
            them (an index: the block's column), so that a parent reads them in place */
        virtual const Real* values(const ScenarioBlock& block, Real* scratch) const {
            calc_block(block, scratch);
            return scratch;
        }

        //! binds to \p reader, reads scenario \p scenCount and evaluates it at \p when
        Real calculate_path(Size scenCount, const ScenarioPoint& when,
                            const ScenarioResultReader& reader, const Calendar& calendar) const;
        Real calculate_path(Size scenCount, Size t_pos, const ScenarioResultReader& reader,
                            const Calendar& calendar = NullCalendar()) const;
        Real calculate_path(Size scenCount, Time t, const ScenarioResultReader& reader,
                            const Calendar& calendar = NullCalendar()) const;
        Real calculate_path(Size scenCount, const Date& d, const ScenarioResultReader& reader,
                            const Calendar& calendar = NullCalendar()) const;
        /*! Binds once and evaluates every scenario of \p reader at \p when, reading the
            stored paths in place: one value per scenario. */
        std::vector<Real> evaluate(const ScenarioResultReader& reader, const ScenarioPoint& when,
                                   const Calendar& calendar) const;
    };

    //! An expression that is true or false on a scenario or, from history, on a past date.
    class ConditionMC : public PathCalculatableMC {
      public:
        virtual std::string name() const = 0;
        virtual bool check(const ScenarioPath& path) const = 0;
        virtual bool check(const Date& date) const = 0;
        //! check on every scenario of \p block, into out[0, block.size())
        virtual void check_block(const ScenarioBlock& block, bool* out) const;

        bool check_path(Size scenCount, const ScenarioPoint& when,
                        const ScenarioResultReader& reader, const Calendar& calendar) const;
        bool check_path(Size scenCount, Size t_pos, const ScenarioResultReader& reader,
                        const Calendar& calendar = NullCalendar()) const;
        bool check_path(Size scenCount, Time t, const ScenarioResultReader& reader,
                        const Calendar& calendar = NullCalendar()) const;
        bool check_path(Size scenCount, const Date& d, const ScenarioResultReader& reader,
                        const Calendar& calendar = NullCalendar()) const;
        //! as PayoffMC::evaluate: one result (0 or 1) per scenario
        std::vector<unsigned char> evaluate(const ScenarioResultReader& reader,
                                            const ScenarioPoint& when,
                                            const Calendar& calendar) const;
    };

    //! sorted union without duplicates
    std::vector<std::string> mergeNames(const std::vector<std::vector<std::string>>& lists);

    //! the text of \p x as printf's "%f" writes it
    std::string fixedText(Real x);

    //! evaluation date of QuantLib's settings
    Date evaluationDate();

} // namespace QuantLib

#endif
