#include <sg/calculations/wrappers/binaryfunctionwrapper.hpp>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/make_shared.hpp>
#include <ql/errors.hpp>

namespace scenariogenerator {

    BinaryFunctionWrapperCalc::BinaryFunctionWrapperCalc(const std::string& name,
                                                         const boost::shared_ptr<ProcessValue>& pv1,
                                                         const boost::shared_ptr<ProcessValue>& pv2,
                                                         const std::string& func_type)
        : BinaryWrapperCalc(name, pv1, pv2), func_type_(func_type) {
        const std::string upper = boost::algorithm::to_upper_copy(func_type);
        if (upper == "MIN")
            impl_ = boost::make_shared<MinBinaryFunctionImpl>();
        else if (upper == "MAX")
            impl_ = boost::make_shared<MaxBinaryFunctionImpl>();
        else
            QL_FAIL("unknown unary function type : " << func_type << "\n"
                                                     << "available - min, max");
    }

    void BinaryFunctionWrapperCalc::calculate_path(const QuantLib::Array& source1,
                                                   const QuantLib::Array& source2,
                                                   const QuantLib::DatedTimeGrid& grid,
                                                   QuantLib::Array& out) const {
        impl_->impl_calc(source1, source2, grid, out);
    }

    void MinBinaryFunctionImpl::impl_calc(const QuantLib::Array& source1,
                                          const QuantLib::Array& source2,
                                          const QuantLib::DatedTimeGrid&,
                                          QuantLib::Array& out) const {
        for (QuantLib::Size i = 0; i < out.size(); ++i)
            out[i] = source2[i] < source1[i] ? source2[i] : source1[i];
    }

    void MaxBinaryFunctionImpl::impl_calc(const QuantLib::Array& source1,
                                          const QuantLib::Array& source2,
                                          const QuantLib::DatedTimeGrid&,
                                          QuantLib::Array& out) const {
        for (QuantLib::Size i = 0; i < out.size(); ++i)
            out[i] = source1[i] < source2[i] ? source2[i] : source1[i];
    }

} // namespace scenariogenerator
