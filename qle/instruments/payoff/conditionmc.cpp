/*
 * Builds the boolean nodes of the trees. The list nodes (AND, OR, XOR, NOT) share ListConditionMC,
 * which owns their children, passes binding and name collection down to each child, and sets its
 * depth from them. Path and date checks stop at the first child that decides the result. Block
 * checks for AND and OR run each later child only on the scenarios still undecided, while XOR runs
 * both children on every scenario. Relational nodes compare two payoffs, or a payoff and a number:
 * the factories map an operator string to one of six comparison templates, and the operator
 * overloads build the named comparison classes directly.
 */
#include <ql/errors.hpp>
#include <qle/instruments/payoff/conditionmc.hpp>
#include <sstream>

namespace QuantLib {

    ListConditionMC::ListConditionMC(std::vector<ext::shared_ptr<ConditionMC>> conditions,
                                     Size minimum)
        : conditions_(std::move(conditions)) {
        // AND and OR pass a minimum of 2. XOR and NOT pass 0 and fill conditions_ themselves
        // afterwards, so the check here always passes for them.
        QL_REQUIRE(conditions_.size() >= minimum, "at least 2 conditions is required");
        for (Size i = 0; i < conditions_.size(); ++i)
            QL_REQUIRE(conditions_[i], "condition[" << i << "] is null");
        // Runs after the null checks because it dereferences every child.
        setDepth(conditions_);
    }

    // Every child is bound to the same layout; a subtree that skipped this would read columns it
    // was never given.
    void ListConditionMC::setLocation(const LocationHelper& h) const {
        for (const auto& c : conditions_)
            c->setLocation(h);
    }

    // Each child's names are merged into one sorted list with no duplicates.
    std::vector<std::string> ListConditionMC::index_names() const {
        std::vector<std::vector<std::string>> l;
        for (const auto& c : conditions_)
            l.push_back(c->index_names());
        return mergeNames(l);
    }

    std::vector<std::string> ListConditionMC::model_names() const {
        std::vector<std::vector<std::string>> l;
        for (const auto& c : conditions_)
            l.push_back(c->model_names());
        return mergeNames(l);
    }

    // Puts sep only between names, never before the first: "a", "b", "c" become "a" sep "b" sep
    // "c". An empty list gives an empty string.
    std::string ListConditionMC::joined(const char* sep) const {
        std::string s;
        for (Size i = 0; i < conditions_.size(); ++i)
            s += (i ? sep : "") + conditions_[i]->name();
        return s;
    }

    namespace {
        // Stops at the first false, so later children are not evaluated; an empty list gives true.
        template <class At>
        bool all(const std::vector<ext::shared_ptr<ConditionMC>>& l, const At& at) {
            for (const auto& c : l)
                if (!c->check(at))
                    return false;
            return true;
        }
        // Stops at the first true; an empty list gives false.
        template <class At>
        bool any(const std::vector<ext::shared_ptr<ConditionMC>>& l, const At& at) {
            for (const auto& c : l)
                if (c->check(at))
                    return true;
            return false;
        }
        /*! every path's result is \p settled once a condition gives it: the later
            conditions are read only on the paths still open, as && and || read them */
        void shortCircuit(const std::vector<ext::shared_ptr<ConditionMC>>& l,
                          const ScenarioBlock& block, bool settled, bool* out) {
            // Paths that no child settles keep !settled. For AND, settled is false, so paths every
            // child passes end up true.
            std::fill(out, out + block.size(), !settled);
            // These are stack arrays, so block.size() must not exceed ScenarioBlock::capacity.
            bool open[ScenarioBlock::capacity], x[ScenarioBlock::capacity];
            std::fill(open, open + block.size(), true);
            for (const auto& c : l) {
                Size left = 0;
                // The callback gets a sub-block of the open paths; at[i] is row i's index in
                // block, and out and open are indexed through it.
                block.where(open, true, [&](const ScenarioBlock& sub, const Size* at) {
                    c->check_block(sub, x);
                    for (Size i = 0; i < sub.size(); ++i)
                        if (x[i] == settled) {
                            out[at[i]] = settled;
                            open[at[i]] = false;
                        } else {
                            ++left;
                        }
                });
                // Stops once no path is open. Example, AND of c1 and c2 over 4 paths: c1 gives F,
                // T, F, T, so paths 0 and 2 settle false, left = 2, and c2 runs only on paths 1
                // and 3.
                if (left == 0)
                    return;
            }
        }
        std::vector<ext::shared_ptr<ConditionMC>> pair(ext::shared_ptr<ConditionMC> a,
                                                       ext::shared_ptr<ConditionMC> b) {
            // Lets the two-child constructors feed the list base, which then checks both children
            // for null.
            return {std::move(a), std::move(b)};
        }
    } // namespace

