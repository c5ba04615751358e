// Coupons whose amounts are payoff expressions evaluated on stored scenarios.
#ifndef kestrova_qle_instruments_coupons_couponmc_hpp
#define kestrova_qle_instruments_coupons_couponmc_hpp

#include <algorithm>
#include <ql/cashflow.hpp>
#include <ql/time/daycounter.hpp>
#include <qle/instruments/payoff/commons.hpp>
#include <qle/instruments/payoff/indexmc.hpp>
#include <qle/instruments/payoff/scenarioblock.hpp>

namespace QuantLib {

    //! A payment date placed on a scenario grid.
    struct DateMCHelper {
        DateMCHelper() = default;
        //! \p d on \p grid's own axis; before_pos is the last grid point not after it
        DateMCHelper(const Date& d, const DatedTimeGrid& grid);
        Date d;
        Real fraction = 0.0;
        Size before_pos = 0;
        Real before_t = 0.0;
    };

    /*! A cash flow priced on stored scenarios: bound to a result file, evaluated on one
        scenario at a time; the engine records each scenario's amount and discount factor
        in it, from which it reports its average amount and present value. */
    class CouponMC : public CashFlow {
      public:
        CouponMC(const Date& paymentDate, Real nominal, const Date& accrualStartDate,
                 const Date& accrualEndDate, const DayCounter& dayCounter);

        Date date() const override { return paymentDate_; }
        //! average amount over the scenarios of the last pricing (0 before)
        Real amount() const override { return amount_; }
        /*! Rate accrued so far, per unit of nominal and year, while the coupon is in
            progress (accrual start < evaluation date <= payment date); 0 otherwise. A
            coupon fixed after the evaluation date gives the mean rate of its last pricing
            (0 before any). */
        virtual Real accrual() const { return 0.0; }
        virtual Real notional() const { return nominal_; }
        //! this coupon's amount on the path's current scenario (the coupon must be bound)
        virtual Real calculate_path(const ScenarioPath& path) const = 0;
        //! calculate_path on every path of \p block, into out[0, block.size())
        virtual void calculate_block(const ScenarioBlock& block, Real* out) const;
        //! binds to a result file's layout
        virtual void setLocation(const LocationHelper& helper) const;
        virtual std::vector<std::string> index_names() const = 0;
        virtual std::vector<std::string> model_names() const { return {}; }

        //! money accrued so far: nominal * accrual() * elapsed year fraction
        Real accruedAmount() const;
        Real pv() const { return pv_; }
        Real discount() const { return amount_ == 0.0 ? 0.0 : pv_ / amount_; }
        const Date& accrualStartDate() const { return accrualStartDate_; }
        const Date& accrualEndDate() const { return accrualEndDate_; }
        Real accrualPeriod() const;
        BigInteger accrualDays() const;
        const DayCounter& dayCounter() const { return dayCounter_; }
        Real nominal() const { return nominal_; }
        const std::vector<Real>& accumulate_amounts() const { return accumulate_amounts_; }
        const std::vector<Real>& accumulate_discounts() const { return accumulate_discounts_; }
        void accumulate_results(Real amount, Real discount) const;
        void clear_results() const;
        /*! holds \p n scenarios' records, 0 until recorded: then record_result may be
            called for different scenarios from several threads */
        void resize_results(Size n) const;
        //! records scenario \p s, which resize_results must have made room for
        void record_result(Size s, Real amount, Real discount) const {
            accumulate_amounts_[s] = amount;
            accumulate_discounts_[s] = discount;
        }
        //! records scenarios s, s + 1, ..., s + n - 1
        void record_results(Size s, Size n, const Real* amounts, const Real* discounts) const {
            std::copy(amounts, amounts + n, accumulate_amounts_.begin() + s);
            std::copy(discounts, discounts + n, accumulate_discounts_.begin() + s);
        }
        void calculate_results() const;
        Real fraction_from_evaluationDate() const { return fraction_from_evaluationDate_; }
        const DateMCHelper& dateMCHelper() const { return dateMCHelper_; }
        void setDateMCHelper(const DatedTimeGrid& grid) const;
        //! whether accrual start < evaluation date <= payment date
        bool inProgress() const;

