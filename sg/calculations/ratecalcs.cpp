/*
 * Derives spot, forward, discount-factor, discount-bond, bond-return, ibor and swap rates from an
 * interest-rate model's simulated path. RateCalc checks that its source is an IR_ProcessModel,
 * keeps a cast pointer to it, and splits each quantity into two hooks. coefficients builds
 * grid-dependent values, and evaluate hands path, grid and coefficients to the model's matching
 * *_calc method. set_array caches the coefficients once per grid and calculate_path reuses them,
 * so set_array must run first. Spot and forward results are then converted from continuous to the
 * requested compounding.
 */
#include <sg/calculations/ratecalcs.hpp>

#include <algorithm>
#include <boost/pointer_cast.hpp>
#include <cmath>
#include <ql/errors.hpp>
#include <ql/settings.hpp>
#include <qle/time/timegrid.hpp>
#include <qle/utilities/dataparsers.hpp>
#include <utility>

using QuantLib::Array;
using QuantLib::Real;
using QuantLib::Size;
using QuantLib::Time;
using TimeGrid = QuantLib::DatedTimeGrid;

namespace scenariogenerator {

    namespace {

        // Runs inside the RateCalc initializer list, so a non-rate source throws before the base
        // stores it and before ir_model_ is cast. As a result, ir_model_ is non-null in every
        // constructed object.
        const QuantLib::ext::shared_ptr<ProcessValue>&
        ir_source(const QuantLib::ext::shared_ptr<ProcessValue>& pv) {
            QL_REQUIRE(QuantLib::ext::dynamic_pointer_cast<IR_ProcessModel>(pv),
                       "interest rate model is required");
            return pv;
        }

        // Every Period-taking constructor below goes through this to turn its tenors into year
        // fractions.
        Real yearfrac(const QuantLib::Period& p) {
            return QuantLibExt::PeriodParser::parse_yearfrac(p);
        }

        // QuantLib::Null<Real>() marks "no fixing" and gives an empty array; any other value
        // becomes a one-element array, e.g. 0.03 gives [0.03].
        Array fixings_from(Real fixing) {
            return fixing == QuantLib::Null<Real>() ? Array() : Array(1, fixing);
        }

    } // namespace

    // ------------------------------------------------------------------ base

