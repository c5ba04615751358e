// The calibration driver: an optimiser over helpers with weights and fixed parameters.
#ifndef kestrova_sg_calibrator_calibrator_hpp
#define kestrova_sg_calibrator_calibrator_hpp

#include <sg/calibrator/calibrationmarketdata.hpp>
#include <sg/process/model/processmodel.hpp>
#include <vector>

namespace QuantLib {

    //! Fits a one-factor affine interest-rate model to swaption market data.
    /*! Jamshidian's engine on the model's own curve, Levenberg-Marquardt within 50
        iterations, positive parameters and equal weights. */
    class Calibrator {
      public:
        Calibrator(QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel> model,
                   QuantLib::ext::shared_ptr<CalibrationMarketData> marketData,
                   std::vector<bool> fixParameters, bool calibrateNow);
        void calibrate();

        const QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel>& model() const {
            return model_;
        }
        const QuantLib::ext::shared_ptr<CalibrationMarketData>& marketData() const {
            return marketData_;
        }

      private:
        QuantLib::ext::shared_ptr<scenariogenerator::ProcessModel> model_;
        QuantLib::ext::shared_ptr<CalibrationMarketData> marketData_;
        std::vector<bool> fixParameters_;
    };

} // namespace QuantLib

#endif
