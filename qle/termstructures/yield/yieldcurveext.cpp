/*
 * Holds a curve description (reference date, tenors, node values, interpolator, extrapolator and
 * conventions) and builds from it the interpolated zero curve that answers every discount, date
 * and range query. The constructor checks and normalises the description. buildCurve rolls node
 * dates from the tenors or takes given ones, turns discount factors into zero rates, picks the
 * interpolator and attaches a fresh extrapolation object. build_this_yield_ts swaps that curve in
 * as the held curve and re-registers with it. The extrapolation object lives on the held curve
 * when that curve is an ExtrapolationHolder, and on the description otherwise.
 */
#include <qle/termstructures/yield/yieldcurveext.hpp>

#include <cmath>
#include <json/writer.h>
#include <ql/errors.hpp>
#include <ql/interestrate.hpp>
#include <ql/math/comparison.hpp>
#include <ql/math/interpolations/backwardflatinterpolation.hpp>
#include <ql/math/interpolations/cubicinterpolation.hpp>
#include <ql/math/interpolations/forwardflatinterpolation.hpp>
#include <ql/math/interpolations/linearinterpolation.hpp>
#include <ql/math/interpolations/loginterpolation.hpp>
#include <ql/termstructures/yield/flatforward.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <ql/utilities/null.hpp>
#include <qle/marketconvension.hpp>
#include <qle/math/interpolations/smithwilsonextrapolation.hpp>
#include <qle/termstructures/yield/interpolatedzerocurveext.hpp>
#include <qle/utilities/dataparsers.hpp>
#include <qle/utilities/inputchecks.hpp>
#include <sstream>

namespace QuantLib {

    namespace {

        // Lets each interpolator branch of buildCurve name only its interpolator. It passes no
        // quotes, no jump dates and a null extrapolation, and fixes the frequency to Annual, so
        // the caller must attach an extrapolation afterwards.
        template <class I>
        ext::shared_ptr<YieldTermStructure>
        zeroCurve(const Date& refDate, const std::vector<Date>& dates,
                  const std::vector<Rate>& rates, const DayCounter& dc, const Calendar& cal,
                  const I& interpolator, Compounding compounding) {
            return ext::make_shared<InterpolatedZeroCurveExt<I>>(
                refDate, dates, rates, dc, cal, std::vector<Handle<Quote>>(), std::vector<Date>(),
                interpolator, ext::shared_ptr<Extrapolation>(), compounding, Annual);
        }

        // Returns a new object on every call, so no two built curves share extrapolation state.
        // SmithWilson gets its two constructor arguments in the same (alpha, ufr) order that
        // set_smithwilson_parameter uses to replace them. An unknown type throws.
        ext::shared_ptr<Extrapolation> newExtrapolation(Extrapolator1D::Type type) {
            switch (type) {
            case Extrapolator1D::FlatForward:
                return ext::make_shared<FlatForwardExtrapolation>();
            case Extrapolator1D::FlatSpot:
                return ext::make_shared<FlatSpotExtrapolation>();
            case Extrapolator1D::SmithWilson:
                return ext::make_shared<SmithWilsonExtrapolation>(0.14, 0.042);
            default:
                QL_FAIL("unknown extrapolation : " << int(type));
            }
        }

    } // namespace

    // Builds no held curve, so maxDate and discounting throw until one is built, while
    // referenceDate falls back to refDate_.
    YieldCurveExt::YieldCurveExt(const Date& refDate)
        : YieldTermStructure(refDate, NullCalendar(), Actual365Fixed()), refDate_(refDate),
          interpolator1DType_(Interpolator1D::ForwardFlat),
          extrapolator1DType_(Extrapolator1D::FlatForward), bdc_(ModifiedFollowing),
          compounding_(Compounded), curveType_(Zero) {}

