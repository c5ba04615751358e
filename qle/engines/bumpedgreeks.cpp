/*
 * Computes an option's value and sensitivities by repricing through a caller-supplied pricer on
 * copies of one set of constant inputs. The unshifted valuation and the two spot-shifted values
 * are cached, so each is priced at most once per object. exerciseAt rebuilds an exercise that ends
 * a given number of days before a maturity, and pricers use it for the day-earlier theta
 * revaluation. figure returns one figure for a batch point; fill writes every figure into engine
 * results.
 */
#include <ql/errors.hpp>
#include <qle/engines/bumpedgreeks.hpp>
#include <utility>

namespace QuantLib {

    ext::shared_ptr<Exercise> exerciseAt(const Exercise& exercise, const Date& evaluationDate,
                                         const Date& maturity, Integer daysEarlier) {
        const Date last = maturity - daysEarlier;
        switch (exercise.type()) {
        case Exercise::American:
            return ext::make_shared<AmericanExercise>(evaluationDate, last);
        case Exercise::European:
            return ext::make_shared<EuropeanExercise>(last);
        case Exercise::Bermudan: {
            // Offset in days from the old last date to the new one, applied to every Bermudan date
            // so their spacing is kept; old last date D, maturity D and daysEarlier 1 give -1.
            const Date::serial_type move = last - exercise.lastDate();
            std::vector<Date> dates;
            for (const Date& d : exercise.dates())
                dates.push_back(d + move);
            return ext::make_shared<BermudanExercise>(dates);
        }
        default:
            QL_FAIL("unknown exercise type");
        }
    }

    BumpedGreeks::BumpedGreeks(Pricer pricer, const GbmConstInputs& inputs)
        : pricer_(std::move(pricer)), inputs_(inputs) {}

    const BumpedGreeks::Valuation& BumpedGreeks::base() {
        if (!valued_) {
            // Priced with no day shift; delta and gamma stay Null unless the pricer fills them.
            base_ = pricer_(inputs_, 0);
            valued_ = true;
        }
        return base_;
    }

    Real BumpedGreeks::shifted(Real GbmConstInputs::*input, Real by) {
        // Works on a copy so the base inputs never change; the shift is absolute, added to the one
        // member the pointer names.
        GbmConstInputs in = inputs_;
        in.*input += by;
        return pricer_(in, 0).npv;
    }

    void BumpedGreeks::spotShifts() {
        // A Null up_ means the pair is not yet priced, so delta and gamma share one up and one
        // down revaluation.
        if (up_ == Null<Real>()) {
            // Relative shift: spot 100 gives h = 0.01.
            const Real h = inputs_.x0 * shift;
            up_ = shifted(&GbmConstInputs::x0, h);
            down_ = shifted(&GbmConstInputs::x0, -h);
        }
    }

    Real BumpedGreeks::npv() { return base().npv; }

    Real BumpedGreeks::delta() {
        if (base().delta != Null<Real>())
            return base_.delta;
        spotShifts();
        // Central difference over 2h; with spot 100 the divisor is 0.02.
        return (up_ - down_) / (2.0 * inputs_.x0 * shift);
    }

    Real BumpedGreeks::gamma() {
        if (base().gamma != Null<Real>())
            return base_.gamma;
        spotShifts();
        const Real h = inputs_.x0 * shift;
        // Second central difference over the same h, using the base value that base() above has
        // already priced.
        return (up_ - 2.0 * base_.npv + down_) / (h * h);
    }

    // Forward difference with an absolute volatility shift of 0.0001; the shifted value is not
    // cached, so each call reprices.
    Real BumpedGreeks::vega() { return (shifted(&GbmConstInputs::vol, shift) - npv()) / shift; }

    Real BumpedGreeks::rho() { return (shifted(&GbmConstInputs::rf, shift) - npv()) / shift; }

    Real BumpedGreeks::dividendRho() {
        return (shifted(&GbmConstInputs::div, shift) - npv()) / shift;
    }

    Real BumpedGreeks::thetaPerDay() {
        const Real today = npv();
        try {
            // A pricer that cannot value the option one day earlier throws, and that becomes the
            // noTheta marker.
            return pricer_(inputs_, 1).npv - today;
        } catch (Error&) {
            // no exercise date is left a day earlier (or none after the evaluation date)
            return noTheta;
        }
    }

    Real BumpedGreeks::figure(OneAssetOptionPortfolioCalculateMany::Figure f) {
        typedef OneAssetOptionPortfolioCalculateMany::Figure Figure;
        switch (f) {
        case Figure::NPV:
            return npv();
        case Figure::Delta:
            return delta();
        case Figure::Gamma:
            return gamma();
        case Figure::Vega:
            return vega();
        case Figure::Rho:
            // Batch figures give rho per percentage point, while fill keeps rho per unit.
            return rho() / 100.0;
        case Figure::DivRho:
            return dividendRho() / 100.0;
        case Figure::Theta:
            return thetaPerDay();
        default:
            QL_FAIL("figure not given by revaluation");
        }
    }

    void BumpedGreeks::fill(OneAssetOption::results& r) {
        r.value = npv();
        r.delta = delta();
        r.gamma = gamma();
        r.vega = vega();
        r.rho = rho();
        r.dividendRho = dividendRho();
        r.thetaPerDay = thetaPerDay();
        // The marker passes through unscaled so it stays recognisable; otherwise a per-day
        // difference of 0.01 gives 3.65 a year.
        r.theta = r.thetaPerDay == noTheta ? noTheta : r.thetaPerDay * 365.0;
    }

} // namespace QuantLib
