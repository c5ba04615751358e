// A Black variance curve with a named interpolator.
#ifndef kestrova_qle_termstructures_volatility_blackvariancecurve_hpp
#define kestrova_qle_termstructures_volatility_blackvariancecurve_hpp

#include <ql/math/interpolations/backwardflatinterpolation.hpp>
#include <ql/math/interpolations/cubicinterpolation.hpp>
#include <ql/math/interpolations/forwardflatinterpolation.hpp>
#include <ql/math/interpolations/linearinterpolation.hpp>
#include <ql/math/interpolations/loginterpolation.hpp>
#include <ql/termstructures/volatility/equityfx/blackvariancecurve.hpp>
#include <qle/math/interpolations/interpolatortypes.hpp>

namespace QuantLibExt {

    /*! QuantLib's Black variance curve with its variance interpolation chosen by name at run
        time rather than by template argument.
    */
    class BlackVarianceCurve : public QuantLib::BlackVarianceCurve {
      public:
        // With the default forceMonotoneVariance the QuantLib base refuses black volatilities
        // whose total variance falls from one date to the next. The dates must not be empty.
        BlackVarianceCurve(const QuantLib::Date& referenceDate,
                           const std::vector<QuantLib::Date>& dates,
                           const std::vector<QuantLib::Volatility>& blackVolCurve,
                           const QuantLib::DayCounter& dayCounter,
                           QuantLib::Interpolator1D::Type interpolatorType,
                           bool forceMonotoneVariance = true);

        // The type the curve was built with, which the interpolation itself does not expose.
        QuantLib::Interpolator1D::Type interpolatorType() const { return interpolatorType_; }

      private:
        QuantLib::Interpolator1D::Type interpolatorType_;
    };

    /*! An interpolator, in QuantLib's sense, that builds the interpolation named by an
        Interpolator1D value.
    */
    class NamedInterpolator1D {
      public:
        // Only stores the type; nothing is checked until interpolate() is called, so an unknown
        // type fails there.
        explicit NamedInterpolator1D(QuantLib::Interpolator1D::Type type) : type_(type) {}
        // Has the interpolate(xBegin, xEnd, yBegin) signature that QuantLib's setInterpolation
        // calls, so it can stand in for a template interpolator.
        template <class I1, class I2>
        QuantLib::Interpolation interpolate(const I1& xBegin, const I1& xEnd,
                                            const I2& yBegin) const;

      private:
        QuantLib::Interpolator1D::Type type_;
    };

} // namespace QuantLibExt

namespace QuantLibExt {

    template <class I1, class I2>
    QuantLib::Interpolation NamedInterpolator1D::interpolate(const I1& xBegin, const I1& xEnd,
                                                             const I2& yBegin) const {
        using namespace QuantLib;
        // The flat and linear types map one to one onto QuantLib classes; every other type is
        // looked up as a cubic variant.
        switch (type_) {
        case Interpolator1D::BackwardFlat:
            return BackwardFlatInterpolation(xBegin, xEnd, yBegin);
        case Interpolator1D::ForwardFlat:
            return ForwardFlatInterpolation(xBegin, xEnd, yBegin);
        case Interpolator1D::Linear:
            return LinearInterpolation(xBegin, xEnd, yBegin);
        case Interpolator1D::LogLinear:
            return LogLinearInterpolation(xBegin, xEnd, yBegin);
        // Breaking out, rather than returning, sends all remaining types to the cubic settings
        // lookup below.
        default:
            break;
        }
        // Value-initialized so that no field is left indeterminate when the lookup fails.
        CubicInterpolatorSettings cubic{};
        // The lookup reports whether the type is a cubic variant; any other value fails, printing
        // the type's number.
        QL_REQUIRE(cubicInterpolatorSettings(type_, cubic),
                   "unknown Interpolator1D (" << int(type_) << ")");
        // Both branches put a zero second derivative at each end (natural spline); only the log
        // form and the settings' derivative approximation and monotonic flag differ.
        if (cubic.logCubic)
            return LogCubicInterpolation(xBegin, xEnd, yBegin, cubic.derivativeApprox,
                                         cubic.monotonic, CubicInterpolation::SecondDerivative, 0.0,
                                         CubicInterpolation::SecondDerivative, 0.0);
        // Plain cubic on the variances themselves, used when the settings do not ask for the log
        // form.
        return CubicInterpolation(xBegin, xEnd, yBegin, cubic.derivativeApprox, cubic.monotonic,
                                  CubicInterpolation::SecondDerivative, 0.0,
                                  CubicInterpolation::SecondDerivative, 0.0);
    }

} // namespace QuantLibExt

#endif
