#ifndef kestrova_cashflows_i
#define kestrova_cashflows_i

// QuantLib's cash flows, coupons, leg builders and the CashFlows analytics.

%include "common.i"
%include "date.i"
%include "vectors.i"
%include "calendars.i"
%include "daycounters.i"
%include "interestrate.i"
%include "schedules.i"
%include "yieldcurves.i"
%include "conventions.i"
%include "volatility.i"
%include "quotes.i"

%{
#include <ql/cashflows/capflooredcoupon.hpp>
#include <ql/cashflows/cashflows.hpp>
#include <ql/cashflows/cmscoupon.hpp>
#include <ql/cashflows/couponpricer.hpp>
#include <ql/cashflows/duration.hpp>
#include <ql/cashflows/fixedratecoupon.hpp>
#include <ql/cashflows/iborcoupon.hpp>
#include <ql/cashflows/lineartsrpricer.hpp>
#include <ql/cashflows/simplecashflow.hpp>
%}

%shared_ptr(QuantLib::CashFlow)
%shared_ptr(QuantLib::SimpleCashFlow)
%shared_ptr(QuantLib::Coupon)
%shared_ptr(QuantLib::FixedRateCoupon)
%shared_ptr(QuantLib::FloatingRateCoupon)
%shared_ptr(QuantLib::IborCoupon)
%shared_ptr(QuantLib::CmsCoupon)
%shared_ptr(QuantLib::CappedFlooredCoupon)
%shared_ptr(QuantLib::FloatingRateCouponPricer)
%shared_ptr(QuantLib::IborCouponPricer)
%shared_ptr(QuantLib::BlackIborCouponPricer)
%shared_ptr(QuantLib::CmsCouponPricer)
%shared_ptr(QuantLib::LinearTsrPricer)

%include <ql/cashflows/duration.hpp>

%feature("docstring") QuantLib::CashFlow "QuantLib's cash flow: an amount paid on a date.";
%feature("docstring") QuantLib::SimpleCashFlow "SimpleCashFlow(amount, date): a known amount paid on a date.";
%feature("docstring") QuantLib::Coupon "QuantLib's coupon: an amount accrued on a nominal over an accrual period.";
%feature("docstring") QuantLib::FixedRateCoupon
"FixedRateCoupon(paymentDate, nominal, rate, dayCounter, startDate, endDate,
refPeriodStart=Date(), refPeriodEnd=Date()): a coupon at a fixed decimal rate (simple interest).";
%feature("docstring") QuantLib::FloatingRateCoupon "QuantLib's floating-rate coupon: gearing x index fixing + spread.";
%feature("docstring") QuantLib::IborCoupon
"IborCoupon(paymentDate, nominal, startDate, endDate, fixingDays, index, gearing=1.0,
spread=0.0, refPeriodStart=Date(), refPeriodEnd=Date(), dayCounter=DayCounter(),
isInArrears=False): a coupon on an Ibor index fixing.";
%feature("docstring") QuantLib::CappedFlooredCoupon
"CappedFlooredCoupon(underlying, cap=nullDouble(), floor=nullDouble()): a floating-rate coupon
whose rate is capped and/or floored (decimal rates).";
%feature("docstring") QuantLib::FloatingRateCouponPricer "QuantLib's floating-rate coupon pricer; set on a leg with setCouponPricer.";
%feature("docstring") QuantLib::BlackIborCouponPricer
"BlackIborCouponPricer(): the Ibor coupon pricer (forward rates; caps and floors need
setCapletVolatility).";
%feature("docstring") QuantLib::LinearTsrPricer
"LinearTsrPricer(swaptionVol, meanReversion): the linear terminal swap rate pricer for CMS
coupons; meanReversion is a QuoteHandle.";
%feature("docstring") QuantLib::setCouponPricer
"setCouponPricer(leg, pricer): sets pricer on every floating-rate coupon of leg.";

namespace QuantLib {

