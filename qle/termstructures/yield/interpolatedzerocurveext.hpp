// Interpolated zero curves with the scenario engine's extrapolation rules.
#ifndef kestrova_qle_termstructures_yield_interpolatedzerocurveext_hpp
#define kestrova_qle_termstructures_yield_interpolatedzerocurveext_hpp

#include <cmath>
#include <ql/handle.hpp>
#include <ql/interestrate.hpp>
#include <ql/math/comparison.hpp>
#include <ql/quote.hpp>
#include <ql/termstructures/interpolatedcurve.hpp>
#include <ql/termstructures/yield/zeroyieldstructure.hpp>
#include <qle/math/interpolations/extrapolation.hpp>
#include <qle/math/interpolations/smithwilsonextrapolation.hpp>
#include <qle/termstructures/curvenodes.hpp>
#include <qle/termstructures/extrapolationholder.hpp>
#include <qle/termstructures/shockable.hpp>
#include <vector>

namespace QuantLib {

    // Zero curve over continuously compounded node rates whose behaviour beyond the last node is
    // given by a replaceable Extrapolation object instead of QuantLib's fixed flat-forward rule.
    template <class Interpolator>
    class InterpolatedZeroCurveExt : public ZeroYieldStructure,
                                     public ExtrapolationHolder,
                                     public CurveNodes,
                                     public Shockable,
                                     protected InterpolatedCurve<Interpolator> {
      public:
        // Node rates are read in the given compounding and frequency and turned into continuous
        // rates by initialize; node times are measured from the first node date.
        InterpolatedZeroCurveExt(const Date& referenceDate, const std::vector<Date>& dates,
                                 const std::vector<Rate>& yields, const DayCounter& dayCounter,
                                 const Calendar& calendar = Calendar(),
                                 const std::vector<Handle<Quote>>& jumps = {},
                                 const std::vector<Date>& jumpDates = {},
                                 const Interpolator& interpolator = Interpolator(),
                                 const ext::shared_ptr<Extrapolation>& extrapolation = {},
                                 Compounding compounding = Continuous, Frequency frequency = Annual)
            : ZeroYieldStructure(referenceDate, calendar, dayCounter, jumps, jumpDates),
              InterpolatedCurve<Interpolator>(std::vector<Time>(), yields, interpolator),
              dates_(dates) {
            // The CurveNodes base gets pointers to this curve's own node vectors, so these vectors
            // must stay members of this object.
            setNodes(&dates_, &this->times_, &this->data_);
            initialize(extrapolation, compounding, frequency);
        }

        // A maximum date set on the base takes precedence; otherwise the curve ends at its last
        // node.
        Date maxDate() const override {
            if (this->maxDate_ != Date())
                return this->maxDate_;
            return dates_.back();
        }

        const std::vector<Date>& dates() const { return dates_; }
        const std::vector<Time>& times() const { return this->times_; }
        const std::vector<Real>& data() const { return this->data_; }
        // Same vector as data(); after initialize it holds continuous rates.
        const std::vector<Rate>& zeroRates() const { return this->data_; }

        // Fits the object to this curve's nodes, then keeps it.
        void set_extrapolation(const ext::shared_ptr<Extrapolation>& e) override;

      protected:
        // For derived curves (bootstrapped ones) that fill the nodes themselves; they install
        // their extrapolation object once the nodes are known. The arguments follow QuantLib's
        // interpolated curves so that a piecewise curve can use this class as its base.
        InterpolatedZeroCurveExt(const Date& referenceDate, const DayCounter& dayCounter,
                                 const std::vector<Handle<Quote>>& jumps = {},
                                 const std::vector<Date>& jumpDates = {},
                                 const Interpolator& interpolator = Interpolator())
            : ZeroYieldStructure(referenceDate, Calendar(), dayCounter, jumps, jumpDates),
              InterpolatedCurve<Interpolator>(interpolator) {
            // The vectors are empty here; derived curves fill them through the same members, so
            // the pointers stay valid.
            setNodes(&dates_, &this->times_, &this->data_);
        }

        // Fits the object to the nodes and keeps it, without notifying observers: for curves
        // that fit while they calculate.
        void fitExtrapolation(const ext::shared_ptr<Extrapolation>& e);

        // Up to the last node time this uses the interpolation; beyond it, the fitted
        // extrapolation object.
        Rate zeroYieldImpl(Time t) const override;

        // Mutable so that derived curves can fill the dates from const calculations.
        mutable std::vector<Date> dates_;

      private:
        void initialize(const ext::shared_ptr<Extrapolation>& extrapolation,
                        Compounding compounding, Frequency frequency);
    };

