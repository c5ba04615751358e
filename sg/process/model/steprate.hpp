// Where a price takes the rate of one currency over a step from: a simulated rate or a curve.
#ifndef kestrova_sg_process_model_steprate_hpp
#define kestrova_sg_process_model_steprate_hpp

#include <map>
#include <ql/shared_ptr.hpp>
#include <ql/termstructures/yieldtermstructure.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/process/model/irmodel.hpp>
#include <string>
#include <vector>

namespace scenariogenerator {

    /*! Where a price takes the rate of one currency over a step from: the integral a rate
        model of the same run simulates with its path, or without a model the curve's own
        ln(P(t_i) / P(t_(i+1))). */
    class StepRate {
      public:
        explicit StepRate(std::string role) : role_(std::move(role)) {}
        /*! the price `owner` drifts on the model's simulated rate from now on (null: on the
            curve); the model simulates its integral */
        void set_model(const QuantLib::ext::shared_ptr<ProcessModel>& model,
                       const std::string& owner);
        //! the curve's per-step discrete forwards times the step
        void set_grid(const QuantLib::DatedTimeGrid& grid,
                      const QuantLib::YieldTermStructure& curve) const;
        //! fails unless the model simulated a path of this grid before the price
        void check_path(QuantLib::Size points, const std::string& owner) const;
        //! the integral of the rate over step i of the current path
        QuantLib::Real operator()(QuantLib::Size i) const {
            return integrals_ != nullptr ? integrals_[i + 1] : curveSteps_[i];
        }
        //! the model must come before the price `owner` (index self) in the run
        void check_run(const std::vector<QuantLib::ext::shared_ptr<ProcessModel>>& models,
                       QuantLib::Size self, const std::string& owner) const;
        void add_link(std::map<std::string, std::string>& links) const;

        const QuantLib::ext::shared_ptr<IR_ProcessModel>& model() const { return model_; }
        const std::string& role() const { return role_; }

      private:
        std::string role_;
        QuantLib::ext::shared_ptr<IR_ProcessModel> model_;
        // set per generation and per path by the const steps of the price
        mutable std::vector<QuantLib::Real> curveSteps_;
        mutable const QuantLib::Real* integrals_ = nullptr;
    };

} // namespace scenariogenerator

#endif
