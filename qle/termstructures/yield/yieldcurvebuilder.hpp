// Building shocked and cloned yield curves.
#ifndef kestrova_qle_termstructures_yield_yieldcurvebuilder_hpp
#define kestrova_qle_termstructures_yield_yieldcurvebuilder_hpp

#include <map>
#include <ql/handle.hpp>
#include <qle/termstructures/yield/spreadedzeroview.hpp>
#include <qle/termstructures/yield/yieldcurveext.hpp>
#include <qle/time/periodinterval.hpp>
#include <tuple>
#include <vector>

namespace QuantLib {

    /*! Keeps a private copy of a curve description, builds the base curve from it behind a
        relinkable handle, and makes re-dated copies and shocked views of it without touching
        the caller's curve. Views read the base handle, so a view follows a relinked base.
    */
    class YieldCurveBuilder {
      public:
        explicit YieldCurveBuilder(const YieldCurveExt& description);

        //! the base handle; handles taken from it follow later relinks
        Handle<YieldTermStructure> base_curve() const { return base_curve_rh_; }
        void set_basecurve(const ext::shared_ptr<YieldTermStructure>& curve) const;
        //! relinks the base handle to the curve first built from the description
        void setback_basecurve() const;

        //! a new curve from the description
        ext::shared_ptr<YieldTermStructure> clone() const;
        //! a new curve from another description
        ext::shared_ptr<YieldTermStructure> clone(const YieldCurveExt& other) const;
        //! the description's tenors and rates rolled from \p d
        ext::shared_ptr<YieldTermStructure> clone(const Date& d) const;

        //! the base curve with every annually compounded zero rate moved by \p shift
        ext::shared_ptr<YieldTermStructure> zero_shock_wrapper(Real shift,
                                                               bool useOwnExtrapolation) const;
        //! the base curve with the zero rates on (start, end] of \p interval moved by \p shift
        ext::shared_ptr<YieldTermStructure> zero_shock_wrapper(const PeriodInterval& interval,
                                                               Real shift,
                                                               bool useOwnExtrapolation) const;

        /*! A curve rebuilt from the description, re-dated to \p d, whose node values are the
            base curve's annually compounded zero rates at its node dates, moved by \p shift on
            the nodes whose tenor lies in \p interval.
        */
        ext::shared_ptr<YieldTermStructure> shock_clone(const PeriodInterval& interval, Real shift,
                                                        const Date& d) const;
        //! the same from another description, its tenors rolled from \p d
        ext::shared_ptr<YieldTermStructure> zero_shock_clone(const PeriodInterval& interval,
                                                             Real shift, const YieldCurveExt& curve,
                                                             const Date& d) const;

        const YieldCurveExt& description() const { return yieldcurveext_; }

      private:
        ext::shared_ptr<YieldTermStructure> shockedNodes(const PeriodInterval& interval, Real shift,
                                                         YieldCurveExt& copy,
                                                         const std::vector<Date>& nodeDates) const;

        // an interval's edges: dates rolled once from the description, and their times on
        // the base curve they were last read on
        struct Edges {
            std::vector<Date> dates;
            std::vector<Time> times;
            const YieldTermStructure* timesOn = nullptr;
            Date timesFrom;
        };
        const Edges& edges(const PeriodInterval& interval) const;

        // periods by length and unit: Period's own order refuses to compare 1M with 30D
        typedef std::tuple<Integer, int, Integer, int> EdgeKey;
        mutable std::map<EdgeKey, Edges> edges_;
        // the base curve's annual zero rates, read once for all the views made here
        ext::shared_ptr<UnderlyingAnnualRates> baseRates_ =
            ext::make_shared<UnderlyingAnnualRates>();
        // Relinking does not change the builder's description; every view and index reading
        // the handle is meant to follow it.
        mutable RelinkableHandle<YieldTermStructure> base_curve_rh_;
        ext::shared_ptr<YieldTermStructure> origin_curve_;
        YieldCurveExt yieldcurveext_;
    };

} // namespace QuantLib

#endif
