#ifndef kestrova_wrappercalcs_i
#define kestrova_wrappercalcs_i

// Calculations that transform the paths of other process values: linear, shift and
// overwrite wrappers, funds, unary/binary/multary functions, formulas, returns, and the
// curve-value calculation.

%include "common.i"
%include "vectors.i"
%include "date.i"
%include "processvalue.i"
%include "yieldcurves.i"

%{
#include <sg/calculations/pathwrappercalcs.hpp>
#include <sg/calculations/returnwrappercalc.hpp>
#include <sg/calculations/termstructurecalc.hpp>
#include <sg/calculations/wrappers/binaryfunctionwrapper.hpp>
#include <sg/calculations/wrappers/mathexprfunctionwrapper.hpp>
#include <sg/calculations/wrappers/multaryfunctionwrapper.hpp>
#include <sg/calculations/wrappers/unaryfunctionwrapper.hpp>
%}

%shared_ptr(scenariogenerator::LinearOperWrapperCalc)
%shared_ptr(scenariogenerator::ShiftWrapperCalc)
%shared_ptr(scenariogenerator::OverwriteWrapperCalc)
%shared_ptr(scenariogenerator::FundWrapperCalc)
%shared_ptr(scenariogenerator::UnaryFunctionWrapperCalc)
%shared_ptr(scenariogenerator::BinaryFunctionWrapperCalc)
%shared_ptr(scenariogenerator::MultaryFunctionWrapperCalc)
%shared_ptr(scenariogenerator::MathExprFunctionWrapperCalc)
%shared_ptr(scenariogenerator::ReturnWrapperCalc)
%shared_ptr(scenariogenerator::YieldCurveValueCalc)

namespace scenariogenerator {

    %rename(core_LinearOperWrapperCalc) LinearOperWrapperCalc;
    class LinearOperWrapperCalc : public ProcessValue {
      public:
        LinearOperWrapperCalc(const std::string& name, const boost::shared_ptr<ProcessValue>& pv,
                              QuantLib::Real multiple, QuantLib::Real spread);
    };

    %rename(core_ShiftWrapperCalc) ShiftWrapperCalc;
    class ShiftWrapperCalc : public ProcessValue {
      public:
        // without a fill value, the points with no source value take the nearest one written
        ShiftWrapperCalc(const std::string& name, const boost::shared_ptr<ProcessValue>& pv,
                         int shift, QuantLib::Real fill_value = QuantLib::Null<QuantLib::Real>());
    };

    %rename(core_OverwriteWrapperCalc) OverwriteWrapperCalc;
    class OverwriteWrapperCalc : public ProcessValue {
      public:
        OverwriteWrapperCalc(const std::string& name, const boost::shared_ptr<ProcessValue>& pv,
                             int start_pos, const std::vector<double>& arr);
    };

    %rename(core_FundWrapperCalc) FundWrapperCalc;
    class FundWrapperCalc : public ProcessValue {
      public:
        FundWrapperCalc(const std::string& name, const std::vector<double>& weights,
                        const std::vector<boost::shared_ptr<ProcessValue> >& pv_arr);
    };

    %rename(core_UnaryFunctionWrapperCalc) UnaryFunctionWrapperCalc;
    class UnaryFunctionWrapperCalc : public ProcessValue {
      public:
        UnaryFunctionWrapperCalc(const std::string& name,
                                 const boost::shared_ptr<ProcessValue>& pv,
                                 const std::string& func_type);
    };

    %rename(core_BinaryFunctionWrapperCalc) BinaryFunctionWrapperCalc;
    class BinaryFunctionWrapperCalc : public ProcessValue {
      public:
        BinaryFunctionWrapperCalc(const std::string& name,
                                  const boost::shared_ptr<ProcessValue>& pv1,
                                  const boost::shared_ptr<ProcessValue>& pv2,
                                  const std::string& func_type);
    };

    %rename(core_MultaryFunctionWrapperCalc) MultaryFunctionWrapperCalc;
    class MultaryFunctionWrapperCalc : public ProcessValue {
      public:
        MultaryFunctionWrapperCalc(const std::string& name,
                                   const std::vector<boost::shared_ptr<ProcessValue> >& pv_arr,
                                   const std::string& func_type);
    };

    %rename(core_MathExprFunctionWrapperCalc) MathExprFunctionWrapperCalc;
    class MathExprFunctionWrapperCalc : public ProcessValue {
      public:
        MathExprFunctionWrapperCalc(const std::string& name,
                                    const std::vector<boost::shared_ptr<ProcessValue> >& pv_arr,
                                    const std::string& expr);
        const std::string& expression() const;
    };

    %rename(core_ReturnWrapperCalc) ReturnWrapperCalc;
    class ReturnWrapperCalc : public ProcessValue {
      public:
        ReturnWrapperCalc(const std::string& name, const boost::shared_ptr<ProcessValue>& pv,
                          const std::string& return_type);
    };

    %rename(core_YieldCurveValueCalc) YieldCurveValueCalc;
    class YieldCurveValueCalc : public ProcessValue {
      public:
        YieldCurveValueCalc(const std::string& name,
                            const boost::shared_ptr<QuantLib::YieldTermStructure>& ts,
                            const std::string& output_type, QuantLib::Compounding compounding);
    };

}

#endif
