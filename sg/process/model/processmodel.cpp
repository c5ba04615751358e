/*
 * Implements the state and default behaviour shared by simulated models. Path arrays are sized to
 * the grid, paths are summed with a count, the averages are derived from that sum, and moment
 * matching shifts a path by the analytic value minus the sampled average. It also packs and
 * unpacks the draws that draw_arrays exposes, registers the model's process with its multipath
 * location and random index, and reads the model's value from the multipath. set_array must run
 * before accumulation, and calculate_factor_aver_path_arr must run after the paths are accumulated
 * and before momentmatching.
 */
#include <sg/process/model/processmodel.hpp>

#include <algorithm>
#include <ql/errors.hpp>

namespace scenariogenerator {

    using QuantLib::Array;
    using QuantLib::DatedTimeGrid;
    using QuantLib::Real;
    using QuantLib::Size;

    ProcessModel::ProcessModel(const std::string& name, std::string model_type)
        : ProcessValue(name), model_type_(std::move(model_type)) {}

    // The path is zero-filled and then filled by analytic_value, which throws in this base class,
    // so a subclass must override it.
    Array ProcessModel::analytic_path(const DatedTimeGrid& grid) const {
        Array out(grid.size(), 0.0);
        analytic_value(out, grid, 0);
        return out;
    }

    // Every array is reset to the grid size and the count goes back to zero, so a new generation
    // does not mix with the last one. random_arr_ also gets n entries, and entry 0 is left without
    // a step draw.
    void ProcessModel::set_array(const DatedTimeGrid& grid) {
        const Size n = grid.size();
        current_path_arr_ = Array(n, 0.0);
        accumulated_path_arr_ = Array(n, 0.0);
        aver_path_arr_ = Array(n, 0.0);
        analytic_path_arr_ = Array(n, 0.0);
        random_arr_ = Array(n, 0.0);
        path_count_ = 0;
        // This runs last, after the arrays are sized, so a model without analytic_value fails
        // here.
        analytic_value(analytic_path_arr_, grid, 0);
    }

    void
    ProcessModel::set_result_array_ptr(const QuantLib::ext::shared_ptr<Array>&,
                                       const std::vector<std::pair<std::string, Size>>&) const {}

    void ProcessModel::save_calibrated_parameter(const std::string&) const {}

    void ProcessModel::analytic_value(Array&, const DatedTimeGrid&, int) const {
        QL_FAIL("not implemented - " << name_);
    }

    std::vector<std::vector<QuantLib::Real>> ProcessModel::test_generate(Size, Size, Size,
                                                                         Size) const {
        return {};
    }

    std::vector<DebugPrintInfo> ProcessModel::debug_value_print(const DatedTimeGrid& grid) const {
        std::vector<DebugPrintInfo> result;
        if (debug_print_list_.count("UNCONDITIONALEXPECTATION") != 0) {
            const Array a = analytic_path(grid);
            result.emplace_back("UNCONDITIONALEXPECTATION",
                                std::vector<QuantLib::Real>(a.begin(), a.end()));
        }
        return result;
    }

    void ProcessModel::set_model_internal_random(const DatedTimeGrid&, Size) {}

    // Each point becomes path - average + analytic. For example, 0.035 - 0.031 + 0.030 = 0.034.
    // The average must come from calculate_factor_aver_path_arr; until then it holds the zeros set
    // by set_array.
    void ProcessModel::momentmatching(Array& path) const {
        QL_REQUIRE(path.size() == aver_path_arr_.size() && path.size() == analytic_path_arr_.size(),
                   "path size(" << path.size() << ") must be same to average size("
                                << aver_path_arr_.size() << ") and analytic size("
                                << analytic_path_arr_.size() << ") - " << name_);
        for (Size i = 0; i < path.size(); ++i)
            path[i] = path[i] - aver_path_arr_[i] + analytic_path_arr_[i];
        // The matched path becomes the current one, so it is what gets accumulated and reported
        // next.
        current_path_arr_ = path;
    }

    void ProcessModel::accumulate_current_path_arr() const {
        QL_REQUIRE(accumulated_path_arr_.size() == current_path_arr_.size(),
                   "accumulated size(" << accumulated_path_arr_.size()
                                       << ") must be same to path size(" << current_path_arr_.size()
                                       << ") - " << name_);
        // The count is kept beside the sum so that the average can be taken later.
        accumulated_path_arr_ += current_path_arr_;
        ++path_count_;
    }

