/*
 * Provides the rate-model base. Each rate quantity (spot, forward, bond price and return, libor,
 * swap, discount factor) has one form that obtains the model's precalculated coefficients and
 * another that applies them. Every default of both forms throws UnsupportedRateOperation, so a
 * model enables an operation by overriding both. The base also links a model that drifts under
 * another model's measure to that model within a run, turning the other model's step volatilities
 * and their correlation into per-step drift corrections. Shared helpers check array sizes and
 * random-number counts, copy fixings, and emit fitting-curve debug series.
 */
#include <sg/process/model/irmodel.hpp>

#include <algorithm>
#include <boost/current_function.hpp>
#include <ql/errors.hpp>
#include <ql/shared_ptr.hpp>
#include <sg/process/model/modelnames.hpp>
#include <sg/process/model/processmodel.hpp>
#include <sstream>

namespace scenariogenerator {

    // Each coefficient vector holds n zeros behind a shared pointer. B_t_T_y gets its own vector
    // only when factors is not 1; for a one-factor model it takes the value of shared_array()
    // instead.
    PreCalculatedValues_IRModel::PreCalculatedValues_IRModel(Size n, Size factors)
        : discount_t_T(QuantLib::ext::make_shared<std::vector<double>>(n, 0.0)),
          A_t_T(QuantLib::ext::make_shared<std::vector<double>>(n, 0.0)),
          B_t_T_x(QuantLib::ext::make_shared<std::vector<double>>(n, 0.0)),
          B_t_T_y(factors != 1 ? QuantLib::ext::make_shared<std::vector<double>>(n, 0.0)
                               : shared_array()),
          frac(QuantLib::ext::make_shared<std::vector<double>>(n, 0.0)),
          sigma(QuantLib::ext::make_shared<std::vector<double>>(n, 0.0)) {}

    // ------------------------------------------------------------------ interface

    IR_ProcessModel::IR_ProcessModel(const std::string& name, const std::string& model_type)
        : ProcessModel(name, model_type) {}

    // The message combines the operation name with model_type_, and the function always throws.
    // That is why the value-returning defaults below never reach a return statement.
    void IR_ProcessModel::not_supported(const std::string& operation) const {
        std::ostringstream message;
        message << "not support from this model( " << operation << " ) : " << model_type_;
        throw UnsupportedRateOperation(__FILE__, __LINE__, BOOST_CURRENT_FUNCTION, message.str());
    }

    QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>
    IR_ProcessModel::model_yieldcurve() const {
        // Neither a model yield curve nor a swaption engine exists unless a subclass overrides
        // these.
        not_supported("model_yieldcurve");
    }

    QuantLib::ext::shared_ptr<QuantLib::PricingEngine> IR_ProcessModel::swaption_engine() const {
        not_supported("swaption_engine");
    }

    // The forms without coefficients: the model's coefficients, then the form applying them.

    void IR_ProcessModel::spot_calc(const DatedTimeGrid& grid, const Array& path, Array& out,
                                    Real T) const {
        // coefficients_for receives the operation name and a lambda that computes the
        // coefficients. The lambda captures grid and T by reference, so it must not be kept beyond
        // this call.
        spot_calc(grid, path, out, T, coefficients_for("spot_calc", [&] {
                      return preCalculatedValues_spot_calc(grid, T);
                  }));
    }

    void IR_ProcessModel::forward_calc(const DatedTimeGrid& grid, const Array& path, Array& out,
                                       Real s, Real tau) const {
        // Follows the same pattern for a forward starting at s with length tau; both values shape
        // the coefficients.
        forward_calc(grid, path, out, s, tau, coefficients_for("forward_calc", [&] {
                         return preCalculatedValues_forward_calc(grid, s, tau);
                     }));
    }

    void IR_ProcessModel::discountBond_calc(const DatedTimeGrid& grid, const Array& path,
                                            Array& out, Real T) const {
        discountBond_calc(grid, path, out, T, coefficients_for("discountBond_calc", [&] {
                              return preCalculatedValues_discountBond_calc(grid, T);
                          }));
    }

    void IR_ProcessModel::discountBondReturn_calc(const DatedTimeGrid& grid, const Array& path,
                                                  Array& out, Real T) const {
        discountBondReturn_calc(grid, path, out, T,
                                coefficients_for("discountBondReturn_calc", [&] {
                                    return preCalculatedValues_discountBondReturn_calc(grid, T);
                                }));
    }

