/*
 * Prices a swap's legs on the builder's base curve with QuantLib's cash-flow functions, then takes
 * rho and convexity from parallel and per-interval one-basis-point zero shocks. buildPlans turns
 * each leg, once, into timed flows that index a shared date table, so each shocked pricing in
 * legNpvs only reads discount factors. A leg without a plan is priced in full, with the forwarding
 * handle linked to the shocked curve, and a guard puts the handle back on the base if a pricing
 * throws.
 */
#include <qle/engines/vanillaswapextengine.hpp>

#include <map>
#include <ql/cashflows/cashflows.hpp>
#include <ql/cashflows/couponpricer.hpp>
#include <ql/cashflows/fixedratecoupon.hpp>
#include <ql/cashflows/iborcoupon.hpp>
#include <ql/cashflows/simplecashflow.hpp>
#include <ql/indexes/indexmanager.hpp>
#include <ql/quotes/simplequote.hpp>
#include <ql/termstructures/yield/zerospreadedtermstructure.hpp>
#include <ql/utilities/dataformatters.hpp>
#include <qle/utilities/interruption.hpp>
#include <sstream>
#include <typeinfo>

namespace QuantLib {

    namespace {
        // One basis point, the size of every parallel and interval shock.
        const Spread basisPoint = 1.0e-4;

        // The shocked pricings relink the swap's forwarding handle; a pricing that fails, or
        // is stopped, links it back to the base curve.
        class ForwardingOnFailure {
          public:
            ForwardingOnFailure(RelinkableHandle<YieldTermStructure>& h,
                                const Handle<YieldTermStructure>& base)
                : handle_(h), base_(base) {}
            // Unless keep() was called, relinks the handle to the base curve's current link, or
            // empties it when the base is empty; a relink error is swallowed, since a destructor
            // throwing during unwinding would terminate the program.
            ~ForwardingOnFailure() {
                if (kept_)
                    return;
                try {
                    handle_.linkTo(base_.empty() ? nullptr : base_.currentLink());
                } catch (...) {
                    // the pricing's own error is on its way
                }
            }
            ForwardingOnFailure(const ForwardingOnFailure&) = delete;
            ForwardingOnFailure& operator=(const ForwardingOnFailure&) = delete;
            void keep() { kept_ = true; }

          private:
            RelinkableHandle<YieldTermStructure>& handle_;
            Handle<YieldTermStructure> base_;
            bool kept_ = false;
        };
    } // namespace

    VanillaSwapExtEngine::VanillaSwapExtEngine(const ext::shared_ptr<YieldCurveExt>& curve,
                                               std::vector<PeriodInterval> intervals)
        : curve_(curve), intervals_(std::move(intervals)) {
        QL_REQUIRE(curve_, "yieldCurveExt is needed");
        // A null curve fails here; every base and shocked curve the engine prices on comes from
        // this builder.
        builder_ = ext::make_shared<YieldCurveBuilder>(*curve_);
    }

