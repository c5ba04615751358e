// Extrapolation of yield curves beyond their last node: flat forward or flat spot.
#ifndef kestrova_qle_math_interpolations_extrapolation_hpp
#define kestrova_qle_math_interpolations_extrapolation_hpp

#include <ql/shared_ptr.hpp>
#include <ql/types.hpp>
#include <qle/math/interpolations/interpolatortypes.hpp>

namespace QuantLib {

    // What a curve returns beyond its last node. Times are year fractions from the curve's
    // reference date; zeroYield is continuously compounded. A curve fits the object to its own
    // nodes when it receives it, so clone() hands back an unfitted copy of the same kind.
    class Extrapolation {
      public:
        explicit Extrapolation(Extrapolator1D::Type type) : type_(type) {}
        virtual ~Extrapolation() = default;
        virtual DiscountFactor discount(Time t) const = 0;
        virtual Rate zeroYield(Time t) const = 0;
        virtual ext::shared_ptr<Extrapolation> clone() const = 0;
        Extrapolator1D::Type type() const { return type_; }

      protected:
        Extrapolator1D::Type type_;
    };

    // Constant instantaneous forward from tMax on.
    class FlatForwardExtrapolation : public Extrapolation {
      public:
        FlatForwardExtrapolation();
        void initialize(Time tMax, DiscountFactor dfMax, Rate instFwdMax);
        DiscountFactor discount(Time t) const override;
        Rate zeroYield(Time t) const override;
        ext::shared_ptr<Extrapolation> clone() const override;
        Rate instFwdMax() const { return instFwdMax_; }

      private:
        DiscountFactor dfMax_;
        Time tMax_;
        Rate instFwdMax_;
    };

    // Constant zero rate.
    class FlatSpotExtrapolation : public Extrapolation {
      public:
        FlatSpotExtrapolation();
        void initialize(Rate zeroYield);
        DiscountFactor discount(Time t) const override;
        Rate zeroYield(Time t) const override;
        ext::shared_ptr<Extrapolation> clone() const override;

      private:
        Rate zeroYield_;
    };

} // namespace QuantLib

#endif
