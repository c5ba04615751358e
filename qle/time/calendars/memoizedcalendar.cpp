/*
 * Wraps a calendar so that the wrapped calendar answers each date's business-day question once;
 * the answer is then served from a per-instance map with an integer key for each date. Names and
 * weekends pass straight through.
 */
#include <qle/time/calendars/memoizedcalendar.hpp>

#include <utility>

namespace QuantLib {

    MemoizedCalendar::MemoizedCalendar(const Calendar& calendar) {
        impl_ = ext::make_shared<MemoizedCalendar::Impl>(calendar);
    }

    MemoizedCalendar::Impl::Impl(Calendar calendar) : calendar_(std::move(calendar)) {}

    bool MemoizedCalendar::Impl::isBusinessDay(const Date& d) const {
#ifdef QL_HIGH_RESOLUTION_DATE
        // the key is the date's tick count: reading it takes none of the date's fields
        static const boost::posix_time::ptime epoch(boost::gregorian::date(1900, 1, 1));
        const long long key = (d.dateTime() - epoch).ticks();
#else
        const long long key = d.serialNumber();
#endif
        // On a miss, the wrapped calendar is asked and its answer is stored. The map is mutable
        // because isBusinessDay is const.
        auto found = known_.find(key);
        if (found != known_.end())
            return found->second;
        const bool business = calendar_.isBusinessDay(d);
        known_.emplace(key, business);
        return business;
    }

} // namespace QuantLib
