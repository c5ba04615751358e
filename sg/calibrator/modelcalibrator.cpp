#include <ql/models/shortrate/calibrationhelpers/caphelper.hpp>
#include <ql/models/shortrate/onefactormodel.hpp>
#include <ql/pricingengines/capfloor/analyticcapfloorengine.hpp>
#include <ql/pricingengines/swaption/jamshidianswaptionengine.hpp>
#include <qle/engines/twofactorswaptionengine.hpp>
#include <qle/models/twofactoraffinemodel.hpp>
#include <sg/calibrator/modelcalibrator.hpp>
#include <sg/process/model/irmodel.hpp>

namespace QuantLib {

    QuantLib::ext::shared_ptr<PricingEngine> ModelCalibrator::model_engine(
        const QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>& processModel) {
        auto irModel =
            QuantLib::ext::dynamic_pointer_cast<scenariogenerator::IR_ProcessModel>(processModel);
        if (!irModel)
            return {};
        Handle<YieldTermStructure> curve(irModel->model_yieldcurve());
        if (auto oneFactor =
                QuantLib::ext::dynamic_pointer_cast<OneFactorAffineModel>(processModel))
            return QuantLib::ext::make_shared<JamshidianSwaptionEngine>(oneFactor, curve);
        if (auto twoFactor =
                QuantLib::ext::dynamic_pointer_cast<TwoFactorAffineModel>(processModel))
            return QuantLib::ext::make_shared<TwoFactorSwaptionEngine>(twoFactor, curve, 3.0, 20);
        return {};
    }

    QuantLib::ext::shared_ptr<PricingEngine> ModelCalibrator::model_cap_engine(
        const QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>& processModel) {
        auto irModel =
            QuantLib::ext::dynamic_pointer_cast<scenariogenerator::IR_ProcessModel>(processModel);
        if (!irModel)
            return {};
        // a swaption engine cannot take a cap's arguments: caplets are options on the
        // model's own bonds, which both affine families price in closed form
        QuantLib::ext::shared_ptr<AffineModel> affine;
        if (auto oneFactor =
                QuantLib::ext::dynamic_pointer_cast<OneFactorAffineModel>(processModel))
            affine = oneFactor;
        else if (auto twoFactor =
                     QuantLib::ext::dynamic_pointer_cast<TwoFactorAffineModel>(processModel))
            affine = twoFactor;
        if (!affine)
            return {};
        return QuantLib::ext::make_shared<AnalyticCapFloorEngine>(
            affine, Handle<YieldTermStructure>(irModel->model_yieldcurve()));
    }

    std::vector<Real> ModelCalibrator::calibrate_model(
        const QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>& processModel,
        const std::vector<QuantLib::ext::shared_ptr<CalibrationHelper>>& helpers,
        OptimizationMethod& method, const EndCriteria& endCriteria, const Constraint& constraint,
        const std::vector<Real>& weights, const std::vector<bool>& fixParameters) {
        auto model = QuantLib::ext::dynamic_pointer_cast<CalibratedModel>(processModel);
        QL_REQUIRE(model, "CalibratedModel type is required");
        QuantLib::ext::shared_ptr<PricingEngine> engine = model_engine(processModel);
        QuantLib::ext::shared_ptr<PricingEngine> capEngine = model_cap_engine(processModel);
        for (const auto& helper : helpers) {
            auto black = QuantLib::ext::dynamic_pointer_cast<BlackCalibrationHelper>(helper);
            QL_REQUIRE(black, "BlackCalibrationHelper type is required");
            const auto& own =
                QuantLib::ext::dynamic_pointer_cast<CapHelper>(black) ? capEngine : engine;
            if (own)
                black->setPricingEngine(own);
        }
        // nothing to fit: QuantLib's calibration refuses an empty list
        if (!helpers.empty())
            model->calibrate(helpers, method, endCriteria, constraint, weights, fixParameters);
        Array params = model->params();
        return std::vector<Real>(params.begin(), params.end());
    }

} // namespace QuantLib
