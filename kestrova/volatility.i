#ifndef kestrova_volatility_i
#define kestrova_volatility_i

%include "date.i"
%include "calendars.i"
%include "daycounters.i"
%include "linearalgebra.i"
%include "vectors.i"
%include "quotes.i"
%include "interpolation.i"
%include "termstructures.i"

%{
#include <ql/termstructures/volatility/equityfx/blackvoltermstructure.hpp>
#include <ql/termstructures/volatility/equityfx/blackconstantvol.hpp>
#include <ql/termstructures/volatility/equityfx/blackvariancesurface.hpp>
#include <ql/termstructures/volatility/swaption/swaptionvolstructure.hpp>
#include <ql/termstructures/volatility/swaption/swaptionconstantvol.hpp>
#include <ql/termstructures/volatility/swaption/swaptionvolmatrix.hpp>
#include <qle/factories/blackvolfactory.hpp>
#include <qle/marketconvension.hpp>
#include <qle/termstructures/volatility/blackvariancecurve.hpp>
%}

%{
// The Python constructors build the structures the factories build; SWIG takes ownership of
// the plain pointer they return.
static QuantLibExt::BlackVarianceCurve*
kestrova_blackVarianceCurve(const QuantLib::Date& referenceDate,
                            const std::vector<QuantLib::Period>& tenors,
                            const std::vector<QuantLib::Volatility>& volatilities,
                            QuantLib::Interpolator1D::Type interpolatorID,
                            const QuantLib::Calendar& cal,
                            const QuantLib::DayCounter& dayCounter,
                            QuantLib::BusinessDayConvention bdc) {
    return new QuantLibExt::BlackVarianceCurve(
        referenceDate, QuantLib::volatilityNodeDates(referenceDate, tenors, cal, bdc),
        volatilities, dayCounter, interpolatorID);
}

static QuantLib::BlackVarianceSurface*
kestrova_blackVarianceSurface(const QuantLib::Date& referenceDate, const QuantLib::Calendar& cal,
                              const std::vector<QuantLib::Period>& tenors,
                              const std::vector<QuantLib::Real>& strikes,
                              const QuantLib::Matrix& blackVols,
                              const QuantLib::DayCounter& dayCounter,
                              QuantLib::BusinessDayConvention bdc) {
    return new QuantLib::BlackVarianceSurface(
        referenceDate, cal,
        QuantLib::requireVolatilityDates(
            QuantLib::volatilityNodeDates(referenceDate, tenors, cal, bdc),
            "black variance surface"),
        strikes, blackVols, dayCounter);
}
%}

%shared_ptr(QuantLib::BlackVolTermStructure)
%shared_ptr(QuantLib::BlackConstantVol)
%shared_ptr(QuantLibExt::BlackVarianceCurve)
%shared_ptr(QuantLib::BlackVarianceSurface)
%shared_ptr(QuantLib::SwaptionVolatilityStructure)
%shared_ptr(QuantLib::ConstantSwaptionVolatility)
%shared_ptr(QuantLib::SwaptionVolatilityMatrix)

// The volatility structures the module builds are QuantLib's, under core_ names; the curve is
// our variant whose interpolation is chosen by its Interpolator1D value.
%rename(core_BlackConstantVol) QuantLib::BlackConstantVol;
%feature("docstring") QuantLib::BlackConstantVol "A constant Black volatility.

core_BlackConstantVol(referenceDate, volatility, family_name) or (referenceDate,
volatility, cal, dayCounter): volatility decimal per year (0.2 is 20%).";
%rename(core_BlackVarianceCurve) QuantLibExt::BlackVarianceCurve;
%feature("docstring") QuantLibExt::BlackVarianceCurve "Black volatilities by maturity, interpolated in variance.

core_BlackVarianceCurve(referenceDate, tenors, volatilities, interpolatorID, family_name),
(referenceDate, tenors, volatilities, interpolatorID, cal, dayCounter, bdc) or
(referenceDate, dates, volatilities, interpolatorID, dayCounter); interpolatorID an
Interpolator1D_* value.";
%rename(core_BlackVarianceSurface) QuantLib::BlackVarianceSurface;
%feature("docstring") QuantLib::BlackVarianceSurface "Black volatilities by maturity and strike.

core_BlackVarianceSurface(referenceDate, tenors, strikes, blackVols, family_name),
(referenceDate, tenors, strikes, blackVols, cal, dayCounter, bdc) or (referenceDate, dates,
strikes, blackVols, dayCounter); blackVols has one row per strike, one column per maturity.";
%rename(core_ConstantSwaptionVolatility) QuantLib::ConstantSwaptionVolatility;
%feature("docstring") QuantLib::ConstantSwaptionVolatility "A constant swaption volatility.

