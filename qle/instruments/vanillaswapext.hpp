// A vanilla swap that keeps its leg terms and offers par rates and curve sensitivities.
#ifndef kestrova_qle_instruments_vanillaswapext_hpp
#define kestrova_qle_instruments_vanillaswapext_hpp

#include <functional>
#include <map>
#include <memory>
#include <ql/handle.hpp>
#include <ql/instruments/vanillaswap.hpp>
#include <qle/instruments/genericengineext.hpp>
#include <qle/instruments/legresulttype.hpp>
#include <vector>

namespace QuantLib {

    class YieldTermStructure;

    /*! A fixed-against-floating swap (leg 0 fixed, leg 1 floating) that also reports its
        sensitivities to the discount curve's annually compounded zero rates: rho and convexity
        under parallel shifts of one basis point, the same per tenor interval (key rates), and
        their change at a later date on the curve rolled forward to it (decay). The index must
        be an IborIndexExt, whose forwarding curve the engine relinks while it prices.
    */
    class VanillaSwapExt : public VanillaSwap {
      public:
        class arguments;
        class results;
        typedef GenericEngineExt<arguments, results> engine;

        VanillaSwapExt(Type type, Real nominal, const Date& settlementDate,
                       const Schedule& fixedSchedule, Rate fixedRate,
                       const DayCounter& fixedDayCount, const Schedule& floatSchedule,
                       const ext::shared_ptr<IborIndex>& iborIndex, Spread spread,
                       const DayCounter& floatingDayCount,
                       boost::optional<BusinessDayConvention> paymentConvention = boost::none);
        /*! From ready legs: the fixed rate and day counter are those of the first fixed-rate
            coupon, the index, spread and day counter those of the first Ibor coupon.
        */
        VanillaSwapExt(Type type, Real nominal, const Date& settlementDate, const Leg& fixedLeg,
                       const Leg& floatingLeg);

        const Date& settlementDate() const { return settlementDate_; }

        Real rho(LegResultType::Type type) const;
        Real convexity(LegResultType::Type type) const;
        std::vector<Real> partialRho(LegResultType::Type type) const;
        std::vector<Real> partialConvexity(LegResultType::Type type) const;
        std::vector<Real> upshock_legPartialNpv(LegResultType::Type type) const;
        std::vector<Real> downshock_legPartialNpv(LegResultType::Type type) const;

        Real rhoDecay(const Date& d, LegResultType::Type type) const;
        Real convexityDecay(const Date& d, LegResultType::Type type) const;
        std::vector<Real> partialRhoDecay(const Date& d, LegResultType::Type type) const;
        std::vector<Real> partialConvexityDecay(const Date& d, LegResultType::Type type) const;

        //! computes and keeps the results at \p d (once per date)
        void calculate_targetDate(const Date& d) const;
        //! the fixing date of the last Ibor coupon fixed before the evaluation date, if any
        Date previousFloatFixingDate() const;

        const results& extendedResults() const;

        void setupArguments(PricingEngine::arguments* args) const override;
        void fetchResults(const PricingEngine::results* r) const override;

        //! for engines whose relinks notified the swap while it was being calculated
        void markCalculated() const { calculated_ = true; }

      private:
        // whether a floating coupon's index has no forwarding curve yet
        bool forecastsWithoutCurve() const;
        void setupVanillaArguments(VanillaSwap::arguments& a) const;
        struct LegTerms;
        static LegTerms legTerms(Type type, const Leg& fixedLeg, const Leg& floatingLeg);
        VanillaSwapExt(Type type, Real nominal, const Date& settlementDate, const LegTerms& t);
        Real pick(Real fixedValue, Real floatingValue, LegResultType::Type type) const;
        Real decay(const std::vector<Real>& target, const std::vector<Real>& today,
                   LegResultType::Type type) const;

        Date settlementDate_;
        mutable std::unique_ptr<results> ext_;
        mutable std::map<Date, results> targetResults_;
    };

    class VanillaSwapExt::arguments : public VanillaSwap::arguments {
      public:
        const VanillaSwapExt* swap = nullptr;
        Date settlementDate;
        ext::shared_ptr<IborIndex> iborIndex;
        //! the index's forwarding handle: relinking it moves every forecast of the index
        RelinkableHandle<YieldTermStructure> forwardingHandle;
        void validate() const override;
    };

    class VanillaSwapExt::results : public VanillaSwap::results {
      public:
        Real rho = Null<Real>(), convexity = Null<Real>();
        std::vector<Real> legRho, legConvexity;
        std::vector<Real> partialRho, partialConvexity;
        //! leg by interval
        std::vector<std::vector<Real>> legPartialRho, legPartialConvexity;
        std::vector<std::vector<Real>> upshockLegPartialNpv, downshockLegPartialNpv;
        void reset() override;
    };

} // namespace QuantLib

#endif
