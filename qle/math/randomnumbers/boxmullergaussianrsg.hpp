#ifndef kestrova_qle_math_randomnumbers_boxmullergaussianrsg_hpp
#define kestrova_qle_math_randomnumbers_boxmullergaussianrsg_hpp

#include <ql/errors.hpp>
#include <ql/methods/montecarlo/sample.hpp>
#include <cmath>
#include <vector>

namespace QuantLib {

    //! Standard normal sequences by the polar Box-Muller method over a uniform engine.
    /*! Values are produced in pairs from one accepted point of the unit disc; for an
        odd dimension the second value of the last pair is dropped, its uniforms having
        been consumed, so that the engine advances by whole pairs. */
    template <class RNG>
    class BoxMullerGaussianRsg {
      public:
        typedef Sample<std::vector<Real> > sample_type;

        BoxMullerGaussianRsg(Size dimension, const RNG& rng)
        : dimension_(dimension), rng_(rng), x_(std::vector<Real>(dimension), 1.0) {
            QL_REQUIRE(dimension > 0, "dimension must be strict positive");
        }

        const sample_type& nextSequence() const {
            std::vector<Real>& v = x_.value;
            for (Size i = 0; i < dimension_; i += 2) {
                Real u1, u2, s;
                do {
                    u1 = 2.0 * rng_.next().value - 1.0;
                    u2 = 2.0 * rng_.next().value - 1.0;
                    s = u1 * u1 + u2 * u2;
                } while (s >= 1.0 || s == 0.0);
                const Real f = std::sqrt(-2.0 * std::log(s) / s);
                v[i] = u1 * f;
                if (i + 1 < dimension_)
                    v[i + 1] = u2 * f;
            }
            return x_;
        }
        const sample_type& lastSequence() const { return x_; }
        Size dimension() const { return dimension_; }

      private:
        Size dimension_;
        RNG rng_;
        mutable sample_type x_;
    };

}

#endif