    YieldCurveExt::YieldCurveExt(const Date& refDate, const std::vector<Period>& periods,
                                 const std::vector<Real>& data, Interpolator1D::Type interpolator,
                                 Extrapolator1D::Type extrapolator, const Calendar& calendar,
                                 const DayCounter& dayCounter, BusinessDayConvention bdc,
                                 Compounding compounding, const std::string& family,
                                 CurveType curveType)
        : YieldTermStructure(refDate, calendar, dayCounter), refDate_(refDate), periods_(periods),
          data_(data), interpolator1DType_(interpolator), extrapolator1DType_(extrapolator),
          family_(family), bdc_(bdc), compounding_(compounding), curveType_(curveType) {
        // Compared before the zero tenor is prepended, so the counts are checked exactly as the
        // caller supplied them; then each value must be finite, and the message names the tenor
        // and whether it is a rate or a discount factor.
        QL_REQUIRE(periods_.size() == data_.size(), "periods size is not same data size");
        for (Size i = 0; i < data_.size(); ++i) {
            std::ostringstream what;
            what << (curveType == Discount ? "discount factor" : "rate") << " of tenor "
                 << periods_[i];
            requireFinite(data_[i], what.str());
        }
        // For example, tenors {3M, 1Y} with values {0.02, 0.03} become {0D, 3M, 1Y} with {0.02,
        // 0.02, 0.03}. Empty tenors are left empty, and a leading tenor of any zero length is kept
        // as it is. The first value is copied before the insert shifts the elements.
        if (!periods_.empty() && periods_.front().length() != 0) {
            periods_.insert(periods_.begin(), Period(0, Days));
            data_.insert(data_.begin(), Real(data_.front()));
        }
    }

    // The counts are checked before any tenor is parsed, so a size mismatch fails even when the
    // strings are valid.
    std::vector<Period> YieldCurveExt::parsePeriods(const std::vector<std::string>& tenors,
                                                    Size dataSize) {
        QL_REQUIRE(tenors.size() == dataSize, "periods size is not same data size");
        std::vector<Period> periods;
        periods.reserve(tenors.size());
        for (const std::string& t : tenors)
            periods.push_back(QuantLibExt::PeriodParser::parse(t));
        return periods;
    }

    // Once built, the reference date comes from the held curve; before that it is the stored
    // refDate_.
    const Date& YieldCurveExt::referenceDate() const {
        return curve_ ? curve_->referenceDate() : refDate_;
    }

    Date YieldCurveExt::maxDate() const {
        QL_REQUIRE(curve_, "yield curve is not built");
        return curve_->maxDate();
    }

    DiscountFactor YieldCurveExt::discountImpl(Time t) const {
        QL_REQUIRE(curve_, "yield curve is not built");
        return curve_->discount(t);
    }

    // Null when there is no held curve or when the held curve cannot hold an extrapolation object,
    // as with the FlatForward of FlatYieldCurveExt.
    ExtrapolationHolder* YieldCurveExt::heldExtrapolationHolder() const {
        return dynamic_cast<ExtrapolationHolder*>(curve_.get());
    }

    ext::shared_ptr<Extrapolation> YieldCurveExt::extrapolation() const {
        // A held curve of QuantLib's own (the flat curve) cannot carry the object; the
        // description keeps it then.
        if (ExtrapolationHolder* h = heldExtrapolationHolder())
            return h->extrapolation();
        return extrapolation_;
    }

    // Writes to the same place that extrapolation() reads from, then notifies observers so that
    // dependants recompute.
    void YieldCurveExt::set_extrapolation(const ext::shared_ptr<Extrapolation>& e) {
        if (ExtrapolationHolder* h = heldExtrapolationHolder())
            h->set_extrapolation(e);
        else
            extrapolation_ = e;
        notifyObservers();
    }

    // Rolls from baseDate_ when it is set and from refDate_ otherwise, always without
    // end-of-month, and each tenor is rolled on its own. json uses these dates.
    Date YieldCurveExt::dateFromPeriod(const Period& p) const {
        return calendar().advance(baseDate_ != Date() ? baseDate_ : refDate_, p, bdc_, false);
    }

    const Period& YieldCurveExt::last_period() const {
        QL_REQUIRE(!periods_.empty(), "periods is empty");
        return periods_.back();
    }