    ANDConditionMC::ANDConditionMC(std::vector<ext::shared_ptr<ConditionMC>> conditions)
        : ListConditionMC(std::move(conditions), 2) {}
    ANDConditionMC::ANDConditionMC(ext::shared_ptr<ConditionMC> c1, ext::shared_ptr<ConditionMC> c2)
        : ListConditionMC(pair(std::move(c1), std::move(c2)), 2) {}
    // Children are checked in order on the same path; each sees the cursor wherever the previous
    // child left it.
    bool ANDConditionMC::check(const ScenarioPath& p) const { return all(conditions_, p); }
    bool ANDConditionMC::check(const Date& d) const { return all(conditions_, d); }
    void ANDConditionMC::check_block(const ScenarioBlock& block, bool* out) const {
        // Settles a path as soon as a child gives false.
        shortCircuit(conditions_, block, false, out);
    }

    ORConditionMC::ORConditionMC(std::vector<ext::shared_ptr<ConditionMC>> conditions)
        : ListConditionMC(std::move(conditions), 2) {}
    ORConditionMC::ORConditionMC(ext::shared_ptr<ConditionMC> c1, ext::shared_ptr<ConditionMC> c2)
        : ListConditionMC(pair(std::move(c1), std::move(c2)), 2) {}
    bool ORConditionMC::check(const ScenarioPath& p) const { return any(conditions_, p); }
    bool ORConditionMC::check(const Date& d) const { return any(conditions_, d); }
    void ORConditionMC::check_block(const ScenarioBlock& block, bool* out) const {
        // Settles a path as soon as a child gives true.
        shortCircuit(conditions_, block, true, out);
    }

    XORConditionMC::XORConditionMC(ext::shared_ptr<ConditionMC> c1, ext::shared_ptr<ConditionMC> c2)
        : ListConditionMC({}, 0) {
        QL_REQUIRE(c1, "first condition is null");
        QL_REQUIRE(c2, "second condition is null");
        conditions_ = pair(std::move(c1), std::move(c2));
        setDepth(conditions_);
    }
    bool XORConditionMC::check(const ScenarioPath& p) const {
        bool a = conditions_[0]->check(p);
        // Both children are always evaluated, since XOR cannot be decided by one operand.
        return a != conditions_[1]->check(p);
    }
    void XORConditionMC::check_block(const ScenarioBlock& block, bool* out) const {
        bool b[ScenarioBlock::capacity];
        // out holds the first child's results and is then overwritten in place; b must hold up to
        // ScenarioBlock::capacity entries.
        conditions_[0]->check_block(block, out);
        conditions_[1]->check_block(block, b);
        for (Size i = 0; i < block.size(); ++i)
            out[i] = out[i] != b[i];
    }
    bool XORConditionMC::check(const Date& d) const {
        bool a = conditions_[0]->check(d);
        return a != conditions_[1]->check(d);
    }

    // Stores one child in the shared list, so binding, names and depth all come from it.
    NOTConditionMC::NOTConditionMC(ext::shared_ptr<ConditionMC> c) : ListConditionMC({}, 0) {
        QL_REQUIRE(c, "condition is null");
        conditions_.push_back(std::move(c));
        setDepth(conditions_);
    }

    RangeConditionMC::RangeConditionMC(ext::shared_ptr<PayoffMC> payoff, Real a, Real b)
        : payoff_(std::move(payoff)), a_(a), b_(b) {
        QL_REQUIRE(payoff_, "payoffMC is null");
        setDepth({payoff_.get()});
    }

