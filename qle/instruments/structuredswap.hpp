// A swap of two legs of Monte Carlo coupons with an optional right to terminate.
#ifndef kestrova_qle_instruments_structuredswap_hpp
#define kestrova_qle_instruments_structuredswap_hpp

#include <ql/math/matrix.hpp>
#include <qle/instruments/coupons/couponmc.hpp>
#include <qle/instruments/structuredinstrument.hpp>

namespace QuantLib {

    class StructuredSwap : public StructuredInstrument {
      public:
        class arguments;
        class engine;
        StructuredSwap(ext::shared_ptr<LegInfo> payLegInfo, ext::shared_ptr<LegInfo> recLegInfo);
        //! pay leg, then receive leg
        std::vector<ext::shared_ptr<LegInfo>> legs() const override { return {payLeg_, recLeg_}; }
        void setupArguments(PricingEngine::arguments* args) const override;
        const ext::shared_ptr<LegInfo>& payLeg() const { return payLeg_; }
        const ext::shared_ptr<LegInfo>& recLeg() const { return recLeg_; }

      private:
        ext::shared_ptr<LegInfo> payLeg_, recLeg_;
    };

    class StructuredSwap::arguments : public StructuredInstrument::arguments {
      public:
        ext::shared_ptr<LegInfo> payLeg, recLeg;
        //! -1: the pay leg carries the exercise right, 1: the receive leg, 0: none
        int optionFlag = 0;
        void validate() const override;
    };

    class StructuredSwap::engine
        : public GenericEngine<StructuredSwap::arguments, StructuredSwap::results> {};

} // namespace QuantLib

#endif
