/*
 * Values a weighted basket of instruments as a single instrument. The constructor turns the
 * multiples into exactly one per instrument and registers with each instrument, so a change in any
 * of them invalidates the portfolio's cached NPV. NPV, batch matrices and named results are each
 * the sum, in instrument order, of a multiple times the matching figure of its instrument.
 */
#include <ql/errors.hpp>
#include <qle/instruments/calculationmanyhelper.hpp>
#include <qle/instruments/portfolioinstrument.hpp>
#include <qle/instruments/resultshelper.hpp>
#include <utility>

namespace QuantLib {

    PortfolioInstrument::PortfolioInstrument(std::vector<Real> multiples,
                                             std::vector<ext::shared_ptr<Instrument>> instruments)
        : multiples_(std::move(multiples)), instruments_(std::move(instruments)) {
        QL_REQUIRE(!multiples_.empty(), "multiples is empty");
        QL_REQUIRE(!instruments_.empty(), "instruments is empty");
        const Size n = instruments_.size();
        // A single multiple is copied to every instrument: {2.0} with three instruments becomes
        // {2.0, 2.0, 2.0}.
        if (multiples_.size() == 1)
            multiples_.assign(n, multiples_.front());
        QL_REQUIRE(multiples_.size() >= n, "not enough multiples (instruments - "
                                               << n << ", multiples - " << multiples_.size()
                                               << ")");
        // Surplus multiples are dropped, so multiples_ always ends with one entry per instrument:
        // {1, 2, 3, 4} with three instruments keeps {1, 2, 3}.
        multiples_.resize(n);
        for (Size i = 0; i < n; ++i) {
            QL_REQUIRE(instruments_[i], "instrument " << i << " is null");
            registerWith(instruments_[i]);
        }
    }

    // One instrument that has not expired keeps the whole portfolio alive.
    bool PortfolioInstrument::isExpired() const {
        for (const auto& i : instruments_)
            if (!i->isExpired())
                return false;
        return true;
    }

    void PortfolioInstrument::performCalculations() const {
        // NPV_ still holds the previous calculation, so it is reset before summing; each NPV()
        // call runs that instrument's own calculation if it is stale.
        NPV_ = 0.0;
        for (Size i = 0; i < instruments_.size(); ++i)
            NPV_ += multiples_[i] * instruments_[i]->NPV();
    }

    Matrix PortfolioInstrument::calculate_many(const CalculateManyParameter& request) const {
        // The sum starts as a zero matrix shaped by the request, and each instrument's matrix is
        // added to it, so every instrument must return that same shape.
        Matrix sum(request.results_rows(), request.results_columns(), 0.0);
        for (Size i = 0; i < instruments_.size(); ++i)
            sum += multiples_[i] *
                   QuantLibExt::CalculationManyHelper::calculate_many(instruments_[i], request);
        return sum;
    }

    std::vector<Real> PortfolioInstrument::get_results(const std::string& name) const {
        Real sum = 0.0;
        for (Size i = 0; i < instruments_.size(); ++i)
            sum += multiples_[i] * QuantLibExt::ResultsHelper::result(instruments_[i], name);
        // The result is a one-element vector; ResultsHelper::result takes its front, so portfolios
        // nested in portfolios are resolved through this same path.
        return {sum};
    }

} // namespace QuantLib
