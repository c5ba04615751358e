/*
 * Simple wrappers that compute their output point by point from the source paths: an affine map, a
 * lag or lead along the grid, a fixed window written over the source, and a weighted sum of
 * several sources. The single-source wrappers check their settings at layout in set_array and
 * again on each evaluation, because caller-supplied paths can be shorter than the laid-out grid.
 * Each method writes out up to its own length and reads every source at the same indices.
 */
#include <sg/calculations/wrappercalcs.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ql/errors.hpp>
#include <ql/utilities/null.hpp>
#include <utility>

namespace scenariogenerator {

    using QuantLib::Array;
    using QuantLib::DatedTimeGrid;
    using QuantLib::Real;
    using QuantLib::Size;

    LinearOperWrapperCalc::LinearOperWrapperCalc(const std::string& name,
                                                 const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                                                 Real multiple, Real spread)
        : UnaryWrapperCalc(name, pv), multiple_(multiple), spread_(spread) {}

    void LinearOperWrapperCalc::calculate_path(const Array& source, const DatedTimeGrid&,
                                               Array& out) const {
        // fma rounds multiple * x + spread only once.
        for (Size i = 0; i < out.size(); ++i)
            out[i] = std::fma(multiple_, source[i], spread_);
    }

    ShiftWrapperCalc::ShiftWrapperCalc(const std::string& name,
                                       const QuantLib::ext::shared_ptr<ProcessValue>& pv, int shift,
                                       Real fill_value)
        : UnaryWrapperCalc(name, pv), shift_(shift), fill_value_(fill_value) {}

    void ShiftWrapperCalc::check_size(Size size) const {
        // The shift must be strictly smaller than the path length, so at least one point still
        // comes from the source.
        QL_REQUIRE(static_cast<Size>(std::abs(shift_)) < size,
                   "shift(" << shift_ << ") is greater than timegrid size(" << size << ")");
    }

    void ShiftWrapperCalc::set_array(const DatedTimeGrid& grid) {
        UnaryWrapperCalc::set_array(grid);
        check_size(grid.size());
    }

    void ShiftWrapperCalc::calculate_path(const Array& source, const DatedTimeGrid&,
                                          Array& out) const {
        const Size n = out.size();
        // caller-supplied paths may be shorter than the grid checked at layout
        check_size(n);
        // A null fill value is the sign to fill from the source itself.
        const bool noFill = fill_value_ == QuantLib::Null<Real>();
        if (shift_ > 0) {
            const Size s = static_cast<Size>(shift_);
            // Lag example: n = 5, shift = 2 gives out = x0, x0, x0, x1, x2 with no fill value.
            const Real f = noFill ? source[0] : fill_value_;
            for (Size i = 0; i < s; ++i)
                out[i] = f;
            for (Size i = s; i < n; ++i)
                out[i] = source[i - s];
        } else if (shift_ < 0) {
            const Size b = static_cast<Size>(-shift_);
            // Lead example: n = 5, shift = -2 gives b = 2, c = 3 and out = x2, x3, x4, x3, x3 with
            // no fill value, since f is source[3].
            const Size c = n - b;
            const Real f = noFill ? source[c] : fill_value_;
            for (Size i = 0; i < c; ++i)
                out[i] = source[i + b];
            for (Size i = c; i < n; ++i)
                out[i] = f;
        } else {
            std::copy(source.begin(), source.begin() + n, out.begin());
        }
    }

    OverwriteWrapperCalc::OverwriteWrapperCalc(const std::string& name,
                                               const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                                               int start_pos, std::vector<Real> values)
        : UnaryWrapperCalc(name, pv), start_pos_(start_pos), values_(std::move(values)) {}

    void OverwriteWrapperCalc::check() const {
        QL_REQUIRE(start_pos_ >= 0, "start_pos must be positive");
        QL_REQUIRE(!values_.empty(), "vaules is empty");
    }

    void OverwriteWrapperCalc::set_array(const DatedTimeGrid& grid) {
        UnaryWrapperCalc::set_array(grid);
        check();
    }

    void OverwriteWrapperCalc::calculate_path(const Array& source, const DatedTimeGrid&,
                                              Array& out) const {
        check();
        const Size n = out.size();
        std::copy(source.begin(), source.begin() + n, out.begin());
        const Size p = static_cast<Size>(start_pos_);
        if (p >= n)
            return;
        // Example: n = 5, start_pos = 3 and four values gives k = 2, so only values 0 and 1 land
        // on points 3 and 4.
        const Size k = std::min(values_.size(), n - p);
        std::copy(values_.begin(), values_.begin() + k, out.begin() + p);
    }

    FundWrapperCalc::FundWrapperCalc(
        const std::string& name, std::vector<Real> weights,
        const std::vector<QuantLib::ext::shared_ptr<ProcessValue>>& pv_list)
        : MultaryWrapperCalc(name, pv_list), weights_(std::move(weights)) {
        QL_REQUIRE(!weights_.empty(), "weights is empty");
        // Weights pair with sources by position, so their order must match pv_list.
        QL_REQUIRE(weights_.size() == sources_.size(),
                   "processvalues and weights must be same size");
    }

    void FundWrapperCalc::calculate_path(const std::vector<const Array*>& sources,
                                         const DatedTimeGrid&, Array& out) const {
        QL_REQUIRE(sources.size() == weights_.size(),
                   "array size(" << sources.size() << ") must be same to weights size("
                                 << weights_.size() << ")");
        // The first source starts the sum, so out does not need to be zeroed first.
        const Array& x1 = *sources[0];
        for (Size i = 0; i < out.size(); ++i)
            out[i] = weights_[0] * x1[i];
        for (Size j = 1; j < sources.size(); ++j) {
            const Array& x = *sources[j];
            const Real w = weights_[j];
            for (Size i = 0; i < out.size(); ++i)
                out[i] = std::fma(w, x[i], out[i]);
        }
    }

} // namespace scenariogenerator
