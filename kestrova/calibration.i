#ifndef kestrova_calibration_i
#define kestrova_calibration_i

%include "common.i"
%include "vectors.i"
%include "quotes.i"
%include "yieldcurves.i"
%include "conventions.i"
%include "termstructures.i"
%include "processvalue.i"
%include "instruments.i"
%include "optimization.i"
%include "swaps.i"

%{
#include <ql/models/calibrationhelper.hpp>
#include <ql/models/shortrate/calibrationhelpers/caphelper.hpp>
#include <ql/models/shortrate/calibrationhelpers/swaptionhelper.hpp>
#include <qle/models/swaptionhelperext.hpp>
#include <ql/pricingengines/swaption/blackswaptionengine.hpp>
#include <ql/exercise.hpp>
#include <ql/utilities/null_deleter.hpp>
#include <ql/instruments/swaption.hpp>
#include <cmath>
#include <sstream>
#include <qle/engines/twofactorswaptionengine.hpp>
#include <sg/calibrator/calibrationhelper.hpp>
#include <sg/calibrator/modelcalibrator.hpp>
%}

%shared_ptr(QuantLib::CalibrationHelper)
%shared_ptr(QuantLib::BlackCalibrationHelper)
%shared_ptr(QuantLib::SwaptionHelper)
%shared_ptr(QuantLib::CapHelper)
%shared_ptr(QuantLib::BlackSwaptionEngine)
%shared_ptr(QuantLib::BachelierSwaptionEngine)

%feature("docstring") QuantLib::CalibrationHelper "An instrument a model is calibrated to: the base of the calibration helpers.";
%feature("docstring") QuantLib::CalibrationHelper::calibrationError "calibrationError() -> float: the helper's error at the model's current price (by its error type).";

%feature("docstring") QuantLib::BlackCalibrationHelper "A calibration helper quoted by a Black (or Bachelier) volatility: the base of
core_SwaptionHelper and core_CapHelper.";
%feature("docstring") QuantLib::BlackCalibrationHelper::setPricingEngine "setPricingEngine(engine): the engine modelValue() prices with.";
%feature("docstring") QuantLib::BlackCalibrationHelper::marketValue "marketValue() -> float: the price at the quoted volatility.";
%feature("docstring") QuantLib::BlackCalibrationHelper::modelValue "modelValue() -> float: the price by the helper's pricing engine.";
%feature("docstring") QuantLib::BlackCalibrationHelper::blackPrice "blackPrice(volatility) -> float: the price at volatility (decimal).";
%feature("docstring") QuantLib::BlackCalibrationHelper::impliedVolatility "impliedVolatility(targetValue, accuracy, maxEvaluations, minVol, maxVol) -> float:
the volatility (decimal) whose price is targetValue.";
%feature("docstring") QuantLib::BlackCalibrationHelper::volatility "volatility() -> QuoteHandle: the quoted volatility.";
%feature("docstring") QuantLib::BlackCalibrationHelper::volatilityType "volatilityType() -> int: ShiftedLognormal or Normal.";

namespace QuantLib {

    class CalibrationHelper {
      private:
        CalibrationHelper();
      public:
        Real calibrationError();
    };

    class BlackCalibrationHelper : public CalibrationHelper {
      private:
        BlackCalibrationHelper();
      public:
        // BlackCalibrationHelper's header holds the class itself; its error types are
        // declared here.
        enum CalibrationErrorType { RelativePriceError, PriceError, ImpliedVolError };
        void setPricingEngine(const QuantLib::ext::shared_ptr<PricingEngine>& engine);
        Real marketValue() const;
        Real modelValue() const;
        Real blackPrice(Volatility volatility) const;
        Volatility impliedVolatility(Real targetValue, Real accuracy, Size maxEvaluations,
                                     Volatility minVol, Volatility maxVol) const;
        Handle<Quote> volatility() const;
        VolatilityType volatilityType() const;
    };
}

