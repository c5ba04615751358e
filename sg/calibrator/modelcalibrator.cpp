/*
 * Fits an interest-rate process model to Black calibration helpers and records how the fit went.
 * calibrate picks a swaption engine and a cap engine from the model type and wraps each in
 * InterruptibleEngine, so a fit can be stopped at any pricing. It then checks the weights,
 * helpers, fix flags and starting parameters before running the model's own calibration. A guard
 * restores the starting parameters if anything throws after that point. Afterwards it stores the
 * start and end costs, each helper's final error and the optimiser's end criterion, and rejects
 * non-finite costs and fits that neither moved nor converged.
 */
#include <algorithm>
#include <cmath>
#include <ql/models/shortrate/calibrationhelpers/caphelper.hpp>
#include <ql/models/shortrate/calibrationhelpers/swaptionhelper.hpp>
#include <ql/models/shortrate/onefactormodel.hpp>
#include <ql/pricingengines/capfloor/analyticcapfloorengine.hpp>
#include <ql/pricingengines/swaption/jamshidianswaptionengine.hpp>
#include <ql/settings.hpp>
#include <qle/engines/twofactorswaptionengine.hpp>
#include <qle/models/twofactoraffinemodel.hpp>
#include <qle/utilities/interruption.hpp>
#include <sg/calibrator/modelcalibrator.hpp>
#include <sg/process/model/g2ext_model.hpp>
#include <sg/process/model/irmodel.hpp>
#include <utility>

namespace QuantLib {

