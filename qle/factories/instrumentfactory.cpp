/*
 * Builds options on constant Black-Scholes inputs and attaches a pricing engine before returning
 * them. Each public builder makes the instrument and passes it through withEngine, together with
 * an engine built from the same x0, rf, div and vol. Every call makes its own process and engine,
 * so no two instruments share one. The European and *_for_greeks builders take their engines from
 * InstrumentFactory's three engine factories. americanoption and bermudanoption use fdEngine, and
 * barrieroption uses QuantLib's AnalyticBarrierEngine.
 */
#include <ql/exercise.hpp>
#include <ql/instruments/payoffs.hpp>
#include <ql/methods/finitedifferences/solvers/fdmbackwardsolver.hpp>
#include <ql/pricingengines/barrier/analyticbarrierengine.hpp>
#include <ql/pricingengines/vanilla/fdblackscholesvanillaengine.hpp>
#include <qle/engines/analyticeuropeanmanyengine.hpp>
#include <qle/engines/analyticgreeksbarrierengine.hpp>
#include <qle/engines/fdvanillaoptiongreeksengine.hpp>
#include <qle/factories/instrumentfactory.hpp>
#include <qle/processes/processfactory.hpp>

namespace QuantLibExt {

    using namespace QuantLib;

    namespace {

        // Sets the engine and returns the same pointer with its concrete type kept, so each
        // builder can build, price-enable and return its option in one expression.
        template <class T>
        QuantLib::ext::shared_ptr<T>
        withEngine(QuantLib::ext::shared_ptr<T> instrument,
                   const QuantLib::ext::shared_ptr<PricingEngine>& engine) {
            instrument->setPricingEngine(engine);
            return instrument;
        }

        // QuantLib's own engine for the options built without batches
        QuantLib::ext::shared_ptr<PricingEngine> fdEngine(Real x0, Real rf, Real div, Real vol) {
            // Fixed grid: 200 time steps and 200 space points, plus 2 damping steps ahead of the
            // Crank-Nicolson scheme. A finer grid costs more time on every pricing.
            const Size timeSteps = 200, gridPoints = 200, dampingSteps = 2;
            return QuantLib::ext::make_shared<FdBlackScholesVanillaEngine>(
                ProcessFactory::generalizedblackscholesprocess(x0, rf, div, vol), timeSteps,
                gridPoints, dampingSteps, FdmSchemeDesc::CrankNicolson());
        }

        // Both barrier builders share this: a plain vanilla payoff on the strike and a single
        // European exercise at maturityDate. The barrier level and rebate go to BarrierOption
        // unchanged.
        QuantLib::ext::shared_ptr<BarrierOption> barrier(Option::Type type,
                                                         Barrier::Type barrierType, Real barrier,
                                                         Real rebate, Real strike,
                                                         const Date& maturityDate) {
            return QuantLib::ext::make_shared<BarrierOption>(
                barrierType, barrier, rebate,
                QuantLib::ext::make_shared<PlainVanillaPayoff>(type, strike),
                QuantLib::ext::make_shared<EuropeanExercise>(maturityDate));
        }

    } // namespace

    // Analytic engine over ProcessFactory's Black-Scholes process, so spot, rates and volatility
    // stay constant for the instrument's life.
    QuantLib::ext::shared_ptr<PricingEngine> InstrumentFactory::europeanengine(Real x0, Real rf,
                                                                               Real div, Real vol) {
        return QuantLib::ext::make_shared<AnalyticEuropeanManyEngine>(
            ProcessFactory::generalizedblackscholesprocess(x0, rf, div, vol));
    }

    // Unlike europeanengine, this engine takes the raw inputs itself rather than a process built
    // here.
    QuantLib::ext::shared_ptr<PricingEngine>
    InstrumentFactory::vanillagreeksengine(Real x0, Real rf, Real div, Real vol) {
        return QuantLib::ext::make_shared<FDVanillaOptionGreeksManyEngine>(x0, rf, div, vol);
    }

