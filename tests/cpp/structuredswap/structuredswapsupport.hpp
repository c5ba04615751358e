// Test support for structured swaps: scenario files and their layout.
#ifndef kestrova_tests_cpp_structuredswap_structuredswapsupport_hpp
#define kestrova_tests_cpp_structuredswap_structuredswapsupport_hpp

// Scenarios of a few columns whose values are closed-form functions of (scenario, column,
// grid point) on a monthly grid, in memory or written to a result file, so that expected
// coupon amounts and discount factors can be computed by hand.

#include <ql/time/daycounters/actual365fixed.hpp>
#include <ql/time/daycounters/actualactual.hpp>
#include <qle/instruments/payoff/commons.hpp>
#include <qle/instruments/payoff/payoffmc.hpp>
#include <qle/resultfile/scenarioresultwriter.hpp>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace coupon_test {

    using QuantLib::ActualActual;
    using QuantLib::Array;
    using QuantLib::Date;
    using QuantLib::DatedTimeGrid;
    using QuantLib::Real;
    using QuantLib::ScenarioPath;
    using QuantLib::Size;
    using QuantLib::Time;

    inline Date ref() { return Date(15, QuantLib::January, 2025); }

    //! the column \p name as a payoff
    inline QuantLib::ext::shared_ptr<QuantLib::PayoffMC> idx(const std::string& name) {
        return QuantLib::ext::make_shared<QuantLib::IndexPayoffMC>(name);
    }

    //! 13 points, the 15th of each month from the reference date; times in days / 365 in 2025
    inline DatedTimeGrid monthlyGrid() {
        std::vector<Date> d;
        std::vector<Time> t;
        for (Size i = 0; i < 13; ++i) {
            d.push_back(ref() + QuantLib::Period(int(i), QuantLib::Months));
            t.push_back(ActualActual(ActualActual::ISDA).yearFraction(ref(), d.back()));
        }
        return DatedTimeGrid(t.begin(), t.end(), d);
    }

    typedef std::function<Real(Size s, Size k, Size i)> Values;

    //! column names in file order and the source of each (a discount factor names its rate)
    struct Layout {
        std::vector<std::string> names, sources;
        std::map<std::string, Size> locations() const {
            std::map<std::string, Size> m;
            for (Size k = 0; k < names.size(); ++k)
                m[names[k]] = k;
            return m;
        }
    };

    //! the standard layout: an equity, a rate index, a discount factor and its short rate
    inline Layout standardLayout() { return {{"EQ", "CD", "DF", "R"}, {"EQ", "EQ", "R", "EQ"}}; }
    enum { EQ = 0, CD = 1, DF = 2, R = 3 };

    inline Real standardValue(Size s, Size k, Size i) {
        switch (k) {
        case EQ:
            return 100.0 + 3.0 * s + 2.0 * i - (i % 3 == 0 ? 7.0 : 0.0);
        case CD:
            // crosses 2%-3% at a different point in each scenario
            return 0.01 + 0.005 * s + 0.003 * i;
        case DF:
            return (1.0 - 0.002 * s) * (1.0 - 0.0025 * i);
        default:
            return 0.02 + 0.002 * s + 0.001 * (i % 4);
        }
    }

    //! scenario \p s in memory, as the engine hands it to coupons
    inline ScenarioPath pathOf(Size s, Size columns, const Values& v, const DatedTimeGrid& g) {
        std::vector<QuantLib::ext::shared_ptr<Array>> data;
        for (Size k = 0; k < columns; ++k) {
            auto a = QuantLib::ext::make_shared<Array>(g.size());
            for (Size i = 0; i < g.size(); ++i)
                (*a)[i] = v(s, k, i);
            data.push_back(a);
        }
        return ScenarioPath(s, columns, data, g);
    }

    //! value of column \p k of scenario \p s on \p d, linear in days between grid dates
    inline Real between(const Values& v, Size s, Size k, const DatedTimeGrid& g, const Date& d) {
        const std::vector<Date>& dates = g.dates();
        Size j = 0;
        while (j + 1 < dates.size() && dates[j + 1] <= d)
            ++j;
        if (dates[j] == d)
            return v(s, k, j);
        Real w = Real(d - dates[j]) / Real(dates[j + 1] - dates[j]);
        return (1.0 - w) * v(s, k, j) + w * v(s, k, j + 1);
    }

    inline Real a365(const Date& a, const Date& b) {
        return QuantLib::Actual365Fixed().yearFraction(a, b);
    }

    //! writes \p S scenarios of \p layout on the monthly grid; the first column is a model
    inline std::string writeFile(const std::string& stem, const Layout& layout, Size S,
                                 const Values& v) {
        static int n = 0;
        std::string file =
            stem + "_" + std::to_string(::getpid()) + "_" + std::to_string(n++) + ".npz";
        std::vector<QuantLib::ScenarioColumnInfo> models = {{layout.names[0], "gbm", "", ""}},
                                                  calcs;
        for (Size k = 1; k < layout.names.size(); ++k)
            calcs.push_back({layout.names[k], "calc", "calc", layout.sources[k]});
        QuantLib::ScenarioRandomInfo rsg;
        rsg.type = "Sobol";
        rsg.subtype = "InvNormal";
        rsg.sampleNum = (long long)S;
        const DatedTimeGrid g = monthlyGrid();
        QuantLib::ScenarioResultWriter w(file, models, rsg, g, false, "h", calcs);
        w.write_template();
        w.write_data_start();
        const Size A = layout.names.size();
        std::vector<Real> col(g.size());
        for (Size s = 0; s < S; ++s)
            for (Size k = 0; k < A; ++k) {
                for (Size i = 0; i < g.size(); ++i)
                    col[i] = v(s, k, i);
                w.write_data(col);
            }
        w.end_write_data();
        w.write_singlepath_custom_data("average_data", std::vector<std::vector<Real>>(A, col));
        return file;
    }

} // namespace coupon_test

#endif
