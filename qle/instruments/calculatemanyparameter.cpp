/*
 * Validates and sizes a batch what-if request. The constructor checks the shape-independent parts:
 * non-empty lists, one operand per name, a result name, dimension 1 or 2, and known operators.
 * checkShape matches the value lists to the dimension, and the two size methods give the result
 * matrix's size.
 */
#include <ql/errors.hpp>
#include <qle/instruments/calculatemanyparameter.hpp>
#include <utility>

namespace QuantLib {

    CalculateManyParameter::CalculateManyParameter(std::vector<std::string> parameterNames,
                                                   std::vector<std::string> operands,
                                                   std::vector<std::vector<Real>> values,
                                                   std::string resultName, Size dimension)
        : parameterNames_(std::move(parameterNames)), operands_(std::move(operands)),
          values_(std::move(values)), resultName_(std::move(resultName)), dimension_(dimension) {
        QL_REQUIRE(!parameterNames_.empty(), "parameterNames is empty");
        QL_REQUIRE(!operands_.empty(), "operands is empty");
        QL_REQUIRE(!values_.empty(), "values is empty");
        QL_REQUIRE(parameterNames_.size() == operands_.size(),
                   "parameterNames size(" << parameterNames_.size()
                                          << ") must be equal to operands size(" << operands_.size()
                                          << ")");
        QL_REQUIRE(!resultName_.empty(), "resultName is empty");
        QL_REQUIRE(dimension_ == 1 || dimension_ == 2, "dimension is only 1 or 2");
        // an operator read as "=" would price every point at the bare value
        for (const auto& op : operands_)
            requireOperand(op);
    }

    void CalculateManyParameter::requireOperand(const std::string& op) {
        QL_REQUIRE(op == "+" || op == "-" || op == "*" || op == "/" || op == "=",
                   "unknown operand : " << op << "\n"
                                        << " available - +, -, *, /, =");
    }

    void CalculateManyParameter::checkShape() const {
        const std::vector<std::string>& names = parameterNames_;
        // A one-dimensional request needs one value list per parameter, all of one length. For
        // example, names {a,b} with lists of 3 and 3 values give 3 points, while lists of 3 and 4
        // fail, naming b.
        if (dimension_ == 1) {
            const Size n = values_.front().size();
            QL_REQUIRE(values_.size() == names.size(),
                       "values size(" << values_.size() << ") must be equal to parameterNames size("
                                      << names.size() << ")");
            for (Size k = 1; k < values_.size(); ++k)
                QL_REQUIRE(values_[k].size() == n,
                           "values of " << names[k] << " have " << values_[k].size()
                                        << " points, those of " << names[0] << " " << n);
            return;
        }
        // A grid needs exactly two names and two lists; their lengths may differ, since rows come
        // from the first list and columns from the second.
        QL_REQUIRE(names.size() == 2, "parameter names size must be 2");
        QL_REQUIRE(values_.size() == 2, "column size must be 2");
    }

    // Reads the first list, which the constructor guarantees exists; for a grid of lists of 4 and
    // 5 values this gives 4 rows.
    Size CalculateManyParameter::results_rows() const { return values_.front().size(); }

    Size CalculateManyParameter::results_columns() const {
        // The size test stops a grid request that has not passed checkShape from reading past its
        // lists; such a request gets one column.
        return dimension_ == 2 && values_.size() > 1 ? values_[1].size() : 1;
    }

} // namespace QuantLib
