// The two-factor Gaussian process of the extended G2 model.
#ifndef kestrova_qle_processes_g2extprocess_hpp
#define kestrova_qle_processes_g2extprocess_hpp

#include <ql/handle.hpp>
#include <ql/math/matrix.hpp>
#include <ql/models/parameter.hpp>
#include <ql/termstructures/yieldtermstructure.hpp>
#include <qle/processes/gridprocess.hpp>
#include <qle/processes/ornsteinuhlenbeckprocess2.hpp>

namespace QuantLib {

    //! The two Gaussian factors of the G2 model: dx = -a x dt + sigma dW1, dy = -b y dt + eta dW2.
    /*! Both start at 0 and d<W1, W2> = rho dt. Expectation, standard deviation and evolve are
        the exact joint transition over a step with the parameters taken at its start. */
    class G2ExtProcess : public StochasticProcessExt {
      public:
        G2ExtProcess(const Handle<YieldTermStructure>& h, const Parameter& a,
                     const Parameter& sigma, const Parameter& b, const Parameter& eta, Real rho);

        Size size() const override { return 2; }
        Array initialValues() const override;
        Array drift(Time t, const Array& x) const override;
        Matrix diffusion(Time t, const Array& x) const override;
        Array expectation(Time t0, const Array& x0, Time dt) const override;
        //! the lower Cholesky factor of the covariance of the two increments over dt
        Matrix stdDeviation(Time t0, const Array& x0, Time dt) const override;
        Matrix covariance(Time t0, const Array& x0, Time dt) const override;
        Array evolve(Time t0, const Array& x0, Time dt, const Array& dw) const override;
        using StochasticProcessExt::evolve;

        Real x0() const { return xProcess_.x0(); }
        Real y0() const { return yProcess_.x0(); }
        Real a(Time t) const { return xProcess_.speed(t); }
        Real sigma(Time t) const { return xProcess_.volatility(t); }
        Real b(Time t) const { return yProcess_.speed(t); }
        Real eta(Time t) const { return yProcess_.volatility(t); }
        Real rho() const { return rho_; }
        const Handle<YieldTermStructure>& termStructure() const { return h_; }

      private:
        Handle<YieldTermStructure> h_;
        OrnsteinUhlenbeckProcess2 xProcess_, yProcess_;
        Real rho_;
    };

} // namespace QuantLib

#endif
