// Deposit and par-swap rate helpers priced from curve times read once per bootstrap.
#ifndef kestrova_qle_termstructures_yield_timedratehelpers_hpp
#define kestrova_qle_termstructures_yield_timedratehelpers_hpp

#include <ql/indexes/iborindex.hpp>
#include <ql/termstructures/yield/ratehelpers.hpp>
#include <qle/cashflows/timedflow.hpp>
#include <vector>

namespace QuantLib {

    namespace detail {

        /*! The dates a helper's pricing reads, as times on the curve it was last handed, and
            that curve's discounts at them. A helper makes its plan when it is handed a curve
            (once per bootstrap) and its solver evaluations then read times only.
        */
        class CurveTimes {
          public:
            //! whether the plan was made for \p curve as it stands on \p evaluationDate
            bool madeFor(const YieldTermStructure* curve, const Date& evaluationDate) const;
            void reset(const YieldTermStructure* curve, const Date& evaluationDate);
            //! forgets the plan: the next curve handed over is read again
            void clear();
            //! the index of the time of \p d in the table
            Size at(const Date& d);
            //! the curve's discount factor at every time of the table
            const std::vector<DiscountFactor>& discounts(const YieldTermStructure& curve) const;

          private:
            const YieldTermStructure* curve_ = nullptr;
            Date referenceDate_, evaluationDate_;
            std::vector<Date> dates_;
            std::vector<Time> times_;
            mutable std::vector<DiscountFactor> discounts_;
        };

    } // namespace detail

    /*! QuantLib's deposit helper, built on an explicit index, whose implied quote (the index's
        forecast fixing) is computed from the discounts at the fixing's start and end times
        read once per curve. The quote equals QuantLib's to the last bit; a fixing date before
        the evaluation date is left to QuantLib's own pricing.
    */
    class TimedDepositRateHelper : public DepositRateHelper {
      public:
        TimedDepositRateHelper(const Handle<Quote>& rate, const ext::shared_ptr<IborIndex>& index);

        Real impliedQuote() const override;
        void setTermStructure(YieldTermStructure* t) override;
        //! a quote, fixing or evaluation date changed: the plan is made again
        void update() override;
        //! whether the current curve is read on times
        bool onTimes() const { return planned_; }

      private:
        ext::shared_ptr<IborIndex> index_;
        detail::CurveTimes times_;
        bool planned_ = false;
        Size start_ = 0, end_ = 0;
        Time span_ = 0.0;
    };

    /*! QuantLib's par-swap helper whose implied quote is computed from its swap's cash flows
        reduced to curve times once per curve: fixed amounts, and plain Ibor coupons (QuantLib's
        Black pricer without timing adjustment, as the helper's swap carries them) forecast
        from two discounts, summed leg by leg in the discounting swap engine's order. The quote
        equals QuantLib's to the last bit. A swap discounted on another curve, or holding any
        other kind of cash flow, or a coupon fixing on a date whose fixing history holds (or
        must hold), is left to QuantLib's own pricing.
    */
    class TimedSwapRateHelper : public SwapRateHelper {
      public:
        TimedSwapRateHelper(const Handle<Quote>& rate, const Period& tenor, Calendar calendar,
                            Frequency fixedFrequency, BusinessDayConvention fixedConvention,
                            DayCounter fixedDayCount, const ext::shared_ptr<IborIndex>& iborIndex,
                            Handle<Quote> spread = {}, const Period& fwdStart = 0 * Days,
                            Handle<YieldTermStructure> discountingCurve = {},
                            Natural settlementDays = Null<Natural>(),
                            Pillar::Choice pillar = Pillar::LastRelevantDate,
                            Date customPillarDate = Date(), bool endOfMonth = false,
                            const boost::optional<bool>& useIndexedCoupons = boost::none);

        Real impliedQuote() const override;
        void setTermStructure(YieldTermStructure* t) override;
        //! a quote, fixing or evaluation date changed: the plan is made again
        void update() override;
        //! whether the current curve is read on times
        bool onTimes() const { return planned_; }

      private:
        struct TimedLeg {
            Real sign = 1.0; // -1 for the leg paid
            std::vector<TimedFlow> flows;
            std::vector<bool> coupon; // whether the flow counts in the leg's BPS
        };
        bool plan(const YieldTermStructure& t);
        // the leg's signed value and BPS, as the discounting swap engine reports them
        void figures(const TimedLeg& leg, const std::vector<DiscountFactor>& d, Real& npv,
                     Real& bps) const;

        detail::CurveTimes times_;
        bool planned_ = false;
        TimedLeg legs_[2];
        Size npvTime_ = 0;
    };

} // namespace QuantLib

#endif
