/*
 * Builds VanillaSwapExt instruments in three ways. MakeVanillaSwapExt works from a family name,
 * InstrumentFactory::vanillaswapext from a MarketConvension_VanillaSwap, and vanillaswapext_ccp
 * casts a plain IborIndex to IborIndexExt and forwards to MakeVanillaSwapExt. The KRCCP family
 * lays coupons one by one on a memoized KRX calendar. The DEFAULT family and the convention-based
 * builder instead hand one ScheduleExt to VanillaSwapExt for both legs. An index that is not an
 * IborIndexExt, or a convention of another kind, is refused with QL_REQUIRE.
 */
#include <qle/factories/makevanillaswapext.hpp>

#include <boost/algorithm/string/case_conv.hpp>
#include <ql/cashflows/couponpricer.hpp>
#include <ql/cashflows/fixedratecoupon.hpp>
#include <ql/cashflows/iborcoupon.hpp>
#include <ql/time/calendars/southkorea.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <qle/factories/instrumentfactory.hpp>
#include <qle/indexes/iborindexext.hpp>
#include <qle/marketconvension.hpp>
#include <qle/time/calendars/memoizedcalendar.hpp>
#include <qle/time/scheduleext.hpp>

namespace QuantLib {

    ext::shared_ptr<VanillaSwapExt> MakeVanillaSwapExt(VanillaSwap::Type type, Real nominal,
                                                       const Date& settlementDate,
                                                       const Period& maturityTenor, Rate fixedRate,
                                                       const ext::shared_ptr<IborIndexExt>& index,
                                                       Spread spread,
                                                       const std::string& familyName) {
        // Checked before the family name because both branches read the index's convention, fixing
        // days or day counter.
        QL_REQUIRE(index, "IborIndexExt is needed");
        // Only the upper-cased copy is compared, so "irskrw_krccp" and "IRSKRW_KRCCP" pick the
        // same branch.
        const std::string family = boost::to_upper_copy(familyName);
        const Calendar krx = SouthKorea(SouthKorea::KRX);
        if (family == "IRSKRW_KRCCP") {
            const BusinessDayConvention bdc = index->businessDayConvention();
            // the schedule is laid and each date adjusted again on the same holidays: asked
            // once per date (the schedule is not kept, so neither is the memory)
            const MemoizedCalendar days(krx);
            // Quarterly periods generated forward from settlementDate, so any short stub falls at
            // the end of the swap.
            ScheduleExt schedule(settlementDate, maturityTenor, Period(3, Months), days, bdc,
                                 DateGeneration::Forward);
            Leg fixedLeg, floatingLeg;
            // One fixed and one floating coupon per period, starting at i = 1 so each pair spans
            // neighbouring schedule dates. A schedule of 5 dates therefore gives 4 coupons on each
            // leg.
            for (Size i = 1; i < schedule.size(); ++i) {
                // Each date is adjusted again with the index's convention. The adjusted end is
                // both the accrual end and the payment date of the coupon.
                const Date start = days.adjust(schedule[i - 1], bdc);
                const Date end = days.adjust(schedule[i], bdc);
                // The fixed leg always accrues on Actual/365 (Fixed), whatever day counter the
                // index has.
                fixedLeg.push_back(ext::make_shared<FixedRateCoupon>(end, nominal, fixedRate,
                                                                     Actual365Fixed(), start, end));
                // The floating coupon fixes index->fixingDays() before start, with gearing 1.0 and
                // spread added. It uses the index's day counter, no reference period, and false
                // for in-arrears, so it fixes in advance.
                floatingLeg.push_back(ext::make_shared<IborCoupon>(
                    end, nominal, start, end, index->fixingDays(), index, 1.0, spread, Date(),
                    Date(), index->dayCounter(), false));
            }
            // IborCoupon amounts need a pricer, so one BlackIborCouponPricer is set on the whole
            // floating leg once all coupons exist.
            setCouponPricer(floatingLeg, ext::make_shared<BlackIborCouponPricer>());
            return ext::make_shared<VanillaSwapExt>(type, nominal, settlementDate, fixedLeg,
                                                    floatingLeg);
        }
        if (family == "DEFAULT") {
            // DEFAULT ignores the index's business-day convention and rolls with ModifiedFollowing
            // on the KRX calendar.
            ScheduleExt schedule(settlementDate, maturityTenor, Period(3, Months), krx,
                                 ModifiedFollowing, DateGeneration::Forward);
            // The same schedule serves both legs, and the index's day counter applies to the fixed
            // leg as well as the floating one.
            return ext::make_shared<VanillaSwapExt>(type, nominal, settlementDate, schedule,
                                                    fixedRate, index->dayCounter(), schedule, index,
                                                    spread, index->dayCounter());
        }
        // Any other name fails. The message lists the names in lower case, which the upper-casing
        // above accepts.
        QL_FAIL("unknown family_name : " << familyName << "\n"
                                         << "available - irskrw_krccp, default");
    }

} // namespace QuantLib

namespace QuantLibExt {

    using namespace QuantLib;

    ext::shared_ptr<VanillaSwapExt>
    InstrumentFactory::vanillaswapext(VanillaSwap::Type type, Real nominal,
                                      const Date& settlementDate, const Period& maturityTenor,
                                      Rate fixedRate, Spread spread,
                                      const ext::shared_ptr<MarketConvension>& marketConvension) {
        // A convention of any other kind casts to null and is refused on the next line.
        auto mc = ext::dynamic_pointer_cast<MarketConvension_VanillaSwap>(marketConvension);
        QL_REQUIRE(mc, "MarketConvension_VanillaSwap is required");
        auto index = ext::dynamic_pointer_cast<IborIndexExt>(mc->iborIndex_);
        QL_REQUIRE(index, "IborIndexExt is required");
        // One schedule on the convention's coupon tenor, calendar and business-day convention
        // serves both legs. Both legs also share the convention's dayCounter_.
        ScheduleExt schedule(settlementDate, maturityTenor, mc->couponTenor_, mc->calendar_,
                             mc->businessDayConvention_, DateGeneration::Forward);
        return ext::make_shared<VanillaSwapExt>(type, nominal, settlementDate, schedule, fixedRate,
                                                mc->dayCounter_, schedule, index, spread,
                                                mc->dayCounter_);
    }

    ext::shared_ptr<VanillaSwapExt>
    InstrumentFactory::vanillaswapext_ccp(VanillaSwap::Type type, Real nominal,
                                          const Date& settlementDate, const Period& maturityTenor,
                                          Rate fixedRate, const ext::shared_ptr<IborIndex>& index,
                                          Spread spread, const std::string& familyName) {
        // The downcast lets a plain IborIndex pointer reach MakeVanillaSwapExt, which needs the
        // extended index's type.
        auto ext = ext::dynamic_pointer_cast<IborIndexExt>(index);
        QL_REQUIRE(ext, "IborIndexExt is needed");
        return MakeVanillaSwapExt(type, nominal, settlementDate, maturityTenor, fixedRate, ext,
                                  spread, familyName);
    }

} // namespace QuantLibExt
