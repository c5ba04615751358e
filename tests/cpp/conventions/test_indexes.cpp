/*
 * Checks the KrwCD index and the IborIndexExt factory against their expected conventions, then
 * checks how they behave. Fixings must forecast the same as a plain QuantLib IborIndex.
 * setYieldCurve must relink the forwarding curve for every instrument that already holds the
 * index. clone_rh and clone must give copies whose curves move apart from the original. The
 * fixture sets the global evaluation date before each test, so each flat() curve starts on today_.
 * The last tests cover the market-convention records and the family-name lookup that builds an
 * index from a family name, including the error texts for unknown names.
 */
#include <functional>
#include <gtest/gtest.h>
#include <ql/currencies/america.hpp>
#include <ql/currencies/asia.hpp>
#include <ql/indexes/iborindex.hpp>
#include <ql/instruments/vanillaswap.hpp>
#include <ql/pricingengines/swap/discountingswapengine.hpp>
#include <ql/settings.hpp>
#include <ql/termstructures/yield/flatforward.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/calendars/southkorea.hpp>
#include <ql/time/calendars/unitedstates.hpp>
#include <ql/time/daycounters/actual360.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <ql/time/schedule.hpp>
#include <qle/indexes/ibor/krwcd.hpp>
#include <qle/indexes/iborindexext.hpp>
#include <qle/marketconvension.hpp>

#include "testsupport.hpp"

using namespace QuantLib;

using kestrova_test::errorOf;

namespace {

    class IndexTest : public kestrova_test::QuantLibTest {
      protected:
        // The evaluation date lives in a global singleton, so it is set again before every test;
        // the curves and fixings below assume it equals today_.
        void SetUp() override { Settings::instance().evaluationDate() = today_; }

        // Flat forward curve from today_ on Actual365Fixed; with FlatForward's defaults r is
        // continuously compounded.
        ext::shared_ptr<YieldTermStructure> flat(Rate r) const {
            return ext::make_shared<FlatForward>(today_, r, Actual365Fixed());
        }

        const Date today_{15, January, 2021};
    };

    // One expected index: the object under test plus every convention field that expectFields
    // compares, in aggregate-initialisation order.
    struct IndexCase {
        std::string label;
        ext::shared_ptr<IborIndex> index;
        std::string familyName;
        Period tenor;
        Natural fixingDays;
        Currency currency;
        Calendar calendar;
        BusinessDayConvention convention;
        bool endOfMonth;
        DayCounter dayCounter;
    };

    // SCOPED_TRACE labels each failure with the case; ASSERT_TRUE returns from this helper on a
    // null index, so the reads below never dereference it.
    void expectFields(const IndexCase& c) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(c.index);
        EXPECT_EQ(c.index->familyName(), c.familyName);
        EXPECT_EQ(c.index->tenor(), c.tenor);
        EXPECT_EQ(c.index->fixingDays(), c.fixingDays);
        EXPECT_EQ(c.index->currency(), c.currency);
        EXPECT_EQ(c.index->fixingCalendar(), c.calendar);
        EXPECT_EQ(c.index->businessDayConvention(), c.convention);
        EXPECT_EQ(c.index->endOfMonth(), c.endOfMonth);
        EXPECT_EQ(c.index->dayCounter(), c.dayCounter);
    }

} // namespace

