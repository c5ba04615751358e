/*
 * Lays a log-spot grid clustered at the strike by a sinh map, then steps a vanilla option's value
 * backwards from its payoff to today. American exercise is applied inside each implicit solve,
 * Bermudan exercise between time segments, and value, delta and gamma are read at any spot by
 * cubic interpolation. The constructor fixes the grid and payoff; solve builds the operator from
 * rates and volatility, resets the cached factorisation and runs the steps, each of which calls
 * factor before using the shared work arrays. at reads only the most recent solve.
 * FdVanillaExtrapolatedSolver runs a coarse and a refined solver on the same inputs and combines
 * their readings.
 */
#include <algorithm>
#include <cmath>
#include <ql/errors.hpp>
#include <ql/utilities/null.hpp>
#include <qle/engines/fdvanillagridsolver.hpp>
#include <qle/utilities/interruption.hpp>

namespace QuantLib {

    namespace {
        // the strike's own range, in standard deviations, and the concentration's width
        constexpr Real rangeDeviations = 5.5;
        // The sinh map's scale c is this times the standard deviation, so node spacing stays near
        // c dxi within about c of ln K and widens beyond.
        constexpr Real concentration = 1.0;
        // below this standard deviation the grid is laid as for it
        constexpr Real minDeviation = 1.0e-3;
        // blocks of equal time steps in a segment
        constexpr Size blocks = 8;
    } // namespace

    FdVanillaGridSolver::FdVanillaGridSolver(Option::Type type, Real strike, Real spotMin,
                                             Real spotMax, Real vol, Time maturity, Size gridPoints,
                                             Size timeSteps, Size refinement)
        : type_(type), strike_(strike), timeSteps_(timeSteps) {
        QL_REQUIRE(strike > 0.0, "strike (" << strike << ") must be positive");
        QL_REQUIRE(spotMin > 0.0 && spotMax >= spotMin,
                   "spots [" << spotMin << ", " << spotMax << "] must be positive and ordered");
        QL_REQUIRE(vol > 0.0, "volatility (" << vol << ") must be positive");
        QL_REQUIRE(maturity > 0.0, "maturity (" << maturity << ") must be positive");
        QL_REQUIRE(gridPoints >= 10, "grid points (" << gridPoints << ") must be at least 10");
        QL_REQUIRE(timeSteps >= 4, "time steps (" << timeSteps << ") must be at least 4");
        QL_REQUIRE(refinement >= 1, "refinement must be at least 1");
        // The floor keeps c and w positive when vol * sqrt(T) is tiny; vol 0.2 and T 1 give s 0.2
        // and w 1.1.
        const Real s = std::max(vol * std::sqrt(maturity), minDeviation);
        const Real xK = std::log(strike), c = concentration * s, w = rangeDeviations * s;
        // w / c is always 5.5, so dxi depends on gridPoints alone: gridPoints nodes span [-w, w]
        // around ln K in xi.
        const Real dxi = 2.0 * std::asinh(w / c) / Real(gridPoints - 1);
        // The covered log range is the span of the spots and the strike, padded by w on each side.
        const Real lo = std::min(std::log(spotMin), xK) - w,
                   hi = std::max(std::log(spotMax), xK) + w;
        const long f = long(refinement);
        // Indices are rounded outward, then multiplied by f, so the refined grid contains every
        // unrefined node (j divisible by f) plus f - 1 nodes between each pair.
        const long jlo = f * long(std::floor(std::asinh((lo - xK) / c) / dxi));
        const long jhi = f * long(std::ceil(std::asinh((hi - xK) / c) / dxi));
        for (long j = jlo; j <= jhi; ++j)
            x_.push_back(j == 0 ? xK : xK + c * std::sinh(Real(j) * dxi / Real(f)));
        const Size n = x_.size();
        payoff_.resize(n);
        for (Size i = 0; i < n; ++i) {
            const Real S = std::exp(x_[i]);
            // Intrinsic value at each node, used as the starting values and as the exercise value.
            payoff_[i] = std::max(type == Option::Call ? S - strike : strike - S, 0.0);
        }
        // Work arrays are sized once here and reused by every solve.
        lc_.resize(n);
        dc_.resize(n);
        uc_.resize(n);
        inv_.resize(n);
        w_.resize(n);
        a_.resize(n);
        rhs_.resize(n);
    }

    std::vector<Real> FdVanillaGridSolver::spots() const {
        std::vector<Real> s(x_.size());
        for (Size i = 0; i < x_.size(); ++i)
            s[i] = std::exp(x_[i]);
        return s;
    }

