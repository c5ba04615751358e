// Two-dimensional interpolation chosen by name, owning copies of its nodes.
#ifndef kestrova_qle_math_interpolations_interpolation2dwrapper_hpp
#define kestrova_qle_math_interpolations_interpolation2dwrapper_hpp

#include <ql/math/interpolations/interpolation2d.hpp>
#include <ql/math/matrix.hpp>
#include <qle/math/interpolations/interpolatortypes.hpp>
#include <string>
#include <vector>

namespace QuantLib {

    // A named 2-D interpolation. z holds one row per x1 value and one column per x2 value, so
    // that interpolate(x1[i], x2[j]) == z[i][j]. QuantLib indexes its matrix as (x2, x1); the
    // wrapper keeps the transposed copy it hands over, and rebuilds on copy because QuantLib
    // keeps references into the wrapper's members.
    class Interpolation2DWrapper {
      public:
        Interpolation2DWrapper(Interpolator2D::Type type, const std::vector<Real>& x1,
                               const std::vector<Real>& x2, const Matrix& z);
        Interpolation2DWrapper(const std::string& type, const std::vector<Real>& x1,
                               const std::vector<Real>& x2, const Matrix& z);
        Interpolation2DWrapper(const Interpolation2DWrapper& other);
        Interpolation2DWrapper& operator=(const Interpolation2DWrapper& other);

        Real interpolate(Real v1, Real v2) const;
        std::vector<Real> interpolate(const std::vector<Real>& vs1,
                                      const std::vector<Real>& vs2) const;

        Interpolator2D::Type type() const { return interpolator2DType_; }
        const std::vector<Real>& x1() const { return x1_; }
        const std::vector<Real>& x2() const { return x2_; }
        const Matrix& z() const { return z_; }

      private:
        void initialize();

        std::vector<Real> x1_;
        std::vector<Real> x2_;
        Matrix z_;
        Matrix zByX2_;
        Interpolator2D::Type interpolator2DType_;
        Interpolation2D interpolation_;
    };

} // namespace QuantLib

#endif
