#include <sg/calculations/wrappers/mathexprfunctionwrapper.hpp>

#include <ql/errors.hpp>
#include <cmath>
#include <limits>
#include <sstream>

namespace scenariogenerator {

    using QuantLib::Array;
    using QuantLib::Real;
    using QuantLib::Size;

    namespace {

        double if_then_else(double cond, double a, double b) { return cond != 0.0 ? a : b; }
        double pow_fn(double a, double b) { return std::pow(a, b); }
        double floor_fn(double a) { return std::floor(a); }
        double ceil_fn(double a) { return std::ceil(a); }
        // halves away from zero, as a reader expects of "round"
        double round_fn(double a) { return std::round(a); }
        double trunc_fn(double a) { return std::trunc(a); }
        double mod_fn(double a, double b) { return std::fmod(a, b); }
        double not_fn(double a) { return a == 0.0 ? 1.0 : 0.0; }

        /* muParser reads a lone '=' (and '+=', '-=', ...) as an assignment to a variable;
           in a formula over path values that would silently overwrite an input or the time.
           Returns the position of the first such '=' or npos. */
        std::string::size_type assignmentPosition(const std::string& expr) {
            for (std::string::size_type i = 0; i < expr.size(); ++i) {
                if (expr[i] != '=')
                    continue;
                const char prev = i > 0 ? expr[i - 1] : '\0';
                const char next = i + 1 < expr.size() ? expr[i + 1] : '\0';
                if (next == '=') { // "==": skip both characters
                    ++i;
                    continue;
                }
                if (prev == '<' || prev == '>' || prev == '!')
                    continue;
                return i;
            }
            return std::string::npos;
        }

    }

    MathExprFunctionWrapperCalc::MathExprFunctionWrapperCalc(
        const std::string& name, const std::vector<boost::shared_ptr<ProcessValue> >& pv_list,
        const std::string& expr)
    : MultaryWrapperCalc(name, pv_list), expr_(expr) {
        initialize();
    }

    void MathExprFunctionWrapperCalc::initialize() {
        const Size n = pv_list_.size();
        inputs_ = Array(n, 0.0);
        try {
            for (Size j = 0; j < n; ++j) {
                std::ostringstream var;
                var << "x" << (j + 1);
                parser_.DefineVar(var.str(), &inputs_[j]);
            }
            parser_.DefineVar("t", &t_);
            parser_.DefineVar("t_idx", &t_idx_);
            parser_.DefineConst("pi", 3.141592653589793);
            parser_.DefineConst("epsilon", 1e-10);
            parser_.DefineConst("inf", std::numeric_limits<double>::infinity());
            parser_.DefineFun("if", if_then_else);
            parser_.DefineFun("pow", pow_fn);
            parser_.DefineFun("floor", floor_fn);
            parser_.DefineFun("ceil", ceil_fn);
            parser_.DefineFun("round", round_fn);
            parser_.DefineFun("trunc", trunc_fn);
            parser_.DefineOprt("%", mod_fn, mu::prMUL_DIV, mu::oaLEFT);
            parser_.DefineInfixOprt("!", not_fn);
        } catch (mu::Parser::exception_type& e) {
            QL_FAIL("math expr parsing error : " << expr_ << "\n" << e.GetMsg());
        }
        const std::string::size_type eq = assignmentPosition(expr_);
        QL_REQUIRE(eq == std::string::npos,
                   "math expr parsing error : "
                       << expr_ << "\n"
                       << "assignment is not allowed at position " << eq
                       << "; compare with \"==\"");
        try {
            parser_.SetExpr(expr_);
            // muParser compiles on the first evaluation; doing it here reports unknown names
            // and syntax errors now rather than in the middle of a generation
            parser_.Eval();
        } catch (mu::Parser::exception_type& e) {
            QL_FAIL("math expr parsing error : " << expr_ << "\n" << e.GetMsg());
        }
    }

    void MathExprFunctionWrapperCalc::calculate_path(const std::vector<const Array*>& sources,
                                                     const QuantLib::TimeGrid& grid,
                                                     Array& out) const {
        const Size n = inputs_.size();
        QL_REQUIRE(sources.size() == n, "array size(" << sources.size()
                                                      << ") must be same to inputs size(" << n
                                                      << ")");
        for (Size i = 0; i < out.size(); ++i) {
            t_ = grid[i];
            t_idx_ = static_cast<Real>(i);
            for (Size j = 0; j < n; ++j)
                inputs_[j] = (*sources[j])[i];
            out[i] = parser_.Eval();
        }
    }

}
