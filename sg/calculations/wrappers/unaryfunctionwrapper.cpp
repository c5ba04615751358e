/*
 * Maps every value of a source path through the natural logarithm or the exponential. The
 * constructor chooses the function once from its name, ignoring case, and keeps it as an
 * implementation object. calculate_path hands each call to that object. Neither function reads the
 * time grid, and any other name throws at construction.
 */
#include <sg/calculations/wrappers/unaryfunctionwrapper.hpp>

#include <boost/algorithm/string/case_conv.hpp>
#include <cmath>
#include <ql/errors.hpp>
#include <ql/shared_ptr.hpp>

namespace scenariogenerator {

    UnaryFunctionWrapperCalc::UnaryFunctionWrapperCalc(
        const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
        const std::string& func_type)
        : UnaryWrapperCalc(name, pv), func_type_(func_type) {
        // Upper-casing only the copy used for the match lets "Log", "LOG" and "log" all work,
        // while func_type_ keeps the caller's spelling.
        const std::string upper = boost::algorithm::to_upper_copy(func_type);
        if (upper == "LOG")
            impl_ = QuantLib::ext::make_shared<LogUnaryFunctionImpl>();
        else if (upper == "EXP")
            impl_ = QuantLib::ext::make_shared<ExpUnaryFunctionImpl>();
        else
            QL_FAIL("unknown unary function type : " << func_type << "\n"
                                                     << "available - log, exp");
    }

    void UnaryFunctionWrapperCalc::calculate_path(const QuantLib::Array& source,
                                                  const QuantLib::DatedTimeGrid& grid,
                                                  QuantLib::Array& out) const {
        impl_->impl_calc(source, grid, out);
    }

    void LogUnaryFunctionImpl::impl_calc(const QuantLib::Array& source,
                                         const QuantLib::DatedTimeGrid&,
                                         QuantLib::Array& out) const {
        // The loop runs over out's size, so source must hold at least that many values. std::log
        // gives -inf at zero and NaN for negative inputs, and the loop does not check for either.
        for (QuantLib::Size i = 0; i < out.size(); ++i)
            out[i] = std::log(source[i]);
    }

    void ExpUnaryFunctionImpl::impl_calc(const QuantLib::Array& source,
                                         const QuantLib::DatedTimeGrid&,
                                         QuantLib::Array& out) const {
        // std::exp overflows to +inf for large inputs, for example exp(1000).
        for (QuantLib::Size i = 0; i < out.size(); ++i)
            out[i] = std::exp(source[i]);
    }

} // namespace scenariogenerator