core_ConstantSwaptionVolatility(referenceDate, cal, bdc, volatility, dc,
type=ShiftedLognormal, shift=0.0); volatility a number or a QuoteHandle.";
%rename(core_SwaptionVolatilityMatrix) QuantLib::SwaptionVolatilityMatrix;
%feature("docstring") QuantLib::SwaptionVolatilityMatrix "Swaption volatilities by option tenor (or date) and swap tenor.

core_SwaptionVolatilityMatrix(referenceDate, calendar, bdc, optionTenors or optionDates,
swapTenors, volatilities, dayCounter, flatExtrapolation=False, type=ShiftedLognormal,
shifts=Matrix()); volatilities has one row per option, one column per swap tenor.";

namespace QuantLib {

    class BlackVolTermStructure : public VolatilityTermStructure {
      private:
        BlackVolTermStructure();
      public:
        Volatility blackVol(const Date& maturity, Real strike, bool extrapolate = false) const;
        Volatility blackVol(Time maturity, Real strike, bool extrapolate = false) const;
        Real blackVariance(const Date& maturity, Real strike, bool extrapolate = false) const;
        Real blackVariance(Time maturity, Real strike, bool extrapolate = false) const;
        Volatility blackForwardVol(const Date& date1, const Date& date2, Real strike,
                                   bool extrapolate = false) const;
        Volatility blackForwardVol(Time time1, Time time2, Real strike,
                                   bool extrapolate = false) const;
        Real blackForwardVariance(const Date& date1, const Date& date2, Real strike,
                                  bool extrapolate = false) const;
        Real blackForwardVariance(Time time1, Time time2, Real strike,
                                  bool extrapolate = false) const;
    };

    class BlackConstantVol : public BlackVolTermStructure {
      public:
        %extend {
            //! with the calendar and day counter of a market family
            BlackConstantVol(const QuantLib::Date& referenceDate, QuantLib::Volatility volatility,
                             const std::string& family_name) {
                return new QuantLib::BlackConstantVol(
                    referenceDate, QuantLib::marketConvension::get_calendar(family_name),
                    volatility, QuantLib::marketConvension::get_daycounter(family_name));
            }
            BlackConstantVol(const QuantLib::Date& referenceDate, QuantLib::Volatility volatility,
                             const QuantLib::Calendar& cal,
                             const QuantLib::DayCounter& dayCounter) {
                return new QuantLib::BlackConstantVol(referenceDate, cal, volatility, dayCounter);
            }
        }
    };

    class BlackVarianceSurface : public BlackVolTermStructure {
      public:
        %extend {
            //! \p blackVols has one row per strike and one column per tenor
            BlackVarianceSurface(const QuantLib::Date& referenceDate,
                                 const std::vector<QuantLib::Period>& tenors,
                                 const std::vector<QuantLib::Real>& strikes,
                                 const QuantLib::Matrix& blackVols,
                                 const std::string& family_name) {
                return kestrova_blackVarianceSurface(
                    referenceDate, QuantLib::marketConvension::get_calendar(family_name), tenors,
                    strikes, blackVols, QuantLib::marketConvension::get_daycounter(family_name),
                    QuantLib::marketConvension::get_businessDayConvention(family_name));
            }
            BlackVarianceSurface(const QuantLib::Date& referenceDate,
                                 const std::vector<QuantLib::Period>& tenors,
                                 const std::vector<QuantLib::Real>& strikes,
                                 const QuantLib::Matrix& blackVols, const QuantLib::Calendar& cal,
                                 const QuantLib::DayCounter& dayCounter,
                                 QuantLib::BusinessDayConvention bdc) {
                return kestrova_blackVarianceSurface(referenceDate, cal, tenors, strikes,
                                                     blackVols, dayCounter, bdc);
            }
            BlackVarianceSurface(const QuantLib::Date& referenceDate,
                                 const std::vector<QuantLib::Date>& dates,
                                 const std::vector<QuantLib::Real>& strikes,
                                 const QuantLib::Matrix& blackVols,
                                 const QuantLib::DayCounter& dayCounter) {
                return new QuantLib::BlackVarianceSurface(
                    referenceDate, QuantLib::Calendar(),
                    QuantLib::requireVolatilityDates(dates, "black variance surface"), strikes,
                    blackVols, dayCounter);
            }
        }
    };

    class SwaptionVolatilityStructure : public VolatilityTermStructure {
      private:
        SwaptionVolatilityStructure();
      public:
        const Period& maxSwapTenor() const;
        Time maxSwapLength() const;
        VolatilityType volatilityType() const;
        Volatility volatility(const Period& optionTenor, const Period& swapTenor, Rate strike,
                              bool extrapolate = false) const;
        Volatility volatility(const Date& optionDate, const Period& swapTenor, Rate strike,
                              bool extrapolate = false) const;
        Volatility volatility(Time optionTime, Time swapLength, Rate strike,
                              bool extrapolate = false) const;
        Real blackVariance(const Period& optionTenor, const Period& swapTenor, Rate strike,
                           bool extrapolate = false) const;
        Real blackVariance(const Date& optionDate, const Period& swapTenor, Rate strike,
                           bool extrapolate = false) const;
        Real blackVariance(Time optionTime, Time swapLength, Rate strike,
                           bool extrapolate = false) const;
        Real shift(const Period& optionTenor, const Period& swapTenor,
                   bool extrapolate = false) const;
        Real shift(Time optionTime, Time swapLength, bool extrapolate = false) const;
    };

