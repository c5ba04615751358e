// Payoff nodes: constants, indexes, arithmetic, extremes and choices under a condition.
#ifndef kestrova_qle_instruments_payoff_payoffmc_hpp
#define kestrova_qle_instruments_payoff_payoffmc_hpp

#include <algorithm>
#include <limits>
#include <qle/instruments/payoff/commons.hpp>
#include <qle/instruments/payoff/indexmc.hpp>
#include <qle/instruments/payoff/scenarioblock.hpp>

namespace QuantLib {

    // A fixed value in every mode. ConditionPayoffMC recognises this type and writes its value
    // without calling the node.
    class ConstantPayoffMC : public PayoffMC {
      public:
        explicit ConstantPayoffMC(Real v) : v_(v) {}
        std::string name() const override { return fixedText(v_); }
        Real calc_payoff(const ScenarioPath&) const override { return v_; }
        Real calc_payoff(const Date&) const override { return v_; }
        // Fills exactly block.size() entries of out.
        void calc_block(const ScenarioBlock& block, Real* out) const override {
            std::fill(out, out + block.size(), v_);
        }
        // Reads no index, so binding does nothing and both name lists are empty.
        void setLocation(const LocationHelper&) const override {}
        std::vector<std::string> index_names() const override { return {}; }
        std::vector<std::string> model_names() const override { return {}; }
        // Read by ConditionPayoffMC to write a constant branch without evaluating it.
        Real value() const { return v_; }

      private:
        Real v_;
    };

    ext::shared_ptr<PayoffMC> MakeConstantPayoffMCPtr(Real v);

    // Owns an IndexMC made from the name and forwards every mode to it.
    class IndexPayoffMC : public PayoffMC {
      public:
        explicit IndexPayoffMC(const std::string& name);
        std::string name() const override { return index_->name(); }
        Real calc_payoff(const ScenarioPath& p) const override { return index_->calc_payoff(p); }
        Real calc_payoff(const Date& d) const override { return index_->calc_payoff(d); }
        void calc_block(const ScenarioBlock& block, Real* out) const override {
            index_->calc_block(block, out);
        }
        // Forwards to the index, which returns the block's own column. Parents read index values
        // in place without a copy.
        const Real* values(const ScenarioBlock& block, Real* scratch) const override {
            return index_->values(block, scratch);
        }
        void setLocation(const LocationHelper& h) const override { index_->setLocation(h); }
        std::vector<std::string> index_names() const override { return index_->index_names(); }
        // An index contributes its name to index_names but no model names.
        std::vector<std::string> model_names() const override { return {}; }
        // Gives access to the shared IndexMC, e.g. to read the column it was bound to.
        const ext::shared_ptr<IndexMC>& index() const { return index_; }

      private:
        ext::shared_ptr<IndexMC> index_;
    };

    //! A node over one child payoff.
    class UnaryPayoffMC : public PayoffMC {
      public:
        // Holds one child that cannot be null and forwards binding and name lists to it.
        // Subclasses supply only the value and the text.
        explicit UnaryPayoffMC(ext::shared_ptr<PayoffMC> payoff);
        void setLocation(const LocationHelper& h) const override { payoff_->setLocation(h); }
        std::vector<std::string> index_names() const override { return payoff_->index_names(); }
        std::vector<std::string> model_names() const override { return payoff_->model_names(); }
        const ext::shared_ptr<PayoffMC>& payoff() const { return payoff_; }

      protected:
        ext::shared_ptr<PayoffMC> payoff_;
    };

    class IdentityPayoffMC : public UnaryPayoffMC {
      public:
        using UnaryPayoffMC::UnaryPayoffMC;
        // The text marks the node with "(+1)*" although the value is the child's unchanged.
        std::string name() const override { return "(+1)*" + payoff_->name(); }
        Real calc_payoff(const ScenarioPath& p) const override { return payoff_->calc_payoff(p); }
        Real calc_payoff(const Date& d) const override { return payoff_->calc_payoff(d); }
        void calc_block(const ScenarioBlock& block, Real* out) const override {
            payoff_->calc_block(block, out);
        }
        // Passing values through lets a parent read the child's column in place, as if this node
        // were absent.
        const Real* values(const ScenarioBlock& block, Real* scratch) const override {
            return payoff_->values(block, scratch);
        }
    };

