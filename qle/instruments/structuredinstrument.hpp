// Legs of Monte Carlo coupons, their exercise rights, and the instruments built on them.
#ifndef kestrova_qle_instruments_structuredinstrument_hpp
#define kestrova_qle_instruments_structuredinstrument_hpp

#include <ql/cashflow.hpp>
#include <ql/currency.hpp>
#include <ql/instrument.hpp>
#include <ql/pricingengine.hpp>
#include <vector>

namespace QuantLib {

    //! A leg: its coupons in payment order and its currency.
    class LegInfo {
      public:
        LegInfo(Leg coupons, Currency currency);
        virtual ~LegInfo() = default;
        const Leg& coupons() const { return coupons_; }
        const Currency& currency() const { return currency_; }

      protected:
        Leg coupons_;
        Currency currency_;
    };

    class VanillaLegInfo : public LegInfo {
      public:
        using LegInfo::LegInfo;
    };

    //! The dates on which a leg's holder may terminate.
    class LegExerciseOption {
      public:
        virtual ~LegExerciseOption() = default;
        virtual const std::vector<Date>& dates() const = 0;
    };

    class StructuredLegExerciseOption : public LegExerciseOption {
      public:
        StructuredLegExerciseOption(std::vector<Date> dates, std::vector<Date> settlementDates,
                                    std::vector<Real> amounts = std::vector<Real>());
        const std::vector<Date>& dates() const override { return dates_; }
        const std::vector<Date>& settlementDates() const { return settlementDates_; }
        const std::vector<Real>& amounts() const { return amounts_; }

      private:
        std::vector<Date> dates_, settlementDates_;
        std::vector<Real> amounts_;
    };

    //! A leg that may carry a termination right.
    class StructuredLegInfo : public LegInfo {
      public:
        StructuredLegInfo(Leg coupons, Currency currency,
                          ext::shared_ptr<LegExerciseOption> option = nullptr);
        const ext::shared_ptr<LegExerciseOption>& option() const { return option_; }

      private:
        ext::shared_ptr<LegExerciseOption> option_;
    };

    //! Instruments priced from legs of Monte Carlo coupons.
    class StructuredInstrument : public Instrument {
      public:
        class arguments;
        class results;
        //! the legs, in the order the instrument's engines expect them
        virtual std::vector<ext::shared_ptr<LegInfo>> legs() const = 0;
        //! true when every coupon of every leg has occurred
        bool isExpired() const override;
        void setupArguments(PricingEngine::arguments* args) const override;
        void fetchResults(const PricingEngine::results* r) const override {
            Instrument::fetchResults(r);
        }
    };

    class StructuredInstrument::arguments : public virtual PricingEngine::arguments {
      public:
        std::vector<ext::shared_ptr<LegInfo>> legs;
        void validate() const override;
    };

    class StructuredInstrument::results : public Instrument::results {};

} // namespace QuantLib

#endif
