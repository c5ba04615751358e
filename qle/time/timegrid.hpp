// Time grids of the scenario engine: equal, given times, and dated grids.
#ifndef kestrova_qle_time_timegrid_hpp
#define kestrova_qle_time_timegrid_hpp

#include <ql/time/date.hpp>
#include <ql/timegrid.hpp>
#include <string>
#include <vector>

namespace QuantLib {

    //! QuantLib time grid that also knows the calendar date of each of its points.
    /*! The times are handled exactly as QuantLib's TimeGrid handles mandatory times (sorted,
        near-duplicates dropped, 0 put in front); the dates are kept as given, so callers must
        hand in one date per resulting grid point.
    */
    class DatedTimeGrid : public TimeGrid {
      public:
        DatedTimeGrid() = default;
        template <class Iterator>
        DatedTimeGrid(Iterator begin, Iterator end, std::vector<Date> dates)
            : TimeGrid(begin, end), dates_(std::move(dates)) {}

        using TimeGrid::closestIndex;
        /*! Grid index bracketing \p x: with n the first index whose time is not below
            \p x (the last index when there is none), 0 when n is 0; otherwise direction -1
            gives n - 1, direction 1 gives n, and any other direction the nearer of the
            two (ties go to the earlier). */
        Size closestIndex(Time x, Integer direction) const;

        const std::vector<Date>& dates() const { return dates_; }
        //! date of grid point \p i; throws std::out_of_range past the end
        const Date& date_at(Size i) const { return dates_.at(i); }
        //! index of the grid date closest to \p d (ties go to the earlier date)
        Size closestIndex_Date(const Date& d) const;
        //! the reference date, i.e. the date of the first point
        const Date& refDate() const { return dates_.at(0); }

      private:
        std::vector<Date> dates_;
    };

    //! Grid with nPerYear points in every year up to maxYear.
    class TimeEqualGrid : public DatedTimeGrid {
      public:
        TimeEqualGrid(const Date& refDate, Size maxYear, Size nPerYear);
    };

    //! Grid on the given year fractions.
    class TimeArrayGrid : public DatedTimeGrid {
      public:
        TimeArrayGrid(const Date& refDate, const std::vector<Time>& times);
    };

    namespace class_util {

        //! grid on a list of year fractions from \p refDate
        DatedTimeGrid build_timeGrid(const Date& refDate, const std::vector<Time>& times);

        //! grid on the dates of a named frequency up to \p maxYear years after \p refDate
        DatedTimeGrid build_timeGrid(const Date& refDate, Size maxYear, Size nPerYear,
                                     const std::string& frequency, Integer frequency_month,
                                     Integer frequency_day);

    } // namespace class_util

} // namespace QuantLib

#endif
