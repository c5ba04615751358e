#include <algorithm>
#include <boost/algorithm/string/case_conv.hpp>
#include <cmath>
#include <ctime>
#include <memory>
#include <ql/errors.hpp>
#include <ql/time/calendars/southkorea.hpp>
#include <qle/engines/mcstructuredengine.hpp>
#include <qle/engines/mcstructuredswapengine.hpp>
#include <qle/instruments/exerciseregression.hpp>
#include <qle/instruments/payoff/scenariocube.hpp>
#include <qle/instruments/structuredswap.hpp>
#include <qle/resultfile/scenarioresultreader.hpp>
#include <qle/utilities/interruption.hpp>
#include <qle/utilities/parallelranges.hpp>
#include <set>

namespace QuantLib {

    namespace {
        Real clockSeconds() { return Real(std::clock()) / 1000.0; }
    } // namespace

    MCStructuredSwapEngine::MCStructuredSwapEngine(
        const std::string& pay_discount, const std::string& rec_discount,
        const std::vector<std::string>& regression_index_names, const std::string& scen_filename,
        Size regressionSamples, Size threads, const std::string& regressionBasis, bool outOfSample)
        : payDiscount_(boost::algorithm::to_upper_copy(pay_discount)),
          recDiscount_(boost::algorithm::to_upper_copy(rec_discount)), filename_(scen_filename),
          evaluationDate_(evaluationDate()), regressionSamples_(regressionSamples),
          threads_(threads), regressionBasis_(ExerciseRegression::basis(regressionBasis)),
          outOfSample_(outOfSample) {
        QL_REQUIRE(!regression_index_names.empty(), "regression_index_names is empty");
        QL_REQUIRE(regressionSamples_ > 0, "regression samples must be positive");
        for (const auto& n : regression_index_names)
            regressionNames_.push_back(boost::algorithm::to_upper_copy(n));
    }

    std::vector<Date> MCStructuredSwapEngine::exerciseDates() const {
        const ext::shared_ptr<LegInfo>& leg =
            arguments_.optionFlag == -1 ? arguments_.payLeg : arguments_.recLeg;
        if (arguments_.optionFlag == 0 || !leg)
            return {};
        return ext::dynamic_pointer_cast<StructuredLegInfo>(leg)->option()->dates();
    }

