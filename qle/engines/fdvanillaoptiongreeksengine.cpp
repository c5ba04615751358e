#include <ql/errors.hpp>
#include <ql/instruments/payoffs.hpp>
#include <ql/methods/finitedifferences/solvers/fdmbackwardsolver.hpp>
#include <ql/pricingengines/vanilla/fdblackscholesvanillaengine.hpp>
#include <ql/settings.hpp>
#include <qle/engines/fdvanillaoptiongreeksengine.hpp>
#include <qle/processes/processfactory.hpp>

namespace QuantLib {

    namespace {

        ext::shared_ptr<StrikedTypePayoff> strikedPayoff(const ext::shared_ptr<Payoff>& payoff) {
            auto striked = ext::dynamic_pointer_cast<StrikedTypePayoff>(payoff);
            QL_REQUIRE(striked, "non-striked payoff given");
            return striked;
        }

    } // namespace

    FDVanillaOptionGreeksEngine::FDVanillaOptionGreeksEngine(Real x0, Real rf, Real div, Real vol)
        : inputs_{x0, rf, div, vol} {}

    BumpedGreeks
    FDVanillaOptionGreeksEngine::greeks(const ext::shared_ptr<StrikedTypePayoff>& payoff,
                                        const ext::shared_ptr<Exercise>& exercise,
                                        const GbmConstInputs& inputs) {
        QL_REQUIRE(exercise->type() == Exercise::American || exercise->type() == Exercise::Bermudan,
                   "unknown exercise type");
        auto pricer = [payoff, exercise](const GbmConstInputs& in, Integer daysEarlier) {
            const Date today = Settings::instance().evaluationDate();
            VanillaOption option(
                payoff, daysEarlier == 0
                            ? exercise
                            : exerciseAt(*exercise, today, exercise->lastDate(), daysEarlier));
            option.setPricingEngine(ext::make_shared<FdBlackScholesVanillaEngine>(
                QuantLibExt::ProcessFactory::generalizedblackscholesprocess(in.x0, in.rf, in.div,
                                                                            in.vol),
                timeSteps, gridPoints, dampingSteps, FdmSchemeDesc::CrankNicolson()));
            BumpedGreeks::Valuation v;
            v.npv = option.NPV();
            v.delta = option.delta();
            v.gamma = option.gamma();
            return v;
        };
        return BumpedGreeks(pricer, inputs);
    }

    void FDVanillaOptionGreeksEngine::calculate() const {
        greeks(strikedPayoff(arguments_.payoff), arguments_.exercise, inputs_).fill(results_);
    }

    FDVanillaOptionGreeksManyEngine::FDVanillaOptionGreeksManyEngine(Real x0, Real rf, Real div,
                                                                     Real vol)
        : FDVanillaOptionGreeksEngine(x0, rf, div, vol),
          OneAssetOptionPortfolioCalculateMany(
              QuantLibExt::ProcessFactory::generalizedblackscholesprocess(x0, rf, div, vol)) {}

    Real FDVanillaOptionGreeksManyEngine::option_calculator(
        const ext::shared_ptr<Instrument>& instrument, const Parameter& point) {
        const Figure f = figure(point.resultName_);
        auto payoff = ext::make_shared<PlainVanillaPayoff>(point.optionType_, point.strike_);
        if (f == Figure::Payoff)
            return (*payoff)(point.spot_);
        auto option = ext::dynamic_pointer_cast<OneAssetOption>(instrument);
        QL_REQUIRE(option, "european option type instrument is required");
        return greeks(payoff, exerciseAt(*option->exercise(), point.evalDate_, point.maturity_d_),
                      {point.spot_, point.rf_, point.div_, point.vol_})
            .figure(f);
    }

} // namespace QuantLib
