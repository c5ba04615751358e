/*
 * Prices a physically settled swaption through the model's first-factor integral, after valuing
 * the underlying swap on the engine's discount curve so that its floating spread can be folded
 * into the strike.
 */
#include <cmath>
#include <ql/pricingengines/swap/discountingswapengine.hpp>
#include <qle/engines/twofactorswaptionengine.hpp>
#include <utility>

namespace QuantLib {

    TwoFactorSwaptionEngine::TwoFactorSwaptionEngine(
        const ext::shared_ptr<TwoFactorAffineModel>& model,
        Handle<YieldTermStructure> discountCurve, Real range, Size intervals)
        : GenericModelEngine<TwoFactorAffineModel, Swaption::arguments, Swaption::results>(model),
          discountCurve_(std::move(discountCurve)), range_(range), intervals_(intervals) {
        registerWith(discountCurve_);
    }

    void TwoFactorSwaptionEngine::calculate() const {
        QL_REQUIRE(arguments_.settlementType == Settlement::Physical,
                   "cash-settled swaptions not priced with G2 engine");
        // a copy, so that the caller's swap keeps its own engine
        VanillaSwap swap = *arguments_.swap;
        swap.setPricingEngine(
            ext::shared_ptr<PricingEngine>(new DiscountingSwapEngine(discountCurve_, false)));
        // The spread is rescaled by the ratio of the legs' BPS magnitudes and then taken off the
        // fixed rate: a 5% fixed rate, a 10bp spread and equal BPS give a 4.9% strike.
        Spread correction = swap.spread() * std::fabs(swap.floatingLegBPS() / swap.fixedLegBPS());
        Rate fixedRate = swap.fixedRate() - correction;
        results_.value = model_->swaption(arguments_, fixedRate, range_, intervals_);
    }

} // namespace QuantLib
