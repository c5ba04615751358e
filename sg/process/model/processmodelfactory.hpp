// Building models from plain inputs.
#ifndef kestrova_sg_process_model_processmodelfactory_hpp
#define kestrova_sg_process_model_processmodelfactory_hpp

#include <ql/models/parameter.hpp>
#include <ql/shared_ptr.hpp>
#include <ql/termstructures/volatility/equityfx/blackvoltermstructure.hpp>
#include <ql/termstructures/yieldtermstructure.hpp>
#include <string>

namespace scenariogenerator {

    class ProcessModel;

    //! Builds the process models from plain inputs.
    /*! Curves are given risk-free first, dividend (or foreign) second; a null curve or
        surface fails here, naming the model. */
    class ProcessModelFactory {
      public:
        //! "GBM" on the given curves and Black surface
        static QuantLib::ext::shared_ptr<ProcessModel>
        gbm(const std::string& name, QuantLib::Real x0,
            const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& rfCurve,
            const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& divCurve,
            const QuantLib::ext::shared_ptr<QuantLib::BlackVolTermStructure>& volTs);

        /*! "GBMCONST": flat annually compounded Actual/365 (Fixed) curves at \p rf and
            \p div and a constant volatility, all from the evaluation date */
        static QuantLib::ext::shared_ptr<ProcessModel>
        gbm_const(const std::string& name, QuantLib::Real x0, QuantLib::Real rf, QuantLib::Real div,
                  QuantLib::Real vol);

        //! "Heston" with the price quote x0
        static QuantLib::ext::shared_ptr<ProcessModel>
        heston(const std::string& name, QuantLib::Real x0,
               const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& rfCurve,
               const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& divCurve,
               QuantLib::Real v0, QuantLib::Real volRevertingSpeed, QuantLib::Real longTermVol,
               QuantLib::Real volOfVol, QuantLib::Real rho);

        //! "GK": exchange rate with the foreign curve in the dividend role
        static QuantLib::ext::shared_ptr<ProcessModel>
        garmanKohlagen(const std::string& name, QuantLib::Real x0,
                       const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& foreignCurve,
                       const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& domesticCurve,
                       const QuantLib::ext::shared_ptr<QuantLib::BlackVolTermStructure>& volTs);

        //! "HullWhite1F" fitted to the curve (interest-rate models, processmodelfactory_ir.cpp)
        static QuantLib::ext::shared_ptr<ProcessModel>
        hw1f(const std::string& name,
             const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& fittingCurve,
             const QuantLib::Parameter& alphaPara, const QuantLib::Parameter& sigmaPara);

        //! "BK1F" fitted to the curve on each simulation grid
        static QuantLib::ext::shared_ptr<ProcessModel>
        bk1f(const std::string& name,
             const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& fittingCurve,
             const QuantLib::Parameter& alphaPara, const QuantLib::Parameter& sigmaPara);

        //! "CIR1F" with constant parameters
        static QuantLib::ext::shared_ptr<ProcessModel>
        cir1f(const std::string& name, QuantLib::Real r0, QuantLib::Real meanRevertingSpeed,
              QuantLib::Real longTermRate, QuantLib::Real sigma);

        //! "Vasicek1F" with constant parameters
        static QuantLib::ext::shared_ptr<ProcessModel>
        vasicek1f(const std::string& name, QuantLib::Real r0, QuantLib::Real alpha,
                  QuantLib::Real longterm, QuantLib::Real sigma);

        //! "G2EXT" fitted to the curve; alpha1, sigma1 drive x and alpha2, sigma2 drive y
        static QuantLib::ext::shared_ptr<ProcessModel>
        g2ext(const std::string& name,
              const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& fittingCurve,
              QuantLib::Real alpha1, QuantLib::Real sigma1, QuantLib::Real alpha2,
              QuantLib::Real sigma2, QuantLib::Real correlation);
    };

} // namespace scenariogenerator

#endif
