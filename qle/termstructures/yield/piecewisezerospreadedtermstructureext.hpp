// Zero curves shifted by an interpolated spread per tenor.
#ifndef kestrova_qle_termstructures_yield_piecewisezerospreadedtermstructureext_hpp
#define kestrova_qle_termstructures_yield_piecewisezerospreadedtermstructureext_hpp

#include <ql/math/interpolations/backwardflatinterpolation.hpp>
#include <ql/quote.hpp>
#include <ql/utilities/null.hpp>
#include <qle/termstructures/yield/spreadedzeroview.hpp>
#include <vector>

namespace QuantLib {

    /*! A view of a curve whose zero rates carry a spread interpolated between spread dates and
        zero outside them. With BackwardFlat and the spreads (0, shift) on the dates of a tenor
        interval, the shift applies on (start, end] and nowhere else.
    */
    template <class Interpolator>
    class InterpolatedPiecewiseZeroSpreadedTermStructureExt : public SpreadedZeroView {
      public:
        InterpolatedPiecewiseZeroSpreadedTermStructureExt(
            const Handle<YieldTermStructure>& underlying, std::vector<Handle<Quote>> spreads,
            const std::vector<Date>& dates, bool useOwnExtrapolation, Compounding comp = Compounded,
            Frequency freq = Annual, const DayCounter& dc = DayCounter(),
            const Interpolator& factory = Interpolator(),
            const std::vector<Time>& knownTimes = std::vector<Time>())
            : SpreadedZeroView(underlying, useOwnExtrapolation, comp, freq, dc),
              spreads_(std::move(spreads)), dates_(dates), times_(dates.size()),
              spreadValues_(dates.size()), factory_(factory) {
            QL_REQUIRE(!spreads_.empty(), "no spreads given");
            QL_REQUIRE(spreads_.size() == dates_.size(),
                       "spread and date vector have different sizes");
            for (const Handle<Quote>& s : spreads_)
                registerWith(s);
            if (!underlying_.empty())
                updateInterpolation(knownTimes);
            installOwnExtrapolation();
        }

        void update() override {
            maxTime_ = Null<Time>();
            if (!underlying_.empty())
                updateInterpolation();
            SpreadedZeroView::update();
        }

        const std::vector<Date>& spreadDates() const { return dates_; }
        // read at every zero rate; the date arithmetic behind it is dear
        Time maxTime() const override {
            if (maxTime_ == Null<Time>())
                maxTime_ = SpreadedZeroView::maxTime();
            return maxTime_;
        }

      protected:
        Spread spread(Time t) const override {
            if (t < times_.front() || t > times_.back())
                return 0.0;
            if (times_.size() == 1)
                return spreadValues_.front();
            return interpolation_(t, true);
        }

      private:
        // knownTimes: the spread dates' times on the underlying curve, when the caller has
        // them (a builder making many views of one curve); read from the dates otherwise
        void updateInterpolation(const std::vector<Time>& knownTimes = std::vector<Time>()) {
            const bool known = knownTimes.size() == dates_.size();
            for (Size i = 0; i < dates_.size(); ++i) {
                times_[i] = known ? knownTimes[i] : timeFromReference(dates_[i]);
                spreadValues_[i] = spreads_[i]->value();
            }
            // A single spread date gives a point, not an interpolation.
            if (times_.size() > 1) {
                interpolation_ =
                    factory_.interpolate(times_.begin(), times_.end(), spreadValues_.begin());
                interpolation_.update();
            }
        }

        std::vector<Handle<Quote>> spreads_;
        std::vector<Date> dates_;
        std::vector<Time> times_;
        std::vector<Real> spreadValues_;
        Interpolator factory_;
        Interpolation interpolation_;
        mutable Time maxTime_ = Null<Time>();
    };

} // namespace QuantLib

#endif
