/*
 * Extends QuantLib's VanillaSwap with a settlement date, extra engine results (rho, convexity,
 * their per-leg and per-interval figures, and shocked leg NPVs) and their decay to a target date.
 * A swap can be built from schedules or from ready legs; in the second case the terms are read
 * back from the legs to satisfy the base constructor, and then the given coupons replace the ones
 * it built. setupArguments gives the engine the swap, its index and a relinkable forwarding
 * handle. fetchResults copies the extended results into ext_, which each accessor reads through
 * extendedResults after calculate. Target-date results are priced once per date and kept in
 * targetResults_; each decay is target minus today.
 */
#include <qle/instruments/vanillaswapext.hpp>

#include <ql/cashflows/couponpricer.hpp>
#include <ql/cashflows/fixedratecoupon.hpp>
#include <ql/cashflows/iborcoupon.hpp>
#include <ql/settings.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <qle/indexes/iborindexext.hpp>

namespace QuantLib {

    namespace {

        // Takes the accrual start of the first coupon and then each coupon's accrual end, skipping
        // cash flows that are not coupons. Two coupons accruing over [a, b) and [b, c) give {a, b,
        // c}.
        Schedule accrualSchedule(const Leg& leg, const char* which) {
            std::vector<Date> dates;
            for (const auto& cf : leg) {
                auto c = ext::dynamic_pointer_cast<Coupon>(cf);
                if (!c)
                    continue;
                if (dates.empty())
                    dates.push_back(c->accrualStartDate());
                dates.push_back(c->accrualEndDate());
            }
            // Fewer than two dates can only mean the leg held no coupon at all.
            QL_REQUIRE(dates.size() >= 2, "the " << which << " leg has no coupon");
            // A NullCalendar with Unadjusted keeps every date exactly as the coupons hold it.
            return Schedule(dates, NullCalendar(), Unadjusted);
        }

    } // namespace

    // What the schedule-based base constructor needs, read from ready legs.
    struct VanillaSwapExt::LegTerms {
        Schedule fixedSchedule, floatSchedule;
        Rate fixedRate = 0.0;
        DayCounter fixedDayCount, floatingDayCount;
        ext::shared_ptr<IborIndex> index;
        Spread spread = 0.0;
    };

    // The rate and day count come from the first fixed-rate coupon, and the index, spread and day
    // count from the first ibor coupon. Later coupons are not read here; they reach the swap
    // because the given legs replace the built ones.
    VanillaSwapExt::LegTerms VanillaSwapExt::legTerms(Type type, const Leg& fixedLeg,
                                                      const Leg& floatingLeg) {
        QL_REQUIRE(type == Swap::Payer || type == Swap::Receiver, "Unknown vanilla-swap type");
        LegTerms t;
        t.fixedSchedule = accrualSchedule(fixedLeg, "fixed");
        t.floatSchedule = accrualSchedule(floatingLeg, "floating");
        for (const auto& cf : fixedLeg)
            if (auto c = ext::dynamic_pointer_cast<FixedRateCoupon>(cf)) {
                t.fixedRate = c->rate();
                t.fixedDayCount = c->dayCounter();
                break;
            }
        for (const auto& cf : floatingLeg)
            if (auto c = ext::dynamic_pointer_cast<IborCoupon>(cf)) {
                t.index = c->iborIndex();
                t.spread = c->spread();
                t.floatingDayCount = c->dayCounter();
                break;
            }
        // fixedDayCount stays default-constructed, and therefore empty, only when the loop found
        // no fixed-rate coupon.
        QL_REQUIRE(!t.fixedDayCount.empty(), "the fixed leg has no fixed-rate coupon");
        QL_REQUIRE(t.index, "the floating leg has no ibor coupon");
        return t;
    }

    namespace {

        // reset() sets rho and convexity to Null and empties every vector; this is the state used
        // whenever no extended results exist.
        VanillaSwapExt::results emptyResults() {
            VanillaSwapExt::results r;
            r.reset();
            return r;
        }

    } // namespace

