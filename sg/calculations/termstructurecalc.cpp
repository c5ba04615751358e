/*
 * Fills a deterministic column from a yield curve at the grid times, as zero rates, fixed-tenor
 * forward rates or discount factors. The output-type text is parsed again on each fill call.
 * set_array stores the column as the current path, analytic_path fills a fresh array, and
 * test_calc_arr lays out the grid and returns a prefix of that path.
 */
#include <sg/calculations/termstructurecalc.hpp>

#include <algorithm>
#include <boost/algorithm/string/case_conv.hpp>
#include <ql/errors.hpp>
#include <qle/utilities/dataparsers.hpp>

namespace scenariogenerator {

    using QuantLib::Array;
    using QuantLib::DatedTimeGrid;
    using QuantLib::Size;
    using QuantLib::Time;

    YieldCurveValueCalc::YieldCurveValueCalc(
        const std::string& name, const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& ts,
        const std::string& output_type, QuantLib::Compounding compounding)
        : WrapperCalc(name), ts_(ts), output_type_(output_type), compounding_(compounding) {
        QL_REQUIRE(ts_, "yield curve is required - " << name);
    }

    void YieldCurveValueCalc::fill(const DatedTimeGrid& grid, Array& out) const {
        const std::string upper = boost::algorithm::to_upper_copy(output_type_);
        // Only as many points as both out and the grid have are written, so any extra entries in
        // out keep their previous values.
        const Size n = std::min(out.size(), grid.size());
        if (upper == "SPOT") {
            for (Size i = 0; i < n; ++i)
                out[i] = ts_->zeroRate(grid[i], compounding_, QuantLib::Annual, true).rate();
        } else if (upper.find("FORWARD") != std::string::npos) {
            // The tenor is the text after the first underscore, so "FORWARD_3M" gives "3M";
            // without an underscore the whole upper-cased text goes to the parser.
            const std::string::size_type us = upper.find('_');
            const std::string tenorText = us == std::string::npos ? upper : upper.substr(us + 1);
            const Time tenor = QuantLibExt::PeriodParser::parse_yearfrac(tenorText);
            for (Size i = 0; i < n; ++i)
                out[i] =
                    ts_->forwardRate(grid[i], grid[i] + tenor, compounding_, QuantLib::Annual, true)
                        .rate();
        } else if (upper == "DISCOUNT") {
            for (Size i = 0; i < n; ++i)
                out[i] = ts_->discount(grid[i], true);
        } else {
            QL_FAIL("unknown return type : "
                    << output_type_ << "\n"
                    << "available - spot, forward_(1Y, 3M, ... , ex - forward_3m), discount");
        }
    }

    void YieldCurveValueCalc::set_array(const DatedTimeGrid& grid) {
        ProcessValue::set_array(grid);
        fill(grid, current_path_arr_);
    }

    Array YieldCurveValueCalc::analytic_path(const DatedTimeGrid& grid) const {
        Array result(grid.size(), 0.0);
        fill(grid, result);
        return result;
    }

    Array YieldCurveValueCalc::test_calc_arr(const std::vector<Array>& inputs,
                                             const DatedTimeGrid& grid) {
        // The input's values are never read; only its length limits how many curve values come
        // back, and it must hold at least two points.
        QL_REQUIRE(inputs.size() == 1, "1 array is required");
        QL_REQUIRE(inputs[0].size() >= 2,
                   "too small array size, 2 more required" << inputs[0].size());
        set_array(grid);
        const Size n = std::min(inputs[0].size(), grid.size());
        return Array(current_path_arr_.begin(), current_path_arr_.begin() + n);
    }

} // namespace scenariogenerator
