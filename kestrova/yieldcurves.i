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
%typemap(check) const boost::shared_ptr<QuantLib::YieldTermStructure>& yieldCurve %{
    if (!$1 || !*$1)
        SWIG_exception_fail(SWIG_ValueError, "invalid null reference in method '$symname', "
                                             "argument $argnum of type '$1_type'");
%}

namespace QuantLib {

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
        boost::shared_ptr<Extrapolation> extrapolation() const;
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

    %rename(core_DiscountFactorCurveExt) DiscountFactorCurveExt;
    class DiscountFactorCurveExt : public YieldCurveExt {
      public:
        DiscountFactorCurveExt(const Date& ref_date, const std::vector<std::string>& periods_str,
                               const std::vector<Real>& discountFactors,
                               Interpolator1D::Type interpolator1DType,
                               Extrapolator1D::Type extrapolator1DType,
                               const std::string& family_name);
    };

    %rename(core_FlatForward) FlatYieldCurveExt;
    class FlatYieldCurveExt : public YieldCurveExt {
      public:
        FlatYieldCurveExt(const Date& ref_date, Rate forward, const Calendar& calendar,
                          const DayCounter& dayCounter, BusinessDayConvention bdc,
                          Compounding compounding);
    };

    %rename(core_ZeroSpreadedTermStructure) ZeroSpreadedTermStructure;
    class ZeroSpreadedTermStructure : public YieldTermStructure {
      private:
        ZeroSpreadedTermStructure();
      public:
        %extend {
            ZeroSpreadedTermStructure(const boost::shared_ptr<YieldTermStructure>& yieldCurve,
                                      Spread spread, Compounding compounding = Continuous,
                                      Frequency frequency = NoFrequency) {
                return new QuantLib::ZeroSpreadedTermStructure(
                    QuantLib::Handle<QuantLib::YieldTermStructure>(yieldCurve),
                    QuantLib::Handle<QuantLib::Quote>(
                        boost::make_shared<QuantLib::SimpleQuote>(spread)),
                    compounding, frequency);
            }
        }
    };

    %rename(core_ForwardSpreadedTermStructure) ForwardSpreadedTermStructure;
    class ForwardSpreadedTermStructure : public YieldTermStructure {
      private:
        ForwardSpreadedTermStructure();
      public:
        %extend {
            ForwardSpreadedTermStructure(const boost::shared_ptr<YieldTermStructure>& yieldCurve,
                                         Spread spread) {
                return new QuantLib::ForwardSpreadedTermStructure(
                    QuantLib::Handle<QuantLib::YieldTermStructure>(yieldCurve),
                    QuantLib::Handle<QuantLib::Quote>(
                        boost::make_shared<QuantLib::SimpleQuote>(spread)));
            }
        }
    };
}

#endif