    // Replaces values only, and only with the same count. The held curve is not rebuilt; a later
    // build reads the new values. It is const because data_ is mutable.
    void YieldCurveExt::set_data(const std::vector<Real>& values) const {
        QL_REQUIRE(values.size() == data_.size(), "data size is not same");
        data_ = values;
    }

    namespace {

        /* Every tenor is rolled from the reference date. A calendar advances by days one
           business day at a time, so rolling each of n day tenors from the reference date
           costs O(n^2); tenors usually ascend, and the n-th business day after the reference
           date is the (n - m)-th after the m-th, so each day tenor continues from the last
           one rolled. Same dates, linear time. */
        std::vector<Date> nodeDates(const Calendar& cal, const Date& ref,
                                    const std::vector<Period>& periods, BusinessDayConvention bdc) {
            std::vector<Date> dates;
            dates.reserve(periods.size());
            Integer lastDays = 0; // a day tenor already rolled (0: none)
            Date lastDate;
            for (Size i = 0; i < periods.size(); ++i) {
                const Period& p = periods[i];
                // A leading zero tenor maps to the reference date itself. Rolling 0D with the
                // convention could move a holiday reference date.
                if (i == 0 && p.length() == 0) {
                    dates.push_back(ref);
                } else if (p.units() == Days && lastDays > 0 && p.length() >= lastDays) {
                    // For tenors 1D, 2D, 7D: 1D is rolled from the reference date, 2D advances
                    // that date by one business day, and 7D advances it by five more. An equal
                    // length repeats the date. A shorter day tenor falls to the last branch and is
                    // rolled from the reference date, which restarts the chain.
                    if (p.length() > lastDays)
                        lastDate = cal.advance(lastDate, p.length() - lastDays, Days);
                    lastDays = p.length();
                    dates.push_back(lastDate);
                } else {
                    dates.push_back(cal.advance(ref, p, bdc, false));
                    // Only a positive day tenor starts or resets the chain. Month and year tenors
                    // leave the last day tenor in place for later day tenors.
                    if (p.units() == Days && p.length() > 0) {
                        lastDays = p.length();
                        lastDate = dates.back();
                    }
                }
            }
            return dates;
        }

    } // namespace

