/*
 * Builds yield curves from market quotes. bootstrapping turns each quote into a deposit, swap or
 * fixed-bond rate helper, or their time-based variants. It bootstraps a piecewise zero curve with
 * the chosen interpolator, reads annually compounded zero rates at node dates, and returns them as
 * a ZeroYieldCurveExt; its MarketCurveRate overload only splits the records into parallel vectors.
 * bootstrapping_ccp skips the helpers: it strips quarterly discount factors straight from linearly
 * interpolated par quotes and passes continuous zero rates to BootstrapYieldCurveCCPExt. Only
 * bootstrapping moves the evaluation date, keeping it at the reference date on success and
 * restoring it on failure.
 */
#include <qle/termstructures/yield/bootstrapyieldcurveext.hpp>

#include <cmath>
#include <ql/currency.hpp>
#include <ql/errors.hpp>
#include <ql/instruments/bonds/fixedratebond.hpp>
#include <ql/math/interpolations/backwardflatinterpolation.hpp>
#include <ql/math/interpolations/cubicinterpolation.hpp>
#include <ql/math/interpolations/forwardflatinterpolation.hpp>
#include <ql/math/interpolations/linearinterpolation.hpp>
#include <ql/math/interpolations/loginterpolation.hpp>
#include <ql/quotes/simplequote.hpp>
#include <ql/settings.hpp>
#include <ql/termstructures/yield/bondhelpers.hpp>
#include <ql/termstructures/yield/ratehelpers.hpp>
#include <ql/time/calendars/southkorea.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <qle/marketconvension.hpp>
#include <qle/termstructures/yield/piecewiseyieldcurveext.hpp>
#include <qle/termstructures/yield/timedratehelpers.hpp>
#include <qle/time/calendars/memoizedcalendar.hpp>
#include <qle/time/scheduleext.hpp>
#include <qle/utilities/dataparsers.hpp>
#include <qle/utilities/inputchecks.hpp>
#include <qle/utilities/interruption.hpp>
#include <sstream>
#include <string>

namespace QuantLib {

    // Calendar, day counter, business-day convention and compounding all come from the family's
    // market convention; the rate types are stored once the base is built.
    BootstrapYieldCurveExt::BootstrapYieldCurveExt(
        const Date& refDate, const std::vector<Period>& tenors, const std::vector<Rate>& quotes,
        const std::vector<MarketCurveRate::Type>& rateTypes, Interpolator1D::Type interpolator,
        Extrapolator1D::Type extrapolator, const std::string& family)
        : YieldCurveExt(refDate, tenors, quotes, interpolator, extrapolator,
                        marketConvension::get_calendar(family),
                        marketConvension::get_daycounter(family),
                        marketConvension::get_businessDayConvention(family),
                        marketConvension::get_compounding(family), family, Swap) {
        rateTypes_ = rateTypes;
    }

    // Takes zero rates already computed on explicit dates, with continuous compounding and the
    // family's calendar, day counter and convention.
    BootstrapYieldCurveCCPExt::BootstrapYieldCurveCCPExt(
        const Date& baseDate, const std::vector<Period>& tenors, const std::vector<Date>& dates,
        const std::vector<Rate>& zeroRates, const std::vector<MarketCurveRate::Type>& rateTypes,
        Interpolator1D::Type interpolator, Extrapolator1D::Type extrapolator,
        const std::string& family)
        : YieldCurveExt(
              baseDate, tenors, zeroRates, interpolator, extrapolator,
              marketConvension::get_calendar(family), marketConvension::get_daycounter(family),
              marketConvension::get_businessDayConvention(family), Continuous, family, Zero) {
        // Set before build_this_yield_ts, which receives the node dates separately from the
        // tenors.
        baseDate_ = baseDate;
        rateTypes_ = rateTypes;
        build_this_yield_ts(dates);
        // Lets the curve be queried beyond its last node date.
        enableExtrapolation();
    }

    namespace {

