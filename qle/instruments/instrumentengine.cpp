#include <qle/instruments/instrumentengine.hpp>

namespace QuantLib {

    namespace {

        // A derived class may name the protected member; the pointer to it then reads the
        // member of any instrument. Never instantiated.
        struct EngineMember : Instrument {
            static ext::shared_ptr<PricingEngine> Instrument::*pointer() {
                return &EngineMember::engine_;
            }
        };

    } // namespace

    ext::shared_ptr<PricingEngine> pricingEngineOf(const Instrument& instrument) {
        return instrument.*EngineMember::pointer();
    }

} // namespace QuantLib