    // Static, so it serves both this object's own build and build_yield_curve on another
    // description. wordingGap only changes the spacing in the forward and swap failure messages.
    // Given dates must match the value count, which includes any prepended 0D node.
    ext::shared_ptr<YieldTermStructure>
    YieldCurveExt::buildCurve(const YieldCurveExt& d, const std::vector<Date>& givenDates,
                              const char* wordingGap) {
        const Calendar cal = d.calendar();
        const DayCounter dc = d.dayCounter();
        QL_REQUIRE(!d.periods_.empty(), "periods is empty");

        std::vector<Date> dates = givenDates;
        if (dates.empty())
            dates = nodeDates(cal, d.refDate_, d.periods_, d.bdc_);
        QL_REQUIRE(dates.size() == d.data_.size(), "node dates (" << dates.size() << ") and data ("
                                                                  << d.data_.size()
                                                                  << ") differ in number");

        // Chosen from the type only; build_yield_curve may then replace it with a clone of the
        // description's current object.
        ext::shared_ptr<Extrapolation> extrapolation = newExtrapolation(d.extrapolator1DType_);

        std::vector<Rate> rates;
        switch (d.curveType_) {
        case Zero:
            rates = d.data_;
            break;
        // Each factor P at year fraction T from the first node date gives the continuous rate
        // -ln(P)/T, restated in the description's compounding with Annual frequency. For example,
        // P = 0.95 at T = 1 gives 0.05129 continuous, or 1/0.95 - 1 = 0.05263 annually compounded.
        case Discount: {
            rates.assign(d.data_.size(), Null<Rate>());
            for (Size i = 0; i < dates.size(); ++i) {
                Time T = dc.yearFraction(dates[0], dates[i]);
                // A discount factor at no distance from the first node says nothing about
                // the rate there; such nodes take the rate of the next node instead.
                if (close(T, 0.0))
                    continue;
                Real P = d.data_[i];
                QL_REQUIRE(P > 0.0,
                           "non-positive discount factor (" << P << ") at node " << dates[i]);
                Rate continuous = -std::log(P) / T;
                rates[i] = InterestRate(continuous, dc, Continuous, NoFrequency)
                               .equivalentRate(d.compounding_, Annual, T)
                               .rate();
            }
            // Walks from the end so that a run of zero-distance nodes all take the first real rate
            // after them; the prepended 0D node thus gets the rate of the first tenor. A
            // zero-distance last node fails.
            for (Size i = rates.size(); i-- > 0;) {
                if (rates[i] == Null<Rate>()) {
                    QL_REQUIRE(i + 1 < rates.size(),
                               "discount factors need a node after the first date");
                    rates[i] = rates[i + 1];
                }
            }
            break;
        }
        // Only zero and discount descriptions can be interpolated directly, so forward and swap
        // types are refused here.
        case Forward:
            QL_FAIL("zero or discount only" << wordingGap << "(forward) : " << d.curveType_
                                            << ", data[0] : " << d.data_[0]);
        case Swap:
            QL_FAIL("zero or discount only" << wordingGap << "(swap) : " << d.curveType_
                                            << ", data[0] : " << d.data_[0]);
        default:
            QL_FAIL("unknown curve type : " << int(d.curveType_));
        }

        ext::shared_ptr<YieldTermStructure> curve;
        const Compounding comp = d.compounding_;
        CubicInterpolatorSettings cubic;
        switch (d.interpolator1DType_) {
        case Interpolator1D::BackwardFlat:
            curve = zeroCurve(d.refDate_, dates, rates, dc, cal, BackwardFlat(), comp);
            break;
        case Interpolator1D::ForwardFlat:
            curve = zeroCurve(d.refDate_, dates, rates, dc, cal, ForwardFlat(), comp);
            break;
        case Interpolator1D::Linear:
            curve = zeroCurve(d.refDate_, dates, rates, dc, cal, Linear(), comp);
            break;
        case Interpolator1D::LogLinear:
            curve = zeroCurve(d.refDate_, dates, rates, dc, cal, LogLinear(), comp);
            break;
        // Any other type must be a cubic kind known to cubicInterpolatorSettings, which supplies
        // the derivative approximation, monotonicity and whether to interpolate on logs. Both ends
        // take a zero second derivative.
        default:
            QL_REQUIRE(cubicInterpolatorSettings(d.interpolator1DType_, cubic),
                       "unknown interpolator1DType : " << int(d.interpolator1DType_));
            if (cubic.logCubic)
                curve = zeroCurve(d.refDate_, dates, rates, dc, cal,
                                  LogCubic(cubic.derivativeApprox, cubic.monotonic,
                                           CubicInterpolation::SecondDerivative, 0.0,
                                           CubicInterpolation::SecondDerivative, 0.0),
                                  comp);
            else
                curve = zeroCurve(d.refDate_, dates, rates, dc, cal,
                                  Cubic(cubic.derivativeApprox, cubic.monotonic,
                                        CubicInterpolation::SecondDerivative, 0.0,
                                        CubicInterpolation::SecondDerivative, 0.0),
                                  comp);
        }

        // The reference cast throws std::bad_cast if the built curve is not an
        // ExtrapolationHolder. Enabling extrapolation lets dates past the last node reach the
        // attached object instead of failing the range check.
        dynamic_cast<ExtrapolationHolder&>(*curve).set_extrapolation(extrapolation);
        curve->enableExtrapolation();
        return curve;
    }

    // The new curve is built first, so a failure leaves the old held curve and its registration
    // untouched. Registering forwards the held curve's notifications to this object's observers.
    // The node pointers refer into curve_, which the member keeps alive; they are cleared when the
    // curve exposes no nodes.
    void YieldCurveExt::build_this_yield_ts(const std::vector<Date>& dates) {
        ext::shared_ptr<YieldTermStructure> curve = buildCurve(*this, dates, " ");
        if (curve_)
            unregisterWith(curve_);
        curve_ = curve;
        registerWith(curve_);
        const CurveNodes* nodes = curveNodes(*curve_);
        if (nodes)
            setNodes(&nodes->this_dates(), &nodes->this_times(), &nodes->this_data());
        else
            setNodes(nullptr, nullptr, nullptr);
    }

