/*
 * Two continuations of a yield curve beyond its last node: a constant instantaneous forward from
 * the fitted point (tMax, dfMax), and a constant continuously compounded zero rate, each giving
 * discount factors and zero yields at time t.
 */
#include <qle/math/interpolations/extrapolation.hpp>

#include <cmath>

namespace QuantLib {

    FlatForwardExtrapolation::FlatForwardExtrapolation()
        : Extrapolation(Extrapolator1D::FlatForward), dfMax_(1.0), tMax_(1000.0), instFwdMax_(0.0) {
    }

    void FlatForwardExtrapolation::initialize(Time tMax, DiscountFactor dfMax, Rate instFwdMax) {
        tMax_ = tMax;
        dfMax_ = dfMax;
        instFwdMax_ = instFwdMax;
    }

    DiscountFactor FlatForwardExtrapolation::discount(Time t) const {
        // At t = tMax this is dfMax, so the curve stays continuous there; e.g. forward 0.02 and t
        // - tMax = 5 multiply dfMax by exp(-0.1).
        return dfMax_ * std::exp(-instFwdMax_ * (t - tMax_));
    }

    Rate FlatForwardExtrapolation::zeroYield(Time t) const { return -std::log(discount(t)) / t; }

    ext::shared_ptr<Extrapolation> FlatForwardExtrapolation::clone() const {
        return ext::make_shared<FlatForwardExtrapolation>();
    }

    FlatSpotExtrapolation::FlatSpotExtrapolation()
        : Extrapolation(Extrapolator1D::FlatSpot), zeroYield_(0.0) {}

    void FlatSpotExtrapolation::initialize(Rate zeroYield) { zeroYield_ = zeroYield; }

    DiscountFactor FlatSpotExtrapolation::discount(Time t) const {
        return std::exp(-zeroYield_ * t);
    }

    Rate FlatSpotExtrapolation::zeroYield(Time) const { return zeroYield_; }

    ext::shared_ptr<Extrapolation> FlatSpotExtrapolation::clone() const {
        return ext::make_shared<FlatSpotExtrapolation>();
    }

} // namespace QuantLib