    VanillaSwapExt::VanillaSwapExt(Type type, Real nominal, const Date& settlementDate,
                                   const Schedule& fixedSchedule, Rate fixedRate,
                                   const DayCounter& fixedDayCount, const Schedule& floatSchedule,
                                   const ext::shared_ptr<IborIndex>& iborIndex, Spread spread,
                                   const DayCounter& floatingDayCount,
                                   boost::optional<BusinessDayConvention> paymentConvention)
        : VanillaSwap(type, nominal, fixedSchedule, fixedRate, fixedDayCount, floatSchedule,
                      iborIndex, spread, floatingDayCount, paymentConvention),
          settlementDate_(settlementDate), ext_(new results(emptyResults())) {}

    // This constructor unpacks the LegTerms; the payment convention is left at its default.
    VanillaSwapExt::VanillaSwapExt(Type type, Real nominal, const Date& settlementDate,
                                   const LegTerms& t)
        : VanillaSwapExt(type, nominal, settlementDate, t.fixedSchedule, t.fixedRate,
                         t.fixedDayCount, t.floatSchedule, t.index, t.spread, t.floatingDayCount) {}

    // legTerms runs before the base constructor, so an unknown swap type, or a leg without its
    // kind of coupon, fails before any leg is built.
    VanillaSwapExt::VanillaSwapExt(Type type, Real nominal, const Date& settlementDate,
                                   const Leg& fixedLeg, const Leg& floatingLeg)
        : VanillaSwapExt(type, nominal, settlementDate, legTerms(type, fixedLeg, floatingLeg)) {
        // The base built its legs from the accrual schedules; the given coupons replace them.
        for (Size i = 0; i < 2; ++i)
            for (const auto& cf : legs_[i])
                unregisterWith(cf);
        // legs_[0] is the fixed leg and legs_[1] the floating leg, the order the base class and
        // fixedLeg()/floatingLeg() use. Unregistering the built coupons before registering the
        // given ones means the swap is notified only by coupons it actually prices.
        legs_[0] = fixedLeg;
        legs_[1] = floatingLeg;
        for (Size i = 0; i < 2; ++i)
            for (const auto& cf : legs_[i])
                registerWith(cf);
    }

    // A default Date counts as unset, so a swap built without a settlement date fails here.
    void VanillaSwapExt::arguments::validate() const {
        VanillaSwap::arguments::validate();
        QL_REQUIRE(settlementDate != Date(), "date is null");
        QL_REQUIRE(iborIndex, "iborindex is null");
    }

    // Null marks rho and convexity as not computed; rho() and convexity() check for it before
    // reading the per-leg vectors.
    void VanillaSwapExt::results::reset() {
        VanillaSwap::results::reset();
        rho = convexity = Null<Real>();
        legRho.clear();
        legConvexity.clear();
        partialRho.clear();
        partialConvexity.clear();
        legPartialRho.clear();
        legPartialConvexity.clear();
        upshockLegPartialNpv.clear();
        downshockLegPartialNpv.clear();
    }

    // The result is true as soon as one ibor coupon's index has no forwarding curve; coupons of
    // other types are ignored.
    bool VanillaSwapExt::forecastsWithoutCurve() const {
        for (const auto& cf : floatingLeg()) {
            auto c = ext::dynamic_pointer_cast<IborCoupon>(cf);
            if (c && c->iborIndex()->forwardingTermStructure().empty())
                return true;
        }
        return false;
    }

