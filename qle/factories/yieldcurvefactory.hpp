// Yield curves built from plain inputs: flat, zero, discount-factor and bootstrapped curves.
#ifndef kestrova_qle_factories_yieldcurvefactory_hpp
#define kestrova_qle_factories_yieldcurvefactory_hpp

#include <ql/time/date.hpp>
#include <qle/math/interpolations/extrapolation.hpp>
#include <qle/termstructures/yield/yieldcurveext.hpp>
#include <string>
#include <vector>

namespace QuantLib {
    class MarketConvension;
}

namespace QuantLibExt {

    //! Bootstrapped curves from quotes given as texts and numbers.
    class YieldCurveFactory {
      public:
        /*! Deposit, swap and par-bond quotes bootstrapped with QuantLib's iterative bootstrap,
            returned as a zero curve on the quote tenors. \p extrapolation is fitted to the new
            curve and shared with it. Leaves QuantLib's evaluation date at \p refDate.
        */
        static QuantLib::ext::shared_ptr<QuantLib::YieldCurveExt> bootstrapping_generic(
            const QuantLib::Date& refDate, const std::vector<std::string>& tenors,
            const std::vector<std::string>& rateTypes, const std::vector<QuantLib::Rate>& quotes,
            QuantLib::Interpolator1D::Type interpolatorID,
            const QuantLib::ext::shared_ptr<QuantLib::Extrapolation>& extrapolation,
            const QuantLib::ext::shared_ptr<QuantLib::MarketConvension>& mc);

        //! the quarterly KRW cleared-swap bootstrap
        static QuantLib::ext::shared_ptr<QuantLib::YieldCurveExt>
        bootstrapping_ccp(const QuantLib::Date& refDate, const std::vector<std::string>& tenors,
                          const std::vector<std::string>& rateTypes,
                          const std::vector<QuantLib::Rate>& quotes,
                          QuantLib::Interpolator1D::Type interpolatorID,
                          const QuantLib::ext::shared_ptr<QuantLib::Extrapolation>& extrapolation,
                          const std::string& familyname, bool forSettlement);
    };

} // namespace QuantLibExt

#endif
