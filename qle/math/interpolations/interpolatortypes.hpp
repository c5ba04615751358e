// The names of the interpolators and extrapolators, and the settings of the cubic ones.
#ifndef kestrova_qle_math_interpolations_interpolatortypes_hpp
#define kestrova_qle_math_interpolations_interpolatortypes_hpp

#include <ostream>
#include <ql/math/interpolations/cubicinterpolation.hpp>
#include <string>

namespace QuantLib {

    // Names by which curves, volatility structures and the stand-alone interpolation objects
    // choose their interpolation. The numeric values are part of the Python surface.
    struct Interpolator1D {
        enum Type {
            BackwardFlat = 1,
            ForwardFlat = 2,
            Linear = 3,
            LogLinear = 4,
            CubicNaturalSpline = 5,
            LogcubicNaturalSpline = 6,
            MonotonicCubicNaturalSpline = 7,
            MonotonicLogCubicNaturalSpline = 8,
            KrugerCubic = 9,
            KrugerlogCubic = 10,
            FritschButlandCubic = 11,
            FritschButlandlogCubic = 12,
            Parabolic = 13,
            LogParabolic = 14,
            MonotonicParabolic = 15,
            MonotonicLogParabolic = 16
        };
        static Type parse(const std::string& name);
    };

    struct Interpolator2D {
        enum Type { BackwardflatLinear = 1, Bilinear = 2, Bicubic = 3 };
        static Type parse(const std::string& name);
    };

    struct Extrapolator1D {
        enum Type { FlatForward = 1, FlatSpot = 2, SmithWilson = 3 };
        static Type parse(const std::string& name);
    };

    std::ostream& operator<<(std::ostream& out, Interpolator1D::Type t);
    std::ostream& operator<<(std::ostream& out, Interpolator2D::Type t);
    std::ostream& operator<<(std::ostream& out, Extrapolator1D::Type t);

    // How a cubic-family interpolator name maps onto QuantLib's cubic interpolation. Curves and
    // the 1-D wrapper share it so that one name always means the same spline.
    struct CubicInterpolatorSettings {
        CubicInterpolation::DerivativeApprox derivativeApprox;
        bool monotonic;
        bool logCubic;
    };

    // False for the non-cubic kinds (1 to 4) and for values outside the enumeration.
    bool cubicInterpolatorSettings(Interpolator1D::Type t, CubicInterpolatorSettings& settings);

} // namespace QuantLib

#endif
