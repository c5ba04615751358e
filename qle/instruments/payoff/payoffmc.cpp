/*
 * Builds the payoff node tree and evaluates its combining nodes in three modes: per path, per past
 * date, and per block of scenarios. Constructors refuse null children and pass them to setDepth.
 * setLocation and the name lists, merged through mergeNames, walk down into every child. In block
 * mode a node asks a child for values(), which may return a column in place or fill the array the
 * node passes as scratch, often out itself. The free operators and makeBinaryFunctionPayoffMC only
 * wrap their operands in the matching node.
 */
#include <algorithm>
#include <cmath>
#include <ql/errors.hpp>
#include <qle/instruments/payoff/payoffmc.hpp>

namespace QuantLib {

    ext::shared_ptr<PayoffMC> MakeConstantPayoffMCPtr(Real v) {
        // Used by the numeric ConditionPayoffMC constructors, so numbers become ConstantPayoffMC
        // nodes that ConditionPayoffMC recognises.
        return ext::make_shared<ConstantPayoffMC>(v);
    }

    IndexPayoffMC::IndexPayoffMC(const std::string& name)
        : index_(ext::make_shared<IndexMC>(name)) {}

    UnaryPayoffMC::UnaryPayoffMC(ext::shared_ptr<PayoffMC> payoff) : payoff_(std::move(payoff)) {
        // A null child is refused here, so no evaluation method has to test payoff_.
        QL_REQUIRE(payoff_, "payoffMC is null");
        setDepth({payoff_.get()});
    }

    LinearPayoffMC::LinearPayoffMC(ext::shared_ptr<PayoffMC> payoff, Real multiple, Real spread)
        : UnaryPayoffMC(std::move(payoff)), multiple_(multiple), spread_(spread) {}

    std::string LinearPayoffMC::name() const {
        // The text joins the multiple, '*', the child's name, '+' and the spread in that order,
        // whatever their signs.
        return fixedText(multiple_) + "*" + payoff_->name() + "+" + fixedText(spread_);
    }

    Real LinearPayoffMC::calc_payoff(const ScenarioPath& p) const {
        // std::fma gives multiple*x+spread with a single rounding; e.g. multiple 2, child 3,
        // spread 0.5 gives 6.5.
        return std::fma(multiple_, payoff_->calc_payoff(p), spread_);
    }

    Real LinearPayoffMC::calc_payoff(const Date& d) const {
        return std::fma(multiple_, payoff_->calc_payoff(d), spread_);
    }

    void LinearPayoffMC::calc_block(const ScenarioBlock& block, Real* out) const {
        // The child may fill out as its scratch and return it, so x can alias out. Each out[b] is
        // written only after x[b] is read, which keeps that aliasing harmless.
        const Real* x = payoff_->values(block, out);
        for (Size b = 0; b < block.size(); ++b)
            out[b] = std::fma(multiple_, x[b], spread_);
    }

    BinaryPayoffMC::BinaryPayoffMC(ext::shared_ptr<PayoffMC> first,
                                   ext::shared_ptr<PayoffMC> second)
        : first_(std::move(first)), second_(std::move(second)) {
        QL_REQUIRE(first_, "first payoffMC is null");
        QL_REQUIRE(second_, "second payoffMC is null");
        // Both children go to setDepth in evaluation order, first then second.
        setDepth({first_.get(), second_.get()});
    }

    void BinaryPayoffMC::setLocation(const LocationHelper& h) const {
        // The first child is bound before the second, so a binding error in the first is the one
        // reported when both would fail.
        first_->setLocation(h);
        second_->setLocation(h);
    }

    std::vector<std::string> BinaryPayoffMC::index_names() const {
        // The two children's lists go to mergeNames as one list of lists, first child's names
        // first.
        return mergeNames({first_->index_names(), second_->index_names()});
    }

    std::vector<std::string> BinaryPayoffMC::model_names() const {
        return mergeNames({first_->model_names(), second_->model_names()});
    }

    MultaryPayoffMC::MultaryPayoffMC(std::vector<ext::shared_ptr<PayoffMC>> payoffs)
        : payoffs_(std::move(payoffs)) {
        // An empty list is refused, so every multary node has at least one child. Each null entry
        // is reported with its position.
        QL_REQUIRE(!payoffs_.empty(), "payoff list is empty");
        for (Size i = 0; i < payoffs_.size(); ++i)
            QL_REQUIRE(payoffs_[i], "payoffMC[" << i << "] is null");
        // The vector of children goes to setDepth as it is.
        setDepth(payoffs_);
    }

    void MultaryPayoffMC::setLocation(const LocationHelper& h) const {
        for (const auto& p : payoffs_)
            p->setLocation(h);
    }

    std::vector<std::string> MultaryPayoffMC::index_names() const {
        std::vector<std::vector<std::string>> l;
        for (const auto& p : payoffs_)
            l.push_back(p->index_names());
        return mergeNames(l);
    }

