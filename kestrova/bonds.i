#ifndef kestrova_bonds_i
#define kestrova_bonds_i

// QuantLib's bonds, their discounting engine and BondFunctions.

%include "common.i"
%include "date.i"
%include "vectors.i"
%include "instruments.i"
%include "cashflows.i"
%include "schedules.i"
%include "conventions.i"
%include "yieldcurves.i"

%{
#include <ql/instruments/bond.hpp>
#include <ql/instruments/bonds/cmsratebond.hpp>
#include <ql/instruments/bonds/fixedratebond.hpp>
#include <ql/instruments/bonds/floatingratebond.hpp>
#include <ql/instruments/bonds/zerocouponbond.hpp>
#include <ql/pricingengines/bond/bondfunctions.hpp>
#include <ql/pricingengines/bond/discountingbondengine.hpp>
%}

%shared_ptr(QuantLib::Bond)
%shared_ptr(QuantLib::FixedRateBond)
%shared_ptr(QuantLib::FloatingRateBond)
%shared_ptr(QuantLib::ZeroCouponBond)
%shared_ptr(QuantLib::CmsRateBond)
%shared_ptr(QuantLib::DiscountingBondEngine)

%feature("docstring") QuantLib::Bond
"QuantLib's bond. Prices per 100 of notional: cleanPrice(), dirtyPrice() on its engine, or
cleanPrice(yield, dayCounter, compounding, frequency, settlementDate=Date()) at a yield;
bondYield(dayCounter, compounding, frequency) of the engine's price, or bondYield(cleanPrice,
dayCounter, compounding, frequency, settlementDate=Date()) of a given one; accruedAmount(d).";
%feature("docstring") QuantLib::FixedRateBond
"FixedRateBond(settlementDays, faceAmount, schedule, coupons, accrualDayCounter,
paymentConvention=Following, redemption=100.0, issueDate=Date()): coupons as decimal rates
(one, or one per period).";
%feature("docstring") QuantLib::FloatingRateBond
"FloatingRateBond(settlementDays, faceAmount, schedule, index, accrualDayCounter,
paymentConvention=Following, fixingDays=nullInt(), gearings=[1.0], spreads=[0.0], caps=[],
floors=[], inArrears=False, redemption=100.0, issueDate=Date()).";
%feature("docstring") QuantLib::ZeroCouponBond
"ZeroCouponBond(settlementDays, calendar, faceAmount, maturityDate,
paymentConvention=Following, redemption=100.0, issueDate=Date()).";
%feature("docstring") QuantLib::CmsRateBond
"CmsRateBond(settlementDays, faceAmount, schedule, swapIndex, paymentDayCounter,
paymentConvention=Following, fixingDays=nullInt(), gearings=[1.0], spreads=[0.0], caps=[],
floors=[], inArrears=False, redemption=100.0, issueDate=Date()); its coupons need a CMS pricer
(setCouponPricer(bond.cashflows(), pricer)).";
%feature("docstring") QuantLib::DiscountingBondEngine
"DiscountingBondEngine(discountCurve): values a bond by discounting on discountCurve (a curve or
a YieldTermStructureHandle).";
%feature("docstring") QuantLib::BondFunctions
"Figures of a bond at a settlement date (the bond's own when not given): cleanPrice, bps and
atmRate on a curve; cleanPrice, dirtyPrice, bps, duration, convexity, basisPointValue at an
InterestRate yield; bondYield of a price; zSpread over a curve; accruedAmount, startDate,
maturityDate, isTradable, previousCashFlowDate, nextCashFlowDate.";
%feature("docstring") cleanPriceFromZSpread
"cleanPriceFromZSpread(bond, yieldCurve, zSpread, dayCounter, compounding, frequency,
settlementDate=Date()) -> float: the clean price discounting on yieldCurve with zSpread added
to its zero rates.";

%rename(bondYield) QuantLib::Bond::yield;
%rename(bondYield) QuantLib::BondFunctions::yield;

