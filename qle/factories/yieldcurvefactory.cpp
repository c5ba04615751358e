/*
 * Bootstraps yield curves from quotes given as three parallel lists: tenor texts, rate-type texts
 * and numbers. Both entry points use one helper to check the lists and zip them into
 * MarketCurveRate records. They pass those records and the extrapolation's type to a YieldCurveExt
 * bootstrap, then attach the extrapolation object itself to the curve. They differ only in the
 * bootstrap called: one takes a market convention, the other a family name and a settlement flag.
 */
#include <qle/factories/yieldcurvefactory.hpp>

#include <ql/errors.hpp>
#include <qle/marketconvension.hpp>

using namespace QuantLib;

namespace QuantLibExt {

    namespace {

        // Builds one record per index from the i-th tenor, quote and parsed rate type, in input
        // order. For example, tenors {"1Y","2Y"} with quotes {0.03,0.032} give two records. All
        // three lists must be the same length, and empty lists yield no records. The extrapolation
        // is checked here so that both callers can dereference it afterwards.
        std::vector<MarketCurveRate> marketCurveRates(const std::vector<std::string>& tenors,
                                                      const std::vector<std::string>& rateTypes,
                                                      const std::vector<Rate>& quotes,
                                                      const ext::shared_ptr<Extrapolation>& e) {
            QL_REQUIRE(tenors.size() == rateTypes.size(),
                       "tenors num is not equal to rateTypes num");
            QL_REQUIRE(rateTypes.size() == quotes.size(),
                       "rateTypes num is not equal to quotes num");
            QL_REQUIRE(e, "extrapolation is null");
            std::vector<MarketCurveRate> rates;
            rates.reserve(tenors.size());
            for (Size i = 0; i < tenors.size(); ++i)
                rates.emplace_back(tenors[i], quotes[i], MarketCurveRate::parse(rateTypes[i]));
            return rates;
        }

    } // namespace

    ext::shared_ptr<YieldCurveExt> YieldCurveFactory::bootstrapping_generic(
        const Date& refDate, const std::vector<std::string>& tenors,
        const std::vector<std::string>& rateTypes, const std::vector<Rate>& quotes,
        Interpolator1D::Type interpolatorID, const ext::shared_ptr<Extrapolation>& extrapolation,
        const ext::shared_ptr<MarketConvension>& mc) {
        std::vector<MarketCurveRate> rates =
            marketCurveRates(tenors, rateTypes, quotes, extrapolation);
        // The bootstrap is told only the extrapolation's type; the caller's extrapolation object
        // is attached to the finished curve afterwards.
        ext::shared_ptr<YieldCurveExt> curve =
            YieldCurveExt::bootstrapping(refDate, rates, interpolatorID, extrapolation->type(), mc);
        curve->set_extrapolation(extrapolation);
        return curve;
    }

    ext::shared_ptr<YieldCurveExt> YieldCurveFactory::bootstrapping_ccp(
        const Date& refDate, const std::vector<std::string>& tenors,
        const std::vector<std::string>& rateTypes, const std::vector<Rate>& quotes,
        Interpolator1D::Type interpolatorID, const ext::shared_ptr<Extrapolation>& extrapolation,
        const std::string& familyname, bool forSettlement) {
        std::vector<MarketCurveRate> rates =
            marketCurveRates(tenors, rateTypes, quotes, extrapolation);
        // Same steps as bootstrapping_generic, with the family name and settlement flag given to
        // the bootstrap in place of a market convention.
        ext::shared_ptr<YieldCurveExt> curve = YieldCurveExt::bootstrapping_ccp(
            refDate, rates, interpolatorID, extrapolation->type(), familyname, forSettlement);
        curve->set_extrapolation(extrapolation);
        return curve;
    }

} // namespace QuantLibExt
