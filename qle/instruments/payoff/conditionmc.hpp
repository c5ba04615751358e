// Condition nodes: constants, logic, ranges and comparisons of payoffs.
#ifndef kestrova_qle_instruments_payoff_conditionmc_hpp
#define kestrova_qle_instruments_payoff_conditionmc_hpp

#include <algorithm>
#include <qle/instruments/payoff/commons.hpp>
#include <qle/instruments/payoff/scenarioblock.hpp>

namespace QuantLib {

    // Leaf that is always true or always false: every form of check returns the value given to the
    // constructor. It reads no index or model, so both name lists are empty and setLocation has
    // nothing to bind.
    class ConstConditionMC : public ConditionMC {
      public:
        explicit ConstConditionMC(bool value) : value_(value) {}
        std::string name() const override { return value_ ? "true" : "false"; }
        bool check(const ScenarioPath&) const override { return value_; }
        bool check(const Date&) const override { return value_; }
        // Writes the constant into the first block.size() entries, so out must have room for at
        // least that many.
        void check_block(const ScenarioBlock& block, bool* out) const override {
            std::fill(out, out + block.size(), value_);
        }
        void setLocation(const LocationHelper&) const override {}
        std::vector<std::string> index_names() const override { return {}; }
        std::vector<std::string> model_names() const override { return {}; }

      private:
        bool value_;
    };

    //! A node over a list of conditions.
    class ListConditionMC : public ConditionMC {
      public:
        // The list nodes share binding and name collection, so each subclass only supplies name()
        // and the check methods.
        void setLocation(const LocationHelper& h) const override;
        std::vector<std::string> index_names() const override;
        std::vector<std::string> model_names() const override;

      protected:
        ListConditionMC(std::vector<ext::shared_ptr<ConditionMC>> conditions, Size minimum);
        // Builds the node name from the children's names with sep between them. AND, OR and XOR
        // pass " && ", " || " and " xor ".
        std::string joined(const char* sep) const;
        // Children in evaluation order. The AND and OR check methods rely on this order to stop
        // early. NOT reads only conditions_[0].
        std::vector<ext::shared_ptr<ConditionMC>> conditions_;
    };

    //! true unless a condition, in order, is false (the rest are not read)
    class ANDConditionMC : public ListConditionMC {
      public:
        // Takes any number of children; the second constructor is the two-child shorthand.
        explicit ANDConditionMC(std::vector<ext::shared_ptr<ConditionMC>> conditions);
        ANDConditionMC(ext::shared_ptr<ConditionMC> c1, ext::shared_ptr<ConditionMC> c2);
        std::string name() const override { return joined(" && "); }
        bool check(const ScenarioPath& p) const override;
        bool check(const Date& d) const override;
        //! a condition is read only on the paths that all the earlier ones hold on
        void check_block(const ScenarioBlock& block, bool* out) const override;
    };

    //! false unless a condition, in order, is true (the rest are not read)
    class ORConditionMC : public ListConditionMC {
      public:
        // Takes any number of children; the second constructor is the two-child shorthand.
        explicit ORConditionMC(std::vector<ext::shared_ptr<ConditionMC>> conditions);
        ORConditionMC(ext::shared_ptr<ConditionMC> c1, ext::shared_ptr<ConditionMC> c2);
        std::string name() const override { return joined(" || "); }
        bool check(const ScenarioPath& p) const override;
        bool check(const Date& d) const override;
        //! a condition is read only on the paths that no earlier one holds on
        void check_block(const ScenarioBlock& block, bool* out) const override;
    };

    // Exclusive or; the only constructor takes exactly two children.
    class XORConditionMC : public ListConditionMC {
      public:
        XORConditionMC(ext::shared_ptr<ConditionMC> c1, ext::shared_ptr<ConditionMC> c2);
        std::string name() const override { return joined(" xor "); }
        bool check(const ScenarioPath& p) const override;
        bool check(const Date& d) const override;
        void check_block(const ScenarioBlock& block, bool* out) const override;
    };

    // Negation of one child, kept as the sole element conditions_[0] of the list.
    class NOTConditionMC : public ListConditionMC {
      public:
        explicit NOTConditionMC(ext::shared_ptr<ConditionMC> c);
        std::string name() const override { return "!" + conditions_[0]->name(); }
        bool check(const ScenarioPath& p) const override { return !conditions_[0]->check(p); }
        bool check(const Date& d) const override { return !conditions_[0]->check(d); }
        // The child writes its results straight into out, and the loop then flips each of the
        // block.size() entries in place, so no scratch buffer is needed.
        void check_block(const ScenarioBlock& block, bool* out) const override {
            conditions_[0]->check_block(block, out);
            for (Size b = 0; b < block.size(); ++b)
                out[b] = !out[b];
        }
    };

