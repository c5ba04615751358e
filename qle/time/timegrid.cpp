/*
 * Builds time grids that carry a date for each time point. The two closestIndex methods search the
 * sorted dates or times. build_timeGrid makes grids either from given year fractions or from a
 * reference date, a horizon in years and a frequency name. Frequency grids gather their points
 * through GridPoints, which measures each date from the reference date with Actual/Actual ISDA and
 * keeps times and dates the same length. TimeEqualGrid and TimeArrayGrid copy a builder's result
 * into a fresh DatedTimeGrid.
 */
#include <qle/time/timegrid.hpp>

#include <algorithm>
#include <boost/algorithm/string/case_conv.hpp>
#include <ql/errors.hpp>
#include <ql/math/comparison.hpp>
#include <ql/time/daycounters/actualactual.hpp>
#include <ql/time/period.hpp>

namespace QuantLib {

    // Needs dates_ sorted ascending. lower_bound finds the first date not before d, and a later
    // date wins only when strictly closer, so ties go to the earlier date. For example, with 1 Jan
    // and 3 Jan and d on 2 Jan, the 1 Jan index is returned.
    Size DatedTimeGrid::closestIndex_Date(const Date& d) const {
        QL_REQUIRE(!dates_.empty(), "time grid has no dates");
        auto it = std::lower_bound(dates_.begin(), dates_.end(), d);
        if (it == dates_.begin())
            return 0;
        if (it == dates_.end())
            return dates_.size() - 1;
        Size later = it - dates_.begin();
        Date::serial_type toLater = *it - d;
        Date::serial_type toEarlier = d - *(it - 1);
        return toLater < toEarlier ? later : later - 1;
    }

    // Points before the first or after the last time clamp to the end indexes whatever the
    // direction. Otherwise -1 takes the point below x, 1 the first point not below it, and any
    // other value the nearer point, with ties going below. For example, with times 0, 1, 2 and x =
    // 1, direction -1 returns 0.
    Size DatedTimeGrid::closestIndex(Time x, Integer direction) const {
        QL_REQUIRE(!empty(), "time grid is empty");
        auto it = std::lower_bound(begin(), end(), x);
        if (it == begin())
            return 0;
        if (it == end())
            return size() - 1;
        Size n = it - begin();
        if (direction == -1)
            return n - 1;
        if (direction == 1)
            return n;
        return (*it - x < x - *(it - 1)) ? n : n - 1;
    }

    namespace {
        // Copies a grid through its (times, dates) constructor, so a derived grid can be
        // initialised from a returned DatedTimeGrid.
        DatedTimeGrid rebuilt(const DatedTimeGrid& g) {
            return DatedTimeGrid(g.begin(), g.end(), g.dates());
        }
    } // namespace

    // CUSTOM with month and day 1 gives nPerYear nearly even points in each year up to maxYear.
    TimeEqualGrid::TimeEqualGrid(const Date& refDate, Size maxYear, Size nPerYear)
        : DatedTimeGrid(
              rebuilt(class_util::build_timeGrid(refDate, maxYear, nPerYear, "CUSTOM", 1, 1))) {}

    TimeArrayGrid::TimeArrayGrid(const Date& refDate, const std::vector<Time>& times)
        : DatedTimeGrid(rebuilt(class_util::build_timeGrid(refDate, times))) {}

    namespace class_util {

