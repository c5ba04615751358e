#ifndef kestrova_curveshocks_i
#define kestrova_curveshocks_i

// Bootstrapped curves, the curve builder and the shocked views of a curve.

%include "common.i"
%include "date.i"
%include "vectors.i"
%include "interpolation.i"
%include "yieldcurves.i"
%include "schedules.i"
%include "conventions.i"

%{
#include <qle/factories/yieldcurvefactory.hpp>
#include <qle/termstructures/yield/marketcurverate.hpp>
#include <qle/termstructures/yield/piecewisezerospreadedtermstructureext.hpp>
#include <qle/termstructures/yield/yieldcurvebuilder.hpp>
#include <qle/termstructures/yield/zerospreadedtermstructureext.hpp>
#include <ql/quotes/simplequote.hpp>
%}

// ---- node access on every curve of the YieldCurveExt family ----

%feature("docstring") QuantLib::YieldCurveExt::this_dates
"this_dates() -> DateVector: the node dates of the interpolated curve behind this curve.";
%feature("docstring") QuantLib::YieldCurveExt::this_times
"this_times() -> DoubleVector: the node times, in years from the reference date.";
%feature("docstring") QuantLib::YieldCurveExt::this_data
"this_data() -> DoubleVector: the node zero rates, continuously compounded.";
%feature("docstring") QuantLib::YieldCurveExt::rateTypes
"rateTypes() -> IntVector: the instrument type (MarketCurveRate_Cash, _Swap, _Bond) of each
node of a bootstrapped curve; empty for curves built from rates.";
%extend QuantLib::YieldCurveExt {
    std::vector<QuantLib::Date> this_dates() const { return self->this_dates(); }
    std::vector<double> this_times() const { return self->this_times(); }
    std::vector<double> this_data() const { return self->this_data(); }
    std::vector<int> rateTypes() const {
        return std::vector<int>(self->rateTypes().begin(), self->rateTypes().end());
    }
}

// ---- bootstrapping ----

%feature("docstring") QuantLib::MarketCurveRate
"One market quote to bootstrap from.

MarketCurveRate(tenor, rate, rateType): tenor as text (\"3M\", \"10Y\"), rate as a decimal
(0.03 is 3%), rateType MarketCurveRate_Cash, MarketCurveRate_Swap or MarketCurveRate_Bond.";
%feature("docstring") QuantLib::MarketCurveRate::parse
"parse(text) -> int: the rate type of \"cash\", \"swap\" or \"bond\" (any case).";

namespace QuantLib {
    class MarketCurveRate {
      public:
        enum Type { Cash = 0, Swap = 1, Bond = 2 };
        MarketCurveRate();
        MarketCurveRate(std::string tenor, Rate rate, Type rateType);
        static Type parse(const std::string& text);
        std::string tenor;
        Rate rate;
        Type rateType;
    };
}
%template(MarketCurveRateVector) std::vector<QuantLib::MarketCurveRate>;

%feature("kwargs") QuantLibExt::YieldCurveFactory::bootstrapping_generic;
%feature("kwargs") QuantLibExt::YieldCurveFactory::bootstrapping_ccp;
%feature("docstring") QuantLibExt::YieldCurveFactory
"Curves bootstrapped from market quotes. The module functions core_BootstrapCurve and
core_BootstapSwapCurveCCP are its two operations.";
%feature("docstring") QuantLibExt::YieldCurveFactory::bootstrapping_generic
"core_BootstrapCurve(refDate, tenors_str, rateTypes, quotes, interpolatorID, extrapolation, mc)
-> YieldCurveExt

Bootstraps deposit (\"cash\"), par swap (\"swap\") and par bond (\"bond\") quotes with
QuantLib's iterative bootstrap on zero rates, and returns a zero curve (annually compounded
rates) on the quote tenors. tenors_str: tenors as text; rateTypes: one type text per tenor;
quotes: decimal rates; interpolatorID: an Interpolator1D_ value; extrapolation: fitted to the
new curve and shared with it; mc: a core_VanillaSwapMarketConvension for swap quotes, a
core_FixedBondMarketConvension for bond quotes (either serves cash quotes).
Sets QuantLib's evaluation date to refDate and leaves it there.";
%feature("docstring") QuantLibExt::YieldCurveFactory::bootstrapping_ccp
"core_BootstapSwapCurveCCP(refDate, tenors_str, rateTypes, quotes, interpolatorID,
extrapolation, familyname, forSettlement) -> YieldCurveExt

Quarterly par-swap bootstrap of the cleared KRW market (KRX calendar, Actual/365 (Fixed),
modified following): the quotes are interpolated linearly in time and every quarter up to the
last tenor (in years) is solved as a par swap. Returns 4 nodes a year plus the base date, with
continuously compounded zero rates. The base date is refDate, or the next KRX business day
when forSettlement is True. At least two quotes are needed; the first quarter is priced off
the second quote.";