    // Records the base curve's reference date and day counter and builds one plan per leg; each
    // distinct date is stored once, with its base-curve time, and flows refer to it by slot.
    void VanillaSwapExtEngine::buildPlans(const YieldTermStructure& base) const {
        const Date today = Settings::instance().evaluationDate();
        referenceDate_ = base.referenceDate();
        dayCounter_ = base.dayCounter();
        dates_.clear();
        times_.clear();
        std::map<Date, Size> indices;
        // Returns the slot of d and appends d with its time on first sight, so a date shared by
        // several flows takes one slot.
        auto at = [&](const Date& d) {
            auto found = indices.find(d);
            if (found != indices.end())
                return found->second;
            indices.emplace(d, dates_.size());
            dates_.push_back(d);
            times_.push_back(base.timeFromReference(d));
            return dates_.size() - 1;
        };
        // Called first on an empty table, so today is always slot 0, which legNpvs uses to bring
        // leg values to today.
        at(today);
        plans_.assign(arguments_.legs.size(), LegPlan());
        // The swap's arguments hold its floating leg's fixing dates, which a coupon would
        // roll on its calendar again when asked.
        const Leg* floating = arguments_.legs.size() > 1 ? &arguments_.legs[1] : nullptr;
        // Stored fixing dates are used only when there is one per floating cash flow, so index k
        // addresses them directly.
        const bool fixingsKnown =
            floating && arguments_.floatingFixingDates.size() == floating->size();
        for (Size i = 0; i < plans_.size(); ++i) {
            LegPlan& plan = plans_[i];
            plan.valid = true;
            const Leg& leg = arguments_.legs[i];
            for (Size k = 0; k < leg.size(); ++k) {
                const ext::shared_ptr<CashFlow>& cf = leg[k];
                // With includeRefDate false a flow paying today counts as occurred, so only later
                // flows that are not trading ex-coupon enter the plan.
                if (cf->hasOccurred(today, false) || cf->tradingExCoupon(today))
                    continue;
                Flow flow;
                flow.pay = at(cf->date());
                auto ibor = ext::dynamic_pointer_cast<IborCoupon>(cf);
                // The typeid test admits only plain IborCoupon objects; a subclass fails it and,
                // being a FloatingRateCoupon, makes the leg unplanned below.
                if (ibor && typeid(*ibor) == typeid(IborCoupon)) {
                    auto pricer = ext::dynamic_pointer_cast<BlackIborCouponPricer>(ibor->pricer());
                    if (!pricer || ibor->isInArrears()) {
                        plan.valid = false;
                        break;
                    }
                    const Date fixingDate = i == 1 && fixingsKnown
                                                ? arguments_.floatingFixingDates[k]
                                                : ibor->fixingDate();
                    // A fixing after today is forecast; one on today is forecast only if today's
                    // fixings are not enforced and no past fixing is stored, a failed lookup
                    // counting as none.
                    if (fixingDate > today) {
                        flow.forecast = true;
                    } else if (fixingDate == today &&
                               !Settings::instance().enforcesTodaysHistoricFixings()) {
                        Real past = Null<Real>();
                        try {
                            past = ibor->index()->pastFixing(fixingDate);
                        } catch (Error&) {
                        }
                        flow.forecast = past == Null<Real>();
                    }
                    // an index forecasting on another curve keeps its amounts under the shocks
                    flow.forecast = flow.forecast && ibor->iborIndex()->forwardingTermStructure() ==
                                                         arguments_.forwardingHandle;
                    if (flow.forecast) {
                        flow.start = at(ibor->fixingValueDate());
                        flow.end = at(ibor->fixingEndDate());
                        flow.spanningTime = ibor->spanningTime();
                        flow.gearing = ibor->gearing();
                        flow.spread = ibor->spread();
                        flow.accrualPeriod = ibor->accrualPeriod();
                        flow.nominal = ibor->nominal();
                        // the base amount must come out exactly as the coupon's own
                        if (flow.forecastAmount(base.discount(times_[flow.start]),
                                                base.discount(times_[flow.end])) != cf->amount()) {
                            plan.valid = false;
                            break;
                        }
                    }
                } else if (ext::dynamic_pointer_cast<FloatingRateCoupon>(cf) ||
                           (!ext::dynamic_pointer_cast<FixedRateCoupon>(cf) &&
                            !ext::dynamic_pointer_cast<SimpleCashFlow>(cf))) {
                    // Any other floating-rate coupon, or a flow that is neither a fixed-rate
                    // coupon nor a simple cash flow, leaves the leg for full pricing.
                    plan.valid = false;
                    break;
                }
                if (!flow.forecast)
                    flow.amount = cf->amount();
                plan.flows.push_back(flow);
            }
        }
    }