    class CashFlow {
      private:
        CashFlow();
      public:
        Real amount() const;
        Date date() const;
        bool hasOccurred(const Date& refDate = Date()) const;
        bool tradingExCoupon(const Date& refDate = Date()) const;
        Date exCouponDate() const;
    };

    class SimpleCashFlow : public CashFlow {
      public:
        SimpleCashFlow(Real amount, const Date& date);
    };

    class Coupon : public CashFlow {
      private:
        Coupon();
      public:
        Real nominal() const;
        const Date& accrualStartDate() const;
        const Date& accrualEndDate() const;
        const Date& referencePeriodStart() const;
        const Date& referencePeriodEnd() const;
        Time accrualPeriod() const;
        %extend {
            BigInteger accrualDays() const { return self->accrualDays(); }
        }
        Rate rate() const;
        DayCounter dayCounter() const;
        Time accruedPeriod(const Date& d) const;
        Real accruedAmount(const Date& d) const;
    };

    class FixedRateCoupon : public Coupon {
      public:
        FixedRateCoupon(const Date& paymentDate, Real nominal, Rate rate,
                        const DayCounter& dayCounter, const Date& accrualStartDate,
                        const Date& accrualEndDate, const Date& refPeriodStart = Date(),
                        const Date& refPeriodEnd = Date());
        InterestRate interestRate() const;
    };

    class FloatingRateCouponPricer {
      private:
        FloatingRateCouponPricer();
    };

    class IborCouponPricer : public FloatingRateCouponPricer {
      private:
        IborCouponPricer();
    };

    class BlackIborCouponPricer : public IborCouponPricer {
      public:
        BlackIborCouponPricer();
    };

    class CmsCouponPricer : public FloatingRateCouponPricer {
      private:
        CmsCouponPricer();
    };

    class LinearTsrPricer : public CmsCouponPricer {
      public:
        LinearTsrPricer(const Handle<SwaptionVolatilityStructure>& swaptionVol,
                        Handle<Quote> meanReversion);
    };

    class FloatingRateCoupon : public Coupon {
      private:
        FloatingRateCoupon();
      public:
        Natural fixingDays() const;
        Date fixingDate() const;
        Real gearing() const;
        Spread spread() const;
        Rate indexFixing() const;
        Rate adjustedFixing() const;
        Rate convexityAdjustment() const;
        bool isInArrears() const;
        Real price(const Handle<YieldTermStructure>& discountingCurve) const;
        QuantLib::ext::shared_ptr<InterestRateIndex> index() const;
        void setPricer(const QuantLib::ext::shared_ptr<FloatingRateCouponPricer>& pricer);
        QuantLib::ext::shared_ptr<FloatingRateCouponPricer> pricer() const;
    };

    class IborCoupon : public FloatingRateCoupon {
      public:
        IborCoupon(const Date& paymentDate, Real nominal, const Date& startDate,
                   const Date& endDate, Natural fixingDays,
                   const QuantLib::ext::shared_ptr<IborIndex>& index, Real gearing = 1.0,
                   Spread spread = 0.0, const Date& refPeriodStart = Date(),
                   const Date& refPeriodEnd = Date(), const DayCounter& dayCounter = DayCounter(),
                   bool isInArrears = false);
        const QuantLib::ext::shared_ptr<IborIndex>& iborIndex() const;
        const Date& fixingValueDate() const;
        const Date& fixingMaturityDate() const;
        const Date& fixingEndDate() const;
    };

    class CmsCoupon : public FloatingRateCoupon {
      public:
        CmsCoupon(const Date& paymentDate, Real nominal, const Date& startDate,
                  const Date& endDate, Natural fixingDays,
                  const QuantLib::ext::shared_ptr<SwapIndex>& index, Real gearing = 1.0,
                  Spread spread = 0.0, const Date& refPeriodStart = Date(),
                  const Date& refPeriodEnd = Date(), const DayCounter& dayCounter = DayCounter(),
                  bool isInArrears = false);
        const QuantLib::ext::shared_ptr<SwapIndex>& swapIndex() const;
    };

