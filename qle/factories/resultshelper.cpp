/*
 * Reads a named figure from priced instruments. results returns one value per member of a
 * PortfolioInstrument. result returns one value from a portfolio, via the front of get_results, or
 * from a OneAssetOption, via the matching greek.
 */
#include <ql/errors.hpp>
#include <ql/instruments/oneassetoption.hpp>
#include <qle/factories/resultshelper.hpp>
#include <qle/instruments/portfolioinstrument.hpp>

namespace QuantLibExt {

    using namespace QuantLib;

    std::vector<Real> ResultsHelper::results(const boost::shared_ptr<Instrument>& instrument,
                                             const std::string& resultType) {
        // Only portfolios are accepted here. Each member goes through result, so a nested
        // portfolio contributes the first value of its own results.
        auto portfolio = boost::dynamic_pointer_cast<PortfolioInstrument>(instrument);
        QL_REQUIRE(portfolio, "portfolio type is required");
        std::vector<Real> values;
        for (const auto& i : portfolio->instruments())
            values.push_back(result(i, resultType));
        return values;
    }

    Real ResultsHelper::result(const boost::shared_ptr<Instrument>& instrument,
                               const std::string& resultType) {
        // A portfolio gives the first of its results for that name.
        if (auto portfolio = boost::dynamic_pointer_cast<PortfolioInstrument>(instrument))
            return portfolio->get_results(resultType).front();
        auto option = boost::dynamic_pointer_cast<OneAssetOption>(instrument);
        // An instrument that is neither a portfolio nor a one-asset option fails here, naming the
        // result asked for.
        QL_REQUIRE(option, "not support results : " << resultType);
        if (resultType == "npv")
            return option->NPV();
        if (resultType == "delta")
            return option->delta();
        if (resultType == "gamma")
            return option->gamma();
        if (resultType == "vega")
            return option->vega();
        // "theta" gives theta per day, not per year.
        if (resultType == "theta")
            return option->thetaPerDay();
        if (resultType == "rho")
            return option->rho();
        if (resultType == "divrho")
            return option->dividendRho();
        QL_FAIL("unknown resultType :"
                << "\n"
                << " available - npv, delta, gamma, vega, theta, rho, divrho");
    }

} // namespace QuantLibExt