    class ConstantSwaptionVolatility : public SwaptionVolatilityStructure {
      public:
        ConstantSwaptionVolatility(const Date& referenceDate, const Calendar& cal,
                                   BusinessDayConvention bdc, Volatility volatility,
                                   const DayCounter& dc, VolatilityType type = ShiftedLognormal,
                                   Real shift = 0.0);
        ConstantSwaptionVolatility(const Date& referenceDate, const Calendar& cal,
                                   BusinessDayConvention bdc, const Handle<Quote>& volatility,
                                   const DayCounter& dc, VolatilityType type = ShiftedLognormal,
                                   Real shift = 0.0);
    };

    // Option dates and option tenors are both lists: rank the dates form after the tenors
    // form, the element check of each list decides.
    %typemap(typecheck, precedence=161, noblock=1)
        const std::vector<QuantLib::Date>& optionDates {
        $1 = SWIG_CheckState(swig::asptr($input, (std::vector<QuantLib::Date>**)0));
    }

    class SwaptionVolatilityMatrix : public SwaptionVolatilityStructure {
      public:
        SwaptionVolatilityMatrix(const Date& referenceDate, const Calendar& calendar,
                                 BusinessDayConvention bdc,
                                 const std::vector<Period>& optionTenors,
                                 const std::vector<Period>& swapTenors,
                                 const Matrix& volatilities, const DayCounter& dayCounter,
                                 bool flatExtrapolation = false,
                                 VolatilityType type = ShiftedLognormal,
                                 const Matrix& shifts = Matrix());
        SwaptionVolatilityMatrix(const Date& referenceDate, const Calendar& calendar,
                                 BusinessDayConvention bdc,
                                 const std::vector<Date>& optionDates,
                                 const std::vector<Period>& swapTenors,
                                 const Matrix& volatilities, const DayCounter& dayCounter,
                                 bool flatExtrapolation = false,
                                 VolatilityType type = ShiftedLognormal,
                                 const Matrix& shifts = Matrix());
        const std::vector<Period>& optionTenors() const;
        const std::vector<Date>& optionDates() const;
        const std::vector<Period>& swapTenors() const;
    };

}

namespace QuantLibExt {

    class BlackVarianceCurve : public QuantLib::BlackVolTermStructure {
      public:
        QuantLib::Interpolator1D::Type interpolatorType() const;
        %extend {
            //! \p interpolatorID is an Interpolator1D value, e.g. Interpolator1D_Linear
            BlackVarianceCurve(const QuantLib::Date& referenceDate,
                               const std::vector<QuantLib::Period>& tenors,
                               const std::vector<QuantLib::Volatility>& volatilities,
                               QuantLib::Interpolator1D::Type interpolatorID,
                               const std::string& family_name) {
                return kestrova_blackVarianceCurve(
                    referenceDate, tenors, volatilities, interpolatorID,
                    QuantLib::marketConvension::get_calendar(family_name),
                    QuantLib::marketConvension::get_daycounter(family_name),
                    QuantLib::marketConvension::get_businessDayConvention(family_name));
            }
            BlackVarianceCurve(const QuantLib::Date& referenceDate,
                               const std::vector<QuantLib::Period>& tenors,
                               const std::vector<QuantLib::Volatility>& volatilities,
                               QuantLib::Interpolator1D::Type interpolatorID,
                            const QuantLib::Calendar& cal,
                               const QuantLib::DayCounter& dayCounter,
                               QuantLib::BusinessDayConvention bdc) {
                return kestrova_blackVarianceCurve(referenceDate, tenors, volatilities,
                                                   interpolatorID, cal, dayCounter, bdc);
            }
            BlackVarianceCurve(const QuantLib::Date& referenceDate,
                               const std::vector<QuantLib::Date>& dates,
                               const std::vector<QuantLib::Volatility>& volatilities,
                               QuantLib::Interpolator1D::Type interpolatorID,
                               const QuantLib::DayCounter& dayCounter) {
                return new QuantLibExt::BlackVarianceCurve(
                    referenceDate, dates, volatilities, dayCounter,
                    interpolatorID);
            }
        }
    };

}

namespace QuantLib {
    %template(BlackVolTermStructureHandle) Handle<BlackVolTermStructure>;
    %template(RelinkableBlackVolTermStructureHandle) RelinkableHandle<BlackVolTermStructure>;
    %template(SwaptionVolatilityStructureHandle) Handle<SwaptionVolatilityStructure>;
    %template(RelinkableSwaptionVolatilityStructureHandle)
        RelinkableHandle<SwaptionVolatilityStructure>;
}

#endif
