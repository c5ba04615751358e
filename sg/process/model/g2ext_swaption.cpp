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
            }
        }

        Real mux() const { return mux_; }
        Real sigmax() const { return sigmax_; }

        Real operator()(Real x) const {
            const QuantLib::CumulativeNormalDistribution& phi = phi_;
            const Real temp = (x - mux_) / sigmax_;
            const Real txy = std::sqrt(1.0 - rhoxy_ * rhoxy_);
            std::vector<Real>& lambda = lambda_;
            for (Size i = 0; i < size_; ++i)
                lambda[i] = c_[i] * A_[i] * std::exp(-Ba_[i] * x);
            // y on the exercise boundary: the coupon bond worth par
            const auto boundary = [&](Real y) {
                Real value = 1.0;
                for (Size i = 0; i < size_; ++i)
                    value -= lambda[i] * std::exp(-Bb_[i] * y);
                return value;
            };
            QuantLib::Brent solver;
            solver.setMaxEvaluations(1000);
            const Real yb = solver.solve(boundary, 1e-6, 0.0, -100.0, 100.0);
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

      private:
        Real mux_, muy_, sigmax_, sigmay_, rhoxy_, w_;
        Size size_;
        std::vector<Real> A_, Ba_, Bb_, c_;
        QuantLib::CumulativeNormalDistribution phi_;
        // scratch for the coupon terms at one x, kept to spare an allocation per evaluation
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
                                               rho_, w, start, payTimes, fixedRate, *this);
        const Real upper = function.mux() + range * function.sigmax();
        const Real lower = function.mux() - range * function.sigmax();
        const QuantLib::SegmentIntegral integrator(intervals);
        return arguments.nominal * w * termStructure()->discount(start) *
               integrator(function, lower, upper);
    }

} // namespace scenariogenerator
