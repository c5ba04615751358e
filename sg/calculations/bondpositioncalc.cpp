/*
 * Values a fixed-rate constant-maturity bond along each simulated rate path. The constructor turns
 * the tenors into year fractions and fixes the number of cash flows. calculate_path reads the
 * market zero rates once per call, then discounts every cash flow at its zero rate plus the path's
 * move since the first point. The named outputs map to numbers, but output_calc computes nothing.
 */
#include <sg/calculations/bondpositioncalc.hpp>

#include <boost/algorithm/string/case_conv.hpp>
#include <cmath>
#include <ql/errors.hpp>
#include <qle/utilities/dataparsers.hpp>

namespace scenariogenerator {

    using QuantLib::Array;
    using QuantLib::Real;
    using QuantLib::Size;
    using QuantLib::Time;

    PositionCalc::PositionCalc(const std::string& name,
                               const std::vector<QuantLib::ext::shared_ptr<ProcessValue>>& pv_list)
        : MultaryWrapperCalc(name, pv_list) {}

    FixedRateCMBondPositionCalc::FixedRateCMBondPositionCalc(
        const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv, Real notional,
        Real fixedRate, const QuantLib::Period& couponTenor, const QuantLib::Period& maturity,
        const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& discountCurve)
        : PositionCalc(name, std::vector<QuantLib::ext::shared_ptr<ProcessValue>>(1, pv)),
          notional_(notional), fixedRate_(fixedRate), couponTenor_(couponTenor),
          maturity_(maturity), discountCurve_(discountCurve), source_(pv), n_(0) {
        // Both tenors become year fractions through PeriodParser, and the checks below require
        // each to be positive.
        tau_ = QuantLibExt::PeriodParser::parse_yearfrac(couponTenor);
        maturity_t_ = QuantLibExt::PeriodParser::parse_yearfrac(maturity);
        QL_REQUIRE(tau_ > 0.0, "compoundFactor is not positive : " << tau_);
        QL_REQUIRE(maturity_t_ > 0.0, "maturity_t is not positive : " << maturity_t_);
        // a maturity that is a whole number of coupon periods (10Y of 1M) can come out a hair
        // below that number in floating point; it must not lose its last cash flow
        const Real periods = maturity_t_ / tau_;
        // The tiny upward scaling keeps exact multiples whole. For 10Y of 1M, 119.9999999999
        // becomes at least 120 before truncation, so n is 120. A 3.5-year bond with yearly coupons
        // still gets n = 3.
        n_ = static_cast<Size>(std::trunc(periods * (1.0 + 1e-12)));
        // A maturity shorter than one coupon period gives n = 0 and fails here.
        QL_REQUIRE(n_ > 0, "no cashflow exist : " << n_);
        QL_REQUIRE(discountCurve_, "discount curve is required - " << name);
    }

    void FixedRateCMBondPositionCalc::calculate_path(const std::vector<const Array*>& sources,
                                                     const QuantLib::DatedTimeGrid&,
                                                     Array& out) const {
        QL_REQUIRE(sources.size() == 1,
                   "array size(" << sources.size() << ") must be same to inputs size(1)");
        const Array& x = *sources[0];
        // An empty output needs no work, and returning early also avoids reading x[0].
        if (out.empty())
            return;
        // the curve is the same at every point; only the parallel shift moves
        const Real f = notional_ * fixedRate_ * tau_;
        std::vector<Real> times(n_), zeros(n_);
        for (Size k = 1; k <= n_; ++k) {
            // The last cash flow sits exactly at maturity_t_ and not at n tau. For T = 3.5 and tau
            // = 1, the times are 1, 2 and 3.5.
            times[k - 1] = k < n_ ? k * tau_ : maturity_t_;
            // Continuously compounded zero rates with extrapolation off, so the curve has to reach
            // maturity_t_.
            zeros[k - 1] =
                discountCurve_
                    ->zeroRate(times[k - 1], QuantLib::Continuous, QuantLib::Annual, false)
                    .rate();
        }
        for (Size i = 0; i < out.size(); ++i) {
            // The shift is measured from the first point, so out[0] is the bond valued on the
            // unshifted curve.
            const Real s = x[i] - x[0];
            Real v = 0.0;
            // Every cash flow except the last pays only the coupon f; the last one, added below,
            // pays notional plus f.
            for (Size k = 0; k + 1 < n_; ++k)
                v += f * std::exp(-(s + zeros[k]) * times[k]);
            v += (notional_ + f) * std::exp(-(s + zeros[n_ - 1]) * times[n_ - 1]);
            out[i] = v;
        }
    }

    int FixedRateCMBondPositionCalc::get_output_map(const std::string& output) {
        // Matching is case-insensitive because the name is compared in upper case.
        const std::string upper = boost::algorithm::to_upper_copy(output);
        if (upper == "DURATION")
            return 1;
        if (upper == "CONVEXITY")
            return 2;
        QL_FAIL("unknown output : " << output << "\n"
                                    << "available - duration, convexity");
    }

    void FixedRateCMBondPositionCalc::output_calc(int, const Array&, const QuantLib::DatedTimeGrid&,
                                                  Array&) {}

} // namespace scenariogenerator
