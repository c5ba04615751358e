/*
 * Prices deposit and par-swap rate helpers during a bootstrap by turning the dates their quotes
 * depend on into a table of curve times once per curve, then computing each implied quote from the
 * curve's discounts at those times. CurveTimes keys that table to one curve pointer, its reference
 * date and the evaluation date. setTermStructure builds the plan when that key no longer matches,
 * update clears it so the next setTermStructure plans again, and impliedQuote falls back to
 * QuantLib's own pricing whenever no plan holds. A swap plan is dropped as soon as it meets a flow
 * it cannot reproduce.
 */
#include <qle/termstructures/yield/timedratehelpers.hpp>

#include <ql/cashflows/couponpricer.hpp>
#include <ql/cashflows/fixedratecoupon.hpp>
#include <ql/cashflows/iborcoupon.hpp>
#include <ql/cashflows/simplecashflow.hpp>
#include <ql/instruments/vanillaswap.hpp>
#include <ql/settings.hpp>
#include <typeinfo>
#include <utility>

namespace QuantLib {

    namespace {
        // as QuantLib's swap helper and CashFlows::npvbps scale a basis point
        const Spread basisPoint = 1.0e-4;

        // Whether the coupon forecasts its fixing as QuantLib's Ibor coupon decides it: a
        // fixing after today, or today's when history has none and may be forecast.
        bool forecastsOn(const IborCoupon& coupon, const Date& today) {
            const Date fixingDate = coupon.fixingDate();
            // A fixing after today is always forecast.
            if (fixingDate > today)
                return true;
            // A past fixing, or today's when the settings require historic fixings, is read from
            // history, not forecast.
            if (fixingDate < today || Settings::instance().enforcesTodaysHistoricFixings())
                return false;
            try {
                // Today's fixing is forecast only when the index stores none; an error from the
                // lookup also counts as forecasting.
                return coupon.index()->pastFixing(fixingDate) == Null<Real>();
            } catch (Error&) {
                return true;
            }
        }
    } // namespace

    namespace detail {

        bool CurveTimes::madeFor(const YieldTermStructure* curve,
                                 const Date& evaluationDate) const {
            // The plan holds only for the same non-null curve, the same evaluation date, and a
            // curve whose reference date has not moved since reset.
            return curve_ == curve && curve != nullptr && evaluationDate_ == evaluationDate &&
                   referenceDate_ == curve->referenceDate();
        }

        // With no curve kept, madeFor fails for every curve, so the next setTermStructure plans
        // again.
        void CurveTimes::clear() { curve_ = nullptr; }

        void CurveTimes::reset(const YieldTermStructure* curve, const Date& evaluationDate) {
            curve_ = curve;
            // The reference date is taken now so that madeFor can tell when the curve later moves
            // it.
            referenceDate_ = curve->referenceDate();
            evaluationDate_ = evaluationDate;
            dates_.clear();
            times_.clear();
        }

        // Repeated dates share one index, so a date read by several flows costs a single discount
        // per evaluation; reset must come first, because the time is read from curve_.
        Size CurveTimes::at(const Date& d) {
            // a handful of dates: a scan is cheaper than a map, and runs once per curve
            for (Size i = dates_.size(); i-- > 0;)
                if (dates_[i] == d)
                    return i;
            dates_.push_back(d);
            times_.push_back(curve_->timeFromReference(d));
            return dates_.size() - 1;
        }

        const std::vector<DiscountFactor>&
        CurveTimes::discounts(const YieldTermStructure& curve) const {
            // The discounts are read again at every call because the solver changes the curve
            // between calls while the times stay fixed; the returned vector is overwritten by the
            // next call.
            discounts_.resize(times_.size());
            for (Size i = 0; i < times_.size(); ++i)
                discounts_[i] = curve.discount(times_[i]);
            return discounts_;
        }

    } // namespace detail

    TimedDepositRateHelper::TimedDepositRateHelper(const Handle<Quote>& rate,
                                                   const ext::shared_ptr<IborIndex>& index)
        : DepositRateHelper(rate, index), index_(index) {}