    class CappedFlooredCoupon : public FloatingRateCoupon {
      public:
        CappedFlooredCoupon(const QuantLib::ext::shared_ptr<FloatingRateCoupon>& underlying,
                            Rate cap = Null<Rate>(), Rate floor = Null<Rate>());
        Rate cap() const;
        Rate floor() const;
        Rate effectiveCap() const;
        Rate effectiveFloor() const;
        bool isCapped() const;
        bool isFloored() const;
        QuantLib::ext::shared_ptr<FloatingRateCoupon> underlying();
    };
}

%template(Leg) std::vector<QuantLib::ext::shared_ptr<QuantLib::CashFlow> >;
namespace QuantLib {
    typedef std::vector<QuantLib::ext::shared_ptr<CashFlow> > Leg;
}

namespace QuantLib {
    void setCouponPricer(const Leg& leg,
                         const QuantLib::ext::shared_ptr<FloatingRateCouponPricer>& pricer);
}

%feature("docstring") as_coupon "as_coupon(cashFlow) -> Coupon, or None when it is no coupon.";
%feature("docstring") as_fixed_rate_coupon "as_fixed_rate_coupon(cashFlow) -> FixedRateCoupon or None.";
%feature("docstring") as_floating_rate_coupon "as_floating_rate_coupon(cashFlow) -> FloatingRateCoupon or None.";
%feature("docstring") as_ibor_coupon "as_ibor_coupon(cashFlow) -> IborCoupon or None.";
%inline %{
// The coupon behind a cash flow of a Leg, as QuantLib-Python users reach it.
QuantLib::ext::shared_ptr<QuantLib::Coupon> as_coupon(const QuantLib::ext::shared_ptr<QuantLib::CashFlow>& cf) {
    return QuantLib::ext::dynamic_pointer_cast<QuantLib::Coupon>(cf);
}
QuantLib::ext::shared_ptr<QuantLib::FixedRateCoupon>
as_fixed_rate_coupon(const QuantLib::ext::shared_ptr<QuantLib::CashFlow>& cf) {
    return QuantLib::ext::dynamic_pointer_cast<QuantLib::FixedRateCoupon>(cf);
}
QuantLib::ext::shared_ptr<QuantLib::FloatingRateCoupon>
as_floating_rate_coupon(const QuantLib::ext::shared_ptr<QuantLib::CashFlow>& cf) {
    return QuantLib::ext::dynamic_pointer_cast<QuantLib::FloatingRateCoupon>(cf);
}
QuantLib::ext::shared_ptr<QuantLib::IborCoupon>
as_ibor_coupon(const QuantLib::ext::shared_ptr<QuantLib::CashFlow>& cf) {
    return QuantLib::ext::dynamic_pointer_cast<QuantLib::IborCoupon>(cf);
}
%}

// ---- leg builders: each with* returns the builder; leg() gives the cash flows ----

%feature("docstring") QuantLib::FixedRateLeg
"FixedRateLeg(schedule): builds fixed-rate coupons on the schedule's periods.
with* options (each returns the builder): withNotionals(n or list), withCouponRates(rate or
list, dayCounter, compounding=Simple, frequency=Annual), withPaymentAdjustment(convention),
withFirstPeriodDayCounter(dc), withLastPeriodDayCounter(dc), withPaymentCalendar(cal),
withPaymentLag(days), withExCouponPeriod(period, calendar, convention, endOfMonth=False).
leg() -> Leg.";
%feature("docstring") QuantLib::IborLeg
"IborLeg(schedule, index): builds Ibor coupons on the schedule's periods.
with* options: withNotionals, withPaymentDayCounter, withPaymentAdjustment, withPaymentLag,
withPaymentCalendar, withFixingDays, withGearings, withSpreads, withCaps, withFloors
(decimal rates; capped coupons then need a pricer with caplet volatility), inArrears,
withZeroPayments, withExCouponPeriod, withIndexedCoupons, withAtParCoupons. leg() -> Leg.";
%feature("docstring") QuantLib::CmsLeg
"CmsLeg(schedule, swapIndex): builds CMS coupons on the schedule's periods; they need a CMS
coupon pricer (setCouponPricer with LinearTsrPricer). with* options as IborLeg's. leg() -> Leg.";

