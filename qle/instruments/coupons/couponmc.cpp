/*
 * Base coupon for scenario pricing, plus the single-fixing coupons built on it. setLocation binds
 * a coupon to a scenario grid, placing its payment date and any fixing date on that grid. Amounts
 * come from calculate_path or calculate_block. Each scenario's amount and discount are stored
 * either by accumulate_results or by resize_results followed by record_result(s).
 * calculate_results turns the records into the mean amount and present value that amount(), pv()
 * and the implied-rate branches of accrual() read. A fixing before the grid's first point is read
 * from history instead of from the path.
 */
#include <algorithm>
#include <numeric>
#include <ql/errors.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <ql/time/daycounters/actualactual.hpp>
#include <ql/utilities/null.hpp>
#include <qle/instruments/coupons/couponmc.hpp>
#include <qle/instruments/payoff/indexmc.hpp>
#include <qle/instruments/payoff/payoffmc.hpp>

namespace QuantLib {

    DateMCHelper::DateMCHelper(const Date& date, const DatedTimeGrid& grid) : d(date) {
        // fraction is the date's time on the grid under Actual/Actual ISDA, and it is negative
        // before the grid's first point.
        LinearInterpolationHelper h(date, grid, ActualActual(ActualActual::ISDA));
        fraction = h.t;
        // The last point at or before the date: a date on a grid date discounts with that
        // point's own factor.
        before_pos = h.pos1;
        before_t = grid[before_pos];
    }

    // fraction_from_evaluationDate_ is fixed at construction from the evaluation date then in
    // force.
    CouponMC::CouponMC(const Date& paymentDate, Real nominal, const Date& accrualStartDate,
                       const Date& accrualEndDate, const DayCounter& dayCounter)
        : paymentDate_(paymentDate), nominal_(nominal), accrualStartDate_(accrualStartDate),
          accrualEndDate_(accrualEndDate), dayCounter_(dayCounter),
          fraction_from_evaluationDate_(
              ActualActual(ActualActual::ISDA).yearFraction(evaluationDate(), paymentDate)) {
        // Room for 10000 scenario records is reserved up front so that appending rarely
        // reallocates; more records still fit.
        accumulate_amounts_.reserve(10000);
        accumulate_discounts_.reserve(10000);
    }

    void CouponMC::setLocation(const LocationHelper& helper) const {
        setDateMCHelper(helper.timeGrid);
    }

    void CouponMC::setDateMCHelper(const DatedTimeGrid& grid) const {
        dateMCHelper_ = DateMCHelper(paymentDate_, grid);
    }

    bool CouponMC::inProgress() const {
        const Date e = evaluationDate();
        return accrualStartDate_ < e && e <= paymentDate_;
    }

    Real CouponMC::accruedAmount() const {
        // Outside the in-progress window nothing has accrued, and inside it the elapsed fraction
        // stops at the accrual end. Example: nominal 1,000,000, accrual() 0.05 and 0.25 elapsed
        // years give 12,500.
        if (!inProgress())
            return 0.0;
        const Date end = std::min(accrualEndDate_, evaluationDate());
        return nominal_ * accrual() * dayCounter_.yearFraction(accrualStartDate_, end);
    }

    Real CouponMC::accrualPeriod() const {
        return dayCounter_.yearFraction(accrualStartDate_, accrualEndDate_);
    }

    BigInteger CouponMC::accrualDays() const {
        return dayCounter_.dayCount(accrualStartDate_, accrualEndDate_);
    }

    void CouponMC::accumulate_results(Real amount, Real discount) const {
        // Appends one scenario's record; for sequential use, call clear_results first.
        accumulate_amounts_.push_back(amount);
        accumulate_discounts_.push_back(discount);
    }

    void CouponMC::clear_results() const {
        accumulate_amounts_.clear();
        accumulate_discounts_.clear();
    }

    void CouponMC::resize_results(Size n) const {
        // Existing records stay in place and new slots start at 0, so record_result can then write
        // by index.
        accumulate_amounts_.resize(n, 0.0);
        accumulate_discounts_.resize(n, 0.0);
    }

    void CouponMC::calculate_results() const {
        const Size n = accumulate_amounts_.size();
        Real a = 0.0, pv = 0.0;
        // amount_ is the plain mean of the amounts and pv_ the mean of amount times discount, so
        // discount() returns their ratio.
        for (Size i = 0; i < n; ++i) {
            a += accumulate_amounts_[i];
            pv += accumulate_amounts_[i] * accumulate_discounts_[i];
        }
        amount_ = a / n;
        pv_ = pv / n;
    }