        // At least 11 times are needed. When the first time is positive, time 0.0 with the
        // reference date is put in front.
        DatedTimeGrid build_timeGrid(const Date& refDate, const std::vector<Time>& times) {
            QL_REQUIRE(times.size() >= 11, "too small times size : " << times.size());
            std::vector<Time> t;
            std::vector<Date> d;
            t.reserve(times.size() + 1);
            d.reserve(times.size() + 1);
            if (times.front() > 0.0) {
                t.push_back(0.0);
                d.push_back(refDate);
            }
            for (Time ti : times) {
                // Whole years are added as years and the fraction as truncated days of that year's
                // length, judged by d1's year. For example, 1.5 from 15 Jan 2022 gives d1 = 15 Jan
                // 2023, and 0.5 / (1/365) = 182.5 truncates to 182 days, giving 16 Jul 2023.
                Integer y = static_cast<Integer>(ti);
                Real f = ti - y;
                Date d1 = refDate + Period(y, Years);
                Real dayLength = Date::isLeap(d1.year()) ? 1.0 / 366.0 : 1.0 / 365.0;
                Integer n = static_cast<Integer>(f / dayLength);
                t.push_back(ti);
                d.push_back(d1 + Period(n, Days));
            }
            // The grid sorts and thins its times but keeps the dates as given; refuse input
            // that would put the two out of step.
            for (Size i = 1; i < t.size(); ++i) {
                // The check also covers the prepended 0.0, so a first time that is not positive
                // must still sit strictly above nothing before it.
                QL_REQUIRE(t[i] > t[i - 1] && !close_enough(t[i], t[i - 1]),
                           "times must be strictly increasing and distinct : time "
                               << t[i] << " at position " << i << " follows " << t[i - 1]);
            }
            return DatedTimeGrid(t.begin(), t.end(), std::move(d));
        }

        namespace {

            // Every add appends one time and one date, so the two vectors stay in step. The
            // reference date is always the first point, at year fraction 0.
            class GridPoints {
              public:
                explicit GridPoints(const Date& refDate) : refDate_(refDate) { add(refDate); }
                void add(const Date& d) {
                    times_.push_back(dc_.yearFraction(refDate_, d));
                    dates_.push_back(d);
                }
                // adds S + k * step for k = 1, 2, ... up to the first date not before maxDate
                void stepFrom(const Date& s, const Period& step, const Date& maxDate) {
                    // The first date at or past maxDate is still added, so the grid reaches or
                    // passes the horizon. Steps are s + step * k rather than a step from the
                    // previous date, so month steps from the 31st land on each later month end
                    // instead of drifting to the 28th.
                    if (s >= maxDate)
                        return;
                    for (Integer k = 1;; ++k) {
                        Date d = s + step * k;
                        add(d);
                        if (d >= maxDate)
                            break;
                    }
                }
                void reserve(Size n) {
                    times_.reserve(n);
                    dates_.reserve(n);
                }
                std::vector<Time>& times() { return times_; }
                std::vector<Date>& dates() { return dates_; }

              private:
                Date refDate_;
                ActualActual dc_ = ActualActual(ActualActual::ISDA);
                std::vector<Time> times_;
                std::vector<Date> dates_;
            };

            // Returns the first of the next of March, June, September or December strictly after
            // d's month. For example, any March day gives 1 June, and December gives 1 March of
            // the next year.
            Date nextQuarterDate(const Date& d) {
                Integer m = d.month();
                Year y = d.year();
                QL_REQUIRE(m >= 1 && m <= 12, "month must be [1,12] - " << d);
                if (m <= 2)
                    return Date(1, March, y);
                if (m <= 5)
                    return Date(1, June, y);
                if (m <= 8)
                    return Date(1, September, y);
                if (m <= 11)
                    return Date(1, December, y);
                return Date(1, March, y + 1);
            }

            // Same idea with June and December: June gives 1 December, and December gives 1 June
            // of the next year.
            Date nextHalfYearDate(const Date& d) {
                Integer m = d.month();
                Year y = d.year();
                QL_REQUIRE(m >= 1 && m <= 12, "month must be [1,12] - " << d);
                if (m <= 5)
                    return Date(1, June, y);
                if (m <= 11)
                    return Date(1, December, y);
                return Date(1, June, y + 1);
            }

