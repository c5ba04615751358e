/*
 * Supplies a price model with the rate integral over each time step. The value comes either from a
 * linked interest-rate model's simulated path or from a curve. set_model links the model and asks
 * it to keep step integrals. For each generation, set_grid fills the curve fallback values; for
 * each path, check_path points at the model's integrals. check_run and add_link validate the run
 * order and report the link.
 */
#include <sg/process/model/steprate.hpp>

#include <cmath>
#include <ql/errors.hpp>

namespace scenariogenerator {

    using QuantLib::Array;
    using QuantLib::DatedTimeGrid;
    using QuantLib::Real;
    using QuantLib::Size;

    void StepRate::set_model(const QuantLib::ext::shared_ptr<ProcessModel>& model,
                             const std::string& owner) {
        // Clearing first means a null model leaves no stale link from an earlier call.
        model_.reset();
        if (!model)
            return;
        model_ = QuantLib::ext::dynamic_pointer_cast<IR_ProcessModel>(model);
        QL_REQUIRE(model_, role_ << " of model " << owner << " must be an interest rate model, not "
                                 << model->name() << " (" << model->model_type() << ")");
        // Asks the rate model to record its step integrals, which check_path reads later.
        model_->require_step_integrals();
    }

    void StepRate::set_grid(const DatedTimeGrid& grid,
                            const QuantLib::YieldTermStructure& curve) const {
        // A grid of n+1 points has n steps; an empty grid gives zero steps instead of wrapping the
        // unsigned subtraction.
        const Size n = grid.size() > 0 ? grid.size() - 1 : 0;
        curveSteps_.assign(n, 0.0);
        // Each step's value is ln(P(t_i)/P(t_i+1)). For example, discounts of 0.99 then 0.97 give
        // ln(0.99/0.97) ≈ 0.0204.
        Real previous = grid.empty() ? 1.0 : curve.discount(grid[0], true);
        for (Size i = 0; i < n; ++i) {
            const Real next = curve.discount(grid[i + 1], true);
            curveSteps_[i] = std::log(previous / next);
            previous = next;
        }
    }

    void StepRate::check_path(Size points, const std::string& owner) const {
        // Resetting here means that without a model, operator() falls back to the curve steps.
        integrals_ = nullptr;
        if (!model_)
            return;
        const Array& integrals = model_->step_integrals();
        // The integral array must have one entry per grid point, which only holds once the model
        // has simulated this path. operator() reads integrals_[i+1] for step i.
        QL_REQUIRE(integrals.size() == points,
                   "rate model " << model_->name() << " has no path on the grid of model " << owner
                                 << "; it must be in the run before it");
        integrals_ = integrals.begin();
    }

    void StepRate::check_run(const std::vector<QuantLib::ext::shared_ptr<ProcessModel>>& models,
                             Size self, const std::string& owner) const {
        if (!model_)
            return;
        Size k = 0;
        // Linear search by pointer identity. If the model is not in the list, k ends at
        // models.size(), which is never below an in-range self, so the requirement fails.
        while (k < models.size() && models[k] != model_)
            ++k;
        QL_REQUIRE(k < self, role_ << " " << model_->name() << " of model " << owner
                                   << " must be in the run before it");
    }

    void StepRate::add_link(std::map<std::string, std::string>& links) const {
        if (model_)
            links[role_] = model_->name();
    }

} // namespace scenariogenerator