    //! a <= payoff <= b (false for NaN)
    class RangeConditionMC : public ConditionMC {
      public:
        // Both bounds are inclusive, and no ordering of a and b is enforced. With a = 1 and b = 2,
        // a value of 2 passes and 2.0001 fails; with a > b, every value fails.
        RangeConditionMC(ext::shared_ptr<PayoffMC> payoff, Real a, Real b);
        std::string name() const override;
        bool check(const ScenarioPath& p) const override { return in(payoff_->calc_payoff(p)); }
        bool check(const Date& d) const override { return in(payoff_->calc_payoff(d)); }
        // The payoff is given a stack buffer of ScenarioBlock::capacity values, and the results
        // are read through the pointer that values() returns, not from scratch directly.
        void check_block(const ScenarioBlock& block, bool* out) const override {
            Real scratch[ScenarioBlock::capacity];
            const Real* x = payoff_->values(block, scratch);
            for (Size b = 0; b < block.size(); ++b)
                out[b] = in(x[b]);
        }
        void setLocation(const LocationHelper& h) const override { payoff_->setLocation(h); }
        std::vector<std::string> index_names() const override { return payoff_->index_names(); }
        std::vector<std::string> model_names() const override { return payoff_->model_names(); }

      private:
        // NaN fails here because both comparisons with NaN are false.
        bool in(Real x) const { return a_ <= x && x <= b_; }
        ext::shared_ptr<PayoffMC> payoff_;
        Real a_, b_;
    };

    namespace condition_ops {
        // Plain floating comparisons: every one with NaN is false except "!=".
        struct Less {
            static bool apply(Real a, Real b) { return a < b; }
            static const char* sign() { return "<"; }
        };
        struct LessEqual {
            static bool apply(Real a, Real b) { return a <= b; }
            static const char* sign() { return "<="; }
        };
        struct Equal {
            static bool apply(Real a, Real b) { return a == b; }
            static const char* sign() { return "=="; }
        };
        struct NotEqual {
            static bool apply(Real a, Real b) { return a != b; }
            static const char* sign() { return "!="; }
        };
        struct Greater {
            static bool apply(Real a, Real b) { return a > b; }
            static const char* sign() { return ">"; }
        };
        struct GreaterEqual {
            static bool apply(Real a, Real b) { return a >= b; }
            static const char* sign() { return ">="; }
        };
    } // namespace condition_ops

    //! Comparison of two payoffs, the first evaluated first.
    class RelationalConditionMC : public ConditionMC {
      public:
        // Holds the two payoffs of a payoff-against-payoff comparison; the Op templates below
        // supply the operator.
        RelationalConditionMC(ext::shared_ptr<PayoffMC> first, ext::shared_ptr<PayoffMC> second);
        void setLocation(const LocationHelper& h) const override;
        std::vector<std::string> index_names() const override;
        std::vector<std::string> model_names() const override;

      protected:
        // first_ is always evaluated before second_ by the check methods of
        // RelationalOpConditionMC.
        ext::shared_ptr<PayoffMC> first_, second_;
    };

    //! Comparison of a payoff with a constant on its right.
    class RelationalConstConditionMC : public ConditionMC {
      public:
        // Payoff compared with the constant v; binding and name lists come only from the payoff,
        // since the constant needs none.
        RelationalConstConditionMC(ext::shared_ptr<PayoffMC> payoff, Real v);
        void setLocation(const LocationHelper& h) const override { payoff_->setLocation(h); }
        std::vector<std::string> index_names() const override { return payoff_->index_names(); }
        std::vector<std::string> model_names() const override { return payoff_->model_names(); }

      protected:
        // The payoff being compared; it supplies every binding and name list of the node.
        ext::shared_ptr<PayoffMC> payoff_;
        // The constant; it sits on the right in RelationalConstOpConditionMC and on the left in
        // RelationalReverseConstOpConditionMC.
        Real v_;
    };

    //! Comparison of a constant on the left with a payoff.
    class RelationalReverseConstConditionMC : public RelationalConstConditionMC {
      public:
        // Keeps the same two members as its base, with the arguments taken in reverse order; only
        // the name and check methods of RelationalReverseConstOpConditionMC put the constant on
        // the left.
        RelationalReverseConstConditionMC(Real v, ext::shared_ptr<PayoffMC> payoff)
            : RelationalConstConditionMC(std::move(payoff), v) {}
    };

