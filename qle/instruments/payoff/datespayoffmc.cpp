/*
 * Aggregates a payoff (minimum, maximum or average) over dates. DatesPayoffMC takes an explicit
 * date list. BetweenDatesPayoffMC takes a stepped window from a start to an end date. Past dates
 * are read from history: at construction for the list form, and at every setLocation for the
 * window form. Future points are read by moving the path or block to interpolated grid positions,
 * and guards restore the original point afterwards. Each result comes from DatesAggregate: values
 * are folded in one at a time with a running count, then finished with an explicit divisor.
 */
#include <algorithm>
#include <ql/errors.hpp>
#include <ql/time/daycounters/actualactual.hpp>
#include <qle/instruments/payoff/datespayoffmc.hpp>
#include <sstream>

namespace QuantLib {

    // Any value other than Minimum and Maximum is reported as "average".
    const char* DatesAggregate::text(Function f) {
        switch (f) {
        case Minimum:
            return "minimum";
        case Maximum:
            return "maximum";
        default:
            return "average";
        }
    }

    namespace {
        // node appears only in the error message, naming the caller.
        DatesAggregate::Function functionOf(const std::string& name, const char* node) {
            if (name == "minimum")
                return DatesAggregate::Minimum;
            if (name == "maximum")
                return DatesAggregate::Maximum;
            if (name == "average")
                return DatesAggregate::Average;
            QL_FAIL("unknown func_name for " << node << " - " << name
                                             << " availables are [minimum, maximum, average]");
        }
    } // namespace

    // Past values are read once here, against the evaluation date current at construction. Future
    // dates are only stored until setLocation turns them into helpers.
    DatesPayoffMC::DatesPayoffMC(ext::shared_ptr<PayoffMC> payoff, std::vector<Date> dates,
                                 DatesAggregate::Function f)
        : UnaryPayoffMC(std::move(payoff)), f_(f), dates_(std::move(dates)) {
        QL_REQUIRE(!dates_.empty(), "dates"
                                        << " is empty");
        const Date e = evaluationDate();
        for (const Date& d : dates_) {
            if (d < e) {
                pastDates_.push_back(d);
                pastValues_.push_back(payoff_->calc_payoff(d));
            } else {
                futureDates_.push_back(d);
            }
        }
    }

    std::string DatesPayoffMC::name() const {
        return payoff_->name() + "." + DatesAggregate::text(f_) + "(dates)";
    }

    void DatesPayoffMC::setLocation(const LocationHelper& h) const {
        payoff_->setLocation(h);
        // Future dates are placed on the bound grid's own axis, whatever its reference date.
        helpers_.clear();
        for (const Date& d : futureDates_)
            helpers_.emplace_back(d, h.timeGrid, ActualActual(ActualActual::ISDA));
    }

    Real DatesPayoffMC::calc_payoff(const ScenarioPath& p) const {
        // The node counts as bound when there is one helper per future date. With no future dates
        // both counts are zero, so the check passes without any binding.
        QL_REQUIRE(helpers_.size() == futureDates_.size(),
                   name() << " is not bound to a scenario file");
        DatesAggregate a(f_);
        for (Real v : pastValues_)
            a.add(v);
        if (!helpers_.empty()) {
            ScenarioPath::PointGuard guard(p);
            for (const LinearInterpolationHelper& h : helpers_) {
                p.set_current_underlyings_interp(h);
                a.add(payoff_->calc_payoff(p));
            }
        }
        // The divisor is the total number of dates, past and future together; for example, two
        // past and three future dates give five.
        return a.result(dates_.size());
    }

    // Each scenario starts from the past aggregate. count is the number of values folded in so
    // far, and it is passed to the static add so that each new value is combined with the right
    // weight.
    void DatesPayoffMC::calc_block(const ScenarioBlock& block, Real* out) const {
        QL_REQUIRE(helpers_.size() == futureDates_.size(),
                   name() << " is not bound to a scenario file");
        DatesAggregate past(f_);
        for (Real v : pastValues_)
            past.add(v);
        const Size n = block.size();
        // All scenarios share the same past part, so it is computed once and broadcast.
        std::fill(out, out + n, past.accumulated());
        Size count = past.count();
        if (!helpers_.empty()) {
            ScenarioBlock::PointGuard guard(block);
            Real scratch[ScenarioBlock::capacity];
            for (const LinearInterpolationHelper& h : helpers_) {
                block.moveTo(h);
                const Real* x = payoff_->values(block, scratch);
                for (Size b = 0; b < n; ++b)
                    out[b] = DatesAggregate::add(f_, out[b], count, x[b]);
                // count advances once per date, not once per scenario, since every scenario
                // receives one value per date.
                ++count;
            }
        }
        for (Size b = 0; b < n; ++b)
            out[b] = DatesAggregate::result(f_, out[b], dates_.size());
    }

