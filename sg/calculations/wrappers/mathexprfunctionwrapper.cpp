/*
 * Compiles a user formula with muParser once, binding the source values, the grid time and the
 * grid index by address to members of this object. It then tries to translate muParser's compiled
 * code into a stack program whose steps each run over a block of grid points. initialize defines
 * the names, rejects assignments and formulas with more than one result, compiles by evaluating
 * once, and then calls translate. translate leaves program_ empty when it meets a token it does
 * not cover, or when its result differs from muParser's on three probe points; calculate_path then
 * runs muParser point by point. Both evaluators write mutable members, so calls on one object must
 * not overlap.
 */
#include <sg/calculations/wrappers/mathexprfunctionwrapper.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ql/errors.hpp>
#include <qle/utilities/inputchecks.hpp>
#include <sstream>

namespace scenariogenerator {

    using QuantLib::Array;
    using QuantLib::Real;
    using QuantLib::Size;

    namespace {

        // Any nonzero condition selects a, NaN included, since NaN != 0.0 is true; only an exact
        // zero selects b. The block program's kSelect and kEndIf steps use the same test.
        double if_then_else(double cond, double a, double b) { return cond != 0.0 ? a : b; }
        // min and max as muParser has them, defined here so that the block program knows them
        double min_fn(const double* x, int n) {
            // Reads x[0] unconditionally, so it needs n >= 1. A NaN in a later argument never
            // replaces r, because comparisons with NaN are false, while a NaN in x[0] stays:
            // min(3, NaN, 1) gives 1, and min(NaN, 1) gives NaN.
            double r = x[0];
            for (int i = 1; i < n; ++i)
                r = x[i] < r ? x[i] : r;
            return r;
        }
        // Same tie and NaN rule as min_fn with the comparison reversed: max(2, NaN, 5) gives 5.
        double max_fn(const double* x, int n) {
            double r = x[0];
            for (int i = 1; i < n; ++i)
                r = r < x[i] ? x[i] : r;
            return r;
        }
        double pow_fn(double a, double b) { return std::pow(a, b); }
        double floor_fn(double a) { return std::floor(a); }
        double ceil_fn(double a) { return std::ceil(a); }
        // halves away from zero, as a reader expects of "round"
        double round_fn(double a) { return std::round(a); }
        double trunc_fn(double a) { return std::trunc(a); }
        double mod_fn(double a, double b) { return std::fmod(a, b); }
        // Logical not: exactly 0.0 gives 1.0, and anything else, NaN included, gives 0.0.
        double not_fn(double a) { return a == 0.0 ? 1.0 : 0.0; }

        /* muParser reads a lone '=' (and '+=', '-=', ...) as an assignment to a variable;
           in a formula over path values that would silently overwrite an input or the time.
           Returns the position of the first such '=' or npos. */
        std::string::size_type assignmentPosition(const std::string& expr) {
            // Scans one character at a time. "x1=2" returns 2. "x1<=2", "x1>=2" and "x1!=2" are
            // passed over through the preceding character, and "x1==2" is skipped as a pair so its
            // second '=' is not taken as lone. "x1+=2" returns its '=', since '+' is not one of
            // the comparison prefixes.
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

    } // namespace

    namespace {

        // steps of the block program
        enum StepCode {
            kConst,   // b
            kLoad,    // variable * a + b
            kLoadPow, // variable ^ a, a being 2, 3 or 4
            kLE,
            kGE,
            kNEQ,
            kEQ,
            kLT,
            kGT,
            kADD,
            kSUB,
            kMUL,
            kDIV,
            kPOW,
            kLAND,
            kLOR,
            kIf,
            kElse,
            kEndIf,
            kFun,      // a function of arg arguments (0 to 3)
            kMultiFun, // a function of any number of arguments, arg of them here
            kSelect,   // if(c, a, b)
            kMin,      // the smallest of arg operands
            kMax       // the largest of arg operands
        };

        // Variable codes are kept below zero in Step::arg so they never collide with a source
        // index 0 to N-1; kVarNone marks an address that is none of the bound members.
        const int kVarTime = -1;
        const int kVarIndex = -2;
        const int kVarNone = -3;

        // Compares the probe results of the two evaluators. NaN matches only NaN, and other values
        // match within 1e-12 times max(1, |a|): a = 2e6 allows a difference of 2e-6, while near
        // zero the allowance is an absolute 1e-12.
        bool sameValue(double a, double b) {
            if (std::isnan(a) || std::isnan(b))
                return std::isnan(a) && std::isnan(b);
            if (a == b)
                return true;
            return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(a));
        }

    } // namespace

