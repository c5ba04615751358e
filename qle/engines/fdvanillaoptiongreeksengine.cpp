/*
 * Prices American and Bermudan vanilla options with the extrapolated finite-difference solver and
 * turns its readings into BumpedGreeks figures. The single-option engine builds one solver per
 * calculation and a pricer closure that re-solves it for each shifted input set or day-earlier
 * exercise. The batch engine does the same point by point, except that a spot-only ladder for
 * value, delta, gamma or theta is served from one or two solves read at every spot. Rates are
 * converted with ln(1 + r) before each solve, and times run on Actual/365 (Fixed) from the
 * evaluation date.
 */
#include <algorithm>
#include <cmath>
#include <ql/errors.hpp>
#include <ql/instruments/payoffs.hpp>
#include <ql/settings.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <qle/engines/fdvanillagridsolver.hpp>
#include <qle/engines/fdvanillaoptiongreeksengine.hpp>
#include <qle/processes/processfactory.hpp>

namespace QuantLib {

    namespace {

        ext::shared_ptr<StrikedTypePayoff> strikedPayoff(const ext::shared_ptr<Payoff>& payoff) {
            auto striked = ext::dynamic_pointer_cast<StrikedTypePayoff>(payoff);
            // Payoffs without a strike and option type fail here.
            QL_REQUIRE(striked, "non-striked payoff given");
            return striked;
        }

        // an exercise as the solver reads it: times from the evaluation date on the
        // Actual/365 (Fixed) axis of the process's curves
        struct ExerciseTimes {
            Time maturity = 0.0, earliest = 0.0;
            std::vector<Time> bermudan;
        };

        ExerciseTimes exerciseTimes(const Exercise& exercise, const Date& today) {
            const Actual365Fixed dc;
            ExerciseTimes t;
            // The last exercise date sets the maturity, and it must come after today because the
            // solver needs a positive maturity.
            t.maturity = dc.yearFraction(today, exercise.lastDate());
            QL_REQUIRE(t.maturity > 0.0, "last exercise date "
                                             << exercise.lastDate()
                                             << " is not after the evaluation date " << today);
            if (exercise.type() == Exercise::American) {
                // American exercise opens at the first date, floored at today, so a window that is
                // already open gives earliest 0.
                t.earliest = std::max(0.0, dc.yearFraction(today, exercise.dates().front()));
            } else {
                // Bermudan dates before today are dropped; a date equal to today gives time 0,
                // which the solver takes as exercise now.
                for (const Date& d : exercise.dates())
                    if (d >= today)
                        t.bermudan.push_back(dc.yearFraction(today, d));
            }
            return t;
        }

        void solveOn(FdVanillaExtrapolatedSolver& solver, const Exercise& exercise,
                     const GbmConstInputs& in) {
            // Times are measured from Settings' evaluation date.
            const ExerciseTimes t = exerciseTimes(exercise, Settings::instance().evaluationDate());
            // ln(1 + r) turns an annually compounded rate into its continuous equivalent: 5% gives
            // about 0.04879.
            solver.solve(std::log(1.0 + in.rf), std::log(1.0 + in.div), in.vol, t.maturity,
                         t.bermudan, t.earliest);
        }

        ext::shared_ptr<Exercise> dayEarlier(const ext::shared_ptr<Exercise>& exercise,
                                             Integer daysEarlier) {
            // Zero days returns the exercise unchanged; otherwise every date moves so the last
            // falls that many days earlier.
            return daysEarlier == 0 ? exercise
                                    : exerciseAt(*exercise, Settings::instance().evaluationDate(),
                                                 exercise->lastDate(), daysEarlier);
        }

    } // namespace

    FDVanillaOptionGreeksEngine::FDVanillaOptionGreeksEngine(Real x0, Real rf, Real div, Real vol)
        : inputs_{x0, rf, div, vol} {}

    BumpedGreeks
    FDVanillaOptionGreeksEngine::greeks(const ext::shared_ptr<StrikedTypePayoff>& payoff,
                                        const ext::shared_ptr<Exercise>& exercise,
                                        const GbmConstInputs& inputs) {
        // European exercise fails here; only early exercise goes to the grid.
        QL_REQUIRE(exercise->type() == Exercise::American || exercise->type() == Exercise::Bermudan,
                   "unknown exercise type");
        // One grid, laid for the base inputs, serves every revaluation: the shifted values
        // differ by the inputs' effect alone, not by a moved grid.
        const Time maturity =
            exerciseTimes(*exercise, Settings::instance().evaluationDate()).maturity;
        // Both spot bounds are the base spot; the padding w of at least 0.0055 in ln S keeps spots
        // within that distance on the grid.
        auto solver = ext::make_shared<FdVanillaExtrapolatedSolver>(
            payoff->optionType(), payoff->strike(), inputs.x0, inputs.x0, inputs.vol, maturity);
        // The closure shares the solver, so each call overwrites the previous solve. It supplies
        // delta and gamma, so BumpedGreeks makes no spot revaluations for it.
        auto pricer = [solver, exercise](const GbmConstInputs& in, Integer daysEarlier) {
            solveOn(*solver, *dayEarlier(exercise, daysEarlier), in);
            const FdVanillaGridSolver::Reading r = solver->at(in.x0);
            BumpedGreeks::Valuation v;
            v.npv = r.value;
            v.delta = r.delta;
            v.gamma = r.gamma;
            return v;
        };
        return BumpedGreeks(pricer, inputs);
    }