    // Only the stored past values on or before d take part, and the divisor is how many were
    // found. A d earlier than every past date throws.
    Real DatesPayoffMC::calc_payoff(const Date& d) const {
        DatesAggregate a(f_);
        for (Size i = 0; i < pastDates_.size(); ++i)
            if (pastDates_[i] <= d)
                a.add(pastValues_[i]);
        QL_REQUIRE(a.count() > 0, name() << ": no past date on or before " << d << " to aggregate");
        return a.result(a.count());
    }

    // pastAggregate stands in for the history of the window; Null<Real>() means history is read at
    // binding.
    BetweenDatesPayoffMC::BetweenDatesPayoffMC(ext::shared_ptr<PayoffMC> payoff,
                                               const Date& startDate, const Date& endDate,
                                               DatesAggregate::Function f, const Period& step,
                                               Real pastAggregate)
        : UnaryPayoffMC(std::move(payoff)), f_(f), start_(startDate), end_(endDate), step_(step),
          givenAggregate_(pastAggregate) {
        // The window must be non-empty and step forward; a non-positive step would never pass
        // end_.
        QL_REQUIRE(start_ < end_, "startDate(" << start_
                                               << ") must be strictly earlier than endDate(" << end_
                                               << ")");
        QL_REQUIRE(step_.length() > 0, "step must be positive: " << step_);
        // Fixed at construction: a window that ended before the evaluation date never reads the
        // path.
        inThePast_ = end_ < evaluationDate();
    }

    std::string BetweenDatesPayoffMC::name() const {
        std::ostringstream s;
        s << payoff_->name() << "." << DatesAggregate::text(f_) << "(" << start_ << ", " << end_
          << ")";
        return s.str();
    }

    void BetweenDatesPayoffMC::setLocation(const LocationHelper& h) const {
        payoff_->setLocation(h);
        const Date e = evaluationDate();
        pastDates_.clear();
        // Dates run from start_ in steps of step_, rolled Following on the bound calendar. They
        // stop at end_ or at the evaluation date, whichever comes first, so only the historical
        // part is listed.
        for (Date d = start_; d <= end_ && d < e;
             d = h.calendar.advance(d, step_, Following, false))
            pastDates_.push_back(d);
        const ActualActual dc(ActualActual::ISDA);
        // The window ends fall between grid points and are read by interpolation; the points
        // between them are whole grid points.
        startHelper_ = LinearInterpolationHelper(start_, h.timeGrid, dc);
        endHelper_ = LinearInterpolationHelper(end_, h.timeGrid, dc);
        // History is read again at every binding: the past part follows the evaluation date.
        pastValues_.clear();
        // With a given aggregate, no history is read, but pastDates_ is still filled because the
        // divisor counts it.
        if (givenAggregate_ == Null<Real>())
            for (const Date& d : pastDates_)
                pastValues_.push_back(payoff_->calc_payoff(d));
        bound_ = true;
    }

    DatesAggregate BetweenDatesPayoffMC::past() const {
        QL_REQUIRE(bound_, name() << " is not bound to a scenario file");
        DatesAggregate a(f_);
        // A given aggregate enters as a single value, yet the divisor later uses
        // pastDates_.size(), so the given aggregate stands for all of those dates.
        if (givenAggregate_ != Null<Real>())
            a.add(givenAggregate_);
        else
            for (Real v : pastValues_)
                a.add(v);
        return a;
    }