namespace QuantLib {

    class FixedRateLeg {
      public:
        FixedRateLeg(const Schedule& schedule);
        FixedRateLeg& withNotionals(Real);
        FixedRateLeg& withNotionals(const std::vector<Real>&);
        FixedRateLeg& withCouponRates(Rate, const DayCounter& paymentDayCounter,
                                      Compounding comp = Simple, Frequency freq = Annual);
        FixedRateLeg& withCouponRates(const std::vector<Rate>&,
                                      const DayCounter& paymentDayCounter,
                                      Compounding comp = Simple, Frequency freq = Annual);
        FixedRateLeg& withPaymentAdjustment(BusinessDayConvention);
        FixedRateLeg& withFirstPeriodDayCounter(const DayCounter&);
        FixedRateLeg& withLastPeriodDayCounter(const DayCounter&);
        FixedRateLeg& withPaymentCalendar(const Calendar&);
        FixedRateLeg& withPaymentLag(Natural lag);
        FixedRateLeg& withExCouponPeriod(const Period&, const Calendar&, BusinessDayConvention,
                                         bool endOfMonth = false);
        %extend {
            std::vector<QuantLib::ext::shared_ptr<QuantLib::CashFlow> > leg() const { return *self; }
        }
    };

    class IborLeg {
      public:
        IborLeg(const Schedule& schedule, const QuantLib::ext::shared_ptr<IborIndex>& index);
        IborLeg& withNotionals(Real notional);
        IborLeg& withNotionals(const std::vector<Real>& notionals);
        IborLeg& withPaymentDayCounter(const DayCounter&);
        IborLeg& withPaymentAdjustment(BusinessDayConvention);
        IborLeg& withPaymentLag(Natural lag);
        IborLeg& withPaymentCalendar(const Calendar&);
        IborLeg& withFixingDays(Natural fixingDays);
        IborLeg& withFixingDays(const std::vector<Natural>& fixingDays);
        IborLeg& withGearings(Real gearing);
        IborLeg& withGearings(const std::vector<Real>& gearings);
        IborLeg& withSpreads(Spread spread);
        IborLeg& withSpreads(const std::vector<Spread>& spreads);
        IborLeg& withCaps(Rate cap);
        IborLeg& withCaps(const std::vector<Rate>& caps);
        IborLeg& withFloors(Rate floor);
        IborLeg& withFloors(const std::vector<Rate>& floors);
        IborLeg& inArrears(bool flag = true);
        IborLeg& withZeroPayments(bool flag = true);
        IborLeg& withExCouponPeriod(const Period&, const Calendar&, BusinessDayConvention,
                                    bool endOfMonth = false);
        IborLeg& withAtParCoupons(bool b = true);
        %extend {
            QuantLib::IborLeg& withIndexedCoupons(bool b = true) {
                return self->withIndexedCoupons(b);
            }
            std::vector<QuantLib::ext::shared_ptr<QuantLib::CashFlow> > leg() const { return *self; }
        }
    };