    // The description need not be built. When it has neither a held curve nor a stored object, the
    // fresh object chosen by type stays on the new curve.
    ext::shared_ptr<YieldTermStructure>
    YieldCurveExt::build_yield_curve(const YieldCurveExt& description) {
        ext::shared_ptr<YieldTermStructure> curve = buildCurve(description, {}, "");
        ext::shared_ptr<Extrapolation> current = description.extrapolation();
        if (current)
            dynamic_cast<ExtrapolationHolder&>(*curve).set_extrapolation(current->clone());
        return curve;
    }

    // Both the type and the held curve must accept a SmithWilson object. The held object is
    // replaced, so smithwilson_alpha and smithwilson_ufr then return the new values.
    void YieldCurveExt::set_smithwilson_parameter(Real alpha, Rate ufr) const {
        QL_REQUIRE(extrapolator1DType_ == Extrapolator1D::SmithWilson,
                   "curve's extrapolation trait must be smithwilson");
        ext::shared_ptr<Extrapolation> sw = ext::make_shared<SmithWilsonExtrapolation>(alpha, ufr);
        ExtrapolationHolder* h = heldExtrapolationHolder();
        QL_REQUIRE(h, "curve's extrapolation trait must be smithwilson");
        h->set_extrapolation(sw);
    }

    // Reads through extrapolation(), so it works whether the object sits on the held curve or on
    // the description, and fails when that object is not SmithWilson.
    Real YieldCurveExt::smithwilson_alpha() const {
        auto sw = ext::dynamic_pointer_cast<SmithWilsonExtrapolation>(extrapolation());
        QL_REQUIRE(sw, "curve's extrapolation trait must be smithwilson");
        return sw->alpha();
    }

    Rate YieldCurveExt::smithwilson_ufr() const {
        auto sw = ext::dynamic_pointer_cast<SmithWilsonExtrapolation>(extrapolation());
        QL_REQUIRE(sw, "curve's extrapolation trait must be smithwilson");
        return sw->ufr();
    }

    // Resets the reference date, tenors, values, interpolator and family. The extrapolator, the
    // conventions and the held curve are left as they are.
    void YieldCurveExt::initialize() {
        refDate_ = Date();
        periods_.clear();
        data_.clear();
        interpolator1DType_ = Interpolator1D::Linear;
        family_ = "DEFAULT";
    }

    // Each tenor is written as its string, its rolled date serial and its value, including any
    // prepended 0D node. The extrapolator, compounding and curve type are not written.
    Json::Value YieldCurveExt::json() const {
        Json::Value root(Json::objectValue);
        root["interpolation"] = int(interpolator1DType_);
        Json::Value values(Json::arrayValue);
        for (Size i = 0; i < periods_.size(); ++i) {
            Json::Value node(Json::objectValue);
            node["tenor"] = QuantLibExt::PeriodParser::parsePeriodToStr(periods_[i]);
            node["date_serial"] = Json::Int64(dateFromPeriod(periods_[i]).serialNumber());
            node["rate"] = data_[i];
            values.append(node);
        }
        root["values"] = values;
        root["ref_date_serial"] = Json::Int64(refDate_.serialNumber());
        root["daycounter"] = dayCounter().name();
        root["calendar"] = calendar().name();
        root["businessdayconvention"] = BusinessDayConvParser::to_string(bdc_);
        root["family"] = family_;
        return root;
    }

    // Uses the writer's default settings.
    std::string YieldCurveExt::json_serialize() const {
        Json::StreamWriterBuilder builder;
        return Json::writeString(builder, json());
    }

