// One backward Crank-Nicolson solve of a vanilla option with early exercise over a log-spot
// grid concentrated at the strike, read at any spot of the grid.
#ifndef kestrova_qle_engines_fdvanillagridsolver_hpp
#define kestrova_qle_engines_fdvanillagridsolver_hpp

#include <ql/option.hpp>
#include <vector>

namespace QuantLib {

    /*! The grid: x = ln S at x_K + c sinh(j dxi), the strike on a node, c = sigma sqrt(T)
        and dxi fixed by the strike's own range (ln K +- 5.5 sigma sqrt(T) in gridPoints
        nodes), then extended node by node to cover the spots asked for plus that range. A
        grid that covers more spots keeps the same nodes around the strike, so a ladder read
        from one solve equals the solves point by point up to the far boundaries' effect.

        The scheme: Crank-Nicolson in time to maturity on steps that grow as (i/M)^2 from the
        payoff and from each Bermudan exercise, in eight blocks of equal steps (one
        factorisation a block), the first two steps implicit (which damps the kink); each
        step's exercise condition solved exactly as a linear complementarity problem
        (Brennan-Schwartz elimination, the exercise region lying on one side of the strike);
        far boundaries where the value is linear in the spot. Values between nodes by cubic
        Lagrange interpolation in ln S over the four nearest nodes. */
    class FdVanillaGridSolver {
      public:
        static constexpr Size defaultGridPoints = 200;
        static constexpr Size defaultTimeSteps = 100;

        /*! a grid (its spacing in xi divided by \p refinement: the nodes of the unrefined
            grid and one between each two) for an option of \p strike on \p vol over \p maturity
           (years) that covers every spot in [spotMin, spotMax] */
        FdVanillaGridSolver(Option::Type type, Real strike, Real spotMin, Real spotMax, Real vol,
                            Time maturity, Size gridPoints = defaultGridPoints,
                            Size timeSteps = defaultTimeSteps, Size refinement = 1);

        /*! solves on continuously compounded flat rates \p r and \p q up to the last exercise
            at \p maturity: American from \p earliest on when \p exerciseTimes is empty, else
            Bermudan at those times (each in [0, maturity], the maturity among them) */
        void solve(Rate r, Rate q, Volatility vol, Time maturity,
                   const std::vector<Time>& exerciseTimes, Time earliest = 0.0);

        struct Reading {
            Real value, delta, gamma;
        };
        //! the last solve's value, delta and gamma at \p spot (within the grid)
        Reading at(Real spot) const;

        //! the grid's spots
        std::vector<Real> spots() const;
        Size size() const { return x_.size(); }

      private:
        void setOperator(Rate r, Rate q, Volatility vol);
        void factor(Real dt, Real theta);
        void step(Real dt, Real theta, bool exercise);

        Option::Type type_;
        Real strike_;
        Size timeSteps_;
        std::vector<Real> x_, payoff_, v_;
        // the spatial operator of the solve, and work arrays of one step
        std::vector<Real> lc_, dc_, uc_;
        std::vector<Real> inv_, w_, a_, rhs_;
        Real factoredDt_ = 0.0, factoredTheta_ = 0.0;
    };

    /*! Richardson extrapolation in space: one solve on the grid and one on the grid refined
        once (same time steps), read as (4 fine - coarse) / 3, which removes the scheme's
        second-order spatial error; what is left is the time-stepping error. */
    class FdVanillaExtrapolatedSolver {
      public:
        FdVanillaExtrapolatedSolver(Option::Type type, Real strike, Real spotMin, Real spotMax,
                                    Real vol, Time maturity,
                                    Size gridPoints = FdVanillaGridSolver::defaultGridPoints,
                                    Size timeSteps = FdVanillaGridSolver::defaultTimeSteps);
        //! both solves (see FdVanillaGridSolver::solve)
        void solve(Rate r, Rate q, Volatility vol, Time maturity,
                   const std::vector<Time>& exerciseTimes, Time earliest = 0.0);
        FdVanillaGridSolver::Reading at(Real spot) const;

      private:
        FdVanillaGridSolver coarse_, fine_;
    };

} // namespace QuantLib

#endif