    // Op supplies static apply(a, b) and sign(). The name is the two payoff names joined by the
    // sign with no spaces, for example "x<y".
    template <class Op> class RelationalOpConditionMC : public RelationalConditionMC {
      public:
        using RelationalConditionMC::RelationalConditionMC;
        std::string name() const override { return first_->name() + Op::sign() + second_->name(); }
        bool check(const ScenarioPath& p) const override {
            // The first payoff is computed into a local before the second is called. Function
            // arguments have no fixed evaluation order in C++, so
            // Op::apply(first_->calc_payoff(p), second_->calc_payoff(p)) would not guarantee that
            // first_ runs first.
            Real a = first_->calc_payoff(p);
            return Op::apply(a, second_->calc_payoff(p));
        }
        bool check(const Date& d) const override {
            Real a = first_->calc_payoff(d);
            return Op::apply(a, second_->calc_payoff(d));
        }
        // The two values arrays are kept in separate buffers because both must stay valid for the
        // element-wise loop. first_ is still asked for its values before second_.
        void check_block(const ScenarioBlock& block, bool* out) const override {
            Real sa[ScenarioBlock::capacity], sb[ScenarioBlock::capacity];
            const Real* a = first_->values(block, sa);
            const Real* b = second_->values(block, sb);
            for (Size i = 0; i < block.size(); ++i)
                out[i] = Op::apply(a[i], b[i]);
        }
    };

    // Payoff on the left of Op, constant v_ on the right; the name shows the constant through
    // fixedText.
    template <class Op> class RelationalConstOpConditionMC : public RelationalConstConditionMC {
      public:
        using RelationalConstConditionMC::RelationalConstConditionMC;
        std::string name() const override { return payoff_->name() + Op::sign() + fixedText(v_); }
        bool check(const ScenarioPath& p) const override {
            return Op::apply(payoff_->calc_payoff(p), v_);
        }
        bool check(const Date& d) const override { return Op::apply(payoff_->calc_payoff(d), v_); }
        // The constant is compared against each of the block.size() values returned for the block.
        void check_block(const ScenarioBlock& block, bool* out) const override {
            Real scratch[ScenarioBlock::capacity];
            const Real* x = payoff_->values(block, scratch);
            for (Size b = 0; b < block.size(); ++b)
                out[b] = Op::apply(x[b], v_);
        }
    };

    // Same as the constant form but with the operands swapped, so GreaterThan here means v_ >
    // payoff.
    template <class Op>
    class RelationalReverseConstOpConditionMC : public RelationalReverseConstConditionMC {
      public:
        using RelationalReverseConstConditionMC::RelationalReverseConstConditionMC;
        // The constant comes first in the name to match the order of the operands.
        std::string name() const override { return fixedText(v_) + Op::sign() + payoff_->name(); }
        bool check(const ScenarioPath& p) const override {
            return Op::apply(v_, payoff_->calc_payoff(p));
        }
        bool check(const Date& d) const override { return Op::apply(v_, payoff_->calc_payoff(d)); }
        void check_block(const ScenarioBlock& block, bool* out) const override {
            Real scratch[ScenarioBlock::capacity];
            const Real* x = payoff_->values(block, scratch);
            for (Size b = 0; b < block.size(); ++b)
                out[b] = Op::apply(v_, x[b]);
        }
    };

// For one comparison, the macro generates three classes: Name##ConditionMC for payoff against
// payoff, Name##ConstConditionMC for payoff against constant, and Name##ReverseConstConditionMC
// for constant against payoff. Each inherits its constructors unchanged. For example, (LessThan,
// Less) yields LessThanConditionMC, LessThanConstConditionMC and LessThanReverseConstConditionMC.
#define KESTROVA_RELATIONAL_CONDITIONS(Name, Op)                                                   \
    class Name##ConditionMC : public RelationalOpConditionMC<condition_ops::Op> {                  \
      public:                                                                                      \
        using RelationalOpConditionMC::RelationalOpConditionMC;                                    \
    };                                                                                             \
    class Name##ConstConditionMC : public RelationalConstOpConditionMC<condition_ops::Op> {        \
      public:                                                                                      \
        using RelationalConstOpConditionMC::RelationalConstOpConditionMC;                          \
    };                                                                                             \
    class Name##ReverseConstConditionMC                                                            \
        : public RelationalReverseConstOpConditionMC<condition_ops::Op> {                          \
      public:                                                                                      \
        using RelationalReverseConstOpConditionMC::RelationalReverseConstOpConditionMC;            \
    };

    // Six comparisons times three forms gives eighteen concrete classes. The macro is undefined
    // right after, so its name does not leak to includers.
    KESTROVA_RELATIONAL_CONDITIONS(LessThan, Less)
    KESTROVA_RELATIONAL_CONDITIONS(LessThanEqual, LessEqual)
    KESTROVA_RELATIONAL_CONDITIONS(Equal, Equal)
    KESTROVA_RELATIONAL_CONDITIONS(NotEqual, NotEqual)
    KESTROVA_RELATIONAL_CONDITIONS(GreaterThan, Greater)
    KESTROVA_RELATIONAL_CONDITIONS(GreaterThanEqual, GreaterEqual)