%template(CalibrationHelperVector) std::vector<QuantLib::ext::shared_ptr<QuantLib::CalibrationHelper> >;
%template(BlackCalibrationHelperVector) std::vector<QuantLib::ext::shared_ptr<QuantLib::BlackCalibrationHelper> >;

%feature("docstring") QuantLib::SwaptionHelper "QuantLib's swaption calibration helper: a European swaption quoted by its volatility.

core_SwaptionHelper(maturity, length, volatility, index, fixedLegTenor, fixedLegDayCounter,
                    floatingLegDayCounter, termStructure, errorType=RelativePriceError,
                    strike=null, nominal=1.0, type=ShiftedLognormal, shift=0.0)
maturity: the exercise as a Period from today, or the exercise Date; length: the swap's
length as a Period, or its end Date; volatility: a QuoteHandle (decimal); index: the floating
index (core_IborIndex); fixedLegTenor: a Period; termStructure: the discounting
YieldTermStructureHandle; errorType: BlackCalibrationHelper_RelativePriceError, _PriceError or
_ImpliedVolError; strike: decimal, null for the at-the-money rate; type: ShiftedLognormal or
Normal; shift: the lognormal shift (decimal).";
%rename(core_SwaptionHelper) QuantLib::SwaptionHelper;

%feature("docstring") QuantLib::CapHelper "QuantLib's cap calibration helper: an at-the-money cap quoted by its volatility.

core_CapHelper(length, volatility, index, fixedLegFrequency, fixedLegDayCounter,
               includeFirstSwaplet, termStructure, errorType=RelativePriceError,
               type=ShiftedLognormal, shift=0.0)
length: the cap's length (Period); volatility: a QuoteHandle (decimal); index: the floating
index (core_IborIndex); fixedLegFrequency and fixedLegDayCounter: the swap whose rate is the
strike; includeFirstSwaplet: whether the first caplet counts; termStructure: the discounting
YieldTermStructureHandle.";
%rename(core_CapHelper) QuantLib::CapHelper;

namespace QuantLib {

    class SwaptionHelper : public BlackCalibrationHelper {
      public:
        // QuantLib's helper priced from arguments set up once per swaption (same prices)
        %extend {
            SwaptionHelper(const Period& maturity, const Period& length,
                           const Handle<Quote>& volatility,
                           const QuantLib::ext::shared_ptr<IborIndex>& index, const Period& fixedLegTenor,
                           const DayCounter& fixedLegDayCounter,
                           const DayCounter& floatingLegDayCounter,
                           const Handle<YieldTermStructure>& termStructure,
                           BlackCalibrationHelper::CalibrationErrorType errorType =
                               BlackCalibrationHelper::RelativePriceError,
                           Real strike = QuantLib::Null<Real>(), Real nominal = 1.0,
                           VolatilityType type = ShiftedLognormal, Real shift = 0.0) {
                return new QuantLib::SwaptionHelperExt(
                    maturity, length, volatility, index, fixedLegTenor, fixedLegDayCounter,
                    floatingLegDayCounter, termStructure, errorType, strike, nominal, type, shift);
            }
            SwaptionHelper(const Date& maturity, const Period& length,
                           const Handle<Quote>& volatility,
                           const QuantLib::ext::shared_ptr<IborIndex>& index, const Period& fixedLegTenor,
                           const DayCounter& fixedLegDayCounter,
                           const DayCounter& floatingLegDayCounter,
                           const Handle<YieldTermStructure>& termStructure,
                           BlackCalibrationHelper::CalibrationErrorType errorType =
                               BlackCalibrationHelper::RelativePriceError,
                           Real strike = QuantLib::Null<Real>(), Real nominal = 1.0,
                           VolatilityType type = ShiftedLognormal, Real shift = 0.0) {
                return new QuantLib::SwaptionHelperExt(
                    maturity, length, volatility, index, fixedLegTenor, fixedLegDayCounter,
                    floatingLegDayCounter, termStructure, errorType, strike, nominal, type, shift);
            }
            SwaptionHelper(const Date& maturity, const Date& length,
                           const Handle<Quote>& volatility,
                           const QuantLib::ext::shared_ptr<IborIndex>& index, const Period& fixedLegTenor,
                           const DayCounter& fixedLegDayCounter,
                           const DayCounter& floatingLegDayCounter,
                           const Handle<YieldTermStructure>& termStructure,
                           BlackCalibrationHelper::CalibrationErrorType errorType =
                               BlackCalibrationHelper::RelativePriceError,
                           Real strike = QuantLib::Null<Real>(), Real nominal = 1.0,
                           VolatilityType type = ShiftedLognormal, Real shift = 0.0) {
                return new QuantLib::SwaptionHelperExt(
                    maturity, length, volatility, index, fixedLegTenor, fixedLegDayCounter,
                    floatingLegDayCounter, termStructure, errorType, strike, nominal, type, shift);
            }
        }
    };

