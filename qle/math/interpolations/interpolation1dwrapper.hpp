// One-dimensional interpolation chosen by name, owning copies of its nodes.
#ifndef kestrova_qle_math_interpolations_interpolation1dwrapper_hpp
#define kestrova_qle_math_interpolations_interpolation1dwrapper_hpp

#include <ql/math/interpolation.hpp>
#include <qle/math/interpolations/interpolatortypes.hpp>
#include <string>
#include <vector>

namespace QuantLib {

    // A named 1-D interpolation over its own copy of the nodes. QuantLib's interpolation keeps
    // iterators into x_ and y_, so the wrapper rebuilds it whenever it is copied.
    class Interpolation1DWrapper {
      public:
        Interpolation1DWrapper(Interpolator1D::Type type, const std::vector<Real>& x,
                               const std::vector<Real>& y);
        Interpolation1DWrapper(const std::string& type, const std::vector<Real>& x,
                               const std::vector<Real>& y);
        Interpolation1DWrapper(const Interpolation1DWrapper& other);
        Interpolation1DWrapper& operator=(const Interpolation1DWrapper& other);

        // No range check: beyond the nodes the interpolation's own continuation applies.
        Real interpolate(Real x) const;
        std::vector<Real> interpolate(const std::vector<Real>& xs) const;

        Interpolator1D::Type type() const { return interpolator1DType_; }
        const std::vector<Real>& x() const { return x_; }
        const std::vector<Real>& y() const { return y_; }

      private:
        void initialize();

        std::vector<Real> x_;
        std::vector<Real> y_;
        Interpolator1D::Type interpolator1DType_;
        Interpolation interpolation_;
    };

} // namespace QuantLib

#endif