    // Also built from the raw inputs; used only by barrieroption_for_greeks.
    QuantLib::ext::shared_ptr<PricingEngine>
    InstrumentFactory::barriergreeksengine(Real x0, Real rf, Real div, Real vol) {
        return QuantLib::ext::make_shared<AnalyticGreeksBarrierManyEngine>(x0, rf, div, vol);
    }

    QuantLib::ext::shared_ptr<EuropeanOption>
    InstrumentFactory::europeanoption(Option::Type type, Real x0, Real strike, Real rf, Real div,
                                      Real vol, const Date& maturityDate) {
        // The payoff and exercise are built inline because only the European option uses this
        // pairing.
        return withEngine(QuantLib::ext::make_shared<EuropeanOption>(
                              QuantLib::ext::make_shared<PlainVanillaPayoff>(type, strike),
                              QuantLib::ext::make_shared<EuropeanExercise>(maturityDate)),
                          europeanengine(x0, rf, div, vol));
    }

    QuantLib::ext::shared_ptr<AmericanOption>
    InstrumentFactory::americanoption_for_greeks(Option::Type type, Real x0, Real strike, Real rf,
                                                 Real div, Real vol, const Date& maturityDate) {
        // Same instrument as americanoption; only the engine differs.
        return withEngine(QuantLib::ext::make_shared<AmericanOption>(type, strike, maturityDate),
                          vanillagreeksengine(x0, rf, div, vol));
    }

    QuantLib::ext::shared_ptr<BermudanOption>
    InstrumentFactory::bermudanoption_for_greeks(Option::Type type, Real x0, Real strike, Real rf,
                                                 Real div, Real vol,
                                                 const std::vector<Date>& exDates) {
        // exDates go to BermudanOption as given.
        return withEngine(QuantLib::ext::make_shared<BermudanOption>(type, strike, exDates),
                          vanillagreeksengine(x0, rf, div, vol));
    }

    QuantLib::ext::shared_ptr<BarrierOption> InstrumentFactory::barrieroption_for_greeks(
        Option::Type type, Barrier::Type barrierType, Real barrierLevel, Real rebate, Real x0,
        Real strike, Real rf, Real div, Real vol, const Date& maturityDate) {
        // Same barrier instrument as barrieroption; only the engine differs.
        return withEngine(barrier(type, barrierType, barrierLevel, rebate, strike, maturityDate),
                          barriergreeksengine(x0, rf, div, vol));
    }

    QuantLib::ext::shared_ptr<AmericanOption>
    InstrumentFactory::americanoption(Option::Type type, Real x0, Real strike, Real rf, Real div,
                                      Real vol, const Date& maturityDate) {
        // The finite-difference engine is built per call with the same fixed 200 by 200 grid.
        return withEngine(QuantLib::ext::make_shared<AmericanOption>(type, strike, maturityDate),
                          fdEngine(x0, rf, div, vol));
    }

    QuantLib::ext::shared_ptr<BermudanOption>
    InstrumentFactory::bermudanoption(Option::Type type, Real x0, Real strike, Real rf, Real div,
                                      Real vol, const std::vector<Date>& exDates) {
        // Same finite-difference engine as americanoption, applied to the exDates exercise.
        return withEngine(QuantLib::ext::make_shared<BermudanOption>(type, strike, exDates),
                          fdEngine(x0, rf, div, vol));
    }

    QuantLib::ext::shared_ptr<BarrierOption>
    InstrumentFactory::barrieroption(Option::Type type, Barrier::Type barrierType,
                                     Real barrierLevel, Real rebate, Real x0, Real strike, Real rf,
                                     Real div, Real vol, const Date& maturityDate) {
        // The analytic barrier engine is given the process directly; no greeks engine with batches
        // is involved.
        return withEngine(barrier(type, barrierType, barrierLevel, rebate, strike, maturityDate),
                          QuantLib::ext::make_shared<AnalyticBarrierEngine>(
                              ProcessFactory::generalizedblackscholesprocess(x0, rf, div, vol)));
    }

} // namespace QuantLibExt
