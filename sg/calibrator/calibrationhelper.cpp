/*
 * Two entry points on an interest-rate process model, both on the model's own yield curve.
 * calibrate_swaption turns a swaption volatility matrix into calibration helpers and fits the
 * model to them at once through a Calibrator. model_swaption prices one European swaption with
 * Jamshidian's engine. Both need an IR_ProcessModel, and model_swaption also needs a
 * OneFactorAffineModel.
 */
#include <ql/exercise.hpp>
#include <ql/instruments/swaption.hpp>
#include <ql/models/shortrate/onefactormodel.hpp>
#include <ql/pricingengines/swap/discountingswapengine.hpp>
#include <ql/pricingengines/swaption/jamshidianswaptionengine.hpp>
#include <ql/time/calendars/southkorea.hpp>
#include <qle/factories/makevanillaswapext.hpp>
#include <qle/indexes/iborindexext.hpp>
#include <sg/calibrator/calibrationhelper.hpp>
#include <sg/calibrator/calibrator.hpp>
#include <sg/process/model/irmodel.hpp>

using namespace QuantLib;

namespace QuantLibExt {

    void CalibrationHelper::calibrate_swaption(
        const QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>& model,
        const std::vector<Period>& optionTenors, const std::vector<Period>& swapTenors,
        const std::vector<std::vector<Real>>& vols, const std::vector<std::vector<bool>>& use,
        const std::vector<bool>& fixParameters, const std::string& name) {
        auto irModel =
            QuantLib::ext::dynamic_pointer_cast<scenariogenerator::IR_ProcessModel>(model);
        QL_REQUIRE(irModel, "short-rate model is required");
        auto matrix = QuantLib::ext::make_shared<CalibrationSwaptionVolMatrix>(
            name, irModel->model_yieldcurve(), optionTenors, swapTenors, vols, use);
        // A temporary Calibrator built with calibrateNow true runs the fit inside its constructor.
        // The fit changes the model's parameters in place, and the Calibrator object is then
        // dropped.
        Calibrator(model, matrix, fixParameters, true);
    }

    Real CalibrationHelper::model_swaption(
        const QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>& model,
        const Period& expiry, const Period& tenor, Real strike, const std::string& /*familyName*/) {
        auto irModel =
            QuantLib::ext::dynamic_pointer_cast<scenariogenerator::IR_ProcessModel>(model);
        QL_REQUIRE(irModel, "short-rate model is required");
        auto affine = QuantLib::ext::dynamic_pointer_cast<OneFactorAffineModel>(model);
        QL_REQUIRE(affine, "single factor affine model needed.");

        Handle<YieldTermStructure> curve(irModel->model_yieldcurve());
        Calendar calendar = SouthKorea(SouthKorea::KRX);
        // Modified Following with no end-of-month rule on the KRX calendar.
        Date exerciseDate =
            calendar.advance(curve->referenceDate(), expiry, ModifiedFollowing, false);
        Date startDate = calendar.advance(exerciseDate, 1, Days, ModifiedFollowing, false);

        auto swapEngine = QuantLib::ext::make_shared<DiscountingSwapEngine>(curve);
        // The index starts with an empty handle and is then linked to the model curve. This makes
        // forwarding and discounting use the same curve.
        QuantLib::ext::shared_ptr<IborIndexExt> index =
            MakeIborIndexExt("KRWCD", "3M", RelinkableHandle<YieldTermStructure>());
        index->forwardingTermStructure_rh().linkTo(curve.currentLink());
        // A receiver swap with nominal 1, a zero fixed rate and zero spread. It is used only for
        // its fair rate, schedules, index and day counts.
        auto first = MakeVanillaSwapExt(VanillaSwap::Receiver, 1.0, startDate, tenor, 0.0, index,
                                        0.0, "DEFAULT");
        first->setPricingEngine(swapEngine);
        const Rate fair = first->fairRate();

        Rate K = strike;
        VanillaSwap::Type side = VanillaSwap::Receiver;
        // Picks the side that is at or out of the money. With a fair rate of 3%, a strike of 3.5%
        // gives a payer and a strike of 2.5% gives a receiver. A strike equal to the fair rate
        // stays a receiver.
        if (strike != Null<Real>() && fair < strike)
            side = VanillaSwap::Payer;
        // With no strike the receiver is struck at the fair rate, making it at the money.
        if (strike == Null<Real>())
            K = fair;

        // Rebuilt from the first swap's legs so that only the side and the fixed rate K change.
        auto underlying = QuantLib::ext::make_shared<VanillaSwap>(
            side, 1.0, first->fixedSchedule(), K, first->fixedDayCount(), first->floatingSchedule(),
            first->iborIndex(), 0.0, first->floatingDayCount());
        underlying->setPricingEngine(swapEngine);
        Swaption option(underlying, QuantLib::ext::make_shared<EuropeanExercise>(exerciseDate),
                        Settlement::Physical);
        option.setPricingEngine(
            QuantLib::ext::make_shared<JamshidianSwaptionEngine>(affine, curve));
        // Price per unit of notional.
        return option.NPV();
    }

} // namespace QuantLibExt