    void IR_ProcessModel::discountBondReturnConstMaturity_calc(const DatedTimeGrid& grid,
                                                               const Array& path, Array& out,
                                                               Real T) const {
        discountBondReturnConstMaturity_calc(
            grid, path, out, T, coefficients_for("discountBondReturnConstMaturity_calc", [&] {
                return preCalculatedValues_discountBondReturnConstMaturity_calc(grid, T);
            }));
    }

    void IR_ProcessModel::libor_calc(const DatedTimeGrid& grid, const Array& path, Array& out,
                                     const Array& fixings, const QuantLib::Period& tenor,
                                     const QuantLib::Calendar& calendar,
                                     const QuantLib::DayCounter& dayCounter,
                                     QuantLib::BusinessDayConvention convention,
                                     bool endOfMonth) const {
        // All schedule inputs (tenor, calendar, day count, convention, end-of-month flag) go to
        // the coefficient computation. The fixings go only to the form that applies the
        // coefficients.
        libor_calc(grid, path, out, fixings, tenor, calendar, dayCounter, convention, endOfMonth,
                   coefficients_for("libor_calc", [&] {
                       return preCalculatedValues_libor_calc(grid, tenor, calendar, dayCounter,
                                                             convention, endOfMonth);
                   }));
    }

    void IR_ProcessModel::swap_calc(const DatedTimeGrid& grid, const Array& path, Array& out,
                                    const Array& fixings, const QuantLib::Period& couponTenor,
                                    const QuantLib::Period& maturityTenor,
                                    const std::vector<Real>& accruals,
                                    const std::vector<Real>& paymentTimes, Real finalTime,
                                    const QuantLib::Calendar& calendar,
                                    const QuantLib::DayCounter& dayCounter) const {
        // The coupon and maturity tenors, accruals, payment times, finalTime, calendar and day
        // count all shape the coefficients. The two vectors reach the lambda by reference.
        swap_calc(grid, path, out, fixings, couponTenor, maturityTenor, accruals, paymentTimes,
                  finalTime, calendar, dayCounter, coefficients_for("swap_calc", [&] {
                      return preCalculatedValues_swap_calc(grid, couponTenor, maturityTenor,
                                                           accruals, paymentTimes, finalTime,
                                                           calendar, dayCounter);
                  }));
    }

    void IR_ProcessModel::discountFactor_calc(const DatedTimeGrid& grid, const Array& path,
                                              Array& out) const {
        // The discount factor needs nothing beyond the grid to build its coefficients.
        discountFactor_calc(grid, path, out, coefficients_for("discountFactor_calc", [&] {
                                return preCalculatedValues_discountFactor_calc(grid);
                            }));
    }

    // The defaults of a model that does not provide an operation.

    void IR_ProcessModel::discountFactor_calc(const DatedTimeGrid&, const Array&, Array&,
                                              const PreCalcs&) const {
        // Discount factor, forward and swap take a PreCalcs collection, while spot, bond,
        // bond-return and libor take a single PreCalc. Both kinds of default throw.
        not_supported("discountFactor_calc");
    }
    IR_ProcessModel::PreCalcs
    IR_ProcessModel::preCalculatedValues_discountFactor_calc(const DatedTimeGrid&) const {
        not_supported("preCalculatedValues_discountFactor_calc");
    }

    void IR_ProcessModel::spot_calc(const DatedTimeGrid&, const Array&, Array&, Real,
                                    const PreCalc&) const {
        not_supported("spot_calc");
    }
    PreCalculatedValues_IRModel IR_ProcessModel::preCalculatedValues_spot_calc(const DatedTimeGrid&,
                                                                               Real) const {
        not_supported("preCalculatedValues_spot_calc");
    }

    void IR_ProcessModel::forward_calc(const DatedTimeGrid&, const Array&, Array&, Real, Real,
                                       const PreCalcs&) const {
        not_supported("forward_calc");
    }
    IR_ProcessModel::PreCalcs
    IR_ProcessModel::preCalculatedValues_forward_calc(const DatedTimeGrid&, Real, Real) const {
        not_supported("preCalculatedValues_forward_calc");
    }

