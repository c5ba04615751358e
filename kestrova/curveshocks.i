#ifndef kestrova_curveshocks_i
#define kestrova_curveshocks_i

// The curve builder: re-dated copies and shocked views of a curve.

%include "common.i"
%include "date.i"
%include "vectors.i"
%include "interpolation.i"
%include "yieldcurves.i"
%include "schedules.i"

%{
#include <qle/termstructures/yield/piecewisezerospreadedtermstructureext.hpp>
#include <qle/termstructures/yield/yieldcurvebuilder.hpp>
#include <qle/termstructures/yield/zerospreadedtermstructureext.hpp>
#include <ql/quotes/simplequote.hpp>
%}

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
        void set_basecurve(const QuantLib::ext::shared_ptr<YieldTermStructure>& curve) const;
        void setback_basecurve() const;
        QuantLib::ext::shared_ptr<YieldTermStructure> clone() const;
        QuantLib::ext::shared_ptr<YieldTermStructure> clone(const YieldCurveExt& other) const;
        QuantLib::ext::shared_ptr<YieldTermStructure> clone(const Date& d) const;
        QuantLib::ext::shared_ptr<YieldTermStructure> zero_shock_wrapper(Real shift,
                                                                 bool useOwnExtrapolation) const;
        QuantLib::ext::shared_ptr<YieldTermStructure>
        zero_shock_wrapper(const PeriodInterval& interval, Real shift,
                           bool useOwnExtrapolation) const;
        QuantLib::ext::shared_ptr<YieldTermStructure> shock_clone(const PeriodInterval& interval,
                                                          Real shift, const Date& d) const;
        QuantLib::ext::shared_ptr<YieldTermStructure>
        zero_shock_clone(const PeriodInterval& interval, Real shift, const YieldCurveExt& curve,
                         const Date& d) const;
    };

    %nodefaultctor SpreadedZeroView;
    class SpreadedZeroView : public YieldTermStructure {
      public:
        Handle<YieldTermStructure> underlying() const;
        bool useOwnExtrapolation() const;
        QuantLib::ext::shared_ptr<Extrapolation> extrapolation() const;
    };

    %rename(core_ZeroSpreadedTermStructureExt) ZeroSpreadedTermStructureExt;
    class ZeroSpreadedTermStructureExt : public SpreadedZeroView {
      public:
        %extend {
            ZeroSpreadedTermStructureExt(
                const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& yieldCurve, Real spread,
                bool useOwnExtrapolation, QuantLib::Compounding compounding = QuantLib::Compounded,
                QuantLib::Frequency frequency = QuantLib::Annual) {
                return new QuantLib::ZeroSpreadedTermStructureExt(
                    QuantLib::Handle<QuantLib::YieldTermStructure>(yieldCurve),
                    QuantLib::Handle<QuantLib::Quote>(
                        QuantLib::ext::make_shared<QuantLib::SimpleQuote>(spread)),
                    useOwnExtrapolation, compounding, frequency);
            }
        }
    };

    class BackwardFlat;
    template <class Interpolator>
    class InterpolatedPiecewiseZeroSpreadedTermStructureExt : public SpreadedZeroView {
      public:
        std::vector<Date> spreadDates() const;
        %extend {
            InterpolatedPiecewiseZeroSpreadedTermStructureExt(
                const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& yieldCurve,
                const std::vector<double>& spreads, const std::vector<QuantLib::Date>& dates,
                bool useOwnExtrapolation, QuantLib::Compounding compounding = QuantLib::Compounded,
                QuantLib::Frequency frequency = QuantLib::Annual) {
                std::vector<QuantLib::Handle<QuantLib::Quote>> quotes;
                for (double s : spreads)
                    quotes.emplace_back(QuantLib::ext::make_shared<QuantLib::SimpleQuote>(s));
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
