#ifndef kestrova_curvebootstrap_i
#define kestrova_curvebootstrap_i

// Curves bootstrapped from market quotes, and the node data of the curve family.

%include "common.i"
%include "date.i"
%include "vectors.i"
%include "interpolation.i"
%include "yieldcurves.i"
%include "conventions.i"

%{
#include <qle/factories/yieldcurvefactory.hpp>
#include <qle/termstructures/yield/marketcurverate.hpp>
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

%include "qle/termstructures/yield/marketcurverate.hpp"
%template(MarketCurveRateVector) std::vector<QuantLib::MarketCurveRate>;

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

%kestrova_long(QuantLibExt::YieldCurveFactory::bootstrapping_generic);
%kestrova_long(QuantLibExt::YieldCurveFactory::bootstrapping_ccp);

namespace QuantLibExt {
    %nodefaultctor YieldCurveFactory;
    class YieldCurveFactory {
      public:
        static QuantLib::ext::shared_ptr<QuantLib::YieldCurveExt>
        bootstrapping_generic(const QuantLib::Date& refDate,
                              const std::vector<std::string>& tenors_str,
                              const std::vector<std::string>& rateTypes,
                              const std::vector<double>& quotes,
                              QuantLib::Interpolator1D::Type interpolatorID,
                              const QuantLib::ext::shared_ptr<QuantLib::Extrapolation>& extrapolation,
                              const QuantLib::ext::shared_ptr<QuantLib::MarketConvension>& mc);
        static QuantLib::ext::shared_ptr<QuantLib::YieldCurveExt>
        bootstrapping_ccp(const QuantLib::Date& refDate,
                          const std::vector<std::string>& tenors_str,
                          const std::vector<std::string>& rateTypes,
                          const std::vector<double>& quotes,
                          QuantLib::Interpolator1D::Type interpolatorID,
                          const QuantLib::ext::shared_ptr<QuantLib::Extrapolation>& extrapolation,
                          const std::string& familyname, bool forSettlement);
    };
}


#endif
