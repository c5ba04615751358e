#ifndef kestrova_ratecalcs_i
#define kestrova_ratecalcs_i

// Rates, discount factors and bond prices read off an interest-rate model's paths.

%include "common.i"
%include "vectors.i"
%include "date.i"
%include "processvalue.i"
%include "conventions.i"

%{
#include <sg/calculations/ratecalcs.hpp>
%}

%shared_ptr(scenariogenerator::SpotRateCalc)
%shared_ptr(scenariogenerator::ForwardRateCalc)
%shared_ptr(scenariogenerator::DiscountFactorCalc)
%shared_ptr(scenariogenerator::DiscountBondCalc)
%shared_ptr(scenariogenerator::DiscountBondReturnCalc)
%shared_ptr(scenariogenerator::LiborCalc)
%shared_ptr(scenariogenerator::SwapRateCalc)

namespace scenariogenerator {

    %rename(core_SpotRateCalc) SpotRateCalc;
    class SpotRateCalc : public ProcessValue {
      public:
        SpotRateCalc(const std::string& name, const boost::shared_ptr<ProcessValue>& pv,
                     const QuantLib::Period& maturityTenor, QuantLib::Compounding compounding);
        SpotRateCalc(const std::string& name, const boost::shared_ptr<ProcessValue>& pv,
                     QuantLib::Real maturity_t, QuantLib::Compounding compounding);
    };

    %rename(core_ForwardRateCalc) ForwardRateCalc;
    class ForwardRateCalc : public ProcessValue {
      public:
        ForwardRateCalc(const std::string& name, const boost::shared_ptr<ProcessValue>& pv,
                        const QuantLib::Period& startTenor, const QuantLib::Period& maturityTenor,
                        QuantLib::Compounding compounding);
        ForwardRateCalc(const std::string& name, const boost::shared_ptr<ProcessValue>& pv,
                        QuantLib::Real start_t, QuantLib::Real maturity_t,
                        QuantLib::Compounding compounding);
    };

    %rename(core_DiscountFactorCalc) DiscountFactorCalc;
    class DiscountFactorCalc : public ProcessValue {
      public:
        DiscountFactorCalc(const std::string& name, const boost::shared_ptr<ProcessValue>& pv);
    };

    %rename(core_DiscountBondCalc) DiscountBondCalc;
    class DiscountBondCalc : public ProcessValue {
      public:
        DiscountBondCalc(const std::string& name, const boost::shared_ptr<ProcessValue>& pv,
                         const QuantLib::Period& maturityTenor);
        DiscountBondCalc(const std::string& name, const boost::shared_ptr<ProcessValue>& pv,
                         QuantLib::Real maturity_t);
    };

    %rename(core_DiscountBondReturnCalc) DiscountBondReturnCalc;
    class DiscountBondReturnCalc : public ProcessValue {
      public:
        DiscountBondReturnCalc(const std::string& name, const boost::shared_ptr<ProcessValue>& pv,
                               const QuantLib::Period& maturityTenor, bool isConstantMaturity);
        DiscountBondReturnCalc(const std::string& name, const boost::shared_ptr<ProcessValue>& pv,
                               QuantLib::Real maturity_t, bool isConstantMaturity);
    };

    %rename(core_LiborCalc) LiborCalc;
    class LiborCalc : public ProcessValue {
      public:
        LiborCalc(const std::string& name, const boost::shared_ptr<ProcessValue>& pv,
                  const boost::shared_ptr<QuantLib::IborIndex>& iborIndex,
                  QuantLib::Real fixing = QuantLib::Null<QuantLib::Real>());
    };

    %rename(core_SwapRateCalc) SwapRateCalc;
    class SwapRateCalc : public ProcessValue {
      public:
        SwapRateCalc(const std::string& name, const boost::shared_ptr<ProcessValue>& pv,
                     const boost::shared_ptr<QuantLib::SwapIndex>& swapIndex,
                     QuantLib::Real fixing = QuantLib::Null<QuantLib::Real>());
    };

}

#endif