    void FdVanillaGridSolver::solve(Rate r, Rate q, Volatility vol, Time maturity,
                                    const std::vector<Time>& exerciseTimes, Time earliest) {
        QL_REQUIRE(maturity > 0.0, "maturity (" << maturity << ") must be positive");
        // breakpoints in time to maturity; exercise applies at a breakpoint (Bermudan) or on
        // every step up to one (American)
        std::vector<Time> taus{0.0};
        // An empty list selects American exercise.
        const bool american = exerciseTimes.empty();
        Time exerciseUntil = maturity;
        if (american) {
            // Time to maturity up to which exercise is allowed: earliest 0.25 with maturity 1
            // gives 0.75. It becomes a breakpoint, so later steps run without exercise.
            exerciseUntil = maturity - std::max(earliest, 0.0);
            if (exerciseUntil > 0.0 && exerciseUntil < maturity)
                taus.push_back(exerciseUntil);
        } else {
            for (Time t : exerciseTimes) {
                // A time at maturity gives tau 0, already a breakpoint, and a time of 0 gives tau
                // equal to the maturity.
                QL_REQUIRE(t >= 0.0 && t <= maturity,
                           "exercise time " << t << " outside [0, " << maturity << "]");
                const Time tau = maturity - t;
                if (tau > 0.0)
                    taus.push_back(tau);
            }
        }
        taus.push_back(maturity);
        // Sorted and freed of exact duplicates, so every segment has positive length.
        std::sort(taus.begin(), taus.end());
        taus.erase(std::unique(taus.begin(), taus.end()), taus.end());
        // Whether exercise is allowed at the evaluation time itself: American when earliest is 0
        // or below, Bermudan only when 0.0 is exactly among the times.
        const bool exerciseNow = american ? exerciseUntil >= maturity
                                          : std::find(exerciseTimes.begin(), exerciseTimes.end(),
                                                      0.0) != exerciseTimes.end();

        setOperator(r, q, vol);
        // Null never equals a real step length, so the first step refactors instead of reusing a
        // factorisation of an earlier operator.
        factoredDt_ = factoredTheta_ = Null<Real>();
        v_ = payoff_;
        for (Size k = 0; k + 1 < taus.size(); ++k) {
            const Time a = taus[k], b = taus[k + 1], len = b - a;
            // Steps in proportion to the segment's share of the maturity, at least four: 100 steps
            // and a quarter-length segment give 25. The tiny subtraction keeps an exact ratio from
            // rounding up.
            const Size m =
                std::max<Size>(4, Size(std::ceil(Real(timeSteps_) * len / maturity - 1.0e-9)));
            // The tolerance absorbs rounding; exerciseUntil is itself a breakpoint, so no segment
            // straddles it.
            const bool exercising = american && b <= exerciseUntil + 1.0e-14;
            // Steps grow as (i/m)^2 from the segment's start, where the payoff or the
            // exercise left a kink, in blocks of equal steps (each block's factorisation
            // serves all its steps); the first two are implicit (Rannacher), which damps the
            // kink, Crank-Nicolson after that.
            const Size block = std::max<Size>(2, (m + blocks - 1) / blocks);
            Size done = 0;
            for (Size j = block; done < m; j += block) {
                const Size end = std::min(j, m);
                const Real f0 = Real(done) / Real(m), f1 = Real(end) / Real(m);
                // Equal steps inside the block whose sum covers the segment from f0^2 to f1^2, so
                // the whole segment sums to len.
                const Real dt = len * (f1 * f1 - f0 * f0) / Real(end - done);
                checkInterruption();
                for (Size i = done; i < end; ++i)
                    step(dt, i < 2 ? 1.0 : 0.5, exercising);
                done = end;
            }
            const bool last = k + 2 == taus.size();
            // Bermudan exercise at each breakpoint reached, and after the last segment (today)
            // only when the evaluation time is an exercise time.
            if (!american && (!last || exerciseNow))
                for (Size i = 0; i < v_.size(); ++i)
                    v_[i] = std::max(v_[i], payoff_[i]);
        }
    }

