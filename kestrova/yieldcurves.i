#ifndef kestrova_yieldcurves_i
#define kestrova_yieldcurves_i

%include "common.i"
%include "date.i"
%include "vectors.i"
%include "calendars.i"
%include "daycounters.i"
%include "handles.i"
%include "interestrate.i"
%include "interpolation.i"
%include "termstructures.i"

%{
#include <qle/termstructures/yield/yieldcurveext.hpp>
#include <ql/quotes/simplequote.hpp>
#include <ql/termstructures/yield/forwardspreadedtermstructure.hpp>
#include <ql/termstructures/yield/zerospreadedtermstructure.hpp>
#include <ql/termstructures/yieldtermstructure.hpp>
%}

%shared_ptr(QuantLib::YieldTermStructure)
%shared_ptr(QuantLib::YieldCurveExt)
%shared_ptr(QuantLib::ZeroYieldCurveExt)
%shared_ptr(QuantLib::DiscountFactorCurveExt)
%shared_ptr(QuantLib::FlatYieldCurveExt)
%shared_ptr(QuantLib::ZeroSpreadedTermStructure)
%shared_ptr(QuantLib::ForwardSpreadedTermStructure)

// A curve argument that the callee reads at once must not be None.
%typemap(check) const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& yieldCurve %{
    if (!$1 || !*$1)
        SWIG_exception_fail(SWIG_ValueError, "invalid null reference in method '$symname', "
                                             "argument $argnum of type '$1_type'");
%}

namespace QuantLib {

    %feature("docstring") YieldTermStructure "A yield curve: discount factors, zero and forward rates from its reference date.";
    %feature("docstring") YieldTermStructure::discount "The discount factor to a date d or a time t (years from the reference date); extrapolate allows points past maxDate().";
    %feature("docstring") YieldTermStructure::zeroRate "The zero rate to a date (on resultDayCounter) or a time, as an InterestRate quoted with comp (k.Continuous or a text) and freq (k.Annual or a text).";
    %feature("docstring") YieldTermStructure::forwardRate "The forward rate between two dates, a date and a period, or two times, as an InterestRate quoted with comp and freq.";
    class YieldTermStructure : public TermStructure {
      private:
        YieldTermStructure();
      public:
        DiscountFactor discount(const Date& d, bool extrapolate = false) const;
        DiscountFactor discount(Time t, bool extrapolate = false) const;
        InterestRate zeroRate(const Date& d, const DayCounter& resultDayCounter,
                              Compounding comp, Frequency freq = Annual,
                              bool extrapolate = false) const;
        InterestRate zeroRate(Time t, Compounding comp, Frequency freq = Annual,
                              bool extrapolate = false) const;
        InterestRate forwardRate(const Date& d1, const Date& d2,
                                 const DayCounter& resultDayCounter, Compounding comp,
                                 Frequency freq = Annual, bool extrapolate = false) const;
        InterestRate forwardRate(const Date& d, const Period& p,
                                 const DayCounter& resultDayCounter, Compounding comp,
                                 Frequency freq = Annual, bool extrapolate = false) const;
        InterestRate forwardRate(Time t1, Time t2, Compounding comp, Frequency freq = Annual,
                                 bool extrapolate = false) const;
    };

    %template(YieldTermStructureHandle) Handle<YieldTermStructure>;
    %template(RelinkableYieldTermStructureHandle) RelinkableHandle<YieldTermStructure>;

    class YieldCurveExt : public YieldTermStructure {
      private:
        YieldCurveExt();
      public:
        BusinessDayConvention businessDayConvention() const;
        Compounding compounding() const;
        Date dateFromPeriod(const Period& p) const;
        QuantLib::ext::shared_ptr<Extrapolation> extrapolation() const;
        %rename(setSmithwilsonParameter) set_smithwilson_parameter;
        void set_smithwilson_parameter(Real alpha, Rate ufr) const;
        %rename(smithwilsonAlpha) smithwilson_alpha;
        Real smithwilson_alpha() const;
        %rename(smithwilsonUFR) smithwilson_ufr;
        Rate smithwilson_ufr() const;
        %extend {
            std::string json() const { return self->json_serialize(); }
        }
    };