            // While the wanted day is missing from d's month, that month's end is added and d
            // moves on one step. For example, day 31 from 15 Apr adds 30 Apr, then s is 31 May. s
            // is added only when after refDate, but steps always run from s, and the horizon is
            // maxYear years past s rather than past refDate.
            void dayOfMonthRule(GridPoints& g, const Date& refDate, Size maxYear,
                                const Period& step, Integer day) {
                Date d = refDate;
                while (day > Date::endOfMonth(d).dayOfMonth()) {
                    g.add(Date::endOfMonth(d));
                    d = d + step;
                }
                Date s(day, d.month(), d.year());
                Date maxDate = s + Period(static_cast<Integer>(maxYear), Years);
                if (s > refDate)
                    g.add(s);
                g.stepFrom(s, step, maxDate);
            }

            // When e is refDate it is not added twice, and the steps count from refDate. Each step
            // is snapped to its month end, and the first one at or past maxDate ends the loop.
            void endOfPeriodRule(GridPoints& g, const Date& refDate, const Date& e,
                                 const Period& step, const Date& maxDate) {
                Date s = refDate;
                if (e != refDate) {
                    g.add(e);
                    s = e;
                }
                for (Integer k = 1;; ++k) {
                    Date d = Date::endOfMonth(s + step * k);
                    g.add(d);
                    if (d >= maxDate)
                        break;
                }
            }
        } // namespace

