/*
 * Turns a source path into per-step returns, cumulative returns or differences by handing it to
 * one strategy object picked from the return-type text. The constructor calls initialize once, so
 * an unknown type fails when the calculation is built, and calculate_path only forwards to the
 * stored strategy. Each strategy fills out up to its own length and reads the source at the same
 * indices, so the source must be at least as long as out; an empty out is left as it is.
 */
#include <sg/calculations/returnwrappercalc.hpp>

#include <boost/algorithm/string/case_conv.hpp>
#include <cmath>
#include <ql/errors.hpp>
#include <ql/shared_ptr.hpp>

namespace scenariogenerator {

    using QuantLib::Array;
    using QuantLib::DatedTimeGrid;
    using QuantLib::Size;

    ReturnWrapperCalc::ReturnWrapperCalc(const std::string& name,
                                         const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                                         const std::string& return_type)
        : UnaryWrapperCalc(name, pv), return_type_(return_type) {
        initialize();
    }

    void ReturnWrapperCalc::initialize() {
        // Matching ignores case and takes singular or plural, so "LogReturns" becomes "LOGRETURNS"
        // and picks the log-return strategy; "diff" has no plural.
        const std::string upper = boost::algorithm::to_upper_copy(return_type_);
        if (upper == "RETURN" || upper == "RETURNS")
            impl_ = QuantLib::ext::make_shared<ReturnImpl>();
        else if (upper == "LOGRETURN" || upper == "LOGRETURNS")
            impl_ = QuantLib::ext::make_shared<LogReturnImpl>();
        else if (upper == "CUMRETURN" || upper == "CUMRETURNS")
            impl_ = QuantLib::ext::make_shared<CumReturnImpl>();
        else if (upper == "CUMLOGRETURN" || upper == "CUMLOGRETURNS")
            impl_ = QuantLib::ext::make_shared<CumLogReturnImpl>();
        else if (upper == "DIFF")
            impl_ = QuantLib::ext::make_shared<DifferenceReturnImpl>();
        else
            QL_FAIL("unknown return type : "
                    << return_type_ << "\n"
                    << "available - return, logreturn, cumreturn, cumlogreturn, diff");
    }

    void ReturnWrapperCalc::calculate_path(const Array& source, const DatedTimeGrid& grid,
                                           Array& out) const {
        impl_->impl_calc(source, grid, out);
    }

    void ReturnImpl::impl_calc(const Array& x, const DatedTimeGrid&, Array& out) const {
        if (out.empty())
            return;
        out[0] = 1.0;
        for (Size i = 1; i < out.size(); ++i)
            out[i] = x[i] / x[i - 1] - 1.0;
    }

    void LogReturnImpl::impl_calc(const Array& x, const DatedTimeGrid&, Array& out) const {
        if (out.empty())
            return;
        out[0] = 1.0;
        for (Size i = 1; i < out.size(); ++i)
            out[i] = std::log(x[i] / x[i - 1]);
    }

    void CumReturnImpl::impl_calc(const Array& x, const DatedTimeGrid&, Array& out) const {
        if (out.empty())
            return;
        out[0] = 1.0;
        // Each point is measured against the start, not the previous point: x = 100, 110, 99 gives
        // 1, 0.1, -0.01.
        for (Size i = 1; i < out.size(); ++i)
            out[i] = x[i] / x[0] - 1.0;
    }

    void CumLogReturnImpl::impl_calc(const Array& x, const DatedTimeGrid&, Array& out) const {
        if (out.empty())
            return;
        out[0] = 1.0;
        // Log of the ratio to the start, which equals the sum of the per-step log returns up to i.
        for (Size i = 1; i < out.size(); ++i)
            out[i] = std::log(x[i] / x[0]);
    }

    void DifferenceReturnImpl::impl_calc(const Array& x, const DatedTimeGrid&, Array& out) const {
        if (out.empty())
            return;
        out[0] = 0.0;
        // Example: x = 100, 110, 99 gives 0, 10, -11.
        for (Size i = 1; i < out.size(); ++i)
            out[i] = x[i] - x[i - 1];
    }

} // namespace scenariogenerator
