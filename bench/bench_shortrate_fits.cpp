// Short-rate model numerics against QuantLib's, timed side by side in one process:
// - the Black-Karasinski trinomial-tree fit on a monthly ten-year grid (121 points): the
//   model's set_timeGrid against QuantLib's BlackKarasinski::tree on the same curve and grid
//   (the code QuantLib-Python runs), with the largest difference of the fitted phi;
// - the G2 European swaption by the one-dimensional integral (range 3, 20 intervals): the
//   model's swaption(...) against QuantLib's G2SwaptionEngine on the same swaptions, with the
//   largest price difference.
//
//     bench_shortrate_fits

#include <qle/models/piecewiseconstantparameter2.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/process/model/bk1f_model.hpp>
#include <sg/process/model/g2ext_model.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ql/exercise.hpp>
#include <ql/indexes/ibor/euribor.hpp>
#include <ql/instruments/makevanillaswap.hpp>
#include <ql/models/shortrate/onefactormodels/blackkarasinski.hpp>
#include <ql/models/shortrate/twofactormodels/g2.hpp>
#include <ql/pricingengines/swaption/g2swaptionengine.hpp>
#include <ql/settings.hpp>
#include <ql/shared_ptr.hpp>
#include <ql/termstructures/yield/zerocurve.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <vector>

using namespace QuantLib;
using namespace scenariogenerator;

namespace {

    // seconds per call, best of nine batches of \p calls
    template <class F> double per_call(int calls, F f) {
        // The timing is repeated in nine batches and the best is kept, which damps noise from
        // other load on the machine.
        double best = 1e300;
        for (int run = 0; run < 9; ++run) {
            auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < calls; ++i)
                f();
            std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
            // A batch's time divided by calls gives seconds per call, and the minimum across
            // batches is kept.
            best = std::min(best, d.count() / calls);
        }
        return best;
    }

} // namespace

