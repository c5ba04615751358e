#include <sg/process/model/g2ext_model.hpp>

#include <cmath>

#include <ql/math/distributions/normaldistribution.hpp>
#include <ql/math/integrals/segmentintegral.hpp>
#include <ql/math/solvers1d/brent.hpp>

using QuantLib::Real;
using QuantLib::Size;
using QuantLib::Time;

namespace scenariogenerator {

    /*! The swaption value conditional on x, weighted by the density of x at the exercise time
        under the T-forward measure; integrating it over x gives the price. */
    class G2Ext_Model::SwaptionPricingFunction {
      public:
        SwaptionPricingFunction(Real a, Real sigma, Real b, Real eta, Real rho, Real w, Time T,
                                const std::vector<Time>& payTimes, Real fixedRate,
                                const G2Ext_Model& model)
            : w_(w), size_(payTimes.size()), A_(size_), Ba_(size_), Bb_(size_), c_(size_),
              lambda_(size_) {
            sigmax_ = sigma * std::sqrt(0.5 * (1.0 - std::exp(-2.0 * a * T)) / a);
            sigmay_ = eta * std::sqrt(0.5 * (1.0 - std::exp(-2.0 * b * T)) / b);
            rhoxy_ =
                rho * eta * sigma * (1.0 - std::exp(-(a + b) * T)) / ((a + b) * sigmax_ * sigmay_);
            Real temp = sigma * sigma / (a * a);
            mux_ = -((temp + rho * sigma * eta / (a * b)) * (1.0 - std::exp(-a * T)) -
                     0.5 * temp * (1.0 - std::exp(-2.0 * a * T)) -
                     rho * sigma * eta / (b * (a + b)) * (1.0 - std::exp(-(b + a) * T)));
            temp = eta * eta / (b * b);
            muy_ = -((temp + rho * sigma * eta / (a * b)) * (1.0 - std::exp(-b * T)) -
                     0.5 * temp * (1.0 - std::exp(-2.0 * b * T)) -
                     rho * sigma * eta / (a * (a + b)) * (1.0 - std::exp(-(b + a) * T)));
            for (Size i = 0; i < size_; ++i) {
                A_[i] = model.A(T, payTimes[i]);
                Ba_[i] = model.B(a, payTimes[i] - T);
                Bb_[i] = model.B(b, payTimes[i] - T);
                // coupon amounts on the payment-time spans, the notional with the last
                const Time tau = i == 0 ? payTimes[0] - T : payTimes[i] - payTimes[i - 1];
                c_[i] = i == size_ - 1 ? 1.0 + fixedRate * tau : fixedRate * tau;
                positiveCoupons_ = positiveCoupons_ && c_[i] > 0.0;
            }
        }

        Real mux() const { return mux_; }
        Real sigmax() const { return sigmax_; }

        Real operator()(Real x) const { return value(x, brentBoundary(x)); }

        //! the same with y on the boundary by Newton, warm-started at the last solution
        Real converged(Real x) const { return value(x, newtonBoundary(x)); }

      private:
        //! the coupon terms at x; kept to spare an allocation per evaluation
        void setLambda(Real x) const {
            for (Size i = 0; i < size_; ++i)
                lambda_[i] = c_[i] * A_[i] * std::exp(-Ba_[i] * x);
        }

        // y on the exercise boundary: the coupon bond worth par
        Real brentBoundary(Real x) const {
            setLambda(x);
            const std::vector<Real>& lambda = lambda_;
            const auto boundary = [&](Real y) {
                Real value = 1.0;
                for (Size i = 0; i < size_; ++i)
                    value -= lambda[i] * std::exp(-Bb_[i] * y);
                return value;
            };
            QuantLib::Brent solver;
            solver.setMaxEvaluations(1000);
            return solver.solve(boundary, 1e-6, 0.0, -100.0, 100.0);
        }

        /* ln(sum_i lambda_i e^(-Bb_i y)) = 0: a log-sum-exp of lines, convex and decreasing
           when every coupon is positive, so Newton converges from any start (after at most
           one overshoot) in a few steps; a non-positive coupon falls back on Brent */
        Real newtonBoundary(Real x) const {
            if (!positiveCoupons_)
                return brentBoundary(x);
            setLambda(x);
            Real y = lastBoundary_;
            for (Size iteration = 0; iteration < 100; ++iteration) {
                Real sum = 0.0, slope = 0.0;
                for (Size i = 0; i < size_; ++i) {
                    const Real term = lambda_[i] * std::exp(-Bb_[i] * y);
                    sum += term;
                    slope += Bb_[i] * term;
                }
                const Real step = std::log(sum) * sum / slope;
                y += step;
                if (std::fabs(step) < 1e-10) {
                    lastBoundary_ = y;
                    return y;
                }
            }
            return brentBoundary(x);
        }

        Real value(Real x, Real yb) const {
            const QuantLib::CumulativeNormalDistribution& phi = phi_;
            const Real temp = (x - mux_) / sigmax_;
            const Real txy = std::sqrt(1.0 - rhoxy_ * rhoxy_);
            const std::vector<Real>& lambda = lambda_;
            const Real h1 = (yb - muy_) / (sigmay_ * txy) - rhoxy_ * (x - mux_) / (sigmax_ * txy);
            Real value = phi(-w_ * h1);
            for (Size i = 0; i < size_; ++i) {
                const Real h2 = h1 + Bb_[i] * sigmay_ * std::sqrt(1.0 - rhoxy_ * rhoxy_);
                const Real kappa = -Bb_[i] * (muy_ - 0.5 * txy * txy * sigmay_ * sigmay_ * Bb_[i] +
                                              rhoxy_ * sigmay_ * (x - mux_) / sigmax_);
                value -= lambda[i] * std::exp(kappa) * phi(-w_ * h2);
            }
            return std::exp(-0.5 * temp * temp) * value / (sigmax_ * 2.5066282746310002);
        }

