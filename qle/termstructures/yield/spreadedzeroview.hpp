// A view of a curve with a zero-rate spread, priced from times read once.
#ifndef kestrova_qle_termstructures_yield_spreadedzeroview_hpp
#define kestrova_qle_termstructures_yield_spreadedzeroview_hpp

#include <ql/handle.hpp>
#include <ql/termstructures/yield/zeroyieldstructure.hpp>
#include <ql/utilities/null.hpp>
#include <qle/termstructures/extrapolationholder.hpp>
#include <qle/termstructures/shockable.hpp>
#include <unordered_map>
#include <utility>

namespace QuantLib {

    /*! The annually compounded zero rates of an underlying curve at the times its views were
        asked about, shared by the views of that curve: every view of a key-rate set reads the
        same underlying rates at the same times. Kept for one linked curve at a time, and
        dropped whenever the curve (or the handle it is registered with) changes.
    */
    class UnderlyingAnnualRates : public Observer {
      public:
        void update() override { clear(); }
        struct Entry {
            Rate annual;
            //! the view's continuous zero yield where its spread is 0, once computed: the same
            //! for every view of the set
            Rate unspread = Null<Rate>();
        };
        //! the kept rates of \p curve at \p t, if any
        Entry* find(const YieldTermStructure* curve, Time t);
        Entry& keep(const YieldTermStructure* curve, Time t, Rate annual);
        void clear() { rates_.clear(); }

      private:
        const YieldTermStructure* curve_ = nullptr;
        std::unordered_map<Time, Entry> rates_;
    };

    /*! A view of an underlying curve whose zero rates, quoted with the view's compounding and
        frequency, carry a spread s(t) given by the derived class. The view hands out the
        continuously compounded equivalent. With its own-extrapolation flag set, the view
        answers beyond the underlying curve's range from an extrapolation object fitted to the
        view itself (and fitted again after the underlying curve changed).
    */
    class SpreadedZeroView : public ZeroYieldStructure,
                             public ExtrapolationHolder,
                             public Shockable {
      public:
        SpreadedZeroView(Handle<YieldTermStructure> underlying, bool useOwnExtrapolation,
                         Compounding comp, Frequency freq, const DayCounter& dc);

        DayCounter dayCounter() const override { return underlying_->dayCounter(); }
        Date maxDate() const override { return underlying_->maxDate(); }
        const Date& referenceDate() const override { return underlying_->referenceDate(); }
        Calendar calendar() const override { return underlying_->calendar(); }
        Natural settlementDays() const override { return underlying_->settlementDays(); }
        void update() override;

        //! fits \p e to this view (at the underlying curve's last node) and keeps it
        void set_extrapolation(const ext::shared_ptr<Extrapolation>& e) override;

        const Handle<YieldTermStructure>& underlying() const { return underlying_; }
        //! reads the underlying annual rates through \p rates, shared with other views
        void shareUnderlyingRates(ext::shared_ptr<UnderlyingAnnualRates> rates) {
            underlyingRates_ = std::move(rates);
        }
        bool useOwnExtrapolation() const { return useOwnExtrapolation_; }

      protected:
        //! the spread added to the underlying zero rate at \p t
        virtual Spread spread(Time t) const = 0;
        Rate zeroYieldImpl(Time t) const override;
        //! hands a clone of the underlying curve's extrapolation object to set_extrapolation
        void installOwnExtrapolation();

        Handle<YieldTermStructure> underlying_;
        bool useOwnExtrapolation_;
        Compounding comp_;
        Frequency freq_;
        DayCounter dc_;

      private:
        // the zero yield for a spread added to annually compounded zero rates
        Rate annualZeroYield(Time t) const;
        void fit(const ext::shared_ptr<Extrapolation>& e) const;
        Time lastNodeTime() const;
        mutable bool fitted_ = false;
        ext::shared_ptr<UnderlyingAnnualRates> underlyingRates_;
    };

} // namespace QuantLib

#endif