    //! multiple * child + spread
    class LinearPayoffMC : public UnaryPayoffMC {
      public:
        LinearPayoffMC(ext::shared_ptr<PayoffMC> payoff, Real multiple, Real spread);
        std::string name() const override;
        Real calc_payoff(const ScenarioPath& p) const override;
        Real calc_payoff(const Date& d) const override;
        void calc_block(const ScenarioBlock& block, Real* out) const override;

      private:
        // Applied as std::fma(multiple_, x, spread_) in every mode.
        Real multiple_, spread_;
    };

    namespace payoff_ops {
        // The arithmetic of the nodes below, with the sign their texts print.
        struct Add {
            // Each op is a stateless function applied per value in every mode, and sign() is the
            // text the nodes print for it.
            static Real apply(Real a, Real b) { return a + b; }
            static const char* sign() { return "+"; }
        };
        struct Subtract {
            static Real apply(Real a, Real b) { return a - b; }
            static const char* sign() { return "-"; }
        };
        struct Multiply {
            static Real apply(Real a, Real b) { return a * b; }
            static const char* sign() { return "*"; }
        };
        struct Divide {
            static Real apply(Real a, Real b) { return a / b; }
            static const char* sign() { return "/"; }
        };
        struct Min {
            // A comparison with NaN is false, so Min returns a whenever either side is NaN:
            // Min(NaN, 1) is NaN but Min(1, NaN) is 1.
            static Real apply(Real a, Real b) { return a > b ? b : a; }
            static const char* sign() { return "min"; }
        };
        struct Max {
            // Same NaN rule as Min: Max(NaN, 1) is NaN, while Max(1, NaN) is 1.
            static Real apply(Real a, Real b) { return a < b ? b : a; }
            static const char* sign() { return "max"; }
        };
    } // namespace payoff_ops

    /*! child (op) v, or v (op) child when the constant is written first; \p reversed
        says the constant was written first for the commutative forms, where it changes
        only the text. */
    template <class Op, bool ConstantFirst> class ConstOpPayoffMC : public UnaryPayoffMC {
      public:
        // reversed defaults to ConstantFirst, so the text follows the operand order unless a
        // caller overrides it.
        ConstOpPayoffMC(ext::shared_ptr<PayoffMC> payoff, Real v, bool reversed = ConstantFirst)
            : UnaryPayoffMC(std::move(payoff)), v_(v), reversed_(reversed) {}
        std::string name() const override {
            // E.g. negation built with -1 and reversed true prints fixedText(-1) + "*" + the
            // child's name.
            return reversed_ ? fixedText(v_) + Op::sign() + payoff_->name()
                             : payoff_->name() + Op::sign() + fixedText(v_);
        }
        Real calc_payoff(const ScenarioPath& p) const override {
            return value(payoff_->calc_payoff(p));
        }
        Real calc_payoff(const Date& d) const override { return value(payoff_->calc_payoff(d)); }
        void calc_block(const ScenarioBlock& block, Real* out) const override {
            // x may alias out when the child fills out as scratch; out[b] is written only after
            // x[b] is read.
            const Real* x = payoff_->values(block, out);
            for (Size b = 0; b < block.size(); ++b)
                out[b] = value(x[b]);
        }
        Real constant() const { return v_; }

      private:
        // ConstantFirst fixes the operand order of the value: for Subtract with v = 10 and child
        // 3, true gives 7 and false gives -7.
        Real value(Real x) const { return ConstantFirst ? Op::apply(v_, x) : Op::apply(x, v_); }
        Real v_;
        bool reversed_;
    };

