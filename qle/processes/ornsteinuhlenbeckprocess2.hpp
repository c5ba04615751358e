// An Ornstein-Uhlenbeck process with exact Gaussian steps.
#ifndef kestrova_qle_processes_ornsteinuhlenbeckprocess2_hpp
#define kestrova_qle_processes_ornsteinuhlenbeckprocess2_hpp

#include <ql/models/parameter.hpp>
#include <qle/processes/gridprocess.hpp>

namespace QuantLib {

    //! Ornstein-Uhlenbeck process dx = speed(t) (level - x) dt + volatility(t) dW.
    /*! Speed and volatility are model parameters read at the start of a step, over which they
        are taken as constant; expectation and variance are then the exact transition. */
    class OrnsteinUhlenbeckProcess2 : public StochasticProcess1DExt {
      public:
        OrnsteinUhlenbeckProcess2(const Parameter& speed, const Parameter& volatility,
                                  Real x0 = 0.0, Real level = 0.0);

        using StochasticProcess1DExt::evolve;
        Real x0() const override { return x0_; }
        Real drift(Time t, Real x) const override { return speed(t) * (level_ - x); }
        Real diffusion(Time t, Real) const override { return volatility(t); }
        Real expectation(Time t, Real x, Time dt) const override;
        Real stdDeviation(Time t, Real x, Time dt) const override;
        //! sigma^2 dt when the speed is below sqrt(epsilon), else sigma^2 / 2a (1 - e^(-2a dt))
        Real variance(Time t, Real x, Time dt) const override;
        //! the exact transition: expectation + stdDeviation dw
        Real evolve(Time t, Real x, Time dt, Real dw) const override;

        Real speed(Time t) const { return speed_(t); }
        Real volatility(Time t) const { return volatility_(t); }
        Real level() const { return level_; }

      private:
        Real x0_, level_;
        Parameter speed_, volatility_;
        mutable Time decayT_ = -1.0, decayDt_ = -1.0;
        mutable Real decay_ = 1.0;
    };

} // namespace QuantLib

#endif
