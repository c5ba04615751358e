// European swaptions on a two-factor affine model by integration over the first factor.
#ifndef kestrova_qle_engines_twofactorswaptionengine_hpp
#define kestrova_qle_engines_twofactorswaptionengine_hpp

#include <ql/handle.hpp>
#include <ql/instruments/swaption.hpp>
#include <ql/pricingengines/genericmodelengine.hpp>
#include <ql/termstructures/yieldtermstructure.hpp>
#include <ql/utilities/null.hpp>
#include <qle/models/twofactoraffinemodel.hpp>

namespace QuantLib {

    //! European swaption priced by a two-factor affine model.
    /*! QuantLib's G2 swaption engine for any two-factor affine model that prices a swaption
        by integrating over its first factor (TwoFactorAffineModel::swaption). The strike is
        the fixed rate net of the floating spread, converted through the legs' BPS; the legs
        are valued on the engine's own discount curve. Without a range and a number of
        intervals the integral is taken to convergence; QuantLib's fixed rule (for instance
        3 standard deviations in 20 intervals, which leaves out part of the tails) is there
        by giving both. */
    class TwoFactorSwaptionEngine
        : public GenericModelEngine<TwoFactorAffineModel, Swaption::arguments, Swaption::results> {
      public:
        TwoFactorSwaptionEngine(const ext::shared_ptr<TwoFactorAffineModel>& model,
                                Handle<YieldTermStructure> discountCurve, Real range = Null<Real>(),
                                Size intervals = Null<Size>());
        void calculate() const override;

      private:
        Handle<YieldTermStructure> discountCurve_;
        Real range_;
        Size intervals_;
    };

} // namespace QuantLib

#endif