int main() {
    const Date today(15, January, 2025);
    // The swaps and swaptions built below are dated from this global evaluation date.
    Settings::instance().evaluationDate() = today;
    std::vector<Date> dates;
    const std::vector<Rate> rates = {0.0310, 0.0298, 0.0301, 0.0315, 0.0340, 0.0358};
    // Six nodes from 0 to 20 years; the first node is today, so the curve's reference date is
    // today.
    for (Integer y : {0, 1, 3, 5, 10, 20})
        dates.push_back(today + Period(y, Years));
    const Handle<YieldTermStructure> curve(
        QuantLib::ext::make_shared<ZeroCurve>(dates, rates, Actual365Fixed()));
    // Extrapolation lets the curve be queried past its last node without an error.
    curve->enableExtrapolation();
    // A monthly grid over ten years, which gives 121 points.
    const DatedTimeGrid grid = TimeEqualGrid(today, 10, 12);

    // Black-Karasinski fit
    const Real a = 0.1, sigma = 0.2;
    // Each parameter has a single break at 1.0 and holds the constant a or sigma on both sides of
    // it.
    const PiecewiseConstantParameter2 alpha(std::vector<Time>{1.0}, {a}),
        vol(std::vector<Time>{1.0}, {sigma});
    // a new model each time: a model keeps its last fit while grid, arguments and curve stay
    BK1F_Model bk("bk", "BK1F", curve, alpha, vol, false, {});
    const BlackKarasinski theirs(curve, a, sigma);
    const double oursFit = per_call(20, [&] {
        BK1F_Model fresh("bk", "BK1F", curve, alpha, vol, false, {});
        fresh.set_timeGrid(grid);
    });
    // bk is fitted once, outside the timing, so that its phi can be compared with QuantLib's tree
    // below.
    bk.set_timeGrid(grid);
    const double theirsFit = per_call(20, [&] { theirs.tree(grid); });
    const auto tree =
        QuantLib::ext::dynamic_pointer_cast<OneFactorModel::ShortRateTree>(theirs.tree(grid));
    Real phiDiff = 0.0;
    // From the middle node of step i, the short rate is -ln(discount) / dt, and its log minus the
    // tree's underlying gives phi. For example, a discount of 0.99749 over dt = 1/12 gives a rate
    // of about 0.0302. Our phi is indexed one step ahead, and the last grid point has no step
    // after it.
    for (Size i = 0; i + 1 < grid.size(); ++i) {
        const Real phi =
            std::log(-std::log(tree->discount(i, 0)) / grid.dt(i)) - tree->underlying(i, 0);
        phiDiff = std::max(phiDiff, std::fabs(phi - bk.phi()[i + 1]));
    }
    std::printf("BK fit, %zu points: ours %.3f ms, QuantLib tree %.3f ms, QuantLib/ours %.2f, "
                "max |phi diff| %.1e\n",
                grid.size(), oursFit * 1e3, theirsFit * 1e3, theirsFit / oursFit, phiDiff);

    // G2 swaptions
    const G2Ext_Model g2("g2", "G2EXT", curve, 0.1, 0.01, 0.3, 0.008, -0.6, {});
    // QuantLib's G2 gets the same a, sigma, b, eta and rho as the model (0.1, 0.01, 0.3, 0.008,
    // -0.6), so prices can be compared directly.
    const auto ql = QuantLib::ext::make_shared<G2>(curve, 0.1, 0.01, 0.3, 0.008, -0.6);
    const auto index = QuantLib::ext::make_shared<Euribor6M>(curve);
    // The engine uses the same integration range (3) and interval count (20) that the direct
    // swaption calls pass.
    const auto engine = QuantLib::ext::make_shared<G2SwaptionEngine>(ql, 3.0, 20);
    std::vector<QuantLib::ext::shared_ptr<Swaption>> swaptions;
    std::vector<Swaption::arguments> arguments;
    std::vector<Rate> strikes;
    // Three starts, three lengths and two strikes give 18 swaptions.
    for (Integer start : {1, 2, 5})
        for (Integer length : {2, 5, 10})
            for (Rate strike : {0.025, 0.035}) {
                const ext::shared_ptr<VanillaSwap> swap =
                    MakeVanillaSwap(Period(length, Years), index, strike, Period(start, Years));
                auto s = QuantLib::ext::make_shared<Swaption>(
                    swap, QuantLib::ext::make_shared<EuropeanExercise>(swap->startDate()));
                s->setPricingEngine(engine);
                arguments.emplace_back();
                // The arguments are filled once per swaption, so the model-level swaption calls
                // reuse them without going through the instrument.
                s->setupArguments(&arguments.back());
                swaptions.push_back(s);
                strikes.push_back(strike);
            }
    Real priceDiff = 0.0;
    // The first NPV here runs the engine, so the price comparison is made before any timing.
    for (Size k = 0; k < swaptions.size(); ++k)
        priceDiff = std::max(priceDiff, std::fabs(g2.swaption(arguments[k], strikes[k], 3.0, 20) -
                                                  swaptions[k]->NPV()));
    const int n = int(swaptions.size());
    // Each batch prices all n swaptions; dividing by n gives the time per swaption.
    const double ours = per_call(20,
                                 [&] {
                                     for (int k = 0; k < n; ++k)
                                         g2.swaption(arguments[k], strikes[k], 3.0, 20);
                                 }) /
                        n;
    const double theirsModel = per_call(20,
                                        [&] {
                                            for (int k = 0; k < n; ++k)
                                                ql->swaption(arguments[k], strikes[k], 3.0, 20);
                                        }) /
                               n;
    const double theirsEngine = per_call(20,
                                         [&] {
                                             for (int k = 0; k < n; ++k) {
                                                 // recalculate forces the engine to run again;
                                                 // otherwise NPV would return the cached result of
                                                 // the first evaluation.
                                                 swaptions[k]->recalculate();
                                                 swaptions[k]->NPV();
                                             }
                                         }) /
                                n;
    std::printf("G2 swaption (range 3, 20 intervals), %d swaptions: ours %.1f us, QuantLib G2 "
                "%.1f us (%.2f), G2SwaptionEngine %.1f us (%.2f), max |price diff| %.1e\n",
                n, ours * 1e6, theirsModel * 1e6, theirsModel / ours, theirsEngine * 1e6,
                theirsEngine / ours, priceDiff);
    return 0;
}
