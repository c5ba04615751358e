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
        Calibrator(boost::shared_ptr<scenariogenerator::ProcessModel> model,
                   boost::shared_ptr<CalibrationMarketData> marketData,
                   std::vector<bool> fixParameters, bool calibrateNow);
        void calibrate();

        const boost::shared_ptr<scenariogenerator::ProcessModel>& model() const { return model_; }
        const boost::shared_ptr<CalibrationMarketData>& marketData() const { return marketData_; }

      private:
        boost::shared_ptr<scenariogenerator::ProcessModel> model_;
        boost::shared_ptr<CalibrationMarketData> marketData_;
        std::vector<bool> fixParameters_;
    };

} // namespace QuantLib

#endif