    void VanillaSwapExt::setupVanillaArguments(VanillaSwap::arguments& a) const {
        // VanillaSwap's arguments field by field. A coupon forecasting on an index without a
        // curve has no amount: QuantLib finds that out by throwing and catching an error per
        // coupon, which costs more than the whole pricing that follows; a coupon fixing after
        // today and priced by QuantLib's Black pricer needs that curve, so it is known here.
        Swap::setupArguments(&a);
        a.type = type();
        a.nominal = nominal();
        const Leg& fixed = fixedLeg();
        // Every vector is sized to its leg, so entry i always describes coupon i; the reset date
        // of a fixed coupon is its accrual start.
        a.fixedResetDates = a.fixedPayDates = std::vector<Date>(fixed.size());
        a.fixedCoupons = std::vector<Real>(fixed.size());
        for (Size i = 0; i < fixed.size(); ++i) {
            auto coupon = ext::dynamic_pointer_cast<FixedRateCoupon>(fixed[i]);
            a.fixedPayDates[i] = coupon->date();
            a.fixedResetDates[i] = coupon->accrualStartDate();
            a.fixedCoupons[i] = coupon->amount();
        }
        const Leg& floating = floatingLeg();
        // The evaluation date decides which coupons still need a forecast: only those fixing after
        // it.
        const Date today = Settings::instance().evaluationDate();
        a.floatingResetDates = a.floatingPayDates = a.floatingFixingDates =
            std::vector<Date>(floating.size());
        a.floatingAccrualTimes = std::vector<Time>(floating.size());
        a.floatingSpreads = std::vector<Spread>(floating.size());
        a.floatingCoupons = std::vector<Real>(floating.size());
        for (Size i = 0; i < floating.size(); ++i) {
            auto coupon = ext::dynamic_pointer_cast<IborCoupon>(floating[i]);
            a.floatingResetDates[i] = coupon->accrualStartDate();
            a.floatingPayDates[i] = coupon->date();
            a.floatingFixingDates[i] = coupon->fixingDate();
            a.floatingAccrualTimes[i] = coupon->accrualPeriod();
            a.floatingSpreads[i] = coupon->spread();
            // Only when all three conditions hold, a fixing after today, no forwarding curve and a
            // Black pricer, is the amount set to Null without calling amount(). For example, a
            // coupon fixing next week on a curveless index with a BlackIborCouponPricer skips the
            // throw entirely.
            if (a.floatingFixingDates[i] > today &&
                coupon->iborIndex()->forwardingTermStructure().empty() &&
                ext::dynamic_pointer_cast<BlackIborCouponPricer>(coupon->pricer())) {
                a.floatingCoupons[i] = Null<Real>();
                continue;
            }
            // Any other coupon whose amount cannot be computed throws a QuantLib Error, which is
            // turned into Null here, the same marker VanillaSwap uses for an unknown amount.
            try {
                a.floatingCoupons[i] = coupon->amount();
            } catch (Error&) {
                a.floatingCoupons[i] = Null<Real>();
            }
        }
    }

    // The fast path applies only when the arguments are VanillaSwap arguments and at least one
    // index lacks a curve; otherwise the base class fills them.
    void VanillaSwapExt::setupArguments(PricingEngine::arguments* args) const {
        auto* vanilla = dynamic_cast<VanillaSwap::arguments*>(args);
        if (vanilla && forecastsWithoutCurve())
            setupVanillaArguments(*vanilla);
        else
            VanillaSwap::setupArguments(args);
        auto* a = dynamic_cast<VanillaSwapExt::arguments*>(args);
        // Engines that take only VanillaSwap arguments stop here with the base fields filled.
        if (!a)
            return;
        // The engine receives a non-owning pointer to this swap.
        a->swap = this;
        a->settlementDate = settlementDate_;
        a->iborIndex = iborIndex();
        auto ext = ext::dynamic_pointer_cast<IborIndexExt>(iborIndex());
        // The index must be an IborIndexExt, because the engine is given a relinkable forwarding
        // handle it can relink when pricing at a target date.
        QL_REQUIRE(ext, "iborindex's yieldcurve handle must be relinkable, use iborindexext");
        a->forwardingHandle = ext->forwardingTermStructure_rh();
    }

    void VanillaSwapExt::fetchResults(const PricingEngine::results* r) const {
        VanillaSwap::fetchResults(r);
        // An engine that produces no extended results resets ext_ to empty, so figures from an
        // earlier engine never survive a recalculation.
        const auto* extended = dynamic_cast<const VanillaSwapExt::results*>(r);
        *ext_ = extended ? *extended : emptyResults();
    }

    // calculate() runs the engine first whenever inputs changed, so the returned results are
    // current.
    const VanillaSwapExt::results& VanillaSwapExt::extendedResults() const {
        calculate();
        return *ext_;
    }

