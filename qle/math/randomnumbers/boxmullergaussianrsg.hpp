// Gaussian sequences from uniform ones by the Box-Muller transform.
#ifndef kestrova_qle_math_randomnumbers_boxmullergaussianrsg_hpp
#define kestrova_qle_math_randomnumbers_boxmullergaussianrsg_hpp

#include <cmath>
#include <ql/errors.hpp>
#include <ql/types.hpp>
#include <qle/utilities/interruption.hpp>

namespace QuantLib {

    //! Standard normal sequences by the polar Box-Muller method over a uniform engine.
    /*! Values are produced in pairs from one accepted point of the unit disc; for an
        odd dimension the second value of the last pair is dropped, its uniforms having
        been consumed, so that the engine advances by whole pairs. Offers the fill()
        interface of the sequence generators in sequencegenerators.hpp. */
    template <class RNG> class BoxMullerGaussianRsg {
      public:
        BoxMullerGaussianRsg(Size dimension, const RNG& rng) : dimension_(dimension), rng_(rng) {
            QL_REQUIRE(dimension > 0, "dimension must be strict positive");
        }

        void fill(Real* out) const {
            for (Size i = 0; i < dimension_; i += 2) {
                Real u1, u2, s;
                do {
                    u1 = 2.0 * rng_.next().value - 1.0;
                    u2 = 2.0 * rng_.next().value - 1.0;
                    s = u1 * u1 + u2 * u2;
                } while (s >= 1.0 || s == 0.0);
                const Real f = std::sqrt(-2.0 * std::log(s) / s);
                out[i] = u1 * f;
                if (i + 1 < dimension_)
                    out[i + 1] = u2 * f;
            }
        }
        //! draws the engine's pairs as fill() does, rejections included, without the logarithms
        void advance(Size n) const {
            for (Size j = 0; j < n; ++j) {
                checkInterruption();
                for (Size i = 0; i < dimension_; i += 2) {
                    Real u1, u2, s;
                    do {
                        u1 = 2.0 * rng_.next().value - 1.0;
                        u2 = 2.0 * rng_.next().value - 1.0;
                        s = u1 * u1 + u2 * u2;
                    } while (s >= 1.0 || s == 0.0);
                }
            }
        }
        Size dimension() const { return dimension_; }
        static constexpr bool jumps = false;

      private:
        Size dimension_;
        RNG rng_;
    };

} // namespace QuantLib

#endif
