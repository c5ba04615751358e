// The extended swap engine: NPV, legs, par rate and curve sensitivities from times read once.
#ifndef kestrova_qle_engines_vanillaswapextengine_hpp
#define kestrova_qle_engines_vanillaswapextengine_hpp

#include <ql/time/daycounter.hpp>
#include <ql/timeseries.hpp>
#include <qle/cashflows/timedflow.hpp>
#include <qle/instruments/vanillaswapext.hpp>
#include <qle/termstructures/yield/yieldcurvebuilder.hpp>
#include <qle/time/periodinterval.hpp>
#include <string>
#include <vector>

namespace QuantLib {

    /*! Prices a VanillaSwapExt on a private copy of a curve description: the base value, rho
        and convexity from the zero rates moved by one basis point up and down, and the same per
        key-rate interval. Floating coupons forecast on the curve that discounts: the index's
        forwarding handle follows every shocked pricing and is left on the base curve.
    */
    class VanillaSwapExtEngine : public VanillaSwapExt::engine {
      public:
        explicit VanillaSwapExtEngine(const ext::shared_ptr<YieldCurveExt>& curve,
                                      std::vector<PeriodInterval> intervals = {});

        void calculate() const override;
        /*! Rolls the curve to \p d and fixes the swap's floating coupons before \p d at the
            rate of the current coupon; setback_parameter undoes both.
        */
        void set_parameter(const Date& d) override;
        void setback_parameter(const Date& d) override;

        const ext::shared_ptr<YieldCurveBuilder>& builder() const { return builder_; }
        const std::vector<PeriodInterval>& intervals() const { return intervals_; }

      private:
        /* A leg's cash flows reduced to what a shocked curve changes: amounts fixed at the
           base pricing, or forecast from the discounts at two dates; every date is an index
           into times_. A leg holding other kinds of cash flows has no plan. */
        typedef TimedFlow Flow;
        struct LegPlan {
            bool valid = false;
            std::vector<Flow> flows;
        };
        void buildPlans(const YieldTermStructure& base) const;

        // signed leg values on curve, the forwarding handle relinked to it
        std::vector<Real> legNpvs(const ext::shared_ptr<YieldTermStructure>& curve,
                                  const std::string& label) const;

        ext::shared_ptr<YieldCurveExt> curve_;
        std::vector<PeriodInterval> intervals_;
        ext::shared_ptr<YieldCurveBuilder> builder_;
        // the index history that set_parameter overwrote
        std::string fixedIndexName_;
        TimeSeries<Real> savedHistory_;
        bool historySaved_ = false;
        // per calculate(): the leg plans, and the curve times of the dates they use
        mutable std::vector<LegPlan> plans_;
        mutable std::vector<Date> dates_;
        mutable std::vector<Time> times_;
        mutable Date referenceDate_;
        mutable DayCounter dayCounter_;
    };

} // namespace QuantLib

#endif