    // Compilation and translation both happen here, so an invalid formula throws from the
    // constructor.
    MathExprFunctionWrapperCalc::MathExprFunctionWrapperCalc(
        const std::string& name,
        const std::vector<QuantLib::ext::shared_ptr<ProcessValue>>& pv_list,
        const std::string& expr)
        : MultaryWrapperCalc(name, pv_list), expr_(expr) {
        // The parser takes a C string: a formula would end at its first NUL byte.
        QuantLib::requireNoNul(expr, "formula");
        initialize();
    }

    void MathExprFunctionWrapperCalc::initialize() {
        const Size n = sources_.size();
        // inputs_ is sized before DefineVar takes the addresses of its elements; resizing it
        // afterwards would leave the parser reading memory that is no longer the array's.
        inputs_ = Array(n, 0.0);
        try {
            for (Size j = 0; j < n; ++j) {
                std::ostringstream var;
                // Sources are named by one-based position: the first source is x1.
                var << "x" << (j + 1);
                parser_.DefineVar(var.str(), &inputs_[j]);
            }
            parser_.DefineVar("t", &t_);
            parser_.DefineVar("t_idx", &t_idx_);
            parser_.DefineConst("pi", 3.141592653589793);
            parser_.DefineConst("epsilon", 1e-10);
            parser_.DefineConst("inf", std::numeric_limits<double>::infinity());
            parser_.DefineFun("if", if_then_else);
            parser_.DefineFun("min", min_fn);
            parser_.DefineFun("max", max_fn);
            parser_.DefineFun("pow", pow_fn);
            parser_.DefineFun("floor", floor_fn);
            parser_.DefineFun("ceil", ceil_fn);
            parser_.DefineFun("round", round_fn);
            parser_.DefineFun("trunc", trunc_fn);
            // A binary operator at multiplication precedence, left-associative and computed by
            // fmod, so the result keeps the dividend's sign: -7 % 3 gives -1.
            parser_.DefineOprt("%", mod_fn, mu::prMUL_DIV, mu::oaLEFT);
            parser_.DefineInfixOprt("!", not_fn);
        } catch (mu::Parser::exception_type& e) {
            QL_FAIL("math expr parsing error : " << expr_ << "\n" << e.GetMsg());
        }
        // Checked on the raw text before SetExpr, so a formula with an assignment never reaches
        // the parser.
        const std::string::size_type eq = assignmentPosition(expr_);
        QL_REQUIRE(eq == std::string::npos,
                   "math expr parsing error : " << expr_ << "\n"
                                                << "assignment is not allowed at position " << eq
                                                << "; compare with \"==\"");
        // The evaluation below runs with every xj, t and t_idx still at zero, and its value is
        // discarded.
        try {
            parser_.SetExpr(expr_);
            // muParser compiles on the first evaluation; doing it here reports unknown names
            // and syntax errors now rather than in the middle of a generation
            parser_.Eval();
        } catch (mu::Parser::exception_type& e) {
            QL_FAIL("math expr parsing error : " << expr_ << "\n" << e.GetMsg());
        }
        // "a, b" is a list of results for muParser; a path has one value per point
        QL_REQUIRE(parser_.GetNumResults() == 1,
                   "math expr parsing error : " << expr_ << "\n"
                                                << "one value is expected, the formula gives "
                                                << parser_.GetNumResults());
        // Runs only once the formula has compiled with one result; translate reads the byte code
        // this compilation produced.
        translate();
    }