    // a is the fixed-leg figure and b the floating-leg figure; payer_ holds QuantLib's leg signs
    // (-1 and +1 for a payer swap). With a = 100 and b = -90 on a payer swap, the results are: Net
    // 10, Fixed -100, Floating -90, Pay -100, Receive -90. An unknown type gives Null.
    Real VanillaSwapExt::pick(Real a, Real b, LegResultType::Type type) const {
        const Real p = payer_[0], q = payer_[1];
        switch (type) {
        case LegResultType::Net:
            return a + b;
        case LegResultType::Fixed:
            return a * p;
        case LegResultType::Floating:
            return b * q;
        case LegResultType::Pay:
            return this->type() == Payer ? a * p : b * q;
        case LegResultType::Receive:
            return this->type() == Receiver ? a * p : b * q;
        default:
            return Null<Real>();
        }
    }

    // Each leg's decay is target minus today, with no payer_ sign applied. With target {5, 3} and
    // today {4, 1}, a = 1 and b = 2, so Net gives 3 and Pay on a payer swap gives 1.
    Real VanillaSwapExt::decay(const std::vector<Real>& target, const std::vector<Real>& today,
                               LegResultType::Type type) const {
        const Real a = target[0] - today[0], b = target[1] - today[1];
        switch (type) {
        case LegResultType::Net:
            return a + b;
        case LegResultType::Fixed:
            return a;
        case LegResultType::Floating:
            return b;
        case LegResultType::Pay:
            return this->type() == Payer ? a : b;
        case LegResultType::Receive:
            return this->type() == Receiver ? a : b;
        default:
            return Null<Real>();
        }
    }

    // Both the aggregate rho and the per-leg vector must be present; the leg figures are then
    // combined by pick.
    Real VanillaSwapExt::rho(LegResultType::Type type) const {
        const results& r = extendedResults();
        QL_REQUIRE(r.rho != Null<Real>() && !r.legRho.empty(), "rho result not available");
        return pick(r.legRho[0], r.legRho[1], type);
    }

    Real VanillaSwapExt::convexity(LegResultType::Type type) const {
        const results& r = extendedResults();
        QL_REQUIRE(r.convexity != Null<Real>() && !r.legConvexity.empty(),
                   "convexity result not available");
        return pick(r.legConvexity[0], r.legConvexity[1], type);
    }

    namespace {
        // Gives one output per interval of the fixed leg, combining the fixed and floating values
        // at the same index.
        std::vector<Real> perInterval(const std::vector<std::vector<Real>>& legs,
                                      const std::function<Real(Real, Real)>& f) {
            std::vector<Real> out(legs[0].size());
            for (Size u = 0; u < out.size(); ++u)
                out[u] = f(legs[0][u], legs[1][u]);
            return out;
        }
        // Per-interval results exist only as exactly two leg vectors, with the first one
        // non-empty.
        bool hasIntervals(const std::vector<std::vector<Real>>& legs) {
            return legs.size() == 2 && !legs[0].empty();
        }
    } // namespace

    std::vector<Real> VanillaSwapExt::partialRho(LegResultType::Type type) const {
        const results& r = extendedResults();
        QL_REQUIRE(hasIntervals(r.legPartialRho), "partialRho result not available");
        return perInterval(r.legPartialRho, [&](Real a, Real b) { return pick(a, b, type); });
    }

    std::vector<Real> VanillaSwapExt::partialConvexity(LegResultType::Type type) const {
        const results& r = extendedResults();
        QL_REQUIRE(hasIntervals(r.legPartialConvexity), "partialConv result not available");
        return perInterval(r.legPartialConvexity, [&](Real a, Real b) { return pick(a, b, type); });
    }

    std::vector<Real> VanillaSwapExt::upshock_legPartialNpv(LegResultType::Type type) const {
        const results& r = extendedResults();
        QL_REQUIRE(hasIntervals(r.upshockLegPartialNpv),
                   "upshock_legPartialNpv result not available");
        return perInterval(r.upshockLegPartialNpv,
                           [&](Real a, Real b) { return pick(a, b, type); });
    }

    std::vector<Real> VanillaSwapExt::downshock_legPartialNpv(LegResultType::Type type) const {
        const results& r = extendedResults();
        QL_REQUIRE(hasIntervals(r.downshockLegPartialNpv),
                   "downshock_legPartialNpv result not available");
        return perInterval(r.downshockLegPartialNpv,
                           [&](Real a, Real b) { return pick(a, b, type); });
    }