    template <class I>
    void
    InterpolatedZeroCurveExt<I>::initialize(const ext::shared_ptr<Extrapolation>& extrapolation,
                                            Compounding compounding, Frequency frequency) {
        // Two nodes are the fewest that an interpolation can use, because the first node always
        // has time zero.
        QL_REQUIRE(dates_.size() >= 2, "not enough input dates given");
        QL_REQUIRE(this->data_.size() == dates_.size(), "dates/data count mismatch");

        // Matches the compound factor over t. For example, 5% with annual compounding at t = 1
        // gives a factor of 1.05 and a continuous rate of ln(1.05), about 4.879%.
        auto toContinuous = [&](Rate r, Time t) {
            if (compounding == Continuous)
                return r;
            InterestRate ir(r, dayCounter(), compounding, frequency);
            return InterestRate::impliedRate(ir.compoundFactor(t), dayCounter(), Continuous,
                                             NoFrequency, t)
                .rate();
        };

        this->times_.assign(dates_.size(), 0.0);
        // The node at the first date has no length to compound over; a one-day horizon gives
        // the continuous rate closest to the quoted one.
        this->data_[0] = toContinuous(this->data_[0], 1.0 / 365.0);
        for (Size i = 1; i < dates_.size(); ++i) {
            QL_REQUIRE(dates_[i] > dates_[i - 1],
                       "invalid date (" << dates_[i] << ", vs " << dates_[i - 1] << ")");
            // Time is counted from the first node date, not from the reference date.
            this->times_[i] = dayCounter().yearFraction(dates_[0], dates_[i]);
            // Distinct dates can still give equal year fractions under some day counts, and equal
            // times would leave the interpolation with duplicate abscissae.
            QL_REQUIRE(!close(this->times_[i], this->times_[i - 1]),
                       "two dates correspond to the same time under this curve's day count "
                       "convention");
            this->data_[i] = toContinuous(this->data_[i], this->times_[i]);
        }

        // The interpolation must be built after the rate conversion and before any fit, because
        // the FlatForward fit reads its derivative at the last node.
        this->setupInterpolation();
        this->interpolation_.update();

        // A FlatForward default goes in only when no object is held yet; a caller's object then
        // replaces it, and each install notifies observers.
        if (!extrapolation_)
            set_extrapolation(ext::make_shared<FlatForwardExtrapolation>());
        if (extrapolation)
            set_extrapolation(extrapolation);
        // Without this, the term structure's range check would reject dates past maxDate before
        // the extrapolation object is ever reached.
        enableExtrapolation();
    }

    template <class I> Rate InterpolatedZeroCurveExt<I>::zeroYieldImpl(Time t) const {
        // The true flag lets the interpolation answer for t below the first node time instead of
        // throwing.
        if (t <= this->times_.back())
            return this->interpolation_(t, true);
        QL_REQUIRE(extrapolation_, "no extrapolation set beyond the last node (time " << t << ")");
        return extrapolation_->zeroYield(t);
    }

    template <class I>
    void InterpolatedZeroCurveExt<I>::set_extrapolation(const ext::shared_ptr<Extrapolation>& e) {
        // The fit comes before the notification so that observers see the new object already
        // fitted.
        fitExtrapolation(e);
        notifyObservers();
    }

    template <class I>
    void InterpolatedZeroCurveExt<I>::fitExtrapolation(const ext::shared_ptr<Extrapolation>& e) {
        QL_REQUIRE(e, "null extrapolation given");
        Time tMax = this->times_.back();
        Rate zMax = this->data_.back();
        switch (e->type()) {
        // The arguments are the discount and the instantaneous forward d(zt)/dt = z + t·z' at the
        // last node. For example, z = 3%, t = 10 and z' = 0.001 give a forward of 4% and a
        // discount of exp(-0.3), about 0.741.
        case Extrapolator1D::FlatForward: {
            auto flat = ext::dynamic_pointer_cast<FlatForwardExtrapolation>(e);
            QL_REQUIRE(flat, "extrapolation of type FlatForward must be a "
                             "FlatForwardExtrapolation");
            flat->initialize(tMax, std::exp(-zMax * tMax),
                             zMax + tMax * this->interpolation_.derivative(tMax, true));
            break;
        }
        case Extrapolator1D::FlatSpot: {
            auto flat = ext::dynamic_pointer_cast<FlatSpotExtrapolation>(e);
            QL_REQUIRE(flat, "extrapolation of type FlatSpot must be a FlatSpotExtrapolation");
            // With Continuous compounding the Annual frequency has no effect; the extrapolate flag
            // is false because tMax lies inside the curve.
            flat->initialize(zeroRate(tMax, Continuous, Annual, false).rate());
            break;
        }
        case Extrapolator1D::SmithWilson: {
            auto sw = ext::dynamic_pointer_cast<SmithWilsonExtrapolation>(e);
            QL_REQUIRE(sw, "extrapolation of type SmithWilson must be a "
                           "SmithWilsonExtrapolation");
            // The first node is skipped because its time is zero and its discount factor is 1.
            std::vector<Time> times(this->times_.begin() + 1, this->times_.end());
            std::vector<DiscountFactor> dfs;
            dfs.reserve(times.size());
            for (Time t : times)
                dfs.push_back(discount(t, false));
            sw->initialize(times, dfs);
            break;
        }
        default:
            // An unknown type throws before the store below, so the previously held object stays
            // in place.
            QL_FAIL("unknown extrapolation : " << int(e->type()));
        }
        // The object is stored only after a successful fit.
        extrapolation_ = e;
    }

} // namespace QuantLib

#endif
