/*
 * Builds a QuantLib 2-D interpolation, chosen by an Interpolator2D value or its text, over the
 * wrapper's own copies of x1, x2 and z. The constructors and the assignment store the nodes, then
 * initialize() checks that z has one row per x1 value and one column per x2 value, stores the
 * transpose in zByX2_, and builds and updates the interpolation on that transpose. interpolate()
 * evaluates with extrapolation allowed, either at one point or pointwise over paired vectors.
 */
#include <qle/math/interpolations/interpolation2dwrapper.hpp>

#include <ql/errors.hpp>
#include <ql/math/interpolations/backwardflatlinearinterpolation.hpp>
#include <ql/math/interpolations/bicubicsplineinterpolation.hpp>
#include <ql/math/interpolations/bilinearinterpolation.hpp>

namespace QuantLib {

    Interpolation2DWrapper::Interpolation2DWrapper(Interpolator2D::Type type,
                                                   const std::vector<Real>& x1,
                                                   const std::vector<Real>& x2, const Matrix& z)
        : x1_(x1), x2_(x2), z_(z), interpolator2DType_(type) {
        initialize();
    }

    Interpolation2DWrapper::Interpolation2DWrapper(const std::string& type,
                                                   const std::vector<Real>& x1,
                                                   const std::vector<Real>& x2, const Matrix& z)
        : x1_(x1), x2_(x2), z_(z), interpolator2DType_(Interpolator2D::parse(type)) {
        initialize();
    }

    Interpolation2DWrapper::Interpolation2DWrapper(const Interpolation2DWrapper& other)
        : x1_(other.x1_), x2_(other.x2_), z_(other.z_),
          interpolator2DType_(other.interpolator2DType_) {
        initialize();
    }

    Interpolation2DWrapper& Interpolation2DWrapper::operator=(const Interpolation2DWrapper& other) {
        // The self-check skips a needless rebuild; all members are replaced before initialize() so
        // zByX2_ and the interpolation are rebuilt from the new nodes.
        if (this != &other) {
            x1_ = other.x1_;
            x2_ = other.x2_;
            z_ = other.z_;
            interpolator2DType_ = other.interpolator2DType_;
            initialize();
        }
        return *this;
    }

    void Interpolation2DWrapper::initialize() {
        QL_REQUIRE(!x1_.empty(), "empty x1 vector");
        QL_REQUIRE(!x2_.empty(), "empty x2 vector");
        // E.g. x1 of 3 values and x2 of 4 need z to be 3 x 4; zByX2_ is then 4 x 3.
        QL_REQUIRE(z_.rows() == x1_.size(), "unmatched size between x1 ("
                                                << x1_.size() << ") and row of z matrix("
                                                << z_.rows() << ")");
        QL_REQUIRE(z_.columns() == x2_.size(), "unmatched size between x2 ("
                                                   << x2_.size() << ") and row of z matrix("
                                                   << z_.columns() << ")");
        // The transpose must live in a member, not a local: the interpolation built below is
        // handed this matrix and reads it on every evaluation.
        zByX2_ = transpose(z_);
        typedef std::vector<Real>::const_iterator It;
        It b1 = x1_.begin(), e1 = x1_.end(), b2 = x2_.begin(), e2 = x2_.end();
        switch (interpolator2DType_) {
        case Interpolator2D::BackwardflatLinear:
            interpolation_ = BackwardflatLinearInterpolation(b1, e1, b2, e2, zByX2_);
            break;
        case Interpolator2D::Bilinear:
            interpolation_ = BilinearInterpolation(b1, e1, b2, e2, zByX2_);
            break;
        case Interpolator2D::Bicubic:
            interpolation_ = BicubicSpline(b1, e1, b2, e2, zByX2_);
            break;
        // Only three kinds exist, with no family left to resolve further, so any other value is an
        // error.
        default:
            QL_FAIL("unknown Interpolator2D (" << int(interpolator2DType_) << ")");
        }
        // Coefficients, such as the bicubic spline's, are computed here once rather than on each
        // evaluation.
        interpolation_.update();
    }

    Real Interpolation2DWrapper::interpolate(Real v1, Real v2) const {
        return interpolation_(v1, v2, true);
    }

    std::vector<Real> Interpolation2DWrapper::interpolate(const std::vector<Real>& vs1,
                                                          const std::vector<Real>& vs2) const {
        // The vectors are paired element by element, not taken as a grid: n points in give n
        // values out.
        QL_REQUIRE(vs1.size() == vs2.size(), "unmatched size between arr1 ("
                                                 << vs1.size() << ") and arr2 (" << vs2.size()
                                                 << ")");
        std::vector<Real> result;
        result.reserve(vs1.size());
        for (Size i = 0; i < vs1.size(); ++i)
            result.push_back(interpolation_(vs1[i], vs2[i], true));
        return result;
    }

} // namespace QuantLib
