#ifndef kestrova_options_i
#define kestrova_options_i

%include "common.i"
%include "date.i"
%include "vectors.i"
%include "instruments.i"

%{
#include <ql/exercise.hpp>
#include <ql/instruments/barrieroption.hpp>
#include <ql/instruments/barriertype.hpp>
#include <ql/instruments/europeanoption.hpp>
#include <ql/instruments/payoffs.hpp>
#include <ql/option.hpp>
#include <qle/engines/portfoliocalculatemany.hpp>
#include <qle/factories/instrumentfactory.hpp>
#include <qle/instruments/barrierdirection.hpp>
#include <qle/instruments/earlyexerciseoptions.hpp>
#include <qle/instruments/instrumentengine.hpp>
#include <memory>

namespace {

    // The process behind the option's engine, for implied volatilities.
    QuantLib::ext::shared_ptr<QuantLib::GeneralizedBlackScholesProcess>
    engineProcess(const QuantLib::Instrument& option) {
        auto engine = QuantLib::ext::dynamic_pointer_cast<QuantLib::OneAssetOptionPortfolioCalculateMany>(
            QuantLib::pricingEngineOf(option));
        QL_REQUIRE(engine, "the option has no Black-Scholes inputs: give them with "
                           "_setPricingParams_GBMConst(x0, rf, div, vol)");
        return engine->process();
    }

    template <class Option>
    Option* withEngine(Option* option, const QuantLib::ext::shared_ptr<QuantLib::PricingEngine>& engine) {
        std::unique_ptr<Option> owned(option);
        owned->setPricingEngine(engine);
        return owned.release();
    }

    QuantLib::ext::shared_ptr<QuantLib::StrikedTypePayoff> payoff(QuantLib::Option::Type type,
                                                          QuantLib::Real strike) {
        return QuantLib::ext::make_shared<QuantLib::PlainVanillaPayoff>(type, strike);
    }

    QuantLib::BarrierOption* newBarrier(QuantLib::Option::Type optionType,
                                        QuantLib::Barrier::Type barrierType,
                                        QuantLib::Real barrier, QuantLib::Real rebate,
                                        QuantLib::Real strike, const QuantLib::Date& maturityDate) {
        return new QuantLib::BarrierOption(barrierType, barrier, rebate,
                                           payoff(optionType, strike),
                                           QuantLib::ext::make_shared<QuantLib::EuropeanExercise>(
                                               maturityDate));
    }
}
%}

%shared_ptr(QuantLib::Option)
%shared_ptr(QuantLib::OneAssetOption)
%shared_ptr(QuantLib::VanillaOption)
%shared_ptr(QuantLib::EuropeanOption)
%shared_ptr(QuantLib::AmericanOption)
%shared_ptr(QuantLib::BermudanOption)
%shared_ptr(QuantLib::BarrierOption)

%feature("docstring") QuantLib::Option "QuantLib's option; Option.Call and Option.Put (module constants Option_Call, Option_Put) are its types.";
%feature("docstring") QuantLib::Barrier "The barrier types Barrier.DownIn, UpIn, DownOut, UpOut (module constants Barrier_*).";
%feature("docstring") QuantLib::BarrierDirection "The side of the spot a barrier lies on: BarrierDirection.Down, BarrierDirection.Up.";
%feature("docstring") QuantLib::OneAssetOption "An option on one underlying, with QuantLib's sensitivities.";
%feature("docstring") QuantLib::OneAssetOption::delta "delta() -> float: dNPV/dspot.";
%feature("docstring") QuantLib::OneAssetOption::gamma "gamma() -> float: d2NPV/dspot2.";
%feature("docstring") QuantLib::OneAssetOption::theta "theta() -> float: dNPV/dt per year of calendar time.";
%feature("docstring") QuantLib::OneAssetOption::thetaPerDay "thetaPerDay() -> float: theta per day (theta / 365).";
%feature("docstring") QuantLib::OneAssetOption::vega "vega() -> float: dNPV/dvol per unit (1.0 = 100 vol points).";
%feature("docstring") QuantLib::OneAssetOption::rho "rho() -> float: dNPV/drf per unit of rate, rf the annually compounded risk-free rate given to the option (the same for every option kind and for batches, where 'rho' is per percentage point).";
%feature("docstring") QuantLib::OneAssetOption::dividendRho "dividendRho() -> float: dNPV/ddiv per unit of rate, div the annually compounded dividend yield given to the option (batches: 'divrho', per percentage point).";
%feature("docstring") QuantLib::OneAssetOption::strikeSensitivity "strikeSensitivity() -> float: dNPV/dstrike (European options).";
%feature("docstring") QuantLib::VanillaOption "An option with a plain-vanilla payoff max(0, +-(spot - strike)).";

