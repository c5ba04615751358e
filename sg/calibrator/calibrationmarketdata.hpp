// Market data of a calibration: swaption volatility matrices.
#ifndef kestrova_sg_calibrator_calibrationmarketdata_hpp
#define kestrova_sg_calibrator_calibrationmarketdata_hpp

#include <ql/models/calibrationhelper.hpp>
#include <ql/termstructures/yieldtermstructure.hpp>
#include <ql/time/period.hpp>
#include <string>
#include <vector>

namespace QuantLib {

    //! Named calibration instruments on one curve.
    class CalibrationMarketData {
      public:
        CalibrationMarketData(
            std::string name, QuantLib::ext::shared_ptr<YieldTermStructure> curve,
            std::vector<QuantLib::ext::shared_ptr<BlackCalibrationHelper>> helpers =
                std::vector<QuantLib::ext::shared_ptr<BlackCalibrationHelper>>());
        virtual ~CalibrationMarketData() = default;

        const std::string& name() const { return name_; }
        const QuantLib::ext::shared_ptr<YieldTermStructure>& curve() const { return curve_; }
        const std::vector<QuantLib::ext::shared_ptr<BlackCalibrationHelper>>& helpers() const {
            return helpers_;
        }
        //! the helpers as the calibration takes them
        std::vector<QuantLib::ext::shared_ptr<CalibrationHelper>> calibrationHelpers() const;

      protected:
        std::string name_;
        QuantLib::ext::shared_ptr<YieldTermStructure> curve_;
        std::vector<QuantLib::ext::shared_ptr<BlackCalibrationHelper>> helpers_;
    };

    //! At-the-money swaptions on a KRW CD index, one per used cell of a volatility matrix.
    /*! Rows are option tenors, columns swap tenors; a cell whose use flag is false gives no
        helper. The swaps pay quarterly, Actual/365 (Fixed) on both legs. */
    class CalibrationSwaptionVolMatrix : public CalibrationMarketData {
      public:
        CalibrationSwaptionVolMatrix(const std::string& name,
                                     const QuantLib::ext::shared_ptr<YieldTermStructure>& curve,
                                     std::vector<Period> optionTenors,
                                     std::vector<Period> swapTenors,
                                     std::vector<std::vector<Real>> vols,
                                     std::vector<std::vector<bool>> use);

        BlackCalibrationHelper::CalibrationErrorType errorType() const { return errorType_; }
        const std::vector<Period>& optionTenors() const { return optionTenors_; }
        const std::vector<Period>& swapTenors() const { return swapTenors_; }
        const std::vector<std::vector<Real>>& vols() const { return vols_; }
        const std::vector<std::vector<bool>>& use() const { return use_; }

      private:
        /*! the shape of a matrix against the tenors; every row is checked, so that no later
            row can be read past its end */
        template <class Row>
        void checkInputs(const std::vector<Row>& matrix, const std::string& label) const;

        BlackCalibrationHelper::CalibrationErrorType errorType_;
        std::vector<Period> optionTenors_, swapTenors_;
        std::vector<std::vector<Real>> vols_;
        std::vector<std::vector<bool>> use_;
    };

} // namespace QuantLib

#endif