    class CapHelper : public BlackCalibrationHelper {
      public:
        CapHelper(const Period& length, const Handle<Quote>& volatility,
                  const QuantLib::ext::shared_ptr<IborIndex>& index, Frequency fixedLegFrequency,
                  const DayCounter& fixedLegDayCounter, bool includeFirstSwaplet,
                  const Handle<YieldTermStructure>& termStructure,
                  BlackCalibrationHelper::CalibrationErrorType errorType =
                      BlackCalibrationHelper::RelativePriceError,
                  VolatilityType type = ShiftedLognormal, Real shift = 0.0);
    };
}

%feature("docstring") QuantLib::BlackSwaptionEngine "QuantLib's Black swaption engine on a curve with a constant lognormal volatility.

core_BlackSwaptionEngine(discountCurve, vol): discountCurve a yield curve; vol the
volatility (decimal, per square-root year).";
%rename(core_BlackSwaptionEngine) QuantLib::BlackSwaptionEngine;
%feature("docstring") QuantLib::BachelierSwaptionEngine "QuantLib's Bachelier (normal) swaption engine on a curve with a constant volatility.

core_BachelierSwaptionEngine(discountCurve, vol): discountCurve a yield curve; vol the
normal volatility (decimal rate per square-root year).";
%rename(core_BachelierSwaptionEngine) QuantLib::BachelierSwaptionEngine;

namespace QuantLib {

    class BlackSwaptionEngine : public PricingEngine {
      public:
        %extend {
            BlackSwaptionEngine(const QuantLib::ext::shared_ptr<YieldTermStructure>& discountCurve,
                                Volatility vol) {
                QL_REQUIRE(discountCurve, "discount curve is null");
                return new QuantLib::BlackSwaptionEngine(
                    QuantLib::Handle<QuantLib::YieldTermStructure>(discountCurve), vol);
            }
        }
    };

    class BachelierSwaptionEngine : public PricingEngine {
      public:
        %extend {
            BachelierSwaptionEngine(const QuantLib::ext::shared_ptr<YieldTermStructure>& discountCurve,
                                    Volatility vol) {
                QL_REQUIRE(discountCurve, "discount curve is null");
                return new QuantLib::BachelierSwaptionEngine(
                    QuantLib::Handle<QuantLib::YieldTermStructure>(discountCurve), vol);
            }
        }
    };
}

%feature("docstring") QuantLib::ModelCalibrator "Calibrates a model's arguments to calibration helpers.

core_ModelCalibrator(): after each calibrate_model it keeps why the optimiser stopped
(endCriterion) and each helper's error (errors). An interest-rate model prices the helpers
itself on its own curve: swaption helpers, a one-factor affine model (Hull-White, Vasicek,
CIR) with Jamshidian's engine and a two-factor model (G2) by integration to convergence; cap
helpers, either family caplet by caplet from its bond options. Other models keep the
helpers' engines.";
%feature("docstring") QuantLib::ModelCalibrator::calibrate_model "calibrate_model(processModel, helpers, method, criteria, constraint=Constraint(), weights=[], fixParameters=[]) -> tuple of float