    void IR_ProcessModel::discountBond_calc(const DatedTimeGrid&, const Array&, Array&, Real,
                                            const PreCalc&) const {
        not_supported("discountBond_calc");
    }
    PreCalculatedValues_IRModel
    IR_ProcessModel::preCalculatedValues_discountBond_calc(const DatedTimeGrid&, Real) const {
        not_supported("preCalculatedValues_discountBond_calc");
    }

    void IR_ProcessModel::discountBondReturn_calc(const DatedTimeGrid&, const Array&, Array&, Real,
                                                  const PreCalc&) const {
        not_supported("discountBondReturn_calc");
    }
    PreCalculatedValues_IRModel
    IR_ProcessModel::preCalculatedValues_discountBondReturn_calc(const DatedTimeGrid&, Real) const {
        not_supported("preCalculatedValues_discountBondReturn_calc");
    }

    void IR_ProcessModel::discountBondReturnConstMaturity_calc(const DatedTimeGrid&, const Array&,
                                                               Array&, Real, const PreCalc&) const {
        not_supported("discountBondReturnConstMaturity_calc");
    }
    PreCalculatedValues_IRModel
    IR_ProcessModel::preCalculatedValues_discountBondReturnConstMaturity_calc(const DatedTimeGrid&,
                                                                              Real) const {
        not_supported("preCalculatedValues_discountBondReturnConstMaturity_calc");
    }

    void IR_ProcessModel::libor_calc(const DatedTimeGrid&, const Array&, Array&, const Array&,
                                     const QuantLib::Period&, const QuantLib::Calendar&,
                                     const QuantLib::DayCounter&, QuantLib::BusinessDayConvention,
                                     bool, const PreCalc&) const {
        not_supported("libor_calc");
    }
    PreCalculatedValues_IRModel IR_ProcessModel::preCalculatedValues_libor_calc(
        const DatedTimeGrid&, const QuantLib::Period&, const QuantLib::Calendar&,
        const QuantLib::DayCounter&, QuantLib::BusinessDayConvention, bool) const {
        not_supported("preCalculatedValues_libor_calc");
    }

    void IR_ProcessModel::swap_calc(const DatedTimeGrid&, const Array&, Array&, const Array&,
                                    const QuantLib::Period&, const QuantLib::Period&,
                                    const std::vector<Real>&, const std::vector<Real>&, Real,
                                    const QuantLib::Calendar&, const QuantLib::DayCounter&,
                                    const PreCalcs&) const {
        not_supported("swap_calc");
    }
    IR_ProcessModel::PreCalcs IR_ProcessModel::preCalculatedValues_swap_calc(
        const DatedTimeGrid&, const QuantLib::Period&, const QuantLib::Period&,
        const std::vector<Real>&, const std::vector<Real>&, Real, const QuantLib::Calendar&,
        const QuantLib::DayCounter&) const {
        not_supported("preCalculatedValues_swap_calc");
    }

    // ------------------------------------------------------- integrals and quanto

    void IR_ProcessModel::require_step_integrals() { not_supported("step integrals"); }

    void IR_ProcessModel::set_quanto_price(const std::string& priceModel) {
        // A model can drift under only one price model. Setting the same name again is accepted; a
        // different name throws.
        QL_REQUIRE(quantoPrice_.empty() || quantoPrice_ == priceModel,
                   "model " << name_ << " already drifts under the measure of " << quantoPrice_
                            << "; it cannot drive " << priceModel << " as a foreign rate too");
        quantoPrice_ = priceModel;
    }

    void
    IR_ProcessModel::link_run(const std::vector<QuantLib::ext::shared_ptr<ProcessModel>>& models,
                              const QuantLib::Matrix& correlation) {
        // Clears the previous run's link first, so a model without quantoPrice_ keeps no leftover
        // link or correlation.
        runQuanto_.reset();
        quantoCorrelation_ = 0.0;
        if (quantoPrice_.empty())
            return;
        // models.size() marks "not found". The loop finds this model by pointer and the price
        // model by name. If this model's own name equals quantoPrice_, the pointer match wins,
        // price stays unset and the check below throws.
        Size self = models.size(), price = models.size();
        for (Size k = 0; k < models.size(); ++k) {
            if (models[k].get() == this)
                self = k;
            else if (models[k]->name() == quantoPrice_)
                price = k;
        }
        QL_REQUIRE(self < models.size() && price < models.size(),
                   "model " << name_ << " drives " << quantoPrice_
                            << " as its foreign rate: both must be in the run");
        runQuanto_ = models[price];
        // The correlation is read at (self, price) in run order, so the matrix rows and columns
        // must follow the order of models.
        quantoCorrelation_ = correlation[self][price];
    }