    std::vector<std::string> MultaryPayoffMC::model_names() const {
        std::vector<std::vector<std::string>> l;
        for (const auto& p : payoffs_)
            l.push_back(p->model_names());
        return mergeNames(l);
    }

    ConditionPayoffMC::ConditionPayoffMC(ext::shared_ptr<ConditionMC> condition,
                                         ext::shared_ptr<PayoffMC> payoffTrue,
                                         ext::shared_ptr<PayoffMC> payoffFalse)
        : condition_(std::move(condition)), true_(std::move(payoffTrue)),
          false_(std::move(payoffFalse)) {
        QL_REQUIRE(condition_, "conditionMC is null");
        QL_REQUIRE(true_, "payoffMCTrue is null");
        QL_REQUIRE(false_, "payoffMCFalse is null");
        setDepth({condition_.get(), true_.get(), false_.get()});
        // Which branches are plain constants is decided once here, so calc_block needs no type
        // test per block. The cast yields null for any other node type.
        constant_[0] = dynamic_cast<const ConstantPayoffMC*>(true_.get());
        constant_[1] = dynamic_cast<const ConstantPayoffMC*>(false_.get());
    }

    // The numeric forms wrap each number in a ConstantPayoffMC and delegate, so the constant fast
    // paths in calc_block apply to them.
    ConditionPayoffMC::ConditionPayoffMC(ext::shared_ptr<ConditionMC> condition, Real valueTrue,
                                         ext::shared_ptr<PayoffMC> payoffFalse)
        : ConditionPayoffMC(std::move(condition), MakeConstantPayoffMCPtr(valueTrue),
                            std::move(payoffFalse)) {}

    ConditionPayoffMC::ConditionPayoffMC(ext::shared_ptr<ConditionMC> condition,
                                         ext::shared_ptr<PayoffMC> payoffTrue, Real valueFalse)
        : ConditionPayoffMC(std::move(condition), std::move(payoffTrue),
                            MakeConstantPayoffMCPtr(valueFalse)) {}

    ConditionPayoffMC::ConditionPayoffMC(ext::shared_ptr<ConditionMC> condition, Real valueTrue,
                                         Real valueFalse)
        : ConditionPayoffMC(std::move(condition), MakeConstantPayoffMCPtr(valueTrue),
                            MakeConstantPayoffMCPtr(valueFalse)) {}

    std::string ConditionPayoffMC::name() const {
        // The text shows only the two branches, not the condition.
        return "true(" + true_->name() + "), false(" + false_->name() + ")";
    }

    Real ConditionPayoffMC::calc_payoff(const ScenarioPath& p) const {
        // Only the selected branch is evaluated, so the other branch's indexes are not read for
        // this path.
        return condition_->check(p) ? true_->calc_payoff(p) : false_->calc_payoff(p);
    }

    void ConditionPayoffMC::calc_block(const ScenarioBlock& block, Real* out) const {
        // Sized to the block capacity; only the first block.size() entries are filled and read.
        bool holds[ScenarioBlock::capacity];
        condition_->check_block(block, holds);
        // With both branches constant, each scenario just picks one of two numbers, and no child
        // is called.
        if (constant_[0] && constant_[1]) {
            const Real t = constant_[0]->value(), f = constant_[1]->value();
            for (Size b = 0; b < block.size(); ++b)
                out[b] = holds[b] ? t : f;
            return;
        }
        // The count of scenarios where the condition holds decides between the whole-block
        // shortcuts and the split below.
        const Size n = Size(std::count(holds, holds + block.size(), true));
        // Every scenario takes the true branch, so it writes the whole block straight into out,
        // with no split or scatter.
        if (n == block.size()) {
            true_->calc_block(block, out);
            return;
        }
        // No scenario takes the true branch, so the false branch fills out directly.
        if (n == 0) {
            false_->calc_block(block, out);
            return;
        }
        // Scratch for the sub-blocks' values, kept apart from out so that scattering into out
        // cannot overwrite values still being read.
        Real x[ScenarioBlock::capacity];
        // Mixed case: each pass writes only the positions of its own branch, and the other pass
        // fills the rest, so out is complete after both passes.
        for (bool branch : {true, false}) {
            // a constant branch is written in place: nothing to gather
            if (const ConstantPayoffMC* c = constant_[branch ? 0 : 1]) {
                const Real v = c->value();
                for (Size b = 0; b < block.size(); ++b)
                    out[b] = holds[b] == branch ? v : out[b];
                continue;
            }
            // where hands the callback a sub-block of this branch's scenarios and their positions
            // `at`, and each v[i] lands in out[at[i]]. For example, with holds {true, false, true}
            // the true pass writes positions 0 and 2.
            block.where(holds, branch, [&](const ScenarioBlock& sub, const Size* at) {
                // The branch may return its own column of sub or fill x, and either way v is read
                // at once before the next sub-block.
                const Real* v = (branch ? true_ : false_)->values(sub, x);
                for (Size i = 0; i < sub.size(); ++i)
                    out[at[i]] = v[i];
            });
        }
    }