#undef KESTROVA_RELATIONAL_CONDITIONS

    // Comparisons of payoffs, and of payoffs with numbers on either side.
    ext::shared_ptr<ConditionMC> operator<(const ext::shared_ptr<PayoffMC>& p,
                                           const ext::shared_ptr<PayoffMC>& q);
    ext::shared_ptr<ConditionMC> operator<=(const ext::shared_ptr<PayoffMC>& p,
                                            const ext::shared_ptr<PayoffMC>& q);
    ext::shared_ptr<ConditionMC> operator==(const ext::shared_ptr<PayoffMC>& p,
                                            const ext::shared_ptr<PayoffMC>& q);
    ext::shared_ptr<ConditionMC> operator!=(const ext::shared_ptr<PayoffMC>& p,
                                            const ext::shared_ptr<PayoffMC>& q);
    ext::shared_ptr<ConditionMC> operator>(const ext::shared_ptr<PayoffMC>& p,
                                           const ext::shared_ptr<PayoffMC>& q);
    ext::shared_ptr<ConditionMC> operator>=(const ext::shared_ptr<PayoffMC>& p,
                                            const ext::shared_ptr<PayoffMC>& q);
    // Overloads with the number on the right side of the operator.
    ext::shared_ptr<ConditionMC> operator<(const ext::shared_ptr<PayoffMC>& p, Real v);
    ext::shared_ptr<ConditionMC> operator<=(const ext::shared_ptr<PayoffMC>& p, Real v);
    ext::shared_ptr<ConditionMC> operator==(const ext::shared_ptr<PayoffMC>& p, Real v);
    ext::shared_ptr<ConditionMC> operator!=(const ext::shared_ptr<PayoffMC>& p, Real v);
    ext::shared_ptr<ConditionMC> operator>(const ext::shared_ptr<PayoffMC>& p, Real v);
    ext::shared_ptr<ConditionMC> operator>=(const ext::shared_ptr<PayoffMC>& p, Real v);
    // Overloads with the number on the left; the number keeps its left position in the comparison.
    ext::shared_ptr<ConditionMC> operator<(Real v, const ext::shared_ptr<PayoffMC>& p);
    ext::shared_ptr<ConditionMC> operator<=(Real v, const ext::shared_ptr<PayoffMC>& p);
    ext::shared_ptr<ConditionMC> operator==(Real v, const ext::shared_ptr<PayoffMC>& p);
    ext::shared_ptr<ConditionMC> operator!=(Real v, const ext::shared_ptr<PayoffMC>& p);
    ext::shared_ptr<ConditionMC> operator>(Real v, const ext::shared_ptr<PayoffMC>& p);
    ext::shared_ptr<ConditionMC> operator>=(Real v, const ext::shared_ptr<PayoffMC>& p);

    //! the comparison named by \p operand ("<" or "lt", "<=" or "le", ...)
    ext::shared_ptr<ConditionMC> makeRelationalConditionMC(const ext::shared_ptr<PayoffMC>& p1,
                                                           const std::string& operand,
                                                           const ext::shared_ptr<PayoffMC>& p2);
    // String-selected comparison of a payoff against a constant on the right.
    ext::shared_ptr<ConditionMC> makeRelationalConditionMC(const ext::shared_ptr<PayoffMC>& p1,
                                                           const std::string& operand, Real v);
    // String-selected comparison of a constant on the left against a payoff.
    ext::shared_ptr<ConditionMC> makeRelationalConditionMC(Real v, const std::string& operand,
                                                           const ext::shared_ptr<PayoffMC>& p2);

} // namespace QuantLib

#endif
