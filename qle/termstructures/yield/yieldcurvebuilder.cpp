/*
 * Builds a yield curve from its description, links it into a relinkable base handle, and hands out
 * shocked curves in two forms. One is a spreaded view over the handle, parallel or on one tenor
 * interval, and all views share one cache of the base's annual zero rates. The other is a full
 * rebuild with shifted node zero rates. Views follow whatever the handle links to, so
 * set_basecurve and setback_basecurve swap the base under every view at once. Interval edges are
 * cached per tenor pair: their dates once, their times once per base curve and reference date.
 */
#include <qle/termstructures/yield/yieldcurvebuilder.hpp>

#include <ql/math/interpolations/backwardflatinterpolation.hpp>
#include <ql/quotes/simplequote.hpp>
#include <qle/termstructures/curvenodes.hpp>
#include <qle/termstructures/yield/piecewisezerospreadedtermstructureext.hpp>
#include <qle/termstructures/yield/zerospreadedtermstructureext.hpp>

namespace QuantLib {

    YieldCurveBuilder::YieldCurveBuilder(const YieldCurveExt& description)
        : yieldcurveext_(description) {
        // Because the shared rate cache observes the handle, it is emptied whenever the handle
        // relinks or the base curve notifies.
        baseRates_->registerWith(base_curve_rh_);
        base_curve_rh_.linkTo(YieldCurveExt::build_yield_curve(yieldcurveext_));
        // A curve that cannot be evaluated fails here rather than in the first pricing.
        base_curve_rh_->discount(0.0);
        // The first curve is kept so that setback_basecurve can restore it after a shock.
        origin_curve_ = base_curve_rh_.currentLink();
    }

    void YieldCurveBuilder::set_basecurve(const ext::shared_ptr<YieldTermStructure>& curve) const {
        // what was read of the former base: its address may come back with another curve
        baseRates_->clear();
        // A null timesOn makes edges read the times again even if the new curve has the old
        // address.
        for (auto& e : edges_)
            e.second.timesOn = nullptr;
        base_curve_rh_.linkTo(curve);
    }

    void YieldCurveBuilder::setback_basecurve() const { set_basecurve(origin_curve_); }

    ext::shared_ptr<YieldTermStructure> YieldCurveBuilder::clone() const {
        return YieldCurveExt::build_yield_curve(yieldcurveext_);
    }

    ext::shared_ptr<YieldTermStructure> YieldCurveBuilder::clone(const YieldCurveExt& other) const {
        return YieldCurveExt::build_yield_curve(other);
    }

    ext::shared_ptr<YieldTermStructure> YieldCurveBuilder::clone(const Date& d) const {
        // The description is copied, so the builder's own description keeps its reference date.
        YieldCurveExt copy(yieldcurveext_);
        copy.set_refdate(d);
        return YieldCurveExt::build_yield_curve(copy);
    }

    ext::shared_ptr<YieldTermStructure>
    YieldCurveBuilder::zero_shock_wrapper(Real shift, bool useOwnExtrapolation) const {
        // Annual compounding sends the view down its fast annual-rate path.
        auto view = ext::make_shared<ZeroSpreadedTermStructureExt>(
            base_curve_rh_, Handle<Quote>(ext::make_shared<SimpleQuote>(shift)),
            useOwnExtrapolation, Compounded, Annual, DayCounter());
        view->shareUnderlyingRates(baseRates_);
        return view;
    }

    ext::shared_ptr<YieldTermStructure>
    YieldCurveBuilder::zero_shock_wrapper(const PeriodInterval& interval, Real shift,
                                          bool useOwnExtrapolation) const {
        // The spread is 0 at the start edge and the shift at the end edge; between the edges,
        // backward-flat interpolation takes the end value.
        std::vector<Handle<Quote>> spreads = {Handle<Quote>(ext::make_shared<SimpleQuote>(0.0)),
                                              Handle<Quote>(ext::make_shared<SimpleQuote>(shift))};
        const Edges& edges = this->edges(interval);
        auto view =
            ext::make_shared<InterpolatedPiecewiseZeroSpreadedTermStructureExt<BackwardFlat>>(
                base_curve_rh_, spreads, edges.dates, useOwnExtrapolation, Compounded, Annual,
                DayCounter(), BackwardFlat(), edges.times);
        view->shareUnderlyingRates(baseRates_);
        return view;
    }

