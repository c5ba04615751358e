/*
 * Builds the extended Black variance curve. The dates are checked before QuantLib's base
 * constructor sees them, the interpolator type is recorded, and the base's variance interpolation
 * is replaced by the one named by that type.
 */
#include <qle/termstructures/volatility/blackvariancecurve.hpp>

namespace QuantLibExt {

    namespace {

        // QuantLib reads dates[0] before any size check.
        const std::vector<QuantLib::Date>& nonEmpty(const std::vector<QuantLib::Date>& dates) {
            // Called inside the base-class initializer, so an empty list fails with this message
            // before the base indexes into it.
            QL_REQUIRE(!dates.empty(), "no dates given for the black variance curve");
            return dates;
        }

    } // namespace

    BlackVarianceCurve::BlackVarianceCurve(const QuantLib::Date& referenceDate,
                                           const std::vector<QuantLib::Date>& dates,
                                           const std::vector<QuantLib::Volatility>& blackVolCurve,
                                           const QuantLib::DayCounter& dayCounter,
                                           QuantLib::Interpolator1D::Type interpolatorType,
                                           bool forceMonotoneVariance)
        : QuantLib::BlackVarianceCurve(referenceDate, nonEmpty(dates), blackVolCurve, dayCounter,
                                       forceMonotoneVariance),
          interpolatorType_(interpolatorType) {
        // QuantLib's setInterpolation rebuilds the variance interpolation over the base's times
        // and variances and notifies observers.
        setInterpolation(NamedInterpolator1D(interpolatorType));
    }

} // namespace QuantLibExt