    void ProcessModel::calculate_factor_aver_path_arr() const {
        // without a path the reciprocal would turn every average into inf/NaN
        QL_REQUIRE(path_count_ > 0, "no accumulated path to average - " << name_);
        // The average is the sum divided by the path count. For example, four paths summing to
        // 0.12 at one point give 0.03.
        const QuantLib::Real w = 1.0 / static_cast<QuantLib::Real>(path_count_);
        aver_path_arr_ = Array(accumulated_path_arr_.size());
        for (Size i = 0; i < accumulated_path_arr_.size(); ++i)
            aver_path_arr_[i] = accumulated_path_arr_[i] * w;
    }

    // The factor index is ignored because the base keeps a single factor; models with more factors
    // override these accessors.
    const Array& ProcessModel::accumulated_path_arr(Size) const { return accumulated_path_arr_; }

    const Array& ProcessModel::aver_path_arr(Size) const { return aver_path_arr_; }

    void ProcessModel::set_aver_path_arr(Size, const Array& arr) const { aver_path_arr_ = arr; }

    Array ProcessModel::current_factor_arr() const { return current_path_arr_; }

    std::vector<Array*> ProcessModel::draw_arrays() const { return {&random_arr_}; }

    // The draw arrays are concatenated in the order draw_arrays returns them. restore_draws
    // depends on that same order.
    Array ProcessModel::current_draws() const {
        const std::vector<Array*> arrays = draw_arrays();
        Size size = 0;
        for (const Array* a : arrays)
            size += a->size();
        Array out(size);
        Real* p = out.begin();
        for (const Array* a : arrays)
            p = std::copy(a->begin(), a->end(), p);
        return out;
    }

    void ProcessModel::restore_draws(const Array& draws) const {
        const std::vector<Array*> arrays = draw_arrays();
        Size size = 0;
        for (const Array* a : arrays)
            size += a->size();
        // The exact total is required, so draws taken from a model with a different layout cannot
        // be loaded partially.
        QL_REQUIRE(draws.size() == size,
                   draws.size() << " draws given to model " << name_ << ", which keeps " << size);
        const Real* p = draws.begin();
        // Consecutive slices are copied back in the same order current_draws packed them, so
        // packing and then restoring reproduces every array.
        for (Array* a : arrays) {
            std::copy(p, p + a->size(), a->begin());
            p += a->size();
        }
    }

    void ProcessModel::evolve_all(const DatedTimeGrid&, const std::vector<double>&, Size,
                                  QuantLib::MultiPath&) const {
        QL_FAIL("not implemented");
    }

    void ProcessModel::evolve_all(const DatedTimeGrid&, const std::vector<double>&,
                                  const std::vector<double>&, const std::vector<double>&, Size,
                                  QuantLib::MultiPath&) const {
        QL_FAIL("not implemented");
    }

    void ProcessModel::evolve_all(const DatedTimeGrid&, std::vector<std::vector<double>>&, Size,
                                  QuantLib::MultiPath&) const {
        QL_FAIL("not implemented");
    }

    std::vector<Real> ProcessModel::step_volatilities(const DatedTimeGrid&) const {
        QL_FAIL("model " << name_ << " (" << model_type_ << ") has no price volatility");
    }

    void ProcessModel::process_list(
        std::vector<QuantLib::ext::shared_ptr<QuantLib::StochasticProcess>>& list,
        QuantLib::Size location, QuantLib::Size randomIndex) {
        register_process(list, location, randomIndex);
    }

    // location_ indexes this model's path in the multipath, and random_index_ gives its first
    // factor's block in the draw sequence.
    void ProcessModel::register_process(
        std::vector<QuantLib::ext::shared_ptr<QuantLib::StochasticProcess>>& list,
        QuantLib::Size location, QuantLib::Size randomIndex) {
        list.push_back(process_);
        location_ = location;
        random_index_ = randomIndex;
    }

    QuantLib::Real ProcessModel::path_value(const QuantLib::MultiPath& path,
                                            QuantLib::Size t) const {
        // The location is checked against the number of assets in the multipath, so a model
        // registered beyond it fails with both numbers.
        QL_REQUIRE(location_ < path.assetNumber(), "location(" << location_
                                                               << ") is beyond the multipath of "
                                                               << path.assetNumber() << " paths");
        return path[location_].at(t);
    }

} // namespace scenariogenerator
