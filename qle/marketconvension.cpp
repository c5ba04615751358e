/*
 * Holds the calendar, day counter, business-day convention and family name that every market
 * convention shares, and extends them for fixed-rate bonds, vanilla swaps and indexes. It also
 * maps a family name to its conventions. Each get_ lookup first turns the name into a Family by an
 * upper-cased exact match, so an unknown name throws before any value is chosen. The factory that
 * takes only a name and a forwarding curve chains those lookups and then picks the floating index.
 * A family added to the enum must therefore be handled in every switch and in that choice. The
 * other factories only wrap the constructors in shared pointers.
 */
#include <boost/algorithm/string/case_conv.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/calendars/southkorea.hpp>
#include <ql/time/calendars/unitedstates.hpp>
#include <ql/time/daycounters/actual360.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <qle/indexes/ibor/krwcd.hpp>
#include <qle/indexes/ibor/usdliborfamily.hpp>
#include <qle/indexes/iborindexext.hpp>
#include <qle/marketconvension.hpp>

namespace QuantLib {

    // Default convention with no holidays, Actual/365 Fixed and Modified Following; its family
    // name is one that family() rejects, so it cannot be passed to the name lookups.
    MarketConvension::MarketConvension()
        : calendar_(NullCalendar()), dayCounter_(Actual365Fixed()),
          businessDayConvention_(ModifiedFollowing), familyname_("dummy") {}

    // Stores the four shared conventions as given; nothing here checks the family name against the
    // known families.
    MarketConvension::MarketConvension(const Calendar& calendar, const DayCounter& dayCounter,
                                       BusinessDayConvention businessDayConvention,
                                       const std::string& familyname)
        : calendar_(calendar), dayCounter_(dayCounter),
          businessDayConvention_(businessDayConvention), familyname_(familyname) {}

    // Adds settlement days, coupon period and compounding to the shared conventions without
    // checking them against the family.
    MarketConvension_FixedBond::MarketConvension_FixedBond(
        const Calendar& calendar, const DayCounter& dayCounter,
        BusinessDayConvention businessDayConvention, Natural settlementDays,
        const Period& couponTenor, Compounding compounding, const std::string& familyname)
        : MarketConvension(calendar, dayCounter, businessDayConvention, familyname),
          settlementDays_(settlementDays), couponTenor_(couponTenor), compounding_(compounding) {}

    MarketConvension_VanillaSwap::MarketConvension_VanillaSwap(
        const Calendar& calendar, const DayCounter& dayCounter,
        BusinessDayConvention businessDayConvention, Natural settlementDays,
        const Period& couponTenor, const ext::shared_ptr<IborIndex>& iborIndex,
        const std::string& familyname)
        : MarketConvension(calendar, dayCounter, businessDayConvention, familyname),
          settlementDays_(settlementDays), couponTenor_(couponTenor), iborIndex_(iborIndex) {
        // The cast succeeds only for an IborIndexExt or a type derived from it; a null pointer
        // also fails it, so construction throws for an empty index too.
        QL_REQUIRE(ext::dynamic_pointer_cast<IborIndexExt>(iborIndex_), "IborIndexExt is required");
    }

    // The index defaults to empty, so an index convention may carry no index at all.
    MarketConvension_Index::MarketConvension_Index(const Calendar& calendar,
                                                   const DayCounter& dayCounter,
                                                   BusinessDayConvention businessDayConvention,
                                                   const std::string& familyname,
                                                   const ext::shared_ptr<IborIndex>& iborIndex)
        : MarketConvension(calendar, dayCounter, businessDayConvention, familyname),
          iborIndex_(iborIndex) {}

    namespace marketConvension {

        namespace {

            // Null is the family of the literal name NULL, not an unset value.
            enum class Family { IrsKrwKrccp, IrsUsd, Ktb, Null };

            // Upper-cases a copy before comparing, so irsusd, IrsUsd and IRSUSD all give IrsUsd,
            // while names with spaces or suffixes match nothing and throw.
            Family family(const std::string& familyname) {
                std::string upper = boost::to_upper_copy(familyname);
                if (upper == "IRSKRW_KRCCP")
                    return Family::IrsKrwKrccp;
                if (upper == "IRSUSD")
                    return Family::IrsUsd;
                if (upper == "KTB")
                    return Family::Ktb;
                if (upper == "NULL")
                    return Family::Null;
                QL_FAIL("unknown familyname :" << familyname << "\n"
                                               << " available - irskrw_krccp, irsusd(testing)");
            }

        } // namespace

