// The named figures of the options in a portfolio.
#ifndef kestrova_qle_instruments_resultshelper_hpp
#define kestrova_qle_instruments_resultshelper_hpp

#include <ql/instrument.hpp>
#include <string>
#include <vector>

namespace QuantLibExt {

    class ResultsHelper {
      public:
        /*! one value per instrument of a portfolio ("portfolio type is required"
            otherwise): for options "npv", "delta", "gamma", "vega", "theta" (per day), "rho"
            or "divrho"; for structured instruments "npv" or a number among their additional
            results */
        static std::vector<QuantLib::Real>
        results(const QuantLib::ext::shared_ptr<QuantLib::Instrument>& instrument,
                const std::string& resultType);
        /*! the named figure of a single-asset option, of a structured instrument ("npv" or
            any number among its engine's additional results), or a portfolio's weighted
            sum; other instruments fail with "not support results : " and the name */
        static QuantLib::Real
        result(const QuantLib::ext::shared_ptr<QuantLib::Instrument>& instrument,
               const std::string& resultType);
    };

} // namespace QuantLibExt

#endif
