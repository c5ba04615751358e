/*
 * Constant calculations with no sources: a single value repeated, or a fixed series laid out from
 * the first point. The current path is written at layout time and never changes afterwards. The
 * analytic path and evaluation on given inputs give the same values.
 */
#include <sg/calculations/constantcalc.hpp>

#include <algorithm>
#include <cstdio>
#include <ql/errors.hpp>
#include <utility>

namespace scenariogenerator {

    using QuantLib::Array;
    using QuantLib::DatedTimeGrid;
    using QuantLib::Real;
    using QuantLib::Size;

    namespace {
        // %f always prints six decimals.
        std::string printf_f(Real v) {
            char buffer[512];
            std::snprintf(buffer, sizeof(buffer), "%f", v);
            return buffer;
        }
    } // namespace

    ConstantValueCalc::ConstantValueCalc(const std::string& name, Real v)
        : AdditionalCalc(name), v_(v) {}

    std::string ConstantValueCalc::source_name() const { return printf_f(v_); }

    // Filled once per layout; since the value never moves, no per-simulation step rewrites it.
    void ConstantValueCalc::set_array(const DatedTimeGrid& grid) {
        current_path_arr_ = Array(grid.size(), v_);
    }

    Array ConstantValueCalc::analytic_path(const DatedTimeGrid& grid) const {
        return Array(grid.size(), v_);
    }

    Array ConstantValueCalc::test_calc_arr(const std::vector<Array>& inputs,
                                           const DatedTimeGrid& grid) {
        // The length follows the first input when it is present and non-empty, otherwise the grid;
        // the input values themselves are ignored.
        if (!inputs.empty() && !inputs[0].empty())
            return Array(inputs[0].size(), v_);
        return Array(grid.size(), v_);
    }

    ConstantArrayCalc::ConstantArrayCalc(const std::string& name, std::vector<Real> values)
        : AdditionalCalc(name), values_(std::move(values)) {
        // Required because source_name reads values_[0].
        QL_REQUIRE(!values_.empty(), "values is empty");
    }

    std::string ConstantArrayCalc::source_name() const { return printf_f(values_[0]) + ", ..."; }

    // Copies min(size, series length) values and leaves the rest 0. The series {1, 2, 3} gives 1,
    // 2, 3, 0, 0 over 5 points and 1, 2 over 2 points.
    Array ConstantArrayCalc::laid_out(Size size) const {
        Array result(size, 0.0);
        std::copy(values_.begin(), values_.begin() + std::min(size, values_.size()),
                  result.begin());
        return result;
    }

    void ConstantArrayCalc::set_array(const DatedTimeGrid& grid) {
        current_path_arr_ = laid_out(grid.size());
    }

    Array ConstantArrayCalc::analytic_path(const DatedTimeGrid& grid) const {
        return laid_out(grid.size());
    }

    Array ConstantArrayCalc::test_calc_arr(const std::vector<Array>& inputs, const DatedTimeGrid&) {
        if (!inputs.empty() && !inputs[0].empty())
            return laid_out(inputs[0].size());
        // Without usable inputs, the whole series is returned whatever the grid's length.
        return Array(values_.begin(), values_.end());
    }

} // namespace scenariogenerator
