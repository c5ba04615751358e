// Builders of extended vanilla swaps from a market convention or from explicit terms.
#ifndef kestrova_qle_factories_makevanillaswapext_hpp
#define kestrova_qle_factories_makevanillaswapext_hpp

#include <qle/instruments/vanillaswapext.hpp>
#include <string>

namespace QuantLib {

    class IborIndexExt;

    /*! A swap of a market family from the settlement date over the maturity tenor with
        quarterly periods: "IRSKRW_KRCCP" (the cleared KRW swap: coupons on the KRX calendar
        adjusted with the index's convention, fixed leg Actual/365 (Fixed)) or "DEFAULT" (both
        legs on one KRX schedule with the index's day counter).
    */
    ext::shared_ptr<VanillaSwapExt> MakeVanillaSwapExt(VanillaSwap::Type type, Real nominal,
                                                       const Date& settlementDate,
                                                       const Period& maturityTenor, Rate fixedRate,
                                                       const ext::shared_ptr<IborIndexExt>& index,
                                                       Spread spread,
                                                       const std::string& familyName);

} // namespace QuantLib

#endif