namespace QuantLibExt {
    %nodefaultctor YieldCurveFactory;
    class YieldCurveFactory {
      public:
        static boost::shared_ptr<QuantLib::YieldCurveExt>
        bootstrapping_generic(const QuantLib::Date& refDate,
                              const std::vector<std::string>& tenors_str,
                              const std::vector<std::string>& rateTypes,
                              const std::vector<double>& quotes,
                              QuantLib::Interpolator1D::Type interpolatorID,
                              const boost::shared_ptr<QuantLib::Extrapolation>& extrapolation,
                              const boost::shared_ptr<QuantLib::MarketConvension>& mc);
        static boost::shared_ptr<QuantLib::YieldCurveExt>
        bootstrapping_ccp(const QuantLib::Date& refDate,
                          const std::vector<std::string>& tenors_str,
                          const std::vector<std::string>& rateTypes,
                          const std::vector<double>& quotes,
                          QuantLib::Interpolator1D::Type interpolatorID,
                          const boost::shared_ptr<QuantLib::Extrapolation>& extrapolation,
                          const std::string& familyname, bool forSettlement);
    };
}

%pythoncode %{
core_BootstrapCurve = YieldCurveFactory.bootstrapping_generic
core_BootstapSwapCurveCCP = YieldCurveFactory.bootstrapping_ccp
%}

// ---- the builder and the shocked views ----

%shared_ptr(QuantLib::YieldCurveBuilder)
%shared_ptr(QuantLib::SpreadedZeroView)
%shared_ptr(QuantLib::ZeroSpreadedTermStructureExt)
%shared_ptr(QuantLib::InterpolatedPiecewiseZeroSpreadedTermStructureExt<QuantLib::BackwardFlat>)

%feature("docstring") QuantLib::YieldCurveBuilder
"Re-dated copies and shocked views of a curve, without touching it.

core_YieldCurveBuilder(yieldCurve): keeps a private copy of the YieldCurveExt description,
builds the base curve from it and holds it behind a relinkable handle (base_curve()). Views
made by zero_shock_wrapper read that handle.";
%feature("docstring") QuantLib::YieldCurveBuilder::base_curve
"base_curve() -> YieldTermStructureHandle: the base handle; it follows set_basecurve.";
%feature("docstring") QuantLib::YieldCurveBuilder::set_basecurve
"set_basecurve(curve): relinks the base handle (and every view reading it) to curve.";
%feature("docstring") QuantLib::YieldCurveBuilder::setback_basecurve
"setback_basecurve(): relinks the base handle to the curve first built.";
%feature("docstring") QuantLib::YieldCurveBuilder::clone
"clone() -> YieldTermStructure: a new curve from the description.
clone(other) -> YieldTermStructure: a new curve from another YieldCurveExt description.
clone(d) -> YieldTermStructure: the description's tenors and rates rolled from Date d.";
%feature("docstring") QuantLib::YieldCurveBuilder::zero_shock_wrapper
"zero_shock_wrapper(shift, useOwnExtrapolation) -> YieldTermStructure: the base curve with
every annually compounded zero rate moved by shift (decimal, 0.0001 is one basis point).
zero_shock_wrapper(interval, shift, useOwnExtrapolation) -> YieldTermStructure: the same on
the times (start, end] of the PeriodInterval only, its tenors rolled from the description's
reference date. With useOwnExtrapolation the view continues beyond the last node from an
extrapolation object of the base curve's kind fitted to the view.";
%feature("docstring") QuantLib::YieldCurveBuilder::shock_clone
"shock_clone(interval, shift, d) -> YieldTermStructure: the description re-dated to d whose
node rates are the base curve's zero rates at its node dates, moved by shift on the nodes whose
tenor lies in the PeriodInterval (bucketed shock of node rates).";
%feature("docstring") QuantLib::YieldCurveBuilder::zero_shock_clone
"zero_shock_clone(interval, shift, curve, d) -> YieldTermStructure: as shock_clone, on the
tenors of another YieldCurveExt description rolled from d (modified following).";

%feature("docstring") QuantLib::ZeroSpreadedTermStructureExt
"A view of a curve whose zero rates carry one constant spread.

core_ZeroSpreadedTermStructureExt(yieldCurve, spread, useOwnExtrapolation,
compounding=Compounded, frequency=Annual): spread (decimal) added to the zero rate quoted with
the compounding and frequency; with useOwnExtrapolation, beyond the curve's last node the view
continues from a fitted copy of the curve's extrapolation object.";
%feature("docstring") QuantLib::InterpolatedPiecewiseZeroSpreadedTermStructureExt<QuantLib::BackwardFlat>
"A view of a curve whose zero rates carry a backward-flat spread between dates.

