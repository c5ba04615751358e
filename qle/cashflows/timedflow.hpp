// A cash flow reduced to curve times: a fixed amount, or an Ibor forecast from two discounts.
#ifndef kestrova_qle_cashflows_timedflow_hpp
#define kestrova_qle_cashflows_timedflow_hpp

#include <ql/types.hpp>

namespace QuantLib {

    /*! One cash flow as a discounting pricing sees it, with every date replaced by the index
        of its time in a table the pricing keeps: the payment, and for a forecast coupon the
        start and end of its fixing span. Pricings on many curves (shocked views, a
        bootstrap's solver) read the table's discounts and never a date.
    */
    struct TimedFlow {
        Size pay = 0, start = 0, end = 0;
        Real amount = 0.0; // the fixed amount; unused when forecast
        bool forecast = false;
        Time spanningTime = 0.0;
        Real gearing = 0.0, spread = 0.0, accrualPeriod = 0.0, nominal = 0.0;

        /*! The forecast amount from the discounts at start and end, as QuantLib 1.29 computes
            it for a plain Ibor coupon priced by its Black pricer: the index's forecast
            (d1/d2 - 1)/t, then rate = gearing * fixing + spread, then rate * accrual * nominal.
        */
        Real forecastAmount(DiscountFactor atStart, DiscountFactor atEnd) const {
            const Rate fixing = (atStart / atEnd - 1.0) / spanningTime;
            return (gearing * fixing + spread) * accrualPeriod * nominal;
        }
    };

} // namespace QuantLib

#endif
