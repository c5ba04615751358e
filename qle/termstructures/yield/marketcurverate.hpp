// A market quote of a curve instrument: type, tenor and rate.
#ifndef kestrova_qle_termstructures_yield_marketcurverate_hpp
#define kestrova_qle_termstructures_yield_marketcurverate_hpp

#include <ql/types.hpp>
#include <string>
#include <vector>

namespace QuantLib {

    //! One market quote a curve is bootstrapped from: a tenor, a decimal rate and its kind.
    class MarketCurveRate {
      public:
        enum Type { Cash = 0, Swap = 1, Bond = 2 };

        MarketCurveRate() : rate(0.0), rateType(Cash) {}
        MarketCurveRate(std::string tenor, Rate rate, Type rateType)
            : tenor(std::move(tenor)), rate(rate), rateType(rateType) {}

        //! "cash", "swap" or "bond", in any case
        static Type parse(const std::string& text);

        std::string tenor;
        Rate rate;
        Type rateType;
    };

} // namespace QuantLib

#endif
