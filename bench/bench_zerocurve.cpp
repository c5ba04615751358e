// ZeroYieldCurveExt built on many nodes: the construction, against the way node dates were
// rolled before (every tenor advanced from the reference date, which walks the calendar one
// business day at a time for tenors in days), side by side in one process.
// Usage: bench_zerocurve [nodes] (default 10000: tenors 1D ... 10000D on the null calendar,
// a quarter of them on the South Korean one)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ql/settings.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/calendars/southkorea.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <qle/termstructures/yield/yieldcurveext.hpp>
#include <qle/utilities/dataparsers.hpp>
#include <string>
#include <vector>

using namespace QuantLib;

namespace {
    double seconds() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
} // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    const Date ref(2, January, 2025);
    Settings::instance().evaluationDate() = ref;
    // A calendar with holidays costs more per day walked: a quarter of the nodes there.
    for (const Calendar& cal : {Calendar(NullCalendar()), Calendar(SouthKorea())}) {
        const int nodes = cal.name() == NullCalendar().name() ? n : n / 4;
        std::vector<std::string> tenors;
        std::vector<Real> rates;
        for (int i = 1; i <= nodes; ++i) {
            tenors.push_back(std::to_string(i) + "D");
            rates.push_back(0.02 + 1e-6 * i);
        }
        double t0 = seconds();
        ZeroYieldCurveExt curve(ref, tenors, rates, Interpolator1D::Linear,
                                Extrapolator1D::FlatForward, cal, Actual365Fixed(),
                                ModifiedFollowing, Compounded);
        const double now = seconds() - t0;
        t0 = seconds();
        Date last;
        for (const std::string& t : tenors)
            last = cal.advance(ref, QuantLibExt::PeriodParser::parse(t), ModifiedFollowing, false);
        const double before = seconds() - t0;
        std::printf("%d day tenors on %s: construction %.1f ms; rolling every tenor from the "
                    "reference date (the former way) %.1f ms alone: %.0fx [last node %s]\n",
                    nodes, cal.name().c_str(), now * 1e3, before * 1e3, before / now,
                    curve.maxDate() == last ? "same" : "DIFFERS");
    }
    return 0;
}