    // Interior rows are the nonuniform central differences; on equal spacing h they reduce to
    // a/h^2 - b/(2h), -2a/h^2 - r and a/h^2 + b/(2h).
    void FdVanillaGridSolver::setOperator(Rate r, Rate q, Volatility vol) {
        const Size n = x_.size();
        const Real a = 0.5 * vol * vol, b = r - q - a;
        // L V = a V_xx + b V_x - r V on the nonuniform grid; at the far nodes the value is
        // linear in S (V_xx = V_x), differenced one-sided
        Real h = x_[1] - x_[0];
        // With V_xx = V_x the operator becomes (r - q) V_x - r V, here a forward difference with
        // no left neighbour.
        lc_[0] = 0.0;
        uc_[0] = (r - q) / h;
        dc_[0] = -uc_[0] - r;
        for (Size i = 1; i + 1 < n; ++i) {
            const Real hm = x_[i] - x_[i - 1], hp = x_[i + 1] - x_[i], hs = hm + hp;
            lc_[i] = (2.0 * a - b * hp) / (hm * hs);
            uc_[i] = (2.0 * a + b * hm) / (hp * hs);
            dc_[i] = -(2.0 * a - b * (hp - hm)) / (hm * hp) - r;
        }
        // The top row uses the matching backward difference with no right neighbour.
        h = x_[n - 1] - x_[n - 2];
        uc_[n - 1] = 0.0;
        lc_[n - 1] = -(r - q) / h;
        dc_[n - 1] = -lc_[n - 1] - r;
    }

    void FdVanillaGridSolver::factor(Real dt, Real theta) {
        // the implicit side's elimination towards the exercise side, kept while the step
        // stays the same
        if (dt == factoredDt_ && theta == factoredTheta_)
            return;
        factoredDt_ = dt;
        factoredTheta_ = theta;
        const Size n = x_.size();
        const Real im = theta * dt;
        const Real *l = lc_.data(), *d = dc_.data(), *u = uc_.data();
        Real *inv = inv_.data(), *w = w_.data(), *a = a_.data();
        // rows (-im l, 1 - im d, -im u)
        if (type_ == Option::Put) {
            inv[n - 1] = 1.0 / (1.0 - im * d[n - 1]);
            w[n - 1] = 0.0;
            for (Size i = n - 1; i-- > 0;) {
                w[i] = -im * u[i] * inv[i + 1];
                // Pivot after eliminating the upper neighbour: the diagonal plus w[i] times the
                // next row's lower coefficient; inv stores its reciprocal.
                inv[i] = 1.0 / (1.0 - im * d[i] + w[i] * im * l[i + 1]);
            }
            for (Size i = 0; i < n; ++i)
                a[i] = im * l[i];
        } else {
            inv[0] = 1.0 / (1.0 - im * d[0]);
            w[0] = 0.0;
            for (Size i = 1; i < n; ++i) {
                w[i] = -im * l[i] * inv[i - 1];
                inv[i] = 1.0 / (1.0 - im * d[i] + w[i] * im * u[i - 1]);
            }
            for (Size i = 0; i < n; ++i)
                a[i] = im * u[i];
        }
    }

    // One theta-scheme step: rhs = (I + (1 - theta) dt L) v, then (I - theta dt L) v = rhs is
    // solved with the stored factorisation.
    void FdVanillaGridSolver::step(Real dt, Real theta, bool exercise) {
        factor(dt, theta);
        const Size n = x_.size();
        const Real ei = (1.0 - theta) * dt;
        const Real *l = lc_.data(), *d = dc_.data(), *u = uc_.data(), *g = payoff_.data();
        const Real *inv = inv_.data(), *w = w_.data(), *a = a_.data();
        Real *v = v_.data(), *rhs = rhs_.data();
        // Fully implicit steps (theta 1) skip the explicit product.
        if (ei == 0.0) {
            std::copy(v, v + n, rhs);
        } else {
            rhs[0] = v[0] + ei * (d[0] * v[0] + u[0] * v[1]);
            for (Size i = 1; i + 1 < n; ++i)
                rhs[i] = v[i] + ei * (l[i] * v[i - 1] + d[i] * v[i] + u[i] * v[i + 1]);
            rhs[n - 1] = v[n - 1] + ei * (l[n - 1] * v[n - 2] + d[n - 1] * v[n - 1]);
        }
        // Brennan-Schwartz: eliminate towards the exercise side, then substitute away from
        // it taking the larger of continuation and exercise; without exercise, a plain
        // tridiagonal solve.
        if (type_ == Option::Put) {
            for (Size i = n - 1; i-- > 0;)
                rhs[i] -= w[i] * rhs[i + 1];
            v[0] = rhs[0] * inv[0];
            // Taking the maximum during substitution means each later node is computed from its
            // neighbour's exercised value, not its continuation value.
            if (exercise)
                v[0] = std::max(v[0], g[0]);
            for (Size i = 1; i < n; ++i) {
                v[i] = (rhs[i] + a[i] * v[i - 1]) * inv[i];
                if (exercise)
                    v[i] = std::max(v[i], g[i]);
            }
        } else {
            for (Size i = 1; i < n; ++i)
                rhs[i] -= w[i] * rhs[i - 1];
            v[n - 1] = rhs[n - 1] * inv[n - 1];
            if (exercise)
                v[n - 1] = std::max(v[n - 1], g[n - 1]);
            for (Size i = n - 1; i-- > 0;) {
                v[i] = (rhs[i] + a[i] * v[i + 1]) * inv[i];
                if (exercise)
                    v[i] = std::max(v[i], g[i]);
            }
        }
    }

