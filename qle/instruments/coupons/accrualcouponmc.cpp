/*
 * Coupons whose amounts are built on simulated scenarios: a payoff averaged over the grid points
 * of an accrual period, a sum of sub-coupons paid together, a sub-coupon carrying a call condition
 * at a fixing date, and a sub-coupon's amount compounded by a payoff at a fixing date. Each must
 * be bound by setLocation before calculate_path or calculate_block, because grid positions and
 * fixing interpolation are found only there. The composite classes bind their sub-coupons in the
 * same call. calculate_block fills a whole block of paths where calculate_path handles one path.
 */
#include <algorithm>
#include <ql/errors.hpp>
#include <ql/time/daycounters/actualactual.hpp>
#include <qle/instruments/coupons/accrualcouponmc.hpp>

namespace QuantLib {

    ReturnAccrualCouponMC::ReturnAccrualCouponMC(const Date& paymentDate, Real nominal,
                                                 const ext::shared_ptr<PayoffMC>& payoffMC,
                                                 const Date& accrualStartDate,
                                                 const Date& accrualEndDate,
                                                 const Calendar& calendar,
                                                 const DayCounter& dayCounter, Real accruedRate)
        : CouponMC(paymentDate, nominal, accrualStartDate, accrualEndDate, dayCounter),
          payoff_(payoffMC), calendar_(calendar), accruedRate_(accruedRate) {
        QL_REQUIRE(payoff_, "payoffMC is null");
        QL_REQUIRE(accrualStartDate <= accrualEndDate,
                   "startDate(" << accrualStartDate << ") must be earlier or equal to than endDate("
                                << accrualEndDate << ")");
        QL_REQUIRE(accrualEndDate <= paymentDate,
                   "paymentDate(" << paymentDate << ") must be later or equal to than endDate("
                                  << accrualEndDate << ")");
        // In progress means the evaluation date is after the accrual start and not after the
        // payment date, which is the same test as CouponMC::inProgress.
        const Date e = evaluationDate();
        inProgress_ = accrualStartDate < e && e <= paymentDate;
        accruedRateGiven_ = accruedRate != Null<Real>();
        // Without a given rate, a coupon in progress takes the mean of the fixings seen so far,
        // and any other coupon takes 0.
        if (!accruedRateGiven_)
            accruedRate_ = inProgress_ ? historicalMean() : 0.0;
        if (inProgress_) {
            // The elapsed and the remaining part of the period weigh by their days.
            Real total = Real(accrualEndDate - accrualStartDate);
            Real elapsed = Real(std::min(e, accrualEndDate) - accrualStartDate);
            // Example: a 30-day period with 12 days elapsed gives 12 / 30 = 0.4. An evaluation
            // date past the accrual end caps elapsed at the total, giving 1, and a zero-length
            // period also gives 1, so only the accrued rate counts.
            elapsedWeight_ = total > 0.0 ? elapsed / total : 1.0;
        }
    }

    Real ReturnAccrualCouponMC::historicalMean() const {
        // Fixings are read on the calendar's business days from the accrual start up to, but not
        // including, the earlier of the accrual end and the evaluation date.
        const Date end = std::min(accrualEndDate_, evaluationDate());
        Real sum = 0.0;
        Size n = 0;
        for (Date d = accrualStartDate_; d < end; ++d)
            if (calendar_.isBusinessDay(d)) {
                sum += payoff_->calc_payoff(d);
                ++n;
            }
        // With no business day in that range, as on the first day of the period, the result is 0
        // instead of a division by zero.
        return n == 0 ? 0.0 : sum / n;
    }

    Real ReturnAccrualCouponMC::accrual() const {
        if (accruedRateGiven_)
            return accruedRate_;
        // Without a given rate, the mean is recomputed from the payoff's fixings on every call.
        return inProgress() ? historicalMean() : 0.0;
    }

    void ReturnAccrualCouponMC::setLocation(const LocationHelper& helper) const {
        CouponMC::setLocation(helper);
        // tau_ is the whole accrual period as a year fraction of the day counter;
        // RateAccrualCouponMC multiplies the amount by it.
        tau_ = dayCounter_.yearFraction(accrualStartDate_, accrualEndDate_);
        // Both ends snap to the nearest grid points, so which points are sampled depends on the
        // grid's spacing.
        startPos_ = helper.timeGrid.closestIndex_Date(accrualStartDate_);
        endPos_ = helper.timeGrid.closestIndex_Date(accrualEndDate_);
        payoff_->setLocation(helper);
    }

    Real ReturnAccrualCouponMC::calculate_path(const ScenarioPath& path) const {
        // The two end points are added first and the interior points after; calculate_block keeps
        // this order. Example: startPos_ 3 and endPos_ 6 add points 3, 6, 4 and 5, and n ends at
        // 4. If both ends snap to one point, that point is counted twice, which leaves the mean
        // unchanged.
        path.set_current_underlyings(startPos_);
        Real sum = payoff_->calc_payoff(path);
        path.set_current_underlyings(endPos_);
        sum += payoff_->calc_payoff(path);
        Size n = 2;
        for (Size i = startPos_ + 1; i < endPos_; ++i, ++n) {
            path.set_current_underlyings(i);
            sum += payoff_->calc_payoff(path);
        }
        Real d = sum / n;
        // Example: accruedRate_ 0.02, elapsedWeight_ 0.4 and a simulated mean of 0.05 give 0.008 +
        // 0.03 = 0.038 before the nominal is applied.
        if (inProgress_)
            d = accruedRate_ * elapsedWeight_ + d * (1.0 - elapsedWeight_);
        return d * nominal_;
    }