    // Planned legs sum each flow's amount times its pay-date discount on the curve, divided by
    // today's discount; unplanned legs go through CashFlows::npv. Values carry the payer sign, and
    // errors are rethrown with the label and 1-based leg number.
    std::vector<Real> VanillaSwapExtEngine::legNpvs(const ext::shared_ptr<YieldTermStructure>& c,
                                                    const std::string& label) const {
        bool planned = true;
        for (const auto& plan : plans_)
            planned = planned && plan.valid;
        // Only a leg priced in full reads the forwarding handle, so it is relinked only when some
        // plan is invalid.
        if (!planned)
            arguments_.forwardingHandle.linkTo(c);
        const Date today = Settings::instance().evaluationDate();
        // Each shocked pricing reads the curve at the plans' dates by time only; a curve on
        // another axis than the base gets its own times.
        const bool sameAxis =
            c->referenceDate() == referenceDate_ && c->dayCounter() == dayCounter_;
        // Discounts are read lazily and cached by slot, Null marking a slot not yet read, so each
        // date is read at most once per curve.
        std::vector<DiscountFactor> discounts(dates_.size(), Null<DiscountFactor>());
        auto discount = [&](Size j) {
            if (discounts[j] == Null<DiscountFactor>())
                discounts[j] = c->discount(sameAxis ? times_[j] : c->timeFromReference(dates_[j]));
            return discounts[j];
        };
        std::vector<Real> npv(arguments_.legs.size());
        for (Size i = 0; i < npv.size(); ++i) {
            try {
                if (!plans_[i].valid) {
                    npv[i] = arguments_.payer[i] *
                             CashFlows::npv(arguments_.legs[i], *c, false, today, today);
                    continue;
                }
                if (arguments_.legs[i].empty())
                    continue;
                Real total = 0.0;
                for (const Flow& f : plans_[i].flows) {
                    Real amount = f.amount;
                    if (f.forecast)
                        amount = f.forecastAmount(discount(f.start), discount(f.end));
                    total += amount * discount(f.pay);
                }
                // Dividing by slot 0 gives the value at today rather than at the curve's reference
                // date; when the two coincide the divisor is 1.
                npv[i] = arguments_.payer[i] * (total / discount(0));
            } catch (std::exception& e) {
                QL_FAIL(label << " " << i + 1 << " leg : " << e.what());
            }
        }
        return npv;
    }

    // The forwarding handle is linked to the base, or emptied, before the empty-base check; the
    // guard made next relinks it to the base if anything after it throws.
    void VanillaSwapExtEngine::calculate() const {
        const Handle<YieldTermStructure> base = builder_->base_curve();
        arguments_.forwardingHandle.linkTo(base.empty() ? nullptr : base.currentLink());
        QL_REQUIRE(!base.empty(), "discounting term structure handle is empty");
        ForwardingOnFailure forwarding(arguments_.forwardingHandle, base);

        const Size L = arguments_.legs.size(), K = intervals_.size();
        const Date today = Settings::instance().evaluationDate();
        results_.value = 0.0;
        results_.errorEstimate = Null<Real>();
        results_.valuationDate = today;
        results_.legNPV.assign(L, 0.0);
        results_.legBPS.assign(L, 0.0);
        results_.startDiscounts.assign(L, Null<DiscountFactor>());
        results_.endDiscounts.assign(L, Null<DiscountFactor>());
        results_.npvDateDiscount = base->discount(today);
        results_.fairRate = Null<Rate>();
        results_.fairSpread = Null<Spread>();
        results_.rho = results_.convexity = 0.0;
        results_.legRho.assign(L, 0.0);
        results_.legConvexity.assign(L, 0.0);
        results_.partialRho.assign(K, 0.0);
        results_.partialConvexity.assign(K, 0.0);
        for (auto* v : {&results_.legPartialRho, &results_.legPartialConvexity,
                        &results_.upshockLegPartialNpv, &results_.downshockLegPartialNpv})
            v->assign(L, std::vector<Real>(K, 0.0));

        for (Size i = 0; i < L; ++i) {
            try {
                Real npv = 0.0, bps = 0.0;
                // Base leg values and BPS come from full cash-flow pricing at today, leaving out
                // today's flows, and take the payer sign.
                CashFlows::npvbps(arguments_.legs[i], **base, false, today, today, npv, bps);
                results_.legNPV[i] = arguments_.payer[i] * npv;
                results_.legBPS[i] = arguments_.payer[i] * bps;
                const Date start = CashFlows::startDate(arguments_.legs[i]);
                if (start >= today)
                    results_.startDiscounts[i] = base->discount(start);
                const Date end = CashFlows::maturityDate(arguments_.legs[i]);
                if (end >= today)
                    results_.endDiscounts[i] = base->discount(end);
                results_.value += results_.legNPV[i];
            } catch (std::exception& e) {
                QL_FAIL(io::ordinal(i + 1) << " leg: " << e.what());
            }
        }

        buildPlans(**base);

        // The parallel shock adds a constant, annually compounded spread to the base curve's zero
        // rates.
        auto parallel = [&](Spread shift) -> ext::shared_ptr<YieldTermStructure> {
            return ext::make_shared<ZeroSpreadedTermStructure>(
                base, Handle<Quote>(ext::make_shared<SimpleQuote>(shift)), Compounded, Annual);
        };
        const std::vector<Real> up = legNpvs(parallel(basisPoint), "upshock");
        const std::vector<Real> down = legNpvs(parallel(-basisPoint), "downshock");
        for (Size i = 0; i < L; ++i) {
            // Central differences per basis point: with a base of 100, up 99.0 and down 101.1, rho
            // is 1.05 and convexity 99.0 + 101.1 - 200 = 0.1.
            results_.legRho[i] = (down[i] - up[i]) * 0.5;
            results_.legConvexity[i] = up[i] + down[i] - 2.0 * results_.legNPV[i];
            results_.rho += results_.legRho[i];
            results_.convexity += results_.legConvexity[i];
        }

        // Each key-rate interval is shocked one basis point up and down through the builder; an
        // interruption is checked between intervals, and the guard then restores the handle.
        for (Size u = 0; u < K; ++u) {
            checkInterruption();
            std::ostringstream index;
            index << "partialRho[" << u << "]";
            const std::vector<Real> pu =
                legNpvs(builder_->zero_shock_wrapper(intervals_[u], basisPoint, true),
                        "upshock " + index.str());
            const std::vector<Real> pd =
                legNpvs(builder_->zero_shock_wrapper(intervals_[u], -basisPoint, true),
                        "downshock " + index.str());
            for (Size i = 0; i < L; ++i) {
                const Real rho = (pd[i] - pu[i]) * 0.5;
                const Real convexity = pu[i] + pd[i] - 2.0 * results_.legNPV[i];
                results_.legPartialRho[i][u] = rho;
                results_.legPartialConvexity[i][u] = convexity;
                results_.upshockLegPartialNpv[i][u] = pu[i];
                results_.downshockLegPartialNpv[i][u] = pd[i];
                results_.partialRho[u] += rho;
                results_.partialConvexity[u] += convexity;
            }
        }

        // Once every pricing has succeeded the guard is disarmed, and the same relink to the base
        // is done directly.
        forwarding.keep();
        arguments_.forwardingHandle.linkTo(base.currentLink());
        // The relinks notified the swap, which would otherwise drop what was just computed.
        if (arguments_.swap)
            arguments_.swap->markCalculated();
    }

