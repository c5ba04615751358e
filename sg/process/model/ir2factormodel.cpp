/*
 * Extends the rate model with two state factors, x and y, each kept as a per-grid-point array
 * beside the model's own path. set_array sizes every array to the grid. evolve_all fills x, y and
 * the model path for one scenario from two random streams. accumulate_current_path_arr then adds
 * that scenario into running sums, and calculate_factor_aver_path_arr divides the sums by
 * path_count_, so accumulation must run once per path before averaging. In the accessors, factor 1
 * selects x, factor 2 selects y, and any other index goes to the base path.
 */
#include <sg/process/model/ir2factormodel.hpp>

#include <algorithm>
#include <ql/errors.hpp>
#include <qle/processes/gridprocess.hpp>

namespace scenariogenerator {

    using QuantLib::Array;
    using QuantLib::DatedTimeGrid;
    using QuantLib::Size;

    IR_2FactorModel::IR_2FactorModel(const std::string& name, const std::string& model_type)
        : IR_ProcessModel(name, model_type) {}

    void IR_2FactorModel::set_array(const DatedTimeGrid& grid) {
        IR_ProcessModel::set_array(grid);
        // Every factor array starts as grid.size() zeros. This way the sums begin at zero, and
        // evolve_all can write indices 0 to grid.size()-1 without resizing.
        const Array zeros(grid.size(), 0.0);
        x_path_arr_ = y_path_arr_ = zeros;
        x_accumulated_path_arr_ = y_accumulated_path_arr_ = zeros;
        x_aver_path_arr_ = y_aver_path_arr_ = zeros;
        random_arr2_ = zeros;
    }

    void IR_2FactorModel::accumulate_current_path_arr() const {
        // The base path is accumulated first, then x and y are added elementwise. This needs the
        // arrays to have the sizes set by set_array.
        ProcessModel::accumulate_current_path_arr();
        x_accumulated_path_arr_ += x_path_arr_;
        y_accumulated_path_arr_ += y_path_arr_;
    }

    void IR_2FactorModel::calculate_factor_aver_path_arr() const {
        ProcessModel::calculate_factor_aver_path_arr();
        // path_count_ is the number of scenarios summed. With 4 paths, each sum is multiplied by
        // 0.25.
        const QuantLib::Real inv = 1.0 / path_count_;
        x_aver_path_arr_ = x_accumulated_path_arr_ * inv;
        y_aver_path_arr_ = y_accumulated_path_arr_ * inv;
    }

    const Array& IR_2FactorModel::accumulated_path_arr(Size factor) const {
        // Indices 1 and 2 pick x and y. Index 0 or anything above 2 is left to ProcessModel to
        // interpret.
        if (factor == 1)
            return x_accumulated_path_arr_;
        if (factor == 2)
            return y_accumulated_path_arr_;
        return ProcessModel::accumulated_path_arr(factor);
    }

    const Array& IR_2FactorModel::aver_path_arr(Size factor) const {
        if (factor == 1)
            return x_aver_path_arr_;
        if (factor == 2)
            return y_aver_path_arr_;
        return ProcessModel::aver_path_arr(factor);
    }

    void IR_2FactorModel::set_aver_path_arr(Size factor, const Array& arr) const {
        // Uses the same index rule as aver_path_arr: 1 overwrites the x average, 2 the y average,
        // and any other index goes to the base.
        if (factor == 1)
            x_aver_path_arr_ = arr;
        else if (factor == 2)
            y_aver_path_arr_ = arr;
        else
            ProcessModel::set_aver_path_arr(factor, arr);
    }

    std::vector<Array*> IR_2FactorModel::draw_arrays() const {
        // The draw list is the first and second random streams, plus the step integrals when
        // integrals_ is set. Unlike IR_ProcessModel::draw_arrays, it does not start from the base
        // list.
        std::vector<Array*> arrays = {&random_arr_, &random_arr2_};
        if (integrals_)
            arrays.push_back(&step_integral_arr_);
        return arrays;
    }

    Array IR_2FactorModel::current_factor_arr() const {
        const Size n = current_path_arr_.size();
        // Concatenates three blocks of n entries each, where n is the current path size: [0,n) is
        // the model path, [n,2n) is x and [2n,3n) is y. A 5-point path gives 15 entries, with y
        // starting at index 10.
        Array out(3 * n);
        std::copy(current_path_arr_.begin(), current_path_arr_.end(), out.begin());
        std::copy(x_path_arr_.begin(), x_path_arr_.end(), out.begin() + n);
        std::copy(y_path_arr_.begin(), y_path_arr_.end(), out.begin() + 2 * n);
        return out;
    }

    QuantLib::Real IR_2FactorModel::value(const Array&, Size, QuantLib::Time) const {
        // Always throws UnsupportedRateOperation through not_supported. A concrete model must
        // override value before evolve_all can produce a path.
        not_supported("value");
    }

    void IR_2FactorModel::evolve_all(const DatedTimeGrid& grid, const std::vector<double>& rnd,
                                     Size, QuantLib::MultiPath& multipath) const {
        const QuantLib::ext::shared_ptr<QuantLib::StochasticProcessExt> process =
            QuantLib::ext::dynamic_pointer_cast<QuantLib::StochasticProcessExt>(process_);
        // evolve_all needs a StochasticProcessExt, because it calls that process's evolve with a
        // step index.
        QL_REQUIRE(process, "two-factor model " << name_ << " has no two-factor process");
        // A grid of n+1 points has n steps.
        const Size n = grid.size() - 1;
        QuantLib::Path& path = multipath[location_];
        Array state = process->initialValues();
        Array dw(2);
        // Point 0 holds the process's initial state, and its path value is taken at time 0.0.
        path[0] = current_path_arr_[0] = value(state, 0, 0.0);
        x_path_arr_[0] = state[0];
        y_path_arr_[0] = state[1];
        for (Size i = 0; i < n; ++i) {
            // Random numbers are laid out in blocks of n per stream. Stream random_index_ drives x
            // and the next stream drives y. With n = 10 and random_index_ = 2, step 3 reads
            // rnd[23] and rnd[33].
            dw[0] = rnd[random_index_ * n + i];
            dw[1] = rnd[(random_index_ + 1) * n + i];
            random_arr_[i + 1] = dw[0];
            random_arr2_[i + 1] = dw[1];
            // Each step evolves from grid[i] over dt(i). The index i+1 passed to evolve is the
            // index of the point being reached.
            state = process->evolve(grid[i], state, grid.dt(i), dw, i + 1);
            x_path_arr_[i + 1] = state[0];
            y_path_arr_[i + 1] = state[1];
            // The value at i+1 uses the time of the next point, grid[i] + dt(i). It is written
            // both to the shared multipath slot location_ and to current_path_arr_.
            path[i + 1] = current_path_arr_[i + 1] = value(state, i + 1, grid[i] + grid.dt(i));
        }
    }

    std::vector<DebugPrintInfo> IR_2FactorModel::debug_value_print_termstructure(
        const DatedTimeGrid& grid, const QuantLib::PrecalculatedCurve& curve) const {
        std::vector<DebugPrintInfo> out;
        // These names are the keys looked up in debug_print_list_. Only listed series are emitted,
        // always in this order.
        static const std::string names[3] = {"FittingSpot", "FittingForward", "FittingDiscount"};
        append_fitting_series(grid, curve, names, out);
        return out;
    }

} // namespace scenariogenerator
