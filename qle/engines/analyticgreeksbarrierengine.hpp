// Barrier options by QuantLib's analytic formulas, with every figure of QuantLib's option
// results and the batch interface.
#ifndef kestrova_qle_engines_analyticgreeksbarrierengine_hpp
#define kestrova_qle_engines_analyticgreeksbarrierengine_hpp

#include <ql/instruments/barrieroption.hpp>
#include <qle/engines/bumpedgreeks.hpp>
#include <qle/engines/portfoliocalculatemany.hpp>

namespace QuantLib {

    /*! Values with QuantLib's AnalyticBarrierEngine on the process of
        ProcessFactory::generalizedblackscholesprocess at the evaluation date; every
        sensitivity comes from revaluations (BumpedGreeks). */
    class AnalyticGreeksBarrierEngine : public BarrierOption::engine {
      public:
        AnalyticGreeksBarrierEngine(Real x0, Real rf, Real div, Real vol);
        void calculate() const override;

        //! the figures of the barrier option on the inputs, at the given exercise
        static BumpedGreeks greeks(Barrier::Type barrierType, Real barrier, Real rebate,
                                   const ext::shared_ptr<StrikedTypePayoff>& payoff,
                                   const ext::shared_ptr<Exercise>& exercise,
                                   const GbmConstInputs& inputs);

      protected:
        GbmConstInputs inputs_;
    };

    //! The barrier engine with batches: each point revalues a clone of the option.
    class AnalyticGreeksBarrierManyEngine : public AnalyticGreeksBarrierEngine,
                                            public OneAssetOptionPortfolioCalculateMany {
      public:
        AnalyticGreeksBarrierManyEngine(Real x0, Real rf, Real div, Real vol);
        Real option_calculator(const ext::shared_ptr<Instrument>& instrument,
                               const Parameter& point) override;
    };

} // namespace QuantLib

#endif
