// American and Bermudan options by Crank-Nicolson finite differences, with every figure
// of QuantLib's option results and the batch interface.
#ifndef kestrova_qle_engines_fdvanillaoptiongreeksengine_hpp
#define kestrova_qle_engines_fdvanillaoptiongreeksengine_hpp

#include <ql/instruments/vanillaoption.hpp>
#include <qle/engines/bumpedgreeks.hpp>
#include <qle/engines/portfoliocalculatemany.hpp>

namespace QuantLib {

    /*! Values by finite differences (FdVanillaExtrapolatedSolver: Crank-Nicolson on a
        log-spot grid concentrated at the strike, 200 nodes x 100 steps and 400 x 200,
        extrapolated) on the flat inputs of ProcessFactory::generalizedblackscholesprocess at
        the evaluation date (continuously compounded ln(1 + rf), ln(1 + div), times on
        Actual/365 (Fixed)); NPV, delta and gamma are the solution's, the other figures come
        from revaluations on the same grid (BumpedGreeks). Prices are within 0.05% of
        QuantLib's Leisen-Reimer tree at 2,001 steps over maturities 0.25 to 5 years,
        volatilities 10 to 40%, spots 80 to 120% of the strike, rates 0 to 5% and dividend
        yields 0 to 3%, for prices of at least 1e-6 of the strike (below that the tree's own
        error is larger), and within 0.05% of the converged solution for any price. */
    class FDVanillaOptionGreeksEngine : public VanillaOption::engine {
      public:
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
        /*! A spot ladder (one parameter, "spot", one dimension) of npv, delta, gamma or
            theta comes from one solve over a grid that covers every spot (two for theta: the
            option as it is and a day shorter), read at each spot; any other request is
            valued point by point. The ladder's grid has the nodes of each point's own grid
            around the strike and reaches further: its figures are the point-by-point ones up
            to the far boundaries' effect (below 1e-6 of the strike). */
        Matrix calculateMany(const ext::shared_ptr<Instrument>& instrument,
                             const CalculateManyParameter& request) override;
    };

} // namespace QuantLib

#endif
