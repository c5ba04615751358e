/*
 * Fits a Smith-Wilson discount curve and evaluates it. The constructor fixes alpha and the
 * ultimate forward rate. initialize() solves a linear system on the node times so that exp(-omega
 * t) plus a zeta-weighted sum of Wilson kernels reproduces the given discount factors. discount()
 * and zeroYield() then evaluate that sum. Before initialize() the node set is empty, so the curve
 * is plain exp(-omega t); clone() carries only alpha and ufr, so the copy needs its own
 * initialize().
 */
#include <qle/math/interpolations/smithwilsonextrapolation.hpp>

#include <algorithm>
#include <cmath>
#include <ql/errors.hpp>

namespace QuantLib {

    SmithWilsonExtrapolation::SmithWilsonExtrapolation(Real alpha, Rate ufr)
        : Extrapolation(Extrapolator1D::SmithWilson), alpha_(alpha), ufr_(ufr),
          omega_(std::log(1.0 + ufr)) {
        QL_REQUIRE(alpha > 0.0, "alpha must be positive");
    }

    Real SmithWilsonExtrapolation::wilson(Time t, Time u) const {
        // The kernel is symmetric in t and u. With m = 0, the bracket is 0 - 0.5 e^(-alpha M) (1 -
        // 1) = 0, so W(0, u) = 0 and discount(0) is 1 for any zeta.
        Time m = std::min(t, u), M = std::max(t, u);
        return std::exp(-omega_ * (t + u)) *
               (alpha_ * m -
                0.5 * std::exp(-alpha_ * M) * (std::exp(alpha_ * m) - std::exp(-alpha_ * m)));
    }

    Matrix SmithWilsonExtrapolation::wilson(const Array& t, const Array& u) const {
        Matrix w(t.size(), u.size());
        for (Size i = 0; i < t.size(); ++i)
            for (Size j = 0; j < u.size(); ++j)
                w[i][j] = wilson(t[i], u[j]);
        return w;
    }

    void SmithWilsonExtrapolation::initialize(const std::vector<Time>& times,
                                              const std::vector<DiscountFactor>& dfs) {
        QL_REQUIRE(times.size() == dfs.size(), "times size and dfs size must be same");
        Array u(times.begin(), times.end());
        Array excess(u.size());
        for (Size i = 0; i < u.size(); ++i)
            excess[i] = dfs[i] - std::exp(-omega_ * u[i]);
        // Solving W zeta = excess makes discount(u_i) equal dfs[i]. An empty input skips the
        // inversion and leaves zeta empty.
        Array zeta = u.empty() ? Array() : Array(inverse(wilson(u, u)) * excess);
        // Members are assigned only after the solve, so an exception from it leaves the previous
        // fit in place.
        u_ = u;
        zeta_ = zeta;
    }

    DiscountFactor SmithWilsonExtrapolation::discount(Time t) const {
        Real df = std::exp(-omega_ * t);
        for (Size i = 0; i < u_.size(); ++i)
            df += zeta_[i] * wilson(t, u_[i]);
        return df;
    }

    // With no nodes, discount is exp(-omega t), so the yield is exactly omega.
    Rate SmithWilsonExtrapolation::zeroYield(Time t) const { return -std::log(discount(t)) / t; }

    ext::shared_ptr<Extrapolation> SmithWilsonExtrapolation::clone() const {
        return ext::make_shared<SmithWilsonExtrapolation>(alpha_, ufr_);
    }

} // namespace QuantLib
