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
    }

    Size CalculateManyParameter::results_rows() const { return values_.front().size(); }

    Size CalculateManyParameter::results_columns() const {
        return dimension_ == 2 && values_.size() > 1 ? values_[1].size() : 1;
    }

} // namespace QuantLib
