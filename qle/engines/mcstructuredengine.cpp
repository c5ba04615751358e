/*
 * Discounting and summing of structured-leg coupons over simulated scenarios read from a scenario
 * result file. A discount factor at any date is the stored factor at the grid date before it,
 * carried forward by the rate in its paired column. paidIn picks the coupons paid in a date
 * window, and the legAmt overloads sum them in the money of the window's start, for one path or
 * for a block of scenarios, with the option to compute and record each coupon's amount and
 * relative factor. MCLeg holds a leg's coupons and the first one still to be paid; after
 * placeDiscount it also holds D and R, the discount column and its rate column.
 */
#include <algorithm>
#include <boost/algorithm/string/case_conv.hpp>
#include <cmath>
#include <ql/errors.hpp>
#include <qle/engines/mcstructuredengine.hpp>
#include <qle/resultfile/scenarioresultreader.hpp>
#include <qle/utilities/interruption.hpp>
#include <sstream>

namespace QuantLib {

    namespace {

        // the columns that hold discount factors: a rate model's discount-factor calculation
        // or its deflator
        bool isDiscountColumn(const ScenarioResultReader& reader, Size k) {
            // Both names are compared in lower case, so the file's spelling of the type does not
            // matter.
            const std::string output = boost::algorithm::to_lower_copy(reader.outputType(k));
            const std::string model = boost::algorithm::to_lower_copy(reader.modelType(k));
            return output == "discountfactor" || output == "deflator" || model == "deflatorcalc";
        }

    } // namespace

    Real MCLegAmounts::discountFactor(const ScenarioPath& path, Size discountColumn,
                                      Size rateColumn, const DateMCHelper& h) {
        // before_pos is the grid index at or before the date and before_t its time; the factor is
        // carried forward from there over dt.
        const Size b = h.before_pos;
        const Real dt = h.fraction - h.before_t;
        // On a grid date the stored factor is the answer: exp(0) would only cost time.
        if (dt == 0.0)
            return path.value(discountColumn, b);
        // A stored factor of 0.98, a rate of 0.03 and a dt of 0.5 give 0.98 × exp(-0.015) ≈
        // 0.9654.
        return path.value(discountColumn, b) * std::exp(-path.value(rateColumn, b) * dt);
    }

    void MCLegAmounts::discountFactors(const ScenarioBlock& block, Size discountColumn,
                                       Size rateColumn, const DateMCHelper& h, Real* out) {
        // the expressions of discountFactor, one loop each
        const Size i = h.before_pos, n = block.size();
        const Real dt = h.fraction - h.before_t;
        if (dt == 0.0) {
            for (Size b = 0; b < n; ++b)
                out[b] = block.value(b, discountColumn, i);
            return;
        }
        for (Size b = 0; b < n; ++b)
            out[b] =
                block.value(b, discountColumn, i) * std::exp(-block.value(b, rateColumn, i) * dt);
    }

    Real MCLegAmounts::legAmt(const std::vector<ext::shared_ptr<CouponMC>>& coupons, Size first,
                              const ScenarioPath& path, Size rateColumn, const DayCounter&,
                              Size discountColumn, const DateMCHelper& from, const Date& to,
                              bool compute) {
        // Only the coupons dated after from.d and on or before to are summed; the day-counter
        // argument is not read.
        return legAmt(coupons, paidIn(coupons, first, from.d, to), path, rateColumn, discountColumn,
                      from, compute);
    }

    // Scans from first, skipping coupons dated on or before from, then takes those dated on or
    // before to, which gives the window (from, to]. With coupons dated in March, June and
    // September, from in March and to in September give {1, 3}, the June and September coupons.
    // Each scan stops at the first coupon past its bound, so the coupons must be in date order; an
    // empty window gives begin == end.
    MCLegAmounts::Range MCLegAmounts::paidIn(const std::vector<ext::shared_ptr<CouponMC>>& coupons,
                                             Size first, const Date& from, const Date& to) {
        Size begin = first;
        while (begin < coupons.size() && coupons[begin]->date() <= from)
            ++begin;
        Size end = begin;
        while (end < coupons.size() && coupons[end]->date() <= to)
            ++end;
        return {begin, end};
    }

    // Each coupon's factor is divided by the factor at from, so the sum is in money of from's
    // date. With compute, the coupon is evaluated on the path and its amount and relative factor
    // are recorded under path.scenCount. Without it, the amount is read from what an earlier
    // computing pass accumulated.
    Real MCLegAmounts::legAmt(const std::vector<ext::shared_ptr<CouponMC>>& coupons, Range range,
                              const ScenarioPath& path, Size rateColumn, Size discountColumn,
                              const DateMCHelper& from, bool compute) {
        // One coupon after the other on the path itself: the engine's blocks must agree.
        const Real dfFrom = discountFactor(path, discountColumn, rateColumn, from);
        Real sum = 0.0;
        for (Size i = range.first; i < range.second; ++i) {
            const CouponMC& c = *coupons[i];
            const Real a =
                compute ? c.calculate_path(path) : c.accumulate_amounts()[path.scenCount];
            const Real df =
                discountFactor(path, discountColumn, rateColumn, c.dateMCHelper()) / dfFrom;
            if (compute)
                c.record_result(path.scenCount, a, df);
            sum += a * df;
        }
        return sum;
    }

