// Market conventions of swaps, fixed-rate bonds and indexes, looked up by name.
#ifndef kestrova_qle_marketconvension_hpp
#define kestrova_qle_marketconvension_hpp

#include <ql/compounding.hpp>
#include <ql/handle.hpp>
#include <ql/time/businessdayconvention.hpp>
#include <ql/time/calendar.hpp>
#include <ql/time/daycounter.hpp>
#include <ql/time/period.hpp>
#include <ql/types.hpp>
#include <string>

namespace QuantLib {

    class IborIndex;
    class YieldTermStructure;

    //! Conventions shared by every instrument of a market family.
    class MarketConvension {
      public:
        // Builds a convention with default calendar, day counter and convention whose family name
        // is not one the name lookups accept.
        MarketConvension();
        MarketConvension(const Calendar& calendar, const DayCounter& dayCounter,
                         BusinessDayConvention businessDayConvention,
                         const std::string& familyname);
        virtual ~MarketConvension() = default;

        // Fields are public and set only by the constructors; nothing keeps them consistent with
        // familyname_ afterwards.
        Calendar calendar_;
        DayCounter dayCounter_;
        BusinessDayConvention businessDayConvention_;
        // Stored as given; the lookups of marketConvension upper-case it before matching.
        std::string familyname_;
    };

    // Adds the settlement lag, coupon period and compounding of a fixed-rate bond to the shared
    // conventions.
    class MarketConvension_FixedBond : public MarketConvension {
      public:
        MarketConvension_FixedBond(const Calendar& calendar, const DayCounter& dayCounter,
                                   BusinessDayConvention businessDayConvention,
                                   Natural settlementDays, const Period& couponTenor,
                                   Compounding compounding, const std::string& familyname);

        Natural settlementDays_;
        Period couponTenor_;
        Compounding compounding_;
    };

    class MarketConvension_VanillaSwap : public MarketConvension {
      public:
        //! The index must be an IborIndexExt so that its forwarding curve can be relinked.
        MarketConvension_VanillaSwap(const Calendar& calendar, const DayCounter& dayCounter,
                                     BusinessDayConvention businessDayConvention,
                                     Natural settlementDays, const Period& couponTenor,
                                     const ext::shared_ptr<IborIndex>& iborIndex,
                                     const std::string& familyname);

        Natural settlementDays_;
        //! fixed-leg coupon period
        Period couponTenor_;
        std::string iborIndexName_;
        // Shares the index object with the caller rather than copying it; the constructor throws
        // unless it is a non-null IborIndexExt.
        ext::shared_ptr<IborIndex> iborIndex_;
    };

    // Convention of a floating index, which may hold no index.
    class MarketConvension_Index : public MarketConvension {
      public:
        MarketConvension_Index(const Calendar& calendar, const DayCounter& dayCounter,
                               BusinessDayConvention businessDayConvention,
                               const std::string& familyname,
                               const ext::shared_ptr<IborIndex>& iborIndex = {});

        // Empty when built through the factory overload that takes no index.
        ext::shared_ptr<IborIndex> iborIndex_;
    };

    //! Lookups and factories by market family name ("IRSKRW_KRCCP", "IRSUSD", "KTB", "NULL").
    namespace marketConvension {

        //! Family names are matched case-insensitively.
        Calendar get_calendar(const std::string& familyname);
        // Each lookup throws for a name outside the four families.
        DayCounter get_daycounter(const std::string& familyname);
        // Same for every known family, but the name is still checked.
        BusinessDayConvention get_businessDayConvention(const std::string& familyname);
        // Continuous for IRSUSD, periodic compounding for the other families.
        Compounding get_compounding(const std::string& familyname);

        // Only wraps the constructor; the family name is stored, not checked.
        ext::shared_ptr<MarketConvension_FixedBond>
        getMarketConvension_fixedbond(const Calendar& calendar, const DayCounter& dayCounter,
                                      BusinessDayConvention businessDayConvention,
                                      Natural settlementDays, const Period& couponTenor,
                                      Compounding compounding, const std::string& familyname);

        // Throws, through the constructor, unless the index is a non-null IborIndexExt.
        ext::shared_ptr<MarketConvension_VanillaSwap>
        getMarketConvension_vanillaswap(const Calendar& calendar, const DayCounter& dayCounter,
                                        BusinessDayConvention businessDayConvention,
                                        Natural settlementDays, const Period& couponTenor,
                                        const ext::shared_ptr<IborIndex>& index,
                                        const std::string& familyname);

        // The returned convention holds an empty index.
        ext::shared_ptr<MarketConvension_Index>
        getMarketConvension_index(const Calendar& calendar, const DayCounter& dayCounter,
                                  BusinessDayConvention businessDayConvention,
                                  const std::string& familyname);

        //! Builds the family's floating index on the given forwarding curve.
        ext::shared_ptr<MarketConvension_Index>
        getMarketConvension_index(const std::string& familyname,
                                  const Handle<YieldTermStructure>& forwarding);
    } // namespace marketConvension
} // namespace QuantLib

#endif
