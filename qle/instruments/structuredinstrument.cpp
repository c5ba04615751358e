/*
 * Enforces the construction rules of legs and exercise schedules, and passes a structured
 * instrument's legs to its engine. A leg needs at least one coupon, every coupon non-null, and
 * payment dates that never decrease. An exercise right needs strictly increasing exercise and
 * settlement dates of equal count, with amounts defaulting to zero. The instrument's expiry is
 * derived from its coupons, and its engine arguments are filled with legs() in the order the
 * derived class gives.
 */
#include <ql/errors.hpp>
#include <qle/instruments/structuredinstrument.hpp>

namespace QuantLib {

    LegInfo::LegInfo(Leg coupons, Currency currency)
        : coupons_(std::move(coupons)), currency_(std::move(currency)) {
        QL_REQUIRE(!coupons_.empty(), "coupons is empty");
        for (Size i = 0; i < coupons_.size(); ++i) {
            QL_REQUIRE(coupons_[i], "coupons[" << i << "] is null");
            // Equal payment dates are accepted: two coupons paying on the same day pass, and only
            // a date earlier than its predecessor fails.
            QL_REQUIRE(i == 0 || coupons_[i]->date() >= coupons_[i - 1]->date(),
                       "coupons must be pre-ordered by paymentDate");
        }
    }

    // The instrument is expired only when every coupon of every leg has occurred; an instrument
    // whose legs() is empty counts as expired.
    bool StructuredInstrument::isExpired() const {
        for (const auto& leg : legs())
            for (const auto& c : leg->coupons())
                if (!c->hasOccurred())
                    return false;
        return true;
    }

    void StructuredInstrument::setupArguments(PricingEngine::arguments* args) const {
        // The arguments must be StructuredInstrument::arguments or a type derived from it;
        // StructuredSwap calls this first and then sets its own fields.
        auto* a = dynamic_cast<StructuredInstrument::arguments*>(args);
        QL_REQUIRE(a, "wrong argument type");
        // legs() is virtual, so each derived instrument decides the order the engine receives.
        a->legs = legs();
    }

    void StructuredInstrument::arguments::validate() const {
        for (Size i = 0; i < legs.size(); ++i)
            QL_REQUIRE(legs[i], "leg " << i << " not set");
    }

    StructuredLegInfo::StructuredLegInfo(Leg coupons, Currency currency,
                                         ext::shared_ptr<LegExerciseOption> option)
        : LegInfo(std::move(coupons), std::move(currency)), option_(std::move(option)) {}

    StructuredLegExerciseOption::StructuredLegExerciseOption(std::vector<Date> dates,
                                                             std::vector<Date> settlementDates,
                                                             std::vector<Real> amounts)
        : dates_(std::move(dates)), settlementDates_(std::move(settlementDates)),
          amounts_(std::move(amounts)) {
        QL_REQUIRE(!dates_.empty(), "exerciseDates is empty");
        QL_REQUIRE(dates_.size() == settlementDates_.size(),
                   "exerciseDates size must be same to settlementDates size");
        // The comparisons are strict, so two exercise dates on the same day fail, and so do two
        // settlement dates on the same day.
        for (Size i = 1; i < dates_.size(); ++i) {
            QL_REQUIRE(dates_[i] > dates_[i - 1], "exerciseDates must be increasing");
            QL_REQUIRE(settlementDates_[i] > settlementDates_[i - 1],
                       "settlementDates must be increasing");
        }
        // Without amounts each exercise date gets 0.0, so after construction amounts_ always has
        // the same size as dates_.
        if (amounts_.empty())
            amounts_.assign(dates_.size(), 0.0);
        QL_REQUIRE(amounts_.size() == dates_.size(),
                   "exerciseDates size must be same to amounts size");
    }

} // namespace QuantLib