namespace QuantLib {

    class Bond : public Instrument {
      private:
        Bond();
      public:
        Natural settlementDays() const;
        const Calendar& calendar() const;
        const std::vector<Real>& notionals() const;
        Real notional(Date d = Date()) const;
        const Leg& cashflows() const;
        const Leg& redemptions() const;
        Date startDate() const;
        Date maturityDate() const;
        Date issueDate() const;
        bool isTradable(Date d = Date()) const;
        Date settlementDate(Date d = Date()) const;
        Real cleanPrice() const;
        Real dirtyPrice() const;
        Real settlementValue() const;
        Real settlementValue(Real cleanPrice) const;
        Rate yield(const DayCounter& dc, Compounding comp, Frequency freq,
                   Real accuracy = 1.0e-8, Size maxEvaluations = 100) const;
        Real cleanPrice(Rate yield, const DayCounter& dc, Compounding comp, Frequency freq,
                        Date settlementDate = Date()) const;
        Real dirtyPrice(Rate yield, const DayCounter& dc, Compounding comp, Frequency freq,
                        Date settlementDate = Date()) const;
        Rate yield(Real cleanPrice, const DayCounter& dc, Compounding comp, Frequency freq,
                   Date settlementDate = Date(), Real accuracy = 1.0e-8,
                   Size maxEvaluations = 100) const;
        Real accruedAmount(Date d = Date()) const;
        Rate nextCouponRate(Date d = Date()) const;
        Rate previousCouponRate(Date d = Date()) const;
        Date nextCashFlowDate(Date d = Date()) const;
        Date previousCashFlowDate(Date d = Date()) const;
    };

    class FixedRateBond : public Bond {
      public:
        FixedRateBond(Natural settlementDays, Real faceAmount, const Schedule& schedule,
                      const std::vector<Rate>& coupons, const DayCounter& accrualDayCounter,
                      BusinessDayConvention paymentConvention = Following,
                      Real redemption = 100.0, const Date& issueDate = Date());
        Frequency frequency() const;
        const DayCounter& dayCounter() const;
    };

    class FloatingRateBond : public Bond {
      public:
        FloatingRateBond(Natural settlementDays, Real faceAmount, const Schedule& schedule,
                         const QuantLib::ext::shared_ptr<IborIndex>& index,
                         const DayCounter& accrualDayCounter,
                         BusinessDayConvention paymentConvention = Following,
                         Natural fixingDays = Null<Natural>(),
                         const std::vector<Real>& gearings = std::vector<Real>(1, 1.0),
                         const std::vector<Spread>& spreads = std::vector<Spread>(1, 0.0),
                         const std::vector<Rate>& caps = std::vector<Rate>(),
                         const std::vector<Rate>& floors = std::vector<Rate>(),
                         bool inArrears = false, Real redemption = 100.0,
                         const Date& issueDate = Date());
    };

    class ZeroCouponBond : public Bond {
      public:
        ZeroCouponBond(Natural settlementDays, const Calendar& calendar, Real faceAmount,
                       const Date& maturityDate,
                       BusinessDayConvention paymentConvention = Following,
                       Real redemption = 100.0, const Date& issueDate = Date());
    };

    class CmsRateBond : public Bond {
      public:
        CmsRateBond(Natural settlementDays, Real faceAmount, const Schedule& schedule,
                    const QuantLib::ext::shared_ptr<SwapIndex>& index,
                    const DayCounter& paymentDayCounter,
                    BusinessDayConvention paymentConvention = Following,
                    Natural fixingDays = Null<Natural>(),
                    const std::vector<Real>& gearings = std::vector<Real>(1, 1.0),
                    const std::vector<Spread>& spreads = std::vector<Spread>(1, 0.0),
                    const std::vector<Rate>& caps = std::vector<Rate>(),
                    const std::vector<Rate>& floors = std::vector<Rate>(),
                    bool inArrears = false, Real redemption = 100.0,
                    const Date& issueDate = Date());
    };