    void MCStructuredSwapEngine::calculate() const {
        const Real start = clockSeconds();
        const Date e = evaluationDate_;
        MCLeg pay(*arguments_.payLeg, e, "payLeg");
        MCLeg rec(*arguments_.recLeg, e, "recLeg");

        ScenarioResultReader reader(filename_);
        grid_ = reader.timeGrid();
        LocationHelper helper(reader.location_map(), grid_, SouthKorea(SouthKorea::KRX));
        std::set<const CouponMC*> seen;
        std::vector<Size> columns;
        for (const MCLeg* leg : {&pay, &rec})
            for (const auto& c : leg->coupons)
                if (seen.insert(c.get()).second) {
                    c->clear_results();
                    c->setLocation(helper);
                    for (const std::string& n : c->index_names())
                        columns.push_back(helper.location(n));
                }
        pay.placeDiscount(reader, helper, payDiscount_);
        rec.placeDiscount(reader, helper, recDiscount_);

        const int flag = arguments_.optionFlag;
        std::vector<Size> regression;
        std::vector<DateMCHelper> placed;
        const Date finalDate = std::max(pay.lastPayment(), rec.lastPayment());
        if (flag != 0) {
            for (const std::string& n : regressionNames_) {
                Size k = helper.location(n);
                QL_REQUIRE(k != Null<Size>(),
                           "regression index does not exist in scenario - " << n);
                regression.push_back(k);
            }
            // Exercise dates past the last payment end nothing that is still to be paid.
            for (const Date& d : exerciseDates())
                if (d > e && d <= finalDate)
                    placed.emplace_back(d, grid_);
            QL_REQUIRE(!placed.empty(), "no exercise date after the evaluation date "
                                            << e << " and on or before the last payment "
                                            << finalDate);
            if (placed.back().d != finalDate)
                placed.emplace_back(finalDate, grid_);
        }

        const Size S = reader.simulNum();
        const DateMCHelper eHelper(e, grid_);
        ScenarioCube cube(reader, false);
        // No software prefetch: the legs read most points of the scenario's columns in
        // order, which the hardware prefetcher streams better on its own.
        // With a termination right, what the backward pass needs is kept from this one pass:
        // each placed date's discount factor from the evaluation date, per leg (once when
        // both legs discount alike), and the regression columns on each exercise date.
        const Size n = placed.size(), d = regression.size();
        const bool shared = pay.D == rec.D && pay.R == rec.R;
        // Every element is written by the pass before it is read: no need to clear them.
        std::unique_ptr<Real[]> FP(flag != 0 ? new Real[n * S] : nullptr);
        std::unique_ptr<Real[]> FVown(flag != 0 && !shared ? new Real[n * S] : nullptr);
        std::unique_ptr<Real[]> X(flag != 0 ? new Real[(n - 1) * d * S] : nullptr);
        std::vector<Size> at(n);
        for (Size k = 0; k < n; ++k)
            at[k] = grid_.closestIndex_Date(placed[k].d);
        // Scenarios are independent: each thread takes a range of them with its own cursor
        // and writes only its scenarios' records. The legs' values are summed afterwards in
        // scenario order, so the thread count changes no bit of the result.
        const MCLegAmounts::Range payPaid = pay.paidIn(e, finalDate),
                                  recPaid = rec.paidIn(e, finalDate);
        std::set<const CouponMC*> paid;
        for (Size i = payPaid.first; i < payPaid.second; ++i)
            paid.insert(pay.coupons[i].get());
        for (Size i = recPaid.first; i < recPaid.second; ++i)
            paid.insert(rec.coupons[i].get());
        const std::vector<const CouponMC*> recorded(paid.begin(), paid.end()),
            coupons(seen.begin(), seen.end());
        std::vector<Real> payValue(S), recValue(S);
        const Size threads = cube.threadSafe() ? threads_ : 1;
        forEachRange(recorded.size(), threads, 1, [&](Size first, Size last) {
            for (Size i = first; i < last; ++i)
                recorded[i]->resize_results(S);
        });
        forEachRange(S, threads, 1024, [&](Size first, Size last) {
            cube.populate(first, last);
            // Blocks of scenarios: each coupon is evaluated over a block at a time.
            const Size B = ScenarioBlock::capacity;
            ScenarioBlock block(reader.assetNum(), grid_, columns);
            cube.prefetch(first, std::min(first + B, last));
            for (Size s0 = first; s0 < last; s0 += B) {
                checkInterruption();
                // a block reads its scenarios across, not along, the file: fetch the next
                // one's while this one is evaluated
                cube.prefetch(s0 + B, std::min(s0 + 2 * B, last));
                cube.view(block, s0, std::min(B, last - s0));
                pay.amounts(block, eHelper, payPaid, true, &payValue[s0]);
                rec.amounts(block, eHelper, recPaid, true, &recValue[s0]);
                if (flag == 0)
                    continue;
                // column at a time, each placed date's factors written as one run
                const Size nb = block.size();
                Real eP[B], eV[B], f[B];
                pay.discounts(block, eHelper, eP);
                if (!shared)
                    rec.discounts(block, eHelper, eV);
                for (Size k = 0; k < n; ++k) {
                    pay.discounts(block, placed[k], f);
                    for (Size b = 0; b < nb; ++b)
                        FP[k * S + s0 + b] = f[b] / eP[b];
                    if (shared)
                        continue;
                    rec.discounts(block, placed[k], f);
                    for (Size b = 0; b < nb; ++b)
                        FVown[k * S + s0 + b] = f[b] / eV[b];
                }
                for (Size k = 0; k + 1 < n; ++k)
                    for (Size j = 0; j < d; ++j) {
                        Real* x = &X[(k * d + j) * S + s0];
                        for (Size b = 0; b < nb; ++b)
                            x[b] = block.value(b, regression[j], at[k]);
                    }
            }
        });
        Real paySum = 0.0, recSum = 0.0;
        for (Size s = 0; s < S; ++s) {
            paySum += payValue[s];
            recSum += recValue[s];
        }
        forEachRange(coupons.size(), threads, 1, [&](Size first, Size last) {
            for (Size i = first; i < last; ++i) {
                checkInterruption();
                coupons[i]->calculate_results();
            }
        });

        const Real payNpv = paySum / S, recNpv = recSum / S;
        const Real payAccrual = pay.accruedAmount(e), recAccrual = rec.accruedAmount(e);
        auto& r = results_.additionalResults;
        results_.valuationDate = e;
        results_.value = recNpv - payNpv;
        r["calculate_start_timestamp"] = start;
        r["payleg_npv"] = -payNpv;
        r["recleg_npv"] = recNpv;
        r["npv"] = recNpv - payNpv;
        r["payleg_accrual"] = -payAccrual;
        r["recleg_accrual"] = recAccrual;
        r["accrual"] = recAccrual - payAccrual;
        r["payleg_clean"] = -(payNpv - payAccrual);
        r["recleg_clean"] = recNpv - recAccrual;
        r["npv_clean"] = (recNpv - payNpv) - (recAccrual - payAccrual);
        coefficients_.clear();
        if (flag == 0)
            return;

        // Backward over the placed dates: P and V are the pay and receive values at the
        // later date of each step, of the flows after it, as long as the swap lives.
        const Real* FV = shared ? FP.get() : FVown.get();
        const Size m = std::min(S, regressionSamples_);
        // out of sample, the policy fitted on the first m scenarios values the others
        const Size valued = outOfSample_ ? m : 0;
        QL_REQUIRE(valued < S, "out-of-sample valuation needs more scenarios ("
                                   << S << ") than regression samples (" << m << ")");
        ExerciseRegression fitted(regressionBasis_, d);
        // a leg's recorded flows of a range, in evaluation-date money, in scenario s
        auto flows = [](const MCLeg& leg, MCLegAmounts::Range paid, Size s) {
            Real sum = 0.0;
            for (Size i = paid.first; i < paid.second; ++i) {
                const CouponMC& c = *leg.coupons[i];
                sum += c.accumulate_amounts()[s] * c.accumulate_discounts()[s];
            }
            return sum;
        };
        std::vector<Real> P(S, 0.0), V(S, 0.0), y(m);
        coefficients_.assign(n - 1, Array());
        for (Size k = n - 1; k-- > 0;) {
            checkInterruption();
            const MCLegAmounts::Range payIn = pay.paidIn(placed[k].d, placed[k + 1].d),
                                      recIn = rec.paidIn(placed[k].d, placed[k + 1].d);
            const Real* fp0 = &FP[k * S];
            const Real* fp1 = &FP[(k + 1) * S];
            const Real* fv0 = &FV[k * S];
            const Real* fv1 = &FV[(k + 1) * S];
            const Real* x = &X[k * d * S];
            for (Size s = 0; s < m; ++s) {
                const Real aP = flows(pay, payIn, s) / fp0[s], aV = flows(rec, recIn, s) / fv0[s];
                y[s] = aV - aP + V[s] * (fv1[s] / fv0[s]) - P[s] * (fp1[s] / fp0[s]);
            }
            fitted.fit(x, S, y.data(), m);
            coefficients_[k] = fitted.coefficients();
            forEachRange(S, threads, 4096, [&](Size first, Size last) {
                for (Size s = first; s < last; ++s) {
                    const Real aP = flows(pay, payIn, s) / fp0[s],
                               aV = flows(rec, recIn, s) / fv0[s];
                    P[s] = P[s] * (fp1[s] / fp0[s]) + aP;
                    V[s] = V[s] * (fv1[s] / fv0[s]) + aV;
                    if (fitted(x, S, s) < 0.0)
                        P[s] = V[s] = 0.0;
                }
            });
        }
        const MCLegAmounts::Range payFirst = pay.paidIn(e, placed[0].d),
                                  recFirst = rec.paidIn(e, placed[0].d);
        Real sum = 0.0, plain = 0.0;
        for (Size s = valued; s < S; ++s) {
            sum += flows(rec, recFirst, s) - flows(pay, payFirst, s) + V[s] * FV[s] - P[s] * FP[s];
            plain += recValue[s] - payValue[s];
        }
        const Real withOption = sum / Real(S - valued);
        // the right is worth the difference on the scenarios valued
        const Real withoutOption = outOfSample_ ? plain / Real(S - valued) : recNpv - payNpv;
        std::vector<std::vector<Real>> coefficients;
        for (const Array& a : coefficients_)
            coefficients.emplace_back(a.begin(), a.end());
        r["npv"] = withOption;
        r["option"] = withOption - withoutOption;
        r["regression_indexes"] = regressionNames_;
        r["regression_dim"] = d;
        r["regression_order"] = Size(regressionBasis_);
        r["regression_samples"] = m;
        r["valued_scenarios"] = Size(S - valued);
        r["regression_coefficients"] = coefficients;
        results_.value = withOption;
        const Real end = clockSeconds();
        r["calculate_end_timestamp"] = end;
        r["calculate_time"] = end - start;
    }

} // namespace QuantLib
