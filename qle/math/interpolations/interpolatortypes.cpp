/*
 * Maps the interpolator and extrapolator enumerations to and from text, using one table of value
 * and printed name per enumeration, and tells how each cubic-family 1-D kind configures QuantLib's
 * CubicInterpolation. parse() looks the text up ignoring case and throws with a list of accepted
 * names when nothing matches; operator<< writes the printed name and throws for a value missing
 * from the table. cubicInterpolatorSettings turns a 1-D kind into its derivative approximation,
 * monotonicity and log flags, which the 1-D wrapper uses for every kind it does not build
 * directly.
 */
#include <qle/math/interpolations/interpolatortypes.hpp>

#include <boost/algorithm/string/case_conv.hpp>
#include <ql/errors.hpp>

namespace QuantLib {

    namespace {

        // One table entry: the enumerator stored as an int, so the same struct serves all three
        // enumerations, together with its printed spelling.
        struct NamedValue {
            int value;
            const char* printed;
        };

        // Lookups scan the whole table and return the first match, so each value and each
        // upper-cased name must appear only once.
        const NamedValue interpolator1DNames[] = {
            {Interpolator1D::BackwardFlat, "BackwardFlat"},
            {Interpolator1D::ForwardFlat, "ForwardFlat"},
            {Interpolator1D::Linear, "Linear"},
            {Interpolator1D::LogLinear, "LogLinear"},
            {Interpolator1D::CubicNaturalSpline, "CubicNaturalSpline"},
            {Interpolator1D::LogcubicNaturalSpline, "LogcubicNaturalSpline"},
            {Interpolator1D::MonotonicCubicNaturalSpline, "MonotonicCubicNaturalSpline"},
            {Interpolator1D::MonotonicLogCubicNaturalSpline, "MonotonicLogCubicNaturalSpline"},
            {Interpolator1D::KrugerCubic, "KrugerCubic"},
            {Interpolator1D::KrugerlogCubic, "KrugerlogCubic"},
            {Interpolator1D::FritschButlandCubic, "FritschButlandCubic"},
            {Interpolator1D::FritschButlandlogCubic, "FritschButlandlogCubic"},
            {Interpolator1D::Parabolic, "Parabolic"},
            {Interpolator1D::LogParabolic, "LogParabolic"},
            {Interpolator1D::MonotonicParabolic, "MonotonicParabolic"},
            {Interpolator1D::MonotonicLogParabolic, "MonotonicLogParabolic"}};

        const NamedValue interpolator2DNames[] = {
            {Interpolator2D::BackwardflatLinear, "BackwardflatLinear"},
            {Interpolator2D::Bilinear, "Bilinear"},
            {Interpolator2D::Bicubic, "Bicubic"}};

        // Parsing and printing cover all three extrapolator names, SmithWilson included.
        const NamedValue extrapolator1DNames[] = {{Extrapolator1D::FlatForward, "FlatForward"},
                                                  {Extrapolator1D::FlatSpot, "FlatSpot"},
                                                  {Extrapolator1D::SmithWilson, "SmithWilson"}};

        // The accepted text of every name is its printed name upper-cased.
        template <std::size_t N>
        const NamedValue* findByText(const NamedValue (&names)[N], const std::string& text) {
            // Both sides are upper-cased, so "linear", "LINEAR" and "Linear" all match Linear;
            // surrounding spaces are not stripped and make the lookup fail.
            std::string upper = boost::algorithm::to_upper_copy(text);
            for (const NamedValue& n : names)
                if (upper == boost::algorithm::to_upper_copy(std::string(n.printed)))
                    return &n;
            // Null tells parse() that the text matched no entry.
            return nullptr;
        }

        // Reverse lookup by numeric value; null for a value missing from the table, which the
        // stream operators turn into an error.
        template <std::size_t N> const char* printedName(const NamedValue (&names)[N], int value) {
            for (const NamedValue& n : names)
                if (n.value == value)
                    return n.printed;
            return nullptr;
        }

    } // namespace

