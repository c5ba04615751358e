// Black-Scholes processes of the scenario engine: one on plain curves and an implied
// volatility surface, one on relinkable handles and the local volatility.
#ifndef kestrova_qle_processes_generalizedblackscholesprocess2_hpp
#define kestrova_qle_processes_generalizedblackscholesprocess2_hpp

#include <ql/processes/blackscholesprocess.hpp>
#include <ql/processes/eulerdiscretization.hpp>
#include <ql/quote.hpp>
#include <ql/termstructures/volatility/equityfx/blackvoltermstructure.hpp>
#include <ql/termstructures/yieldtermstructure.hpp>
#include <qle/processes/gridprocess.hpp>
#include <qle/termstructures/precalculatedcurve.hpp>

namespace QuantLib {

    //! Step logic shared by the two Black-Scholes processes of the engine.
    /*! The state is the price. A step from grid point i to i + 1 is
        x0 * exp((F_r - F_q - sigma^2 / 2) dt + sigma sqrt(dt) dw), with F_r and F_q the
        discrete forwards of the risk-free and dividend curves over the step, ln(P(t_i) /
        P(t_(i+1))) / dt, precomputed on the grid by set_timeGrid (so that E[x(t_i)] is the
        forward x0 Q(t_i) / P(t_i) on any grid), and sigma the step's volatility
        (stepVolatility: by default the process's diffusion at the step's start). The forwards
       belong to the process, not to the curves, so a curve shared with other models never holds
       values of someone else's grid. */
    class BlackScholesGridProcess : public StochasticProcess1DExt {
      public:
        using StochasticProcess1DExt::evolve;

        Real drift(Time t, Real x) const override;
        Real expectation(Time t0, Real x0, Time dt) const override;
        Real evolve(Time t0, Real x0, Time dt, Real dw) const override;
        Real apply(Real x0, Real dx) const override;

        //! forwards and discounts of both curves on the grid (risk-free first)
        void set_timeGrid(const TimeGrid& grid) const;
        void set_mutable_value_preset(const TimeGrid& grid) override;
        Real debug_drift(Size factor, Size t) const override;
        Real debug_sigma(Size factor, Size t) const override;

        const PrecalculatedCurve& precalculatedRiskFree() const { return riskFreeGrid_; }
        const PrecalculatedCurve& precalculatedDividend() const { return dividendGrid_; }

        /*! true when sigma depends on time only (constant volatility, variance curve): the
            steps' exponents are then fixed by the grid and precomputed with the forwards */
        virtual bool volatilityIndependentOfPrice() const { return false; }
        //! the volatility of a step of length dt from (t0, x)
        virtual Real stepVolatility(Time t0, Time dt, Real x) const { return diffusion(t0, x); }

      protected:
        BlackScholesGridProcess(const Handle<YieldTermStructure>& dividendTS,
                                const Handle<YieldTermStructure>& riskFreeTS,
                                ext::shared_ptr<discretization> d);
        //! F_r - F_q at the current step index (the curves' own forwards at t off the grid)
        Real forwardDifference(Time t) const;

      private:
        mutable PrecalculatedCurve riskFreeGrid_, dividendGrid_;
        mutable Array stepDrift_, stepSigma_;
        // per grid step ending at point i, when the volatility is price-free: the step's start
        // time and length, and the two terms of the exponent, mu dt and sigma sqrt(dt)
        mutable std::vector<Real> stepStart_, stepLength_, stepMuDt_, stepSigmaSqrtDt_;
    };

    /*! Black-Scholes process on plain curves and a Black surface; sigma is the implied
        volatility to t at strike x, extrapolated. On a Black variance curve a step takes the
        forward variance over it, (V(t0 + dt) - V(t0)) / dt with V(t) = sigma(t)^2 t, so that
        the paths reproduce the curve's vanilla prices at every node. */
    class GeneralizedBlackScholesProcess3 : public BlackScholesGridProcess {
      public:
        GeneralizedBlackScholesProcess3(
            Real x0, ext::shared_ptr<YieldTermStructure> dividendTS,
            ext::shared_ptr<YieldTermStructure> riskFreeTS,
            ext::shared_ptr<BlackVolTermStructure> blackVolTS,
            const ext::shared_ptr<discretization>& d =
                ext::shared_ptr<discretization>(new EulerDiscretization));

        Real x0() const override { return x0_; }
        Real diffusion(Time t, Real x) const override;
        Time time(const Date& d) const override;
        bool volatilityIndependentOfPrice() const override;
        Real stepVolatility(Time t0, Time dt, Real x) const override;

        const ext::shared_ptr<YieldTermStructure>& dividendYield() const { return dividendYield_; }
        const ext::shared_ptr<YieldTermStructure>& riskFreeRate() const { return riskFreeRate_; }
        const ext::shared_ptr<BlackVolTermStructure>& blackVolatility() const {
            return blackVolatility_;
        }

      private:
        Real x0_;
        ext::shared_ptr<YieldTermStructure> dividendYield_, riskFreeRate_;
        ext::shared_ptr<BlackVolTermStructure> blackVolatility_;
    };

    //! Black-Scholes process on relinkable handles; sigma is the local volatility derived
    //! from the Black surface as QuantLib's GeneralizedBlackScholesProcess derives it.
    class GeneralizedBlackScholesProcess2 : public BlackScholesGridProcess {
      public:
        GeneralizedBlackScholesProcess2(
            const Handle<Quote>& x0, const Handle<YieldTermStructure>& dividendTS,
            const Handle<YieldTermStructure>& riskFreeTS,
            const Handle<BlackVolTermStructure>& blackVolTS,
            const ext::shared_ptr<discretization>& d =
                ext::shared_ptr<discretization>(new EulerDiscretization));

        Real x0() const override { return x0_->value(); }
        Real diffusion(Time t, Real x) const override;
        Time time(const Date& d) const override;
        bool volatilityIndependentOfPrice() const override;

        const Handle<Quote>& stateVariable() const { return x0_; }
        const Handle<YieldTermStructure>& dividendYield() const { return dividendYield_; }
        const Handle<YieldTermStructure>& riskFreeRate() const { return riskFreeRate_; }
        const Handle<BlackVolTermStructure>& blackVolatility() const { return blackVolatility_; }
        //! cached until an input changes
        const Handle<LocalVolTermStructure>& localVolatility() const;

      private:
        Handle<Quote> x0_;
        Handle<YieldTermStructure> dividendYield_, riskFreeRate_;
        Handle<BlackVolTermStructure> blackVolatility_;
        // QuantLib's process derives (and caches) the local volatility from the same inputs
        ext::shared_ptr<GeneralizedBlackScholesProcess> localVolSource_;
    };

} // namespace QuantLib

#endif
