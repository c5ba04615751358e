/*
 * Implements the source walk shared by the one-, two- and many-source calculation bases. Each
 * public operation (flags, layout, per-simulation step, analytic path, evaluation on given inputs)
 * iterates the sources in list order, then passes their paths as a vector of pointers to the
 * arity's apply, which forwards them to calculate_path. calc_arr skips any source or calculation
 * already flagged, so set_calculated_flag(false) must be called between simulations for the next
 * one to be computed. current_paths_ is sized once in the constructor and refilled on each step.
 * find_models walks the same source lists recursively to reach the models underneath.
 */
#include <sg/calculations/additionalcalc.hpp>

#include <algorithm>
#include <boost/pointer_cast.hpp>
#include <ql/errors.hpp>
#include <sg/process/model/processmodel.hpp>
#include <utility>

namespace scenariogenerator {

    using QuantLib::Array;
    using QuantLib::DatedTimeGrid;
    using QuantLib::Size;

    namespace {

        // Calls field on each source and puts ", " between results, so names "a" and "b" give "a,
        // b" and an empty list gives an empty string.
        template <class Field>
        std::string joined(const SourcedWrapperCalc::Sources& sources, Field field) {
            std::string out;
            for (Size i = 0; i < sources.size(); ++i) {
                if (i > 0)
                    out += ", ";
                out += field(*sources[i]);
            }
            return out;
        }

    } // namespace

    AdditionalCalc::AdditionalCalc(const std::string& name) : ProcessValue(name) {}

    WrapperCalc::WrapperCalc(const std::string& name) : AdditionalCalc(name) {}

    // ------------------------------------------------------------- the source list

    SourcedWrapperCalc::SourcedWrapperCalc(const std::string& name, Sources sources)
        : WrapperCalc(name), sources_(std::move(sources)), current_paths_(sources_.size()) {
        // a null source would only surface as a crash in the middle of a generation
        for (const QuantLib::ext::shared_ptr<ProcessValue>& pv : sources_)
            QL_REQUIRE(pv, "source of calc(" << name << ") is null");
    }

    // The flag is pushed down through every source, and recursively through sourced sources, so
    // one reset on the top calculation clears a whole tree, including sources it shares with other
    // calculations.
    void SourcedWrapperCalc::set_calculated_flag(bool flag) {
        for (const QuantLib::ext::shared_ptr<ProcessValue>& pv : sources_)
            pv->set_calculated_flag(flag);
        calculated_ = flag;
    }

    // Sources are brought up to date even when this calculation is already flagged. A source is
    // computed only while its flag is false and is flagged right after, so a source shared by two
    // calculations runs once per simulation.
    void SourcedWrapperCalc::calc_arr(const DatedTimeGrid& grid) {
        for (const QuantLib::ext::shared_ptr<ProcessValue>& pv : sources_) {
            if (!pv->is_calculated()) {
                pv->calc_arr(grid);
                pv->set_calculated_flag(true);
            }
        }
        if (calculated_)
            return;
        // Reads the sources' current paths, so it must come after the loop above.
        calc_addi_arr(grid);
        calculated_ = true;
    }

    // check_inputs runs before inputs[0] is read. The result takes the shorter of the first input
    // and the grid, so a 5-point input on a 10-point grid gives 5 points.
    Array SourcedWrapperCalc::test_calc_arr(const std::vector<Array>& inputs,
                                            const DatedTimeGrid& grid) {
        check_inputs(inputs);
        std::vector<const Array*> paths;
        paths.reserve(inputs.size());
        // The pointers refer into inputs, which stays unchanged until apply returns.
        for (const Array& path : inputs)
            paths.push_back(&path);
        Array result(std::min(inputs[0].size(), grid.size()), 0.0);
        apply(paths, grid, result);
        return result;
    }

    // Each source's analytic path is kept in analytic so that the pointers handed to apply stay
    // valid. The result always spans the whole grid.
    Array SourcedWrapperCalc::analytic_path(const DatedTimeGrid& grid) const {
        Array result(grid.size(), 0.0);
        std::vector<Array> analytic;
        analytic.reserve(sources_.size());
        for (const QuantLib::ext::shared_ptr<ProcessValue>& pv : sources_)
            analytic.push_back(pv->analytic_path(grid));
        std::vector<const Array*> paths;
        paths.reserve(analytic.size());
        for (const Array& a : analytic)
            paths.push_back(&a);
        apply(paths, grid, result);
        return result;
    }

    // Each source's model type, in source order and comma-separated; source_name below does the
    // same with names.
    std::string SourcedWrapperCalc::model_type() const {
        return joined(sources_, [](const ProcessValue& pv) { return pv.model_type(); });
    }

    std::string SourcedWrapperCalc::source_name() const {
        return joined(sources_, [](const ProcessValue& pv) { return pv.name(); });
    }

    // Lays out this calculation's own path first, then each source's, so current_path_arr() is
    // sized before calc_addi_arr reads it.
    void SourcedWrapperCalc::set_array(const DatedTimeGrid& grid) {
        ProcessValue::set_array(grid);
        for (const QuantLib::ext::shared_ptr<ProcessValue>& pv : sources_)
            pv->set_array(grid);
    }