    class AdditionConstPayoffMC : public ConstOpPayoffMC<payoff_ops::Add, false> {
      public:
        using ConstOpPayoffMC::ConstOpPayoffMC;
    };
    class MultiplicationConstPayoffMC : public ConstOpPayoffMC<payoff_ops::Multiply, false> {
      public:
        using ConstOpPayoffMC::ConstOpPayoffMC;
    };
    class SubtractionConstPayoffMC : public ConstOpPayoffMC<payoff_ops::Subtract, false> {
      public:
        using ConstOpPayoffMC::ConstOpPayoffMC;
    };
    //! v - child
    class SubtractionReverseConstPayoffMC : public ConstOpPayoffMC<payoff_ops::Subtract, true> {
      public:
        // Takes the constant first, as it is written; reversed defaults to true, so the text also
        // prints it first.
        SubtractionReverseConstPayoffMC(Real v, ext::shared_ptr<PayoffMC> payoff)
            : ConstOpPayoffMC(std::move(payoff), v) {}
    };
    class DivisionConstPayoffMC : public ConstOpPayoffMC<payoff_ops::Divide, false> {
      public:
        using ConstOpPayoffMC::ConstOpPayoffMC;
    };
    //! v / child
    class DivisionReverseConstPayoffMC : public ConstOpPayoffMC<payoff_ops::Divide, true> {
      public:
        // Computes v divided by the child's value; e.g. v = 1 and child 4 gives 0.25.
        DivisionReverseConstPayoffMC(Real v, ext::shared_ptr<PayoffMC> payoff)
            : ConstOpPayoffMC(std::move(payoff), v) {}
    };

    //! A node over two child payoffs, the first evaluated first.
    class BinaryPayoffMC : public PayoffMC {
      public:
        // Both children must be non-null; the constructor checks each one.
        BinaryPayoffMC(ext::shared_ptr<PayoffMC> first, ext::shared_ptr<PayoffMC> second);
        void setLocation(const LocationHelper& h) const override;
        std::vector<std::string> index_names() const override;
        std::vector<std::string> model_names() const override;

      protected:
        ext::shared_ptr<PayoffMC> first_, second_;
    };

    // Applies Op to the two children's values pairwise, first operand on the left.
    template <class Op> class BinaryOpPayoffMC : public BinaryPayoffMC {
      public:
        using BinaryPayoffMC::BinaryPayoffMC;
        std::string name() const override { return first_->name() + Op::sign() + second_->name(); }
        Real calc_payoff(const ScenarioPath& p) const override {
            // Kept as its own statement so the first child is evaluated before the second; the
            // order in which function arguments are evaluated is unspecified.
            Real a = first_->calc_payoff(p);
            return Op::apply(a, second_->calc_payoff(p));
        }
        Real calc_payoff(const Date& d) const override {
            Real a = first_->calc_payoff(d);
            return Op::apply(a, second_->calc_payoff(d));
        }
        void calc_block(const ScenarioBlock& block, Real* out) const override {
            // The second child gets its own scratch. If it wrote into out too, it could overwrite
            // the first child's values before they are combined.
            Real scratch[ScenarioBlock::capacity];
            // a column read by the first stays valid: a second that moves the block puts
            // it back as it was (ScenarioBlock::PointGuard)
            const Real* a = first_->values(block, out);
            const Real* b = second_->values(block, scratch);
            // a may alias out; out[i] is written only after a[i] and b[i] are read.
            for (Size i = 0; i < block.size(); ++i)
                out[i] = Op::apply(a[i], b[i]);
        }
    };

