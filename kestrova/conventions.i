#ifndef kestrova_conventions_i
#define kestrova_conventions_i

%include "date.i"
%include "calendars.i"
%include "daycounters.i"
%include "currencies.i"
%include "handles.i"
%include "yieldcurves.i"

%{
#include <ql/indexes/iborindex.hpp>
#include <ql/indexes/swapindex.hpp>
#include <qle/indexes/iborindexext.hpp>
#include <qle/marketconvension.hpp>
%}

%shared_ptr(QuantLib::Index)
%shared_ptr(QuantLib::InterestRateIndex)
%shared_ptr(QuantLib::IborIndex)
%shared_ptr(QuantLib::IborIndexExt)
%shared_ptr(QuantLib::SwapIndex)
%shared_ptr(QuantLib::MarketConvension)
%shared_ptr(QuantLib::MarketConvension_FixedBond)
%shared_ptr(QuantLib::MarketConvension_VanillaSwap)

namespace QuantLib {

    class Index {
      private:
        Index();
      public:
        std::string name() const;
        Calendar fixingCalendar() const;
        bool isValidFixingDate(const Date& fixingDate) const;
        Real fixing(const Date& fixingDate, bool forecastTodaysFixing = false) const;
        void addFixing(const Date& fixingDate, Real fixing, bool forceOverwrite = false);
        void clearFixings();
        %extend {
            std::string __str__() const { return self->name(); }
        }
    };

    class InterestRateIndex : public Index {
      private:
        InterestRateIndex();
      public:
        std::string familyName() const;
        Period tenor() const;
        Natural fixingDays() const;
        const Currency& currency() const;
        const DayCounter& dayCounter() const;
        Date fixingDate(const Date& valueDate) const;
        Date valueDate(const Date& fixingDate) const;
        Date maturityDate(const Date& valueDate) const;
        Rate forecastFixing(const Date& fixingDate) const;
    };

    class IborIndex : public InterestRateIndex {
      private:
        IborIndex();
      public:
        BusinessDayConvention businessDayConvention() const;
        bool endOfMonth() const;
        Handle<YieldTermStructure> forwardingTermStructure() const;
    };