    QuantLib::ext::shared_ptr<PricingEngine> ModelCalibrator::model_engine(
        const QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>& processModel) {
        auto irModel =
            QuantLib::ext::dynamic_pointer_cast<scenariogenerator::IR_ProcessModel>(processModel);
        // A null engine means helpers keep whatever engine they already hold, as calibrate checks.
        if (!irModel)
            return {};
        Handle<YieldTermStructure> curve(irModel->model_yieldcurve());
        // The one-factor type is tested first, so a model that is both kinds gets Jamshidian's
        // engine.
        if (auto oneFactor =
                QuantLib::ext::dynamic_pointer_cast<OneFactorAffineModel>(processModel))
            return QuantLib::ext::make_shared<JamshidianSwaptionEngine>(oneFactor, curve);
        if (auto twoFactor =
                QuantLib::ext::dynamic_pointer_cast<TwoFactorAffineModel>(processModel))
            return QuantLib::ext::make_shared<TwoFactorSwaptionEngine>(twoFactor, curve);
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
        // Same precedence as model_engine: one-factor before two-factor.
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

    namespace {

        void
        checkInputs(const std::vector<QuantLib::ext::shared_ptr<BlackCalibrationHelper>>& helpers,
                    const std::vector<Real>& weights) {
            // Empty weights mean every helper weighs 1, as cost does.
            QL_REQUIRE(weights.empty() || weights.size() == helpers.size(),
                       "weights(" << weights.size() << ") must be empty or one per helper("
                                  << helpers.size() << ")");
            bool anyWeight = weights.empty();
            for (Size i = 0; i < weights.size(); ++i) {
                QL_REQUIRE(std::isfinite(weights[i]) && weights[i] >= 0.0,
                           "weights[" << i << "] = " << weights[i]
                                      << " must be finite and non-negative");
                anyWeight = anyWeight || weights[i] > 0.0;
            }
            // Weights {0, 0} fail here, while {0, 2} pass.
            QL_REQUIRE(anyWeight, "every weight is 0: nothing to fit");
            const Date today = Settings::instance().evaluationDate();
            for (Size i = 0; i < helpers.size(); ++i) {
                const Real vol = helpers[i]->volatility()->value();
                QL_REQUIRE(std::isfinite(vol) && vol >= 0.0,
                           "helpers[" << i << "]: volatility " << vol
                                      << " must be finite and non-negative");
                if (auto swaption =
                        QuantLib::ext::dynamic_pointer_cast<SwaptionHelper>(helpers[i])) {
                    // Only swaption helpers are checked for an exercise after the evaluation date.
                    const Date exercise = swaption->swaption()->exercise()->lastDate();
                    QL_REQUIRE(exercise > today, "helpers[" << i << "]: exercised on " << exercise
                                                            << ", not after the evaluation date "
                                                            << today);
                }
                const Real market = helpers[i]->marketValue();
                // Zero, negative and non-finite market values are rejected.
                QL_REQUIRE(std::isfinite(market) && market > 0.0,
                           "helpers[" << i << "]: market value " << market
                                      << " is not positive: nothing to fit");
            }
        }

        // Prices as the engine it holds. Every evaluation of a fit prices the helpers, whatever
        // the optimiser: a fit can stop there.
        class InterruptibleEngine : public PricingEngine, public Observer {
          public:
            explicit InterruptibleEngine(QuantLib::ext::shared_ptr<PricingEngine> engine)
                : engine_(std::move(engine)) {
                registerWith(engine_);
            }
            // The helper fills the inner engine's arguments and reads its results directly, so the
            // wrapper holds no pricing state of its own.
            arguments* getArguments() const override { return engine_->getArguments(); }
            const results* getResults() const override { return engine_->getResults(); }
            void reset() override { engine_->reset(); }
            void calculate() const override {
                checkInterruption();
                engine_->calculate();
            }
            // Relays the inner engine's notifications to the helpers observing this wrapper.
            void update() override { notifyObservers(); }

          private:
            QuantLib::ext::shared_ptr<PricingEngine> engine_;
        };

        // A fit that fails, or is stopped, gives the model its starting parameters back.
        class ParametersOnFailure {
          public:
            explicit ParametersOnFailure(QuantLib::ext::shared_ptr<CalibratedModel> model)
                : model_(std::move(model)), start_(model_->params()) {}
            ~ParametersOnFailure() {
                // Restores the starting parameters unless keep() was called. Any exception from
                // setParams is swallowed, because this destructor can run while the fit's own
                // exception unwinds the stack.
                if (kept_)
                    return;
                try {
                    model_->setParams(start_);
                } catch (...) {
                    // the fit's own error is on its way
                }
            }
            ParametersOnFailure(const ParametersOnFailure&) = delete;
            ParametersOnFailure& operator=(const ParametersOnFailure&) = delete;
            // Called only once every post-fit check has passed.
            void keep() { kept_ = true; }

          private:
            QuantLib::ext::shared_ptr<CalibratedModel> model_;
            Array start_;
            bool kept_ = false;
        };

        // The weighted sum of squared calibration errors, with each weight defaulting to 1. Errors
        // 0.1 and -0.2 with weights {1, 2} give 0.01 + 0.08 = 0.09. errors is appended to, never
        // cleared.
        Real cost(const std::vector<QuantLib::ext::shared_ptr<CalibrationHelper>>& helpers,
                  const std::vector<Real>& weights, std::vector<Real>* errors = nullptr) {
            Real total = 0.0;
            for (Size i = 0; i < helpers.size(); ++i) {
                const Real e = helpers[i]->calibrationError();
                if (errors != nullptr)
                    errors->push_back(e);
                total += (weights.empty() ? 1.0 : weights[i]) * e * e;
            }
            return total;
        }

    } // namespace

    std::vector<Real> ModelCalibrator::calibrate_model(
        const QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>& processModel,
        const std::vector<QuantLib::ext::shared_ptr<CalibrationHelper>>& helpers,
        OptimizationMethod& method, const EndCriteria& endCriteria, const Constraint& constraint,
        const std::vector<Real>& weights, const std::vector<bool>& fixParameters) {
        // Runs on a fresh calibrator whose diagnostics are dropped after the call.
        ModelCalibrator calibrator;
        return calibrator.calibrate(processModel, helpers, method, endCriteria, constraint, weights,
                                    fixParameters);
    }

    std::vector<Real> ModelCalibrator::calibrate(
        const QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>& processModel,
        const std::vector<QuantLib::ext::shared_ptr<CalibrationHelper>>& helpers,
        OptimizationMethod& method, const EndCriteria& endCriteria, const Constraint& constraint,
        const std::vector<Real>& weights, const std::vector<bool>& fixParameters) {
        // Resets the diagnostics, so that a call that throws leaves none from an earlier call.
        endCriterion_ = EndCriteria::None;
        errors_.clear();
        startCost_ = endCost_ = 0.0;
        auto model = QuantLib::ext::dynamic_pointer_cast<CalibratedModel>(processModel);
        QL_REQUIRE(model, "CalibratedModel type is required");
        QuantLib::ext::shared_ptr<PricingEngine> engine = model_engine(processModel);
        QuantLib::ext::shared_ptr<PricingEngine> capEngine = model_cap_engine(processModel);
        std::vector<QuantLib::ext::shared_ptr<BlackCalibrationHelper>> black;
        // Throws at the first helper that is not a BlackCalibrationHelper.
        for (const auto& helper : helpers) {
            black.push_back(QuantLib::ext::dynamic_pointer_cast<BlackCalibrationHelper>(helper));
            QL_REQUIRE(black.back(), "BlackCalibrationHelper type is required");
        }
        // Inputs are checked before any helper's engine is changed.
        checkInputs(black, weights);
        for (const auto& helper : black) {
            // Cap helpers take the cap engine, and every other helper takes the swaption engine.
            const auto& own =
                QuantLib::ext::dynamic_pointer_cast<CapHelper>(helper) ? capEngine : engine;
            if (own)
                helper->setPricingEngine(QuantLib::ext::make_shared<InterruptibleEngine>(own));
        }
        // Taken after the engines are set and before any fitting.
        const Array start = model->params();
        // nothing to fit: QuantLib's calibration refuses an empty list
        if (helpers.empty())
            return std::vector<Real>(start.begin(), start.end());

        // Copied so that the caller's flags are not changed by the G2 extension below.
        std::vector<bool> fixed = fixParameters;
        // G2's correlation came last: four flags keep their meaning and hold it
        if (QuantLib::ext::dynamic_pointer_cast<scenariogenerator::G2Ext_Model>(processModel) &&
            fixed.size() == 4 && start.size() == 5)
            fixed.push_back(true);
        QL_REQUIRE(fixed.empty() || fixed.size() == start.size(),
                   "fixParameters(" << fixed.size() << ") must be empty or one flag per "
                                    << "parameter(" << start.size() << ")");
        // an optimiser started outside the constraint sees a flat cost and stops where it
        // started, reporting convergence
        QL_REQUIRE(model->constraint()->test(start),
                   "the starting parameters " << start << " break the model's own constraints");
        QL_REQUIRE(constraint.empty() || constraint.test(start),
                   "the starting parameters " << start
                                              << " break the constraint given, so nothing could "
                                                 "be fitted (every model keeps its own "
                                                 "parameters in range; a PositiveConstraint "
                                                 "cannot hold a negative G2 correlation)");
        // The cost at the start, priced with the newly set engines.
        startCost_ = cost(helpers, weights);
        // Constructed just before the fit, so a throw from the fit or from either check below
        // restores the start.
        ParametersOnFailure parameters(model);
        model->calibrate(helpers, method, endCriteria, constraint, weights, fixed);
        endCriterion_ = model->endCriteria();
        // Fills errors_ with one error per helper, in helper order.
        endCost_ = cost(helpers, weights, &errors_);
        const Array end = model->params();
        QL_REQUIRE(std::isfinite(endCost_), "calibration failed: the cost is "
                                                << endCost_ << " at the parameters " << end
                                                << " (optimiser: " << endCriterion_ << ")");
        // Exact element-wise equality. Any change at all counts as movement.
        const bool moved = !std::equal(start.begin(), start.end(), end.begin());
        // Stopping on iteration limits does not count as convergence.
        const bool converged = endCriterion_ == EndCriteria::StationaryPoint ||
                               endCriterion_ == EndCriteria::StationaryFunctionValue ||
                               endCriterion_ == EndCriteria::StationaryFunctionAccuracy ||
                               endCriterion_ == EndCriteria::ZeroGradientNorm;
        // An optimiser that hits its iteration limit without moving, with a starting cost above 0,
        // throws here. A start that already has zero cost is accepted unchanged.
        QL_REQUIRE(moved || converged || startCost_ == 0.0,
                   "calibration made no progress: the optimiser stopped ("
                       << endCriterion_ << ") at its start " << start << " with cost "
                       << startCost_);
        // From here on, the fitted parameters stay in the model.
        parameters.keep();
        return std::vector<Real>(end.begin(), end.end());
    }

} // namespace QuantLib
