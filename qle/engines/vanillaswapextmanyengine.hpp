// The extended swap engine with batches over shifts of its discount curve.
#ifndef kestrova_qle_engines_vanillaswapextmanyengine_hpp
#define kestrova_qle_engines_vanillaswapextmanyengine_hpp

#include <qle/engines/portfoliocalculatemany.hpp>
#include <qle/engines/vanillaswapextengine.hpp>

namespace QuantLib {

    /*! A batch recomputes one figure of the swap on shifted curves, with the layout of the
        option batches: a one-dimensional request shifts every named input by its k-th value
        at point k, a two-dimensional one spans a grid of two inputs.

        Inputs: "parallel", a shift in basis points of the annually compounded zero rates of
        the engine's curve (a ZeroSpreadedTermStructure over it), applied with the operand to
        a base shift of 0 ("+" and "=" alike for a single name). Figures, each on the
        shifted curve that both discounts and forecasts: "npv" the sum of the signed leg
        values, "rho" (NPV down - NPV up) / 2 and "convexity" NPV up + NPV down - 2 NPV under a
        further shift of one basis point, as the engine computes them at the base curve. */
    class VanillaSwapExtManyEngine : public VanillaSwapExtEngine, public PortfolioCalculateMany {
      public:
        explicit VanillaSwapExtManyEngine(const ext::shared_ptr<YieldCurveExt>& curve,
                                          std::vector<PeriodInterval> intervals = {});
        Matrix calculateMany(const ext::shared_ptr<Instrument>& instrument,
                             const CalculateManyParameter& request) override;
    };

} // namespace QuantLib

#endif
