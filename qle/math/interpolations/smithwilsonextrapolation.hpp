// Smith-Wilson extrapolation towards an ultimate forward rate.
#ifndef kestrova_qle_math_interpolations_smithwilsonextrapolation_hpp
#define kestrova_qle_math_interpolations_smithwilsonextrapolation_hpp

#include <ql/math/array.hpp>
#include <ql/math/matrix.hpp>
#include <qle/math/interpolations/extrapolation.hpp>
#include <vector>

namespace QuantLib {

    // Smith-Wilson discount function: exp(-omega t) + sum_i zeta_i W(t, u_i), fitted so that it
    // passes through the given discount factors and whose forward tends to ln(1 + ufr).
    class SmithWilsonExtrapolation : public Extrapolation {
      public:
        SmithWilsonExtrapolation(Real alpha, Rate ufr);
        void initialize(const std::vector<Time>& times, const std::vector<DiscountFactor>& dfs);
        DiscountFactor discount(Time t) const override;
        Rate zeroYield(Time t) const override;
        ext::shared_ptr<Extrapolation> clone() const override;

        Real alpha() const { return alpha_; }
        Rate ufr() const { return ufr_; }
        Rate omega() const { return omega_; }
        const Array& times() const { return u_; }
        const Array& zeta() const { return zeta_; }

        Real wilson(Time t, Time u) const;
        Matrix wilson(const Array& t, const Array& u) const;

      private:
        Real alpha_;
        Rate ufr_;
        Rate omega_;
        Array u_;
        Array zeta_;
    };

} // namespace QuantLib

#endif
