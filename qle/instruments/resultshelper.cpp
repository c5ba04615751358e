/*
 * Resolves a result name to one number, with a different rule for each kind of instrument.
 * Portfolios recurse through their weighted get_results. Structured instruments look up "npv" and
 * then the Real-valued additional results of their engine. Single-asset options map a fixed set of
 * names to their Greek accessors. results applies result to each member of a portfolio, giving
 * each member's own unweighted figure.
 */
#include <ql/errors.hpp>
#include <ql/instruments/oneassetoption.hpp>
#include <qle/instruments/portfolioinstrument.hpp>
#include <qle/instruments/resultshelper.hpp>
#include <qle/instruments/structuredinstrument.hpp>
#include <sstream>

namespace QuantLibExt {

    using namespace QuantLib;

    namespace {
        // A structured instrument's figures are its engine's: "npv" and every number among
        // its additional results ("option", "payleg_npv", "recleg_npv", "accrual", ...).
        Real structuredResult(const StructuredInstrument& instrument, const std::string& name) {
            // "npv" is checked first, so it works even when the engine stores no additional result
            // under that name.
            if (name == "npv")
                return instrument.NPV();
            const auto& results = instrument.additionalResults();
            auto found = results.find(name);
            // Only entries held as Real count; an entry of any other type under the requested name
            // falls through to the failure as if it were absent.
            if (found != results.end() && found->second.type() == typeid(Real))
                return boost::any_cast<Real>(found->second);
            // The error lists "npv" and then every Real-valued key in the map's order, which tells
            // the caller which names would have worked.
            std::ostringstream available;
            available << "npv";
            for (const auto& r : results)
                if (r.second.type() == typeid(Real))
                    available << ", " << r.first;
            QL_FAIL("unknown resultType :"
                    << "\n"
                    << " available - " << available.str());
        }
    } // namespace

    std::vector<Real>
    ResultsHelper::results(const QuantLib::ext::shared_ptr<Instrument>& instrument,
                           const std::string& resultType) {
        // Multiples are not applied here: each value is the member's own figure, unlike result on
        // the portfolio, which returns the weighted sum.
        auto portfolio = QuantLib::ext::dynamic_pointer_cast<PortfolioInstrument>(instrument);
        QL_REQUIRE(portfolio, "portfolio type is required");
        std::vector<Real> values;
        for (const auto& i : portfolio->instruments())
            values.push_back(result(i, resultType));
        return values;
    }

    Real ResultsHelper::result(const QuantLib::ext::shared_ptr<Instrument>& instrument,
                               const std::string& resultType) {
        // The portfolio test comes first, so a portfolio is never handled as an option or as a
        // structured instrument; its members are resolved again by this function.
        if (auto portfolio = QuantLib::ext::dynamic_pointer_cast<PortfolioInstrument>(instrument))
            return portfolio->get_results(resultType).front();
        if (auto structured = QuantLib::ext::dynamic_pointer_cast<StructuredInstrument>(instrument))
            return structuredResult(*structured, resultType);
        auto option = QuantLib::ext::dynamic_pointer_cast<OneAssetOption>(instrument);
        QL_REQUIRE(option, "not support results : " << resultType);
        if (resultType == "npv")
            return option->NPV();
        if (resultType == "delta")
            return option->delta();
        if (resultType == "gamma")
            return option->gamma();
        if (resultType == "vega")
            return option->vega();
        // "theta" returns the per-day theta, not the annual one.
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