    // An index whose forwarding curve sits behind a relinkable handle: setYieldCurve moves
    // the forecasts of every swap, convention and engine holding the index.
    %feature("docstring") IborIndexExt "An interest-rate index (Libor, CD) whose forwarding curve can be replaced.

core_IborIndex(familyName, tenor, settlementDays, currency, calendar, convention,
endOfMonth, dayCounter, h=empty handle), or core_IborIndex(builtin_familyName, tenor_str)
for a built-in index (\"krwcd\", \"default\") with its tenor as text (\"3M\").
setYieldCurve(curve) moves every holder of the index to the new curve.";
    %rename(core_IborIndex) IborIndexExt;
    class IborIndexExt : public IborIndex {
      public:
        %extend {
            IborIndexExt(const std::string& familyName, const QuantLib::Period& tenor,
                         QuantLib::Natural settlementDays, const QuantLib::Currency& currency,
                         const QuantLib::Calendar& calendar,
                         QuantLib::BusinessDayConvention convention, bool endOfMonth,
                         const QuantLib::DayCounter& dayCounter,
                         const QuantLib::Handle<QuantLib::YieldTermStructure>& h =
                             QuantLib::Handle<QuantLib::YieldTermStructure>()) {
                return new QuantLib::IborIndexExt(
                    familyName, tenor, settlementDays, currency, calendar, convention,
                    endOfMonth, dayCounter, QuantLib::IborIndexExt::relinkableOn(h));
            }
            //! a built-in index ("krwcd" or "default") with its tenor as text, e.g. "3M"
            IborIndexExt(const std::string& builtin_familyName, const std::string& tenor_str) {
                return new QuantLib::IborIndexExt(
                    *QuantLib::MakeIborIndexExt(builtin_familyName, tenor_str));
            }
            //! the same index on another curve, with a relinkable handle of its own
            QuantLib::ext::shared_ptr<QuantLib::IborIndexExt>
            clone(const QuantLib::Handle<QuantLib::YieldTermStructure>& h) const {
                return QuantLib::ext::dynamic_pointer_cast<QuantLib::IborIndexExt>(self->clone(h));
            }
            //! the same index sharing the given relinkable handle
            QuantLib::ext::shared_ptr<QuantLib::IborIndexExt>
            clone_rh(const QuantLib::RelinkableHandle<QuantLib::YieldTermStructure>& h) const {
                return self->clone_rh(h);
            }
        }
        RelinkableHandle<YieldTermStructure> forwardingTermStructure_rh() const;
        void setYieldCurve(const QuantLib::ext::shared_ptr<YieldTermStructure>& curve);
    };

    %feature("docstring") SwapIndex "A swap-rate index.

core_SwapIndex(familyName, tenor, settlementDays, currency, fixingCalendar, fixedLegTenor,
fixedLegConvention, fixedLegDayCounter, iborIndex, discountingTermStructure=none).";
    %rename(core_SwapIndex) SwapIndex;
    class SwapIndex : public InterestRateIndex {
      public:
        SwapIndex(const std::string& familyName, const Period& tenor, Natural settlementDays,
                  const Currency& currency, const Calendar& fixingCalendar,
                  const Period& fixedLegTenor, BusinessDayConvention fixedLegConvention,
                  const DayCounter& fixedLegDayCounter,
                  const QuantLib::ext::shared_ptr<IborIndex>& iborIndex);
        SwapIndex(const std::string& familyName, const Period& tenor, Natural settlementDays,
                  const Currency& currency, const Calendar& fixingCalendar,
                  const Period& fixedLegTenor, BusinessDayConvention fixedLegConvention,
                  const DayCounter& fixedLegDayCounter,
                  const QuantLib::ext::shared_ptr<IborIndex>& iborIndex,
                  const Handle<YieldTermStructure>& discountingTermStructure);
        Period fixedLegTenor() const;
        BusinessDayConvention fixedLegConvention() const;
        QuantLib::ext::shared_ptr<IborIndex> iborIndex() const;
        Handle<YieldTermStructure> forwardingTermStructure() const;
        Handle<YieldTermStructure> discountingTermStructure() const;
        bool exogenousDiscount() const;
    };

    %feature("docstring") MarketConvension "Market conventions: calendar, day counter, business-day convention and family name.

MarketConvension(): the null calendar, Actual/365 (Fixed), modified following, family
\"dummy\"; the conventions of bonds and swaps are core_FixedBondMarketConvension and
core_VanillaSwapMarketConvension.";
    class MarketConvension {
      public:
        //! null calendar, Actual/365 (Fixed), modified following, family "dummy"
        MarketConvension();
        %extend {
            QuantLib::Calendar calendar() const { return self->calendar_; }
            QuantLib::DayCounter dayCounter() const { return self->dayCounter_; }
            QuantLib::BusinessDayConvention businessDayConvention() const {
                return self->businessDayConvention_;
            }
            std::string familyname() const { return self->familyname_; }
        }
    };

    %feature("docstring") MarketConvension_FixedBond "Market conventions of a fixed-rate bond.

core_FixedBondMarketConvension(calendar, dayCounter, businessDayConvention, settlementDays,
couponTenor, compounding, familyname).";
    %rename(core_FixedBondMarketConvension) MarketConvension_FixedBond;
    class MarketConvension_FixedBond : public MarketConvension {
      public:
        MarketConvension_FixedBond(const Calendar& calendar, const DayCounter& dayCounter,
                                   BusinessDayConvention businessDayConvention,
                                   Natural settlementDays, const Period& couponTenor,
                                   Compounding compounding, const std::string& familyname);
        %extend {
            QuantLib::Natural settlementDays() const { return self->settlementDays_; }
            QuantLib::Period couponTenor() const { return self->couponTenor_; }
            QuantLib::Compounding compounding() const { return self->compounding_; }
        }
    };

    %feature("docstring") MarketConvension_VanillaSwap "Market conventions of a vanilla swap.

core_VanillaSwapMarketConvension(calendar, dayCounter, businessDayConvention,
settlementDays, couponTenor, iborIndex, familyname): iborIndex a core_IborIndex.";
    %rename(core_VanillaSwapMarketConvension) MarketConvension_VanillaSwap;
    class MarketConvension_VanillaSwap : public MarketConvension {
      public:
        //! \p iborIndex must be a core_IborIndex
        MarketConvension_VanillaSwap(const Calendar& calendar, const DayCounter& dayCounter,
                                     BusinessDayConvention businessDayConvention,
                                     Natural settlementDays, const Period& couponTenor,
                                     const QuantLib::ext::shared_ptr<IborIndex>& iborIndex,
                                     const std::string& familyname);
        %extend {
            QuantLib::Natural settlementDays() const { return self->settlementDays_; }
            QuantLib::Period couponTenor() const { return self->couponTenor_; }
            std::string iborIndexName() const { return self->iborIndexName_; }
            QuantLib::ext::shared_ptr<QuantLib::IborIndexExt> iborIndex() const {
                return QuantLib::ext::dynamic_pointer_cast<QuantLib::IborIndexExt>(self->iborIndex_);
            }
        }
    };

}


#endif