        // The bootstrap moves the evaluation date to the curve's reference date and leaves it
        // there once the curve is built; a bootstrap that fails, or is stopped, gives the
        // caller's date back.
        class EvaluationDateOnFailure {
          public:
            // The old date is saved before assigning, because assigning notifies every observer of
            // the evaluation date.
            explicit EvaluationDateOnFailure(const Date& d)
                : saved_(Settings::instance().evaluationDate()) {
                Settings::instance().evaluationDate() = d;
            }
            // Runs on every exit, including unwinding from a failed check or bootstrap; only
            // keep() leaves the new date in place.
            ~EvaluationDateOnFailure() {
                if (kept_)
                    return;
                // The destructor may run while an exception is unwinding, and a second exception
                // escaping it would end the process.
                try {
                    Settings::instance().evaluationDate() = saved_;
                } catch (...) {
                    // an observer failing on the way back must not end the process while the
                    // bootstrap's own error is on its way
                }
            }
            // Not copyable, so the saved date is written back at most once.
            EvaluationDateOnFailure(const EvaluationDateOnFailure&) = delete;
            EvaluationDateOnFailure& operator=(const EvaluationDateOnFailure&) = delete;
            // Called only after the curve object exists, so a throw anywhere before it restores
            // the caller's date.
            void keep() { kept_ = true; }

          private:
            Date saved_;
            bool kept_ = false;
        };

        // The plain QuantLib index of an extended one: a swap helper clones the index it is
        // given onto its own relinkable curve handle and relinks that handle while it
        // bootstraps, which the extended index's clone would not follow.
        ext::shared_ptr<IborIndex> plainIndex(const IborIndex& i, const Calendar& fixingCalendar) {
            // Carries over the family name, tenor, fixing days, currency, convention, end-of-month
            // flag and day counter, and uses the given fixing calendar. It gets no forecasting
            // curve, so the helper links its own.
            return ext::make_shared<IborIndex>(
                i.familyName(), i.tenor(), i.fixingDays(), i.currency(), fixingCalendar,
                i.businessDayConvention(), i.endOfMonth(), i.dayCounter());
        }

        // Bootstraps to an accuracy of 1e-12 and reads each node as an annually compounded zero
        // rate without asking for extrapolation. Errors from the bootstrap surface here and are
        // caught by the caller.
        template <class I>
        std::vector<Rate> bootstrappedZeroRates(const Date& refDate,
                                                const std::vector<ext::shared_ptr<RateHelper>>& h,
                                                const DayCounter& dc, const I& interpolator,
                                                const std::vector<Date>& nodeDates) {
            PiecewiseYieldCurveExt<ZeroYieldExt, I> curve(refDate, h, dc, 1.0e-12, interpolator);
            std::vector<Rate> rates;
            rates.reserve(nodeDates.size());
            for (const Date& d : nodeDates)
                rates.push_back(curve.zeroRate(d, dc, Compounded, Annual, false).rate());
            return rates;
        }

        // Turns the run-time interpolator type into the matching template instantiation, with the
        // same flat, linear and cubic split as NamedInterpolator1D.
        std::vector<Rate> bootstrappedZeroRates(const Date& refDate,
                                                const std::vector<ext::shared_ptr<RateHelper>>& h,
                                                const DayCounter& dc, Interpolator1D::Type type,
                                                const std::vector<Date>& nodeDates) {
            switch (type) {
            case Interpolator1D::BackwardFlat:
                return bootstrappedZeroRates(refDate, h, dc, BackwardFlat(), nodeDates);
            case Interpolator1D::ForwardFlat:
                return bootstrappedZeroRates(refDate, h, dc, ForwardFlat(), nodeDates);
            case Interpolator1D::Linear:
                return bootstrappedZeroRates(refDate, h, dc, Linear(), nodeDates);
            case Interpolator1D::LogLinear:
                return bootstrappedZeroRates(refDate, h, dc, LogLinear(), nodeDates);
            default:
                break;
            }
            // The lookup fills c only for cubic variants; anything else fails with the type's
            // number.
            CubicInterpolatorSettings c;
            QL_REQUIRE(cubicInterpolatorSettings(type, c),
                       "unknown interpolator1DType: " << int(type));
            // A zero second derivative at both ends gives a natural spline for either cubic form.
            const auto bc = CubicInterpolation::SecondDerivative;
            if (c.logCubic)
                return bootstrappedZeroRates(
                    refDate, h, dc, LogCubic(c.derivativeApprox, c.monotonic, bc, 0.0, bc, 0.0),
                    nodeDates);
            return bootstrappedZeroRates(refDate, h, dc,
                                         Cubic(c.derivativeApprox, c.monotonic, bc, 0.0, bc, 0.0),
                                         nodeDates);
        }