    namespace {
        void checkDates(const Date& payment, const Date& start, const Date& end) {
            QL_REQUIRE(start <= end, "startDate(" << start
                                                  << ") must be earlier or equal to than endDate("
                                                  << end << ")");
            QL_REQUIRE(end <= payment, "paymentDate(" << payment
                                                      << ") must be later or equal to than endDate("
                                                      << end << ")");
        }
    } // namespace

    FloatingRateCouponMC::FloatingRateCouponMC(const Date& paymentDate, Real nominal,
                                               const Date& startDate, const Date& endDate,
                                               Natural fixingDays,
                                               const ext::shared_ptr<PayoffMC>& indexPayoffMC,
                                               const Calendar& calendar,
                                               const DayCounter& dayCounter, Real gearing,
                                               Real spread, bool isInArrears)
        : CouponMC(paymentDate, nominal, startDate, endDate, dayCounter), fixingDays_(fixingDays),
          calendar_(calendar), gearing_(gearing), spread_(spread), isInArrears_(isInArrears),
          pastFixing_(Null<Real>()) {
        // The index is taken only from an IndexPayoffMC; any other payoff leaves index_ null, and
        // the next check throws.
        auto ip = ext::dynamic_pointer_cast<IndexPayoffMC>(indexPayoffMC);
        if (ip)
            index_ = ip->index();
        QL_REQUIRE(index_, "indexMC is null");
        QL_REQUIRE(gearing_ != 0.0, "Null gearing not allowed - " << gearing_);
        QL_REQUIRE(nominal_ != 0.0, "negative notional is not allowed - " << nominal_);
        checkDates(paymentDate, startDate, endDate);
        // bps_ is the amount per unit of rate: nominal times the whole accrual fraction. Example:
        // 1,000,000 over 0.25 years gives 250,000.
        bps_ = nominal_ * dayCounter_.yearFraction(startDate, endDate);
    }

    Date FloatingRateCouponMC::fixingDate() const {
        // Counts fixingDays business days back from the accrual end when in arrears, or from the
        // start otherwise, rolling Preceding with no end-of-month rule.
        return calendar_.advance(isInArrears_ ? accrualEndDate_ : accrualStartDate_,
                                 -Integer(fixingDays_), Days, Preceding, false);
    }

    Real FloatingRateCouponMC::accrual() const {
        if (!inProgress())
            return 0.0;
        // Fixed in arrears, the rate is not known yet: the scenarios' mean stands for it.
        if (fixingDate() > evaluationDate())
            return bps_ == 0.0 ? 0.0 : amount_ / bps_;
        // Fixed on or before the evaluation date, the rate comes from the index's stored fixing.
        // Fixed later, it is amount_ / bps_ from the last pricing, for example 12,500 / 250,000 =
        // 0.05.
        return gearing_ * index_->fixing(fixingDate(), false) + spread_;
    }

    void FloatingRateCouponMC::setLocation(const LocationHelper& helper) const {
        CouponMC::setLocation(helper);
        fixingHelper_ = LinearInterpolationHelper(fixingDate(), helper.timeGrid,
                                                  ActualActual(ActualActual::ISDA));
        index_->setLocation(helper);
        // pastFixing_ is cleared on every bind. It is loaded only when the fixing precedes the
        // grid and the coupon is not yet paid, so a fixing from an earlier grid never survives.
        pastFixing_ = Null<Real>();
        if (fixingHelper_.t < 0.0 && evaluationDate() < paymentDate_)
            pastFixing_ = index_->fixing(fixingDate(), false);
    }

    // The default block form runs calculate_path once per path, so a subclass overrides it only
    // where a vectorised form exists.
    void CouponMC::calculate_block(const ScenarioBlock& block, Real* out) const {
        for (Size b = 0; b < block.size(); ++b)
            out[b] = calculate_path(block.path(b));
    }

    void FloatingRateCouponMC::calculate_block(const ScenarioBlock& block, Real* out) const {
        if (fixingHelper_.t < 0.0) {
            // Before the grid, the per-path form uses the stored past fixing for every path.
            CouponMC::calculate_block(block, out);
            return;
        }
        block.moveTo(fixingHelper_);
        // out serves as storage for the index values, which are then turned into amounts in place.
        const Real* x = index_->values(block, out);
        for (Size b = 0; b < block.size(); ++b)
            out[b] = (gearing_ * x[b] + spread_) * bps_;
    }