Fits processModel's arguments to helpers (a list of core_SwaptionHelper / core_CapHelper)
by least squares of their calibration errors with the optimiser method (LevenbergMarquardt,
Simplex, ...) within criteria (EndCriteria). constraint bounds the parameters; weights
weigh the helpers (empty: all 1); fixParameters marks the parameters kept as they are (in the
order of the returned values). Every argument may be given by keyword. Returns the model's
parameters after the calibration: for Hull-White (a..., sigma...), for Vasicek and CIR (r0,
k, theta, sigma), for G2 (a, sigma, b, eta, rho), rho kept inside (-1, 1); for G2 four flags
(a, sigma, b, eta) hold rho fixed.

Refused before the fit (RuntimeError): a weight or a quoted volatility that is not finite or
is negative, weights not one per helper, a helper whose market value is not positive, a
swaption helper exercised on or before the evaluation date. Refused after it: a cost that is
not finite, and an optimiser that stopped at the start without converging (for instance on
its iteration limit). With no helpers nothing is fitted: the parameters come back unchanged
with a UserWarning.";
%feature("docstring") QuantLib::ModelCalibrator::endCriterion "endCriterion() -> str: why the optimiser of the last calibrate_model stopped (QuantLib's EndCriteria type: 'StationaryFunctionValue', 'MaxIterations', ...; 'None' before a fit or with no helpers).";
%feature("docstring") QuantLib::ModelCalibrator::errors "errors() -> tuple of float: each helper's calibration error (by its error type) after the last calibrate_model.";
%feature("docstring") QuantLib::ModelCalibrator::startCost "startCost() -> float: the weighted sum of squared errors before the last fit.";
%feature("docstring") QuantLib::ModelCalibrator::endCost "endCost() -> float: the weighted sum of squared errors after the last fit.";
%feature("docstring") QuantLib::ModelCalibrator::model_engine "model_engine(processModel) -> PricingEngine: the engine calibrate_model prices a swaption helper of an interest-rate model with (None for other models).";
// The fit runs without the interpreter lock; its warning is given once the lock is back (a
// fit leaves one error per helper, so none means there were no helpers).
%kestrova_long(QuantLib::ModelCalibrator::calibrate_model);
%typemap(ret, noblock=1) std::vector<QuantLib::Real> calibrate_model {
    if (arg1->errors().empty()) {
        const char* message =
            "calibrate_model: no helpers, nothing fitted; the parameters are returned unchanged";
        if (PyErr_WarnEx(PyExc_UserWarning, message, 1) != 0) {
            // warnings turned into errors
            PyErr_Clear();
            kestrova_setError(PyExc_RuntimeError, message);
            // the arguments are freed already: leave without the failure path
            Py_XDECREF(resultobj);
            return NULL;
        }
    }
}
%rename(core_ModelCalibrator) QuantLib::ModelCalibrator;
%feature("kwargs") QuantLib::ModelCalibrator::calibrate_model;

namespace QuantLib {

    class ModelCalibrator {
      public:
        %extend {
            ModelCalibrator() { return new QuantLib::ModelCalibrator(); }
            std::vector<Real> calibrate_model(
                const QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>& processModel,
                const std::vector<QuantLib::ext::shared_ptr<CalibrationHelper> >& helpers,
                OptimizationMethod& method, const EndCriteria& criteria,
                const Constraint& constraint = Constraint(),
                const std::vector<Real>& weights = std::vector<Real>(),
                const std::vector<bool>& fixParameters = std::vector<bool>()) {
                QL_REQUIRE(processModel, "processModel is null");
                return self->calibrate(processModel, helpers, method, criteria, constraint,
                                       weights, fixParameters);
            }
            std::string endCriterion() const {
                std::ostringstream out;
                out << self->endCriterion();
                return out.str();
            }
            std::vector<Real> errors() const { return self->errors(); }
        }
        static QuantLib::ext::shared_ptr<PricingEngine>
        model_engine(const QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>& processModel);
        Real startCost() const;
        Real endCost() const;
    };
}

