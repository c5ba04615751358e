#include <sg/calculations/additionalcalc.hpp>

#include <algorithm>
#include <ql/errors.hpp>
#include <utility>

namespace scenariogenerator {

    namespace {

        // A null source would only surface as a crash in the middle of a generation.
        void require_source(const boost::shared_ptr<ProcessValue>& pv, const std::string& name) {
            QL_REQUIRE(pv, "source of calc(" << name << ") is null");
        }

        void evaluate_source(ProcessValue& pv, const QuantLib::DatedTimeGrid& grid) {
            if (!pv.is_calculated()) {
                pv.calc_arr(grid);
                pv.set_calculated_flag(true);
            }
        }

        QuantLib::Size result_size(QuantLib::Size input_size, const QuantLib::DatedTimeGrid& grid) {
            return std::min(input_size, grid.size());
        }

        std::string joined(const std::vector<boost::shared_ptr<ProcessValue>>& list,
                           std::string (*field)(const ProcessValue&)) {
            std::string out;
            for (QuantLib::Size i = 0; i < list.size(); ++i) {
                if (i > 0)
                    out += ", ";
                out += field(*list[i]);
            }
            return out;
        }

        std::string model_type_of(const ProcessValue& pv) { return pv.model_type(); }
        std::string name_of(const ProcessValue& pv) { return pv.name(); }

    } // namespace

    AdditionalCalc::AdditionalCalc(const std::string& name) : ProcessValue(name) {}

    WrapperCalc::WrapperCalc(const std::string& name) : AdditionalCalc(name) {}

    // ---------------------------------------------------------------- one source

    UnaryWrapperCalc::UnaryWrapperCalc(const std::string& name,
                                       boost::shared_ptr<ProcessValue> base_pv)
        : WrapperCalc(name), base_pv_(std::move(base_pv)) {
        require_source(base_pv_, name);
    }

    void UnaryWrapperCalc::set_calculated_flag(bool flag) {
        base_pv_->set_calculated_flag(flag);
        calculated_ = flag;
    }

    void UnaryWrapperCalc::calc_arr(const QuantLib::DatedTimeGrid& grid) {
        evaluate_source(*base_pv_, grid);
        if (calculated_)
            return;
        calc_addi_arr(grid);
        calculated_ = true;
    }

    QuantLib::Array UnaryWrapperCalc::test_calc_arr(const std::vector<QuantLib::Array>& inputs,
                                                    const QuantLib::DatedTimeGrid& grid) {
        QL_REQUIRE(inputs.size() == 1, "1 array is required");
        const QuantLib::Array& path = inputs[0];
        QL_REQUIRE(path.size() >= 2, "too small array size, 2 more required" << path.size());
        QuantLib::Array result(result_size(path.size(), grid), 0.0);
        calculate_path(path, grid, result);
        return result;
    }

    QuantLib::Array UnaryWrapperCalc::analytic_path(const QuantLib::DatedTimeGrid& grid) const {
        QuantLib::Array result(grid.size(), 0.0);
        calculate_path(base_pv_->analytic_path(grid), grid, result);
        return result;
    }

    std::string UnaryWrapperCalc::model_type() const { return base_pv_->model_type(); }

    std::string UnaryWrapperCalc::source_name() const { return base_pv_->name(); }

    void UnaryWrapperCalc::set_array(const QuantLib::DatedTimeGrid& grid) {
        ProcessValue::set_array(grid);
        base_pv_->set_array(grid);
    }

    void UnaryWrapperCalc::calc_addi_arr(const QuantLib::DatedTimeGrid& grid) {
        calculate_path(base_pv_->current_path_arr(), grid, current_path_arr_);
    }

    // --------------------------------------------------------------- two sources

    BinaryWrapperCalc::BinaryWrapperCalc(const std::string& name,
                                         boost::shared_ptr<ProcessValue> base_pv1,
                                         boost::shared_ptr<ProcessValue> base_pv2)
        : WrapperCalc(name), base_pv1_(std::move(base_pv1)), base_pv2_(std::move(base_pv2)) {
        require_source(base_pv1_, name);
        require_source(base_pv2_, name);
    }

    void BinaryWrapperCalc::set_calculated_flag(bool flag) {
        base_pv1_->set_calculated_flag(flag);
        base_pv2_->set_calculated_flag(flag);
        calculated_ = flag;
    }

    void BinaryWrapperCalc::calc_arr(const QuantLib::DatedTimeGrid& grid) {
        evaluate_source(*base_pv1_, grid);
        evaluate_source(*base_pv2_, grid);
        if (calculated_)
            return;
        calc_addi_arr(grid);
        calculated_ = true;
    }

    QuantLib::Array BinaryWrapperCalc::test_calc_arr(const std::vector<QuantLib::Array>& inputs,
                                                     const QuantLib::DatedTimeGrid& grid) {
        QL_REQUIRE(inputs.size() == 2, "2 array is required");
        QL_REQUIRE(inputs[0].size() >= 2,
                   "too small array size, 2 more required" << inputs[0].size());
        QL_REQUIRE(inputs[0].size() == inputs[1].size(), "each array size must be same");
        QuantLib::Array result(result_size(inputs[0].size(), grid), 0.0);
        calculate_path(inputs[0], inputs[1], grid, result);
        return result;
    }

