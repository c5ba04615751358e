// American and Bermudan options by Crank-Nicolson finite differences, with every figure
// of QuantLib's option results and the batch interface.
#ifndef kestrova_qle_engines_fdvanillaoptiongreeksengine_hpp
#define kestrova_qle_engines_fdvanillaoptiongreeksengine_hpp

#include <ql/instruments/vanillaoption.hpp>
#include <qle/engines/bumpedgreeks.hpp>
#include <qle/engines/portfoliocalculatemany.hpp>

namespace QuantLib {

    /*! Values with QuantLib's FdBlackScholesVanillaEngine (Crank-Nicolson after two
        implicit damping steps, timeSteps x gridPoints) on the process of
        ProcessFactory::generalizedblackscholesprocess at the evaluation date; NPV, delta
        and gamma are the finite-difference solution's, the other figures come from
        revaluations (BumpedGreeks). */
    class FDVanillaOptionGreeksEngine : public VanillaOption::engine {
      public:
        static constexpr Size timeSteps = 200;
        static constexpr Size gridPoints = 200;
        static constexpr Size dampingSteps = 2;

        FDVanillaOptionGreeksEngine(Real x0, Real rf, Real div, Real vol);
        void calculate() const override;

        /*! the figures of the option on the inputs, at the given exercise ("unknown
            exercise type" unless American or Bermudan) */
        static BumpedGreeks greeks(const ext::shared_ptr<StrikedTypePayoff>& payoff,
                                   const ext::shared_ptr<Exercise>& exercise,
                                   const GbmConstInputs& inputs);

      protected:
        GbmConstInputs inputs_;
    };

    //! The finite-difference engine with batches: each point revalues a clone of the option.
    class FDVanillaOptionGreeksManyEngine : public FDVanillaOptionGreeksEngine,
                                            public OneAssetOptionPortfolioCalculateMany {
      public:
        FDVanillaOptionGreeksManyEngine(Real x0, Real rf, Real div, Real vol);
        Real option_calculator(const ext::shared_ptr<Instrument>& instrument,
                               const Parameter& point) override;
    };

} // namespace QuantLib

#endif