    namespace {
        // The base is built from the sub-coupons, and the arguments of a call are evaluated
        // in no set order: each one checks before it reads.
        const std::vector<ext::shared_ptr<CouponMC>>&
        required(const std::vector<ext::shared_ptr<CouponMC>>& coupons) {
            // An empty list is rejected because the base reads its front and back coupons.
            QL_REQUIRE(!coupons.empty(), "coupons is empty");
            for (Size i = 0; i < coupons.size(); ++i)
                QL_REQUIRE(coupons[i], "coupons[" << i << "] is null");
            return coupons;
        }

        const ext::shared_ptr<CouponMC>& required(const ext::shared_ptr<CouponMC>& c) {
            QL_REQUIRE(c, "couponMC is null");
            return c;
        }
    } // namespace

    void ReturnAccrualCouponMC::calculate_block(const ScenarioBlock& block, Real* out) const {
        // The points in the order calculate_path adds them, so that sums agree to the bit.
        Real scratch[ScenarioBlock::capacity];
        // The first point overwrites out, so out needs no zeroing beforehand; scratch is storage
        // that the payoff's values call may use for its result.
        auto add = [&](Size i, bool first) {
            block.moveTo(i);
            const Real* x = payoff_->values(block, scratch);
            for (Size b = 0; b < block.size(); ++b)
                out[b] = first ? x[b] : out[b] + x[b];
        };
        add(startPos_, true);
        add(endPos_, false);
        Size n = 2;
        for (Size i = startPos_ + 1; i < endPos_; ++i, ++n)
            add(i, false);
        for (Size b = 0; b < block.size(); ++b) {
            Real d = out[b] / n;
            // The division by n and the in-progress weighting are applied to each path exactly as
            // in calculate_path.
            if (inProgress_)
                d = accruedRate_ * elapsedWeight_ + d * (1.0 - elapsedWeight_);
            out[b] = d * nominal_;
        }
    }

    // The combined coupon takes its accrual start from the first coupon, and its notional, accrual
    // end and day counter from the last. So front and back span the whole period only when the
    // list runs in accrual order.
    AccumulateCouponMC::AccumulateCouponMC(const Date& paymentDate,
                                           const std::vector<ext::shared_ptr<CouponMC>>& coupons)
        : CouponMC(paymentDate, required(coupons).back()->notional(),
                   required(coupons).front()->accrualStartDate(),
                   required(coupons).back()->accrualEndDate(),
                   required(coupons).back()->dayCounter()),
          coupons_(coupons), pastAccruals_(coupons.size(), 0.0) {
        const Date e = evaluationDate();
        // Only coupons paid after the evaluation date are simulated. This split is made once at
        // construction, so a later evaluation date does not move coupons between the two groups.
        for (const auto& c : coupons_)
            if (c->date() > e)
                future_.push_back(c);
    }

    Real AccumulateCouponMC::accrual() const { QL_FAIL("not implemented"); }

    void AccumulateCouponMC::setLocation(const LocationHelper& helper) const {
        CouponMC::setLocation(helper);
        // Every sub-coupon is bound, past ones included. The past total is rebuilt on each bind
        // from the coupons paid on or before the current evaluation date.
        for (const auto& c : coupons_)
            c->setLocation(helper);
        const Date e = evaluationDate();
        pastTotal_ = 0.0;
        for (Size i = 0; i < coupons_.size(); ++i) {
            pastAccruals_[i] = coupons_[i]->date() <= e ? coupons_[i]->accruedAmount() : 0.0;
            pastTotal_ += pastAccruals_[i];
        }
    }

    Real AccumulateCouponMC::calculate_path(const ScenarioPath& path) const {
        Real sum = pastTotal_;
        for (const auto& c : future_)
            sum += c->calculate_path(path);
        return sum;
    }

    void AccumulateCouponMC::calculate_block(const ScenarioBlock& block, Real* out) const {
        const Size n = block.size();
        // Each path starts from the past total and then gains each future coupon's block amount,
        // in list order.
        std::fill(out, out + n, pastTotal_);
        Real x[ScenarioBlock::capacity];
        for (const auto& c : future_) {
            c->calculate_block(block, x);
            for (Size b = 0; b < n; ++b)
                out[b] += x[b];
        }
    }

    std::vector<std::string> AccumulateCouponMC::index_names() const {
        std::vector<std::vector<std::string>> l;
        for (const auto& c : coupons_)
            l.push_back(c->index_names());
        return mergeNames(l);
    }