    QuantLib::Array BinaryWrapperCalc::analytic_path(const QuantLib::DatedTimeGrid& grid) const {
        QuantLib::Array result(grid.size(), 0.0);
        const QuantLib::Array first = base_pv1_->analytic_path(grid);
        const QuantLib::Array second = base_pv2_->analytic_path(grid);
        calculate_path(first, second, grid, result);
        return result;
    }

    std::string BinaryWrapperCalc::model_type() const {
        return base_pv1_->model_type() + ", " + base_pv2_->model_type();
    }

    std::string BinaryWrapperCalc::source_name() const {
        return base_pv1_->name() + ", " + base_pv2_->name();
    }

    void BinaryWrapperCalc::set_array(const QuantLib::DatedTimeGrid& grid) {
        ProcessValue::set_array(grid);
        base_pv1_->set_array(grid);
        base_pv2_->set_array(grid);
    }

    void BinaryWrapperCalc::calc_addi_arr(const QuantLib::DatedTimeGrid& grid) {
        calculate_path(base_pv1_->current_path_arr(), base_pv2_->current_path_arr(), grid,
                       current_path_arr_);
    }

    // ---------------------------------------------------------- list of sources

    MultaryWrapperCalc::MultaryWrapperCalc(const std::string& name,
                                           std::vector<boost::shared_ptr<ProcessValue>> pv_list)
        : WrapperCalc(name), pv_list_(std::move(pv_list)) {
        QL_REQUIRE(!pv_list_.empty(), "processvalue list is empty");
        for (const boost::shared_ptr<ProcessValue>& pv : pv_list_)
            require_source(pv, name);
    }

    void MultaryWrapperCalc::set_calculated_flag(bool flag) {
        for (const boost::shared_ptr<ProcessValue>& pv : pv_list_)
            pv->set_calculated_flag(flag);
        calculated_ = flag;
    }

    void MultaryWrapperCalc::calc_arr(const QuantLib::DatedTimeGrid& grid) {
        for (const boost::shared_ptr<ProcessValue>& pv : pv_list_)
            evaluate_source(*pv, grid);
        if (calculated_)
            return;
        calc_addi_arr(grid);
        calculated_ = true;
    }

    QuantLib::Array MultaryWrapperCalc::test_calc_arr(const std::vector<QuantLib::Array>& inputs,
                                                      const QuantLib::DatedTimeGrid& grid) {
        QL_REQUIRE(!inputs.empty(), "array demension is empty");
        std::vector<const QuantLib::Array*> paths;
        paths.reserve(inputs.size());
        for (const QuantLib::Array& path : inputs) {
            QL_REQUIRE(path.size() >= 2, "too small array size : " << path.size());
            QL_REQUIRE(path.size() == inputs[0].size(), "all array size must be same");
            paths.push_back(&path);
        }
        QuantLib::Array result(result_size(inputs[0].size(), grid), 0.0);
        calculate_path(paths, grid, result);
        return result;
    }

    QuantLib::Array MultaryWrapperCalc::analytic_path(const QuantLib::DatedTimeGrid& grid) const {
        QuantLib::Array result(grid.size(), 0.0);
        std::vector<QuantLib::Array> analytic;
        analytic.reserve(pv_list_.size());
        for (const boost::shared_ptr<ProcessValue>& pv : pv_list_)
            analytic.push_back(pv->analytic_path(grid));
        std::vector<const QuantLib::Array*> paths;
        paths.reserve(analytic.size());
        for (const QuantLib::Array& a : analytic)
            paths.push_back(&a);
        calculate_path(paths, grid, result);
        return result;
    }

    std::string MultaryWrapperCalc::model_type() const { return joined(pv_list_, model_type_of); }

    std::string MultaryWrapperCalc::source_name() const { return joined(pv_list_, name_of); }

    void MultaryWrapperCalc::set_array(const QuantLib::DatedTimeGrid& grid) {
        ProcessValue::set_array(grid);
        for (const boost::shared_ptr<ProcessValue>& pv : pv_list_)
            pv->set_array(grid);
    }

    void MultaryWrapperCalc::calc_addi_arr(const QuantLib::DatedTimeGrid& grid) {
        std::vector<const QuantLib::Array*> paths;
        paths.reserve(pv_list_.size());
        for (const boost::shared_ptr<ProcessValue>& pv : pv_list_)
            paths.push_back(&pv->current_path_arr());
        calculate_path(paths, grid, current_path_arr_);
    }

    void MultaryWrapperCalc::calculate_path(const std::vector<const QuantLib::Array*>&,
                                            const QuantLib::DatedTimeGrid&,
                                            QuantLib::Array&) const {
        QL_FAIL("multarywrapper is not implemented - " << name_);
    }

} // namespace scenariogenerator
