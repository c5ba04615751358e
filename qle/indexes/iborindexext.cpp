/*
 * Implements Ibor indexes that keep their forwarding curve in a relinkable handle, plus a by-name
 * builder of the built-in indexes. The base is built on the same handle the index stores, so
 * setYieldCurve moves its forecasts. Cloning gives the copy a fresh handle linked to the given
 * curve's current target.
 */
#include <boost/algorithm/string/case_conv.hpp>
#include <exception>
#include <ql/currencies/asia.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/calendars/southkorea.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <qle/indexes/ibor/krwcd.hpp>
#include <qle/indexes/iborindexext.hpp>
#include <qle/utilities/dataparsers.hpp>

namespace QuantLib {

    IborIndexExt::IborIndexExt(const std::string& familyName, const Period& tenor,
                               Natural settlementDays, const Currency& currency,
                               const Calendar& fixingCalendar, BusinessDayConvention convention,
                               bool endOfMonth, const DayCounter& dayCounter,
                               const RelinkableHandle<YieldTermStructure>& h)
        // The base keeps a copy of the handle sharing its link, so relinking h moves the forecasts.
        : IborIndex(familyName, tenor, settlementDays, currency, fixingCalendar, convention,
                    endOfMonth, dayCounter, h),
          termStructure_rh_(h) {}

    // Copies every convention of this index onto h. Any std::exception the constructor throws is
    // replaced by one message about relinkable handles, so the original reason is lost.
    ext::shared_ptr<IborIndexExt>
    IborIndexExt::clone_rh(const RelinkableHandle<YieldTermStructure>& h) const {
        try {
            return ext::make_shared<IborIndexExt>(familyName(), tenor(), fixingDays(), currency(),
                                                  fixingCalendar(), businessDayConvention(),
                                                  endOfMonth(), dayCounter(), h);
        } catch (std::exception&) {
            QL_FAIL("yieldcurve handle must be relinkable");
        }
    }

    ext::shared_ptr<IborIndex>
    IborIndexExt::clone(const Handle<YieldTermStructure>& forwarding) const {
        // The link is copied, not the handle. For example, after cloning over a handle to curve A,
        // calling setYieldCurve(B) on the clone leaves forwarding on A.
        return clone_rh(relinkableOn(forwarding));
    }

    RelinkableHandle<YieldTermStructure>
    IborIndexExt::relinkableOn(const Handle<YieldTermStructure>& h) {
        // QuantLib refuses to read the link of an empty handle.
        if (h.empty())
            return RelinkableHandle<YieldTermStructure>();
        // The new handle holds the current target, so later relinks of h are not followed.
        return RelinkableHandle<YieldTermStructure>(h.currentLink());
    }

    void IborIndexExt::setYieldCurve(const ext::shared_ptr<YieldTermStructure>& curve) {
        // The base holds a copy of this same handle, so every holder of the index forecasts on the
        // new curve.
        termStructure_rh_.linkTo(curve);
    }

    ext::shared_ptr<IborIndexExt> MakeIborIndexExt(const std::string& name,
                                                   const std::string& tenor,
                                                   const RelinkableHandle<YieldTermStructure>& h) {
        // Name matching ignores case; the tenor is parsed before the name is checked, so a bad
        // tenor fails first.
        std::string upper = boost::to_upper_copy(name);
        Period p = QuantLibExt::PeriodParser::parse(tenor);
        if (upper == "KRWCD")
            return ext::make_shared<IborIndexExt>("KrwCD", p, 1, KRWCurrency(),
                                                  SouthKorea(SouthKorea::KRX), krwCDConvention(p),
                                                  krwCDEndOfMonth(p), Actual365Fixed(), h);
        // DEFAULT has no holidays and uses ModifiedFollowing without end-of-month.
        if (upper == "DEFAULT")
            return ext::make_shared<IborIndexExt>("Default", p, 1, KRWCurrency(), NullCalendar(),
                                                  ModifiedFollowing, false, Actual365Fixed(), h);
        QL_FAIL("unknown index name : " << name << "\n"
                                        << "available - krwcd, default");
    }

} // namespace QuantLib
