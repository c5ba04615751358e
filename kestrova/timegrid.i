#ifndef kestrova_timegrid_i
#define kestrova_timegrid_i

%include "date.i"
%include "vectors.i"

%{
#include <qle/time/timegrid.hpp>
%}

namespace QuantLib {

    // QuantLib's grid is only ever built through the dated grids below.
    %feature("docstring") TimeGrid::times "The time of every point (years from the reference date).";
    %feature("docstring") TimeGrid::dts "The steps between consecutive points (years).";
    %feature("docstring") TimeGrid::size "The number of points.";
    %feature("docstring") TimeGrid::index "The index of the point at time t (fails when t is not a grid time).";
    %feature("docstring") TimeGrid::closestIndex "The index of the point closest to time t (years).";
    %feature("docstring") TimeGrid::closestTime "The grid time closest to t (years).";
    %feature("docstring") TimeGrid::dt "The step from point i to point i + 1 (years).";
    class TimeGrid {
      private:
        TimeGrid();
      public:
        Size size() const;
        bool empty() const;
        Size index(Time t) const;
        Size closestIndex(Time t) const;
        Time closestTime(Time t) const;
        Time dt(Size i) const;
        %extend {
            std::vector<double> times() const {
                return std::vector<double>(self->begin(), self->end());
            }
            std::vector<double> dts() const {
                std::vector<double> out;
                out.reserve(self->size() > 0 ? self->size() - 1 : 0);
                for (QuantLib::Size i = 1; i < self->size(); ++i)
                    out.push_back(self->dt(i - 1));
                return out;
            }
            std::vector<double> mandatoryTimes() const { return self->mandatoryTimes(); }
            Size __len__() const { return self->size(); }
            Time __getitem__(BigInteger i) const {
                BigInteger n = self->size();
                if (i < 0) i += n;
                if (i < 0 || i >= n) throw std::out_of_range("time grid index out of range");
                return (*self)[i];
            }
        }
    };

    %feature("docstring") DatedTimeGrid "A time grid with the date of each point: the simulation dates of a generation.

core_TimeGrid(refDate, maxYear, frequency=\"custom\", frequency_month=1, frequency_day=1):
points from refDate over maxYear years at the given frequency, one of \"custom\" (one point a
year here; core_TimeEqualGrid takes nPerYear), \"day\", \"week\", \"month\", \"quarter\",
\"semiannual\", \"annual\", \"firstofmonth\", \"firstofquarter\", \"firstofsemiannual\",
\"firstofannual\", \"endofmonth\", \"endofquarter\", \"endofsemiannual\", \"endofannual\", \"menual\";
frequency_month and frequency_day place the points where the frequency needs them.
Times are year fractions from refDate; times(), dates(), date_at(i), closestIndex_Date(d).";
    %feature("docstring") DatedTimeGrid::dates "The date of every point.";
    %feature("docstring") DatedTimeGrid::date_at "The date of point i (IndexError outside the grid).";
    %feature("docstring") DatedTimeGrid::closestIndex_Date "The index of the point whose date is closest to d.";
    %feature("docstring") DatedTimeGrid::refDate "The reference date (time 0).";
    %rename(core_TimeGrid) DatedTimeGrid;
    class DatedTimeGrid : public TimeGrid {
      private:
        DatedTimeGrid();
      public:
        const std::vector<Date>& dates() const;
        const Date& date_at(Size i) const;
        Size closestIndex_Date(const Date& d) const;
        const Date& refDate() const;
        %extend {
            DatedTimeGrid(const Date& refDate, Size maxYear,
                          const std::string& frequency = "custom",
                          Integer frequency_month = 1, Integer frequency_day = 1) {
                return new QuantLib::DatedTimeGrid(QuantLib::class_util::build_timeGrid(
                    refDate, maxYear, 1, frequency, frequency_month, frequency_day));
            }
        }
    };

    %feature("docstring") TimeEqualGrid "An equally spaced time grid: nPerYear points a year for maxYear years from refDate.

core_TimeEqualGrid(refDate, maxYear, nPerYear) has maxYear * nPerYear + 1 points, the first
at refDate (time 0). Example: core_TimeEqualGrid(Date(15, 1, 2025), 10, 12) is monthly over
ten years (121 points).";
    %rename(core_TimeEqualGrid) TimeEqualGrid;
    class TimeEqualGrid : public DatedTimeGrid {
      public:
        TimeEqualGrid(const Date& refDate, Size maxYear, Size nPerYear);
    };

    %feature("docstring") TimeArrayGrid "A time grid at given times.

core_TimeArrayGrid(refDate, times): points at the given year fractions from refDate
(increasing; time 0 is added when missing); each point's date is the date of its time.";
    %rename(core_TimeArrayGrid) TimeArrayGrid;
    class TimeArrayGrid : public DatedTimeGrid {
      public:
        TimeArrayGrid(const Date& refDate, const std::vector<Time>& times);
    };
}

#endif
