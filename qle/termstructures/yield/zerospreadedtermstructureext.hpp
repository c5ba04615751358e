// A curve shifted by a constant zero spread.
#ifndef kestrova_qle_termstructures_yield_zerospreadedtermstructureext_hpp
#define kestrova_qle_termstructures_yield_zerospreadedtermstructureext_hpp

#include <ql/quote.hpp>
#include <qle/termstructures/yield/spreadedzeroview.hpp>

namespace QuantLib {

    //! A view of a curve whose zero rates carry one constant spread.
    class ZeroSpreadedTermStructureExt : public SpreadedZeroView {
      public:
        ZeroSpreadedTermStructureExt(const Handle<YieldTermStructure>& underlying,
                                     Handle<Quote> spread, bool useOwnExtrapolation,
                                     Compounding comp = Compounded, Frequency freq = Annual,
                                     const DayCounter& dc = DayCounter());

        Time maxTime() const override { return underlying_->maxTime(); }
        const Handle<Quote>& spreadQuote() const { return spread_; }

      protected:
        Spread spread(Time) const override { return spread_->value(); }

      private:
        Handle<Quote> spread_;
    };

} // namespace QuantLib

#endif
