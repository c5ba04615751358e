// The Black-Karasinski one-factor process fitted to a curve.
#ifndef kestrova_qle_processes_bk1factorprocess_hpp
#define kestrova_qle_processes_bk1factorprocess_hpp

#include <ql/handle.hpp>
#include <ql/models/parameter.hpp>
#include <ql/termstructures/yieldtermstructure.hpp>
#include <qle/processes/gridprocess.hpp>
#include <vector>

namespace QuantLib {

    //! Black-Karasinski short rate: d ln r = (theta(t) - a(t) ln r) dt + sigma(t) dW.
    /*! The state is r itself. theta is the per-step drift fitted by the model on its grid and
        copied in; the step from grid point k - 1 to k reads theta(k - 1) through the step
        index. A step is the exact transition of ln r with a, sigma and theta held over the
        step, so a rate stays positive whatever the draw. */
    class BK1FactorProcess : public StochasticProcess1DExt {
      public:
        BK1FactorProcess(const Handle<YieldTermStructure>& h, const Parameter& a,
                         const Parameter& sigma);

        using StochasticProcess1DExt::evolve;
        //! f(0, 0) of the fitting curve
        Real x0() const override { return x0_; }
        //! r (theta + sigma^2 / 2 - a ln r), the Ito drift of r
        Real drift(Time t, Real r) const override;
        Real diffusion(Time t, Real r) const override { return sigma(t) * r; }
        //! E[r(t + dt) | r(t) = r] of the exact lognormal step
        Real expectation(Time t, Real r, Time dt) const override;
        //! variance of r(t + dt) given r
        Real variance(Time t, Real r, Time dt) const override;
        Real stdDeviation(Time t, Real r, Time dt) const override;
        //! exp(mean of ln r(t + dt) + sqrt(variance of ln r(t + dt)) dw)
        Real evolve(Time t, Real r, Time dt, Real dw) const override;

        Real a(Time t) const { return a_(t); }
        Real sigma(Time t) const { return sigma_(t); }
        //! variance of ln r(t + dt) given r(t)
        Real logVariance(Time t, Time dt) const;
        //! mean of ln r(t + dt) given ln r(t)
        Real logExpectation(Time t, Real lnr, Time dt) const;

        void setTheta(std::vector<Real> theta) { theta_ = std::move(theta); }
        const std::vector<Real>& theta() const { return theta_; }
        const Handle<YieldTermStructure>& termStructure() const { return h_; }

      private:
        Real currentTheta() const;
        Handle<YieldTermStructure> h_;
        Real x0_;
        Parameter a_, sigma_;
        std::vector<Real> theta_;
    };

} // namespace QuantLib

#endif