        // The helpers of one bootstrap: the convention's terms, and its calendar as the helpers
        // read it (the memoized calendar when they price on times).
        struct HelperTerms {
            // Held by reference: the convention must outlive the terms, which live only for one
            // bootstrapping call.
            const MarketConvension& mc;
            // When onTimes is set this is the memoized wrapper of the convention's calendar, built
            // once per bootstrap.
            Calendar calendar;
            // Selects the Timed helper classes instead of QuantLib's date-based ones.
            bool onTimes;

            // a calendar of the index with the same holidays, sharing the memory if it can
            Calendar fixingCalendar(const IborIndex& i) const {
                // Date-based helpers use the index's own calendar unchanged.
                if (!onTimes)
                    return i.fixingCalendar();
                // Calendar equality in QuantLib compares names, so an index on the convention's
                // calendar reuses the wrapper already built.
                return i.fixingCalendar() == calendar ? calendar
                                                      : MemoizedCalendar(i.fixingCalendar());
            }
        };

        // Builds one helper per quote, each reading its own SimpleQuote fixed at that quote's
        // value.
        ext::shared_ptr<RateHelper> rateHelper(const Date& refDate, const Period& period,
                                               Rate quote, MarketCurveRate::Type type,
                                               const HelperTerms& terms) {
            const MarketConvension& mc = terms.mc;
            const Calendar& calendar = terms.calendar;
            Handle<Quote> q(ext::make_shared<SimpleQuote>(quote));
            switch (type) {
            // Deposits settle with zero fixing days and no end-of-month rule, in either branch.
            case MarketCurveRate::Cash:
                if (terms.onTimes)
                    // the index QuantLib's deposit helper builds for itself from these terms
                    return ext::make_shared<TimedDepositRateHelper>(
                        q, ext::make_shared<IborIndex>("no-fix", period, 0, Currency(), calendar,
                                                       mc.businessDayConvention_, false,
                                                       mc.dayCounter_));
                return ext::make_shared<DepositRateHelper>(
                    q, period, 0, calendar, mc.businessDayConvention_, false, mc.dayCounter_);
            case MarketCurveRate::Swap: {
                // Swap quotes need a swap convention, which supplies the index and the fixed leg's
                // frequency.
                auto swap = dynamic_cast<const MarketConvension_VanillaSwap*>(&mc);
                QL_REQUIRE(swap, "MarketConvension_VanillaSwap is required");
                QL_REQUIRE(swap->iborIndex_, "the swap convention has no index");
                // The plain copy lets the helper relink the forecasting curve it bootstraps.
                auto index = plainIndex(*swap->iborIndex_, terms.fixingCalendar(*swap->iborIndex_));
                if (terms.onTimes)
                    return ext::make_shared<TimedSwapRateHelper>(
                        q, period, calendar, swap->couponTenor_.frequency(),
                        mc.businessDayConvention_, mc.dayCounter_, index);
                // The fixed leg's frequency comes from the coupon tenor, and its convention and
                // day counter from the curve's convention.
                return ext::make_shared<SwapRateHelper>(
                    q, period, calendar, swap->couponTenor_.frequency(), mc.businessDayConvention_,
                    mc.dayCounter_, index);
            }
            case MarketCurveRate::Bond: {
                auto bond = dynamic_cast<const MarketConvension_FixedBond*>(&mc);
                QL_REQUIRE(bond, "MarketConvension_FixedBond is required");
                // Settlement is the reference date moved forward by the bond's settlement days in
                // business days, rolled Following.
                Date settlement = calendar.advance(refDate, bond->settlementDays_, Days, Following);
                // Generated backward from maturity, so any short stub falls at the start.
                ScheduleExt schedule(settlement, period, bond->couponTenor_, calendar,
                                     mc.businessDayConvention_, DateGeneration::Backward);
                // The quote is used as the coupon of a bond priced at 100 (face and redemption
                // 100, no issue date), so the bootstrap finds the curve on which that bond is at
                // par.
                Handle<Quote> par(ext::make_shared<SimpleQuote>(100.0));
                return ext::make_shared<FixedRateBondHelper>(
                    par, bond->settlementDays_, 100.0, schedule, std::vector<Rate>(1, quote),
                    mc.dayCounter_, mc.businessDayConvention_, 100.0, Date());
            }
            default:
                // Fails with the type's number; nothing has been built yet for this bootstrap.
                QL_FAIL("unknown rateType : " << int(type));
            }
        }

