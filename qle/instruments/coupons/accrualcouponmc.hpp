// Coupons over an accrual period, over sub-coupons, and called or compounded at a fixing.
#ifndef kestrova_qle_instruments_coupons_accrualcouponmc_hpp
#define kestrova_qle_instruments_coupons_accrualcouponmc_hpp

#include <ql/utilities/null.hpp>
#include <qle/instruments/coupons/couponmc.hpp>

namespace QuantLib {

    /*! nominal * the payoff's mean over the grid points of the accrual period. In progress,
        the rate accrued so far and the simulated mean are weighted by the days elapsed and
        the days remaining. */
    class ReturnAccrualCouponMC : public CouponMC {
      public:
        ReturnAccrualCouponMC(const Date& paymentDate, Real nominal,
                              const ext::shared_ptr<PayoffMC>& payoffMC,
                              const Date& accrualStartDate, const Date& accrualEndDate,
                              const Calendar& calendar, const DayCounter& dayCounter,
                              Real accruedRate = Null<Real>());
        //! the given accrued rate, or the mean of the payoff's fixings on the business days
        //! of the calendar elapsed in the period
        Real accrual() const override;
        Real calculate_path(const ScenarioPath& path) const override;
        void calculate_block(const ScenarioBlock& block, Real* out) const override;
        void setLocation(const LocationHelper& helper) const override;
        std::vector<std::string> index_names() const override { return payoff_->index_names(); }
        std::vector<std::string> model_names() const override { return payoff_->model_names(); }

      protected:
        Real tau() const { return tau_; }

      private:
        Real historicalMean() const;
        ext::shared_ptr<PayoffMC> payoff_;
        Calendar calendar_;
        Real accruedRate_;
        bool inProgress_, accruedRateGiven_;
        mutable Real tau_ = 0.0;
        mutable Size startPos_ = 0, endPos_ = 0;
        Real elapsedWeight_ = 0.0;
    };

    //! the return-accrual amount times the accrual fraction
    class RateAccrualCouponMC : public ReturnAccrualCouponMC {
      public:
        using ReturnAccrualCouponMC::ReturnAccrualCouponMC;
        Real calculate_path(const ScenarioPath& path) const override {
            return ReturnAccrualCouponMC::calculate_path(path) * tau();
        }
        void calculate_block(const ScenarioBlock& block, Real* out) const override {
            ReturnAccrualCouponMC::calculate_block(block, out);
            for (Size b = 0; b < block.size(); ++b)
                out[b] *= tau();
        }
    };

    //! the sum of sub-coupons paid together: the money accrued by the past ones and the
    //! amounts of the future ones
    class AccumulateCouponMC : public CouponMC {
      public:
        AccumulateCouponMC(const Date& paymentDate,
                           const std::vector<ext::shared_ptr<CouponMC>>& coupons);
        Real accrual() const override;
        Real calculate_path(const ScenarioPath& path) const override;
        void calculate_block(const ScenarioBlock& block, Real* out) const override;
        void setLocation(const LocationHelper& helper) const override;
        std::vector<std::string> index_names() const override;
        std::vector<std::string> model_names() const override;
        Real pastTotal() const { return pastTotal_; }

      private:
        std::vector<ext::shared_ptr<CouponMC>> coupons_, future_;
        mutable std::vector<Real> pastAccruals_;
        mutable Real pastTotal_ = 0.0;
    };

    //! the sub-coupon, with the condition that calls the product at the fixing date
    class AutoCallableCouponMC : public CouponMC {
      public:
        AutoCallableCouponMC(const Date& fixingDate, const ext::shared_ptr<ConditionMC>& condition,
                             const ext::shared_ptr<CouponMC>& coupon);
        const Date& fixingDate() const { return fixingDate_; }
        bool isAutoCalled(const ScenarioPath& path) const;
        Real calculate_path(const ScenarioPath& path) const override;
        void calculate_block(const ScenarioBlock& block, Real* out) const override {
            coupon_->calculate_block(block, out);
        }
        void setLocation(const LocationHelper& helper) const override;
        std::vector<std::string> index_names() const override;
        std::vector<std::string> model_names() const override;

      private:
        Date fixingDate_;
        ext::shared_ptr<ConditionMC> condition_;
        ext::shared_ptr<CouponMC> coupon_;
        mutable LinearInterpolationHelper fixingHelper_;
    };

    //! payoff at the fixing date * the sub-coupon's amount * the compounding fraction
    class CompoundCouponMC : public CouponMC {
      public:
        CompoundCouponMC(const Date& paymentDate, const Date& fixingDate,
                         const ext::shared_ptr<PayoffMC>& payoffMC,
                         const ext::shared_ptr<CouponMC>& coupon);
        Real accrual() const override;
        Real calculate_path(const ScenarioPath& path) const override;
        void calculate_block(const ScenarioBlock& block, Real* out) const override;
        void setLocation(const LocationHelper& helper) const override;
        std::vector<std::string> index_names() const override;
        std::vector<std::string> model_names() const override;

      private:
        Date fixingDate_;
        ext::shared_ptr<PayoffMC> payoff_;
        ext::shared_ptr<CouponMC> coupon_;
        Real tau_;
        mutable LinearInterpolationHelper fixingHelper_;
    };

} // namespace QuantLib

#endif
