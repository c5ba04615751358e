/*
 * Prices barrier options with QuantLib's analytic barrier engine on a process built from constant
 * spot, rates and volatility, and takes every figure from BumpedGreeks, which calls a pricer
 * closure on perturbed inputs. Both calculate and option_calculator go through the static greeks.
 * The first passes the engine's stored inputs and the instrument's arguments. The second passes a
 * batch point's inputs, a plain vanilla payoff for the point and an exercise moved to the point's
 * maturity.
 */
#include <ql/errors.hpp>
#include <ql/instruments/payoffs.hpp>
#include <ql/pricingengines/barrier/analyticbarrierengine.hpp>
#include <ql/settings.hpp>
#include <qle/engines/analyticgreeksbarrierengine.hpp>
#include <qle/processes/processfactory.hpp>

namespace QuantLib {

    namespace {

        // The option's barrier terms are not public: its arguments carry them.
        BarrierOption::arguments barrierTerms(const Instrument& option) {
            BarrierOption::arguments args;
            // Filling a fresh arguments object is how the barrier type, level and rebate are read
            // from the option.
            option.setupArguments(&args);
            return args;
        }

    } // namespace

    AnalyticGreeksBarrierEngine::AnalyticGreeksBarrierEngine(Real x0, Real rf, Real div, Real vol)
        : inputs_{x0, rf, div, vol} {}

    BumpedGreeks
    AnalyticGreeksBarrierEngine::greeks(Barrier::Type barrierType, Real barrier, Real rebate,
                                        const ext::shared_ptr<StrikedTypePayoff>& payoff,
                                        const ext::shared_ptr<Exercise>& exercise,
                                        const GbmConstInputs& inputs) {
        // The closure captures by value, so it stays valid inside BumpedGreeks. Each call builds a
        // new option and process, so a revaluation depends only on the inputs it is given. A
        // nonzero daysEarlier takes the exercise from exerciseAt, with today and the last exercise
        // date.
        auto pricer = [=](const GbmConstInputs& in, Integer daysEarlier) {
            const Date today = Settings::instance().evaluationDate();
            BarrierOption option(
                barrierType, barrier, rebate, payoff,
                daysEarlier == 0 ? exercise
                                 : exerciseAt(*exercise, today, exercise->lastDate(), daysEarlier));
            option.setPricingEngine(ext::make_shared<AnalyticBarrierEngine>(
                QuantLibExt::ProcessFactory::generalizedblackscholesprocess(in.x0, in.rf, in.div,
                                                                            in.vol)));
            BumpedGreeks::Valuation v;
            // Only the NPV is set; BumpedGreeks derives every other figure from such revaluations.
            v.npv = option.NPV();
            return v;
        };
        return BumpedGreeks(pricer, inputs);
    }

    void AnalyticGreeksBarrierEngine::calculate() const {
        auto payoff = ext::dynamic_pointer_cast<StrikedTypePayoff>(arguments_.payoff);
        // A payoff without a strike stops pricing with an error.
        QL_REQUIRE(payoff, "non-striked payoff given");
        greeks(arguments_.barrierType, arguments_.barrier, arguments_.rebate, payoff,
               arguments_.exercise, inputs_)
            .fill(results_);
    }

    // The batch base gets its process from the same factory with the same four inputs as the
    // single-option engine.
    AnalyticGreeksBarrierManyEngine::AnalyticGreeksBarrierManyEngine(Real x0, Real rf, Real div,
                                                                     Real vol)
        : AnalyticGreeksBarrierEngine(x0, rf, div, vol),
          OneAssetOptionPortfolioCalculateMany(
              QuantLibExt::ProcessFactory::generalizedblackscholesprocess(x0, rf, div, vol)) {}

    Real AnalyticGreeksBarrierManyEngine::option_calculator(
        const ext::shared_ptr<Instrument>& instrument, const Parameter& point) {
        const Figure f = figure(point.resultName_);
        // The point's type and strike replace the option's own payoff in every figure, the payoff
        // figure included.
        auto payoff = ext::make_shared<PlainVanillaPayoff>(point.optionType_, point.strike_);
        if (f == Figure::Payoff)
            return (*payoff)(point.spot_);
        auto option = ext::dynamic_pointer_cast<BarrierOption>(instrument);
        QL_REQUIRE(option, "european option type instrument is required");
        const BarrierOption::arguments terms = barrierTerms(*option);
        return greeks(terms.barrierType, terms.barrier, terms.rebate, payoff,
                      exerciseAt(*option->exercise(), point.evalDate_, point.maturity_d_),
                      {point.spot_, point.rf_, point.div_, point.vol_})
            .figure(f);
    }

} // namespace QuantLib
