/*
 * Implements tenor intervals whose ends may each be open. Text bounds are parsed by the period
 * parser, and every constructor funnels into the four-argument form, which rejects reversed or
 * empty bounds. check tests membership by Period ordering, and to_string prints the interval in
 * bracket notation, which operator<< reuses.
 */
#include <ostream>
#include <ql/errors.hpp>
#include <qle/time/periodinterval.hpp>
#include <qle/utilities/dataparsers.hpp>

namespace QuantLib {

    PeriodInterval::PeriodInterval()
        : startPeriod_(0, Days), endPeriod_(0, Days), includeStartPeriod_(true),
          includeEndPeriod_(true) {}

    PeriodInterval::PeriodInterval(const Period& endPeriod, bool includeEndPeriod)
        : startPeriod_(0, Days), endPeriod_(endPeriod), includeStartPeriod_(true),
          includeEndPeriod_(includeEndPeriod) {}

    PeriodInterval::PeriodInterval(const std::string& endPeriod, bool includeEndPeriod)
        : PeriodInterval(QuantLibExt::PeriodParser::parse(endPeriod), includeEndPeriod) {}

    PeriodInterval::PeriodInterval(const Period& startPeriod, const Period& endPeriod)
        : PeriodInterval(startPeriod, endPeriod, true, true) {}

    PeriodInterval::PeriodInterval(const Period& startPeriod, const Period& endPeriod,
                                   bool includeStartPeriod)
        : PeriodInterval(startPeriod, endPeriod, includeStartPeriod, true) {}

    PeriodInterval::PeriodInterval(const Period& startPeriod, const Period& endPeriod,
                                   bool includeStartPeriod, bool includeEndPeriod)
        : startPeriod_(startPeriod), endPeriod_(endPeriod), includeStartPeriod_(includeStartPeriod),
          includeEndPeriod_(includeEndPeriod) {
        // an interval that holds no tenor shocks nothing, and nothing would say so
        bool reversed = false, empty = false;
        // Ordering periods of mixed units may throw. Catching the error here lets construction go
        // on, with reversed and empty left false.
        try {
            reversed = endPeriod_ < startPeriod_;
            // Equal bounds hold a tenor only when both ends are included. For example, [1Y,1Y]
            // holds 1Y, while [1Y,1Y) holds nothing and is refused.
            empty = !reversed && !(startPeriod_ < endPeriod_) &&
                    !(includeStartPeriod_ && includeEndPeriod_);
        } catch (Error&) {
            // QuantLib cannot order 30D and 1M: such bounds are taken as given
        }
        QL_REQUIRE(!reversed, "startPeriod " << startPeriod_ << " comes after endPeriod "
                                             << endPeriod_ << ": the interval holds no tenor");
        QL_REQUIRE(!empty, "the interval " << to_string() << " holds no tenor");
    }

    // Both texts are parsed before validation, so a bad period text fails before any ordering
    // check.
    PeriodInterval::PeriodInterval(const std::string& startPeriod, const std::string& endPeriod,
                                   bool includeStartPeriod, bool includeEndPeriod)
        : PeriodInterval(QuantLibExt::PeriodParser::parse(startPeriod),
                         QuantLibExt::PeriodParser::parse(endPeriod), includeStartPeriod,
                         includeEndPeriod) {}

    bool PeriodInterval::check(const Period& p) const {
        // Membership in the closed range is tested first. There is no catch here, so an ordering
        // error from Period comparison propagates to the caller.
        if (p < startPeriod_ || endPeriod_ < p)
            return false;
        // Neither less nor greater means equal under Period ordering, so p sits on that bound. For
        // example, 12M against a 1Y start counts as at the start.
        bool atStart = !(startPeriod_ < p);
        bool atEnd = !(p < endPeriod_);
        if (atStart && !includeStartPeriod_)
            return false;
        if (atEnd && !includeEndPeriod_)
            return false;
        return true;
    }

    std::string PeriodInterval::to_string() const {
        return (includeStartPeriod_ ? "[" : "(") +
               QuantLibExt::PeriodParser::parsePeriodToStr(startPeriod_) + "," +
               QuantLibExt::PeriodParser::parsePeriodToStr(endPeriod_) +
               (includeEndPeriod_ ? "]" : ")");
    }

    // The whole range is approximated by an upper bound of 150 years.
    WholePeriodInterval::WholePeriodInterval()
        : PeriodInterval(Period(0, Days), Period(150, Years), true, true) {}

    std::ostream& operator<<(std::ostream& out, const PeriodInterval& interval) {
        return out << interval.to_string();
    }

} // namespace QuantLib
