/*
 * Builds a run's deflator from the step integrals an interest rate model records during
 * simulation. Construction requires the source to be an IR_ProcessModel and has it record those
 * integrals. calculate_path ignores the rate path itself and turns the accumulated integrals into
 * exp(-sum). The analytic path uses the discount factors of the model's own curve.
 */
#include <sg/calculations/deflatorcalc.hpp>

#include <cmath>
#include <ql/errors.hpp>
#include <ql/shared_ptr.hpp>

namespace scenariogenerator {

    using QuantLib::Array;
    using QuantLib::Real;
    using QuantLib::Size;

    namespace {
        // Runs inside the base constructor's argument, so a non-rate source fails before anything
        // is built, and the model is asked to record integrals before any simulation.
        QuantLib::ext::shared_ptr<IR_ProcessModel>
        integrating_model(const std::string& name,
                          const QuantLib::ext::shared_ptr<ProcessValue>& pv) {
            const auto m = QuantLib::ext::dynamic_pointer_cast<IR_ProcessModel>(pv);
            QL_REQUIRE(m, "deflator " << name << " needs an interest rate model, not "
                                      << (pv ? pv->name() : std::string("none")));
            m->require_step_integrals();
            return m;
        }
    } // namespace

    // rateModel_ is cast again; integrating_model has already proved the cast succeeds.
    DeflatorCalc::DeflatorCalc(const std::string& name,
                               const QuantLib::ext::shared_ptr<ProcessValue>& rateModel)
        : UnaryWrapperCalc(name, integrating_model(name, rateModel)),
          rateModel_(QuantLib::ext::dynamic_pointer_cast<IR_ProcessModel>(rateModel)) {}

    Array DeflatorCalc::test_calc_arr(const std::vector<Array>&, const QuantLib::DatedTimeGrid&) {
        QL_FAIL("deflator " << name_ << " reads the integrals model " << rateModel_->name()
                            << " simulates in a run; it has no value on a given path");
    }

    Array DeflatorCalc::analytic_path(const QuantLib::DatedTimeGrid& grid) const {
        const auto curve = rateModel_->model_yieldcurve();
        Array out(grid.size());
        for (Size i = 0; i < grid.size(); ++i)
            out[i] = curve->discount(grid[i], true);
        return out;
    }

    void DeflatorCalc::calculate_path(const Array&, const QuantLib::DatedTimeGrid&,
                                      Array& out) const {
        // integrals[0] is never read; entry i is added to reach point i. For entries {_, 0.01,
        // 0.02}, out is 1, exp(-0.01), exp(-0.03).
        const Array& integrals = rateModel_->step_integrals();
        // The model must hold at least as many integrals as the output has points.
        QL_REQUIRE(integrals.size() >= out.size(),
                   "model " << rateModel_->name() << " holds " << integrals.size()
                            << " step integrals; deflator " << name_ << " needs " << out.size());
        if (out.empty())
            return;
        out[0] = 1.0;
        Real integral = 0.0;
        for (Size i = 1; i < out.size(); ++i) {
            integral += integrals[i];
            out[i] = std::exp(-integral);
        }
    }

    std::map<std::string, std::string> DeflatorCalc::linkedModels() const {
        return {{"rateModel", rateModel_->name()}};
    }

} // namespace scenariogenerator
