/*
 * Builds a QuantLib GeneralizedBlackScholesProcess from four plain numbers, wrapping each in a
 * quote or a flat term structure that starts at the global evaluation date.
 */
#include <ql/quotes/simplequote.hpp>
#include <ql/settings.hpp>
#include <ql/termstructures/volatility/equityfx/blackconstantvol.hpp>
#include <ql/termstructures/yield/flatforward.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <qle/processes/processfactory.hpp>

namespace QuantLibExt {

    using namespace QuantLib;

    QuantLib::ext::shared_ptr<GeneralizedBlackScholesProcess>
    ProcessFactory::generalizedblackscholesprocess(Real x0, Real rf, Real div, Real vol) {
        // The date is read once per call, so processes built before and after a change of the
        // evaluation date start on different dates.
        const Date today = Settings::instance().evaluationDate();
        const Actual365Fixed dc;
        auto flat = [&](Real r) {
            return Handle<YieldTermStructure>(
                QuantLib::ext::make_shared<FlatForward>(today, r, dc, Compounded, Annual));
        };
        // The constructor takes the dividend curve before the risk-free curve, which is why
        // flat(div) comes ahead of flat(rf).
        return QuantLib::ext::make_shared<GeneralizedBlackScholesProcess>(
            Handle<Quote>(QuantLib::ext::make_shared<SimpleQuote>(x0)), flat(div), flat(rf),
            Handle<BlackVolTermStructure>(
                QuantLib::ext::make_shared<BlackConstantVol>(today, NullCalendar(), vol, dc)));
    }

} // namespace QuantLibExt
