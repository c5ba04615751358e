/*
 * Evaluates a child condition over a list of dates, requiring it on every date (AND, all_ true) or
 * on any date (OR, all_ false). At construction, dates before the evaluation date are checked once
 * against history, and the outcome is kept in pastResult_. setLocation builds an interpolation
 * helper for each remaining date on the bound time grid. The path and block checks read these
 * helpers in order and stop as soon as a date decides the outcome, so setLocation must run before
 * future dates can count.
 */
#include <algorithm>
#include <ql/errors.hpp>
#include <ql/time/daycounters/actualactual.hpp>
#include <qle/instruments/payoff/datesconditionmc.hpp>

namespace QuantLib {

    // pastResult_ starts at the neutral value all_ and flips at most once. For AND with past
    // checks true, false, true, the second date sets it false and the third is never checked.
    DatesConditionMC::DatesConditionMC(ext::shared_ptr<ConditionMC> condition,
                                       std::vector<Date> dates, bool all)
        : condition_(std::move(condition)), dates_(std::move(dates)), all_(all), pastResult_(all) {
        QL_REQUIRE(condition_, "condition is null");
        setDepth({condition_.get()});
        QL_REQUIRE(!dates_.empty(), "dates"
                                        << " is empty");
        // Dates on or after this date are left to the paths.
        const Date e = evaluationDate();
        for (const Date& d : dates_) {
            if (d >= e)
                continue;
            pastDates_.push_back(d);
            // Decided by the first past date that disagrees; the rest are not read.
            if (pastResult_ == all_ && condition_->check(d) != all_)
                pastResult_ = !all_;
        }
    }

    std::string DatesConditionMC::name() const {
        return (all_ ? "ANDDates(" : "ORDates(") + condition_->name() + ")";
    }

    void DatesConditionMC::setLocation(const LocationHelper& h) const {
        condition_->setLocation(h);
        const Date e = evaluationDate();
        // Clearing first keeps repeated bindings from stacking duplicate helpers.
        helpers_.clear();
        for (const Date& d : dates_)
            if (d >= e)
                helpers_.emplace_back(d, h.timeGrid, ActualActual(ActualActual::ISDA));
    }

    bool DatesConditionMC::check(const ScenarioPath& p) const {
        // A past date that already decided the outcome makes the path irrelevant.
        if (pastResult_ != all_)
            return pastResult_;
        // No future dates and no deciding past date: the neutral value stands, true for AND and
        // false for OR.
        if (helpers_.empty())
            return all_;
        // The guard restores the path's current point after the loop moves it to each date.
        ScenarioPath::PointGuard guard(p);
        for (const LinearInterpolationHelper& h : helpers_) {
            p.set_current_underlyings_interp(h);
            if (condition_->check(p) != all_)
                return !all_;
        }
        return all_;
    }

    void DatesConditionMC::check_block(const ScenarioBlock& block, bool* out) const {
        const Size n = block.size();
        // Both cases fill pastResult_: when it differs from all_ it is used directly, otherwise
        // all_ equals it.
        if (pastResult_ != all_ || helpers_.empty()) {
            std::fill(out, out + n, pastResult_ != all_ ? pastResult_ : all_);
            return;
        }
        std::fill(out, out + n, all_);
        // open marks scenarios still undecided; x receives the child's results for the current
        // sub-block.
        bool open[ScenarioBlock::capacity], x[ScenarioBlock::capacity];
        std::fill(open, open + n, true);
        ScenarioBlock::PointGuard guard(block);
        for (const LinearInterpolationHelper& h : helpers_) {
            Size left = 0;
            // The child runs only on the open scenarios; at[i] maps sub-block entry i back to its
            // index in the full block.
            block.where(open, true, [&](const ScenarioBlock& sub, const Size* at) {
                sub.moveTo(h);
                condition_->check_block(sub, x);
                for (Size i = 0; i < sub.size(); ++i)
                    if (x[i] != all_) {
                        out[at[i]] = !all_;
                        open[at[i]] = false;
                    } else {
                        ++left;
                    }
            });
            // left counts scenarios that stayed undecided at this date; when none remain, later
            // dates are skipped.
            if (left == 0)
                return;
        }
    }

    bool DatesConditionMC::check(const Date& d) const {
        // Only dates before the evaluation date can be answered from history; each past date up to
        // d is checked again through the child.
        QL_REQUIRE(d < evaluationDate(), "date must be earlier than evaluationDate");
        for (const Date& pd : pastDates_)
            if (pd <= d && condition_->check(pd) != all_)
                return !all_;
        return all_;
    }

    ext::shared_ptr<ConditionMC> makeDatesConditionMC(const ext::shared_ptr<ConditionMC>& condition,
                                                      const std::vector<Date>& dates,
                                                      const std::string& operand) {
        // Any other operand string throws.
        if (operand == "&&" || operand == "and")
            return ext::make_shared<ANDDatesConditionMC>(condition, dates);
        if (operand == "||" || operand == "or")
            return ext::make_shared<ORDatesConditionMC>(condition, dates);
        QL_FAIL("unknown operand for DatesCondition - " << operand << " availables are [&&, ||]");
    }

} // namespace QuantLib
