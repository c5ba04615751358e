#ifndef kestrova_instruments_i
#define kestrova_instruments_i

%include "common.i"
%include "vectors.i"

%{
#include <ql/instrument.hpp>
#include <ql/pricingengine.hpp>
#include <ql/utilities/null_deleter.hpp>
#include <qle/instruments/calculationmanyhelper.hpp>
#include <qle/instruments/resultshelper.hpp>
#include <qle/instruments/portfolioinstrument.hpp>

namespace {
    // The helpers take shared handles; the wrapped object outlives the call.
    QuantLib::ext::shared_ptr<QuantLib::Instrument> borrowed(QuantLib::Instrument* i) {
        return QuantLib::ext::shared_ptr<QuantLib::Instrument>(i, QuantLib::null_deleter());
    }
}
%}

%shared_ptr(QuantLib::PricingEngine)
%shared_ptr(QuantLib::PortfolioInstrument)

%feature("docstring") QuantLib::PricingEngine "QuantLib's pricing engine: what an instrument is valued with.";

%feature("docstring") QuantLib::Instrument "QuantLib's instrument: something with a value, priced by its pricing engine.";
%feature("docstring") QuantLib::Instrument::NPV "NPV() -> float: the value, in the instrument's currency units.";
%feature("docstring") QuantLib::Instrument::errorEstimate "errorEstimate() -> float: the engine's error estimate of the NPV, where it gives one.";
%feature("docstring") QuantLib::Instrument::isExpired "isExpired() -> bool: True when the instrument has no cash flow left.";
%feature("docstring") QuantLib::Instrument::setPricingEngine "setPricingEngine(engine): values the instrument with engine from now on.";
%feature("docstring") QuantLib::Instrument::recalculate "recalculate(): values the instrument again now.";
%feature("docstring") QuantLib::Instrument::freeze "freeze(): keeps the current results until unfreeze().";
%feature("docstring") QuantLib::Instrument::unfreeze "unfreeze(): follows its inputs again.";
%feature("docstring") QuantLib::Instrument::calculateMany "
calculateMany(parameterName, operand, values, resultName) -> tuple of float
calculateMany(parameterNames, operands, valuesList, resultName) -> tuple of float

Recomputes one figure of the instrument at many shifted inputs in one call. parameterName
selects the input (for options: \"spot\", \"rf\", \"div\", \"vol\", \"strike\",
\"maturitytime\" in years, \"maturitydate\" and \"evaldate\" as date serial numbers; any case);
operand is \"+\", \"-\", \"*\", \"/\" or \"=\" (replace); point i applies values[i] to the base
input. The second form shifts several inputs together, one list of equal length per name.
resultName is the figure: \"npv\", \"delta\", \"gamma\", \"vega\" (per unit of volatility),
\"rho\", \"divrho\" (per percentage point), \"theta\" (per day) or \"payoff\" (at the spot).
Returns one value per point. Fails with \"not support instrument\" when the instrument's
engine has no batch.

    opt.calculateMany(\"spot\", \"*\", [0.9, 1.0, 1.1], \"delta\")
";
%feature("docstring") QuantLib::Instrument::calculateMany2D "
calculateMany2D(parameterName1, operand1, values1, parameterName2, operand2, values2,
                resultName) -> tuple of tuples of float

The figure on a grid of two shifted inputs: one row per value of values1, one column per
value of values2 (names, operands and figures as in calculateMany).
";
%feature("docstring") QuantLib::Instrument::results "
results(resultType) -> tuple of float

For a Portfolio: the named figure of each of its instruments, in order. Options: \"npv\",
\"delta\", \"gamma\", \"vega\", \"theta\" (per day), \"rho\" or \"divrho\" (QuantLib's units);
structured swaps: \"npv\" or any number among their additionalResults() (\"option\",
\"payleg_npv\", \"recleg_npv\", \"accrual\", ...); other components fail with \"not support
results : \" and the name. Anything but a Portfolio fails with \"portfolio type is required\".
";

%feature("docstring") QuantLib::PortfolioInstrument "
Portfolio(multiples, instruments)

Instruments held in the given multiples: one per instrument, or one that weights them all
(any other count fails). NPV() and batches
(calculateMany) are the weighted sums of the instruments'.
";
%feature("docstring") QuantLib::PortfolioInstrument::multiples "multiples() -> tuple of float: the multiple of each instrument.";
%feature("docstring") QuantLib::PortfolioInstrument::instruments "instruments() -> InstrumentVector: the instruments, in order.";
%feature("docstring") QuantLib::PortfolioInstrument::get_results "get_results(name) -> tuple of one float: the weighted sum of the instruments' named figures.";

// Pricing can run for long (batches, Monte Carlo, finite differences, a portfolio of them).
%kestrova_long(QuantLib::Instrument::NPV);
%kestrova_long(QuantLib::Instrument::errorEstimate);
%kestrova_long(QuantLib::Instrument::recalculate);
%kestrova_long(QuantLib::Instrument::calculateMany);
%kestrova_long(QuantLib::Instrument::calculateMany2D);
%kestrova_long(QuantLib::Instrument::results);
%kestrova_long(QuantLib::PortfolioInstrument::get_results);

namespace QuantLib {

    class PricingEngine {
      private:
        PricingEngine();
    };

    class Instrument {
      private:
        Instrument();
      public:
        Real NPV() const;
        Real errorEstimate() const;
        bool isExpired() const;
        void setPricingEngine(const QuantLib::ext::shared_ptr<PricingEngine>& engine);
        void recalculate();
        void freeze();
        void unfreeze();
        %extend {
            std::vector<Real> calculateMany(const std::string& parameterName,
                                            const std::string& operand,
                                            const std::vector<Real>& values,
                                            const std::string& resultName) {
                return QuantLibExt::CalculationManyHelper::calculate_many_arr(
                    borrowed(self), QuantLib::CalculateManyParameter(
                                        {parameterName}, {operand}, {values}, resultName, 1));
            }
            std::vector<Real> calculateMany(const std::vector<std::string>& parameterNames,
                                            const std::vector<std::string>& operands,
                                            const std::vector<std::vector<Real> >& valuesList,
                                            const std::string& resultName) {
                return QuantLibExt::CalculationManyHelper::calculate_many_arr(
                    borrowed(self), QuantLib::CalculateManyParameter(
                                        parameterNames, operands, valuesList, resultName, 1));
            }
            std::vector<std::vector<Real> > calculateMany2D(
                const std::string& parameterName1, const std::string& operand1,
                const std::vector<Real>& values1, const std::string& parameterName2,
                const std::string& operand2, const std::vector<Real>& values2,
                const std::string& resultName) {
                return QuantLibExt::CalculationManyHelper::calculate_many_arr2d(
                    borrowed(self),
                    QuantLib::CalculateManyParameter({parameterName1, parameterName2},
                                                     {operand1, operand2}, {values1, values2},
                                                     resultName, 2));
            }
            std::vector<Real> results(const std::string& resultType) {
                return QuantLibExt::ResultsHelper::results(borrowed(self), resultType);
            }
        }
    };

    %rename(Portfolio) PortfolioInstrument;
    class PortfolioInstrument : public Instrument {
      public:
        PortfolioInstrument(const std::vector<Real>& multiples,
                            const std::vector<QuantLib::ext::shared_ptr<Instrument> >& instruments);
        const std::vector<Real>& multiples() const;
        const std::vector<QuantLib::ext::shared_ptr<Instrument> >& instruments() const;
        std::vector<Real> get_results(const std::string& name) const;
    };

}

#endif
