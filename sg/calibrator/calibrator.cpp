/*
 * Holds a model, its market data and per-parameter fix flags. calibrate fits the model to the
 * market data's helpers, and a constructor called with calibrateNow true calibrates immediately.
 * calibrate requires the model to be an IR_ProcessModel, a CalibratedModel and a
 * OneFactorAffineModel, and throws otherwise. It then prices every helper with Jamshidian's engine
 * on the model curve and runs Levenberg-Marquardt.
 */
#include <ql/math/optimization/levenbergmarquardt.hpp>
#include <ql/models/shortrate/onefactormodel.hpp>
#include <ql/pricingengines/swaption/jamshidianswaptionengine.hpp>
#include <sg/calibrator/calibrator.hpp>
#include <sg/process/model/irmodel.hpp>
#include <utility>

namespace QuantLib {

    Calibrator::Calibrator(QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel> model,
                           QuantLib::ext::shared_ptr<CalibrationMarketData> marketData,
                           std::vector<bool> fixParameters, bool calibrateNow)
        : model_(std::move(model)), marketData_(std::move(marketData)),
          fixParameters_(std::move(fixParameters)) {
        if (calibrateNow)
            calibrate();
    }

    void Calibrator::calibrate() {
        auto irModel =
            QuantLib::ext::dynamic_pointer_cast<scenariogenerator::IR_ProcessModel>(model_);
        QL_REQUIRE(irModel, "short-rate model is required");
        auto calibrated = QuantLib::ext::dynamic_pointer_cast<CalibratedModel>(model_);
        QL_REQUIRE(calibrated, "calibrated model needed.");
        auto affine = QuantLib::ext::dynamic_pointer_cast<OneFactorAffineModel>(model_);
        QL_REQUIRE(affine, "single factor affine model needed.");

        auto engine = QuantLib::ext::make_shared<JamshidianSwaptionEngine>(
            affine, Handle<YieldTermStructure>(irModel->model_yieldcurve()));
        // This replaces any engine the helpers already had, and it must happen before the fit
        // prices them.
        for (const auto& helper : marketData_->helpers())
            helper->setPricingEngine(engine);

        LevenbergMarquardt method(1e-8, 1e-8, 1e-8, false);
        // At most 50 iterations, and at most 5 stationary-state iterations.
        EndCriteria endCriteria(50, 5, 1e-15, 1e-15, 1e-15);
        // One weight of 1 per helper.
        std::vector<Real> weights(marketData_->helpers().size(), 1.0);
        // The model's parameters are updated in place. Helpers are passed in the market data's
        // order.
        calibrated->calibrate(marketData_->calibrationHelpers(), method, endCriteria,
                              PositiveConstraint(), weights, fixParameters_);
    }

} // namespace QuantLib