    class CmsLeg {
      public:
        CmsLeg(const Schedule& schedule, const QuantLib::ext::shared_ptr<SwapIndex>& swapIndex);
        CmsLeg& withNotionals(Real notional);
        CmsLeg& withNotionals(const std::vector<Real>& notionals);
        CmsLeg& withPaymentDayCounter(const DayCounter&);
        CmsLeg& withPaymentAdjustment(BusinessDayConvention);
        CmsLeg& withFixingDays(Natural fixingDays);
        CmsLeg& withFixingDays(const std::vector<Natural>& fixingDays);
        CmsLeg& withGearings(Real gearing);
        CmsLeg& withGearings(const std::vector<Real>& gearings);
        CmsLeg& withSpreads(Spread spread);
        CmsLeg& withSpreads(const std::vector<Spread>& spreads);
        CmsLeg& withCaps(Rate cap);
        CmsLeg& withCaps(const std::vector<Rate>& caps);
        CmsLeg& withFloors(Rate floor);
        CmsLeg& withFloors(const std::vector<Rate>& floors);
        CmsLeg& inArrears(bool flag = true);
        CmsLeg& withZeroPayments(bool flag = true);
        %extend {
            std::vector<QuantLib::ext::shared_ptr<QuantLib::CashFlow> > leg() const { return *self; }
        }
    };
}


// ---- CashFlows: figures of a leg on a curve or at a yield ----

%feature("docstring") QuantLib::CashFlows
"Figures of a Leg: npv, bps (value of one basis point of coupon rate), atmRate (the rate that
gives npv), duration (Duration_Simple, _Macaulay, _Modified), convexity and yieldRate (the yield
giving an npv); on a curve or at an InterestRate yield, excluding cash flows on the settlement
date unless includeSettlementDateFlows. startDate, maturityDate, previousCashFlowDate,
nextCashFlowDate, accruedAmount of a leg.";
%rename(yieldRate) QuantLib::CashFlows::yield;

namespace QuantLib {
    %nodefaultctor CashFlows;
    class CashFlows {
      public:
        static Date startDate(const Leg& leg);
        static Date maturityDate(const Leg& leg);
        static bool isExpired(const Leg& leg, bool includeSettlementDateFlows,
                              Date settlementDate = Date());
        static Date previousCashFlowDate(const Leg& leg, bool includeSettlementDateFlows,
                                         Date settlementDate = Date());
        static Date nextCashFlowDate(const Leg& leg, bool includeSettlementDateFlows,
                                     Date settlementDate = Date());
        static Real accruedAmount(const Leg& leg, bool includeSettlementDateFlows,
                                  Date settlementDate = Date());
        static Real npv(const Leg& leg, const YieldTermStructure& discountCurve,
                        bool includeSettlementDateFlows, Date settlementDate = Date(),
                        Date npvDate = Date());
        static Real bps(const Leg& leg, const YieldTermStructure& discountCurve,
                        bool includeSettlementDateFlows, Date settlementDate = Date(),
                        Date npvDate = Date());
        static Rate atmRate(const Leg& leg, const YieldTermStructure& discountCurve,
                            bool includeSettlementDateFlows, Date settlementDate = Date(),
                            Date npvDate = Date(), Real npv = Null<Real>());
        static Real npv(const Leg& leg, const InterestRate& yield,
                        bool includeSettlementDateFlows, Date settlementDate = Date(),
                        Date npvDate = Date());
        static Real bps(const Leg& leg, const InterestRate& yield,
                        bool includeSettlementDateFlows, Date settlementDate = Date(),
                        Date npvDate = Date());
        static Rate yield(const Leg& leg, Real npv, const DayCounter& dayCounter,
                          Compounding compounding, Frequency frequency,
                          bool includeSettlementDateFlows, Date settlementDate = Date(),
                          Date npvDate = Date(), Real accuracy = 1.0e-10,
                          Size maxIterations = 100, Rate guess = 0.05);
        static Time duration(const Leg& leg, const InterestRate& yield, Duration::Type type,
                             bool includeSettlementDateFlows, Date settlementDate = Date(),
                             Date npvDate = Date());
        static Real convexity(const Leg& leg, const InterestRate& yield,
                              bool includeSettlementDateFlows, Date settlementDate = Date(),
                              Date npvDate = Date());
        static Real basisPointValue(const Leg& leg, const InterestRate& yield,
                                    bool includeSettlementDateFlows,
                                    Date settlementDate = Date(), Date npvDate = Date());
    };
}

#endif