      protected:
        Date paymentDate_;
        Real nominal_;
        Real bps_ = 0.0;
        Date accrualStartDate_, accrualEndDate_;
        DayCounter dayCounter_;
        mutable std::vector<Real> accumulate_amounts_, accumulate_discounts_;
        mutable Real amount_ = 0.0, pv_ = 0.0;
        mutable DateMCHelper dateMCHelper_;
        Real fraction_from_evaluationDate_;
    };

    //! (gearing * index + spread) * nominal * accrual fraction, the index fixed once
    class FloatingRateCouponMC : public CouponMC {
      public:
        FloatingRateCouponMC(const Date& paymentDate, Real nominal, const Date& startDate,
                             const Date& endDate, Natural fixingDays,
                             const ext::shared_ptr<PayoffMC>& indexPayoffMC,
                             const Calendar& calendar, const DayCounter& dayCounter,
                             Real gearing = 1.0, Real spread = 0.0, bool isInArrears = false);
        Date fixingDate() const;
        Real accrual() const override;
        Real calculate_path(const ScenarioPath& path) const override;
        void calculate_block(const ScenarioBlock& block, Real* out) const override;
        void setLocation(const LocationHelper& helper) const override;
        std::vector<std::string> index_names() const override { return index_->index_names(); }
        Real gearing() const { return gearing_; }
        Real spread() const { return spread_; }
        const ext::shared_ptr<IndexMC>& index() const { return index_; }

      private:
        ext::shared_ptr<IndexMC> index_;
        Natural fixingDays_;
        Calendar calendar_;
        Real gearing_, spread_;
        bool isInArrears_;
        mutable LinearInterpolationHelper fixingHelper_;
        mutable Real pastFixing_;
    };

    //! nominal * payoff at the fixing date
    class ReturnCouponMC : public CouponMC {
      public:
        ReturnCouponMC(const Date& paymentDate, Real nominal, const Date& startDate,
                       const Date& endDate, const Date& fixingDate,
                       const ext::shared_ptr<PayoffMC>& payoffMC, const Calendar& calendar,
                       const DayCounter& dayCounter);
        ReturnCouponMC(const Date& paymentDate, Real nominal, const Date& fixingDate,
                       const ext::shared_ptr<PayoffMC>& payoffMC, const Calendar& calendar,
                       const DayCounter& dayCounter);
        const Date& fixingDate() const { return fixingDate_; }
        Real calculate_path(const ScenarioPath& path) const override;
        void calculate_block(const ScenarioBlock& block, Real* out) const override;
        void setLocation(const LocationHelper& helper) const override;
        std::vector<std::string> index_names() const override { return payoff_->index_names(); }
        std::vector<std::string> model_names() const override { return payoff_->model_names(); }

      protected:
        ext::shared_ptr<PayoffMC> payoff_;
        Date fixingDate_;
        Calendar calendar_;
        mutable LinearInterpolationHelper fixingHelper_;
    };

    //! payoff at the fixing date, nominal 1, paid on the payment date
    class SimpleCouponMC : public ReturnCouponMC {
      public:
        SimpleCouponMC(const Date& paymentDate, const Date& fixingDate,
                       const ext::shared_ptr<PayoffMC>& payoffMC, const Calendar& calendar);
    };

    //! nominal * payoff at the fixing date * accrual fraction
    class RateCouponMC : public ReturnCouponMC {
      public:
        RateCouponMC(const Date& paymentDate, Real nominal, const Date& startDate,
                     const Date& endDate, const Date& fixingDate,
                     const ext::shared_ptr<PayoffMC>& payoffMC, const Calendar& calendar,
                     const DayCounter& dayCounter);
        Real accrual() const override;
        Real calculate_path(const ScenarioPath& path) const override;
        void calculate_block(const ScenarioBlock& block, Real* out) const override;

      private:
        Real tau_;
    };

} // namespace QuantLib

#endif
