#ifndef kestrova_swaps_i
#define kestrova_swaps_i

// QuantLib's swaps and their discounting engine; the extended swap with its sensitivities.

%include "common.i"
%include "date.i"
%include "vectors.i"
%include "instruments.i"
%include "cashflows.i"
%include "schedules.i"
%include "conventions.i"
%include "yieldcurves.i"

%{
#include <ql/instruments/swaption.hpp>
#include <ql/instruments/vanillaswap.hpp>
#include <ql/pricingengines/swap/discountingswapengine.hpp>
#include <qle/engines/vanillaswapextengine.hpp>
#include <qle/engines/vanillaswapextmanyengine.hpp>
#include <qle/factories/instrumentfactory.hpp>
#include <qle/instruments/legresulttype.hpp>
#include <qle/factories/makevanillaswapext.hpp>
%}

%shared_ptr(QuantLib::Swap)
%shared_ptr(QuantLib::VanillaSwap)
%shared_ptr(QuantLib::VanillaSwapExt)
%shared_ptr(QuantLib::DiscountingSwapEngine)
%shared_ptr(QuantLib::VanillaSwapExtEngine)

// Settlement_Physical, ..., Settlement_ParYieldCurve
namespace QuantLib {
    struct Settlement {
        enum Type { Physical, Cash };
        enum Method { PhysicalOTC, PhysicalCleared, CollateralizedCashPrice, ParYieldCurve };
    };
}
%include <qle/instruments/legresulttype.hpp>

// type() is the name QuantLib users know; it shadows nothing they need on the object.
%warnfilter(321) QuantLib::VanillaSwap::type;

%feature("docstring") QuantLib::Swap
"Swap(firstLeg, secondLeg): QuantLib's swap paying the first leg and receiving the second;
Swap(legs, payer) with one bool per leg (True: paid).";
%feature("docstring") QuantLib::VanillaSwap
"VanillaSwap(type, nominal, fixedSchedule, fixedRate, fixedDayCount, floatSchedule, index,
spread, floatingDayCount): QuantLib's fixed-against-Ibor swap; type VanillaSwap_Payer (pays
fixed) or VanillaSwap_Receiver; rates as decimals. Leg 0 is the fixed leg.";
%feature("docstring") QuantLib::DiscountingSwapEngine
"DiscountingSwapEngine(discountCurve, includeSettlementDateFlows=None (QuantLib's setting),
settlementDate=Date(), npvDate=Date()): values every leg by discounting on discountCurve (a
curve or a YieldTermStructureHandle).";

namespace QuantLib {

    class Swap : public Instrument {
      public:
        enum Type { Receiver = -1, Payer = 1 };
        Swap(const Leg& firstLeg, const Leg& secondLeg);
        Swap(const std::vector<Leg>& legs, const std::vector<bool>& payer);
        Size numberOfLegs() const;
        Date startDate() const;
        Date maturityDate() const;
        const Leg& leg(Size j) const;
        bool payer(Size j) const;
        Real legBPS(Size j) const;
        Real legNPV(Size j) const;
        DiscountFactor startDiscounts(Size j) const;
        DiscountFactor endDiscounts(Size j) const;
        DiscountFactor npvDateDiscount() const;
    };

    class VanillaSwap : public Swap {
      public:
        VanillaSwap(Swap::Type type, Real nominal, const Schedule& fixedSchedule, Rate fixedRate,
                    const DayCounter& fixedDayCount, const Schedule& floatSchedule,
                    const QuantLib::ext::shared_ptr<IborIndex>& index, Spread spread,
                    const DayCounter& floatingDayCount);
        Swap::Type type() const;
        Real nominal() const;
        const Schedule& fixedSchedule() const;
        Rate fixedRate() const;
        const DayCounter& fixedDayCount() const;
        const Schedule& floatingSchedule() const;
        const QuantLib::ext::shared_ptr<IborIndex>& iborIndex() const;
        Spread spread() const;
        const DayCounter& floatingDayCount() const;
        BusinessDayConvention paymentConvention() const;
        const Leg& fixedLeg() const;
        const Leg& floatingLeg() const;
        Real fixedLegBPS() const;
        Real fixedLegNPV() const;
        Rate fairRate() const;
        Real floatingLegBPS() const;
        Real floatingLegNPV() const;
        Spread fairSpread() const;
    };

    class DiscountingSwapEngine : public PricingEngine {
      public:
        %extend {
            DiscountingSwapEngine(const QuantLib::Handle<QuantLib::YieldTermStructure>& discountCurve,
                                  PyObject* includeSettlementDateFlows = Py_None,
                                  const QuantLib::Date& settlementDate = QuantLib::Date(),
                                  const QuantLib::Date& npvDate = QuantLib::Date()) {
                boost::optional<bool> include;
                if (includeSettlementDateFlows != Py_None)
                    include = PyObject_IsTrue(includeSettlementDateFlows) != 0;
                return new QuantLib::DiscountingSwapEngine(discountCurve, include,
                                                           settlementDate, npvDate);
            }
            DiscountingSwapEngine(const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& discountCurve) {
                return new QuantLib::DiscountingSwapEngine(
                    QuantLib::Handle<QuantLib::YieldTermStructure>(discountCurve));
            }
        }
    };
}

