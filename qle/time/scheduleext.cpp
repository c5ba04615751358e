/*
 * Generates a schedule from an effective date and an end tenor. The termination date is the
 * effective date advanced by the end tenor. Dates are then stepped forward from the start or
 * backward from the end in multiples of the tenor, and steps that adjust to an already kept date
 * are dropped. The dates and their regularity flags go to QuantLib's date-list Schedule
 * constructor, with the given convention for both ends and end of month off.
 */
#include <qle/time/scheduleext.hpp>
#include <qle/utilities/dataparsers.hpp>

namespace QuantLib {

    namespace {

        Schedule generate(const Date& effectiveDate, const Period& endTenor, const Period& tenor,
                          const Calendar& calendar, BusinessDayConvention convention,
                          DateGeneration::Rule rule) {
            // The end tenor must be non-null and, by Period ordering, no shorter than the tenor.
            QL_REQUIRE(endTenor.length() != 0, "null period for enddate");
            QL_REQUIRE(!(endTenor < tenor),
                       "endperiod is less than intervalTenor - "
                           << QuantLibExt::PeriodParser::parsePeriodToStr(endTenor) << ", "
                           << QuantLibExt::PeriodParser::parsePeriodToStr(tenor));

            // The termination date is adjusted with the same convention and without end of month.
            Date terminationDate = calendar.advance(effectiveDate, endTenor, convention, false);
            QL_REQUIRE(effectiveDate < terminationDate,
                       "effective date (" << effectiveDate
                                          << ") later than or equal to termination date ("
                                          << terminationDate << ")");

            // A zero tenor is passed on under the Zero rule; only negative tenors are refused
            // here.
            if (tenor.length() == 0)
                rule = DateGeneration::Zero;
            else
                QL_REQUIRE(tenor.length() > 0, "non positive tenor (" << tenor << ") not allowed");

            // Both tenors are counted in months to find the number of steps n, truncating. For
            // example, a 3Y end with a 3M tenor gives 36 / 3 = 12, and a 10M end with a 3M tenor
            // gives 3.
            Integer endMonths = QuantLibExt::PeriodParser::conv_to_month(endTenor).length();
            Integer tenorMonths = QuantLibExt::PeriodParser::conv_to_month(tenor).length();
            // A null tenor would divide by zero: it gives no step at all.
            Integer n = tenorMonths == 0 ? 0 : endMonths / tenorMonths;
            QL_REQUIRE(n > 0, "not enough schedule_num");

            // isRegular keeps one entry per period, always one fewer than dates, as Schedule's
            // date-list constructor expects.
            std::vector<Date> dates;
            std::vector<bool> isRegular;
            Date seed, exit;
            switch (rule) {
            // Each date is advanced k tenors from the effective date rather than from the previous
            // date, so month-end clamping does not accumulate. A date past termination ends the
            // loop after at most n steps.
            case DateGeneration::Forward: {
                seed = effectiveDate;
                exit = terminationDate;
                dates.push_back(effectiveDate);
                for (Integer k = 1; k <= n; ++k) {
                    Date d = calendar.advance(effectiveDate, k * tenor, convention, false);
                    if (d > terminationDate)
                        break;
                    // Comparing adjusted dates catches two unadjusted steps that would land on the
                    // same business day.
                    if (calendar.adjust(d, convention) == calendar.adjust(dates.back(), convention))
                        continue;
                    dates.push_back(d);
                    isRegular.push_back(true);
                }
                break;
            }
            // Steps back from termination for k below n, inserting each date at the front, then
            // prepends the effective date. The first period therefore takes up any remainder. For
            // example, a 10M end with a 3M tenor gives dates at 0, 4M, 7M and 10M, and the 4M
            // first period is flagged irregular.
            case DateGeneration::Backward: {
                seed = terminationDate;
                exit = effectiveDate;
                dates.push_back(terminationDate);
                for (Integer k = 1; k < n; ++k) {
                    Date d = calendar.advance(terminationDate, -k * tenor, convention, false);
                    // A step before the effective date stops the loop; the effective date is still
                    // prepended afterwards.
                    if (d < effectiveDate)
                        break;
                    if (calendar.adjust(d, convention) ==
                        calendar.adjust(dates.front(), convention))
                        continue;
                    dates.insert(dates.begin(), d);
                    isRegular.insert(isRegular.begin(), true);
                }
                dates.insert(dates.begin(), effectiveDate);
                // an uneven remainder leaves a short first period
                isRegular.insert(isRegular.begin(), endMonths % tenorMonths == 0);
                break;
            }
            default:
                QL_FAIL("not support use schedule");
            }

            // Fewer than two dates means every step was dropped, so the error lists every input
            // that fed the generation.
            QL_REQUIRE(dates.size() >= 2,
                       "degenerate single date ("
                           << dates.front() << ") schedule"
                           << "\n seed date: " << seed << "\n exit date: " << exit
                           << "\n effective date: " << effectiveDate
                           << "\n termination date: " << terminationDate
                           << "\n generation rule: " << rule << "\n end of month: " << false);

            return Schedule(dates, calendar, convention, convention, tenor, rule, false, isRegular);
        }

    } // namespace

    // generate runs inside the base initialiser, so any of its failures aborts construction before
    // endTenor_ is stored.
    ScheduleExt::ScheduleExt(Date effectiveDate, const Period& endTenor, const Period& tenor,
                             const Calendar& calendar, BusinessDayConvention convention,
                             DateGeneration::Rule rule)
        : Schedule(generate(effectiveDate, endTenor, tenor, calendar, convention, rule)),
          endTenor_(endTenor) {}

} // namespace QuantLib