%define KESTROVA_OPTION_INPUTS_DOC
"x0 is the spot, strike the strike, rf the risk-free rate and div the dividend yield (both
annually compounded, Actual/365 Fixed, 0.03 = 3%), vol the Black volatility (0.2 = 20%), all
constant from the evaluation date."
%enddef

%feature("docstring") QuantLib::EuropeanOption "
core_EuropeanOption(optionType, x0, strike, rf, div, vol, maturityDate)
core_EuropeanOption(optionType, strike, maturityDate)

A European option priced by the Black formula, with batches (calculateMany).
" KESTROVA_OPTION_INPUTS_DOC " The short form has no engine until
_setPricingParams_GBMConst.

    opt = k.core_EuropeanOption(k.Option_Call, 100.0, 100.0, 0.03, 0.01, 0.2, k.Date(15, 1, 2026))
";
%feature("docstring") QuantLib::AmericanOption "
core_AmericanOption(optionType, x0, strike, rf, div, vol, maturityDate)
core_AmericanOption(optionType, strike, maturityDate)

An option exercisable any day from the evaluation date to maturityDate, priced by
Crank-Nicolson finite differences on a log-spot grid concentrated at the strike (200 points x
100 steps and 400 x 200, extrapolated; within 0.05% of QuantLib's 2,001-step Leisen-Reimer
tree over 0.25-5Y, vols 10-40%, spots 80-120% of the strike, rates 0-5%, dividends 0-3%, for
prices of at least 0.0001 per 100 of strike, and of the converged solution for any price);
vega, rho, dividend rho and theta by revaluation on the same grid. A spot ladder
(calculateMany over \"spot\" alone: npv, delta, gamma or theta) comes from one solve over a grid
covering every spot. " KESTROVA_OPTION_INPUTS_DOC "
";
%feature("docstring") QuantLib::BermudanOption "
core_BermudanOption(optionType, x0, strike, rf, div, vol, exDates)
core_BermudanOption(optionType, strike, exDates)

An option exercisable on the dates exDates (those before the evaluation date are gone),
priced like core_AmericanOption, to the same accuracy.
" KESTROVA_OPTION_INPUTS_DOC "
";
%feature("docstring") QuantLib::BarrierOption "
core_BarrierOption(optionType, barrierType, barrier, rebate, x0, strike, rf, div, vol,
                   maturityDate)
core_BarrierOption(optionType, barrierType, barrier, rebate, strike, maturityDate)

A European knock-in or knock-out option (barrierType one of Barrier_DownIn, Barrier_UpIn,
Barrier_DownOut, Barrier_UpOut; rebate paid when knocked out or never knocked in) priced by
QuantLib's analytic barrier formulas; every sensitivity by revaluation.
" KESTROVA_OPTION_INPUTS_DOC "
";

%define KESTROVA_OPTION_METHODS(Class)
%feature("docstring") Class::impliedVolatility "
impliedVolatility(targetValue) -> float: the volatility at which the option is worth
targetValue, the other inputs as given to the engine.
";
%feature("docstring") Class::_setPricingParams_GBMConst "
_setPricingParams_GBMConst(x0, rf, div, vol): prices the option from now on with a new
engine of its kind on these inputs (spot, annually compounded risk-free rate and dividend
yield, volatility).
";
%enddef
KESTROVA_OPTION_METHODS(QuantLib::EuropeanOption)
KESTROVA_OPTION_METHODS(QuantLib::AmericanOption)
KESTROVA_OPTION_METHODS(QuantLib::BermudanOption)
KESTROVA_OPTION_METHODS(QuantLib::BarrierOption)

// A figure prices the option when it has not been priced; an implied volatility prices it
// many times.
%kestrova_long(QuantLib::OneAssetOption::delta);
%kestrova_long(QuantLib::OneAssetOption::gamma);
%kestrova_long(QuantLib::OneAssetOption::theta);
%kestrova_long(QuantLib::OneAssetOption::thetaPerDay);
%kestrova_long(QuantLib::OneAssetOption::vega);
%kestrova_long(QuantLib::OneAssetOption::rho);
%kestrova_long(QuantLib::OneAssetOption::dividendRho);
%kestrova_long(QuantLib::OneAssetOption::strikeSensitivity);
%kestrova_long(QuantLib::EuropeanOption::impliedVolatility);
%kestrova_long(QuantLib::AmericanOption::impliedVolatility);
%kestrova_long(QuantLib::BermudanOption::impliedVolatility);
%kestrova_long(QuantLib::BarrierOption::impliedVolatility);

%ignore QuantLib::operator<<;
%include <ql/instruments/barriertype.hpp>
%include <qle/instruments/barrierdirection.hpp>

namespace QuantLib {

    // Option's own header holds far more than its type; the type is declared here.
    class Option : public Instrument {
      private:
        Option();
      public:
        enum Type { Put = -1, Call = 1 };
    };

    class OneAssetOption : public Option {
      private:
        OneAssetOption();
      public:
        Real delta() const;
        Real gamma() const;
        Real theta() const;
        Real thetaPerDay() const;
        Real vega() const;
        Real rho() const;
        Real dividendRho() const;
        Real strikeSensitivity() const;
    };

    class VanillaOption : public OneAssetOption {
      private:
        VanillaOption();
    };

    %rename(core_EuropeanOption) EuropeanOption;
    class EuropeanOption : public VanillaOption {
      private:
        EuropeanOption();
      public:
        %extend {
            EuropeanOption(Option::Type optionType, Real x0, Real strike, Real rf, Real div,
                           Real vol, const Date& maturityDate) {
                return withEngine(new QuantLib::EuropeanOption(
                                      payoff(optionType, strike),
                                      QuantLib::ext::make_shared<QuantLib::EuropeanExercise>(maturityDate)),
                                  QuantLibExt::InstrumentFactory::europeanengine(x0, rf, div, vol));
            }
            EuropeanOption(Option::Type optionType, Real strike, const Date& maturityDate) {
                return new QuantLib::EuropeanOption(
                    payoff(optionType, strike),
                    QuantLib::ext::make_shared<QuantLib::EuropeanExercise>(maturityDate));
            }
            Real impliedVolatility(Real targetValue) const {
                return self->impliedVolatility(targetValue, engineProcess(*self));
            }
            void _setPricingParams_GBMConst(Real x0, Real rf, Real div, Real vol) {
                self->setPricingEngine(QuantLibExt::InstrumentFactory::europeanengine(x0, rf, div, vol));
            }
        }
    };

    %rename(core_AmericanOption) AmericanOption;
    class AmericanOption : public VanillaOption {
      private:
        AmericanOption();
      public:
        AmericanOption(Option::Type optionType, Real strike, const Date& maturityDate);
        %extend {
            AmericanOption(Option::Type optionType, Real x0, Real strike, Real rf, Real div,
                           Real vol, const Date& maturityDate) {
                return withEngine(new QuantLib::AmericanOption(optionType, strike, maturityDate),
                                  QuantLibExt::InstrumentFactory::vanillagreeksengine(x0, rf, div, vol));
            }
            Real impliedVolatility(Real targetValue) const {
                return self->impliedVolatility(targetValue, engineProcess(*self));
            }
            void _setPricingParams_GBMConst(Real x0, Real rf, Real div, Real vol) {
                self->setPricingEngine(
                    QuantLibExt::InstrumentFactory::vanillagreeksengine(x0, rf, div, vol));
            }
        }
    };

    %rename(core_BermudanOption) BermudanOption;
    class BermudanOption : public VanillaOption {
      private:
        BermudanOption();
      public:
        BermudanOption(Option::Type optionType, Real strike, const std::vector<Date>& exDates);
        %extend {
            BermudanOption(Option::Type optionType, Real x0, Real strike, Real rf, Real div,
                           Real vol, const std::vector<Date>& exDates) {
                return withEngine(new QuantLib::BermudanOption(optionType, strike, exDates),
                                  QuantLibExt::InstrumentFactory::vanillagreeksengine(x0, rf, div, vol));
            }
            Real impliedVolatility(Real targetValue) const {
                return self->impliedVolatility(targetValue, engineProcess(*self));
            }
            void _setPricingParams_GBMConst(Real x0, Real rf, Real div, Real vol) {
                self->setPricingEngine(
                    QuantLibExt::InstrumentFactory::vanillagreeksengine(x0, rf, div, vol));
            }
        }
    };

    %rename(core_BarrierOption) BarrierOption;
    class BarrierOption : public OneAssetOption {
      private:
        BarrierOption();
      public:
        %extend {
            BarrierOption(Option::Type optionType, Barrier::Type barrierType, Real barrier,
                          Real rebate, Real x0, Real strike, Real rf, Real div, Real vol,
                          const Date& maturityDate) {
                return withEngine(newBarrier(optionType, barrierType, barrier, rebate, strike,
                                             maturityDate),
                                  QuantLibExt::InstrumentFactory::barriergreeksengine(x0, rf, div, vol));
            }
            BarrierOption(Option::Type optionType, Barrier::Type barrierType, Real barrier,
                          Real rebate, Real strike, const Date& maturityDate) {
                return newBarrier(optionType, barrierType, barrier, rebate, strike, maturityDate);
            }
            Real impliedVolatility(Real targetValue) const {
                return self->impliedVolatility(targetValue, engineProcess(*self));
            }
            void _setPricingParams_GBMConst(Real x0, Real rf, Real div, Real vol) {
                self->setPricingEngine(
                    QuantLibExt::InstrumentFactory::barriergreeksengine(x0, rf, div, vol));
            }
        }
    };

}

#endif