TEST_F(IndexTest, BuiltInIndexes) {
    const Calendar krx = SouthKorea(SouthKorea::KRX);
    // An unlinked handle is enough here: building an index and reading its conventions needs no
    // curve.
    RelinkableHandle<YieldTermStructure> h;
    // Tenors under a month get Following without end-of-month, longer ones ModifiedFollowing with
    // end-of-month. The factory takes the name in any case, parses "1Y6M" as 18 months, and maps
    // "default" to family "Default" on NullCalendar.
    const std::vector<IndexCase> cases = {
        {"KrwCD 1W", ext::make_shared<KrwCD>(Period(1, Weeks)), "KrwCD", Period(1, Weeks), 1,
         KRWCurrency(), krx, Following, false, Actual365Fixed()},
        {"KrwCD 1D", ext::make_shared<KrwCD>(Period(1, Days)), "KrwCD", Period(1, Days), 1,
         KRWCurrency(), krx, Following, false, Actual365Fixed()},
        {"KrwCD 3M", ext::make_shared<KrwCD>(Period(3, Months)), "KrwCD", Period(3, Months), 1,
         KRWCurrency(), krx, ModifiedFollowing, true, Actual365Fixed()},
        {"KrwCD 1Y", ext::make_shared<KrwCD>(Period(1, Years)), "KrwCD", Period(1, Years), 1,
         KRWCurrency(), krx, ModifiedFollowing, true, Actual365Fixed()},
        {"krwcd 1W", MakeIborIndexExt("krwcd", "1W", h), "KrwCD", Period(1, Weeks), 1,
         KRWCurrency(), krx, Following, false, Actual365Fixed()},
        {"KRWCD 3M", MakeIborIndexExt("KRWCD", "3M", h), "KrwCD", Period(3, Months), 1,
         KRWCurrency(), krx, ModifiedFollowing, true, Actual365Fixed()},
        {"KrwCd 1Y6M", MakeIborIndexExt("KrwCd", "1Y6M", h), "KrwCD", Period(18, Months), 1,
         KRWCurrency(), krx, ModifiedFollowing, true, Actual365Fixed()},
        {"default 6M", MakeIborIndexExt("default", "6M", h), "Default", Period(6, Months), 1,
         KRWCurrency(), NullCalendar(), ModifiedFollowing, false, Actual365Fixed()},
        {"DEFAULT 2W", MakeIborIndexExt("DEFAULT", "2W", h), "Default", Period(2, Weeks), 1,
         KRWCurrency(), NullCalendar(), ModifiedFollowing, false, Actual365Fixed()},
    };
    for (const auto& c : cases)
        expectFields(c);

    // Hours is not an accepted index tenor unit, so the constructor throws.
    EXPECT_EQ(errorOf([] { KrwCD(Period(1, Hours)); }), "invalid time units");
    // An unknown name throws with the accepted names listed in lower case.
    EXPECT_EQ(errorOf([&] { MakeIborIndexExt("Libor", "3M", h); }),
              "unknown index name : Libor\navailable - krwcd, default");
}

// The same index built by QuantLib forecasts the same fixings: the extension only changes how
// the forwarding curve is held.
TEST_F(IndexTest, ForecastsAsQuantLibIborIndex) {
    // Both indexes below forecast off this same curve object, so only the way the curve is held
    // differs.
    auto curve = flat(0.03);
    RelinkableHandle<YieldTermStructure> rh(curve);
    auto ext = MakeIborIndexExt("krwcd", "3M", rh);
    IborIndex ql("KrwCD", Period(3, Months), 1, KRWCurrency(), SouthKorea(SouthKorea::KRX),
                 ModifiedFollowing, true, Actual365Fixed(), Handle<YieldTermStructure>(curve));
    for (Date d : {Date(15, January, 2021), Date(29, April, 2021), Date(31, August, 2023)}) {
        // Each date is moved to a KRX business day first, so both indexes are asked for a valid
        // fixing date.
        Date fixing = ext->fixingCalendar().adjust(d);
        EXPECT_DOUBLE_EQ(ext->fixing(fixing), ql.fixing(fixing)) << fixing;
    }
    // QuantLib's index name combines family, tenor and day counter, so equal names confirm those
    // conventions match.
    EXPECT_EQ(ext->name(), ql.name());
}