    void TimedDepositRateHelper::setTermStructure(YieldTermStructure* t) {
        // The base class is handed the curve first, so its fallback pricing stays usable whatever
        // the plan turns out to be.
        DepositRateHelper::setTermStructure(t);
        if (times_.madeFor(t, evaluationDate_))
            return;
        times_.reset(t, evaluationDate_);
        // QuantLib's helper fixes the index on the fixing date of its earliest date and,
        // that date being today or later, forecasts the fixing from the value date to the
        // index's maturity.
        const Date today = Settings::instance().evaluationDate();
        const Date fixingDate = index_->fixingDate(earliestDate_);
        // A past fixing date or an invalid one leaves the quote to the base helper.
        planned_ = fixingDate >= today && index_->isValidFixingDate(fixingDate);
        if (!planned_)
            return;
        const Date d1 = index_->valueDate(fixingDate);
        const Date d2 = index_->maturityDate(d1);
        span_ = index_->dayCounter().yearFraction(d1, d2);
        // A zero span would divide by zero in impliedQuote.
        planned_ = span_ > 0.0; // else QuantLib's own pricing gives its error
        // start_ and end_ index the discount vector that impliedQuote reads.
        start_ = times_.at(d1);
        end_ = times_.at(d2);
    }

    void TimedDepositRateHelper::update() {
        // Clearing first makes the next setTermStructure plan again even when it hands over the
        // same curve.
        times_.clear();
        DepositRateHelper::update();
    }

    Real TimedDepositRateHelper::impliedQuote() const {
        // The check also catches a curve that changed after the plan was made.
        if (!planned_ || !times_.madeFor(termStructure_, evaluationDate_))
            return DepositRateHelper::impliedQuote();
        const std::vector<DiscountFactor>& d = times_.discounts(*termStructure_);
        // A simple forward rate: with discounts 0.99 and 0.98 and a span of 0.25, the quote is
        // (0.99/0.98 - 1)/0.25, about 0.0408.
        return (d[start_] / d[end_] - 1.0) / span_;
    }

    TimedSwapRateHelper::TimedSwapRateHelper(
        const Handle<Quote>& rate, const Period& tenor, Calendar calendar, Frequency fixedFrequency,
        BusinessDayConvention fixedConvention, DayCounter fixedDayCount,
        const ext::shared_ptr<IborIndex>& iborIndex, Handle<Quote> spread, const Period& fwdStart,
        Handle<YieldTermStructure> discountingCurve, Natural settlementDays, Pillar::Choice pillar,
        Date customPillarDate, bool endOfMonth, const boost::optional<bool>& useIndexedCoupons)
        : SwapRateHelper(rate, tenor, std::move(calendar), fixedFrequency, fixedConvention,
                         std::move(fixedDayCount), iborIndex, std::move(spread), fwdStart,
                         std::move(discountingCurve), settlementDays, pillar, customPillarDate,
                         endOfMonth, useIndexedCoupons) {}

    void TimedSwapRateHelper::setTermStructure(YieldTermStructure* t) {
        SwapRateHelper::setTermStructure(t);
        if (times_.madeFor(t, evaluationDate_))
            return;
        times_.reset(t, evaluationDate_);
        planned_ = plan(*t);
    }

    void TimedSwapRateHelper::update() {
        times_.clear();
        SwapRateHelper::update();
    }