    // Simulated values cover the grid points from the window start up to the block's current
    // point, capped at the window end, so the aggregate holds only what is known at the current
    // point.
    void BetweenDatesPayoffMC::calc_block(const ScenarioBlock& block, Real* out) const {
        const DatesAggregate a = past();
        const Size n = block.size();
        std::fill(out, out + n, a.accumulated());
        Size count = a.count(), onPath = 0;
        const Size current = block.pos();
        if (!inThePast_) {
            // If the current point is before the window start, last < startHelper_.pos and no
            // simulated value is added.
            const Size last = std::min(current, endHelper_.pos);
            if (startHelper_.pos <= last) {
                ScenarioBlock::PointGuard guard(block);
                Real scratch[ScenarioBlock::capacity];
                // Each grid point adds one value, and both onPath and count advance with it. The
                // start and end points use the interpolation helpers, and the rest use plain grid
                // indices.
                for (Size i = startHelper_.pos; i <= last; ++i, ++onPath, ++count) {
                    if (i == startHelper_.pos)
                        block.moveTo(startHelper_);
                    else if (i == endHelper_.pos)
                        block.moveTo(endHelper_);
                    else
                        block.moveTo(i);
                    const Real* x = payoff_->values(block, scratch);
                    for (Size b = 0; b < n; ++b)
                        out[b] = DatesAggregate::add(f_, out[b], count, x[b]);
                }
            }
        }
        // Divisor = simulated points + listed past dates. For example, three past dates plus two
        // points on the path give five.
        const Size divisor = onPath + pastDates_.size();
        // Throws when neither history nor the path supplied anything, for example a window that
        // starts after the current point and has no past dates.
        QL_REQUIRE(count > 0 && divisor > 0,
                   name() << ": no past fixing and no simulated value in the window up to grid "
                             "point "
                          << current);
        for (Size b = 0; b < n; ++b)
            out[b] = DatesAggregate::result(f_, out[b], divisor);
    }

    // Path form of calc_block: the same window walk and divisor, with the aggregate built one
    // value at a time.
    Real BetweenDatesPayoffMC::calc_payoff(const ScenarioPath& p) const {
        DatesAggregate a = past();
        Size onPath = 0;
        const Size current = p.pos;
        if (!inThePast_) {
            const Size last = std::min(current, endHelper_.pos);
            if (startHelper_.pos <= last) {
                ScenarioPath::PointGuard guard(p);
                for (Size i = startHelper_.pos; i <= last; ++i, ++onPath) {
                    if (i == startHelper_.pos)
                        p.set_current_underlyings_interp(startHelper_);
                    else if (i == endHelper_.pos)
                        p.set_current_underlyings_interp(endHelper_);
                    else
                        p.set_current_underlyings(i);
                    a.add(payoff_->calc_payoff(p));
                }
            }
        }
        const Size divisor = onPath + pastDates_.size();
        QL_REQUIRE(a.count() > 0 && divisor > 0,
                   name() << ": no past fixing and no simulated value in the window up to grid "
                             "point "
                          << current);
        return a.result(divisor);
    }

    Real BetweenDatesPayoffMC::calc_payoff(const Date& d) const {
        // Needs binding because pastDates_ is only listed in setLocation. History is read again
        // here for each date on or before d, and never through a given aggregate.
        QL_REQUIRE(bound_, name() << " is not bound to a scenario file");
        DatesAggregate a(f_);
        for (const Date& pd : pastDates_)
            if (pd <= d)
                a.add(payoff_->calc_payoff(pd));
        QL_REQUIRE(a.count() > 0, name() << ": no past date on or before " << d << " to aggregate");
        return a.result(a.count());
    }

    ext::shared_ptr<PayoffMC> makeDatesFunctionPayoffMC(const ext::shared_ptr<PayoffMC>& payoff,
                                                        const std::vector<Date>& dates,
                                                        const std::string& func_name) {
        // functionOf throws on an unknown name, so the default branch is reached only for Average.
        switch (functionOf(func_name, "DatesFunctionPayoffMC")) {
        case DatesAggregate::Minimum:
            return ext::make_shared<MinimumDatesPayoffMC>(payoff, dates);
        case DatesAggregate::Maximum:
            return ext::make_shared<MaximumDatesPayoffMC>(payoff, dates);
        default:
            return ext::make_shared<AverageDatesPayoffMC>(payoff, dates);
        }
    }

    ext::shared_ptr<PayoffMC>
    makeBetweenDatesFunctionPayoffMC(const ext::shared_ptr<PayoffMC>& payoff, const Date& startDate,
                                     const Date& endDate, const std::string& func_name) {
        // functionOf throws on an unknown name, so the default branch is reached only for Average.
        switch (functionOf(func_name, "BetweenDatesFunctionPayoffMC")) {
        case DatesAggregate::Minimum:
            return ext::make_shared<MinimumBetweenDatesPayoffMC>(payoff, startDate, endDate);
        case DatesAggregate::Maximum:
            return ext::make_shared<MaximumBetweenDatesPayoffMC>(payoff, startDate, endDate);
        default:
            return ext::make_shared<AverageBetweenDatesPayoffMC>(payoff, startDate, endDate);
        }
    }

} // namespace QuantLib
