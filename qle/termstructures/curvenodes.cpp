/*
 * Finds the node view of a yield curve: null unless the curve derives from CurveNodes and has set
 * its node pointers.
 */
#include <ql/termstructures/yieldtermstructure.hpp>
#include <qle/termstructures/curvenodes.hpp>

namespace QuantLib {

    const CurveNodes* curveNodes(const YieldTermStructure& curve) {
        const auto* nodes = dynamic_cast<const CurveNodes*>(&curve);
        return nodes && nodes->hasNodes() ? nodes : nullptr;
    }

} // namespace QuantLib