    // Tenor strings are parsed, with their count checked, before the base constructor validates
    // anything else.
    ZeroYieldCurveExt::ZeroYieldCurveExt(const Date& refDate,
                                         const std::vector<std::string>& tenors,
                                         const std::vector<Rate>& zeroRates,
                                         Interpolator1D::Type interpolator,
                                         Extrapolator1D::Type extrapolator,
                                         const std::string& family)
        : ZeroYieldCurveExt(refDate, parsePeriods(tenors, zeroRates.size()), zeroRates,
                            interpolator, extrapolator, family) {}

    // Calendar, day counter, convention and compounding all come from marketConvension by family.
    // The held curve is built at once, and extrapolation is enabled on this outer curve as well,
    // so both layers accept dates past the last node.
    ZeroYieldCurveExt::ZeroYieldCurveExt(const Date& refDate, const std::vector<Period>& tenors,
                                         const std::vector<Rate>& zeroRates,
                                         Interpolator1D::Type interpolator,
                                         Extrapolator1D::Type extrapolator,
                                         const std::string& family)
        : YieldCurveExt(refDate, tenors, zeroRates, interpolator, extrapolator,
                        marketConvension::get_calendar(family),
                        marketConvension::get_daycounter(family),
                        marketConvension::get_businessDayConvention(family),
                        marketConvension::get_compounding(family), family, Zero) {
        build_this_yield_ts();
        enableExtrapolation();
    }

    // Conventions are given explicitly, and the family is recorded as "custom".
    ZeroYieldCurveExt::ZeroYieldCurveExt(const Date& refDate,
                                         const std::vector<std::string>& tenors,
                                         const std::vector<Rate>& zeroRates,
                                         Interpolator1D::Type interpolator,
                                         Extrapolator1D::Type extrapolator,
                                         const Calendar& calendar, const DayCounter& dayCounter,
                                         BusinessDayConvention bdc, Compounding compounding)
        : YieldCurveExt(refDate, parsePeriods(tenors, zeroRates.size()), zeroRates, interpolator,
                        extrapolator, calendar, dayCounter, bdc, compounding, "custom", Zero) {
        build_this_yield_ts();
        enableExtrapolation();
    }

    // The factors are stored as given and become zero rates only inside buildCurve, where the
    // prepended 0D factor is back-filled from the next node.
    DiscountFactorCurveExt::DiscountFactorCurveExt(
        const Date& refDate, const std::vector<std::string>& tenors,
        const std::vector<DiscountFactor>& discountFactors, Interpolator1D::Type interpolator,
        Extrapolator1D::Type extrapolator, const std::string& family)
        : YieldCurveExt(refDate, parsePeriods(tenors, discountFactors.size()), discountFactors,
                        interpolator, extrapolator, marketConvension::get_calendar(family),
                        marketConvension::get_daycounter(family),
                        marketConvension::get_businessDayConvention(family),
                        marketConvension::get_compounding(family), family, Discount) {
        build_this_yield_ts();
        enableExtrapolation();
    }

    // Empty vectors skip the 0D prepend. The two nodes at 1D and 150Y both carry the rate, so
    // periods(), data() and json show it. The held FlatForward cannot hold an extrapolation
    // object, so the description stores a FlatForwardExtrapolation, and set_smithwilson_parameter
    // fails because the type is FlatForward.
    FlatYieldCurveExt::FlatYieldCurveExt(const Date& refDate, Rate rate, const Calendar& calendar,
                                         const DayCounter& dayCounter, BusinessDayConvention bdc,
                                         Compounding compounding)
        : YieldCurveExt(refDate, std::vector<Period>(), std::vector<Real>(),
                        Interpolator1D::ForwardFlat, Extrapolator1D::FlatForward, calendar,
                        dayCounter, bdc, compounding, "", Zero) {
        requireFinite(rate, "rate");
        // The flat curve needs no normalised node at the reference date.
        periods_ = {Period(1, Days), Period(150, Years)};
        data_ = {rate, rate};
        curve_ = ext::make_shared<FlatForward>(refDate, rate, dayCounter, compounding, Annual);
        curve_->enableExtrapolation();
        registerWith(curve_);
        extrapolation_ = ext::make_shared<FlatForwardExtrapolation>();
        enableExtrapolation();
    }

} // namespace QuantLib
