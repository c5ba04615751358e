/*
 * Builds a swap from a pay leg and a receive leg, neither of which may be null. It then fills the
 * engine's arguments: first the base class's legs in pay-then-receive order, then the two legs by
 * name, then a flag that tells which leg carries an exercise right.
 */
#include <ql/errors.hpp>
#include <qle/instruments/structuredswap.hpp>
#include <utility>

namespace QuantLib {

    StructuredSwap::StructuredSwap(ext::shared_ptr<LegInfo> payLegInfo,
                                   ext::shared_ptr<LegInfo> recLegInfo)
        : payLeg_(std::move(payLegInfo)), recLeg_(std::move(recLegInfo)) {
        QL_REQUIRE(payLeg_, "payLegInfo is null");
        QL_REQUIRE(recLeg_, "recLegInfo is null");
    }

    namespace {
        // This is true only for a StructuredLegInfo whose option is set; a plain LegInfo or a
        // VanillaLegInfo never carries a right.
        bool carriesOption(const ext::shared_ptr<LegInfo>& leg) {
            auto s = ext::dynamic_pointer_cast<StructuredLegInfo>(leg);
            return s && s->option();
        }
    } // namespace

    void StructuredSwap::setupArguments(PricingEngine::arguments* args) const {
        auto* a = dynamic_cast<StructuredSwap::arguments*>(args);
        QL_REQUIRE(a, "wrong argument type");
        StructuredInstrument::setupArguments(a);
        a->payLeg = payLeg_;
        a->recLeg = recLeg_;
        // The pay leg is checked first: when both legs carry a right, the flag is -1 and the right
        // on the receive leg is not signalled.
        a->optionFlag = carriesOption(payLeg_) ? -1 : (carriesOption(recLeg_) ? 1 : 0);
    }

    void StructuredSwap::arguments::validate() const {
        StructuredInstrument::arguments::validate();
        QL_REQUIRE(payLeg && recLeg, "legs not set");
    }

} // namespace QuantLib