        // A quote of 3.0 meant as 3% makes the solver's failure ("root not bracketed") the
        // only sign; the hint names the first quote that looks like a percentage.
        std::string percentageHint(const std::vector<Period>& periods,
                                   const std::vector<Rate>& quotes) {
            // Only the first quote with absolute value 1 or more is named. For example 3.0 gives a
            // hint while 0.03 does not, and an empty string is returned when no quote qualifies,
            // so the appended message is unchanged.
            for (Size i = 0; i < quotes.size(); ++i)
                if (std::fabs(quotes[i]) >= 1.0) {
                    std::ostringstream out;
                    out << "\nthe quote " << quotes[i] << " of " << periods[i]
                        << " looks like a percentage: quotes are decimal (0.03 for 3%)";
                    return out.str();
                }
            return std::string();
        }

    } // namespace

    ext::shared_ptr<YieldCurveExt> YieldCurveExt::bootstrapping(
        const Date& refDate, const std::vector<Period>& periods, const std::vector<Rate>& quotes,
        const std::vector<MarketCurveRate::Type>& rateTypes, Interpolator1D::Type interpolator,
        Extrapolator1D::Type extrapolator, const ext::shared_ptr<MarketConvension>& mc,
        const std::vector<Period>& outputPeriods, HelperPricing pricing) {
        // Helpers value themselves from the evaluation date; callers rely on finding it at the
        // curve's reference date afterwards.
        EvaluationDateOnFailure evaluationDate(refDate);

        // These checks run after the evaluation date has been moved, so a failure here also
        // restores it.
        QL_REQUIRE(!periods.empty(), "periods is empty");
        QL_REQUIRE(!rateTypes.empty(), "rateType is empty");
        QL_REQUIRE(!quotes.empty(), "data is empty");
        QL_REQUIRE(periods.size() == quotes.size(), "peoriods, rateTypes, data must be same size");
        QL_REQUIRE(periods.size() == rateTypes.size(),
                   "peoriods, rateTypes, data must be same size");
        QL_REQUIRE(mc, "market convension is null");

        const bool onTimes = pricing == HelperPricing::OnTimes;
        // On times the convention's calendar is wrapped once here and shared by all helpers
        // through terms.
        const HelperTerms terms{*mc, onTimes ? MemoizedCalendar(mc->calendar_) : mc->calendar_,
                                onTimes};
        const Calendar& calendar = terms.calendar;
        const DayCounter& dc = mc->dayCounter_;
        const BusinessDayConvention bdc = mc->businessDayConvention_;

        std::vector<ext::shared_ptr<RateHelper>> helpers;
        helpers.reserve(periods.size());
        // Helpers follow quote order; unknown rate types or convention mismatches fail here.
        for (Size i = 0; i < periods.size(); ++i)
            helpers.push_back(rateHelper(refDate, periods[i], quotes[i], rateTypes[i], terms));

        // Output periods replace the quote periods as nodes only when at least two are given; a
        // single one is ignored.
        const bool onOutput = outputPeriods.size() >= 2;
        const std::vector<Period>& nodes = onOutput ? outputPeriods : periods;
        std::vector<Date> nodeDates;
        nodeDates.reserve(nodes.size());
        for (const Period& p : nodes)
            nodeDates.push_back(calendar.advance(refDate, p, bdc));
        std::vector<Rate> rates;
        try {
            // The bootstrap itself is wrapped so the percentage hint can be appended to its
            // message.
            rates = bootstrappedZeroRates(refDate, helpers, dc, interpolator, nodeDates);
        } catch (Error& e) {
            // Only QuantLib Error is caught; other exceptions pass through unchanged, still
            // restoring the date.
            QL_FAIL(e.what() << percentageHint(periods, quotes));
        }

        ext::shared_ptr<YieldCurveExt> curve;
        if (onOutput) {
            // Output nodes are passed as periods with the family name.
            curve = ext::make_shared<ZeroYieldCurveExt>(refDate, nodes, rates, interpolator,
                                                        extrapolator, mc->familyname_);
        } else {
            // Quote nodes are passed as tenor strings with explicit conventions and Compounded,
            // matching the compounding the rates were read with.
            std::vector<std::string> tenors;
            tenors.reserve(nodes.size());
            for (const Period& p : nodes)
                tenors.push_back(QuantLibExt::PeriodParser::parsePeriodToStr(p));
            // the curve keeps the convention's own calendar, not the bootstrap's memory of it
            curve = ext::make_shared<ZeroYieldCurveExt>(refDate, tenors, rates, interpolator,
                                                        extrapolator, mc->calendar_, dc, bdc,
                                                        Compounded);
        }
        // Reached only once the curve is built; the evaluation date stays at refDate from here on.
        evaluationDate.keep();
        return curve;
    }

