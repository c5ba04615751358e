/*
 * Gives IndexMC its historical side. Past fixings come from QuantLib's IndexManager under the
 * index name. The null calendar makes every date a valid fixing date. setLocation turns the name
 * into a scenario column before any path is read.
 */
#include <ql/indexes/indexmanager.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/utilities/null.hpp>
#include <qle/instruments/payoff/indexmc.hpp>

namespace QuantLib {

    // location_ starts as Null<Size>(), so path and block reads refuse an index that has not been
    // bound.
    IndexMC::IndexMC(std::string name) : name_(std::move(name)), location_(Null<Size>()) {}

    Calendar IndexMC::fixingCalendar() const { return NullCalendar(); }

    bool IndexMC::isValidFixingDate(const Date& d) const {
        return fixingCalendar().isBusinessDay(d);
    }

    Real IndexMC::fixing(const Date& d, bool) const {
        QL_REQUIRE(isValidFixingDate(d), "Fixing date " << d << " is not valid");
        const IndexManager& im = IndexManager::instance();
        Real f = Null<Real>();
        if (im.hasHistory(name_))
            f = im.getHistory(name_)[d];
        // A missing history and a date absent from the history both leave f as Null<Real>(), and
        // both fail here with the same message.
        QL_REQUIRE(f != Null<Real>(), "Missing " << name_ << " fixing for " << d);
        return f;
    }

    void IndexMC::setLocation(const LocationHelper& helper) const {
        Size k = helper.location(name_);
        // Binding fails at once for a name the scenario file lacks, so no path is ever read from
        // an unknown column.
        QL_REQUIRE(k != Null<Size>(), "index does not exist in scenario - " << name_);
        location_ = k;
    }

} // namespace QuantLib
