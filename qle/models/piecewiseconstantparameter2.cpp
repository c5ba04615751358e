/*
 * Keeps pillar times, tenors and fixed flags in the parameter's shared implementation and
 * evaluates a piecewise-constant function over them. The static ParameterExt helpers cast any
 * Parameter's implementation to ParameterExt::Impl and return empty results, or do nothing, when
 * the cast fails. The tenor constructor sets provisional times from the tenor text;
 * ParameterExt::resetTimes can later replace them with year fractions measured from a reference
 * date. Because copies share the implementation, a reset moves the pillars of every copy at once.
 */
#include <qle/models/piecewiseconstantparameter2.hpp>

#include <ql/errors.hpp>
#include <ql/math/optimization/constraint.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <qle/utilities/dataparsers.hpp>
#include <qle/utilities/inputchecks.hpp>

namespace QuantLib {

    ext::shared_ptr<ParameterExt::Impl> ParameterExt::extension(const Parameter& p) {
        return ext::dynamic_pointer_cast<ParameterExt::Impl>(p.implementation());
    }

    std::vector<Time> ParameterExt::times(const Parameter& p) {
        ext::shared_ptr<Impl> impl = extension(p);
        return impl ? impl->times() : std::vector<Time>();
    }

    std::vector<std::string> ParameterExt::tenors(const Parameter& p) {
        ext::shared_ptr<Impl> impl = extension(p);
        return impl ? impl->tenors : std::vector<std::string>();
    }

    std::vector<bool> ParameterExt::fixedParameters(const Parameter& p) {
        ext::shared_ptr<Impl> impl = extension(p);
        return impl ? impl->fixed : std::vector<bool>();
    }

    void ParameterExt::resetTimes(const Parameter& p, const Date& referenceDate,
                                  const Calendar& calendar, const DayCounter& dayCounter) {
        ext::shared_ptr<Impl> impl = extension(p);
        // A parameter built from times has no tenors (zero against n times), so its times are left
        // as they are.
        if (!impl || impl->tenors.size() != impl->times().size())
            return;
        // many QuantLib curves carry no calendar: their tenors are then plain calendar periods
        const Calendar cal = calendar.empty() ? Calendar(NullCalendar()) : calendar;
        std::vector<Time> times;
        times.reserve(impl->tenors.size());
        for (const std::string& tenor : impl->tenors) {
            const Date d = cal.advance(referenceDate, QuantLibExt::PeriodParser::parse(tenor),
                                       ModifiedFollowing, false);
            times.push_back(dayCounter.yearFraction(referenceDate, d));
        }
        impl->resetTimes(times);
    }

    // Linear scan for the first pillar at or after t. With times {1, 2} and values {a, b}: t = 0.5
    // and t = 1 give a, t = 1.5 gives b, and t = 3 passes every pillar and gets the last value b.
    Real PiecewiseConstantParameter2::Impl::value(const Array& params, Time t) const {
        for (Size i = 0; i < times_.size(); ++i)
            if (t <= times_[i])
                return params[i];
        return params[params.size() - 1];
    }

    // Integrates the step function over [0, t] and divides by t. With times {1, 3}, values {0.1,
    // 0.2} and t = 2: 1 * 0.1, the loop stops at k = 1, then (2 - 1) * 0.2 gives 0.3, average
    // 0.15. With t = 4: 0.1 + 2 * 0.2 = 0.5, k reaches 2, plus (4 - 3) * 0.2 gives 0.7, average
    // 0.175.
    Real PiecewiseConstantParameter2::Impl::avg(const Array& params, Time t) const {
        const Size m = times_.size();
        // Also covers t = 0, so the division at the end is never by zero.
        if (t <= times_[0])
            return params[0];
        Real integral = times_[0] * params[0];
        Size k = 1;
        for (; k < m && t > times_[k]; ++k)
            integral += (times_[k] - times_[k - 1]) * params[k];
        if (k == m) // past the last pillar: the last value extends
            integral += (t - times_[m - 1]) * params[m - 1];
        else
            integral += (t - times_[k - 1]) * params[k];
        return integral / t;
    }

    namespace {
        // fewer flags than values leave the rest free; more name values that do not exist
        std::vector<bool> padded(std::vector<bool> flags, Size n) {
            // Flags {true} for three values become {true, false, false}; four flags for three
            // values throw.
            QL_REQUIRE(flags.size() <= n,
                       "fixParameters has " << flags.size() << " flags for " << n << " values");
            if (flags.size() < n)
                flags.resize(n, false);
            return flags;
        }
    } // namespace

    PiecewiseConstantParameter2::PiecewiseConstantParameter2(const std::vector<Time>& times,
                                                             const std::vector<Real>& values,
                                                             const std::vector<bool>& fixParameters)
        : ParameterExt(values.size(), ext::make_shared<Impl>(times), NoConstraint()) {
        QL_REQUIRE(!times.empty(), "times is empty");
        QL_REQUIRE(!values.empty(), "values is empty");
        QL_REQUIRE(times.size() == values.size(), "times_size(" << times.size()
                                                                << ") is not equal to values_size("
                                                                << values.size() << ")");
        for (Size i = 0; i < times.size(); ++i) {
            QL_REQUIRE(times[i] >= 0.0, "time must be positive");
            requireFinite(times[i], "times[" + std::to_string(i) + "]");
        }
        for (Size i = 1; i < times.size(); ++i)
            QL_REQUIRE(times[i] > times[i - 1], "times must be increasing: time("
                                                    << i << ")=" << times[i] << " <= time(" << i - 1
                                                    << ")=" << times[i - 1]);
        for (Size i = 0; i < values.size(); ++i) {
            requireFinite(values[i], "values[" + std::to_string(i) + "]");
            params_[i] = values[i];
        }
        // The flags go into the shared Impl rather than a member, so copies of the parameter see
        // them.
        extension(*this)->fixed = padded(fixParameters, values.size());
    }

    PiecewiseConstantParameter2::PiecewiseConstantParameter2(const std::vector<std::string>& tenors,
                                                             const std::vector<Real>& values,
                                                             const std::vector<bool>& fixParameters)
        : ParameterExt(values.size(), ext::make_shared<Impl>(std::vector<Time>()), NoConstraint()) {
        QL_REQUIRE(!tenors.empty(), "tenors is empty");
        QL_REQUIRE(!values.empty(), "values is empty");
        QL_REQUIRE(tenors.size() == values.size(), "tenors_size is not equal to values_size");
        std::vector<Time> times;
        times.reserve(tenors.size());
        for (const std::string& tenor : tenors)
            times.push_back(QuantLibExt::PeriodParser::parse_yearfrac(tenor));
        ext::shared_ptr<ParameterExt::Impl> impl = extension(*this);
        // Setting both times and tenors with equal counts is what lets ParameterExt::resetTimes
        // re-measure this parameter later.
        impl->resetTimes(times);
        impl->tenors = tenors;
        for (Size i = 0; i < values.size(); ++i) {
            requireFinite(values[i], "values[" + std::to_string(i) + "]");
            params_[i] = values[i];
        }
        impl->fixed = padded(fixParameters, values.size());
    }

    Real PiecewiseConstantParameter2::avg(Time t) const {
        // Both constructors install this class's Impl, so the unchecked cast is valid.
        return ext::static_pointer_cast<Impl>(impl_)->avg(params_, t);
    }

} // namespace QuantLib
