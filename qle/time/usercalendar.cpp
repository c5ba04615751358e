#include <qle/time/usercalendar.hpp>

namespace QuantLib {

    UserCalendar::UserCalendar(const std::string& name) {
        // Function-local static: created once, on first use, and shared from then on.
        static ext::shared_ptr<Calendar::Impl> shared(new UserCalendar::SettlementImpl(name));
        impl_ = shared;
    }

} // namespace QuantLib
