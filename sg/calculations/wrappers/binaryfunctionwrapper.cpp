/*
 * Applies a function chosen by name to two source paths by reusing the multi-source function
 * implementations. The constructor resolves the name once into impl_, and each evaluation hands
 * both paths over as a two-element source list.
 */
#include <sg/calculations/wrappers/binaryfunctionwrapper.hpp>

#include <vector>

namespace scenariogenerator {

    // "unary" in the message for names it does not know, as this calculation always said
    BinaryFunctionWrapperCalc::BinaryFunctionWrapperCalc(
        const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv1,
        const QuantLib::ext::shared_ptr<ProcessValue>& pv2, const std::string& func_type)
        : BinaryWrapperCalc(name, pv1, pv2), func_type_(func_type),
          impl_(MultaryFunctionWrapperCalc::pick_function(func_type, "unary")) {}

    void BinaryFunctionWrapperCalc::calculate_path(const QuantLib::Array& source1,
                                                   const QuantLib::Array& source2,
                                                   const QuantLib::DatedTimeGrid& grid,
                                                   QuantLib::Array& out) const {
        // The order source1, source2 sets the argument order the shared function sees.
        impl_->impl_calc({&source1, &source2}, grid, out);
    }

} // namespace scenariogenerator
