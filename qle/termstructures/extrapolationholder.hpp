// A curve's extrapolation rule kept beside it.
#ifndef kestrova_qle_termstructures_extrapolationholder_hpp
#define kestrova_qle_termstructures_extrapolationholder_hpp

#include <ql/shared_ptr.hpp>
#include <qle/math/interpolations/extrapolation.hpp>

namespace QuantLib {

    // The replaceable extrapolation object that the system's curves carry beside QuantLib's
    // YieldTermStructure interface. Curves that use the object override set_extrapolation to fit
    // it to their nodes before keeping it; callers reach it through a dynamic cast from the
    // curve they hold.
    class ExtrapolationHolder {
      public:
        virtual ~ExtrapolationHolder() = default;
        virtual ext::shared_ptr<Extrapolation> extrapolation() const { return extrapolation_; }
        virtual void set_extrapolation(const ext::shared_ptr<Extrapolation>& e) {
            extrapolation_ = e;
        }

      protected:
        ext::shared_ptr<Extrapolation> extrapolation_;
    };

} // namespace QuantLib

#endif
