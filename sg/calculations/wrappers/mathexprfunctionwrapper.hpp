// Formulas of source values in a mathematical expression.
#ifndef kestrova_sg_calculations_wrappers_mathexprfunctionwrapper_hpp
#define kestrova_sg_calculations_wrappers_mathexprfunctionwrapper_hpp

#include <muParser.h>
#include <ql/math/array.hpp>
#include <ql/shared_ptr.hpp>
#include <ql/types.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/calculations/additionalcalc.hpp>
#include <sg/processvalue.hpp>
#include <string>
#include <vector>

namespace scenariogenerator {

    /*! A user formula over the sources, evaluated at every grid point. The formula sees the
        sources as x1 ... xN (by position), the grid time as t, the grid index as t_idx, and the
        constants pi, epsilon and inf; docs/formulas.md lists the operators and functions.

        The formula is compiled once, at construction, by muParser; the variables are bound by
        address to members of this object. muParser's compiled code is then translated into a
        program that runs each of its steps over a block of grid points at a time, which costs
        about as much per point as the same combination of wrapper calculations; formulas the
        translation does not cover run muParser's own evaluation point by point (N + 2 stores
        and one call). Neither allocates during a generation. Because evaluation writes the
        members, one object must not be evaluated from two threads at once, and the object is
        not copyable. */
    class MathExprFunctionWrapperCalc : public MultaryWrapperCalc {
      public:
        MathExprFunctionWrapperCalc(
            const std::string& name,
            const std::vector<QuantLib::ext::shared_ptr<ProcessValue>>& pv_list,
            const std::string& expr);
        MathExprFunctionWrapperCalc(const MathExprFunctionWrapperCalc&) = delete;
        MathExprFunctionWrapperCalc& operator=(const MathExprFunctionWrapperCalc&) = delete;

        std::string type() const override { return "mathexprfunction_[" + expr_ + "]"; }
        void calculate_path(const std::vector<const QuantLib::Array*>& sources,
                            const QuantLib::DatedTimeGrid& grid,
                            QuantLib::Array& out) const override;

        const std::string& expression() const { return expr_; }

        //! whether the block program runs the formula (else muParser, point by point)
        bool runs_by_block() const { return !program_.empty(); }

      private:
        void initialize();
        void translate();
        void evaluate_points(const std::vector<const QuantLib::Array*>& sources,
                             const QuantLib::DatedTimeGrid& grid, QuantLib::Array& out) const;
        void evaluate_blocks(const std::vector<const QuantLib::Array*>& sources,
                             const QuantLib::DatedTimeGrid& grid, QuantLib::Array& out) const;

        struct Step {
            int code;
            int arg;     // source index, stack slot count or argument count
            double a, b; // constants of the step
            mu::generic_callable_type fn;
        };
        static constexpr std::size_t block_ = 64;

        std::string expr_;
        // evaluation state bound into the compiled formula
        mutable mu::Parser parser_;
        mutable QuantLib::Array inputs_;
        mutable QuantLib::Real t_ = 0.0;
        mutable QuantLib::Real t_idx_ = 0.0;
        // the block program and its working memory, sized at construction
        std::vector<Step> program_;
        mutable std::vector<double> stack_, conditions_, arguments_;
        mutable std::vector<const double*> operands_;
    };

} // namespace scenariogenerator

#endif
