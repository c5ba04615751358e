// Dispatch of a batch request to whatever can answer it for an instrument.
#ifndef kestrova_qle_instruments_calculationmanyhelper_hpp
#define kestrova_qle_instruments_calculationmanyhelper_hpp

#include <ql/instrument.hpp>
#include <ql/math/matrix.hpp>
#include <qle/instruments/calculatemanyparameter.hpp>
#include <vector>

namespace QuantLibExt {

    class CalculationManyHelper {
      public:
        /*! the batch of the instrument's engine when it has the batch interface, of the
            portfolio when the instrument is one; else "not support instrument" */
        static QuantLib::Matrix
        calculate_many(const QuantLib::ext::shared_ptr<QuantLib::Instrument>& instrument,
                       const QuantLib::CalculateManyParameter& request);
        //! the first column
        static std::vector<QuantLib::Real>
        calculate_many_arr(const QuantLib::ext::shared_ptr<QuantLib::Instrument>& instrument,
                           const QuantLib::CalculateManyParameter& request);
        //! every row
        static std::vector<std::vector<QuantLib::Real>>
        calculate_many_arr2d(const QuantLib::ext::shared_ptr<QuantLib::Instrument>& instrument,
                             const QuantLib::CalculateManyParameter& request);
    };

} // namespace QuantLibExt

#endif
