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
#include <sg/calculations/wrappercalcs.hpp>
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

    %feature("docstring") LinearOperWrapperCalc "multiple * x + spread, point by point.

core_LinearOperWrapperCalc(name, pv, multiple, spread).";
    %rename(core_LinearOperWrapperCalc) LinearOperWrapperCalc;
    class LinearOperWrapperCalc : public ProcessValue {
      public:
        LinearOperWrapperCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                              QuantLib::Real multiple, QuantLib::Real spread);
    };

    %feature("docstring") ShiftWrapperCalc "A path shifted by a number of grid points.

core_ShiftWrapperCalc(name, pv, shift, fill_value=null): y(i) = x(i - shift); the points
with no source value take fill_value, or without it the nearest value written.";
    %rename(core_ShiftWrapperCalc) ShiftWrapperCalc;
    class ShiftWrapperCalc : public ProcessValue {
      public:
        // without a fill value, the points with no source value take the nearest one written
        ShiftWrapperCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                         int shift, QuantLib::Real fill_value = QuantLib::Null<QuantLib::Real>());
    };

    %feature("docstring") OverwriteWrapperCalc "A path with some points replaced by given values.

core_OverwriteWrapperCalc(name, pv, start_pos, arr): the values arr replace the points from
index start_pos on.";
    %rename(core_OverwriteWrapperCalc) OverwriteWrapperCalc;
    class OverwriteWrapperCalc : public ProcessValue {
      public:
        OverwriteWrapperCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                             int start_pos, const std::vector<double>& arr);
    };

    %feature("docstring") FundWrapperCalc "A weighted sum of paths.

core_FundWrapperCalc(name, weights, pv_arr): sum of weights[j] * pv_arr[j] point by point.";
    %rename(core_FundWrapperCalc) FundWrapperCalc;
    class FundWrapperCalc : public ProcessValue {
      public:
        FundWrapperCalc(const std::string& name, const std::vector<double>& weights,
                        const std::vector<QuantLib::ext::shared_ptr<ProcessValue> >& pv_arr);
    };

    %feature("docstring") UnaryFunctionWrapperCalc "A function of one path, point by point.

core_UnaryFunctionWrapperCalc(name, pv, func_type): func_type \"log\" or \"exp\" (any case).";
    %rename(core_UnaryFunctionWrapperCalc) UnaryFunctionWrapperCalc;
    class UnaryFunctionWrapperCalc : public ProcessValue {
      public:
        UnaryFunctionWrapperCalc(const std::string& name,
                                 const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                                 const std::string& func_type);
    };

    %feature("docstring") BinaryFunctionWrapperCalc "A function of two paths, point by point.

core_BinaryFunctionWrapperCalc(name, pv1, pv2, func_type): func_type \"min\" or \"max\".";
    %rename(core_BinaryFunctionWrapperCalc) BinaryFunctionWrapperCalc;
    class BinaryFunctionWrapperCalc : public ProcessValue {
      public:
        BinaryFunctionWrapperCalc(const std::string& name,
                                  const QuantLib::ext::shared_ptr<ProcessValue>& pv1,
                                  const QuantLib::ext::shared_ptr<ProcessValue>& pv2,
                                  const std::string& func_type);
    };

    %feature("docstring") MultaryFunctionWrapperCalc "A function of a list of paths, point by point.

core_MultaryFunctionWrapperCalc(name, pv_arr, func_type): func_type \"min\" or \"max\".";
    %rename(core_MultaryFunctionWrapperCalc) MultaryFunctionWrapperCalc;
    class MultaryFunctionWrapperCalc : public ProcessValue {
      public:
        MultaryFunctionWrapperCalc(const std::string& name,
                                   const std::vector<QuantLib::ext::shared_ptr<ProcessValue> >& pv_arr,
                                   const std::string& func_type);
    };

    %feature("docstring") MathExprFunctionWrapperCalc "A user formula over a list of paths, evaluated at every grid point.

core_MathExprFunctionWrapperCalc(name, pv_arr, expr): in expr, x1 ... xN are the sources'
values, t the grid time (years) and t_idx the point's index. Example:
core_MathExprFunctionWrapperCalc(\"floored\", [a, b], \"max(x1 - x2, 0)\").";
    %rename(core_MathExprFunctionWrapperCalc) MathExprFunctionWrapperCalc;
    class MathExprFunctionWrapperCalc : public ProcessValue {
      public:
        MathExprFunctionWrapperCalc(const std::string& name,
                                    const std::vector<QuantLib::ext::shared_ptr<ProcessValue> >& pv_arr,
                                    const std::string& expr);
        const std::string& expression() const;
    };

    %feature("docstring") ReturnWrapperCalc "Returns of a path.

core_ReturnWrapperCalc(name, pv, return_type): return_type \"return\", \"logreturn\",
\"cumreturn\", \"cumlogreturn\" or \"diff\" (any case).";
    %rename(core_ReturnWrapperCalc) ReturnWrapperCalc;
    class ReturnWrapperCalc : public ProcessValue {
      public:
        ReturnWrapperCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                          const std::string& return_type);
    };

    %feature("docstring") YieldCurveValueCalc "A value read off a yield curve at each grid time (the same on every scenario).

core_YieldCurveValueCalc(name, ts, output_type, compounding): output_type \"spot\",
\"discount\" or a forward type such as \"forward_3m\"; rates quoted with compounding.";
    %rename(core_YieldCurveValueCalc) YieldCurveValueCalc;
    class YieldCurveValueCalc : public ProcessValue {
      public:
        YieldCurveValueCalc(const std::string& name,
                            const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& ts,
                            const std::string& output_type, QuantLib::Compounding compounding);
    };

}

#endif
