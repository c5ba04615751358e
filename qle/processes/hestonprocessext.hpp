// The Heston process with the scenario engine's discretisation on a grid.
#ifndef kestrova_qle_processes_hestonprocessext_hpp
#define kestrova_qle_processes_hestonprocessext_hpp

#include <ql/processes/hestonprocess.hpp>
#include <qle/processes/gridprocess.hpp>
#include <qle/termstructures/precalculatedcurve.hpp>

namespace QuantLib {

    //! Heston process stepping on a simulation grid.
    /*! The quadratic-exponential scheme with martingale correction (Andersen, "Efficient
        simulation of the Heston stochastic volatility model", 2008), with the log-price drift
        (r - q) dt taken from the discrete forwards of the two curves over the step,
        ln(P(t_i) / P(t_(i+1))) / dt, precomputed on the grid by set_timeGrid and owned by the
       process. dw[0] drives the price and dw[1] the variance; the two are independent, the scheme
       correlates them with rho. Other discretizations are QuantLib's. */
    class HestonProcessExt : public HestonProcess, public GridProcessExt {
      public:
        HestonProcessExt(const Handle<YieldTermStructure>& riskFreeRate,
                         const Handle<YieldTermStructure>& dividendYield, const Handle<Quote>& s0,
                         Real v0, Real kappa, Real theta, Real sigma, Real rho,
                         Discretization d = QuadraticExponentialMartingale);

        using HestonProcess::evolve;
        Array evolve(Time t0, const Array& x0, Time dt, const Array& dw) const override;
        //! sets the step index, then evolves exactly as the four-argument form
        Array evolve(Time t0, const Array& x0, Time dt, const Array& dw, Size index) const {
            step_index_ = index;
            return evolve(t0, x0, dt, dw);
        }

        /*! the quadratic-exponential step ending at grid point index with the log-price drift
            over it given: carry, the integral of r - q (a simulated short rate's) */
        Array evolve_on_carry(Time t0, const Array& x0, Time dt, const Array& dw, Size index,
                              Real carry) const;

        //! forwards and discounts of both curves on the grid (risk-free first)
        void set_timeGrid(const TimeGrid& grid) const;
        const PrecalculatedCurve& precalculatedRiskFree() const { return riskFreeGrid_; }
        const PrecalculatedCurve& precalculatedDividend() const { return dividendGrid_; }

      private:
        Real forwardDifference(Time t) const;
        Array quadratic_exponential(const Array& x0, Time dt, const Array& dw, Real carry) const;
        Discretization discretization_;
        mutable PrecalculatedCurve riskFreeGrid_, dividendGrid_;
    };

} // namespace QuantLib

#endif
