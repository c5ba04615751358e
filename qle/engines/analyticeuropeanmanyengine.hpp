// European options by the Black formula, with batches computed in closed form per point.
#ifndef kestrova_qle_engines_analyticeuropeanmanyengine_hpp
#define kestrova_qle_engines_analyticeuropeanmanyengine_hpp

#include <ql/pricingengines/vanilla/analyticeuropeanengine.hpp>
#include <qle/engines/portfoliocalculatemany.hpp>

namespace QuantLib {

    /*! QuantLib's analytic European engine; a batch point is priced by QuantLib's Black
        calculator on the point's continuously compounded rates ln(1 + rf), ln(1 + div):
        vega per unit of volatility, rho and dividend rho per percentage point, theta per
        day (3.4028234663852886e38 when the calculator cannot give it). Rho and dividend rho,
        of the option and of batches, are with respect to the annually compounded rates the
        option is given (its curves' Annual zero rates at maturity), as for every other
        option engine. */
    class AnalyticEuropeanManyEngine : public AnalyticEuropeanEngine,
                                       public OneAssetOptionPortfolioCalculateMany {
      public:
        explicit AnalyticEuropeanManyEngine(
            const ext::shared_ptr<GeneralizedBlackScholesProcess>& process);
        void calculate() const override;
        Real option_calculator(const ext::shared_ptr<Instrument>& instrument,
                               const Parameter& point) override;
    };

} // namespace QuantLib

#endif