    void MathExprFunctionWrapperCalc::translate() {
        // program_ is cleared first and only replaced by the finished program at the end, so every
        // early return below leaves it empty and calculate_path falls back to muParser.
        program_.clear();
        const mu::ParserByteCode& code = parser_.GetByteCode();
        const mu::SToken* tok = code.GetBase();
        const Size n = inputs_.size();
        // Maps a bound address back to what it stands for: kVarTime, kVarIndex, the source index
        // j, or kVarNone.
        auto variableOf = [&](const double* ptr) {
            if (ptr == &t_)
                return kVarTime;
            if (ptr == &t_idx_)
                return kVarIndex;
            for (Size j = 0; j < n; ++j)
                if (ptr == &inputs_[j])
                    return static_cast<int>(j);
            return kVarNone;
        };
        std::vector<Step> program;
        // depth counts the values on the stack after each token and maxDepth its peak. conditions
        // counts open if levels, and maxArgs is the longest argument list of a generic variadic
        // function. A sequence of three loads followed by two binary steps gives depth 1, 2, 3, 2,
        // 1 and maxDepth 3.
        int depth = 0, maxDepth = 0, conditions = 0, maxConditions = 0, maxArgs = 0;
        auto push = [&](int k) {
            depth += k;
            maxDepth = std::max(maxDepth, depth);
        };
        for (; tok->Cmd != mu::cmEND; ++tok) {
            Step step = {kLoad, 0, 0.0, 0.0, mu::generic_callable_type()};
            switch (tok->Cmd) {
            case mu::cmVAR:
            case mu::cmVAL:
            case mu::cmVARMUL:
                // muParser reads all three as *ptr * data + data2 (a value has no pointer)
                step.code = tok->Val.ptr ? kLoad : kConst;
                // A constant keeps its value only in b, which kConst fills with. A variable keeps
                // a factor in a and an offset in b; when they are 1 and 0, the load is later read
                // in place without a copy.
                step.arg = tok->Val.ptr ? variableOf(tok->Val.ptr) : 0;
                // An address that is not a bound member cannot be read by the block program, so
                // translation gives up.
                if (tok->Val.ptr && step.arg == kVarNone)
                    return;
                step.a = tok->Val.data;
                step.b = tok->Val.data2;
                push(1);
                break;
            case mu::cmVARPOW2:
            case mu::cmVARPOW3:
            case mu::cmVARPOW4:
                step.code = kLoadPow;
                step.arg = variableOf(tok->Val.ptr);
                if (step.arg == kVarNone)
                    return;
                // The exponent is kept in a and selects one of three unrolled products in
                // evaluate_blocks.
                step.a = tok->Cmd == mu::cmVARPOW2 ? 2 : (tok->Cmd == mu::cmVARPOW3 ? 3 : 4);
                push(1);
                break;
            case mu::cmLE:
            case mu::cmGE:
            case mu::cmNEQ:
            case mu::cmEQ:
            case mu::cmLT:
            case mu::cmGT:
            case mu::cmADD:
            case mu::cmSUB:
            case mu::cmMUL:
            case mu::cmDIV:
            case mu::cmPOW:
            case mu::cmLAND:
            case mu::cmLOR:
                // Maps by offset. This relies on the mu command codes from cmLE to cmLOR being in
                // the same order as kLE to kLOR; reordering either list changes every binary step.
                // Each binary step pops two values and pushes one.
                step.code = kLE + (tok->Cmd - mu::cmLE);
                push(-1);
                break;
            // if pops its condition, and the nesting count sizes one condition buffer per open
            // level.
            case mu::cmIF:
                step.code = kIf;
                push(-1);
                maxConditions = std::max(maxConditions, ++conditions);
                break;
            case mu::cmELSE:
                // else leaves the stack alone: the block program evaluates both branches at every
                // point and chooses between them at endif, so a function in either branch is
                // called for every point.
                step.code = kElse;
                break;
            case mu::cmENDIF:
                // endif merges the two branch values into one.
                step.code = kEndIf;
                push(-1);
                --conditions;
                break;
            case mu::cmFUNC:
                step.fn = tok->Fun.cb;
                // if() written as a three-argument function is recognised by its raw callback with
                // no user data; it pops three values and pushes one.
                if (tok->Fun.cb._pUserData == nullptr &&
                    tok->Fun.cb._pRawFun == reinterpret_cast<mu::erased_fun_type>(&if_then_else)) {
                    step.code = kSelect;
                    push(-2);
                } else if (tok->Fun.argc < 0 && tok->Fun.cb._pUserData == nullptr &&
                           (tok->Fun.cb._pRawFun ==
                                reinterpret_cast<mu::erased_fun_type>(&min_fn) ||
                            tok->Fun.cb._pRawFun ==
                                reinterpret_cast<mu::erased_fun_type>(&max_fn))) {
                    // muParser gives a variadic call a negative argument count, so min(x1, x2, x3)
                    // arrives with argc -3. It becomes a step with arg 3 that pops three values
                    // and pushes one.
                    step.code =
                        tok->Fun.cb._pRawFun == reinterpret_cast<mu::erased_fun_type>(&min_fn)
                            ? kMin
                            : kMax;
                    step.arg = -tok->Fun.argc;
                    push(1 - step.arg);
                } else if (tok->Fun.argc >= 0 && tok->Fun.argc <= 3) {
                    step.code = kFun;
                    step.arg = tok->Fun.argc;
                    push(1 - step.arg);
                } else if (tok->Fun.argc < 0) {
                    step.code = kMultiFun;
                    step.arg = -tok->Fun.argc;
                    maxArgs = std::max(maxArgs, step.arg);
                    push(1 - step.arg);
                } else {
                    // A fixed arity above three is not covered.
                    return;
                }
                break;
            default:
                // strings, bulk callbacks, assignments: left to muParser
                return;
            }
            // A negative depth, or an endif without its if, is a token stream the translation does
            // not follow.
            if (depth < 0 || conditions < 0)
                return;
            program.push_back(step);
        }
        // A complete formula leaves exactly one value and closes every if.
        if (depth != 1 || conditions != 0)
            return;

        program_.swap(program);
        // Stack position 0 is the output itself, so only maxDepth - 1 positions need their own
        // buffer of block_ points, with at least one kept; maxDepth 3 gives 128 doubles. Condition
        // buffers, one per nesting level, and argument slots are sized the same way.
        stack_.assign(std::max(maxDepth - 1, 1) * block_, 0.0);
        operands_.assign(maxDepth, nullptr);
        conditions_.assign(std::max(maxConditions, 1) * block_, 0.0);
        arguments_.assign(std::max(maxArgs, 1), 0.0);

        // the translation reads muParser's compiled code; check it against muParser itself
        // on a few points and keep muParser's evaluation if they ever disagree
        std::vector<QuantLib::Array> probe(n, Array(3));
        // Each source gets three different values, one of them negative, shifted by source index
        // so the sources differ: x1 is 0.75, -0.3, 1.7 and x2 is 0.85, -0.35, 1.9.
        for (Size j = 0; j < n; ++j) {
            probe[j][0] = 0.75 + 0.1 * j;
            probe[j][1] = -0.3 - 0.05 * j;
            probe[j][2] = 1.7 + 0.2 * j;
        }
        std::vector<const Array*> sources(n);
        for (Size j = 0; j < n; ++j)
            sources[j] = &probe[j];
        // Gives t = 0, 0.25 and 0.5 and t_idx = 0, 1 and 2.
        const std::vector<QuantLib::Time> times = {0.0, 0.25, 0.5};
        // the probe reads times only
        const QuantLib::DatedTimeGrid grid(times.begin(), times.end(),
                                           std::vector<QuantLib::Date>(times.size()));
        Array byPoint(3), byBlock(3);
        // Runs after program_ is set, so evaluate_blocks runs the new program. evaluate_points
        // leaves the bound members at the last probe point, and later calls overwrite them.
        evaluate_points(sources, grid, byPoint);
        evaluate_blocks(sources, grid, byBlock);
        for (Size i = 0; i < 3; ++i)
            if (!sameValue(byPoint[i], byBlock[i])) {
                // Any disagreement empties program_, so runs_by_block turns false and every later
                // call uses muParser.
                program_.clear();
                return;
            }
    }