    const YieldCurveBuilder::Edges& YieldCurveBuilder::edges(const PeriodInterval& interval) const {
        // An engine asks for the same intervals at every pricing: their tenors are rolled on
        // the calendar once, and their times read once per base curve.
        const Period &start = interval.startPeriod(), &end = interval.endPeriod();
        // Equal lengths and units give one key, so the same interval is never rolled on the
        // calendar twice.
        const EdgeKey key{start.length(), start.units(), end.length(), end.units()};
        auto found = edges_.find(key);
        if (found == edges_.end()) {
            Edges e;
            e.dates = {yieldcurveext_.dateFromPeriod(start), yieldcurveext_.dateFromPeriod(end)};
            found = edges_.emplace(key, e).first;
        }
        Edges& e = found->second;
        const YieldTermStructure* base = base_curve_rh_.currentLink().get();
        const Date& reference = base_curve_rh_->referenceDate();
        // Times are read again only when the base curve or its reference date changed since they
        // were last read.
        if (e.timesOn != base || e.timesFrom != reference) {
            e.times = {base_curve_rh_->timeFromReference(e.dates[0]),
                       base_curve_rh_->timeFromReference(e.dates[1])};
            e.timesOn = base;
            e.timesFrom = reference;
        }
        return e;
    }

    ext::shared_ptr<YieldTermStructure>
    YieldCurveBuilder::shockedNodes(const PeriodInterval& interval, Real shift, YieldCurveExt& copy,
                                    const std::vector<Date>& nodeDates) const {
        // Node values are read back in the compounding the description quotes them in, so that
        // a zero shift rebuilds the same curve whatever that compounding is.
        const std::vector<Period>& tenors = copy.periods();
        // Each node must pair with a tenor of the description, or the shifted values would land on
        // the wrong tenors.
        QL_REQUIRE(nodeDates.size() == tenors.size(),
                   "the base curve has " << nodeDates.size() << " nodes, the description "
                                         << tenors.size());
        std::vector<Real> values(nodeDates.size());
        for (Size i = 0; i < nodeDates.size(); ++i) {
            // The rate is read with the description's day counter and compounding, at Annual
            // frequency, with extrapolation allowed.
            values[i] =
                base_curve_rh_
                    ->zeroRate(nodeDates[i], copy.dayCounter(), copy.compounding(), Annual, true)
                    .rate();
            // Only nodes whose tenor the interval contains are shifted; with a zero shift, the
            // rebuild reproduces the base.
            if (interval.check(tenors[i]))
                values[i] += shift;
        }
        copy.set_data(values);
        return YieldCurveExt::build_yield_curve(copy);
    }

    ext::shared_ptr<YieldTermStructure>
    YieldCurveBuilder::shock_clone(const PeriodInterval& interval, Real shift,
                                   const Date& d) const {
        YieldCurveExt copy(yieldcurveext_);
        copy.set_refdate(d);
        // The node dates come from the curve currently linked, which may be a shocked base.
        const CurveNodes* nodes = curveNodes(*base_curve_rh_.currentLink());
        QL_REQUIRE(nodes, "curve has no nodes");
        return shockedNodes(interval, shift, copy, nodes->this_dates());
    }

    ext::shared_ptr<YieldTermStructure>
    YieldCurveBuilder::zero_shock_clone(const PeriodInterval& interval, Real shift,
                                        const YieldCurveExt& curve, const Date& d) const {
        YieldCurveExt copy(curve);
        copy.set_refdate(d);
        std::vector<Date> nodeDates;
        // Node dates are rolled from the new reference date with ModifiedFollowing on the
        // description's calendar, while the values are still read from the base curve.
        for (const Period& p : copy.periods())
            nodeDates.push_back(copy.calendar().advance(d, p, ModifiedFollowing));
        return shockedNodes(interval, shift, copy, nodeDates);
    }

} // namespace QuantLib
