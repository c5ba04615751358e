/*
 * Builds the spread view over the underlying curve and registers with the spread quote, so a quote
 * change notifies this curve. It calls installOwnExtrapolation only after spread_ is set.
 */
#include <qle/termstructures/yield/zerospreadedtermstructureext.hpp>

namespace QuantLib {

    ZeroSpreadedTermStructureExt::ZeroSpreadedTermStructureExt(
        const Handle<YieldTermStructure>& underlying, Handle<Quote> spread,
        bool useOwnExtrapolation, Compounding comp, Frequency freq, const DayCounter& dc)
        : SpreadedZeroView(underlying, useOwnExtrapolation, comp, freq, dc),
          spread_(std::move(spread)) {
        registerWith(spread_);
        installOwnExtrapolation();
    }

} // namespace QuantLib
