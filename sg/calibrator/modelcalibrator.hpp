// Calibration of a model from its market data.
#ifndef kestrova_sg_calibrator_modelcalibrator_hpp
#define kestrova_sg_calibrator_modelcalibrator_hpp

#include <ql/math/optimization/constraint.hpp>
#include <ql/math/optimization/endcriteria.hpp>
#include <ql/math/optimization/method.hpp>
#include <ql/models/calibrationhelper.hpp>
#include <sg/process/model/processmodel.hpp>
#include <vector>

namespace QuantLib {

    //! Fits a process model's arguments to calibration helpers.
    /*! An interest-rate model prices every helper itself, discounting on its own curve: a
        one-factor affine model with Jamshidian's decomposition, a two-factor affine model by
        integration over its first factor (to convergence), and either family a cap helper
        caplet by caplet from its bond options; other models keep the helpers' engines.

        What cannot be fitted is refused before the fit: a volatility or weight that is not
        finite or is negative, a helper whose market value is not positive, a swaption
        helper exercised on or before the evaluation date. A fit whose cost ends non-finite,
        or whose optimiser stopped at the start without converging, fails. A calibrator
        keeps the end criterion and the error of every helper of its last fit. */
    class ModelCalibrator {
      public:
        /*! runs the least-squares calibration and returns the model's parameters after it;
            fixed parameters are not moved. An empty helper list leaves the model as it is
            (end criterion None). A G2 model takes four flags (a, sigma, b, eta; rho held)
            as well as five. */
        std::vector<Real>
        calibrate(const QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>& processModel,
                  const std::vector<QuantLib::ext::shared_ptr<CalibrationHelper>>& helpers,
                  OptimizationMethod& method, const EndCriteria& endCriteria,
                  const Constraint& constraint = Constraint(),
                  const std::vector<Real>& weights = std::vector<Real>(),
                  const std::vector<bool>& fixParameters = std::vector<bool>());
        //! the same on a calibrator of its own
        static std::vector<Real> calibrate_model(
            const QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>& processModel,
            const std::vector<QuantLib::ext::shared_ptr<CalibrationHelper>>& helpers,
            OptimizationMethod& method, const EndCriteria& endCriteria,
            const Constraint& constraint = Constraint(),
            const std::vector<Real>& weights = std::vector<Real>(),
            const std::vector<bool>& fixParameters = std::vector<bool>());
        //! why the optimiser of the last fit stopped (None before a fit or without helpers)
        EndCriteria::Type endCriterion() const { return endCriterion_; }
        //! each helper's calibration error after the last fit
        const std::vector<Real>& errors() const { return errors_; }
        //! the weighted sum of squared errors before and after the last fit
        Real startCost() const { return startCost_; }
        Real endCost() const { return endCost_; }

        //! the engine an interest-rate model prices a swaption helper with, or null
        static QuantLib::ext::shared_ptr<PricingEngine> model_engine(
            const QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>& processModel);
        //! the engine an interest-rate model prices a cap helper with, or null
        static QuantLib::ext::shared_ptr<PricingEngine> model_cap_engine(
            const QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>& processModel);

      private:
        EndCriteria::Type endCriterion_ = EndCriteria::None;
        std::vector<Real> errors_;
        Real startCost_ = 0.0, endCost_ = 0.0;
    };

} // namespace QuantLib

#endif