    RateCalc::RateCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                       std::string operation)
        : UnaryWrapperCalc(name, ir_source(pv)),
          ir_model_(QuantLib::ext::dynamic_pointer_cast<IR_ProcessModel>(pv)),
          operation_(std::move(operation)) {}

    // Runs the calc on a caller-given path without touching the cached coefficients. The input is
    // zero-padded or cut to the grid size, evaluated over the whole grid, and the result is cut
    // back to the input length. E.g. input size 3 and grid size 5 give path [x0, x1, x2, 0, 0] and
    // return the first 3 outputs; input size 7 and grid size 5 return 5 points.
    Array RateCalc::test_calc_arr(const std::vector<Array>& inputs, const TimeGrid& grid) {
        check_inputs(inputs);
        const Array& input = inputs[0];
        const Size kept = std::min(input.size(), grid.size());
        Array path(grid.size(), 0.0);
        std::copy(input.begin(), input.begin() + kept, path.begin());
        Array full(grid.size(), 0.0);
        // Coefficients come from the model's coefficients_for, keyed by operation_ and given a
        // callback that builds them for this grid; the stored coefficients_ are not used here.
        evaluate(path, grid, full,
                 ir_model_->coefficients_for(operation_, [&] { return coefficients(grid); }));
        return Array(full.begin(), full.begin() + kept);
    }

    std::string RateCalc::model_type() const { return ir_model_->model_type(); }

    std::string RateCalc::source_name() const { return ir_model_->name(); }

    // Base set-up runs first, then coefficients are built for the same grid. calculate_path reads
    // coefficients_, so the grid it is given must be the one last passed here.
    void RateCalc::set_array(const TimeGrid& grid) {
        UnaryWrapperCalc::set_array(grid);
        coefficients_ = coefficients(grid);
    }

    void RateCalc::calculate_path(const Array& path, const TimeGrid& grid, Array& out) const {
        evaluate(path, grid, out, coefficients_);
    }

    // Turns a growth factor a = exp(r t) into a rate of compounding c over time t, with one
    // compounding per year. For r = 0.05 and t = 2, a = 1.10517: Simple gives 0.05259, Compounded
    // 0.05127, and Continuous gives 0.05 back.
    Real RateCalc::convert(Real a, QuantLib::Compounding c, Time t) {
        switch (c) {
        case QuantLib::Simple:
            return (a - 1.0) / t;
        case QuantLib::Compounded:
            return std::pow(a, 1.0 / t) - 1.0;
        case QuantLib::Continuous:
            return std::log(a) / t;
        case QuantLib::SimpleThenCompounded:
            // Simple up to one year and annual compounding beyond it: t = 0.5 uses (a - 1) / t,
            // and t = 2 uses a^(1/t) - 1.
            return t <= 1.0 ? (a - 1.0) / t : std::pow(a, 1.0 / t) - 1.0;
        default:
            // Any other enum value throws, reporting its integer value.
            QL_FAIL("unknown compounding convention (" << int(c) << ")");
        }
    }

    // Treats the model's outputs as continuously compounded rates. For Continuous they already
    // match the target, so returning early skips the exp and log round trip.
    void RateCalc::convert_all(Array& out, QuantLib::Compounding c, Time t) {
        if (c == QuantLib::Continuous)
            return;
        // Each rate is rebuilt into its growth factor over t and converted back in place.
        for (Real& r : out)
            r = convert(std::exp(t * r), c, t);
    }

    // ------------------------------------------------------------------ spot

    SpotRateCalc::SpotRateCalc(const std::string& name,
                               const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                               const QuantLib::Period& maturityTenor,
                               QuantLib::Compounding compounding)
        : SpotRateCalc(name, pv, yearfrac(maturityTenor), compounding) {}

    // The Period overload delegates here after turning the tenor into a year fraction, so both
    // build the same object.
    SpotRateCalc::SpotRateCalc(const std::string& name,
                               const QuantLib::ext::shared_ptr<ProcessValue>& pv, Real maturity_t,
                               QuantLib::Compounding compounding)
        : RateCalc(name, pv, "spot_calc"), T_(maturity_t), compounding_(compounding) {}

    RateCalc::Coefficients SpotRateCalc::coefficients(const TimeGrid& grid) const {
        // Spot coefficients are a single value from the model, stored as the one element that
        // evaluate reads back as c[0].
        return {ir_model_->preCalculatedValues_spot_calc(grid, T_)};
    }

    void SpotRateCalc::evaluate(const Array& path, const TimeGrid& grid, Array& out,
                                const Coefficients& c) const {
        ir_model_->spot_calc(grid, path, out, T_, c[0]);
        // Rates are converted using T_ as the time.
        convert_all(out, compounding_, T_);
    }

    // --------------------------------------------------------------- forward

    ForwardRateCalc::ForwardRateCalc(const std::string& name,
                                     const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                                     const QuantLib::Period& startTenor,
                                     const QuantLib::Period& maturityTenor,
                                     QuantLib::Compounding compounding)
        : RateCalc(name, pv, "forward_calc"), s_(yearfrac(startTenor)),
          tau_(maturityTenor.length() != 0 ? yearfrac(maturityTenor) : s_ + 0.0001),
          compounding_(compounding) {}

    // Takes the times as given, whereas the Period overload replaces a zero-length maturity tenor
    // with s + 0.0001; e.g. a start of 1.0 gives tau 1.0001 there.
    ForwardRateCalc::ForwardRateCalc(const std::string& name,
                                     const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                                     Real start_t, Real maturity_t,
                                     QuantLib::Compounding compounding)
        : RateCalc(name, pv, "forward_calc"), s_(start_t), tau_(maturity_t),
          compounding_(compounding) {}

    RateCalc::Coefficients ForwardRateCalc::coefficients(const TimeGrid& grid) const {
        // The model returns the full Coefficients for forwards, which are passed on whole rather
        // than wrapped.
        return ir_model_->preCalculatedValues_forward_calc(grid, s_, tau_);
    }

    void ForwardRateCalc::evaluate(const Array& path, const TimeGrid& grid, Array& out,
                                   const Coefficients& c) const {
        ir_model_->forward_calc(grid, path, out, s_, tau_, c);
        // Conversion uses tau_, the maturity time, as t rather than the gap tau_ - s_.
        convert_all(out, compounding_, tau_);
    }

    // -------------------------------------------------------- discount factor

    DiscountFactorCalc::DiscountFactorCalc(const std::string& name,
                                           const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                                           bool exact)
        : RateCalc(name, pv, "discountFactor_calc"), exact_(exact) {}

    // Only the exact mode asks the model for coefficients. The approximate mode integrates the
    // path itself and needs none, so an empty set is returned.
    RateCalc::Coefficients DiscountFactorCalc::coefficients(const TimeGrid& grid) const {
        if (exact_)
            return ir_model_->preCalculatedValues_discountFactor_calc(grid);
        return {};
    }

    void DiscountFactorCalc::evaluate(const Array& path, const TimeGrid& grid, Array& out,
                                      const Coefficients& c) const {
        if (exact_) {
            // Exact mode leaves the whole computation to the model.
            ir_model_->discountFactor_calc(grid, path, out, c);
            return;
        }
        const Size n = out.size();
        if (n == 0)
            return;
        // Throws unless path and grid cover every output point, since the loop reads path[i] and
        // grid.dt(i) for i up to n - 2.
        QL_REQUIRE(path.size() >= n && grid.size() >= n,
                   "path size(" << path.size() << ") and grid size(" << grid.size()
                                << ") must cover the output size(" << n << ")");
        // The first point is 1 because nothing has been integrated yet. Each later point adds
        // path[i] times the step after point i, a left-point sum. With path [0.02, 0.03, ...] and
        // steps of 0.5, out becomes [1, exp(-0.01) = 0.99005, exp(-0.025) = 0.97531].
        out[0] = 1.0;
        Real integral = 0.0;
        for (Size i = 0; i + 1 < n; ++i) {
            integral += path[i] * grid.dt(i);
            out[i + 1] = std::exp(-integral);
        }
    }

    // ---------------------------------------------------------- discount bond

    DiscountBondCalc::DiscountBondCalc(const std::string& name,
                                       const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                                       const QuantLib::Period& maturityTenor)
        : DiscountBondCalc(name, pv, yearfrac(maturityTenor)) {}

    DiscountBondCalc::DiscountBondCalc(const std::string& name,
                                       const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                                       Real maturity_t)
        : RateCalc(name, pv, "discountBond_calc"), T_(maturity_t) {}

    RateCalc::Coefficients DiscountBondCalc::coefficients(const TimeGrid& grid) const {
        return {ir_model_->preCalculatedValues_discountBond_calc(grid, T_)};
    }

    void DiscountBondCalc::evaluate(const Array& path, const TimeGrid& grid, Array& out,
                                    const Coefficients& c) const {
        ir_model_->discountBond_calc(grid, path, out, T_, c[0]);
    }

    // --------------------------------------------------- discount bond return

    DiscountBondReturnCalc::DiscountBondReturnCalc(
        const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
        const QuantLib::Period& maturityTenor, bool isConstantMaturity)
        : DiscountBondReturnCalc(name, pv, yearfrac(maturityTenor), isConstantMaturity) {}

    // The operation name depends on the flag, so coefficients_for in test_calc_arr sees the two
    // modes under different keys.
    DiscountBondReturnCalc::DiscountBondReturnCalc(
        const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv, Real maturity_t,
        bool isConstantMaturity)
        : RateCalc(name, pv,
                   isConstantMaturity ? "discountBondReturnConstMaturity_calc"
                                      : "discountBondReturn_calc"),
          T_(maturity_t), isConstantMaturity_(isConstantMaturity) {}

    RateCalc::Coefficients DiscountBondReturnCalc::coefficients(const TimeGrid& grid) const {
        // Both branches give a single value, so evaluate reads c[0] in either mode.
        return {isConstantMaturity_
                    ? ir_model_->preCalculatedValues_discountBondReturnConstMaturity_calc(grid, T_)
                    : ir_model_->preCalculatedValues_discountBondReturn_calc(grid, T_)};
    }

    void DiscountBondReturnCalc::evaluate(const Array& path, const TimeGrid& grid, Array& out,
                                          const Coefficients& c) const {
        if (isConstantMaturity_)
            ir_model_->discountBondReturnConstMaturity_calc(grid, path, out, T_, c[0]);
        else
            ir_model_->discountBondReturn_calc(grid, path, out, T_, c[0]);
    }

    // ------------------------------------------------------------------ libor

    LiborCalc::LiborCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                         const QuantLib::ext::shared_ptr<QuantLib::IborIndex>& iborIndex,
                         Real fixing)
        : RateCalc(name, pv, "libor_calc"), index_(iborIndex), fixings_(fixings_from(fixing)) {
        // Checked in the body after index_ is stored but before any member uses it. Both
        // coefficients and evaluate dereference index_ on each call.
        QL_REQUIRE(index_, "ibor index of calc(" << name << ") is null");
    }

    RateCalc::Coefficients LiborCalc::coefficients(const TimeGrid& grid) const {
        // Index conventions are re-read from index_ on each call, whereas SwapRateCalc copies its
        // conventions at construction.
        return {ir_model_->preCalculatedValues_libor_calc(
            grid, index_->tenor(), index_->fixingCalendar(), index_->dayCounter(),
            index_->businessDayConvention(), index_->endOfMonth())};
    }

    void LiborCalc::evaluate(const Array& path, const TimeGrid& grid, Array& out,
                             const Coefficients& c) const {
        // The fixings array, empty or holding one value, goes to the model with the same
        // conventions used for the coefficients.
        ir_model_->libor_calc(grid, path, out, fixings_, index_->tenor(), index_->fixingCalendar(),
                              index_->dayCounter(), index_->businessDayConvention(),
                              index_->endOfMonth(), c[0]);
    }

    // ------------------------------------------------------------------- swap

    SwapRateCalc::SwapRateCalc(const std::string& name,
                               const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                               const QuantLib::ext::shared_ptr<QuantLib::SwapIndex>& swapIndex,
                               Real fixing)
        : RateCalc(name, pv, "swap_calc") {
        // Checked before the first swapIndex-> call below.
        QL_REQUIRE(swapIndex, "swap index of calc(" << name << ") is null");
        maturityTenor_ = swapIndex->tenor();
        couponTenor_ = swapIndex->fixedLegTenor();
        calendar_ = swapIndex->fixingCalendar();
        dayCounter_ = swapIndex->dayCounter();
        convention_ = swapIndex->fixedLegConvention();
        // End-of-month adjustment is always off here, whatever the index holds.
        endOfMonth_ = false;
        // Throws when the coupon period exceeds the maturity; equal periods pass and give one
        // coupon.
        QL_REQUIRE(!(maturityTenor_ < couponTenor_), "couponPeriod is longer than maturityPeriod");
        // The coupon count is the truncated ratio of year fractions: 10Y over 6M gives 20, and 18M
        // over 1Y gives 1.
        const Size n = Size(yearfrac(maturityTenor_) / yearfrac(couponTenor_));
        // Payment times are measured from the global evaluation date at construction, so later
        // changes to that date do not move them.
        const QuantLib::Date today = QuantLib::Settings::instance().evaluationDate();
        for (Size k = 1; k <= n; ++k) {
            // Each date is today advanced by k coupon periods under the fixed-leg convention, not
            // rolled on from the previous date.
            const QuantLib::Date d = calendar_.advance(today, QuantLib::Integer(k) * couponTenor_,
                                                       convention_, endOfMonth_);
            paymentTimes_.push_back(dayCounter_.yearFraction(today, d));
            // The first accrual is the time to the first payment, and each later one is the gap
            // between consecutive payment times; payment times [0.5, 1.0, 1.5] give accruals [0.5,
            // 0.5, 0.5].
            accruals_.push_back(k == 1 ? paymentTimes_[0]
                                       : paymentTimes_[k - 1] - paymentTimes_[k - 2]);
        }
        // The last payment time, or 0 when no coupons were built.
        finalTime_ = paymentTimes_.empty() ? 0.0 : paymentTimes_.back();
        fixings_ = fixings_from(fixing);
    }

    RateCalc::Coefficients SwapRateCalc::coefficients(const TimeGrid& grid) const {
        // All the schedule data built in the constructor goes to the model, together with the
        // calendar and day counter.
        return ir_model_->preCalculatedValues_swap_calc(grid, couponTenor_, maturityTenor_,
                                                        accruals_, paymentTimes_, finalTime_,
                                                        calendar_, dayCounter_);
    }

    void SwapRateCalc::evaluate(const Array& path, const TimeGrid& grid, Array& out,
                                const Coefficients& c) const {
        ir_model_->swap_calc(grid, path, out, fixings_, couponTenor_, maturityTenor_, accruals_,
                             paymentTimes_, finalTime_, calendar_, dayCounter_, c);
    }

} // namespace scenariogenerator