        DatedTimeGrid build_timeGrid(const Date& refDate, Size maxYear, Size nPerYear,
                                     const std::string& frequency, Integer frequency_month,
                                     Integer frequency_day) {
            // Inputs are bounded before any date arithmetic. Month and day are checked even for
            // frequencies that ignore them.
            QL_REQUIRE(nPerYear != 0, "nPerYear must be positive");
            QL_REQUIRE(nPerYear <= 365, "maximum nPerYear is 365");
            QL_REQUIRE(maxYear <= 200, "maximum maxYear is 200 ");
            QL_REQUIRE(maxYear != 0, "maxYear must be positive");
            QL_REQUIRE(frequency_month >= 1 && frequency_month <= 12, "month must between 1 to 12");
            QL_REQUIRE(frequency_day >= 1 && frequency_day <= 31, "day must between 1 to 31");

            const Integer years = static_cast<Integer>(maxYear);
            const Date maxDate = refDate + Period(years, Years);
            GridPoints g(refDate);

            // The name is upper-cased, and anything up to the first dot is dropped, so
            // "Grid.Monthly" reads as MONTHLY. A name beginning with a dot keeps it and falls to
            // the error below.
            std::string f = boost::algorithm::to_upper_copy(frequency);
            std::string::size_type dot = f.find('.');
            if (dot != std::string::npos && dot != 0)
                f = f.substr(dot + 1);

            // Each year from refDate gets nPerYear points at truncated offsets of k * length /
            // nPerYear days. The length is 366 when the year checked is leap: the anniversary's
            // own year, or the next when refDate is after February. For example, 4 per year in a
            // 365-day year gives offsets 91, 182, 273 and 365.
            if (f == "CUSTOM") {
                for (Integer y = 0; y < years; ++y) {
                    Date yearStart = refDate + Period(y, Years);
                    Year yearOfLength = yearStart.year() + (refDate.month() > February ? 1 : 0);
                    Real length = Date::isLeap(yearOfLength) ? 366.0 : 365.0;
                    for (Size k = 1; k <= nPerYear; ++k) {
                        auto n = static_cast<Integer>(k * (length / nPerYear));
                        g.add(yearStart + Period(n, Days));
                    }
                }
                // The last point is forced to exactly maxYear and maxDate, overriding the year
                // fraction and the truncated offset of the final step.
                g.times().back() = static_cast<Time>(maxYear);
                g.dates().back() = maxDate;
            } else if (f == "MENUAL") {
                // a single point: the reference date
            } else if (f == "DAY" || f == "DAILY") {
                // About 365 points per year are expected, plus one year of margin.
                g.reserve((maxYear + 1) * 365);
                g.stepFrom(refDate, Period(1, Days), maxDate);
            } else if (f == "WEEK" || f == "WEEKLY") {
                g.stepFrom(refDate, Period(1, Weeks), maxDate);
            } else if (f == "MONTH" || f == "MONTHLY") {
                dayOfMonthRule(g, refDate, maxYear, Period(1, Months), frequency_day);
            } else if (f == "QUARTER" || f == "QUARTERLY") {
                dayOfMonthRule(g, refDate, maxYear, Period(3, Months), frequency_day);
            } else if (f == "SEMIANNUAL" || f == "SEMIANNUALLY") {
                dayOfMonthRule(g, refDate, maxYear, Period(6, Months), frequency_day);
            } else if (f == "ANNUAL" || f == "ANNUALLY") {
                // Date's constructor refuses a day the month lacks in refDate's year, such as 31
                // June or 29 February in a common year. s is added only when after refDate, though
                // the yearly steps run from it either way.
                Date s(frequency_day, Month(frequency_month), refDate.year());
                if (s > refDate)
                    g.add(s);
                g.stepFrom(s, Period(1, Years), maxDate);
            } else if (f == "FIRSTOFMONTH") {
                // The first of refDate's month is never after refDate, so it is not added; the
                // first new point is the first of the next month.
                Date s(1, refDate.month(), refDate.year());
                g.stepFrom(s, Period(1, Months), maxDate);
            } else if (f == "FIRSTOFQUARTER") {
                // The next quarter start always lies after refDate, so it is added before
                // stepping.
                Date s = nextQuarterDate(refDate);
                g.add(s);
                g.stepFrom(s, Period(3, Months), maxDate);
            } else if (f == "FIRSTOFSEMIANNUAL") {
                Date s = nextHalfYearDate(refDate);
                g.add(s);
                g.stepFrom(s, Period(6, Months), maxDate);
            } else if (f == "FIRSTOFANNUAL") {
                // The next 1 January always lies after refDate.
                Date s(1, January, refDate.year() + 1);
                g.add(s);
                g.stepFrom(s, Period(1, Years), maxDate);
            } else if (f == "ENDOFMONTH") {
                // Month ends are taken of refDate + k months, so each point falls on its own
                // month's last day. A refDate that is already a month end is not repeated.
                Date e = Date::endOfMonth(refDate);
                if (e != refDate)
                    g.add(e);
                for (Integer k = 1;; ++k) {
                    Date d = Date::endOfMonth(refDate + Period(k, Months));
                    g.add(d);
                    if (d >= maxDate)
                        break;
                }
            } else if (f == "ENDOFQUARTER") {
                // e is the month end of the next quarter start. For example, a refDate in April
                // gives 30 June.
                endOfPeriodRule(g, refDate, Date::endOfMonth(nextQuarterDate(refDate)),
                                Period(3, Months), maxDate);
            } else if (f == "ENDOFSEMIANNUAL") {
                endOfPeriodRule(g, refDate, Date::endOfMonth(nextHalfYearDate(refDate)),
                                Period(6, Months), maxDate);
            } else if (f == "ENDOFANNUAL") {
                // On 31 December itself, refDate is not added twice, and the yearly steps start
                // from it.
                endOfPeriodRule(g, refDate, Date(31, December, refDate.year()), Period(1, Years),
                                maxDate);
            } else {
                QL_FAIL("unknown timegrid frequency : "
                        << f << "\n"
                        << "day, week, month, semiannual, annual, firstofmonth, firstofquarter, "
                           "firstofsemiannual, firstofannual, endofmonth, endofquarter, "
                           "endofsemiannual, endofannual");
            }
            return DatedTimeGrid(g.times().begin(), g.times().end(), std::move(g.dates()));
        }

    } // namespace class_util

} // namespace QuantLib