%shared_ptr(QuantLib::TwoFactorSwaptionEngine)
%feature("docstring") QuantLib::TwoFactorSwaptionEngine "A European swaption engine on a two-factor affine model (G2): the price integrated over the
first factor.

core_TwoFactorSwaptionEngine(model, discountCurve, range=None, intervals=None): model a
core_GTwoExtModel; discountCurve the curve the underlying swap is valued on. Without range
and intervals the integral is taken to convergence (well within 1e-6 relative); with both, QuantLib's
fixed trapezoid rule on range standard deviations in intervals pieces (3 and 20 leave out
part of the tails: prices up to about 1.5 % low).";
%rename(core_TwoFactorSwaptionEngine) QuantLib::TwoFactorSwaptionEngine;
%feature("kwargs") QuantLib::TwoFactorSwaptionEngine::TwoFactorSwaptionEngine;

namespace QuantLib {

    class TwoFactorSwaptionEngine : public PricingEngine {
      public:
        %extend {
            TwoFactorSwaptionEngine(
                const QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>& model,
                const QuantLib::ext::shared_ptr<YieldTermStructure>& discountCurve,
                PyObject* range = Py_None, PyObject* intervals = Py_None) {
                auto twoFactor = QuantLib::ext::dynamic_pointer_cast<QuantLib::TwoFactorAffineModel>(model);
                QL_REQUIRE(twoFactor, "model must be a two-factor affine model (core_GTwoExtModel)");
                QL_REQUIRE(discountCurve, "discount curve is null");
                QL_REQUIRE((range == Py_None) == (intervals == Py_None),
                           "give both range and intervals, or neither");
                QuantLib::Real r = QuantLib::Null<QuantLib::Real>();
                QuantLib::Size n = QuantLib::Null<QuantLib::Size>();
                if (range != Py_None) {
                    r = PyFloat_AsDouble(range);
                    const long count = PyLong_AsLong(intervals);
                    if (PyErr_Occurred()) {
                        PyErr_Clear();
                        QL_FAIL("range must be a number and intervals an integer");
                    }
                    QL_REQUIRE(std::isfinite(r) && r > 0.0, "range(" << r << ") must be positive");
                    QL_REQUIRE(count > 0, "intervals(" << count << ") must be positive");
                    n = static_cast<QuantLib::Size>(count);
                }
                return new QuantLib::TwoFactorSwaptionEngine(
                    twoFactor, QuantLib::Handle<QuantLib::YieldTermStructure>(discountCurve), r, n);
            }
        }
    };
}

%shared_ptr(QuantLib::Exercise)
%shared_ptr(QuantLib::EuropeanExercise)
%shared_ptr(QuantLib::Swaption)

%feature("docstring") QuantLib::Exercise "QuantLib's exercise: when an option may be exercised.";
%feature("docstring") QuantLib::Exercise::dates "dates() -> tuple of Date: the exercise dates.";
%feature("docstring") QuantLib::EuropeanExercise "QuantLib's European exercise: EuropeanExercise(date), exercise on date only.";

%feature("docstring") QuantLib::Swaption "A European swaption on a swap (core_VanillaSwapExt or any VanillaSwap).

core_Swaption(swap, exerciseDate): exercised on exerciseDate into swap, physically settled.
core_Swaption(swap, exercise, type=Settlement_Physical, settlementMethod=Settlement_PhysicalOTC):
with a QuantLib exercise (EuropeanExercise) and the settlement type and method.
Price it with core_BlackSwaptionEngine, core_BachelierSwaptionEngine or a model's engine.";
%rename(core_Swaption) QuantLib::Swaption;

