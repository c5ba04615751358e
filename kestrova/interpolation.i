#ifndef kestrova_interpolation_i
#define kestrova_interpolation_i

%include "common.i"
%include "vectors.i"
%include "linearalgebra.i"

%{
#include <qle/math/interpolations/extrapolation.hpp>
#include <qle/math/interpolations/interpolation1dwrapper.hpp>
#include <qle/math/interpolations/interpolation2dwrapper.hpp>
#include <qle/math/interpolations/interpolatortypes.hpp>
#include <qle/math/interpolations/smithwilsonextrapolation.hpp>
#include <boost/algorithm/string/case_conv.hpp>
#include <sstream>
%}

// The identifiers come from the C++ header; the cubic settings behind them are internal.
%nodefaultctor QuantLib::Interpolator1D;
%nodefaultctor QuantLib::Interpolator2D;
%nodefaultctor QuantLib::Extrapolator1D;
%ignore QuantLib::CubicInterpolatorSettings;
%ignore QuantLib::cubicInterpolatorSettings;
%include <qle/math/interpolations/interpolatortypes.hpp>

%inline %{
namespace QuantLib {
    Interpolator1D::Type interpolator1DParse(const std::string& s) {
        return Interpolator1D::parse(s);
    }
    std::string interpolator1DToString(Interpolator1D::Type t) {
        std::ostringstream out;
        out << t;
        return out.str();
    }
    Interpolator2D::Type interpolator2DParse(const std::string& s) {
        return Interpolator2D::parse(s);
    }
    std::string interpolator2DToString(Interpolator2D::Type t) {
        std::ostringstream out;
        out << t;
        return out.str();
    }
    Extrapolator1D::Type extrapolator1DParse(const std::string& s) {
        return Extrapolator1D::parse(s);
    }
    std::string extrapolator1DToString(Extrapolator1D::Type t) {
        std::ostringstream out;
        out << t;
        return out.str();
    }
}
%}

%shared_ptr(QuantLib::Extrapolation)
%shared_ptr(QuantLib::FlatForwardExtrapolation)
%shared_ptr(QuantLib::FlatSpotExtrapolation)
%shared_ptr(QuantLib::SmithWilsonExtrapolation)

// Extrapolation.type() is the name users know; it shadows nothing they need on the object.
%warnfilter(321) QuantLib::Extrapolation::type;

namespace QuantLib {

    class Extrapolation {
      private:
        Extrapolation();
      public:
        DiscountFactor discount(Time t) const;
        Rate zeroYield(Time t) const;
        QuantLib::ext::shared_ptr<Extrapolation> clone() const;
        Extrapolator1D::Type type() const;
    };

    class FlatForwardExtrapolation : public Extrapolation {
      public:
        FlatForwardExtrapolation();
        Rate instFwdMax() const;
    };

    class FlatSpotExtrapolation : public Extrapolation {
      public:
        FlatSpotExtrapolation();
    };

    class SmithWilsonExtrapolation : public Extrapolation {
      public:
        SmithWilsonExtrapolation(Real alpha, Rate ufr);
        Real alpha() const;
        Rate ufr() const;
    };
}

%inline %{
namespace QuantLib {
    // The flat extrapolation a curve should use, by the rate it keeps constant.
    QuantLib::ext::shared_ptr<Extrapolation> FlatExtrapolation(const std::string& rateType) {
        std::string t = boost::algorithm::to_upper_copy(rateType);
        if (t == "SPOT")
            return QuantLib::ext::make_shared<FlatSpotExtrapolation>();
        if (t == "FORWARD")
            return QuantLib::ext::make_shared<FlatForwardExtrapolation>();
        QL_FAIL("unknown rate type : " << rateType << "\navailable - spot, forward");
    }
}
%}

namespace QuantLib {

    %rename(Interpolation1D) Interpolation1DWrapper;
    class Interpolation1DWrapper {
      public:
        Interpolation1DWrapper(Interpolator1D::Type type, const std::vector<Real>& x,
                               const std::vector<Real>& y);
        Interpolation1DWrapper(const std::string& type, const std::vector<Real>& x,
                               const std::vector<Real>& y);
        Real interpolate(Real x) const;
        std::vector<Real> interpolate(const std::vector<Real>& xs) const;
        %extend {
            Real __call__(Real x) const { return self->interpolate(x); }
        }
    };

    %rename(Interpolation2D) Interpolation2DWrapper;
    class Interpolation2DWrapper {
      public:
        Interpolation2DWrapper(Interpolator2D::Type type, const std::vector<Real>& x1,
                               const std::vector<Real>& x2, const Matrix& z);
        Interpolation2DWrapper(const std::string& type, const std::vector<Real>& x1,
                               const std::vector<Real>& x2, const Matrix& z);
        Real interpolate(Real v1, Real v2) const;
        std::vector<Real> interpolate(const std::vector<Real>& vs1,
                                      const std::vector<Real>& vs2) const;
        %extend {
            Real __call__(Real v1, Real v2) const { return self->interpolate(v1, v2); }
        }
    };
}

#endif