    class DiscountingBondEngine : public PricingEngine {
      public:
        %extend {
            DiscountingBondEngine(const QuantLib::Handle<QuantLib::YieldTermStructure>& discountCurve) {
                return new QuantLib::DiscountingBondEngine(discountCurve);
            }
            DiscountingBondEngine(const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& discountCurve) {
                return new QuantLib::DiscountingBondEngine(
                    QuantLib::Handle<QuantLib::YieldTermStructure>(discountCurve));
            }
        }
    };

    %nodefaultctor BondFunctions;
    class BondFunctions {
      public:
        static Date startDate(const Bond& bond);
        static Date maturityDate(const Bond& bond);
        static bool isTradable(const Bond& bond, Date settlementDate = Date());
        static Date previousCashFlowDate(const Bond& bond, Date refDate = Date());
        static Date nextCashFlowDate(const Bond& bond, Date refDate = Date());
        static Real previousCashFlowAmount(const Bond& bond, Date refDate = Date());
        static Real nextCashFlowAmount(const Bond& bond, Date refDate = Date());
        static Rate previousCouponRate(const Bond& bond, Date settlementDate = Date());
        static Rate nextCouponRate(const Bond& bond, Date settlementDate = Date());
        static Date accrualStartDate(const Bond& bond, Date settlementDate = Date());
        static Date accrualEndDate(const Bond& bond, Date settlementDate = Date());
        static Time accrualPeriod(const Bond& bond, Date settlementDate = Date());
        static Time accruedPeriod(const Bond& bond, Date settlementDate = Date());
        static Real accruedAmount(const Bond& bond, Date settlementDate = Date());
        static Real cleanPrice(const Bond& bond, const YieldTermStructure& discountCurve,
                               Date settlementDate = Date());
        static Real bps(const Bond& bond, const YieldTermStructure& discountCurve,
                        Date settlementDate = Date());
        static Rate atmRate(const Bond& bond, const YieldTermStructure& discountCurve,
                            Date settlementDate = Date(), Real cleanPrice = Null<Real>());
        static Real cleanPrice(const Bond& bond, const InterestRate& yield,
                               Date settlementDate = Date());
        static Real dirtyPrice(const Bond& bond, const InterestRate& yield,
                               Date settlementDate = Date());
        static Real bps(const Bond& bond, const InterestRate& yield,
                        Date settlementDate = Date());
        static Rate yield(const Bond& bond, Real price, const DayCounter& dayCounter,
                          Compounding compounding, Frequency frequency,
                          Date settlementDate = Date(), Real accuracy = 1.0e-10,
                          Size maxIterations = 100, Rate guess = 0.05);
        static Time duration(const Bond& bond, const InterestRate& yield, Duration::Type type,
                             Date settlementDate = Date());
        static Real convexity(const Bond& bond, const InterestRate& yield,
                              Date settlementDate = Date());
        static Real basisPointValue(const Bond& bond, const InterestRate& yield,
                                    Date settlementDate = Date());
        static Spread zSpread(const Bond& bond, Real cleanPrice,
                              const QuantLib::ext::shared_ptr<YieldTermStructure>& discountCurve,
                              const DayCounter& dayCounter, Compounding compounding,
                              Frequency frequency, Date settlementDate = Date());
    };
}

%inline %{
QuantLib::Real cleanPriceFromZSpread(const QuantLib::Bond& bond,
                                     const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& yieldCurve,
                                     QuantLib::Spread zSpread, const QuantLib::DayCounter& dayCounter,
                                     QuantLib::Compounding compounding, QuantLib::Frequency frequency,
                                     const QuantLib::Date& settlementDate = QuantLib::Date()) {
    return QuantLib::BondFunctions::cleanPrice(bond, yieldCurve, zSpread, dayCounter, compounding,
                                               frequency, settlementDate);
}
%}

#endif