namespace QuantLib {

    class Exercise {
      private:
        Exercise();
      public:
        const std::vector<Date>& dates() const;
    };

    class EuropeanExercise : public Exercise {
      public:
        EuropeanExercise(const Date& date);
    };

    class Swaption : public Instrument {
      public:
        Swaption(const QuantLib::ext::shared_ptr<VanillaSwap>& swap,
                 const QuantLib::ext::shared_ptr<Exercise>& exercise,
                 Settlement::Type type = Settlement::Physical,
                 Settlement::Method settlementMethod = Settlement::PhysicalOTC);
        %extend {
            Swaption(const QuantLib::ext::shared_ptr<VanillaSwap>& swap, const Date& exerciseDate) {
                return new QuantLib::Swaption(
                    swap, QuantLib::ext::make_shared<QuantLib::EuropeanExercise>(exerciseDate));
            }
        }
        Settlement::Type settlementType() const;
        Settlement::Method settlementMethod() const;
    };
}

%feature("docstring") kestrova_asBlackHelper "as_black_helper(helper) -> BlackCalibrationHelper: helper seen as a Black calibration helper, or None.";
%rename(as_black_helper) kestrova_asBlackHelper;
%feature("docstring") kestrova_asSwaptionHelper "as_swaption_helper(helper) -> core_SwaptionHelper: helper seen as a swaption helper, or None.";
%rename(as_swaption_helper) kestrova_asSwaptionHelper;

%inline %{
    QuantLib::ext::shared_ptr<QuantLib::BlackCalibrationHelper>
    kestrova_asBlackHelper(const QuantLib::ext::shared_ptr<QuantLib::CalibrationHelper>& helper) {
        return QuantLib::ext::dynamic_pointer_cast<QuantLib::BlackCalibrationHelper>(helper);
    }
    QuantLib::ext::shared_ptr<QuantLib::SwaptionHelper>
    kestrova_asSwaptionHelper(const QuantLib::ext::shared_ptr<QuantLib::BlackCalibrationHelper>& helper) {
        return QuantLib::ext::dynamic_pointer_cast<QuantLib::SwaptionHelper>(helper);
    }
%}

%feature("docstring") scenariogenerator::ProcessModel::model_swaption "model_swaption(expiry, tenor, strike, familyname) -> float

The model's price of a European swaption exercised expiry (a Period) after the curve's
reference date into a KRW CD swap of length tenor starting one business day later, at the
strike (decimal): a receiver swaption when the swap's fair rate is at or above the strike, a
payer swaption below it (the side at or out of the money). familyname is not read. A
one-factor affine interest-rate model is required.";
%feature("docstring") scenariogenerator::ProcessModel::model_swaptionATM "model_swaptionATM(expiry, tenor, familyname) -> float

model_swaption at the underlying swap's fair rate: the at-the-money receiver swaption.";

// ProcessModel's wrappers come before this file's headers: what its methods below call is
// included ahead of every header.
%runtime %{
#include <ql/utilities/null_deleter.hpp>
#include <sg/calibrator/calibrationhelper.hpp>
%}

namespace scenariogenerator {
    %extend ProcessModel {
        QuantLib::Real model_swaption(const QuantLib::Period& expiry, const QuantLib::Period& tenor,
                                      QuantLib::Real strike, const std::string& familyname) {
            return QuantLibExt::CalibrationHelper::model_swaption(
                QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>(self, QuantLib::null_deleter()),
                expiry, tenor, strike, familyname);
        }
        QuantLib::Real model_swaptionATM(const QuantLib::Period& expiry,
                                         const QuantLib::Period& tenor,
                                         const std::string& familyname) {
            return QuantLibExt::CalibrationHelper::model_swaption(
                QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>(self, QuantLib::null_deleter()),
                expiry, tenor, QuantLib::Null<QuantLib::Real>(), familyname);
        }
    }
}

#endif
