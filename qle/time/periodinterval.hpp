// Intervals of tenors, such as the maturities a shock applies to.
#ifndef kestrova_qle_time_periodinterval_hpp
#define kestrova_qle_time_periodinterval_hpp

#include <iosfwd>
#include <ql/time/period.hpp>
#include <string>

namespace QuantLib {

    /*! A range of tenors, e.g. from 1 year to 3 years, selecting the key-rate bucket of a
        curve; either end may be excluded.
    */
    class PeriodInterval {
      public:
        //! the single tenor 0D
        PeriodInterval();
        //! from 0D, included, to \p endPeriod
        explicit PeriodInterval(const Period& endPeriod, bool includeEndPeriod = true);
        explicit PeriodInterval(const std::string& endPeriod, bool includeEndPeriod = true);
        PeriodInterval(const Period& startPeriod, const Period& endPeriod);
        PeriodInterval(const Period& startPeriod, const Period& endPeriod, bool includeStartPeriod);
        PeriodInterval(const Period& startPeriod, const Period& endPeriod, bool includeStartPeriod,
                       bool includeEndPeriod);
        //! from texts read as periods; the end is excluded unless asked for
        PeriodInterval(const std::string& startPeriod, const std::string& endPeriod,
                       bool includeStartPeriod = true, bool includeEndPeriod = false);
        // Without these, two literals would pick the (text, flag) form: a pointer converts to
        // bool more readily than to std::string.
        PeriodInterval(const char* startPeriod, const char* endPeriod,
                       bool includeStartPeriod = true, bool includeEndPeriod = false)
            : PeriodInterval(std::string(startPeriod), std::string(endPeriod), includeStartPeriod,
                             includeEndPeriod) {}
        virtual ~PeriodInterval() = default;

        const Period& startPeriod() const { return startPeriod_; }
        const Period& endPeriod() const { return endPeriod_; }
        bool includeStartPeriod() const { return includeStartPeriod_; }
        bool includeEndPeriod() const { return includeEndPeriod_; }

        //! whether \p p lies in the interval, by QuantLib's Period ordering
        bool check(const Period& p) const;
        //! e.g. "[1Y,3Y)"
        std::string to_string() const;

      protected:
        Period startPeriod_;
        Period endPeriod_;
        bool includeStartPeriod_;
        bool includeEndPeriod_;
    };

    //! every tenor from 0 days to 150 years, both ends included
    class WholePeriodInterval : public PeriodInterval {
      public:
        WholePeriodInterval();
    };

    std::ostream& operator<<(std::ostream& out, const PeriodInterval& interval);

} // namespace QuantLib

#endif