    // Results are cached per date, so pricing the same target date a second time returns
    // immediately.
    void VanillaSwapExt::calculate_targetDate(const Date& d) const {
        if (targetResults_.count(d) != 0)
            return;
        auto e = ext::dynamic_pointer_cast<VanillaSwapExt::engine>(engine_);
        QL_REQUIRE(e, "pricing engine is not available");
        // Today's results are computed first, while the evaluation date has not yet been moved.
        calculate();
        // calculate_targetdate reads the engine's arguments directly, so they are filled and
        // validated here rather than through calculate.
        setupArguments(e->getArguments());
        e->getArguments()->validate();
        results r;
        e->calculate_targetdate(d, r);
        // The target-date pricing moved the evaluation date and relinked curves, which
        // notified the swap; today's figures are still the ones it holds.
        markCalculated();
        // Later calls for the same date find this entry and skip the engine.
        targetResults_.emplace(d, r);
    }

    // Today's results are fetched before the target date is priced; markCalculated in
    // calculate_targetDate stops them from being recomputed at the moved date.
    Real VanillaSwapExt::rhoDecay(const Date& d, LegResultType::Type type) const {
        const results& today = extendedResults();
        calculate_targetDate(d);
        const results& target = targetResults_.at(d);
        QL_REQUIRE(!today.legRho.empty() && !target.legRho.empty(), "rho result not available");
        return decay(target.legRho, today.legRho, type);
    }

    Real VanillaSwapExt::convexityDecay(const Date& d, LegResultType::Type type) const {
        const results& today = extendedResults();
        calculate_targetDate(d);
        const results& target = targetResults_.at(d);
        QL_REQUIRE(!today.legConvexity.empty() && !target.legConvexity.empty(),
                   "convexity result not available");
        return decay(target.legConvexity, today.legConvexity, type);
    }

    namespace {
        // For each interval u, this pairs the fixed and floating values of target and of today,
        // and hands both pairs to f. The output is sized by today's intervals.
        std::vector<Real> intervalDecays(
            const std::vector<std::vector<Real>>& target,
            const std::vector<std::vector<Real>>& today,
            const std::function<Real(const std::vector<Real>&, const std::vector<Real>&)>& f) {
            std::vector<Real> out(today[0].size());
            for (Size u = 0; u < out.size(); ++u)
                out[u] = f({target[0][u], target[1][u]}, {today[0][u], today[1][u]});
            return out;
        }
    } // namespace

    std::vector<Real> VanillaSwapExt::partialRhoDecay(const Date& d,
                                                      LegResultType::Type type) const {
        const results& today = extendedResults();
        calculate_targetDate(d);
        const results& target = targetResults_.at(d);
        QL_REQUIRE(hasIntervals(today.legPartialRho) && hasIntervals(target.legPartialRho),
                   "partialRhoDecay result not available");
        return intervalDecays(target.legPartialRho, today.legPartialRho,
                              [&](const std::vector<Real>& a, const std::vector<Real>& b) {
                                  return decay(a, b, type);
                              });
    }

    std::vector<Real> VanillaSwapExt::partialConvexityDecay(const Date& d,
                                                            LegResultType::Type type) const {
        const results& today = extendedResults();
        calculate_targetDate(d);
        const results& target = targetResults_.at(d);
        QL_REQUIRE(hasIntervals(today.legPartialConvexity) &&
                       hasIntervals(target.legPartialConvexity),
                   "partialConvexityDecay result not available");
        return intervalDecays(target.legPartialConvexity, today.legPartialConvexity,
                              [&](const std::vector<Real>& a, const std::vector<Real>& b) {
                                  return decay(a, b, type);
                              });
    }

    // Walks the floating leg backwards and returns the latest ibor fixing date strictly before
    // today; a fixing on today itself is skipped. When there is none, it returns a default Date.
    Date VanillaSwapExt::previousFloatFixingDate() const {
        const Date today = Settings::instance().evaluationDate();
        const Leg& leg = floatingLeg();
        for (auto it = leg.rbegin(); it != leg.rend(); ++it)
            if (auto c = ext::dynamic_pointer_cast<IborCoupon>(*it))
                if (c->fixingDate() < today)
                    return c->fixingDate();
        return Date();
    }

} // namespace QuantLib