    // Needs at least two legs, as legs.at(1) throws otherwise. The rate is the index fixing of the
    // first floating flow paying on or after today when it is an IborCoupon, else 0; after the
    // index history is saved, every coupon fixing before d is overwritten with it.
    void VanillaSwapExtEngine::set_parameter(const Date& d) {
        const Date today = Settings::instance().evaluationDate();
        const Leg& floating = arguments_.legs.at(1);
        Real fixing = 0.0;
        for (const auto& cf : floating) {
            if (cf->date() < today)
                continue;
            if (auto c = ext::dynamic_pointer_cast<IborCoupon>(cf))
                fixing = c->indexFixing();
            break;
        }
        // The coupons fixing before the target date need past fixings there; the history they
        // overwrite is given back by setback_parameter.
        fixedIndexName_ = arguments_.iborIndex->name();
        savedHistory_ = IndexManager::instance().getHistory(fixedIndexName_);
        historySaved_ = true;
        for (const auto& cf : floating)
            if (auto c = ext::dynamic_pointer_cast<IborCoupon>(cf))
                if (c->fixingDate() < d)
                    arguments_.iborIndex->addFixing(c->fixingDate(), fixing, true);
        builder_->set_basecurve(builder_->clone(d));
    }

    // Restores the builder's base curve, relinks a non-empty forwarding handle to it, and gives
    // the index history back once per save, the flag stopping a second restore.
    void VanillaSwapExtEngine::setback_parameter(const Date&) {
        builder_->setback_basecurve();
        // the index forecasts on today's curve again, not on the rolled one
        if (!arguments_.forwardingHandle.empty())
            arguments_.forwardingHandle.linkTo(builder_->base_curve().currentLink());
        if (historySaved_) {
            IndexManager::instance().setHistory(fixedIndexName_, savedHistory_);
            historySaved_ = false;
        }
    }

} // namespace QuantLib
