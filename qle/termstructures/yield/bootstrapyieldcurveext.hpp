// Yield curves bootstrapped from deposit and swap quotes under a market convention.
#ifndef kestrova_qle_termstructures_yield_bootstrapyieldcurveext_hpp
#define kestrova_qle_termstructures_yield_bootstrapyieldcurveext_hpp

#include <qle/termstructures/yield/marketcurverate.hpp>
#include <qle/termstructures/yield/yieldcurveext.hpp>
#include <string>
#include <vector>

namespace QuantLib {

    /*! A description of a curve by par swap quotes per tenor. It cannot be built into a curve
        (swap quotes are turned into zero rates by the bootstrap routes instead); it keeps the
        quotes and their instrument types.
    */
    class BootstrapYieldCurveExt : public YieldCurveExt {
      public:
        BootstrapYieldCurveExt(const Date& refDate, const std::vector<Period>& tenors,
                               const std::vector<Rate>& quotes,
                               const std::vector<MarketCurveRate::Type>& rateTypes,
                               Interpolator1D::Type interpolator, Extrapolator1D::Type extrapolator,
                               const std::string& family);
    };

    /*! The curve of the quarterly KRW cleared-swap bootstrap: continuously compounded zero
        rates on the given node dates, rolled from a base date (the settlement date when the
        curve is built for settlement) that is also its reference date.
    */
    class BootstrapYieldCurveCCPExt : public YieldCurveExt {
      public:
        BootstrapYieldCurveCCPExt(const Date& baseDate, const std::vector<Period>& tenors,
                                  const std::vector<Date>& dates,
                                  const std::vector<Rate>& zeroRates,
                                  const std::vector<MarketCurveRate::Type>& rateTypes,
                                  Interpolator1D::Type interpolator,
                                  Extrapolator1D::Type extrapolator, const std::string& family);
    };

} // namespace QuantLib

#endif