    Interpolator1D::Type Interpolator1D::parse(const std::string& name) {
        const NamedValue* n = findByText(interpolator1DNames, name);
        // The message lists the names in lower case, which parse() accepts like any other casing.
        QL_REQUIRE(n != nullptr,
                   "unknown Interpolator1D type : "
                       << name << "\n"
                       << "available - backwardflat, forwardflat, linear, loglinear, "
                          "cubicnaturalspline, logcubicnaturalspline, "
                          "monotoniccubicnaturalspline, monotoniclogcubicnaturalspline, "
                          "krugercubic, krugerlogcubic, fritschbutlandcubic, "
                          "fritschbutlandlogcubic, parabolic, logparabolic, monotonicparabolic, "
                          "monotoniclogparabolic");
        // The stored int came from an enumerator, so the cast recovers exactly that enumerator.
        return Interpolator1D::Type(n->value);
    }

    Interpolator2D::Type Interpolator2D::parse(const std::string& name) {
        const NamedValue* n = findByText(interpolator2DNames, name);
        QL_REQUIRE(n != nullptr, "unknown Interpolator2D type : "
                                     << name << "\n"
                                     << "available - flat, backwardflatlinear, bilinear, bicubic");
        return Interpolator2D::Type(n->value);
    }

    Extrapolator1D::Type Extrapolator1D::parse(const std::string& name) {
        const NamedValue* n = findByText(extrapolator1DNames, name);
        QL_REQUIRE(n != nullptr, "unknown Extrapolator1D type : "
                                     << name << "\n"
                                     << "available - flatforward, flatspot, smithwilson");
        return Extrapolator1D::Type(n->value);
    }

    // Writes the table's spelling, e.g. LogcubicNaturalSpline with its lower-case c, so parsing
    // the printed text gives back the same value.
    std::ostream& operator<<(std::ostream& out, Interpolator1D::Type t) {
        const char* name = printedName(interpolator1DNames, t);
        QL_REQUIRE(name != nullptr, "unknown Interpolator1D (" << int(t) << ")");
        return out << name;
    }

    std::ostream& operator<<(std::ostream& out, Interpolator2D::Type t) {
        const char* name = printedName(interpolator2DNames, t);
        QL_REQUIRE(name != nullptr, "unknown Interpolator2D (" << int(t) << ")");
        return out << name;
    }

    std::ostream& operator<<(std::ostream& out, Extrapolator1D::Type t) {
        const char* name = printedName(extrapolator1DNames, t);
        QL_REQUIRE(name != nullptr, "unknown Extrapolator1D (" << int(t) << ")");
        return out << name;
    }

    // Each branch fills derivativeApprox, monotonic and logCubic in that order; e.g.
    // MonotonicLogParabolic gives Parabolic, true, true, and the 1-D wrapper then builds a
    // monotonic LogCubicInterpolation with parabolic slopes.
    bool cubicInterpolatorSettings(Interpolator1D::Type t, CubicInterpolatorSettings& settings) {
        typedef CubicInterpolation CI;
        switch (t) {
        case Interpolator1D::CubicNaturalSpline:
            settings = {CI::Spline, false, false};
            return true;
        case Interpolator1D::LogcubicNaturalSpline:
            settings = {CI::Spline, false, true};
            return true;
        case Interpolator1D::MonotonicCubicNaturalSpline:
            settings = {CI::Spline, true, false};
            return true;
        case Interpolator1D::MonotonicLogCubicNaturalSpline:
            settings = {CI::Spline, true, true};
            return true;
        case Interpolator1D::KrugerCubic:
            settings = {CI::Kruger, false, false};
            return true;
        case Interpolator1D::KrugerlogCubic:
            settings = {CI::Kruger, true, true};
            return true;
        case Interpolator1D::FritschButlandCubic:
            settings = {CI::FritschButland, false, false};
            return true;
        case Interpolator1D::FritschButlandlogCubic:
            settings = {CI::FritschButland, true, true};
            return true;
        case Interpolator1D::Parabolic:
            settings = {CI::Parabolic, false, false};
            return true;
        case Interpolator1D::LogParabolic:
            settings = {CI::Parabolic, false, true};
            return true;
        case Interpolator1D::MonotonicParabolic:
            settings = {CI::Parabolic, true, false};
            return true;
        case Interpolator1D::MonotonicLogParabolic:
            settings = {CI::Parabolic, true, true};
            return true;
        // Settings is left as it was, so callers must test the return value before reading it.
        default:
            return false;
        }
    }

} // namespace QuantLib