    Real ConditionPayoffMC::calc_payoff(const Date& d) const {
        // The past-date mode follows the same choice as a path, using the condition checked on the
        // date.
        return condition_->check(d) ? true_->calc_payoff(d) : false_->calc_payoff(d);
    }

    void ConditionPayoffMC::setLocation(const LocationHelper& h) const {
        // The condition is bound as well as both branches, since it reads its own indexes on each
        // path.
        condition_->setLocation(h);
        true_->setLocation(h);
        false_->setLocation(h);
    }

    std::vector<std::string> ConditionPayoffMC::index_names() const {
        // The condition's names come before those of the true and false branches.
        return mergeNames({condition_->index_names(), true_->index_names(), false_->index_names()});
    }

    std::vector<std::string> ConditionPayoffMC::model_names() const {
        return mergeNames({condition_->model_names(), true_->model_names(), false_->model_names()});
    }

    ext::shared_ptr<PayoffMC> operator+(const ext::shared_ptr<PayoffMC>& p) {
        // Unary plus wraps in IdentityPayoffMC, which passes its child's values through unchanged.
        return ext::make_shared<IdentityPayoffMC>(p);
    }
    ext::shared_ptr<PayoffMC> operator-(const ext::shared_ptr<PayoffMC>& p) {
        // Negation is multiplication by -1 with reversed set, so the text prints the constant
        // before the child.
        return ext::make_shared<MultiplicationConstPayoffMC>(p, -1.0, true);
    }
    ext::shared_ptr<PayoffMC> operator+(const ext::shared_ptr<PayoffMC>& p,
                                        const ext::shared_ptr<PayoffMC>& q) {
        return ext::make_shared<AdditionPayoffMC>(p, q);
    }
    ext::shared_ptr<PayoffMC> operator-(const ext::shared_ptr<PayoffMC>& p,
                                        const ext::shared_ptr<PayoffMC>& q) {
        return ext::make_shared<SubtractionPayoffMC>(p, q);
    }
    ext::shared_ptr<PayoffMC> operator*(const ext::shared_ptr<PayoffMC>& p,
                                        const ext::shared_ptr<PayoffMC>& q) {
        return ext::make_shared<MultiplicationPayoffMC>(p, q);
    }
    ext::shared_ptr<PayoffMC> operator/(const ext::shared_ptr<PayoffMC>& p,
                                        const ext::shared_ptr<PayoffMC>& q) {
        return ext::make_shared<DivisionPayoffMC>(p, q);
    }
    ext::shared_ptr<PayoffMC> operator+(const ext::shared_ptr<PayoffMC>& p, Real v) {
        // For the commutative forms the last argument only decides whether the text prints the
        // constant first; the value is the same.
        return ext::make_shared<AdditionConstPayoffMC>(p, v, false);
    }
    ext::shared_ptr<PayoffMC> operator+(Real v, const ext::shared_ptr<PayoffMC>& p) {
        return ext::make_shared<AdditionConstPayoffMC>(p, v, true);
    }
    ext::shared_ptr<PayoffMC> operator-(const ext::shared_ptr<PayoffMC>& p, Real v) {
        // p - v and v - p are different node types, since subtraction and division need the
        // operand order in the value, not just the text.
        return ext::make_shared<SubtractionConstPayoffMC>(p, v);
    }
    ext::shared_ptr<PayoffMC> operator-(Real v, const ext::shared_ptr<PayoffMC>& p) {
        return ext::make_shared<SubtractionReverseConstPayoffMC>(v, p);
    }
    ext::shared_ptr<PayoffMC> operator*(const ext::shared_ptr<PayoffMC>& p, Real v) {
        return ext::make_shared<MultiplicationConstPayoffMC>(p, v, false);
    }
    ext::shared_ptr<PayoffMC> operator*(Real v, const ext::shared_ptr<PayoffMC>& p) {
        return ext::make_shared<MultiplicationConstPayoffMC>(p, v, true);
    }
    ext::shared_ptr<PayoffMC> operator/(const ext::shared_ptr<PayoffMC>& p, Real v) {
        return ext::make_shared<DivisionConstPayoffMC>(p, v);
    }
    ext::shared_ptr<PayoffMC> operator/(Real v, const ext::shared_ptr<PayoffMC>& p) {
        return ext::make_shared<DivisionReverseConstPayoffMC>(v, p);
    }

    ext::shared_ptr<PayoffMC> makeBinaryFunctionPayoffMC(const ext::shared_ptr<PayoffMC>& p1,
                                                         const ext::shared_ptr<PayoffMC>& p2,
                                                         const std::string& func_name) {
        // Names are matched exactly and case-sensitively. Anything else fails with the list of
        // accepted names.
        if (func_name == "min")
            return ext::make_shared<MinPayoffMC>(p1, p2);
        if (func_name == "max")
            return ext::make_shared<MaxPayoffMC>(p1, p2);
        QL_FAIL("unknown func_name for BinaryFunctionPayoffMC - " << func_name
                                                                  << " availables are [min, max]");
    }

} // namespace QuantLib
