/*
 * Builds a QuantLib 1-D interpolation, chosen by an Interpolator1D value or its text, over the
 * wrapper's own copies of x and y. The constructors and the assignment store the nodes first and
 * then call initialize(), which checks sizes, picks the interpolation kind and computes it;
 * interpolate() then evaluates with extrapolation allowed.
 */
#include <qle/math/interpolations/interpolation1dwrapper.hpp>

#include <ql/errors.hpp>
#include <ql/math/interpolations/backwardflatinterpolation.hpp>
#include <ql/math/interpolations/cubicinterpolation.hpp>
#include <ql/math/interpolations/forwardflatinterpolation.hpp>
#include <ql/math/interpolations/linearinterpolation.hpp>
#include <ql/math/interpolations/loginterpolation.hpp>

namespace QuantLib {

    Interpolation1DWrapper::Interpolation1DWrapper(Interpolator1D::Type type,
                                                   const std::vector<Real>& x,
                                                   const std::vector<Real>& y)
        : x_(x), y_(y), interpolator1DType_(type) {
        initialize();
    }

    Interpolation1DWrapper::Interpolation1DWrapper(const std::string& type,
                                                   const std::vector<Real>& x,
                                                   const std::vector<Real>& y)
        : x_(x), y_(y), interpolator1DType_(Interpolator1D::parse(type)) {
        initialize();
    }

    Interpolation1DWrapper::Interpolation1DWrapper(const Interpolation1DWrapper& other)
        : x_(other.x_), y_(other.y_), interpolator1DType_(other.interpolator1DType_) {
        initialize();
    }

    Interpolation1DWrapper& Interpolation1DWrapper::operator=(const Interpolation1DWrapper& other) {
        // The self-check skips a needless rebuild; the vectors are replaced before initialize() so
        // the new interpolation reads the new contents.
        if (this != &other) {
            x_ = other.x_;
            y_ = other.y_;
            interpolator1DType_ = other.interpolator1DType_;
            initialize();
        }
        return *this;
    }

    void Interpolation1DWrapper::initialize() {
        // Only non-emptiness and equal lengths are checked here; the ordering of x is not.
        QL_REQUIRE(!x_.empty(), "empty x vector");
        QL_REQUIRE(x_.size() == y_.size(),
                   "unmatched size between x (" << x_.size() << ") and y(" << y_.size() << ")");
        typedef std::vector<Real>::const_iterator It;
        It xb = x_.begin(), xe = x_.end(), yb = y_.begin();
        // Filled only in the default branch, by cubicInterpolatorSettings, for the cubic and
        // parabolic kinds.
        CubicInterpolatorSettings cubic;
        switch (interpolator1DType_) {
        case Interpolator1D::BackwardFlat:
            interpolation_ = BackwardFlatInterpolation(xb, xe, yb);
            break;
        case Interpolator1D::ForwardFlat:
            interpolation_ = ForwardFlatInterpolation(xb, xe, yb);
            break;
        case Interpolator1D::Linear:
            interpolation_ = LinearInterpolation(xb, xe, yb);
            break;
        case Interpolator1D::LogLinear:
            interpolation_ = LogLinearInterpolation(xb, xe, yb);
            break;
        // Every cubic and parabolic kind lands here as well as unknown values;
        // cubicInterpolatorSettings returns false only for the latter, which raises the error.
        default:
            QL_REQUIRE(cubicInterpolatorSettings(interpolator1DType_, cubic),
                       "unknown Interpolator1D (" << int(interpolator1DType_) << ")");
            // Both ends take a zero second derivative, the natural-spline boundary; the log
            // variant interpolates log y instead of y.
            if (cubic.logCubic)
                interpolation_ =
                    LogCubicInterpolation(xb, xe, yb, cubic.derivativeApprox, cubic.monotonic,
                                          CubicInterpolation::SecondDerivative, 0.0,
                                          CubicInterpolation::SecondDerivative, 0.0);
            else
                interpolation_ =
                    CubicInterpolation(xb, xe, yb, cubic.derivativeApprox, cubic.monotonic,
                                       CubicInterpolation::SecondDerivative, 0.0,
                                       CubicInterpolation::SecondDerivative, 0.0);
        }
        // Coefficients are computed here, once per construction or assignment, not on each
        // evaluation.
        interpolation_.update();
    }

    Real Interpolation1DWrapper::interpolate(Real x) const { return interpolation_(x, true); }

    // Evaluates each point as the scalar overload does; an empty input gives an empty result.
    std::vector<Real> Interpolation1DWrapper::interpolate(const std::vector<Real>& xs) const {
        std::vector<Real> result;
        result.reserve(xs.size());
        for (Real x : xs)
            result.push_back(interpolation_(x, true));
        return result;
    }

} // namespace QuantLib