    bool TimedSwapRateHelper::plan(const YieldTermStructure& t) {
        // A helper discounting on its own curve is always priced by QuantLib.
        if (!discountHandle_.empty())
            return false;
        // The helper's swap is priced by QuantLib's discounting engine on this curve, without
        // flows on the reference date, valued at the reference date.
        const Date today = Settings::instance().evaluationDate();
        const Date refDate = t.referenceDate();
        // The reference date's time is kept so that figures can value each leg at that date.
        npvTime_ = times_.at(refDate);
        for (Size j = 0; j < 2; ++j) {
            TimedLeg& leg = legs_[j];
            // The paid leg counts negative, as the swap engine reports it.
            leg.sign = swap_->payer(j) ? -1.0 : 1.0;
            leg.flows.clear();
            leg.coupon.clear();
            for (const auto& cf : swap_->leg(j)) {
                // Flows already paid or trading ex-coupon at the reference date are skipped, as
                // the engine skips them.
                if (cf->hasOccurred(refDate, false) || cf->tradingExCoupon(refDate))
                    continue;
                TimedFlow flow;
                flow.pay = times_.at(cf->date());
                auto coupon = ext::dynamic_pointer_cast<Coupon>(cf);
                // Only coupons carry the nominal and accrual period that the leg's BPS sums.
                if (coupon) {
                    flow.nominal = coupon->nominal();
                    flow.accrualPeriod = coupon->accrualPeriod();
                }
                auto ibor = ext::dynamic_pointer_cast<IborCoupon>(cf);
                if (ibor) {
                    // Only exact IborCoupons qualify: not in arrears, Black-priced, with a
                    // forecast fixing, and forwarded on the curve being bootstrapped. Any other
                    // coupon drops the whole plan.
                    if (typeid(*ibor) != typeid(IborCoupon) || ibor->isInArrears() ||
                        !ext::dynamic_pointer_cast<BlackIborCouponPricer>(ibor->pricer()) ||
                        !forecastsOn(*ibor, today) ||
                        ibor->iborIndex()->forwardingTermStructure().currentLink().get() != &t)
                        return false;
                    // The fields kept here are what forecastAmount reads in figures, together with
                    // the discounts at start and end.
                    flow.forecast = true;
                    flow.start = times_.at(ibor->fixingValueDate());
                    flow.end = times_.at(ibor->fixingEndDate());
                    flow.spanningTime = ibor->spanningTime();
                    flow.gearing = ibor->gearing();
                    flow.spread = ibor->spread();
                } else if (ext::dynamic_pointer_cast<FixedRateCoupon>(cf) ||
                           ext::dynamic_pointer_cast<SimpleCashFlow>(cf)) {
                    // A fixed amount does not depend on the curve, so it is read once here.
                    flow.amount = cf->amount();
                } else {
                    // Any other kind of cash flow makes the helper fall back to QuantLib's
                    // pricing.
                    return false;
                }
                leg.flows.push_back(flow);
                // This flag runs parallel to flows and marks which of them enter the BPS.
                leg.coupon.push_back(coupon != nullptr);
            }
        }
        return true;
    }

    void TimedSwapRateHelper::figures(const TimedLeg& leg, const std::vector<DiscountFactor>& d,
                                      Real& npv, Real& bps) const {
        npv = bps = 0.0;
        // An empty leg reports zero value and zero BPS.
        if (leg.flows.empty())
            return;
        for (Size k = 0; k < leg.flows.size(); ++k) {
            const TimedFlow& f = leg.flows[k];
            const DiscountFactor df = d[f.pay];
            const Real amount = f.forecast ? f.forecastAmount(d[f.start], d[f.end]) : f.amount;
            npv += amount * df;
            if (leg.coupon[k])
                bps += f.nominal * f.accrualPeriod * df;
        }
        const DiscountFactor atNpvDate = d[npvTime_];
        // Dividing by the discount at the reference date values the leg at that date rather than
        // at the curve's origin.
        npv /= atNpvDate;
        // The BPS is the value of one basis point, so 1.0e-4 times the sum of nominal times
        // accrual times discount.
        bps = basisPoint * bps / atNpvDate;
        npv *= leg.sign;
        bps *= leg.sign;
    }

    Real TimedSwapRateHelper::impliedQuote() const {
        if (!planned_ || !times_.madeFor(termStructure_, evaluationDate_))
            return SwapRateHelper::impliedQuote();
        const std::vector<DiscountFactor>& d = times_.discounts(*termStructure_);
        Real fixedNpv, fixedBps, floatingNpv, floatingBps;
        figures(legs_[0], d, fixedNpv, fixedBps);
        figures(legs_[1], d, floatingNpv, floatingBps);
        const Spread s = spread_.empty() ? 0.0 : spread_->value();
        // floatingBps divided by a basis point is the floating annuity; multiplied by the spread,
        // it gives the value the spread adds.
        const Real spreadNpv = floatingBps / basisPoint * s;
        const Real totNpv = -(floatingNpv + spreadNpv);
        // The par rate makes the total value zero: with totNpv 0.18 and a fixed annuity of 4.5,
        // the quote is 0.04.
        return totNpv / (fixedBps / basisPoint);
    }

} // namespace QuantLib
