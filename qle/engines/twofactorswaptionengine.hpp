// European swaptions on a two-factor affine model by integration over the first factor.
#ifndef kestrova_qle_engines_twofactorswaptionengine_hpp
#define kestrova_qle_engines_twofactorswaptionengine_hpp

#include <ql/handle.hpp>
#include <ql/instruments/swaption.hpp>
#include <ql/pricingengines/genericmodelengine.hpp>
#include <ql/termstructures/yieldtermstructure.hpp>
#include <qle/models/twofactoraffinemodel.hpp>

namespace QuantLib {

    //! European swaption priced by a two-factor affine model.
    /*! QuantLib's G2 swaption engine for any two-factor affine model that prices a swaption
        by integrating over its first factor (TwoFactorAffineModel::swaption). The strike is
        the fixed rate net of the floating spread, converted through the legs' BPS; the legs
        are valued on the engine's own discount curve. */
    class TwoFactorSwaptionEngine
        : public GenericModelEngine<TwoFactorAffineModel, Swaption::arguments, Swaption::results> {
      public:
        TwoFactorSwaptionEngine(const ext::shared_ptr<TwoFactorAffineModel>& model,
                                Handle<YieldTermStructure> discountCurve, Real range,
                                Size intervals);
        void calculate() const override;

      private:
        Handle<YieldTermStructure> discountCurve_;
        Real range_;
        Size intervals_;
    };

} // namespace QuantLib

#endif