    class AdditionPayoffMC : public BinaryOpPayoffMC<payoff_ops::Add> {
      public:
        using BinaryOpPayoffMC::BinaryOpPayoffMC;
    };
    class SubtractionPayoffMC : public BinaryOpPayoffMC<payoff_ops::Subtract> {
      public:
        using BinaryOpPayoffMC::BinaryOpPayoffMC;
    };
    class MultiplicationPayoffMC : public BinaryOpPayoffMC<payoff_ops::Multiply> {
      public:
        using BinaryOpPayoffMC::BinaryOpPayoffMC;
    };
    class DivisionPayoffMC : public BinaryOpPayoffMC<payoff_ops::Divide> {
      public:
        using BinaryOpPayoffMC::BinaryOpPayoffMC;
    };
    class MinPayoffMC : public BinaryOpPayoffMC<payoff_ops::Min> {
      public:
        using BinaryOpPayoffMC::BinaryOpPayoffMC;
        std::string name() const override {
            // Printed as a function call rather than with the infix sign, e.g. "min(A,B)".
            return "min(" + first_->name() + "," + second_->name() + ")";
        }
    };
    class MaxPayoffMC : public BinaryOpPayoffMC<payoff_ops::Max> {
      public:
        using BinaryOpPayoffMC::BinaryOpPayoffMC;
        std::string name() const override {
            return "max(" + first_->name() + "," + second_->name() + ")";
        }
    };

    //! A node over a list of payoffs.
    class MultaryPayoffMC : public PayoffMC {
      public:
        // At least one child is required, and no child may be null.
        explicit MultaryPayoffMC(std::vector<ext::shared_ptr<PayoffMC>> payoffs);
        void setLocation(const LocationHelper& h) const override;
        std::vector<std::string> index_names() const override;
        std::vector<std::string> model_names() const override;

      protected:
        std::vector<ext::shared_ptr<PayoffMC>> payoffs_;
    };

    // Adds nothing to MultaryPayoffMC; it groups the list functions under one base.
    class MultaryFunctionPayoffMC : public MultaryPayoffMC {
      public:
        using MultaryPayoffMC::MultaryPayoffMC;
    };

    //! the smallest (Max: largest) child value, NaN values skipped
    template <class Op> class ExtremeArrayPayoffMC : public MultaryFunctionPayoffMC {
      public:
        using MultaryFunctionPayoffMC::MultaryFunctionPayoffMC;
        // E.g. children A, B and C under Min print "min(A,B,C)".
        std::string name() const override {
            std::string s = std::string(Op::sign()) + "(";
            for (Size i = 0; i < payoffs_.size(); ++i)
                s += (i ? "," : "") + payoffs_[i]->name();
            return s + ")";
        }
        Real calc_payoff(const ScenarioPath& p) const override { return reduce(p); }
        Real calc_payoff(const Date& d) const override { return reduce(d); }
        // Each child is computed into x with calc_block, so its values are always copied. out
        // starts as NaN, and the first non-NaN value in a scenario replaces it. A scenario stays
        // NaN only if every child is NaN there.
        void calc_block(const ScenarioBlock& block, Real* out) const override {
            Real x[ScenarioBlock::capacity];
            std::fill(out, out + block.size(), std::numeric_limits<Real>::quiet_NaN());
            for (const auto& c : payoffs_) {
                c->calc_block(block, x);
                for (Size b = 0; b < block.size(); ++b)
                    if (x[b] == x[b])
                        out[b] = (out[b] != out[b]) ? x[b] : Op::apply(out[b], x[b]);
            }
        }

      private:
        // Serves both the path and the past-date mode through the matching calc_payoff overload.
        // For Min over children 3, NaN and 1: r becomes 3, the NaN is skipped, and r becomes 1.
        template <class At> Real reduce(const At& at) const {
            Real r = std::numeric_limits<Real>::quiet_NaN();
            for (const auto& c : payoffs_) {
                Real x = c->calc_payoff(at);
                if (x != x)
                    continue;
                r = (r != r) ? x : Op::apply(r, x);
            }
            return r;
        }
    };

    // NaN children are skipped, so Min and Max are never called with NaN here.
    class MinArrayPayoffMC : public ExtremeArrayPayoffMC<payoff_ops::Min> {
      public:
        using ExtremeArrayPayoffMC::ExtremeArrayPayoffMC;
    };
    class MaxArrayPayoffMC : public ExtremeArrayPayoffMC<payoff_ops::Max> {
      public:
        using ExtremeArrayPayoffMC::ExtremeArrayPayoffMC;
    };

