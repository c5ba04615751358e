/*
 * Builds the KRW CD index, whose rolling rules depend on the tenor unit: day and week tenors roll
 * Following without end-of-month, while month and year tenors roll ModifiedFollowing with
 * end-of-month.
 */
#include <ql/currencies/asia.hpp>
#include <ql/time/calendars/southkorea.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <qle/indexes/ibor/krwcd.hpp>

namespace QuantLib {

    BusinessDayConvention krwCDConvention(const Period& tenor) {
        switch (tenor.units()) {
        case Days:
        case Weeks:
            return Following;
        case Months:
        case Years:
            return ModifiedFollowing;
        default:
            // Any unit outside days, weeks, months and years is refused.
            QL_FAIL("invalid time units");
        }
    }

    bool krwCDEndOfMonth(const Period& tenor) {
        switch (tenor.units()) {
        case Days:
        case Weeks:
            return false;
        case Months:
        case Years:
            return true;
        default:
            QL_FAIL("invalid time units");
        }
    }

    // Uses one fixing day, the KRX calendar and Actual/365 Fixed; the convention and end-of-month
    // rule follow the tenor through the two helpers above.
    KrwCD::KrwCD(const Period& tenor, const Handle<YieldTermStructure>& h)
        : IborIndex("KrwCD", tenor, 1, KRWCurrency(), SouthKorea(SouthKorea::KRX),
                    krwCDConvention(tenor), krwCDEndOfMonth(tenor), Actual365Fixed(), h) {}

} // namespace QuantLib