    std::string RangeConditionMC::name() const {
        // A payoff named "x" with bounds 1 and 2 prints as "x in [1.000000,2.000000]".
        return payoff_->name() + " in [" + fixedText(a_) + "," + fixedText(b_) + "]";
    }

    RelationalConditionMC::RelationalConditionMC(ext::shared_ptr<PayoffMC> first,
                                                 ext::shared_ptr<PayoffMC> second)
        : first_(std::move(first)), second_(std::move(second)) {
        QL_REQUIRE(first_, "first payoffMC is null");
        QL_REQUIRE(second_, "second payoffMC is null");
        // The node is one level deeper than the deeper of its two operands.
        setDepth({first_.get(), second_.get()});
    }

    // Both operands are bound to the same layout.
    void RelationalConditionMC::setLocation(const LocationHelper& h) const {
        first_->setLocation(h);
        second_->setLocation(h);
    }

    std::vector<std::string> RelationalConditionMC::index_names() const {
        return mergeNames({first_->index_names(), second_->index_names()});
    }

    std::vector<std::string> RelationalConditionMC::model_names() const {
        return mergeNames({first_->model_names(), second_->model_names()});
    }

    RelationalConstConditionMC::RelationalConstConditionMC(ext::shared_ptr<PayoffMC> payoff, Real v)
        : payoff_(std::move(payoff)), v_(v) {
        QL_REQUIRE(payoff_, "payoffMC is null");
        // Only the payoff adds depth; the constant is a plain number.
        setDepth({payoff_.get()});
    }

    namespace {
        enum Relation { LT, LE, EQ, NE, GT, GE };

        Relation relationOf(const std::string& op) {
            // Only the exact symbols and the lower-case two-letter words match, so "LT" fails.
            if (op == "<" || op == "lt")
                return LT;
            if (op == "<=" || op == "le")
                return LE;
            if (op == "==" || op == "eq")
                return EQ;
            if (op == "!=" || op == "ne")
                return NE;
            if (op == ">" || op == "gt")
                return GT;
            if (op == ">=" || op == "ge")
                return GE;
            QL_FAIL("unknown operand for RelationalCondition - "
                    << op << " availables are [<, <=, ==, !=, >, >=]");
        }

        // One builder per operand form: A is the payoff-or-number on the left, B on the right.
        template <template <class> class Node, class A, class B>
        ext::shared_ptr<ConditionMC> build(Relation r, const A& a, const B& b) {
            using namespace condition_ops;
            // relationOf returns only these six values, so default stands for GE.
            switch (r) {
            case LT:
                return ext::make_shared<Node<Less>>(a, b);
            case LE:
                return ext::make_shared<Node<LessEqual>>(a, b);
            case EQ:
                return ext::make_shared<Node<Equal>>(a, b);
            case NE:
                return ext::make_shared<Node<NotEqual>>(a, b);
            case GT:
                return ext::make_shared<Node<Greater>>(a, b);
            default:
                return ext::make_shared<Node<GreaterEqual>>(a, b);
            }
        }
    } // namespace

    ext::shared_ptr<ConditionMC> makeRelationalConditionMC(const ext::shared_ptr<PayoffMC>& p1,
                                                           const std::string& operand,
                                                           const ext::shared_ptr<PayoffMC>& p2) {
        // Two payoffs, compared in the order given.
        return build<RelationalOpConditionMC>(relationOf(operand), p1, p2);
    }

    ext::shared_ptr<ConditionMC> makeRelationalConditionMC(const ext::shared_ptr<PayoffMC>& p1,
                                                           const std::string& operand, Real v) {
        // Payoff on the left, number on the right.
        return build<RelationalConstOpConditionMC>(relationOf(operand), p1, v);
    }

    ext::shared_ptr<ConditionMC> makeRelationalConditionMC(Real v, const std::string& operand,
                                                           const ext::shared_ptr<PayoffMC>& p2) {
        // Number on the left: "2 < p" becomes the reverse node holding 2 and p, so the operand
        // order is kept.
        return build<RelationalReverseConstOpConditionMC>(relationOf(operand), v, p2);
    }

