/*
 * Builds American and Bermudan vanilla options from a type, a strike and dates; each pairs a plain
 * vanilla payoff with the matching exercise.
 */
#include <ql/exercise.hpp>
#include <ql/instruments/payoffs.hpp>
#include <ql/settings.hpp>
#include <qle/instruments/earlyexerciseoptions.hpp>

namespace QuantLib {

    // The exercise window opens at the evaluation date current when this constructor runs, not at
    // later evaluation dates.
    AmericanOption::AmericanOption(Option::Type type, Real strike, const Date& maturityDate)
        : VanillaOption(ext::make_shared<PlainVanillaPayoff>(type, strike),
                        ext::make_shared<AmericanExercise>(Settings::instance().evaluationDate(),
                                                           maturityDate)) {}

    BermudanOption::BermudanOption(Option::Type type, Real strike,
                                   const std::vector<Date>& exerciseDates)
        : VanillaOption(ext::make_shared<PlainVanillaPayoff>(type, strike),
                        ext::make_shared<BermudanExercise>(exerciseDates)) {}

} // namespace QuantLib
