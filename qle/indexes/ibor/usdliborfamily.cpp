/*
 * A fixed 6-month USD Libor with two fixing days, Actual/360 and the United States settlement
 * calendar, forecast on h.
 */
#include <ql/currencies/america.hpp>
#include <ql/time/calendars/unitedstates.hpp>
#include <ql/time/daycounters/actual360.hpp>
#include <qle/indexes/ibor/usdliborfamily.hpp>

namespace QuantLib {

    USDLiborFamily::USDLiborFamily(const Handle<YieldTermStructure>& h)
        : Libor("USDLibor", Period(6, Months), 2, USDCurrency(),
                UnitedStates(UnitedStates::Settlement), Actual360(), h) {}

} // namespace QuantLib
