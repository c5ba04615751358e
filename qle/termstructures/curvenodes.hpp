// The nodes of a yield curve as times and values.
#ifndef kestrova_qle_termstructures_curvenodes_hpp
#define kestrova_qle_termstructures_curvenodes_hpp

#include <ql/errors.hpp>
#include <ql/time/date.hpp>
#include <ql/types.hpp>
#include <vector>

namespace QuantLib {

    class YieldTermStructure;

    // Read access to the node dates, times and values of the interpolated curve behind a term
    // structure, for code that rebuilds or shocks a curve node by node. The pointers are set by
    // the concrete curve (to its own vectors, or to those of the curve it delegates to) and stay
    // null for curves without nodes.
    class CurveNodes {
      public:
        virtual ~CurveNodes() = default;

        const std::vector<Date>& this_dates() const { return nodes(this_dates_); }
        const std::vector<Time>& this_times() const { return nodes(this_times_); }
        const std::vector<Real>& this_data() const { return nodes(this_data_); }
        bool hasNodes() const { return this_dates_ != nullptr; }

      protected:
        void setNodes(const std::vector<Date>* dates, const std::vector<Time>* times,
                      const std::vector<Real>* data) {
            this_dates_ = dates;
            this_times_ = times;
            this_data_ = data;
        }

        const std::vector<Date>* this_dates_ = nullptr;
        const std::vector<Time>* this_times_ = nullptr;
        const std::vector<Real>* this_data_ = nullptr;

      private:
        template <class T> static const T& nodes(const T* p) {
            QL_REQUIRE(p, "curve has no nodes");
            return *p;
        }
    };

    //! the nodes of \p curve, or null when it has none
    const CurveNodes* curveNodes(const YieldTermStructure& curve);

} // namespace QuantLib

#endif