    void MathExprFunctionWrapperCalc::calculate_path(const std::vector<const Array*>& sources,
                                                     const QuantLib::DatedTimeGrid& grid,
                                                     Array& out) const {
        const Size n = inputs_.size();
        // Only the number of sources is checked. Every source and the grid are read for out.size()
        // points, so each must have at least that many.
        QL_REQUIRE(sources.size() == n,
                   "array size(" << sources.size() << ") must be same to inputs size(" << n << ")");
        if (runs_by_block())
            evaluate_blocks(sources, grid, out);
        else
            evaluate_points(sources, grid, out);
    }

    void MathExprFunctionWrapperCalc::evaluate_points(const std::vector<const Array*>& sources,
                                                      const QuantLib::DatedTimeGrid& grid,
                                                      Array& out) const {
        const Size n = inputs_.size();
        for (Size i = 0; i < out.size(); ++i) {
            // The bound members are written before each Eval, which reads them through the
            // addresses given in initialize.
            t_ = grid[i];
            t_idx_ = static_cast<Real>(i);
            for (Size j = 0; j < n; ++j)
                inputs_[j] = (*sources[j])[i];
            out[i] = parser_.Eval();
        }
    }

    void MathExprFunctionWrapperCalc::evaluate_blocks(const std::vector<const Array*>& sources,
                                                      const QuantLib::DatedTimeGrid& grid,
                                                      Array& out) const {
        const Size size = out.size();
        const double** operand = operands_.data();
        for (Size i0 = 0; i0 < size; i0 += block_) {
            // The last block is shorter: 150 points run as blocks of 64, 64 and 22.
            const Size m = std::min(block_, size - i0);
            // Stack position k holds operand[k]: a source's or the grid's own values where a
            // step only reads them, else the position's buffer. The bottom position's buffer
            // is the output itself, so the last step writes the result in place.
            auto slot = [&](int k) {
                return k == 0 ? out.begin() + i0 : stack_.data() + (k - 1) * block_;
            };
            // top indexes the operand stack and cond the open condition levels; both start empty
            // at -1 in every block.
            int top = -1, cond = -1;
            for (const Step& step : program_) {
                switch (step.code) {
                case kConst: {
                    double* y = slot(++top);
                    // A constant has no array to point at, so it fills its position's buffer.
                    std::fill(y, y + m, step.b);
                    operand[top] = y;
                    break;
                }
                case kLoad:
                case kLoadPow: {
                    ++top;
                    const double* x;
                    if (step.arg >= 0) {
                        // A source or the grid is pointed at directly from i0 without a copy; the
                        // grid case reads m consecutive times from that address.
                        x = sources[step.arg]->begin() + i0;
                    } else if (step.arg == kVarTime) {
                        x = &*(grid.begin() + i0);
                    } else {
                        // The grid index has no array, so it is written into the position's
                        // buffer; the second block gets 64, 65 and so on. The scaling below then
                        // works in place, since each y[k] depends only on x[k].
                        double* y = slot(top);
                        for (Size k = 0; k < m; ++k)
                            y[k] = static_cast<double>(i0 + k);
                        x = y;
                    }
                    // A plain load, with factor 1 and offset 0, only points at the values; any
                    // other load writes into the position's buffer.
                    if (step.code == kLoad && step.a == 1.0 && step.b == 0.0) {
                        operand[top] = x;
                        break;
                    }
                    double* y = slot(top);
                    if (step.code == kLoad) {
                        const double a = step.a, b = step.b;
                        for (Size k = 0; k < m; ++k)
                            y[k] = x[k] * a + b;
                    } else if (step.a == 2) {
                        for (Size k = 0; k < m; ++k)
                            y[k] = x[k] * x[k];
                    } else if (step.a == 3) {
                        for (Size k = 0; k < m; ++k)
                            y[k] = x[k] * x[k] * x[k];
                    } else {
                        for (Size k = 0; k < m; ++k)
                            y[k] = x[k] * x[k] * x[k] * x[k];
                    }
                    operand[top] = y;
                    break;
                }
                case kIf: {
                    const double* c = operand[top--];
                    // The condition is copied out because the branch values that follow take its
                    // stack position; nested ifs use successive condition buffers.
                    std::copy(c, c + m, conditions_.data() + (++cond) * block_);
                    break;
                }
                case kElse:
                    break;
                case kEndIf: {
                    // The false branch is on top and the true branch below it, and the result
                    // takes the true branch's position. An exact zero condition picks the false
                    // value; anything else, NaN included, picks the true one, as if_then_else
                    // does.
                    const double* f = operand[top--];
                    const double* t = operand[top];
                    double* y = slot(top);
                    const double* c = conditions_.data() + (cond--) * block_;
                    for (Size k = 0; k < m; ++k)
                        y[k] = c[k] == 0.0 ? f[k] : t[k];
                    operand[top] = y;
                    break;
                }
                case kFun: {
                    const int argc = step.arg;
                    // Pops argc values and pushes one: top drops by one for argc 2 and rises by
                    // one for argc 0.
                    top -= argc - 1;
                    double* y = slot(top);
                    // A zero-argument function is still called once for each point.
                    if (argc == 0) {
                        for (Size k = 0; k < m; ++k)
                            y[k] = step.fn.call_fun<0>();
                    } else if (argc == 1) {
                        const double* x1 = operand[top];
                        for (Size k = 0; k < m; ++k)
                            y[k] = step.fn.call_fun<1>(x1[k]);
                    } else if (argc == 2) {
                        const double *x1 = operand[top], *x2 = operand[top + 1];
                        for (Size k = 0; k < m; ++k)
                            y[k] = step.fn.call_fun<2>(x1[k], x2[k]);
                    } else {
                        const double *x1 = operand[top], *x2 = operand[top + 1],
                                     *x3 = operand[top + 2];
                        for (Size k = 0; k < m; ++k)
                            y[k] = step.fn.call_fun<3>(x1[k], x2[k], x3[k]);
                    }
                    operand[top] = y;
                    break;
                }
                case kSelect: {
                    top -= 2;
                    // The condition and the two values are the three topmost positions, tested
                    // against zero as if_then_else does.
                    const double *c = operand[top], *a = operand[top + 1], *b = operand[top + 2];
                    double* y = slot(top);
                    for (Size k = 0; k < m; ++k)
                        y[k] = c[k] != 0.0 ? a[k] : b[k];
                    operand[top] = y;
                    break;
                }
                case kMin:
                case kMax: {
                    const int argc = step.arg;
                    top -= argc - 1;
                    double* y = slot(top);
                    const double* x = operand[top];
                    // The first operand may already be this position's buffer; a pointer to a
                    // source or the grid is copied in first, so the fold can update y in place.
                    if (y != x)
                        std::copy(x, x + m, y);
                    for (int q = 1; q < argc; ++q) {
                        x = operand[top + q];
                        // The comparisons match min_fn and max_fn, so ties keep the earlier
                        // operand and a NaN survives only from the first one.
                        if (step.code == kMin) {
                            for (Size k = 0; k < m; ++k)
                                y[k] = x[k] < y[k] ? x[k] : y[k];
                        } else {
                            for (Size k = 0; k < m; ++k)
                                y[k] = y[k] < x[k] ? x[k] : y[k];
                        }
                    }
                    operand[top] = y;
                    break;
                }
                case kMultiFun: {
                    const int argc = step.arg;
                    top -= argc - 1;
                    double* y = slot(top);
                    double* args = arguments_.data();
                    // Arguments are gathered per point into arguments_, which is sized for the
                    // longest list in the program.
                    for (Size k = 0; k < m; ++k) {
                        for (int q = 0; q < argc; ++q)
                            args[q] = operand[top + q][k];
                        y[k] = step.fn.call_multfun(args, argc);
                    }
                    operand[top] = y;
                    break;
                }
                default: {
                    // x2 is the top and x1 below it; the result replaces x1's position, and each
                    // y[k] reads only index k, so writing in place is sound.
                    const double* x2 = operand[top--];
                    const double* x1 = operand[top];
                    double* y = slot(top);
                    switch (step.code) {
                    // Comparison and logical steps store true as 1.0 and false as 0.0.
                    case kLE:
                        for (Size k = 0; k < m; ++k)
                            y[k] = x1[k] <= x2[k];
                        break;
                    case kGE:
                        for (Size k = 0; k < m; ++k)
                            y[k] = x1[k] >= x2[k];
                        break;
                    case kNEQ:
                        for (Size k = 0; k < m; ++k)
                            y[k] = x1[k] != x2[k];
                        break;
                    case kEQ:
                        for (Size k = 0; k < m; ++k)
                            y[k] = x1[k] == x2[k];
                        break;
                    case kLT:
                        for (Size k = 0; k < m; ++k)
                            y[k] = x1[k] < x2[k];
                        break;
                    case kGT:
                        for (Size k = 0; k < m; ++k)
                            y[k] = x1[k] > x2[k];
                        break;
                    case kADD:
                        for (Size k = 0; k < m; ++k)
                            y[k] = x1[k] + x2[k];
                        break;
                    case kSUB:
                        for (Size k = 0; k < m; ++k)
                            y[k] = x1[k] - x2[k];
                        break;
                    case kMUL:
                        for (Size k = 0; k < m; ++k)
                            y[k] = x1[k] * x2[k];
                        break;
                    case kDIV:
                        for (Size k = 0; k < m; ++k)
                            y[k] = x1[k] / x2[k];
                        break;
                    case kPOW:
                        for (Size k = 0; k < m; ++k)
                            y[k] = std::pow(x1[k], x2[k]);
                        break;
                    case kLAND:
                        for (Size k = 0; k < m; ++k)
                            y[k] = (x1[k] != 0.0) && (x2[k] != 0.0);
                        break;
                    case kLOR:
                        for (Size k = 0; k < m; ++k)
                            y[k] = (x1[k] != 0.0) || (x2[k] != 0.0);
                        break;
                    }
                    operand[top] = y;
                }
                }
            }
            // a formula that only reads a value ("x1", "t") leaves it unwritten
            if (operand[0] != slot(0))
                std::copy(operand[0], operand[0] + m, slot(0));
        }
    }

} // namespace scenariogenerator
