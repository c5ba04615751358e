// QuantLib's Instrument keeps its pricing engine to itself; batches and what-if pricing
// need to know which engine an instrument was given.
#ifndef kestrova_qle_instruments_instrumentengine_hpp
#define kestrova_qle_instruments_instrumentengine_hpp

#include <ql/instrument.hpp>

namespace QuantLib {

    //! the engine last set on the instrument; null when it has none
    ext::shared_ptr<PricingEngine> pricingEngineOf(const Instrument& instrument);

} // namespace QuantLib

#endif
