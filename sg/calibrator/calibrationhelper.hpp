// Calibration helpers of the short-rate models, with their pricing engines.
#ifndef kestrova_sg_calibrator_calibrationhelper_hpp
#define kestrova_sg_calibrator_calibrationhelper_hpp

#include <ql/time/period.hpp>
#include <sg/process/model/processmodel.hpp>
#include <string>
#include <vector>

namespace QuantLibExt {

    //! Swaption calibration and pricing on the system's interest-rate models.
    class CalibrationHelper {
      public:
        /*! fits a one-factor affine model to an ATM swaption matrix on its own curve (see
            CalibrationSwaptionVolMatrix and Calibrator) */
        static void
        calibrate_swaption(const QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>& model,
                           const std::vector<QuantLib::Period>& optionTenors,
                           const std::vector<QuantLib::Period>& swapTenors,
                           const std::vector<std::vector<QuantLib::Real>>& vols,
                           const std::vector<std::vector<bool>>& use,
                           const std::vector<bool>& fixParameters, const std::string& name);

        /*! The model's price of a European swaption exercised \p expiry after the curve's
            reference date (KRX calendar) into a KRW CD swap of length \p tenor starting one
            business day later. A null \p strike prices the at-the-money receiver swaption;
            otherwise the side is the one at or out of the money. \p familyName is not read. */
        static QuantLib::Real
        model_swaption(const QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>& model,
                       const QuantLib::Period& expiry, const QuantLib::Period& tenor,
                       QuantLib::Real strike, const std::string& familyName);
    };

} // namespace QuantLibExt

#endif
