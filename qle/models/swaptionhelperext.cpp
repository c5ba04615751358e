#include <qle/models/swaptionhelperext.hpp>

#include <ql/errors.hpp>
#include <ql/settings.hpp>

namespace QuantLib {

    Real SwaptionHelperExt::modelValue() const {
        // calculate(): the helper's swaption, built anew if anything it depends on moved
        const ext::shared_ptr<Swaption> swaption = this->swaption();
        QL_REQUIRE(engine_, "null pricing engine");
        auto* arguments = dynamic_cast<Swaption::arguments*>(engine_->getArguments());
        // an engine for another instrument fails there as it would in QuantLib's helper
        if (arguments == nullptr)
            return SwaptionHelper::modelValue();
        if (swaption->isExpired())
            return 0.0;
        const Date today = Settings::instance().evaluationDate();
        if (swaption != argumentsOf_ || today != argumentsDate_) {
            swaption->setupArguments(&arguments_);
            argumentsOf_ = swaption;
            argumentsDate_ = today;
        }
        // what Instrument::calculate does with the swaption's engine, its arguments copied
        engine_->reset();
        *arguments = arguments_;
        arguments->validate();
        engine_->calculate();
        const auto* results = dynamic_cast<const Instrument::results*>(engine_->getResults());
        QL_REQUIRE(results != nullptr, "wrong result type");
        QL_REQUIRE(results->value != Null<Real>(), "NPV not provided");
        return results->value;
    }

} // namespace QuantLib
