#ifndef kestrova_calculations2_i
#define kestrova_calculations2_i

// Wrapper, function, formula, return, curve-value, bond-position and constant calculations.

%include "common.i"
%include "vectors.i"
%include "date.i"
%include "processvalue.i"
%include "yieldcurves.i"

%{
#include <sg/calculations/bondpositioncalc.hpp>
#include <sg/calculations/constantcalc.hpp>
#include <sg/calculations/pathwrappercalcs.hpp>
#include <sg/calculations/returnwrappercalc.hpp>
#include <sg/calculations/termstructurecalc.hpp>
#include <sg/calculations/wrappers/binaryfunctionwrapper.hpp>
#include <sg/calculations/wrappers/mathexprfunctionwrapper.hpp>
#include <sg/calculations/wrappers/multaryfunctionwrapper.hpp>
#include <sg/calculations/wrappers/unaryfunctionwrapper.hpp>
#include <qle/utilities/dataparsers.hpp>

namespace scenariogenerator {

    // The Python calculation classes: each is the calculation of the same name without the
    // prefix, built directly.

    class core_LinearOperWrapperCalc : public LinearOperWrapperCalc {
      public:
        using LinearOperWrapperCalc::LinearOperWrapperCalc;
    };
    class core_ShiftWrapperCalc : public ShiftWrapperCalc {
      public:
        using ShiftWrapperCalc::ShiftWrapperCalc;
    };
    class core_OverwriteWrapperCalc : public OverwriteWrapperCalc {
      public:
        using OverwriteWrapperCalc::OverwriteWrapperCalc;
    };
    class core_FundWrapperCalc : public FundWrapperCalc {
      public:
        using FundWrapperCalc::FundWrapperCalc;
    };
    class core_UnaryFunctionWrapperCalc : public UnaryFunctionWrapperCalc {
      public:
        using UnaryFunctionWrapperCalc::UnaryFunctionWrapperCalc;
    };
    class core_BinaryFunctionWrapperCalc : public BinaryFunctionWrapperCalc {
      public:
        using BinaryFunctionWrapperCalc::BinaryFunctionWrapperCalc;
    };
    class core_MultaryFunctionWrapperCalc : public MultaryFunctionWrapperCalc {
      public:
        using MultaryFunctionWrapperCalc::MultaryFunctionWrapperCalc;
    };
    class core_MathExprFunctionWrapperCalc : public MathExprFunctionWrapperCalc {
      public:
        using MathExprFunctionWrapperCalc::MathExprFunctionWrapperCalc;
    };
    class core_ReturnWrapperCalc : public ReturnWrapperCalc {
      public:
        using ReturnWrapperCalc::ReturnWrapperCalc;
    };
    class core_YieldCurveValueCalc : public YieldCurveValueCalc {
      public:
        using YieldCurveValueCalc::YieldCurveValueCalc;
    };
    class core_FixedRateCMBondPositionCalc : public FixedRateCMBondPositionCalc {
      public:
        using FixedRateCMBondPositionCalc::FixedRateCMBondPositionCalc;
        core_FixedRateCMBondPositionCalc(
            const std::string& name, const boost::shared_ptr<ProcessValue>& pv,
            QuantLib::Real notional, QuantLib::Real fixedRate, const std::string& couponTenor,
            const std::string& maturity,
            const boost::shared_ptr<QuantLib::YieldTermStructure>& discountCurve)
        : FixedRateCMBondPositionCalc(name, pv, notional, fixedRate,
                                      QuantLibExt::PeriodParser::parse(couponTenor),
                                      QuantLibExt::PeriodParser::parse(maturity), discountCurve) {}
    };
    class core_ConstantValueCalc : public ConstantValueCalc {
      public:
        using ConstantValueCalc::ConstantValueCalc;
    };
    class core_ConstantArrayCalc : public ConstantArrayCalc {
      public:
        using ConstantArrayCalc::ConstantArrayCalc;
    };

}
%}

%shared_ptr(scenariogenerator::core_LinearOperWrapperCalc)
%shared_ptr(scenariogenerator::core_ShiftWrapperCalc)
%shared_ptr(scenariogenerator::core_OverwriteWrapperCalc)
%shared_ptr(scenariogenerator::core_FundWrapperCalc)
%shared_ptr(scenariogenerator::core_UnaryFunctionWrapperCalc)
%shared_ptr(scenariogenerator::core_BinaryFunctionWrapperCalc)
%shared_ptr(scenariogenerator::core_MultaryFunctionWrapperCalc)
%shared_ptr(scenariogenerator::core_MathExprFunctionWrapperCalc)
%shared_ptr(scenariogenerator::core_ReturnWrapperCalc)
%shared_ptr(scenariogenerator::core_YieldCurveValueCalc)
%shared_ptr(scenariogenerator::core_FixedRateCMBondPositionCalc)
%shared_ptr(scenariogenerator::core_ConstantValueCalc)
%shared_ptr(scenariogenerator::core_ConstantArrayCalc)