    %feature("docstring") ZeroYieldCurveExt "A yield curve from zero rates at tenors.

core_ZeroYieldCurveExt(ref_date, periods_str, zero_rates, interpolator1DType,
extrapolator1DType, calendar, dayCounter, bdc, compounding): zero rates (decimal, 0.03 is
3%) at the tenors periods_str (\"1Y\", \"6M\", ...) from ref_date, interpolated by an
Interpolator1D_* value and extrapolated by an Extrapolator1D_* value; the rates are quoted
with compounding (k.Continuous or a text such as \"continuous\") on dayCounter.";
    %rename(core_ZeroYieldCurveExt) ZeroYieldCurveExt;
    class ZeroYieldCurveExt : public YieldCurveExt {
      public:
        ZeroYieldCurveExt(const Date& ref_date, const std::vector<std::string>& periods_str,
                          const std::vector<Real>& zero_rates,
                          Interpolator1D::Type interpolator1DType,
                          Extrapolator1D::Type extrapolator1DType, const Calendar& calendar,
                          const DayCounter& dayCounter, BusinessDayConvention bdc,
                          Compounding compounding);
    };

    %feature("docstring") DiscountFactorCurveExt "A yield curve from discount factors at tenors.

core_DiscountFactorCurveExt(ref_date, periods_str, discountFactors, interpolator1DType,
extrapolator1DType, family_name): discount factors at the tenors periods_str from
ref_date; the calendar, day counter and conventions are those of the market family
family_name (\"IRSKRW_KRCCP\", \"IRSUSD\", \"KTB\", \"NULL\").";
    %rename(core_DiscountFactorCurveExt) DiscountFactorCurveExt;
    class DiscountFactorCurveExt : public YieldCurveExt {
      public:
        DiscountFactorCurveExt(const Date& ref_date, const std::vector<std::string>& periods_str,
                               const std::vector<Real>& discountFactors,
                               Interpolator1D::Type interpolator1DType,
                               Extrapolator1D::Type extrapolator1DType,
                               const std::string& family_name);
    };

    %feature("docstring") FlatYieldCurveExt "A flat yield curve.

core_FlatForward(ref_date, forward, calendar, dayCounter, bdc, compounding): the rate
forward (decimal) from ref_date, quoted with compounding (k.Continuous, or text) on
dayCounter. Example: core_FlatForward(today, 0.03, NullCalendar(), Actual365Fixed(),
ModifiedFollowing, Continuous).";
    %rename(core_FlatForward) FlatYieldCurveExt;
    class FlatYieldCurveExt : public YieldCurveExt {
      public:
        FlatYieldCurveExt(const Date& ref_date, Rate forward, const Calendar& calendar,
                          const DayCounter& dayCounter, BusinessDayConvention bdc,
                          Compounding compounding);
    };

    %feature("docstring") ZeroSpreadedTermStructure "A curve whose zero rates are another curve's plus a constant spread.

core_ZeroSpreadedTermStructure(yieldCurve, spread, compounding=Continuous,
frequency=NoFrequency): spread is decimal, added to the zero rates of yieldCurve quoted with
compounding and frequency.";
    %rename(core_ZeroSpreadedTermStructure) ZeroSpreadedTermStructure;
    class ZeroSpreadedTermStructure : public YieldTermStructure {
      private:
        ZeroSpreadedTermStructure();
      public:
        %extend {
            ZeroSpreadedTermStructure(const QuantLib::ext::shared_ptr<YieldTermStructure>& yieldCurve,
                                      Spread spread, Compounding compounding = Continuous,
                                      Frequency frequency = NoFrequency) {
                return new QuantLib::ZeroSpreadedTermStructure(
                    QuantLib::Handle<QuantLib::YieldTermStructure>(yieldCurve),
                    QuantLib::Handle<QuantLib::Quote>(
                        QuantLib::ext::make_shared<QuantLib::SimpleQuote>(spread)),
                    compounding, frequency);
            }
        }
    };

    %feature("docstring") ForwardSpreadedTermStructure "A curve whose instantaneous forwards are another curve's plus a constant spread.

core_ForwardSpreadedTermStructure(yieldCurve, spread): spread is decimal.";
    %rename(core_ForwardSpreadedTermStructure) ForwardSpreadedTermStructure;
    class ForwardSpreadedTermStructure : public YieldTermStructure {
      private:
        ForwardSpreadedTermStructure();
      public:
        %extend {
            ForwardSpreadedTermStructure(const QuantLib::ext::shared_ptr<YieldTermStructure>& yieldCurve,
                                         Spread spread) {
                return new QuantLib::ForwardSpreadedTermStructure(
                    QuantLib::Handle<QuantLib::YieldTermStructure>(yieldCurve),
                    QuantLib::Handle<QuantLib::Quote>(
                        QuantLib::ext::make_shared<QuantLib::SimpleQuote>(spread)));
            }
        }
    };
}

#endif