    //! the true branch where the condition holds, else the false one; only that one is read
    class ConditionPayoffMC : public PayoffMC {
      public:
        ConditionPayoffMC(ext::shared_ptr<ConditionMC> condition,
                          ext::shared_ptr<PayoffMC> payoffTrue,
                          ext::shared_ptr<PayoffMC> payoffFalse);
        // The numeric forms wrap the number in a ConstantPayoffMC before delegating.
        ConditionPayoffMC(ext::shared_ptr<ConditionMC> condition, Real valueTrue,
                          ext::shared_ptr<PayoffMC> payoffFalse);
        ConditionPayoffMC(ext::shared_ptr<ConditionMC> condition,
                          ext::shared_ptr<PayoffMC> payoffTrue, Real valueFalse);
        ConditionPayoffMC(ext::shared_ptr<ConditionMC> condition, Real valueTrue, Real valueFalse);
        std::string name() const override;
        Real calc_payoff(const ScenarioPath& p) const override;
        Real calc_payoff(const Date& d) const override;
        //! each branch read on its own paths only
        void calc_block(const ScenarioBlock& block, Real* out) const override;
        void setLocation(const LocationHelper& h) const override;
        std::vector<std::string> index_names() const override;
        std::vector<std::string> model_names() const override;

      private:
        // Decides per path, date or scenario which branch is read.
        ext::shared_ptr<ConditionMC> condition_;
        ext::shared_ptr<PayoffMC> true_, false_;
        const ConstantPayoffMC* constant_[2]; // the branches that are constants, else null
    };

    // The arithmetic of payoffs on shared pointers, and with numbers on either side.
    ext::shared_ptr<PayoffMC> operator+(const ext::shared_ptr<PayoffMC>& p);
    ext::shared_ptr<PayoffMC> operator-(const ext::shared_ptr<PayoffMC>& p);
    ext::shared_ptr<PayoffMC> operator+(const ext::shared_ptr<PayoffMC>& p,
                                        const ext::shared_ptr<PayoffMC>& q);
    ext::shared_ptr<PayoffMC> operator-(const ext::shared_ptr<PayoffMC>& p,
                                        const ext::shared_ptr<PayoffMC>& q);
    ext::shared_ptr<PayoffMC> operator*(const ext::shared_ptr<PayoffMC>& p,
                                        const ext::shared_ptr<PayoffMC>& q);
    ext::shared_ptr<PayoffMC> operator/(const ext::shared_ptr<PayoffMC>& p,
                                        const ext::shared_ptr<PayoffMC>& q);
    ext::shared_ptr<PayoffMC> operator+(const ext::shared_ptr<PayoffMC>& p, Real v);
    ext::shared_ptr<PayoffMC> operator+(Real v, const ext::shared_ptr<PayoffMC>& p);
    ext::shared_ptr<PayoffMC> operator-(const ext::shared_ptr<PayoffMC>& p, Real v);
    ext::shared_ptr<PayoffMC> operator-(Real v, const ext::shared_ptr<PayoffMC>& p);
    ext::shared_ptr<PayoffMC> operator*(const ext::shared_ptr<PayoffMC>& p, Real v);
    ext::shared_ptr<PayoffMC> operator*(Real v, const ext::shared_ptr<PayoffMC>& p);
    ext::shared_ptr<PayoffMC> operator/(const ext::shared_ptr<PayoffMC>& p, Real v);
    ext::shared_ptr<PayoffMC> operator/(Real v, const ext::shared_ptr<PayoffMC>& p);

    //! "min" or "max" of two payoffs
    ext::shared_ptr<PayoffMC> makeBinaryFunctionPayoffMC(const ext::shared_ptr<PayoffMC>& p1,
                                                         const ext::shared_ptr<PayoffMC>& p2,
                                                         const std::string& func_name);

} // namespace QuantLib

#endif