        Real mux_, muy_, sigmax_, sigmay_, rhoxy_, w_;
        Size size_;
        bool positiveCoupons_ = true;
        mutable Real lastBoundary_ = 0.0;
        std::vector<Real> A_, Ba_, Bb_, c_;
        QuantLib::CumulativeNormalDistribution phi_;
        // scratch for the coupon terms at one x
        mutable std::vector<Real> lambda_;
    };

    Real G2Ext_Model::swaption(const QuantLib::Swaption::arguments& arguments,
                               QuantLib::Rate fixedRate, Real range, Size intervals) const {
        const QuantLib::Date settlement = termStructure()->referenceDate();
        const QuantLib::DayCounter dayCounter = termStructure()->dayCounter();
        QL_REQUIRE(!arguments.floatingResetDates.empty(), "swaption has no floating reset date");
        const Time start = dayCounter.yearFraction(settlement, arguments.floatingResetDates[0]);
        const Real w = arguments.type == QuantLib::Swap::Payer ? 1.0 : -1.0;
        std::vector<Time> payTimes(arguments.fixedPayDates.size());
        for (Size i = 0; i < payTimes.size(); ++i)
            payTimes[i] = dayCounter.yearFraction(settlement, arguments.fixedPayDates[i]);
        const SwaptionPricingFunction function(a_(start), sigma_(start), b_(start), eta_(start),
                                               rho(), w, start, payTimes, fixedRate, *this);
        const Real scale = arguments.nominal * w * termStructure()->discount(start);
        if (range != QuantLib::Null<Real>() || intervals != QuantLib::Null<Size>()) {
            QL_REQUIRE(range != QuantLib::Null<Real>() && intervals != QuantLib::Null<Size>(),
                       "G2 swaption: give both the range and the number of intervals, or "
                       "neither for the converged price");
            const Real upper = function.mux() + range * function.sigmax();
            const Real lower = function.mux() - range * function.sigmax();
            const QuantLib::SegmentIntegral integrator(intervals);
            return scale * integrator(function, lower, upper);
        }
        return scale * convergedIntegral(function);
    }

    /* The trapezoid rule in u = (x - mu_x) / sigma_x: the integrand is a Gaussian density
       times a smooth conditional value, for which the rule converges geometrically in the
       step. Start at 7 standard deviations with steps of 2; halve the step (reusing the
       points) until the error estimated from the last two differences is below 5e-7
       relative; widen the range while the end points still carry weight (the tail beyond R
       is about f(R) / R). When the factor y
       barely smooths the exercise (its bond loadings small beside x's, or a correlation near
       +-1) the conditional value has a near-kink and the rule converges as h^2 only: the
       ratio of the differences shows it and the estimate is then a third of the last
       difference, so such prices only cost more halvings. */
    Real G2Ext_Model::convergedIntegral(const SwaptionPricingFunction& function) {
        const Real mu = function.mux(), s = function.sigmax();
        const auto f = [&](Real u) { return function.converged(mu + u * s); };
        const Real tolerance = 5e-7, tailTolerance = 1e-10;
        Real lastDifference = 0.0;
        Real range = 7.0, h = 2.0;
        // the points first, first + step, ..., last, in increasing u to keep Newton's warm
        // start close to the next root
        const auto sum = [&](Real first, Real last, Real step) {
            const auto n = static_cast<long>(std::floor((last - first) / step + 0.5));
            Real total = 0.0;
            for (long j = 0; j <= n; ++j)
                total += f(first + static_cast<Real>(j) * step);
            return total;
        };
        Real fLow = f(-range), fHigh = f(range);
        Real inner = sum(-range + h, range - h, h); // the interior points
        Real estimate = h * (inner + 0.5 * (fLow + fHigh));
        // past 2^13 points per standard deviation even a kink is integrated to 1e-8
        for (Size level = 0; level < 13; ++level) {
            // the tails beyond the range, at the current step
            while (std::fabs(fLow) + std::fabs(fHigh) >
                       tailTolerance * range * std::fabs(estimate) &&
                   range < 40.0) {
                const Real wider = range + 4.0;
                inner +=
                    fLow + fHigh + sum(-wider + h, -range - h, h) + sum(range + h, wider - h, h);
                fLow = f(-wider);
                fHigh = f(wider);
                range = wider;
                estimate = h * (inner + 0.5 * (fLow + fHigh));
            }
            // halve the step: the new points are the midpoints
            const Real midpoints = sum(-range + 0.5 * h, range - 0.5 * h, h);
            inner += midpoints;
            h *= 0.5;
            const Real refined = h * (inner + 0.5 * (fLow + fHigh));
            const Real difference = std::fabs(refined - estimate);
            // the error of the finer estimate from the last two differences: their ratio is
            // 1/4 where the rule converges as h^2 (error a third of the difference) and
            // falls fast where it converges geometrically
            const Real ratio = lastDifference > 0.0 ? difference / lastDifference : 1.0;
            const Real error = ratio < 0.5 ? difference * ratio / (1.0 - ratio) : difference;
            lastDifference = difference;
            estimate = refined;
            if (error <= tolerance * std::fabs(refined) || difference == 0.0) {
                return s * estimate;
            }
        }
        return s * estimate;
    }

} // namespace scenariogenerator
