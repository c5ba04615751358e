#include <qle/termstructures/yield/spreadedzeroview.hpp>

#include <cmath>
#include <ql/interestrate.hpp>
#include <qle/math/interpolations/smithwilsonextrapolation.hpp>
#include <qle/termstructures/curvenodes.hpp>

namespace QuantLib {

    UnderlyingAnnualRates::Entry* UnderlyingAnnualRates::find(const YieldTermStructure* curve,
                                                              Time t) {
        if (curve != curve_)
            return nullptr;
        auto found = rates_.find(t);
        return found == rates_.end() ? nullptr : &found->second;
    }

    UnderlyingAnnualRates::Entry& UnderlyingAnnualRates::keep(const YieldTermStructure* curve,
                                                              Time t, Rate annual) {
        // a view asked at ever new times should not make the memory grow without bound
        if (curve != curve_ || rates_.size() >= 4096) {
            rates_.clear();
            curve_ = curve;
        }
        Entry& e = rates_[t];
        e.annual = annual;
        e.unspread = Null<Rate>();
        return e;
    }

    SpreadedZeroView::SpreadedZeroView(Handle<YieldTermStructure> underlying,
                                       bool useOwnExtrapolation, Compounding comp, Frequency freq,
                                       const DayCounter& dc)
        : underlying_(std::move(underlying)), useOwnExtrapolation_(useOwnExtrapolation),
          comp_(comp), freq_(freq), dc_(dc) {
        if (!underlying_.empty())
            enableExtrapolation(underlying_->allowsExtrapolation());
        registerWith(underlying_);
    }

    void SpreadedZeroView::installOwnExtrapolation() {
        if (!useOwnExtrapolation_ || underlying_.empty())
            return;
        auto holder = dynamic_cast<const ExtrapolationHolder*>(underlying_.currentLink().get());
        ext::shared_ptr<Extrapolation> own = holder ? holder->extrapolation() : nullptr;
        if (own)
            set_extrapolation(own->clone());
    }

    void SpreadedZeroView::update() {
        if (!underlying_.empty())
            enableExtrapolation(underlying_->allowsExtrapolation());
        // The fit belongs to the curve the handle linked before; it is redone on first use.
        fitted_ = false;
        if (underlyingRates_)
            underlyingRates_->clear();
        ZeroYieldStructure::update();
    }

    void SpreadedZeroView::set_extrapolation(const ext::shared_ptr<Extrapolation>& e) {
        QL_REQUIRE(e, "null extrapolation given");
        fit(e);
        extrapolation_ = e;
        notifyObservers();
    }

    Time SpreadedZeroView::lastNodeTime() const {
        const CurveNodes* nodes = curveNodes(**underlying_);
        return nodes ? nodes->this_times().back() : underlying_->maxTime();
    }

    void SpreadedZeroView::fit(const ext::shared_ptr<Extrapolation>& e) const {
        // Figures of the view at its last node must not come from the object being fitted.
        fitted_ = false;
        const Time T = lastNodeTime();
        switch (e->type()) {
        case Extrapolator1D::FlatForward: {
            auto flat = ext::dynamic_pointer_cast<FlatForwardExtrapolation>(e);
            QL_REQUIRE(flat, "extrapolation of type FlatForward must be a "
                             "FlatForwardExtrapolation");
            // The forward beyond the node continues the underlying curve's own forward there,
            // shifted by the spread. (An unfitted clone carries no forward of its own.)
            auto holder = dynamic_cast<const ExtrapolationHolder*>(underlying_.currentLink().get());
            auto under =
                holder
                    ? ext::dynamic_pointer_cast<FlatForwardExtrapolation>(holder->extrapolation())
                    : nullptr;
            Rate forward =
                under ? under->instFwdMax()
                      : underlying_->forwardRate(T, T, Continuous, NoFrequency, true).rate();
            flat->initialize(T, discount(T, true), forward + spread(T));
            break;
        }
        case Extrapolator1D::FlatSpot: {
            auto flat = ext::dynamic_pointer_cast<FlatSpotExtrapolation>(e);
            QL_REQUIRE(flat, "extrapolation of type FlatSpot must be a FlatSpotExtrapolation");
            flat->initialize(zeroRate(T, Continuous, Annual, true).rate());
            break;
        }
        case Extrapolator1D::SmithWilson: {
            auto sw = ext::dynamic_pointer_cast<SmithWilsonExtrapolation>(e);
            QL_REQUIRE(sw, "extrapolation of type SmithWilson must be a "
                           "SmithWilsonExtrapolation");
            const CurveNodes* nodes = curveNodes(**underlying_);
            QL_REQUIRE(nodes, "curve has no nodes");
            std::vector<Time> times(nodes->this_times().begin() + 1, nodes->this_times().end());
            std::vector<DiscountFactor> dfs;
            dfs.reserve(times.size());
            for (Time t : times)
                dfs.push_back(discount(t, true));
            sw->initialize(times, dfs);
            break;
        }
        default:
            QL_FAIL("unknown extrapolation : " << int(e->type()));
        }
        fitted_ = true;
    }

    Rate SpreadedZeroView::zeroYieldImpl(Time t) const {
        if (useOwnExtrapolation_ && extrapolation_ && t > maxTime()) {
            if (!fitted_)
                fit(extrapolation_);
            return extrapolation_->zeroYield(t);
        }
        if (comp_ == Compounded && freq_ == Annual)
            return annualZeroYield(t);
        const Rate z = underlying_->zeroRate(t, comp_, freq_, true).rate() + spread(t);
        return InterestRate(z, underlying_->dayCounter(), comp_, freq_)
            .equivalentRate(Continuous, NoFrequency, t)
            .rate();
    }

    Rate SpreadedZeroView::annualZeroYield(Time t) const {
        // QuantLib's zeroRate(t, Compounded, Annual) and equivalentRate(Continuous) in their own
        // operations and order, without building the two interest rates (and copying their day
        // counters) at every time: the shocked pricings ask for thousands of these.
        const YieldTermStructure* curve = underlying_.currentLink().get();
        UnderlyingAnnualRates::Entry* kept =
            underlyingRates_ ? underlyingRates_->find(curve, t) : nullptr;
        Rate annual;
        if (kept) {
            annual = kept->annual;
        } else {
            const Time tz = t == 0.0 ? 0.0001 : t; // zeroRate's guard at time 0
            const Real compound = 1.0 / underlying_->discount(tz, true);
            if (!(compound > 0.0) || !(tz > 0.0) || !(t >= 0.0)) {
                // QuantLib's own route, for its errors
                const Rate z = underlying_->zeroRate(t, comp_, freq_, true).rate() + spread(t);
                return InterestRate(z, underlying_->dayCounter(), comp_, freq_)
                    .equivalentRate(Continuous, NoFrequency, t)
                    .rate();
            }
            annual = compound == 1.0
                         ? 0.0
                         : (std::pow(compound, 1.0 / (Real(Annual) * tz)) - 1.0) * Real(Annual);
            if (underlyingRates_)
                kept = &underlyingRates_->keep(curve, t, annual);
        }
        // an interval view adds nothing outside its interval: there every view of the set has
        // the same yield, computed once
        const Spread s = spread(t);
        const bool unspread = s == 0.0 && kept;
        if (unspread && kept->unspread != Null<Rate>())
            return kept->unspread;
        const Rate z = annual + s;
        const Real factor = std::pow(1.0 + z / Real(Annual), Real(Annual) * t);
        const Rate yield = factor == 1.0 ? 0.0 : std::log(factor) / t;
        if (unspread)
            kept->unspread = yield;
        return yield;
    }

} // namespace QuantLib
