/*
 * Builds Black volatility term structures (constant vols, variance curves and variance surfaces)
 * through overloads that differ in how the market conventions are supplied. Family-name overloads
 * look up the calendar, day counter and business-day convention in marketConvension and forward to
 * the explicit overloads. Tenor overloads turn each tenor into a node date from the reference date
 * before forwarding to the date-based construction. Every surface passes through a check that
 * rejects an empty date list.
 */
#include <qle/factories/blackvolfactory.hpp>
#include <qle/marketconvension.hpp>

namespace QuantLib {

    // Returns one node date per tenor, in tenor order: each tenor is added to the reference date
    // on the calendar and adjusted by the convention, with the end-of-month rule off. Empty tenors
    // give an empty vector.
    std::vector<Date> volatilityNodeDates(const Date& referenceDate,
                                          const std::vector<Period>& tenors,
                                          const Calendar& calendar,
                                          BusinessDayConvention convention) {
        std::vector<Date> dates;
        dates.reserve(tenors.size());
        for (const Period& tenor : tenors)
            dates.push_back(calendar.advance(referenceDate, tenor, convention, false));
        return dates;
    }

    // Returns the same vector it was given, so it can sit inside an argument list; structure only
    // names the caller in the error message.
    const std::vector<Date>& requireVolatilityDates(const std::vector<Date>& dates,
                                                    const std::string& structure) {
        QL_REQUIRE(!dates.empty(), "no dates given for the " << structure);
        return dates;
    }

    namespace {

        // Every surface overload goes through here, so each gets the empty-dates check.
        ext::shared_ptr<BlackVarianceSurface>
        makeSurface(const Date& referenceDate, const Calendar& calendar,
                    const std::vector<Date>& dates, const std::vector<Real>& strikes,
                    const Matrix& vols, const DayCounter& dayCounter) {
            return ext::make_shared<BlackVarianceSurface>(
                referenceDate, calendar, requireVolatilityDates(dates, "black variance surface"),
                strikes, vols, dayCounter);
        }

    } // namespace

    ext::shared_ptr<BlackConstantVol>
    MakeBlackConstantVol(const Date& referenceDate, Volatility vol, const std::string& familyName) {
        // A constant vol needs only the family's calendar and day counter; its business-day
        // convention is not looked up.
        return MakeBlackConstantVol(referenceDate, vol, marketConvension::get_calendar(familyName),
                                    marketConvension::get_daycounter(familyName));
    }

    ext::shared_ptr<BlackConstantVol> MakeBlackConstantVol(const Date& referenceDate,
                                                           Volatility vol, const Calendar& calendar,
                                                           const DayCounter& dayCounter) {
        // BlackConstantVol takes the calendar before the vol, the reverse of this function's
        // parameter order.
        return ext::make_shared<BlackConstantVol>(referenceDate, calendar, vol, dayCounter);
    }

    ext::shared_ptr<QuantLibExt::BlackVarianceCurve>
    MakeBlackVarianceCurve(const Date& referenceDate, const std::vector<Period>& tenors,
                           const std::vector<Volatility>& vols,
                           Interpolator1D::Type interpolatorType, const Calendar& calendar,
                           const DayCounter& dayCounter, BusinessDayConvention convention,
                           bool forceMonotoneVariance) {
        // Tenors become dates on the calendar, after which the calendar is no longer used, since
        // the date-based curve overload takes only a day counter.
        return MakeBlackVarianceCurve(
            referenceDate, volatilityNodeDates(referenceDate, tenors, calendar, convention), vols,
            interpolatorType, dayCounter, forceMonotoneVariance);
    }

    ext::shared_ptr<QuantLibExt::BlackVarianceCurve>
    MakeBlackVarianceCurve(const Date& referenceDate, const std::vector<Period>& tenors,
                           const std::vector<Volatility>& vols,
                           Interpolator1D::Type interpolatorType, const std::string& familyName,
                           bool forceMonotoneVariance) {
        // Family-name form: all three conventions come from marketConvension.
        return MakeBlackVarianceCurve(referenceDate, tenors, vols, interpolatorType,
                                      marketConvension::get_calendar(familyName),
                                      marketConvension::get_daycounter(familyName),
                                      marketConvension::get_businessDayConvention(familyName),
                                      forceMonotoneVariance);
    }

    ext::shared_ptr<QuantLibExt::BlackVarianceCurve>
    MakeBlackVarianceCurve(const Date& referenceDate, const std::vector<Date>& dates,
                           const std::vector<Volatility>& vols,
                           Interpolator1D::Type interpolatorType, const DayCounter& dayCounter,
                           bool forceMonotoneVariance) {
        // Dates and vols reach the curve unchanged, followed by the day counter, the interpolator
        // type and the monotone-variance flag.
        return ext::make_shared<QuantLibExt::BlackVarianceCurve>(
            referenceDate, dates, vols, dayCounter, interpolatorType, forceMonotoneVariance);
    }

    ext::shared_ptr<BlackVarianceSurface>
    MakeBlackVarianceSurface(const Date& referenceDate, const std::vector<Period>& tenors,
                             const std::vector<Real>& strikes, const Matrix& vols,
                             const Calendar& calendar, const DayCounter& dayCounter,
                             BusinessDayConvention convention) {
        // Tenors are mapped to dates with the same calendar and convention that the surface then
        // receives.
        return makeSurface(referenceDate, calendar,
                           volatilityNodeDates(referenceDate, tenors, calendar, convention),
                           strikes, vols, dayCounter);
    }

    ext::shared_ptr<BlackVarianceSurface>
    MakeBlackVarianceSurface(const Date& referenceDate, const std::vector<Period>& tenors,
                             const std::vector<Real>& strikes, const Matrix& vols,
                             const std::string& familyName) {
        return MakeBlackVarianceSurface(referenceDate, tenors, strikes, vols,
                                        marketConvension::get_calendar(familyName),
                                        marketConvension::get_daycounter(familyName),
                                        marketConvension::get_businessDayConvention(familyName));
    }

    ext::shared_ptr<BlackVarianceSurface> MakeBlackVarianceSurface(const Date& referenceDate,
                                                                   const std::vector<Date>& dates,
                                                                   const std::vector<Real>& strikes,
                                                                   const Matrix& vols,
                                                                   const DayCounter& dayCounter) {
        // Dates are taken as given, so the surface receives a default-constructed Calendar rather
        // than a market one.
        return makeSurface(referenceDate, Calendar(), dates, strikes, vols, dayCounter);
    }

} // namespace QuantLib