    std::vector<std::string> AccumulateCouponMC::model_names() const {
        std::vector<std::vector<std::string>> l;
        for (const auto& c : coupons_)
            l.push_back(c->model_names());
        return mergeNames(l);
    }

    // The base copies the sub-coupon's payment date, notional, accrual dates and day counter, so
    // the amount is the sub-coupon's own.
    AutoCallableCouponMC::AutoCallableCouponMC(const Date& fixingDate,
                                               const ext::shared_ptr<ConditionMC>& condition,
                                               const ext::shared_ptr<CouponMC>& coupon)
        : CouponMC(required(coupon)->date(), required(coupon)->notional(),
                   required(coupon)->accrualStartDate(), required(coupon)->accrualEndDate(),
                   required(coupon)->dayCounter()),
          fixingDate_(fixingDate), condition_(condition), coupon_(coupon) {
        QL_REQUIRE(condition_, "conditionMC is null");
    }

    void AutoCallableCouponMC::setLocation(const LocationHelper& helper) const {
        CouponMC::setLocation(helper);
        fixingHelper_ = LinearInterpolationHelper(fixingDate_, helper.timeGrid,
                                                  ActualActual(ActualActual::ISDA));
        condition_->setLocation(helper);
        coupon_->setLocation(helper);
    }

    bool AutoCallableCouponMC::isAutoCalled(const ScenarioPath& path) const {
        // A negative t marks a fixing date before the grid's first point; the condition is then
        // checked on the date itself instead of on the path.
        if (fixingHelper_.t < 0.0)
            return condition_->check(fixingDate_);
        path.set_current_underlyings_interp(fixingHelper_);
        return condition_->check(path);
    }

    Real AutoCallableCouponMC::calculate_path(const ScenarioPath& path) const {
        // The call condition plays no part in the amount; isAutoCalled answers it separately.
        return coupon_->calculate_path(path);
    }

    std::vector<std::string> AutoCallableCouponMC::index_names() const {
        return mergeNames({condition_->index_names(), coupon_->index_names()});
    }

    std::vector<std::string> AutoCallableCouponMC::model_names() const {
        return mergeNames({condition_->model_names(), coupon_->model_names()});
    }

    // The compounding period runs from the sub-coupon's accrual end to the payment date, and tau_
    // is its year fraction in the sub-coupon's day counter. Bases are initialised before members,
    // so required has already rejected a null coupon before tau_'s initialiser dereferences it.
    CompoundCouponMC::CompoundCouponMC(const Date& paymentDate, const Date& fixingDate,
                                       const ext::shared_ptr<PayoffMC>& payoffMC,
                                       const ext::shared_ptr<CouponMC>& coupon)
        : CouponMC(paymentDate, required(coupon)->notional(), required(coupon)->accrualEndDate(),
                   paymentDate, required(coupon)->dayCounter()),
          fixingDate_(fixingDate), payoff_(payoffMC), coupon_(coupon),
          tau_(coupon->dayCounter().yearFraction(coupon->accrualEndDate(), paymentDate)) {
        QL_REQUIRE(payoff_, "payoffMC is null");
    }

    Real CompoundCouponMC::accrual() const { QL_FAIL("not implemented"); }

    void CompoundCouponMC::setLocation(const LocationHelper& helper) const {
        CouponMC::setLocation(helper);
        fixingHelper_ = LinearInterpolationHelper(fixingDate_, helper.timeGrid,
                                                  ActualActual(ActualActual::ISDA));
        payoff_->setLocation(helper);
        coupon_->setLocation(helper);
    }

    Real CompoundCouponMC::calculate_path(const ScenarioPath& path) const {
        Real r;
        if (fixingHelper_.t < 0.0) {
            // Before the grid, the payoff is read at the fixing date instead of from the path.
            r = payoff_->calc_payoff(fixingDate_);
        } else {
            path.set_current_underlyings_interp(fixingHelper_);
            r = payoff_->calc_payoff(path);
        }
        // r is taken before the sub-coupon runs, since the sub-coupon may move the path's current
        // position. Example: r 1.02, a sub-amount of 500 and tau_ 0.5 give 255.
        return r * coupon_->calculate_path(path) * tau_;
    }

    void CompoundCouponMC::calculate_block(const ScenarioBlock& block, Real* out) const {
        const Size n = block.size();
        if (fixingHelper_.t < 0.0) {
            std::fill(out, out + n, payoff_->calc_payoff(fixingDate_));
        } else {
            // held apart: the sub-coupon moves the block, and with it its columns
            block.moveTo(fixingHelper_);
            payoff_->calc_block(block, out);
        }
        Real x[ScenarioBlock::capacity];
        coupon_->calculate_block(block, x);
        // Here out holds the fixing payoff for each path and x the sub-coupon's amount.
        for (Size b = 0; b < n; ++b)
            out[b] = out[b] * x[b] * tau_;
    }

    std::vector<std::string> CompoundCouponMC::index_names() const {
        return mergeNames({payoff_->index_names(), coupon_->index_names()});
    }

    std::vector<std::string> CompoundCouponMC::model_names() const {
        return mergeNames({payoff_->model_names(), coupon_->model_names()});
    }

} // namespace QuantLib