        Calendar get_calendar(const std::string& familyname) {
            switch (family(familyname)) {
            case Family::IrsKrwKrccp:
            case Family::Ktb:
                return SouthKorea(SouthKorea::KRX);
            case Family::IrsUsd:
                return UnitedStates(UnitedStates::Settlement);
            case Family::Null:
                return NullCalendar();
            }
            // Reached only if the enum gains a value this switch lacks, since family() has already
            // thrown for unknown names.
            QL_FAIL("unhandled family " << familyname);
        }

        // USD alone counts Actual/360; the Korean families and NULL count Actual/365 Fixed.
        DayCounter get_daycounter(const std::string& familyname) {
            switch (family(familyname)) {
            case Family::IrsKrwKrccp:
            case Family::Ktb:
            case Family::Null:
                return Actual365Fixed();
            case Family::IrsUsd:
                return Actual360();
            }
            QL_FAIL("unhandled family " << familyname);
        }

        BusinessDayConvention get_businessDayConvention(const std::string& familyname) {
            // Called only so that an unknown name throws; every known family gets the same
            // convention.
            family(familyname);
            return ModifiedFollowing;
        }

        // Only USD compounds continuously; the Korean and NULL families use periodic compounding.
        Compounding get_compounding(const std::string& familyname) {
            switch (family(familyname)) {
            case Family::IrsKrwKrccp:
            case Family::Ktb:
            case Family::Null:
                return Compounded;
            case Family::IrsUsd:
                return Continuous;
            }
            QL_FAIL("unhandled family " << familyname);
        }

        ext::shared_ptr<MarketConvension_FixedBond>
        getMarketConvension_fixedbond(const Calendar& calendar, const DayCounter& dayCounter,
                                      BusinessDayConvention businessDayConvention,
                                      Natural settlementDays, const Period& couponTenor,
                                      Compounding compounding, const std::string& familyname) {
            return ext::make_shared<MarketConvension_FixedBond>(
                calendar, dayCounter, businessDayConvention, settlementDays, couponTenor,
                compounding, familyname);
        }

        ext::shared_ptr<MarketConvension_VanillaSwap>
        getMarketConvension_vanillaswap(const Calendar& calendar, const DayCounter& dayCounter,
                                        BusinessDayConvention businessDayConvention,
                                        Natural settlementDays, const Period& couponTenor,
                                        const ext::shared_ptr<IborIndex>& index,
                                        const std::string& familyname) {
            // Passes the index through unchanged, so the IborIndexExt check of the swap
            // constructor applies to callers of this factory.
            return ext::make_shared<MarketConvension_VanillaSwap>(
                calendar, dayCounter, businessDayConvention, settlementDays, couponTenor, index,
                familyname);
        }

        ext::shared_ptr<MarketConvension_Index>
        getMarketConvension_index(const Calendar& calendar, const DayCounter& dayCounter,
                                  BusinessDayConvention businessDayConvention,
                                  const std::string& familyname) {
            // This overload takes no index, so the convention it returns holds an empty one.
            return ext::make_shared<MarketConvension_Index>(calendar, dayCounter,
                                                            businessDayConvention, familyname);
        }

        ext::shared_ptr<MarketConvension_Index>
        getMarketConvension_index(const std::string& familyname,
                                  const Handle<YieldTermStructure>& forwarding) {
            // The conventions come from the whole name, so only the bare family names of the
            // lookup table get this far.
            Calendar calendar = get_calendar(familyname);
            DayCounter dayCounter = get_daycounter(familyname);
            BusinessDayConvention convention = get_businessDayConvention(familyname);
            ext::shared_ptr<IborIndex> index;
            // Any family other than IRSUSD, including KTB and NULL, gets a 3-month KRW CD index;
            // both index types are built on the given forwarding handle.
            if (family(familyname) == Family::IrsUsd)
                index = ext::make_shared<USDLiborFamily>(forwarding);
            else
                index = ext::make_shared<KrwCD>(Period(3, Months), forwarding);
            // Calendar, day counter and business-day convention come from the family lookups, not
            // from the index just built.
            return ext::make_shared<MarketConvension_Index>(calendar, dayCounter, convention,
                                                            familyname, index);
        }

    } // namespace marketConvension

} // namespace QuantLib