    void FDVanillaOptionGreeksEngine::calculate() const {
        // A new BumpedGreeks for each calculation, so nothing is cached between calculations.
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
        // The payoff figure needs no solve.
        if (f == Figure::Payoff)
            return (*payoff)(point.spot_);
        auto option = ext::dynamic_pointer_cast<OneAssetOption>(instrument);
        QL_REQUIRE(option, "european option type instrument is required");
        // The exercise is rebuilt around the point's evaluation date and maturity before pricing.
        return greeks(payoff, exerciseAt(*option->exercise(), point.evalDate_, point.maturity_d_),
                      {point.spot_, point.rf_, point.div_, point.vol_})
            .figure(f);
    }

    Matrix
    FDVanillaOptionGreeksManyEngine::calculateMany(const ext::shared_ptr<Instrument>& instrument,
                                                   const CalculateManyParameter& request) {
        auto option = ext::dynamic_pointer_cast<OneAssetOption>(instrument);
        const auto& names = request.parameterNames();
        // Only a one-dimensional ladder over spot alone, with values, takes the shared-solve path;
        // anything else goes point by point through the base class.
        const bool spotLadder = option && request.dimension() == 1 && names.size() == 1 &&
                                Parameter::field(names.front()) == Parameter::Spot &&
                                !request.values().empty();
        if (!spotLadder)
            return OneAssetOptionPortfolioCalculateMany::calculateMany(instrument, request);
        const Figure f = figure(request.resultName());
        // Vega and the two rho figures need shifted inputs, so they also go point by point.
        if (f != Figure::NPV && f != Figure::Delta && f != Figure::Gamma && f != Figure::Theta)
            return OneAssetOptionPortfolioCalculateMany::calculateMany(instrument, request);
        request.checkShape();
        const Parameter base = basePoint(*option);
        const std::vector<Real>& values = request.values().front();
        std::vector<Real> spots(values.size());
        for (Size i = 0; i < spots.size(); ++i) {
            Parameter p = base;
            p.shift(Parameter::Spot, request.operands().front(), values[i]);
            spots[i] = p.spot_;
            // a spot the grid cannot hold is valued (or fails) point by point
            if (!(spots[i] > 0.0) || !std::isfinite(spots[i]))
                return OneAssetOptionPortfolioCalculateMany::calculateMany(instrument, request);
        }
        Matrix result(spots.size(), 1);
        // An empty ladder gives an empty matrix.
        if (spots.empty())
            return result;
        auto payoff = ext::make_shared<PlainVanillaPayoff>(base.optionType_, base.strike_);
        const ext::shared_ptr<Exercise> exercise =
            exerciseAt(*option->exercise(), base.evalDate_, base.maturity_d_);
        const GbmConstInputs in{base.spot_, base.rf_, base.div_, base.vol_};
        // One solve over a grid that covers every spot of the ladder; its nodes around the
        // strike are those of each point's own grid.
        FdVanillaExtrapolatedSolver solver(base.optionType_, base.strike_,
                                           *std::min_element(spots.begin(), spots.end()),
                                           *std::max_element(spots.begin(), spots.end()), base.vol_,
                                           exerciseTimes(*exercise, base.evalDate_).maturity);
        // Solved once on the base point's inputs; across the ladder only the reading spot changes.
        solveOn(solver, *exercise, in);
        for (Size i = 0; i < spots.size(); ++i) {
            const FdVanillaGridSolver::Reading r = solver.at(spots[i]);
            // For theta this stores today's value, later subtracted from the day-earlier value.
            result[i][0] = f == Figure::Delta ? r.delta : (f == Figure::Gamma ? r.gamma : r.value);
        }
        if (f != Figure::Theta)
            return result;
        try {
            // A second solve on the same grid with every exercise date one day earlier.
            solveOn(solver, *dayEarlier(exercise, 1), in);
        } catch (Error&) {
            // as for one point: no exercise date is left a day earlier
            for (Size i = 0; i < spots.size(); ++i)
                result[i][0] = BumpedGreeks::noTheta;
            return result;
        }
        for (Size i = 0; i < spots.size(); ++i)
            result[i][0] = solver.at(spots[i]).value - result[i][0];
        return result;
    }

} // namespace QuantLib
