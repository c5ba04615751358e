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
        integration over its first factor, and either family a cap helper caplet by caplet
        from its bond options; other models keep the helpers' engines. */
    class ModelCalibrator {
      public:
        /*! runs the least-squares calibration and returns the model's parameters after it;
            fixed parameters are not moved */
        static std::vector<Real> calibrate_model(
            const QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>& processModel,
            const std::vector<QuantLib::ext::shared_ptr<CalibrationHelper>>& helpers,
            OptimizationMethod& method, const EndCriteria& endCriteria,
            const Constraint& constraint = Constraint(),
            const std::vector<Real>& weights = std::vector<Real>(),
            const std::vector<bool>& fixParameters = std::vector<bool>());
        //! the engine an interest-rate model prices a swaption helper with, or null
        static QuantLib::ext::shared_ptr<PricingEngine> model_engine(
            const QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>& processModel);
        //! the engine an interest-rate model prices a cap helper with, or null
        static QuantLib::ext::shared_ptr<PricingEngine> model_cap_engine(
            const QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>& processModel);
    };

} // namespace QuantLib

#endif