    FdVanillaGridSolver::Reading FdVanillaGridSolver::at(Real spot) const {
        QL_REQUIRE(!v_.empty(), "grid not solved");
        const Size n = x_.size();
        const Real x = std::log(spot);
        // Spots outside the grid fail rather than extrapolate.
        QL_REQUIRE(x >= x_.front() && x <= x_.back(), "spot " << spot << " outside the grid ["
                                                              << std::exp(x_.front()) << ", "
                                                              << std::exp(x_.back()) << "]");
        // Index of the first node above x; a spot on the top node gives n, and the clamp below
        // keeps the stencil inside.
        Size j = Size(std::upper_bound(x_.begin(), x_.end(), x) - x_.begin());
        // the four nodes around x: j-2 .. j+1, kept inside the grid
        Size first = j >= 2 ? j - 2 : 0;
        // Near either edge the four nodes shift inward, so x need not lie between the middle two.
        first = std::min(first, n - 4);
        Real value = 0.0, d1 = 0.0, d2 = 0.0;
        for (Size k = 0; k < 4; ++k) {
            const Real zk = x_[first + k];
            // Lagrange basis denominator: the product of z_k - z_m over m != k.
            Real denom = 1.0;
            for (Size m = 0; m < 4; ++m)
                if (m != k)
                    denom *= zk - x_[first + m];
            Real p = 1.0, dp = 0.0, ddp = 0.0;
            for (Size m = 0; m < 4; ++m) {
                if (m == k)
                    continue;
                const Real t = x - x_[first + m];
                // product rule on (x - z_m) factors
                ddp = ddp * t + 2.0 * dp;
                dp = dp * t + p;
                p *= t;
            }
            const Real vk = v_[first + k] / denom;
            value += vk * p;
            d1 += vk * dp;
            d2 += vk * ddp;
        }
        // Derivatives in ln S become spot derivatives: delta = V_x / S and gamma = (V_xx - V_x) /
        // S^2.
        return {value, d1 / spot, (d2 - d1) / (spot * spot)};
    }

} // namespace QuantLib

namespace QuantLib {

    // The fine solver uses refinement 2 and twice the time steps, and its grid contains every
    // coarse node.
    FdVanillaExtrapolatedSolver::FdVanillaExtrapolatedSolver(Option::Type type, Real strike,
                                                             Real spotMin, Real spotMax, Real vol,
                                                             Time maturity, Size gridPoints,
                                                             Size timeSteps)
        : coarse_(type, strike, spotMin, spotMax, vol, maturity, gridPoints, timeSteps, 1),
          fine_(type, strike, spotMin, spotMax, vol, maturity, gridPoints, 2 * timeSteps, 2) {}

    void FdVanillaExtrapolatedSolver::solve(Rate r, Rate q, Volatility vol, Time maturity,
                                            const std::vector<Time>& exerciseTimes, Time earliest) {
        coarse_.solve(r, q, vol, maturity, exerciseTimes, earliest);
        fine_.solve(r, q, vol, maturity, exerciseTimes, earliest);
    }

    FdVanillaGridSolver::Reading FdVanillaExtrapolatedSolver::at(Real spot) const {
        const FdVanillaGridSolver::Reading c = coarse_.at(spot), f = fine_.at(spot);
        // Weights that cancel an error in the square of the spacing: coarse 10.04 and fine 10.01
        // give 10.00.
        auto combine = [](Real coarse, Real fine) { return (4.0 * fine - coarse) / 3.0; };
        return {combine(c.value, f.value), combine(c.delta, f.delta), combine(c.gamma, f.gamma)};
    }

} // namespace QuantLib
