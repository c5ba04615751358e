// Hull-White one-factor processes with time-dependent parameters, plain and floored at zero.
#ifndef kestrova_qle_processes_hullwhite1factorprocess_hpp
#define kestrova_qle_processes_hullwhite1factorprocess_hpp

#include <ql/handle.hpp>
#include <ql/models/parameter.hpp>
#include <ql/processes/eulerdiscretization.hpp>
#include <ql/termstructures/yieldtermstructure.hpp>
#include <qle/processes/gridprocess.hpp>
#include <qle/termstructures/precalculatedcurve.hpp>

namespace QuantLib {

    //! Hull-White short rate r = x + alpha with time-dependent a(t) and sigma(t).
    /*! The process keeps its own copies of a and sigma: later changes of a model's arguments
        do not reach it. During a generation alpha is read from the fitting curve's forwards
        precomputed on the grid (set_timeGrid), by step index. */
    class HullWhite1FactorProcess : public StochasticProcess1DExt {
      public:
        HullWhite1FactorProcess(const Handle<YieldTermStructure>& h, const Parameter& a,
                                const Parameter& sigma,
                                const ext::shared_ptr<discretization>& d =
                                    ext::shared_ptr<discretization>(new EulerDiscretization));

        using StochasticProcess1DExt::evolve;
        Real x0() const override { return x0_; }
        Real drift(Time t, Real x) const override;
        Real diffusion(Time t, Real x) const override { return sigma(t); }
        //! exact conditional mean over [t, t + dt] at the current step index
        Real expectation(Time t, Real x, Time dt) const override;
        Real stdDeviation(Time t, Real x, Time dt) const override;
        Real variance(Time t, Real x, Time dt) const override;

        Real a(Time t) const { return a_(t); }
        Real sigma(Time t) const { return sigma_(t); }
        //! f(0, t) + 1/2 (sigma / a (1 - exp(-a t)))^2
        Real alpha(Time t) const;
        //! alpha with the fitting curve's forward precomputed at grid point i
        Real alpha(Time t, Size i) const;
        //! alpha at t for the given instantaneous forward f(0, t)
        Real alpha_from(Time t, Real forward) const;

        //! precomputes the fitting curve's forwards and discounts on the grid
        void set_timeGrid(const TimeGrid& grid);
        const PrecalculatedCurve& precalculatedCurve() const { return curve_; }
        const Handle<YieldTermStructure>& termStructure() const { return h_; }

      protected:
        Handle<YieldTermStructure> h_;
        Real x0_;
        Parameter a_, sigma_;
        PrecalculatedCurve curve_;
    };

    //! Hull-White process whose indexed steps never go below zero.
    /*! A non-positive step result becomes 0 when the flag is non-zero, else the step is
        refused and the previous rate kept. */
    class HullWhite1FactorPositiveProcess : public HullWhite1FactorProcess {
      public:
        HullWhite1FactorPositiveProcess(const Handle<YieldTermStructure>& h, const Parameter& a,
                                        const Parameter& sigma, Integer flag);
        using HullWhite1FactorProcess::evolve;
        Real evolve(Time t0, Real x0, Time dt, Real dw) const override;

      private:
        Integer flag_;
    };

} // namespace QuantLib

#endif