    // These overloads are found by argument-dependent lookup. Writing p == q for two
    // ext::shared_ptr<PayoffMC> therefore builds a condition instead of comparing pointers.
    ext::shared_ptr<ConditionMC> operator<(const ext::shared_ptr<PayoffMC>& p,
                                           const ext::shared_ptr<PayoffMC>& q) {
        return ext::make_shared<LessThanConditionMC>(p, q);
    }
    ext::shared_ptr<ConditionMC> operator<=(const ext::shared_ptr<PayoffMC>& p,
                                            const ext::shared_ptr<PayoffMC>& q) {
        return ext::make_shared<LessThanEqualConditionMC>(p, q);
    }
    ext::shared_ptr<ConditionMC> operator==(const ext::shared_ptr<PayoffMC>& p,
                                            const ext::shared_ptr<PayoffMC>& q) {
        return ext::make_shared<EqualConditionMC>(p, q);
    }
    ext::shared_ptr<ConditionMC> operator!=(const ext::shared_ptr<PayoffMC>& p,
                                            const ext::shared_ptr<PayoffMC>& q) {
        return ext::make_shared<NotEqualConditionMC>(p, q);
    }
    ext::shared_ptr<ConditionMC> operator>(const ext::shared_ptr<PayoffMC>& p,
                                           const ext::shared_ptr<PayoffMC>& q) {
        return ext::make_shared<GreaterThanConditionMC>(p, q);
    }
    ext::shared_ptr<ConditionMC> operator>=(const ext::shared_ptr<PayoffMC>& p,
                                            const ext::shared_ptr<PayoffMC>& q) {
        return ext::make_shared<GreaterThanEqualConditionMC>(p, q);
    }
    // Payoff compared against a fixed number.
    ext::shared_ptr<ConditionMC> operator<(const ext::shared_ptr<PayoffMC>& p, Real v) {
        return ext::make_shared<LessThanConstConditionMC>(p, v);
    }
    ext::shared_ptr<ConditionMC> operator<=(const ext::shared_ptr<PayoffMC>& p, Real v) {
        return ext::make_shared<LessThanEqualConstConditionMC>(p, v);
    }
    ext::shared_ptr<ConditionMC> operator==(const ext::shared_ptr<PayoffMC>& p, Real v) {
        return ext::make_shared<EqualConstConditionMC>(p, v);
    }
    ext::shared_ptr<ConditionMC> operator!=(const ext::shared_ptr<PayoffMC>& p, Real v) {
        return ext::make_shared<NotEqualConstConditionMC>(p, v);
    }
    ext::shared_ptr<ConditionMC> operator>(const ext::shared_ptr<PayoffMC>& p, Real v) {
        return ext::make_shared<GreaterThanConstConditionMC>(p, v);
    }
    ext::shared_ptr<ConditionMC> operator>=(const ext::shared_ptr<PayoffMC>& p, Real v) {
        return ext::make_shared<GreaterThanEqualConstConditionMC>(p, v);
    }
    // Number on the left; the reverse classes keep that order.
    ext::shared_ptr<ConditionMC> operator<(Real v, const ext::shared_ptr<PayoffMC>& p) {
        return ext::make_shared<LessThanReverseConstConditionMC>(v, p);
    }
    ext::shared_ptr<ConditionMC> operator<=(Real v, const ext::shared_ptr<PayoffMC>& p) {
        return ext::make_shared<LessThanEqualReverseConstConditionMC>(v, p);
    }
    ext::shared_ptr<ConditionMC> operator==(Real v, const ext::shared_ptr<PayoffMC>& p) {
        return ext::make_shared<EqualReverseConstConditionMC>(v, p);
    }
    ext::shared_ptr<ConditionMC> operator!=(Real v, const ext::shared_ptr<PayoffMC>& p) {
        return ext::make_shared<NotEqualReverseConstConditionMC>(v, p);
    }
    ext::shared_ptr<ConditionMC> operator>(Real v, const ext::shared_ptr<PayoffMC>& p) {
        return ext::make_shared<GreaterThanReverseConstConditionMC>(v, p);
    }
    ext::shared_ptr<ConditionMC> operator>=(Real v, const ext::shared_ptr<PayoffMC>& p) {
        return ext::make_shared<GreaterThanEqualReverseConstConditionMC>(v, p);
    }

} // namespace QuantLib
