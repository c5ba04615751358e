// Ibor indexes with the conventions of the market they belong to.
#ifndef kestrova_qle_indexes_iborindexext_hpp
#define kestrova_qle_indexes_iborindexext_hpp

#include <ql/indexes/iborindex.hpp>
#include <string>

namespace QuantLib {

    /*! An Ibor index whose forwarding curve sits behind a relinkable handle, so that every
        holder of the index (swaps, conventions, engines) follows a relinked curve.
    */
    class IborIndexExt : public IborIndex {
      public:
        IborIndexExt(
            const std::string& familyName, const Period& tenor, Natural settlementDays,
            const Currency& currency, const Calendar& fixingCalendar,
            BusinessDayConvention convention, bool endOfMonth, const DayCounter& dayCounter,
            const RelinkableHandle<YieldTermStructure>& h = RelinkableHandle<YieldTermStructure>());

        RelinkableHandle<YieldTermStructure> forwardingTermStructure_rh() const {
            return termStructure_rh_;
        }
        //! the same index over another relinkable forwarding handle
        ext::shared_ptr<IborIndexExt> clone_rh(const RelinkableHandle<YieldTermStructure>& h) const;
        /*! The clone gets a relinkable handle of its own, linked to the current curve of
            \p forwarding; relinking the clone never touches \p forwarding.
        */
        ext::shared_ptr<IborIndex>
        clone(const Handle<YieldTermStructure>& forwarding) const override;
        //! relinks the forwarding handle shared by every holder of this index
        void setYieldCurve(const ext::shared_ptr<YieldTermStructure>& curve);

        //! a new relinkable handle linked to the current curve of \p h, if any
        static RelinkableHandle<YieldTermStructure>
        relinkableOn(const Handle<YieldTermStructure>& h);

      protected:
        RelinkableHandle<YieldTermStructure> termStructure_rh_;
    };

    /*! Builds a built-in index by name ("KRWCD" or "DEFAULT", any case) with its tenor given as
        text, e.g. "3M".
    */
    ext::shared_ptr<IborIndexExt> MakeIborIndexExt(
        const std::string& name, const std::string& tenor,
        const RelinkableHandle<YieldTermStructure>& h = RelinkableHandle<YieldTermStructure>());

} // namespace QuantLib

#endif
