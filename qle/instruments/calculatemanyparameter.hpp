// A what-if batch request (which inputs to shift, how, by which values, and which figure to
// compute at every point) and the interface of the engines that answer one.
#ifndef kestrova_qle_instruments_calculatemanyparameter_hpp
#define kestrova_qle_instruments_calculatemanyparameter_hpp

#include <ql/instrument.hpp>
#include <ql/math/matrix.hpp>
#include <ql/types.hpp>
#include <string>
#include <vector>

namespace QuantLib {

    //! One batch request of a calculate-many engine.
    /*! With dimension 1 the k-th value lists of all parameters are shifted together, one
        point per value; with dimension 2 the two parameters span a grid, one row per value
        of the first list and one column per value of the second. */
    class CalculateManyParameter {
      public:
        CalculateManyParameter(std::vector<std::string> parameterNames,
                               std::vector<std::string> operands,
                               std::vector<std::vector<Real>> values, std::string resultName,
                               Size dimension = 1);

        const std::vector<std::string>& parameterNames() const { return parameterNames_; }
        const std::vector<std::string>& operands() const { return operands_; }
        const std::vector<std::vector<Real>>& values() const { return values_; }
        const std::string& resultName() const { return resultName_; }
        Size dimension() const { return dimension_; }

        //! points of a one-dimensional request, rows of a grid
        Size results_rows() const;
        /*! the checks every engine makes before it computes: one value list per parameter,
            all as long, for a one-dimensional request; two parameters and two lists for a
            grid */
        void checkShape() const;
        //! 1 for a one-dimensional request, the second list's length for a grid
        Size results_columns() const;

      private:
        std::vector<std::string> parameterNames_;
        std::vector<std::string> operands_;
        std::vector<std::vector<Real>> values_;
        std::string resultName_;
        Size dimension_;
    };

    //! An engine that answers a batch request for the instrument it prices.
    class PortfolioCalculateMany {
      public:
        virtual ~PortfolioCalculateMany() = default;
        //! one row per point (per value of the first list on a grid), one column per column
        virtual Matrix calculateMany(const ext::shared_ptr<Instrument>& instrument,
                                     const CalculateManyParameter& request) = 0;
    };

} // namespace QuantLib

#endif