    // The block form of the path sum, with the same expressions coupon after coupon in the same
    // order. The stack arrays hold ScenarioBlock::capacity values, so a block may not be larger.
    // An empty block returns before sums is touched.
    void MCLegAmounts::legAmt(const std::vector<ext::shared_ptr<CouponMC>>& coupons, Range range,
                              const ScenarioBlock& block, Size rateColumn, Size discountColumn,
                              const DateMCHelper& from, bool compute, Real* sums) {
        const Size n = block.size();
        if (n == 0)
            return;
        // the engine's blocks hold consecutive scenarios: their records are one run each
        const bool run = block.scenario(n - 1) - block.scenario(0) == n - 1;
        Real dfFrom[ScenarioBlock::capacity], a[ScenarioBlock::capacity],
            df[ScenarioBlock::capacity];
        discountFactors(block, discountColumn, rateColumn, from, dfFrom);
        std::fill(sums, sums + n, 0.0);
        for (Size i = range.first; i < range.second; ++i) {
            // A long leg can be stopped between coupons.
            checkInterruption();
            const CouponMC& c = *coupons[i];
            if (compute) {
                c.calculate_block(block, a);
            } else {
                for (Size b = 0; b < n; ++b)
                    a[b] = c.accumulate_amounts()[block.scenario(b)];
            }
            discountFactors(block, discountColumn, rateColumn, c.dateMCHelper(), df);
            for (Size b = 0; b < n; ++b) {
                df[b] /= dfFrom[b];
                sums[b] += a[b] * df[b];
            }
            // A consecutive block is recorded in one call from its first scenario; otherwise each
            // scenario's record goes to its own index.
            if (compute && run)
                c.record_results(block.scenario(0), n, a, df);
            else if (compute)
                for (Size b = 0; b < n; ++b)
                    c.record_result(block.scenario(b), a[b], df[b]);
        }
    }

    MCLeg::MCLeg(const LegInfo& leg, const Date& evaluationDate, const std::string& which)
        : which(which) {
        // Every cash flow of the leg must be a CouponMC, or construction fails.
        for (const auto& cf : leg.coupons()) {
            auto c = ext::dynamic_pointer_cast<CouponMC>(cf);
            QL_REQUIRE(c, "CouponMC class is required for mc simulation");
            coupons.push_back(c);
        }
        // first starts past the end, so a leg with nothing paid after the evaluation date fails
        // below. A coupon paid on the evaluation date itself counts as already paid.
        first = coupons.size();
        for (Size i = 0; i < coupons.size(); ++i)
            if (coupons[i]->date() > evaluationDate) {
                first = i;
                break;
            }
        QL_REQUIRE(first < coupons.size(),
                   which << " has no coupon paid after the evaluation date " << evaluationDate);
    }

    // Looks up the named discount column, then the rate column the file gives as its source. Both
    // must exist and the first must be a discount-factor column. D and R are set only after every
    // check passes, so a failed call leaves the leg as it was.
    void MCLeg::placeDiscount(const ScenarioResultReader& reader, const LocationHelper& helper,
                              const std::string& name) {
        const Size d = helper.location(name);
        QL_REQUIRE(d != Null<Size>(), "discount item for " << which << " is not found - " << name);
        const std::string source = reader.getSourceName(reader.assetNames()[d]);
        const Size r = helper.location(source);
        QL_REQUIRE(r != Null<Size>(), "rate column '" << source << "' of discount item " << name
                                                      << " for " << which << " is not found");
        // any other column (an equity, a rate) would price plausibly and wrongly
        if (!isDiscountColumn(reader, d)) {
            // The error lists every discount-factor column in the file, comma-separated, to show
            // what could be named instead.
            std::ostringstream found;
            const std::vector<std::string> names = reader.assetNames();
            for (Size k = 0; k < names.size(); ++k)
                if (isDiscountColumn(reader, k))
                    found << (found.tellp() > 0 ? ", " : "") << names[k];
            QL_FAIL("discount item for "
                    << which << " - " << name << " is not a discount-factor column (its type is "
                    << reader.outputType(d) << ", model type " << reader.modelType(d)
                    << "); discount with the discount-factor calculation of a rate model "
                       "(core_DiscountFactorCalc)\navailable - "
                    << (found.tellp() > 0 ? found.str() : std::string("none in this file")));
        }
        D = d;
        R = r;
    }

    // The accrual of the first coupon dated on or after d, or 0 when every coupon is paid before
    // d.
    Real MCLeg::accruedAmount(const Date& d) const {
        for (const auto& c : coupons)
            if (c->date() >= d)
                return c->accruedAmount();
        return 0.0;
    }

} // namespace QuantLib