// ---- the extended swap ----

%feature("docstring") QuantLib::VanillaSwapExt
"A fixed-against-floating swap (leg 0 fixed, leg 1 floating) that reports its sensitivities to
the discount curve's annually compounded zero rates. Built by core_VanillaSwapExt or
core_VanillaSwapCCPExt and priced by core_VanillaSwapExtEngine or
core_VanillaSwapExtPartialGreekEngine. Figures are read per LegResultType_Net, _Pay,
_Receive, _Fixed, _Floating; single-leg figures come without the leg's payer sign.";
%feature("docstring") QuantLib::VanillaSwapExt::rho
"rho(type) -> float: (NPV at -1bp - NPV at +1bp) / 2, all zero rates shifted.";
%feature("docstring") QuantLib::VanillaSwapExt::convexity
"convexity(type) -> float: NPV at +1bp + NPV at -1bp - 2 NPV.";
%feature("docstring") QuantLib::VanillaSwapExt::partialRho
"partialRho(type) -> tuple: rho per key-rate interval of the engine.";
%feature("docstring") QuantLib::VanillaSwapExt::partialConvexity
"partialConvexity(type) -> tuple: convexity per key-rate interval of the engine.";
%feature("docstring") QuantLib::VanillaSwapExt::upshock_legPartialNpv
"upshock_legPartialNpv(type) -> tuple: the NPV per interval shifted up by 1bp.";
%feature("docstring") QuantLib::VanillaSwapExt::downshock_legPartialNpv
"downshock_legPartialNpv(type) -> tuple: the NPV per interval shifted down by 1bp.";
%feature("docstring") QuantLib::VanillaSwapExt::rhoDecay
"rhoDecay(date, type) -> float: rho at date (curve rolled to date, coupons fixed before it at
the current coupon's rate) minus rho today, with the legs' payer signs kept. Each date is
priced once; the index history and the evaluation date are left as they were.";
%feature("docstring") QuantLib::VanillaSwapExt::convexityDecay
"convexityDecay(date, type) -> float: as rhoDecay, for convexity.";
%feature("docstring") QuantLib::VanillaSwapExt::partialRhoDecay
"partialRhoDecay(date, type) -> tuple: as rhoDecay, per key-rate interval.";
%feature("docstring") QuantLib::VanillaSwapExt::partialConvexityDecay
"partialConvexityDecay(date, type) -> tuple: as convexityDecay, per key-rate interval.";
%feature("docstring") QuantLib::VanillaSwapExt::calculate_targetDate
"calculate_targetDate(date): prices the swap at date and keeps the results (once per date).";
%feature("docstring") QuantLib::VanillaSwapExt::previousFloatFixingDate
"previousFloatFixingDate() -> Date: the fixing date of the last floating coupon fixed before
the evaluation date; a null Date when there is none.";
%feature("docstring") QuantLib::VanillaSwapExt::_setPricingParams_YieldCurve
"_setPricingParams_YieldCurve(yieldcurve): relinks the swap's index to yieldcurve (a
YieldCurveExt) and prices the swap with a core_VanillaSwapExtEngine on it, without key rates.";
%feature("docstring") QuantLib::VanillaSwapExtEngine
"core_VanillaSwapExtEngine(yieldcurve): prices a VanillaSwapExt on a private copy of the
YieldCurveExt: NPV, rho and convexity; swap.calculateMany(\"parallel\", \"+\", bps, figure)
recomputes \"npv\", \"rho\" or \"convexity\" with the curve's annually compounded zero rates
shifted by each value in basis points.
core_VanillaSwapExtPartialGreekEngine(yieldcurve, partialGreekInterval): the same with rho and
convexity per PeriodInterval of the list (key rates).";

// Figures of the extended swap price it on every key-rate view, or at a later date.
%kestrova_long(QuantLib::VanillaSwapExt::rho);
%kestrova_long(QuantLib::VanillaSwapExt::convexity);
%kestrova_long(QuantLib::VanillaSwapExt::partialRho);
%kestrova_long(QuantLib::VanillaSwapExt::partialConvexity);
%kestrova_long(QuantLib::VanillaSwapExt::upshock_legPartialNpv);
%kestrova_long(QuantLib::VanillaSwapExt::downshock_legPartialNpv);
%kestrova_long(QuantLib::VanillaSwapExt::rhoDecay);
%kestrova_long(QuantLib::VanillaSwapExt::convexityDecay);
%kestrova_long(QuantLib::VanillaSwapExt::partialRhoDecay);
%kestrova_long(QuantLib::VanillaSwapExt::partialConvexityDecay);
%kestrova_long(QuantLib::VanillaSwapExt::calculate_targetDate);

namespace QuantLib {

    class VanillaSwapExt : public VanillaSwap {
      private:
        VanillaSwapExt();
      public:
        const Date& settlementDate() const;
        Real rho(LegResultType::Type type) const;
        Real convexity(LegResultType::Type type) const;
        std::vector<Real> partialRho(LegResultType::Type type) const;
        std::vector<Real> partialConvexity(LegResultType::Type type) const;
        std::vector<Real> upshock_legPartialNpv(LegResultType::Type type) const;
        std::vector<Real> downshock_legPartialNpv(LegResultType::Type type) const;
        Real rhoDecay(const Date& date, LegResultType::Type type) const;
        Real convexityDecay(const Date& date, LegResultType::Type type) const;
        std::vector<Real> partialRhoDecay(const Date& date, LegResultType::Type type) const;
        std::vector<Real> partialConvexityDecay(const Date& date,
                                                LegResultType::Type type) const;
        void calculate_targetDate(const Date& date) const;
        Date previousFloatFixingDate() const;
        %extend {
            void _setPricingParams_YieldCurve(
                const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& yieldcurve) {
                auto curve = QuantLib::ext::dynamic_pointer_cast<QuantLib::YieldCurveExt>(yieldcurve);
                QL_REQUIRE(curve, "yieldCurveExt is needed");
                auto index = QuantLib::ext::dynamic_pointer_cast<QuantLib::IborIndexExt>(self->iborIndex());
                QL_REQUIRE(index, "IborIndexExt is needed");
                index->setYieldCurve(curve);
                self->setPricingEngine(QuantLib::ext::make_shared<QuantLib::VanillaSwapExtManyEngine>(curve));
            }
        }
    };

    %rename(core_VanillaSwapExtEngine) VanillaSwapExtEngine;
    class VanillaSwapExtEngine : public PricingEngine {
      public:
        %extend {
            VanillaSwapExtEngine(const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& yieldcurve) {
                auto curve = QuantLib::ext::dynamic_pointer_cast<QuantLib::YieldCurveExt>(yieldcurve);
                QL_REQUIRE(curve, "yieldCurveExt is needed");
                return new QuantLib::VanillaSwapExtManyEngine(curve);
            }
        }
        const std::vector<PeriodInterval>& intervals() const;
    };
}

%rename(new_core_VanillaSwapExt) kestrova_newVanillaSwapExt;
%rename(new_core_VanillaSwapCCPExt) kestrova_newVanillaSwapCCPExt;
%rename(new_core_VanillaSwapExtPartialGreekEngine) kestrova_newVanillaSwapExtPartialGreekEngine;
%inline %{
QuantLib::ext::shared_ptr<QuantLib::VanillaSwapExt>
kestrova_newVanillaSwapExt(QuantLib::Swap::Type type, QuantLib::Real nominal,
                           const QuantLib::Date& settlementDate,
                           const QuantLib::Period& maturityTenor, QuantLib::Rate fixedRate,
                           QuantLib::Spread spread,
                           const QuantLib::ext::shared_ptr<QuantLib::MarketConvension>& mc) {
    return QuantLibExt::InstrumentFactory::vanillaswapext(type, nominal, settlementDate,
                                                          maturityTenor, fixedRate, spread, mc);
}
QuantLib::ext::shared_ptr<QuantLib::VanillaSwapExt>
kestrova_newVanillaSwapCCPExt(QuantLib::Swap::Type type, QuantLib::Real nominal,
                              const QuantLib::Date& settlementDate,
                              const QuantLib::Period& maturityTenor, QuantLib::Rate fixedRate,
                              const QuantLib::ext::shared_ptr<QuantLib::IborIndex>& iborIndex,
                              QuantLib::Spread spread, const std::string& familyName) {
    return QuantLibExt::InstrumentFactory::vanillaswapext_ccp(
        type, nominal, settlementDate, maturityTenor, fixedRate, iborIndex, spread, familyName);
}
QuantLib::ext::shared_ptr<QuantLib::VanillaSwapExtEngine> kestrova_newVanillaSwapExtPartialGreekEngine(
    const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& yieldcurve,
    const std::vector<QuantLib::PeriodInterval>& partialGreekInterval) {
    auto curve = QuantLib::ext::dynamic_pointer_cast<QuantLib::YieldCurveExt>(yieldcurve);
    QL_REQUIRE(curve, "yieldCurveExt is needed");
    return QuantLib::ext::make_shared<QuantLib::VanillaSwapExtManyEngine>(curve, partialGreekInterval);
}
%}


#endif
