// QuantLib's swaption calibration helper, priced from arguments set up once per swaption.
#ifndef kestrova_qle_models_swaptionhelperext_hpp
#define kestrova_qle_models_swaptionhelperext_hpp

#include <ql/instruments/swaption.hpp>
#include <ql/models/shortrate/calibrationhelpers/swaptionhelper.hpp>

namespace QuantLib {

    /*! The same helper as QuantLib's SwaptionHelper, with the same prices to the bit. A fit
        prices every helper at each trial of the model's parameters; QuantLib's helper sets up
        the swaption's arguments again each time (every floating coupon's fixing date rolled
        on the index calendar), which with high-resolution dates costs more than the model's
        price itself. The arguments depend on the swaption, the curves and the evaluation
        date, not on the model: they are set up once for each swaption the helper builds (it
        builds a new one whenever its quotes, curves or index change) and evaluation date,
        and handed to the engine at each price. */
    class SwaptionHelperExt : public SwaptionHelper {
      public:
        using SwaptionHelper::SwaptionHelper;
        Real modelValue() const override;

      private:
        mutable Swaption::arguments arguments_;
        mutable ext::shared_ptr<Swaption> argumentsOf_; // held: its address is never reused
        mutable Date argumentsDate_;
    };

} // namespace QuantLib

#endif
