/*
 * Base behaviour for a named simulated value. It holds a path array sized to the grid and a
 * calculated flag, and supplies defaults that either do nothing or fail. calc_arr forwards to
 * calc_addi_arr, which is empty here. The array form of test_calc_arr throws with a message that
 * names the value.
 */
#include <sg/processvalue.hpp>

#include <ql/errors.hpp>
#include <utility>

namespace scenariogenerator {

    ProcessValue::ProcessValue(std::string name) : name_(std::move(name)) {}

    // Copies each vector of doubles into an Array and forwards to the array overload, which throws
    // here.
    QuantLib::Array ProcessValue::test_calc_arr(const std::vector<std::vector<double>>& inputs,
                                                const QuantLib::DatedTimeGrid& grid) {
        std::vector<QuantLib::Array> arrays;
        arrays.reserve(inputs.size());
        for (const std::vector<double>& v : inputs)
            arrays.emplace_back(v.begin(), v.end());
        return test_calc_arr(arrays, grid);
    }

    // Only stores the flag; nothing in this class reads it.
    void ProcessValue::set_calculated_flag(bool flag) { calculated_ = flag; }

    void ProcessValue::calc_arr(const QuantLib::DatedTimeGrid& grid) { calc_addi_arr(grid); }

    const QuantLib::Array& ProcessValue::current_path_arr() const { return current_path_arr_; }

    QuantLib::Array ProcessValue::test_calc_arr(const std::vector<QuantLib::Array>&,
                                                const QuantLib::DatedTimeGrid&) {
        QL_FAIL("not support - " << name_);
    }

    void ProcessValue::set_array(const QuantLib::DatedTimeGrid& grid) {
        // Resets the path to one zero per grid point, discarding any previous values.
        current_path_arr_ = QuantLib::Array(grid.size(), 0.0);
    }

    void ProcessValue::calc_addi_arr(const QuantLib::DatedTimeGrid&) {}

} // namespace scenariogenerator
