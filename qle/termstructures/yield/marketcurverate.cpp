/*
 * Maps a case-insensitive instrument name to a MarketCurveRate::Type and throws on any other text.
 */
#include <boost/algorithm/string/case_conv.hpp>
#include <ql/errors.hpp>
#include <qle/termstructures/yield/marketcurverate.hpp>

namespace QuantLib {

    MarketCurveRate::Type MarketCurveRate::parse(const std::string& text) {
        // Upper-casing first lets "swap", "Swap" and "SWAP" all match.
        const std::string upper = boost::to_upper_copy(text);
        if (upper == "CASH")
            return Cash;
        if (upper == "SWAP")
            return Swap;
        if (upper == "BOND")
            return Bond;
        QL_FAIL("unknown type : " << text);
    }

} // namespace QuantLib