core_PiecewiseZeroSpreadedTermStructureExt(yieldCurve, spreads, dates, useOwnExtrapolation,
compounding=Compounded, frequency=Annual): spreads (decimals) one per date; the spread is 0
before the first date and after the last one, and on (d[i-1], d[i]] it is spreads[i].";

namespace QuantLib {

    %rename(core_YieldCurveBuilder) YieldCurveBuilder;
    class YieldCurveBuilder {
      public:
        YieldCurveBuilder(const YieldCurveExt& yieldCurve);
        Handle<YieldTermStructure> base_curve() const;
        void set_basecurve(const boost::shared_ptr<YieldTermStructure>& curve) const;
        void setback_basecurve() const;
        boost::shared_ptr<YieldTermStructure> clone() const;
        boost::shared_ptr<YieldTermStructure> clone(const YieldCurveExt& other) const;
        boost::shared_ptr<YieldTermStructure> clone(const Date& d) const;
        boost::shared_ptr<YieldTermStructure> zero_shock_wrapper(Real shift,
                                                                 bool useOwnExtrapolation) const;
        boost::shared_ptr<YieldTermStructure>
        zero_shock_wrapper(const PeriodInterval& interval, Real shift,
                           bool useOwnExtrapolation) const;
        boost::shared_ptr<YieldTermStructure> shock_clone(const PeriodInterval& interval,
                                                          Real shift, const Date& d) const;
        boost::shared_ptr<YieldTermStructure>
        zero_shock_clone(const PeriodInterval& interval, Real shift, const YieldCurveExt& curve,
                         const Date& d) const;
    };

    %nodefaultctor SpreadedZeroView;
    class SpreadedZeroView : public YieldTermStructure {
      public:
        Handle<YieldTermStructure> underlying() const;
        bool useOwnExtrapolation() const;
        boost::shared_ptr<Extrapolation> extrapolation() const;
    };

    %feature("kwargs") ZeroSpreadedTermStructureExt::ZeroSpreadedTermStructureExt;
    %rename(core_ZeroSpreadedTermStructureExt) ZeroSpreadedTermStructureExt;
    class ZeroSpreadedTermStructureExt : public SpreadedZeroView {
      public:
        %extend {
            ZeroSpreadedTermStructureExt(
                const boost::shared_ptr<QuantLib::YieldTermStructure>& yieldCurve, Real spread,
                bool useOwnExtrapolation, QuantLib::Compounding compounding = QuantLib::Compounded,
                QuantLib::Frequency frequency = QuantLib::Annual) {
                return new QuantLib::ZeroSpreadedTermStructureExt(
                    QuantLib::Handle<QuantLib::YieldTermStructure>(yieldCurve),
                    QuantLib::Handle<QuantLib::Quote>(
                        boost::make_shared<QuantLib::SimpleQuote>(spread)),
                    useOwnExtrapolation, compounding, frequency);
            }
        }
    };

    %feature("kwargs") InterpolatedPiecewiseZeroSpreadedTermStructureExt<BackwardFlat>::InterpolatedPiecewiseZeroSpreadedTermStructureExt;
    class BackwardFlat;
    template <class Interpolator>
    class InterpolatedPiecewiseZeroSpreadedTermStructureExt : public SpreadedZeroView {
      public:
        std::vector<Date> spreadDates() const;
        %extend {
            InterpolatedPiecewiseZeroSpreadedTermStructureExt(
                const boost::shared_ptr<QuantLib::YieldTermStructure>& yieldCurve,
                const std::vector<double>& spreads, const std::vector<QuantLib::Date>& dates,
                bool useOwnExtrapolation, QuantLib::Compounding compounding = QuantLib::Compounded,
                QuantLib::Frequency frequency = QuantLib::Annual) {
                std::vector<QuantLib::Handle<QuantLib::Quote>> quotes;
                for (double s : spreads)
                    quotes.emplace_back(boost::make_shared<QuantLib::SimpleQuote>(s));
                return new QuantLib::InterpolatedPiecewiseZeroSpreadedTermStructureExt<
                    QuantLib::BackwardFlat>(QuantLib::Handle<QuantLib::YieldTermStructure>(yieldCurve),
                                            quotes, dates, useOwnExtrapolation, compounding,
                                            frequency);
            }
        }
    };
    %template(core_PiecewiseZeroSpreadedTermStructureExt)
        InterpolatedPiecewiseZeroSpreadedTermStructureExt<BackwardFlat>;
}

#endif