namespace scenariogenerator {

    class core_LinearOperWrapperCalc : public ProcessValue {
      public:
        core_LinearOperWrapperCalc(const std::string& name,
                                   const boost::shared_ptr<ProcessValue>& pv,
                                   QuantLib::Real multiple,
                                   QuantLib::Real spread);
    };

    class core_ShiftWrapperCalc : public ProcessValue {
      public:
        // without a fill value, the points with no source value take the nearest one written
        %extend {
            core_ShiftWrapperCalc(const std::string& name,
                                  const boost::shared_ptr<ProcessValue>& pv, int shift) {
                return new scenariogenerator::core_ShiftWrapperCalc(name, pv, shift);
            }
        }
        core_ShiftWrapperCalc(const std::string& name, const boost::shared_ptr<ProcessValue>& pv,
                              int shift, QuantLib::Real fill_value);
    };

    class core_OverwriteWrapperCalc : public ProcessValue {
      public:
        core_OverwriteWrapperCalc(const std::string& name,
                                  const boost::shared_ptr<ProcessValue>& pv, int start_pos,
                                  const std::vector<double>& arr);
    };

    class core_FundWrapperCalc : public ProcessValue {
      public:
        core_FundWrapperCalc(const std::string& name, const std::vector<double>& weights,
                             const std::vector<boost::shared_ptr<ProcessValue> >& pv_arr);
    };

    class core_UnaryFunctionWrapperCalc : public ProcessValue {
      public:
        core_UnaryFunctionWrapperCalc(const std::string& name,
                                      const boost::shared_ptr<ProcessValue>& pv,
                                      const std::string& func_type);
    };

    class core_BinaryFunctionWrapperCalc : public ProcessValue {
      public:
        core_BinaryFunctionWrapperCalc(const std::string& name,
                                       const boost::shared_ptr<ProcessValue>& pv1,
                                       const boost::shared_ptr<ProcessValue>& pv2,
                                       const std::string& func_type);
    };

    class core_MultaryFunctionWrapperCalc : public ProcessValue {
      public:
        core_MultaryFunctionWrapperCalc(
            const std::string& name, const std::vector<boost::shared_ptr<ProcessValue> >& pv_arr,
            const std::string& func_type);
    };

    class core_MathExprFunctionWrapperCalc : public ProcessValue {
      public:
        core_MathExprFunctionWrapperCalc(
            const std::string& name, const std::vector<boost::shared_ptr<ProcessValue> >& pv_arr,
            const std::string& expr);
        %extend {
            std::string expression() const { return self->expression(); }
        }
    };

    class core_ReturnWrapperCalc : public ProcessValue {
      public:
        core_ReturnWrapperCalc(const std::string& name, const boost::shared_ptr<ProcessValue>& pv,
                               const std::string& return_type);
    };

    class core_YieldCurveValueCalc : public ProcessValue {
      public:
        core_YieldCurveValueCalc(const std::string& name,
                                 const boost::shared_ptr<QuantLib::YieldTermStructure>& ts,
                                 const std::string& output_type,
                                 QuantLib::Compounding compounding);
    };

    class core_FixedRateCMBondPositionCalc : public ProcessValue {
      public:
        core_FixedRateCMBondPositionCalc(
            const std::string& name, const boost::shared_ptr<ProcessValue>& pv,
            QuantLib::Real notional,
            QuantLib::Real fixedRate, const QuantLib::Period& couponTenor,
            const QuantLib::Period& maturity,
            const boost::shared_ptr<QuantLib::YieldTermStructure>& discountCurve);
        // the tenors as text ("3M", "5Y")
        core_FixedRateCMBondPositionCalc(
            const std::string& name, const boost::shared_ptr<ProcessValue>& pv,
            QuantLib::Real notional,
            QuantLib::Real fixedRate, const std::string& couponTenor, const std::string& maturity,
            const boost::shared_ptr<QuantLib::YieldTermStructure>& discountCurve);
        %extend {
            QuantLib::Size cashflowCount() const { return self->cashflowCount(); }
        }
    };

    class core_ConstantValueCalc : public ProcessValue {
      public:
        core_ConstantValueCalc(const std::string& name, QuantLib::Real v);
    };

    class core_ConstantArrayCalc : public ProcessValue {
      public:
        core_ConstantArrayCalc(const std::string& name, const std::vector<double>& values);
    };

}

#endif