    // current_paths_ already holds one slot per source, so this only overwrites pointers and does
    // not allocate. The sources must already have been computed, which calc_arr ensures.
    void SourcedWrapperCalc::calc_addi_arr(const DatedTimeGrid& grid) {
        for (Size j = 0; j < sources_.size(); ++j)
            current_paths_[j] = &sources_[j]->current_path_arr();
        apply(current_paths_, grid, current_path_arr_);
    }

    // ---------------------------------------------------------------- one source

    UnaryWrapperCalc::UnaryWrapperCalc(const std::string& name,
                                       QuantLib::ext::shared_ptr<ProcessValue> base_pv)
        : SourcedWrapperCalc(name, {std::move(base_pv)}) {}

    void UnaryWrapperCalc::check_inputs(const std::vector<Array>& inputs) const {
        QL_REQUIRE(inputs.size() == 1, "1 array is required");
        // A path needs at least two points.
        QL_REQUIRE(inputs[0].size() >= 2,
                   "too small array size, 2 more required" << inputs[0].size());
    }

    void UnaryWrapperCalc::apply(const std::vector<const Array*>& paths, const DatedTimeGrid& grid,
                                 Array& out) const {
        calculate_path(*paths[0], grid, out);
    }

    // --------------------------------------------------------------- two sources

    BinaryWrapperCalc::BinaryWrapperCalc(const std::string& name,
                                         QuantLib::ext::shared_ptr<ProcessValue> base_pv1,
                                         QuantLib::ext::shared_ptr<ProcessValue> base_pv2)
        : SourcedWrapperCalc(name, {std::move(base_pv1), std::move(base_pv2)}) {}

    void BinaryWrapperCalc::check_inputs(const std::vector<Array>& inputs) const {
        QL_REQUIRE(inputs.size() == 2, "2 array is required");
        QL_REQUIRE(inputs[0].size() >= 2,
                   "too small array size, 2 more required" << inputs[0].size());
        // Only the lengths of the two inputs are compared; the second must equal the first.
        QL_REQUIRE(inputs[0].size() == inputs[1].size(), "each array size must be same");
    }

    void BinaryWrapperCalc::apply(const std::vector<const Array*>& paths, const DatedTimeGrid& grid,
                                  Array& out) const {
        calculate_path(*paths[0], *paths[1], grid, out);
    }

    // ---------------------------------------------------------- list of sources

    MultaryWrapperCalc::MultaryWrapperCalc(const std::string& name, Sources pv_list)
        : SourcedWrapperCalc(name, std::move(pv_list)) {
        // Rejected here because check_inputs and calculate_path implementations index the first
        // path.
        QL_REQUIRE(!sources_.empty(), "processvalue list is empty");
    }

    void MultaryWrapperCalc::check_inputs(const std::vector<Array>& inputs) const {
        QL_REQUIRE(!inputs.empty(), "array demension is empty");
        for (const Array& path : inputs) {
            QL_REQUIRE(path.size() >= 2, "too small array size : " << path.size());
            // Every input must have the first input's length and at least two points.
            QL_REQUIRE(path.size() == inputs[0].size(), "all array size must be same");
        }
    }

    void MultaryWrapperCalc::apply(const std::vector<const Array*>& paths,
                                   const DatedTimeGrid& grid, Array& out) const {
        calculate_path(paths, grid, out);
    }

    // The base version fails at call time with the calculation's name; a many-source calculation
    // has to override it to produce a path.
    void MultaryWrapperCalc::calculate_path(const std::vector<const Array*>&, const DatedTimeGrid&,
                                            Array&) const {
        QL_FAIL("multarywrapper is not implemented - " << name_);
    }

    // ------------------------------------------------------------- model walk

    namespace utils {

        namespace {

            // Depth-first in source order. The model test comes first, so a value that is a model
            // is never descended into, and any other value, such as a constant, adds nothing.
            void collect(const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                         std::vector<QuantLib::ext::shared_ptr<ProcessModel>>& out) {
                if (QuantLib::ext::shared_ptr<ProcessModel> model =
                        QuantLib::ext::dynamic_pointer_cast<ProcessModel>(pv)) {
                    out.push_back(model);
                } else if (QuantLib::ext::shared_ptr<SourcedWrapperCalc> calc =
                               QuantLib::ext::dynamic_pointer_cast<SourcedWrapperCalc>(pv)) {
                    for (const QuantLib::ext::shared_ptr<ProcessValue>& source : calc->sources())
                        collect(source, out);
                }
            }

        } // namespace

        std::vector<QuantLib::ext::shared_ptr<ProcessModel>>
        find_models(const QuantLib::ext::shared_ptr<ProcessValue>& pv) {
            std::vector<QuantLib::ext::shared_ptr<ProcessModel>> out;
            collect(pv, out);
            return out;
        }

    } // namespace utils

} // namespace scenariogenerator