    std::vector<Real> IR_ProcessModel::quanto_drifts(const DatedTimeGrid& grid) const {
        std::vector<Real> q(grid.size(), 0.0);
        if (!runQuanto_)
            return q;
        // Each drift is minus the correlation times the price model's step volatility. For
        // example, correlation 0.3 and volatility 0.2 give -0.06. Points past the returned
        // volatilities stay 0, and without a link every entry is 0.
        const std::vector<Real> s = runQuanto_->step_volatilities(grid);
        for (Size i = 0; i < q.size() && i < s.size(); ++i)
            q[i] = -quantoCorrelation_ * s[i];
        return q;
    }

    void IR_ProcessModel::set_array(const DatedTimeGrid& grid) {
        ProcessModel::set_array(grid);
        // Step integrals get one slot per grid point only when integrals_ is set; otherwise the
        // array is empty.
        step_integral_arr_ = Array(integrals_ ? grid.size() : 0, 0.0);
    }

    std::vector<Array*> IR_ProcessModel::draw_arrays() const {
        // Integrals are appended after the base arrays, so draws fill the base arrays first and
        // the integrals last.
        std::vector<Array*> arrays = ProcessModel::draw_arrays();
        if (integrals_)
            arrays.push_back(&step_integral_arr_);
        return arrays;
    }

    // ------------------------------------------------------------- shared checks

    Size IR_ProcessModel::rate_points(const DatedTimeGrid& grid, const Array& path,
                                      const Array& out, const std::string& pathName) {
        // The path and the grid must each cover at least out.size() points. The returned count is
        // out.size(), so any extra path or grid points are ignored.
        QL_REQUIRE(path.size() >= out.size() && grid.size() >= out.size(),
                   pathName << " size(" << path.size() << ") and grid size(" << grid.size()
                            << ") must cover the output size(" << out.size() << ")");
        return out.size();
    }

    Size IR_ProcessModel::copy_fixings(const Array& fixings, Array& out) {
        // Copies only the leading entries both arrays share. For example, 3 fixings into 10
        // outputs set and return 3; the caller fills the rest.
        const Size k = std::min(fixings.size(), out.size());
        for (Size i = 0; i < k; ++i)
            out[i] = fixings[i];
        return k;
    }

    void IR_ProcessModel::check_evolve(const DatedTimeGrid& grid, Size preparedPoints,
                                       const std::vector<double>& rnd) const {
        const Size n = grid.size() - 1;
        // The model must have been prepared with set_array on a grid with the same number of
        // points.
        QL_REQUIRE(preparedPoints == grid.size(),
                   "model " << name_ << " is set on a grid of " << preparedPoints
                            << " points, not on this one of " << grid.size());
        // Streams random_index_ through random_index_ + factors() - 1 each need n numbers. With
        // random_index_ 2, two factors and 10 steps, rnd needs at least 40 entries.
        const Size needed = (random_index_ + factors()) * n;
        QL_REQUIRE(rnd.size() >= needed, "random sequence size("
                                             << rnd.size() << ") is too small for model " << name_
                                             << " (needs " << needed << ")");
    }

    void IR_ProcessModel::append_fitting_series(const DatedTimeGrid& grid,
                                                const QuantLib::PrecalculatedCurve& curve,
                                                const std::string (&names)[3],
                                                std::vector<DebugPrintInfo>& out) const {
        std::vector<Real> spot, forward, discount;
        for (Size i = 0; i < grid.size(); ++i) {
            // spot is the annually compounded zero rate at grid[i], with extrapolation off.
            // Forward and discount are read from the curve's precalculated values by grid index i.
            spot.push_back(curve.curve()
                               ->zeroRate(grid[i], QuantLib::Compounded, QuantLib::Annual, false)
                               .rate());
            forward.push_back(curve.precalculated_forward(i));
            discount.push_back(curve.precalculated_discount(i));
        }
        // Only names present in debug_print_list_ are emitted, each with its whole series, in the
        // order spot, forward, discount.
        const std::vector<Real>* series[3] = {&spot, &forward, &discount};
        for (Size k = 0; k < 3; ++k)
            if (debug_print_list_.count(names[k]) != 0)
                out.emplace_back(names[k], *series[k]);
    }

} // namespace scenariogenerator
