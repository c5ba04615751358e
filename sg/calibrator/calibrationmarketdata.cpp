/*
 * The base class holds a name, a curve and Black calibration helpers. calibrationHelpers gives
 * those helpers in the form the model calibration takes. CalibrationSwaptionVolMatrix first checks
 * that the volatility and use matrices have one row per option tenor and one column per swap
 * tenor. It then appends one swaption helper for each cell flagged in use, all on a 3M KRW CD
 * index that forwards off the same curve. Helpers come out in row-major order: option tenor first,
 * then swap tenor.
 */
#include <ql/quotes/simplequote.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <qle/indexes/ibor/krwcd.hpp>
#include <qle/models/swaptionhelperext.hpp>
#include <sg/calibrator/calibrationmarketdata.hpp>
#include <utility>

namespace QuantLib {

    CalibrationMarketData::CalibrationMarketData(
        std::string name, QuantLib::ext::shared_ptr<YieldTermStructure> curve,
        std::vector<QuantLib::ext::shared_ptr<BlackCalibrationHelper>> helpers)
        : name_(std::move(name)), curve_(std::move(curve)), helpers_(std::move(helpers)) {}

    std::vector<QuantLib::ext::shared_ptr<CalibrationHelper>>
    CalibrationMarketData::calibrationHelpers() const {
        // Builds a new vector of upcast pointers on each call. The helper objects themselves are
        // shared, not duplicated.
        return std::vector<QuantLib::ext::shared_ptr<CalibrationHelper>>(helpers_.begin(),
                                                                         helpers_.end());
    }

    CalibrationSwaptionVolMatrix::CalibrationSwaptionVolMatrix(
        const std::string& name, const QuantLib::ext::shared_ptr<YieldTermStructure>& curve,
        std::vector<Period> optionTenors, std::vector<Period> swapTenors,
        std::vector<std::vector<Real>> vols, std::vector<std::vector<bool>> use)
        : CalibrationMarketData(name, curve),
          errorType_(BlackCalibrationHelper::RelativePriceError),
          optionTenors_(std::move(optionTenors)), swapTenors_(std::move(swapTenors)),
          vols_(std::move(vols)), use_(std::move(use)) {
        // The emptiness checks come before checkInputs. This guarantees that a matrix whose row
        // count equals the option tenor count is non-empty, so checkInputs can read its front row.
        QL_REQUIRE(!optionTenors_.empty(), "option tenor is empty");
        QL_REQUIRE(!swapTenors_.empty(), "swap tenor is empty");
        QL_REQUIRE(!vols_.empty(), "vol data is empty");
        checkInputs(vols_, "vol data");
        checkInputs(use_, "vol using");

        Handle<YieldTermStructure> curveHandle(curve_);
        // Cloning onto curveHandle makes the index forward off the calibration curve.
        QuantLib::ext::shared_ptr<IborIndex> index = KrwCD(3 * Months).clone(curveHandle);
        for (Size i = 0; i < optionTenors_.size(); ++i)
            for (Size j = 0; j < swapTenors_.size(); ++j) {
                // The helper count equals the number of true flags. A 2x3 matrix with four true
                // cells gives four helpers.
                if (!use_[i][j])
                    continue;
                // Null strike, nominal 1, shifted lognormal with zero shift, and a 3M fixed-leg
                // frequency. Each helper's volatility is a fixed SimpleQuote taken from its cell.
                helpers_.push_back(QuantLib::ext::make_shared<SwaptionHelperExt>(
                    optionTenors_[i], swapTenors_[j],
                    Handle<Quote>(QuantLib::ext::make_shared<SimpleQuote>(vols_[i][j])), index,
                    3 * Months, Actual365Fixed(), Actual365Fixed(), curveHandle, errorType_,
                    Null<Real>(), 1.0, ShiftedLognormal, 0.0));
            }
    }

    template <class Row>
    void CalibrationSwaptionVolMatrix::checkInputs(const std::vector<Row>& matrix,
                                                   const std::string& label) const {
        Size rows = matrix.size();
        QL_REQUIRE(rows == optionTenors_.size(), "mismatch between number of option dates ("
                                                     << optionTenors_.size()
                                                     << ") and number of rows (" << rows << ") in "
                                                     << label);
        // Reading front() here is valid because the row count already matched the non-empty option
        // tenor list.
        Size columns = matrix.front().size();
        QL_REQUIRE(columns == swapTenors_.size(), "mismatch between number of swap tenors ("
                                                      << swapTenors_.size()
                                                      << ") and number of columns (" << columns
                                                      << ") in " << label);
        // Starts at 1 because row 0's width was checked as the column count just above.
        for (Size i = 1; i < rows; ++i)
            QL_REQUIRE(matrix[i].size() == swapTenors_.size(),
                       "row " << i << " of " << label << " has " << matrix[i].size()
                              << " values; the number of swap tenors is " << swapTenors_.size());
    }

} // namespace QuantLib