TEST_F(IndexTest, RelinkingMovesEveryHolder) {
    RelinkableHandle<YieldTermStructure> rh(flat(0.02));
    // The swap below keeps this pointer; relinking the index later must reach the swap without
    // rebuilding it.
    auto index = MakeIborIndexExt("krwcd", "3M", rh);
    Schedule schedule(Date(19, January, 2021), Date(19, January, 2024), Period(3, Months),
                      index->fixingCalendar(), ModifiedFollowing, ModifiedFollowing,
                      DateGeneration::Forward, false);
    VanillaSwap swap(Swap::Payer, 1.0e6, schedule, 0.02, Actual365Fixed(), schedule, index, 0.0,
                     Actual365Fixed());
    Handle<YieldTermStructure> discount(flat(0.02));
    swap.setPricingEngine(ext::make_shared<DiscountingSwapEngine>(discount));
    // Floating leg value with forwards at 2%, discounting at 2%.
    Real before = swap.floatingLegNPV();

    // Only the forwarding curve moves to 4%; the swap's discount handle stays on the 2% curve.
    index->setYieldCurve(flat(0.04));
    Real after = swap.floatingLegNPV();
    // Doubling the forwards should raise the floating leg's magnitude by well over half.
    EXPECT_GT(std::fabs(after), 1.5 * std::fabs(before));
    // The relinkable handle and the plain handle must point at the same new curve after
    // setYieldCurve.
    EXPECT_EQ(index->forwardingTermStructure_rh().currentLink(),
              index->forwardingTermStructure().currentLink());

    // the same as a swap built from scratch on the new curve
    auto fresh = MakeIborIndexExt("krwcd", "3M", RelinkableHandle<YieldTermStructure>(flat(0.04)));
    VanillaSwap check(Swap::Payer, 1.0e6, schedule, 0.02, Actual365Fixed(), schedule, fresh, 0.0,
                      Actual365Fixed());
    check.setPricingEngine(ext::make_shared<DiscountingSwapEngine>(discount));
    // A relinked index must price like an index built on the 4% curve from the start.
    EXPECT_NEAR(after, check.floatingLegNPV(), 1e-6);
}

TEST_F(IndexTest, Clones) {
    auto original_curve = flat(0.02);
    RelinkableHandle<YieldTermStructure> rh(original_curve);
    auto index = MakeIborIndexExt("krwcd", "6M", rh);

    RelinkableHandle<YieldTermStructure> other(flat(0.05));
    // clone_rh binds the copy to the given relinkable handle, not to rh.
    auto clone = index->clone_rh(other);
    // The clone keeps every convention of the 6M KrwCD.
    expectFields({"clone_rh", clone, "KrwCD", Period(6, Months), 1, KRWCurrency(),
                  SouthKorea(SouthKorea::KRX), ModifiedFollowing, true, Actual365Fixed()});
    Date fixing(18, January, 2021);
    // With a 1-day settlement, the 6M fixing is about 5.06% on the 5% curve against about 2.01% on
    // the 2% curve, a gap near 0.03.
    EXPECT_GT(clone->fixing(fixing), index->fixing(fixing) + 0.02);
    // relinking the clone leaves the original alone, and the clone follows the given handle
    clone->setYieldCurve(flat(0.01));
    // The original still reads its first curve.
    EXPECT_EQ(index->forwardingTermStructure().currentLink(), original_curve);
    // The clone relinked through other, so other now points at the 1% curve.
    EXPECT_EQ(other.currentLink(), clone->forwardingTermStructure().currentLink());

    // QuantLib's clone keeps the extension and gets its own relinkable handle
    Handle<YieldTermStructure> plain(flat(0.03));
    // clone() with a plain Handle must still yield an IborIndexExt; the cast gives null otherwise.
    auto cloned = ext::dynamic_pointer_cast<IborIndexExt>(index->clone(plain));
    ASSERT_TRUE(cloned);
    EXPECT_EQ(cloned->forwardingTermStructure().currentLink(), plain.currentLink());
    // Relinking this clone must not reach the original either.
    cloned->setYieldCurve(flat(0.01));
    EXPECT_EQ(index->forwardingTermStructure().currentLink(), original_curve);

    // an empty handle gives an unlinked clone
    auto unlinked = index->clone(Handle<YieldTermStructure>());
    EXPECT_TRUE(unlinked->forwardingTermStructure().empty());
}