    ext::shared_ptr<YieldCurveExt> YieldCurveExt::bootstrapping(
        const Date& refDate, const std::vector<MarketCurveRate>& marketCurveRates,
        Interpolator1D::Type interpolator, Extrapolator1D::Type extrapolator,
        const ext::shared_ptr<MarketConvension>& mc, const std::vector<Period>& outputPeriods,
        HelperPricing pricing) {
        std::vector<Period> periods;
        std::vector<Rate> quotes;
        std::vector<MarketCurveRate::Type> types;
        for (const MarketCurveRate& r : marketCurveRates) {
            // A tenor that does not parse fails here, before the other overload moves the
            // evaluation date.
            periods.push_back(QuantLibExt::PeriodParser::parse(r.tenor));
            quotes.push_back(r.rate);
            types.push_back(r.rateType);
        }
        // Parallel vectors of equal length, so the size checks of the other overload always pass
        // for this path.
        return bootstrapping(refDate, periods, quotes, types, interpolator, extrapolator, mc,
                             outputPeriods, pricing);
    }

    ext::shared_ptr<YieldCurveExt>
    YieldCurveExt::bootstrapping_ccp(const Date& refDate, const std::vector<MarketCurveRate>& rates,
                                     Interpolator1D::Type interpolator,
                                     Extrapolator1D::Type extrapolator,
                                     const std::string& familyname, bool forSettlement) {
        // The first quarter is priced off the second quote, whatever its tenor.
        QL_REQUIRE(rates.size() >= 2,
                   "the ccp bootstrap needs at least two quotes (" << rates.size() << " given)");
        // Day counter, calendar and convention are fixed here; familyname only reaches the
        // returned curve.
        const DayCounter dc = Actual365Fixed();
        const Calendar calendar = SouthKorea(SouthKorea::KRX);
        const BusinessDayConvention mf = ModifiedFollowing;
        // With forSettlement every node is counted from the next business day, not from refDate.
        const Date d0 = forSettlement ? calendar.advance(refDate, 1, Days, mf) : refDate;

        std::vector<Time> pillarTimes;
        std::vector<Rate> quotes;
        Period lastTenor;
        for (const MarketCurveRate& r : rates) {
            lastTenor = QuantLibExt::PeriodParser::parse(r.tenor);
            // Cash quotes start at refDate and the others at d0, so the two kinds of pillar times
            // may differ by a day.
            const Date& from = r.rateType == MarketCurveRate::Cash ? refDate : d0;
            // lastTenor ends holding the final quote's tenor, which fixes how many quarters are
            // stripped.
            pillarTimes.push_back(dc.yearFraction(from, calendar.advance(from, lastTenor, mf)));
            quotes.push_back(r.rate);
        }
        for (Size i = 0; i < rates.size(); ++i)
            QuantLib::requireFinite(rates[i].rate, "quote " + std::to_string(i) + " (" +
                                                       rates[i].tenor + ") of the ccp bootstrap");
        // the quote between two pillars is interpolated: a repeated tenor has no single quote
        for (Size i = 1; i < pillarTimes.size(); ++i)
            QL_REQUIRE(pillarTimes[i] > pillarTimes[i - 1],
                       "tenor " << rates[i].tenor << " (quote " << i
                                << ") of the ccp bootstrap does not come after "
                                << rates[i - 1].tenor << " (quote " << i - 1
                                << "): tenors must increase");
        // Par quotes between pillars are read off straight lines in time.
        LinearInterpolation quote(pillarTimes.begin(), pillarTimes.end(), quotes.begin());

        // Four quarters per unit of the last tenor's length; for example a last tenor of 10Y gives
        // 40 quarters.
        const Size n = 4 * lastTenor.length();
        // Node 0 sits at d0 with a zero tenor and takes the first quote as its zero rate.
        std::vector<Period> tenors(1, Period(0, Days));
        std::vector<Date> dates(1, d0);
        std::vector<Rate> zeros(1, rates[0].rate);
        Real annuity = 0.0; // sum of accrual times discount over the quarters so far
        // Time of the previous quarter end from d0, so tau is each quarter's own accrual.
        Time previous = 0.0;
        for (Size k = 1; k <= n; ++k) {
            checkInterruption();
            const Period tenor(Integer(3 * k), Months);
            const Date dk = calendar.advance(d0, tenor, mf);
            const Time T = dc.yearFraction(d0, dk);
            const Time tau = T - previous;
            const Rate s = k == 1 ? rates[1].rate : quote(T);
            // Solves the par condition s times the annuity through quarter k plus P_k equal to 1.
            // Example: for the first quarter, with s = 0.03, tau = 0.25 and no annuity yet, P =
            // 1/1.0075 ≈ 0.99256.
            const DiscountFactor P = (1.0 - s * annuity) / (1.0 + s * tau);
            // Written as not-greater-than so that a NaN also fails.
            if (!(P > 0.0)) {
                // The tenors are rebuilt only for the error message; this path always throws.
                std::vector<Period> tenorsGiven;
                for (const MarketCurveRate& r : rates)
                    tenorsGiven.push_back(QuantLibExt::PeriodParser::parse(r.tenor));
                QL_FAIL("the ccp bootstrap gives the discount factor "
                        << P << " at " << tenor << " (quote " << s << ")"
                        << percentageHint(tenorsGiven, quotes));
            }
            // The annuity gains this quarter only after P is known, as the next quarter's formula
            // needs.
            annuity += tau * P;
            previous = T;
            tenors.push_back(tenor);
            dates.push_back(dk);
            // Continuously compounded from d0. For the example above, -ln(0.99256)/0.25 ≈ 0.02989.
            zeros.push_back(-std::log(P) / T);
        }
        // The returned curve is based at d0, has no rate types, and is built from the explicit
        // quarter dates.
        return ext::make_shared<BootstrapYieldCurveCCPExt>(d0, tenors, dates, zeros,
                                                           std::vector<MarketCurveRate::Type>(),
                                                           interpolator, extrapolator, familyname);
    }

} // namespace QuantLib
