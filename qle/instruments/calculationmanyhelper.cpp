/*
 * Routes a batch request for one instrument to whatever can answer it, and reshapes the answer.
 * calculate_many tries a PortfolioInstrument first, then an engine with the PortfolioCalculateMany
 * interface, and throws otherwise. The two array helpers each run it once and copy out either the
 * first column or every row.
 */
#include <ql/errors.hpp>
#include <qle/instruments/calculationmanyhelper.hpp>
#include <qle/instruments/instrumentengine.hpp>
#include <qle/instruments/portfolioinstrument.hpp>

namespace QuantLibExt {

    using namespace QuantLib;

    Matrix
    CalculationManyHelper::calculate_many(const QuantLib::ext::shared_ptr<Instrument>& instrument,
                                          const CalculateManyParameter& request) {
        QL_REQUIRE(instrument, "instrument is null");
        // A portfolio answers the request itself, so its own pricing engine is never consulted.
        if (auto portfolio = QuantLib::ext::dynamic_pointer_cast<PortfolioInstrument>(instrument))
            return portfolio->calculate_many(request);
        auto engine = QuantLib::ext::dynamic_pointer_cast<PortfolioCalculateMany>(
            pricingEngineOf(*instrument));
        QL_REQUIRE(engine, "not support instrument");
        return engine->calculateMany(instrument, request);
    }

    std::vector<Real> CalculationManyHelper::calculate_many_arr(
        const QuantLib::ext::shared_ptr<Instrument>& instrument,
        const CalculateManyParameter& request) {
        const Matrix m = calculate_many(instrument, request);
        // Only column 0 is copied, and any further columns of the result are dropped.
        return std::vector<Real>(m.column_begin(0), m.column_end(0));
    }

    std::vector<std::vector<Real>> CalculationManyHelper::calculate_many_arr2d(
        const QuantLib::ext::shared_ptr<Instrument>& instrument,
        const CalculateManyParameter& request) {
        const Matrix m = calculate_many(instrument, request);
        std::vector<std::vector<Real>> rows;
        // Each matrix row becomes one inner vector, and the rows keep their matrix order.
        for (Size i = 0; i < m.rows(); ++i)
            rows.emplace_back(m.row_begin(i), m.row_end(i));
        return rows;
    }

} // namespace QuantLibExt
