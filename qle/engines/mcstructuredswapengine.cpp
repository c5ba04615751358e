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

        /* The least-squares pass of a swap with a termination right, backward over the
           placed dates: P and V are the pay and receive values at the later date of each
           step, of the flows after it, as long as the swap lives; the swap ends where the
           step's policy estimates a negative continuation. Scenarios are taken a block of at
           most B at a time, a column (a step, a leg, a variable) after another; each value
           is the same expression, in the same order, as one scenario at a time would give.
           A block's factors are laid out fp[k * stride + b] (k a placed date, fv the
           receive leg's, the same array when both legs discount alike) and its regression
           columns x[(k * d + j) * stride + b]. */
        struct BackwardPass {
            static constexpr Size B = ScenarioBlock::capacity;
            const MCLeg &pay, &rec;
            // the coupons paid up to each placed date from the one before (the first: from E)
            const std::vector<MCLegAmounts::Range>&payIn, &recIn;
            bool shared;
            Size d;

            struct Work {
                Real aP[B], aV[B], gP[B], gV[B], estimate[B];
            };

            /* a leg's recorded flows of a range, in evaluation-date money, for nb scenarios
               from s0 into out[0, nb), coupon after coupon as one scenario sums them */
            static void flows(const MCLeg& leg, MCLegAmounts::Range paid, Size s0, Size nb,
                              Real* out) {
                std::fill(out, out + nb, 0.0);
                for (Size i = paid.first; i < paid.second; ++i) {
                    const Real* a = leg.coupons[i]->accumulate_amounts().data() + s0;
                    const Real* f = leg.coupons[i]->accumulate_discounts().data() + s0;
                    for (Size b = 0; b < nb; ++b)
                        out[b] += a[b] * f[b];
                }
            }
            /* step k: the flows paid up to placed date k + 1 in the money of date k, and the
               growth of each leg's factor from date k to k + 1 */
            void period(Size k, Size s0, Size nb, const Real* fp, const Real* fv, Size stride,
                        Work& w) const {
                flows(pay, payIn[k + 1], s0, nb, w.aP);
                flows(rec, recIn[k + 1], s0, nb, w.aV);
                const Real *fp0 = fp + k * stride, *fp1 = fp0 + stride;
                const Real *fv0 = fv + k * stride, *fv1 = fv0 + stride;
                for (Size b = 0; b < nb; ++b) {
                    w.aP[b] /= fp0[b];
                    w.aV[b] /= fv0[b];
                    w.gP[b] = fp1[b] / fp0[b];
                }
                if (!shared)
                    for (Size b = 0; b < nb; ++b)
                        w.gV[b] = fv1[b] / fv0[b];
            }
            const Real* gV(const Work& w) const { return shared ? w.gP : w.gV; }
            //! P and V one step back, the swap ended where the policy says so
            void update(const ExerciseRegression& policy, const Real* x, Size stride, Size nb,
                        Real* P, Real* V, Work& w) const {
                policy.estimates(x, stride, 0, nb, w.estimate);
                const Real* g = gV(w);
                for (Size b = 0; b < nb; ++b) {
                    const bool end = w.estimate[b] < 0.0;
                    P[b] = end ? 0.0 : P[b] * w.gP[b] + w.aP[b];
                    V[b] = end ? 0.0 : V[b] * g[b] + w.aV[b];
                }
            }
            //! the scenarios' values at the evaluation date
            void atStart(Size s0, Size nb, const Real* fp, const Real* fv, const Real* P,
                         const Real* V, Real* out) const {
                Real aP[B], aV[B];
                flows(pay, payIn[0], s0, nb, aP);
                flows(rec, recIn[0], s0, nb, aV);
                for (Size b = 0; b < nb; ++b)
                    out[b] = aV[b] - aP[b] + V[b] * fv[b] - P[b] * fp[b];
            }
            /* fits each step's policy, backward, on scenarios [0, m) (their factors laid out
               with stride m) and gives their values */
            void fit(std::vector<ExerciseRegression>& policy, const Real* fp, const Real* fv,
                     const Real* x, Size m, Real* out) const {
                std::vector<Real> P(m, 0.0), V(m, 0.0), y(m);
                Work w;
                for (Size k = policy.size(); k-- > 0;) {
                    checkInterruption();
                    for (Size s0 = 0; s0 < m; s0 += B) {
                        const Size nb = std::min(B, m - s0);
                        period(k, s0, nb, fp + s0, fv + s0, m, w);
                        const Real* g = gV(w);
                        for (Size b = 0, s = s0; b < nb; ++b, ++s)
                            y[s] = w.aV[b] - w.aP[b] + V[s] * g[b] - P[s] * w.gP[b];
                    }
                    policy[k].fit(x + k * d * m, m, y.data(), m);
                    for (Size s0 = 0; s0 < m; s0 += B) {
                        const Size nb = std::min(B, m - s0);
                        period(k, s0, nb, fp + s0, fv + s0, m, w);
                        update(policy[k], x + k * d * m + s0, m, nb, &P[s0], &V[s0], w);
                    }
                }
                for (Size s0 = 0; s0 < m; s0 += B)
                    atStart(s0, std::min(B, m - s0), fp + s0, fv + s0, &P[s0], &V[s0], out + s0);
            }
            //! the values of nb <= B scenarios from s0 under the fitted policies
            void value(const std::vector<ExerciseRegression>& policy, Size s0, Size nb,
                       const Real* fp, const Real* fv, const Real* x, Size stride,
                       Real* out) const {
                Real P[B] = {}, V[B] = {};
                Work w;
                for (Size k = policy.size(); k-- > 0;) {
                    period(k, s0, nb, fp, fv, stride, w);
                    update(policy[k], x + k * d * stride, stride, nb, P, V, w);
                }
                atStart(s0, nb, fp, fv, P, V, out);
            }
        };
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
        const Size n = placed.size(), d = regression.size();
        const bool shared = pay.D == rec.D && pay.R == rec.R;
        // the policy is fitted on the first m scenarios; out of sample, it values the others
        const Size m = flag != 0 ? std::min(S, regressionSamples_) : 0;
        const Size valued = outOfSample_ ? m : 0;
        QL_REQUIRE(flag == 0 || valued < S, "out-of-sample valuation needs more scenarios ("
                                                << S << ") than regression samples (" << m << ")");
        std::vector<Size> at(n);
        for (Size k = 0; k < n; ++k)
            at[k] = grid_.closestIndex_Date(placed[k].d);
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

        const Size B = ScenarioBlock::capacity;
        /* Scenarios [first, last) through both legs, a block at a time: each coupon is
           evaluated over a block at once and records its scenarios; then after(block, s0).
           Scenarios are independent: each thread takes a range of them with its own cursor
           and writes only its scenarios' records and values, summed afterwards in scenario
           order, so that the thread count changes no bit of the result. */
        auto legs = [&](Size first, Size last, auto&& after) {
            cube.populate(first, last);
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
                after(block, s0);
            }
        };
        /* What the backward pass needs of a block: each placed date's discount factor from
           the evaluation date, per leg (fv unused when both legs discount alike), and the
           regression columns on each exercise date, laid out fp[k * stride + b] and
           x[(k * d + j) * stride + b] */
        auto factors = [&](const ScenarioBlock& block, Real* fp, Real* fv, Real* x, Size stride) {
            const Size nb = block.size();
            Real eP[B], eV[B], f[B];
            pay.discounts(block, eHelper, eP);
            if (!shared)
                rec.discounts(block, eHelper, eV);
            for (Size k = 0; k < n; ++k) {
                pay.discounts(block, placed[k], f);
                for (Size b = 0; b < nb; ++b)
                    fp[k * stride + b] = f[b] / eP[b];
                if (shared)
                    continue;
                rec.discounts(block, placed[k], f);
                for (Size b = 0; b < nb; ++b)
                    fv[k * stride + b] = f[b] / eV[b];
            }
            for (Size k = 0; k + 1 < n; ++k)
                for (Size j = 0; j < d; ++j)
                    for (Size b = 0; b < nb; ++b)
                        x[(k * d + j) * stride + b] = block.value(b, regression[j], at[k]);
        };
        // the coupons paid up to each placed date from the one before (the first: from E)
        std::vector<MCLegAmounts::Range> payIn(n), recIn(n);
        for (Size k = 0; k < n; ++k) {
            const Date from = k == 0 ? e : placed[k - 1].d;
            payIn[k] = pay.paidIn(from, placed[k].d);
            recIn[k] = rec.paidIn(from, placed[k].d);
        }
        BackwardPass backward{pay, rec, payIn, recIn, shared, d};
        std::vector<ExerciseRegression> policy;
        std::vector<Real> value(flag != 0 ? S : 0);
        if (flag == 0) {
            forEachRange(S, threads, 1024,
                         [&](Size first, Size last) { legs(first, last, [](auto&&...) {}); });
        } else {
            // The fit set first, its factors kept for the regressions.
            std::vector<Real> FP(n * m), FVown(shared ? 0 : n * m), X((n - 1) * d * m);
            Real* FV = shared ? FP.data() : FVown.data();
            forEachRange(m, threads, 1024, [&](Size first, Size last) {
                legs(first, last, [&](const ScenarioBlock& block, Size s0) {
                    factors(block, &FP[s0], &FV[s0], &X[s0], m);
                });
            });
            policy.assign(n - 1, ExerciseRegression(regressionBasis_, d));
            coefficients_.assign(n - 1, Array());
            backward.fit(policy, FP.data(), FV, X.data(), m, &value[0]);
            for (Size k = 0; k + 1 < n; ++k)
                coefficients_[k] = policy[k].coefficients();
            // Then every other scenario, each block valued backward as soon as its legs are
            // evaluated: its factors and records are still in the cache, and nothing of it
            // is kept but its records and its value.
            forEachRange(S - m, threads, 1024, [&](Size first, Size last) {
                std::vector<Real> fp(n * B), fv(shared ? 0 : n * B), x((n - 1) * d * B);
                Real* fvb = shared ? fp.data() : fv.data();
                legs(m + first, m + last, [&](const ScenarioBlock& block, Size s0) {
                    factors(block, fp.data(), fvb, x.data(), B);
                    backward.value(policy, s0, block.size(), fp.data(), fvb, x.data(), B,
                                   &value[s0]);
                });
            });
        }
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
        if (flag == 0) {
            coefficients_.clear();
            return;
        }

        Real sum = 0.0, plain = 0.0;
        for (Size s = valued; s < S; ++s) {
            sum += value[s];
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