    Real FloatingRateCouponMC::calculate_path(const ScenarioPath& path) const {
        Real x;
        if (fixingHelper_.t < 0.0) {
            // A coupon fixed before the grid but already paid has no stored fixing, so pricing it
            // here throws.
            QL_REQUIRE(pastFixing_ != Null<Real>(),
                       "floating coupon paid on " << paymentDate_ << " is not bound");
            x = pastFixing_;
        } else {
            path.set_current_underlyings_interp(fixingHelper_);
            x = index_->calc_payoff(path);
        }
        return (gearing_ * x + spread_) * bps_;
    }

    ReturnCouponMC::ReturnCouponMC(const Date& paymentDate, Real nominal, const Date& startDate,
                                   const Date& endDate, const Date& fixingDate,
                                   const ext::shared_ptr<PayoffMC>& payoffMC,
                                   const Calendar& calendar, const DayCounter& dayCounter)
        : CouponMC(paymentDate, nominal, startDate, endDate, dayCounter), payoff_(payoffMC),
          fixingDate_(fixingDate), calendar_(calendar) {
        QL_REQUIRE(payoff_, "payoffMC is null");
        QL_REQUIRE(nominal_ != 0.0, "negative notional is not allowed - " << nominal_);
        checkDates(paymentDate, startDate, endDate);
    }

    // Start and end both equal the payment date, so the accrual period is zero.
    ReturnCouponMC::ReturnCouponMC(const Date& paymentDate, Real nominal, const Date& fixingDate,
                                   const ext::shared_ptr<PayoffMC>& payoffMC,
                                   const Calendar& calendar, const DayCounter& dayCounter)
        : ReturnCouponMC(paymentDate, nominal, paymentDate, paymentDate, fixingDate, payoffMC,
                         calendar, dayCounter) {}

    void ReturnCouponMC::setLocation(const LocationHelper& helper) const {
        CouponMC::setLocation(helper);
        fixingHelper_ = LinearInterpolationHelper(fixingDate_, helper.timeGrid,
                                                  ActualActual(ActualActual::ISDA));
        payoff_->setLocation(helper);
    }

    Real ReturnCouponMC::calculate_path(const ScenarioPath& path) const {
        if (fixingHelper_.t < 0.0)
            return nominal_ * payoff_->calc_payoff(fixingDate_);
        path.set_current_underlyings_interp(fixingHelper_);
        return nominal_ * payoff_->calc_payoff(path);
    }

    void ReturnCouponMC::calculate_block(const ScenarioBlock& block, Real* out) const {
        if (fixingHelper_.t < 0.0) {
            CouponMC::calculate_block(block, out);
            return;
        }
        block.moveTo(fixingHelper_);
        const Real* x = payoff_->values(block, out);
        for (Size b = 0; b < block.size(); ++b)
            out[b] = nominal_ * x[b];
    }

    // Nominal 1, with start, end and fixing all on the fixing date, so the amount is the payoff
    // itself.
    SimpleCouponMC::SimpleCouponMC(const Date& paymentDate, const Date& fixingDate,
                                   const ext::shared_ptr<PayoffMC>& payoffMC,
                                   const Calendar& calendar)
        : ReturnCouponMC(paymentDate, 1.0, fixingDate, fixingDate, fixingDate, payoffMC, calendar,
                         Actual365Fixed()) {}

    // tau_ is fixed at construction from the given day counter and accrual dates.
    RateCouponMC::RateCouponMC(const Date& paymentDate, Real nominal, const Date& startDate,
                               const Date& endDate, const Date& fixingDate,
                               const ext::shared_ptr<PayoffMC>& payoffMC, const Calendar& calendar,
                               const DayCounter& dayCounter)
        : ReturnCouponMC(paymentDate, nominal, startDate, endDate, fixingDate, payoffMC, calendar,
                         dayCounter),
          tau_(dayCounter.yearFraction(startDate, endDate)) {}

    Real RateCouponMC::accrual() const {
        if (!inProgress())
            return 0.0;
        // Fixed after the evaluation date, the rate is the last pricing's mean amount over nominal
        // * tau_, or 0 when that product is 0. Otherwise it is the payoff at the fixing date.
        if (fixingDate_ > evaluationDate())
            return nominal_ * tau_ == 0.0 ? 0.0 : amount_ / (nominal_ * tau_);
        return payoff_->calc_payoff(fixingDate_);
    }

    Real RateCouponMC::calculate_path(const ScenarioPath& path) const {
        return ReturnCouponMC::calculate_path(path) * tau_;
    }

    void RateCouponMC::calculate_block(const ScenarioBlock& block, Real* out) const {
        ReturnCouponMC::calculate_block(block, out);
        for (Size b = 0; b < block.size(); ++b)
            out[b] *= tau_;
    }

} // namespace QuantLib
