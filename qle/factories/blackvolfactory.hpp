// Black volatility structures built from plain inputs (constant, curve or surface).
#ifndef kestrova_qle_factories_blackvolfactory_hpp
#define kestrova_qle_factories_blackvolfactory_hpp

#include <ql/math/matrix.hpp>
#include <ql/termstructures/volatility/equityfx/blackconstantvol.hpp>
#include <ql/termstructures/volatility/equityfx/blackvariancesurface.hpp>
#include <qle/termstructures/volatility/blackvariancecurve.hpp>
#include <string>
#include <vector>

namespace QuantLib {

    //! Node dates of a volatility structure: each tenor advanced from the reference date.
    std::vector<Date> volatilityNodeDates(const Date& referenceDate,
                                          const std::vector<Period>& tenors,
                                          const Calendar& calendar,
                                          BusinessDayConvention convention);

    //! \p dates, refused when empty: QuantLib's structures read the first date unchecked
    const std::vector<Date>& requireVolatilityDates(const std::vector<Date>& dates,
                                                    const std::string& structure);

    //! with the calendar and day counter of a market family
    ext::shared_ptr<BlackConstantVol>
    MakeBlackConstantVol(const Date& referenceDate, Volatility vol, const std::string& familyName);
    ext::shared_ptr<BlackConstantVol> MakeBlackConstantVol(const Date& referenceDate,
                                                           Volatility vol, const Calendar& calendar,
                                                           const DayCounter& dayCounter);

    ext::shared_ptr<QuantLibExt::BlackVarianceCurve>
    MakeBlackVarianceCurve(const Date& referenceDate, const std::vector<Period>& tenors,
                           const std::vector<Volatility>& vols,
                           Interpolator1D::Type interpolatorType, const Calendar& calendar,
                           const DayCounter& dayCounter, BusinessDayConvention convention,
                           bool forceMonotoneVariance = true);
    //! with the calendar, day counter and business-day convention of a market family
    ext::shared_ptr<QuantLibExt::BlackVarianceCurve>
    MakeBlackVarianceCurve(const Date& referenceDate, const std::vector<Period>& tenors,
                           const std::vector<Volatility>& vols,
                           Interpolator1D::Type interpolatorType, const std::string& familyName,
                           bool forceMonotoneVariance = true);
    ext::shared_ptr<QuantLibExt::BlackVarianceCurve>
    MakeBlackVarianceCurve(const Date& referenceDate, const std::vector<Date>& dates,
                           const std::vector<Volatility>& vols,
                           Interpolator1D::Type interpolatorType, const DayCounter& dayCounter,
                           bool forceMonotoneVariance = true);

    //! \p vols has one row per strike and one column per node date
    ext::shared_ptr<BlackVarianceSurface>
    MakeBlackVarianceSurface(const Date& referenceDate, const std::vector<Period>& tenors,
                             const std::vector<Real>& strikes, const Matrix& vols,
                             const Calendar& calendar, const DayCounter& dayCounter,
                             BusinessDayConvention convention);
    ext::shared_ptr<BlackVarianceSurface>
    MakeBlackVarianceSurface(const Date& referenceDate, const std::vector<Period>& tenors,
                             const std::vector<Real>& strikes, const Matrix& vols,
                             const std::string& familyName);
    //! The surface has no calendar: nothing can be dated from it by tenor.
    ext::shared_ptr<BlackVarianceSurface> MakeBlackVarianceSurface(const Date& referenceDate,
                                                                   const std::vector<Date>& dates,
                                                                   const std::vector<Real>& strikes,
                                                                   const Matrix& vols,
                                                                   const DayCounter& dayCounter);

} // namespace QuantLib

#endif