TEST_F(IndexTest, Conventions) {
    // Default-constructed convention values.
    MarketConvension dflt;
    EXPECT_EQ(dflt.calendar_, NullCalendar());
    EXPECT_EQ(dflt.dayCounter_, Actual365Fixed());
    EXPECT_EQ(dflt.businessDayConvention_, ModifiedFollowing);
    EXPECT_EQ(dflt.familyname_, "dummy");

    // A fixed-bond convention keeps each argument as given.
    auto bond = marketConvension::getMarketConvension_fixedbond(
        SouthKorea(SouthKorea::KRX), Actual365Fixed(), Following, 1, Period(6, Months), Compounded,
        "KTB");
    EXPECT_EQ(bond->calendar_, SouthKorea(SouthKorea::KRX));
    EXPECT_EQ(bond->businessDayConvention_, Following);
    EXPECT_EQ(bond->settlementDays_, 1u);
    EXPECT_EQ(bond->couponTenor_, Period(6, Months));
    EXPECT_EQ(bond->compounding_, Compounded);
    EXPECT_EQ(bond->familyname_, "KTB");

    // Built with no curve argument.
    auto index = MakeIborIndexExt("krwcd", "3M");
    auto swap = marketConvension::getMarketConvension_vanillaswap(
        SouthKorea(SouthKorea::KRX), Actual365Fixed(), ModifiedFollowing, 1, Period(3, Months),
        index, "IRSKRW_KRCCP");
    EXPECT_EQ(swap->iborIndex_, index);
    // The name field stays empty when the index is passed as an object.
    EXPECT_EQ(swap->iborIndexName_, "");
    EXPECT_EQ(swap->couponTenor_, Period(3, Months));
    EXPECT_EQ(swap->settlementDays_, 1u);

    auto plain = ext::make_shared<KrwCD>(Period(3, Months));
    // A plain KrwCD is rejected because swap conventions need the extension type.
    EXPECT_EQ(errorOf([&] {
                  marketConvension::getMarketConvension_vanillaswap(
                      NullCalendar(), Actual365Fixed(), ModifiedFollowing, 1, Period(3, Months),
                      plain, "NULL");
              }),
              "IborIndexExt is required");

    // This overload takes no family and no curve and builds no index.
    auto bare =
        marketConvension::getMarketConvension_index(NullCalendar(), Actual360(), Preceding, "mine");
    EXPECT_FALSE(bare->iborIndex_);
    EXPECT_EQ(bare->dayCounter_, Actual360());
    EXPECT_EQ(bare->businessDayConvention_, Preceding);
}

TEST_F(IndexTest, FamilyIndexes) {
    Handle<YieldTermStructure> h(flat(0.03));
    // Each of these families, including the null one, yields a 3M KrwCD forwarding on h; only the
    // calendar follows the family lookup.
    for (std::string family : {"IRSKRW_KRCCP", "ktb", "Null"}) {
        SCOPED_TRACE(family);
        auto c = marketConvension::getMarketConvension_index(family, h);
        EXPECT_EQ(c->calendar_, marketConvension::get_calendar(family));
        EXPECT_EQ(c->familyname_, family);
        expectFields({family, c->iborIndex_, "KrwCD", Period(3, Months), 1, KRWCurrency(),
                      SouthKorea(SouthKorea::KRX), ModifiedFollowing, true, Actual365Fixed()});
        EXPECT_EQ(c->iborIndex_->forwardingTermStructure().currentLink(), h.currentLink());
    }
    // irsusd builds a 6M USDLibor index with two fixing days on Actual360.
    auto usd = marketConvension::getMarketConvension_index("irsusd", h);
    EXPECT_EQ(usd->calendar_, UnitedStates(UnitedStates::Settlement));
    EXPECT_EQ(usd->dayCounter_, Actual360());
    ASSERT_TRUE(usd->iborIndex_);
    EXPECT_EQ(usd->iborIndex_->familyName(), "USDLibor");
    EXPECT_EQ(usd->iborIndex_->tenor(), Period(6, Months));
    EXPECT_EQ(usd->iborIndex_->fixingDays(), 2u);
    EXPECT_EQ(usd->iborIndex_->currency(), USDCurrency());

    // A prefixed name is not a family; the message lists only irskrw_krccp and irsusd.
    EXPECT_EQ(errorOf([&] { marketConvension::getMarketConvension_index("CCP.KTB", h); }),
              "unknown familyname :CCP.KTB\n available - irskrw_krccp, irsusd(testing)");
}
