/*
 * Turns market-data texts into QuantLib values and writes some of them back as text. Each keyword
 * parser tests its candidates in a fixed order and returns the first hit, so where two keys could
 * match, the earlier branch wins. Period texts enter through parse, which delegates to parseText;
 * that either splits on '_' through parsePair or walks the unit letters, handing each piece to
 * parseOnePeriod and readOnePeriod, and parse only appends the list of accepted forms to any
 * error. The date parsers rely on io::to_integer, so every numeric field must be numeric in full.
 */
#include <qle/utilities/dataparsers.hpp>

#include <boost/algorithm/string/case_conv.hpp>
#include <cerrno>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <ql/currencies/america.hpp>
#include <ql/currencies/asia.hpp>
#include <ql/currencies/europe.hpp>
#include <ql/errors.hpp>
#include <ql/time/calendars/china.hpp>
#include <ql/time/calendars/japan.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/calendars/southkorea.hpp>
#include <ql/time/calendars/unitedkingdom.hpp>
#include <ql/time/calendars/unitedstates.hpp>
#include <ql/time/calendars/weekendsonly.hpp>
#include <ql/time/daycounters/actual360.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <ql/time/daycounters/actualactual.hpp>
#include <ql/time/daycounters/simpledaycounter.hpp>
#include <ql/time/daycounters/thirty360.hpp>
#include <sstream>

namespace QuantLib {

    namespace {
        std::string upper(const std::string& s) { return boost::algorithm::to_upper_copy(s); }

        bool anyOf(const std::string& s, std::initializer_list<const char*> keys) {
            for (const char* k : keys)
                if (s == k)
                    return true;
            return false;
        }
    } // namespace

    Compounding CompoundingParser::parse(const std::string& s) {
        std::string u = upper(s);
        if (u == "SIMPLE")
            return Simple;
        if (u == "COMPOUNDED")
            return Compounded;
        if (u == "CONTINUOUS")
            return Continuous;
        if (u == "SIMPLETHENCOMPOUNDED")
            return SimpleThenCompounded;
        QL_FAIL("unknown compounding name\n"
                "available - simple, compounded, continuous, simplethencompounded");
    }

    Frequency FrequencyParser::parse(const std::string& s) {
        std::string u = upper(s);
        if (u == "ANNUAL")
            return Annual;
        if (u == "BIMONTHLY")
            return Bimonthly;
        if (u == "BIWEEKLY")
            return Biweekly;
        if (u == "DAILY")
            return Daily;
        if (u == "EVERYFOURTHMONTH" || u == "FOURTHMONTH")
            return EveryFourthMonth;
        if (u == "EVERYFOURTHWEEK")
            return EveryFourthWeek;
        if (u == "MONTHLY")
            return Monthly;
        if (u == "NOFREQUENCY")
            return NoFrequency;
        if (u == "ONCE")
            return Once;
        if (u == "OTHERFREQUENCY")
            return OtherFrequency;
        if (u == "QUARTERLY")
            return Quarterly;
        if (u == "SEMIANNUAL")
            return Semiannual;
        if (u == "WEEKLY")
            return Weekly;
        QL_FAIL("unknown frequency name\n"
                "available - daily, weekly, biweekly, everyfourthweek, monthly, "
                "bimonthly, quarterly, everyfourthmonth, semiannual, annual, once, nofrequency, "
                "otherfrequency");
    }

    DayCounter DayCounterParser::parse(const std::string& s) {
        std::string u = upper(s);
        DayCounter a360 = Actual360();
        // The upper-cased text is tested against the short keys while the raw text is compared
        // with the day counter's own name, so a name exactly as QuantLib prints it is accepted
        // too, but only in its printed case.
        if (anyOf(u, {"ACT360", "ACT/360"}) || s == a360.name())
            return a360;
        DayCounter a365 = Actual365Fixed();
        if (anyOf(u, {"ACT365FIXED", "ACT365F", "ACT365FIX", "ACT/365FIXED", "ACT/365FIX",
                      "ACT/365F"}) ||
            s == a365.name())
            return a365;
        DayCounter actact = ActualActual(ActualActual::ISDA);
        if (anyOf(u, {"ACTACT", "ACT/ACT"}) || s == actact.name())
            return actact;
        if (u == "SIMPLE")
            return SimpleDayCounter();
        // Text can reach only the bond-basis variant of 30/360.
        if (u == "30/360")
            return Thirty360(Thirty360::BondBasis);
        QL_FAIL("unknown daycounter name\n"
                "available - act360, act365f, actact, simple, 30/360");
    }

    Currency CurrencyParser::parse(const std::string& s) {
        std::string u = upper(s);
        const Currency candidates[] = {KRWCurrency(), USDCurrency(), JPYCurrency(), EURCurrency(),
                                       HKDCurrency()};
        // A currency matches on its code in any case ("usd" becomes "USD") or on its full name in
        // exact case.
        for (const Currency& c : candidates)
            if (u == c.code() || s == c.name())
                return c;
        QL_FAIL("unknown currency name\n"
                "available - krw, usd, eur, jpy, hkd");
    }

    Calendar CalendarParser::parse(const std::string& s) {
        std::string u = upper(s);
        // Besides the short keys, each calendar also matches its own QuantLib name
        // case-insensitively, since both sides are upper-cased.
        auto named = [&u](const Calendar& c) { return u == upper(c.name()); };

        Calendar kr = SouthKorea(SouthKorea::KRX);
        if (anyOf(u, {"KR", "SOUTHKOREA"}) || named(kr))
            return kr;
        Calendar null = NullCalendar();
        if (anyOf(u, {"NULL", "NULLCALENDAR"}) || named(null))
            return null;
        Calendar weekends = WeekendsOnly();
        // Any text containing WEEKEND, such as "WeekendsOnly", selects this calendar; South Korea
        // and the null calendar are tested before it, so their keys win over this substring test.
        if (u.find("WEEKEND") != std::string::npos || named(weekends))
            return weekends;
        Calendar jp = Japan();
        if (anyOf(u, {"JP", "JAPAN"}) || named(jp))
            return jp;
        Calendar ch = China(China::SSE);
        if (anyOf(u, {"CH", "CHINA"}) || named(ch))
            return ch;
        Calendar uk = UnitedKingdom(UnitedKingdom::Settlement);
        if (anyOf(u, {"UK", "UNITEDKINGDOM"}) || named(uk))
            return uk;
        Calendar us = UnitedStates(UnitedStates::Settlement);
        if (anyOf(u, {"US", "USA", "UNITEDSTATES"}) || named(us))
            return us;
        QL_FAIL("unknown calendar name\n"
                "available - null, weekend, southkorea(kr), china(ch), japan(jp), "
                "unitedstates(us), unitedkingdom(uk)");
    }

    BusinessDayConvention BusinessDayConvParser::parse(const std::string& s) {
        std::string u = upper(s);
        if (anyOf(u, {"MODIFIEDFOLLOWING", "MF", "MODIFIED FOLLOWING"}))
            return ModifiedFollowing;
        if (anyOf(u, {"FOLLOWING", "F"}))
            return Following;
        if (anyOf(u, {"HALF-MONTH MODIFIED FOLLOWING", "HMF"}))
            return HalfMonthModifiedFollowing;
        if (anyOf(u, {"MODIFIEDPRECEDING", "MP", "MODIFIED PRECEDING"}))
            return ModifiedPreceding;
        if (anyOf(u, {"PRECEDING", "P"}))
            return Preceding;
        if (anyOf(u, {"UNADJUSTED", "U"}))
            return Unadjusted;
        QL_FAIL("unknown businessDayConvension : "
                << s << "\n"
                << "available - modifiedfollowing, following, modifiedpreceding, preceding, "
                   "unadjusted");
    }

    // Every name returned here except "Unknown" upper-cases to one of parse's keys, so all six
    // conventions round-trip through text.
    std::string BusinessDayConvParser::to_string(BusinessDayConvention bdc) {
        switch (bdc) {
        case Following:
            return "Following";
        case ModifiedFollowing:
            return "Modified Following";
        case Preceding:
            return "Preceding";
        case ModifiedPreceding:
            return "Modified Preceding";
        case Unadjusted:
            return "Unadjusted";
        case HalfMonthModifiedFollowing:
            return "Half-Month Modified Following";
        default:
            return "Unknown";
        }
    }

    namespace io {

        bool to_boolean(const std::string& s) {
            std::string u = upper(s);
            if (u == "TRUE" || u == "T")
                return true;
            if (u == "FALSE" || u == "F")
                return false;
            QL_FAIL("unknown boolean name\n"
                    "available - true, t, false, f");
        }

        Integer to_integer(const std::string& s) {
            // The whole text must be the number: "12ab" is not 12.
            const char* begin = s.c_str();
            char* end = nullptr;
            errno = 0;
            long v = std::strtol(begin, &end, 10);
            // errno catches values outside long, and the explicit bounds catch values that fit
            // long but not Integer, such as "3000000000" where long is 64 bits. An empty text
            // leaves end equal to begin + 0, so without the emptiness test "" would pass as 0.
            QL_REQUIRE(!s.empty() && end == begin + s.size() && errno == 0 &&
                           v >= std::numeric_limits<Integer>::min() &&
                           v <= std::numeric_limits<Integer>::max(),
                       "unable to convert '" << s << "' to an integer");
            return static_cast<Integer>(v);
        }

        Real to_double(const std::string& s) {
            const char* begin = s.c_str();
            char* end = nullptr;
            errno = 0;
            // strtod accepts whole texts such as "1e3", "inf" or "nan", and an overflow that sets
            // ERANGE makes the text fail.
            double v = std::strtod(begin, &end);
            QL_REQUIRE(!s.empty() && end == begin + s.size() && errno == 0,
                       "unable to convert '" << s << "' to a real number");
            return v;
        }

    } // namespace io

} // namespace QuantLib

namespace QuantLibExt {

    using QuantLib::Integer;
    using QuantLib::Period;
    using QuantLib::Real;
    using QuantLib::TimeUnit;

    namespace {
        // Both cases of D, W, M and Y count as unit letters; every unit search below uses this
        // set.
        const char* const unitLetters = "DdWwMmYy";

        // Keeps empty pieces: "a__b" gives "a", "", "b", a trailing delimiter gives a trailing
        // empty piece and an empty string gives one empty piece, so there is always one more piece
        // than delimiters.
        std::vector<std::string> splitOn(const std::string& str, char delim) {
            std::vector<std::string> out;
            std::string::size_type start = 0;
            for (;;) {
                std::string::size_type pos = str.find(delim, start);
                if (pos == std::string::npos) {
                    out.push_back(str.substr(start));
                    return out;
                }
                out.push_back(str.substr(start, pos - start));
                start = pos + 1;
            }
        }

        TimeUnit unitOf(char c) {
            // The cast keeps toupper defined for chars with the high bit set; only letters from
            // unitLetters reach here, so the default branch stands for 'Y' or 'y'.
            switch (std::toupper(static_cast<unsigned char>(c))) {
            case 'D':
                return QuantLib::Days;
            case 'W':
                return QuantLib::Weeks;
            case 'M':
                return QuantLib::Months;
            default:
                return QuantLib::Years;
            }
        }

        // A single "<n><unit>" piece; returns the count and the unit.
        std::pair<Integer, TimeUnit> readOnePeriod(const std::string& str) {
            QL_REQUIRE(str.length() > 1, "single period require a string of at least 2 characters");
            // The first unit letter must be the last character, so a piece holds exactly one unit:
            // "10Y" passes and "1Y6M" fails, which is why parseText cuts compound texts into
            // pieces first.
            std::string::size_type iPos = str.find_first_of(unitLetters);
            QL_REQUIRE(iPos == str.length() - 1,
                       "unknown '" << str.substr(str.length() - 1) << "' unit");
            TimeUnit units = unitOf(str[iPos]);
            // The count starts at the first sign or digit before the unit, so "-3M" gives -3.
            std::string::size_type nPos = str.find_first_of("-+0123456789");
            QL_REQUIRE(nPos < iPos, "no numbers of " << units << " provided");
            Integer n;
            try {
                std::size_t used = 0;
                std::string digits = str.substr(nPos, iPos - nPos);
                // stoi would read "1x2" as 1, so the used-length check refuses such counts; that
                // error and stoi's own invalid or out-of-range exceptions are all rethrown as one
                // message naming the unit and the text.
                n = std::stoi(digits, &used);
                QL_REQUIRE(used == digits.size(), "trailing characters after the number");
            } catch (std::exception& e) {
                QL_FAIL("unable to parse the number of units of " << units << " in '" << str
                                                                  << "'. Error:" << e.what());
            }
            return {n, units};
        }
    } // namespace

    Period PeriodParser::parseOnePeriod(const std::string& str) {
        std::pair<Integer, TimeUnit> p = readOnePeriod(str);
        return Period(p.first, p.second);
    }

    Period PeriodParser::parse(const std::string& str) {
        // Only QuantLib::Error is caught; the inner functions report through QL_REQUIRE and
        // QL_FAIL, so their own message comes first and the accepted forms follow it.
        try {
            return parseText(str);
        } catch (QuantLib::Error& e) {
            // the pinned texts say what is wrong, not what would be right
            QL_FAIL(e.what() << "\navailable - a count and a unit letter D, W, M or Y "
                                "(3M, 10Y), several in a row (1Y6M) or two joined by _ (1Y_6M)");
        }
    }

    Period PeriodParser::parseText(const std::string& str) {
        // An underscore anywhere sends the whole text to parsePair and the two periods are added:
        // "1Y_6M" gives 1Y plus 6M, which QuantLib's Period addition turns into 18 months.
        if (str.find('_') != std::string::npos) {
            std::pair<Period, Period> p = parsePair(str);
            return p.first + p.second;
        }
        QL_REQUIRE(str.length() >= 2, "period string length must be at least 2");
        std::string::size_type last = str.find_last_of(unitLetters);
        // The last character must be a unit letter, so a trailing count such as "1Y6" is refused
        // before the loop, and every loop step is sure to find a unit letter.
        QL_REQUIRE(last == str.length() - 1, "unknown '" << str << "' unit");
        Period result;
        std::string::size_type start = 0;
        bool first = true;
        // Each step cuts from start through the next unit letter: "1Y6M" gives "1Y" at start 0 and
        // "6M" at start 2, summing to 18 months. The first piece is assigned rather than added, so
        // result never starts from a default Period.
        while (start < str.length()) {
            std::string::size_type iPos = str.find_first_of(unitLetters, start);
            Period p = parseOnePeriod(str.substr(start, iPos - start + 1));
            result = first ? p : result + p;
            first = false;
            start = iPos + 1;
        }
        return result;
    }

    std::pair<Period, Period> PeriodParser::parsePair(const std::string& str) {
        std::vector<std::string> pieces = splitOn(str, '_');
        // Each side may itself be compound, such as "1Y6M", since parseText handles it; a text
        // ending in '_' leaves an empty second piece that parseText refuses for its length.
        QL_REQUIRE(pieces.size() >= 2, "period pair '" << str << "' needs two pieces");
        return {parseText(pieces[0]), parseText(pieces[1])};
    }

    Real PeriodParser::parse_yearfrac(const std::string& str) {
        // Only a single "<n><unit>" piece is accepted here, so "1Y6M" fails.
        std::pair<Integer, TimeUnit> p = readOnePeriod(str);
        return parse_yearfrac(Period(p.first, p.second));
    }

    Real PeriodParser::parse_yearfrac(const Period& p) {
        // Fixed year lengths are used: "30D" gives 30/365 ≈ 0.0822, "2W" gives 2/52 ≈ 0.0385, "6M"
        // gives 0.5 and "2Y" gives 2.
        switch (p.units()) {
        case QuantLib::Days:
            return p.length() / 365.0;
        case QuantLib::Weeks:
            return p.length() / 52.0;
        case QuantLib::Months:
            return p.length() / 12.0;
        case QuantLib::Years:
            return p.length();
        default:
            QL_FAIL("unsupported period unit " << p.units() << " for a year fraction");
        }
    }

    Period PeriodParser::conv_to_month(const Period& p) {
        // Only months and years convert: 2Y gives 24M, while days and weeks throw.
        switch (p.units()) {
        case QuantLib::Months:
            return p;
        case QuantLib::Years:
            return Period(p.length() * 12, QuantLib::Months);
        default:
            QL_FAIL("convert to month period is not supported");
        }
    }

    // The count is followed by an upper-case unit letter that parse reads back; a six-month period
    // gives "6M".
    std::string PeriodParser::parsePeriodToStr(const Period& p) {
        std::ostringstream out;
        switch (p.units()) {
        case QuantLib::Years:
            out << p.length() << "Y";
            break;
        case QuantLib::Months:
            out << p.length() << "M";
            break;
        case QuantLib::Days:
            out << p.length() << "D";
            break;
        case QuantLib::Weeks:
            out << p.length() << "W";
            break;
        default:
            QL_FAIL("unsupported period unit " << p.units());
        }
        return out.str();
    }

    std::vector<std::string> DateParser::split(const std::string& str, char delim) {
        return splitOn(str, delim);
    }

    QuantLib::Date DateParser::parse(const std::string& str, const std::string& fmt) {
        // Text and format are both split on '/' and matched field by field, with format field
        // names compared in lower case, so format "mm/dd/yyyy" sends the first number to the
        // month; fields other than dd, mm and yyyy are not converted.
        std::vector<std::string> values = split(str, '/');
        std::vector<std::string> fields = split(fmt, '/');
        QL_REQUIRE(values.size() == fields.size(),
                   "date '" << str << "' does not match the format '" << fmt << "'");
        Integer d = 0, m = 0, y = 0;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            std::string f = boost::algorithm::to_lower_copy(fields[i]);
            if (f == "dd")
                d = QuantLib::io::to_integer(values[i]);
            else if (f == "mm")
                m = QuantLib::io::to_integer(values[i]);
            else if (f == "yyyy")
                y = QuantLib::io::to_integer(values[i]);
        }
        return QuantLib::Date(d, QuantLib::Month(m), y);
    }

    QuantLib::Date DateParser::parseFormatted(const std::string&, const std::string&) {
        QL_FAIL("do not use this");
    }

    QuantLib::Date DateParser::parseISO(const std::string& str) {
        // Positions 4 and 7 must be hyphens in a 10-character text; each numeric field then goes
        // through to_integer, so a space or letter inside a field is refused.
        QL_REQUIRE(str.size() == 10 && str[4] == '-' && str[7] == '-', "invalid format");
        Integer y = QuantLib::io::to_integer(str.substr(0, 4));
        Integer m = QuantLib::io::to_integer(str.substr(5, 2));
        Integer d = QuantLib::io::to_integer(str.substr(8, 2));
        return QuantLib::Date(d, QuantLib::Month(m), y);
    }

    QuantLib::Date DateParser::parseDB(const std::string& str) {
        // Eight characters are read as four digits of year, two of month and two of day with no
        // separators, the layout dateDB_yyyyMMdd writes.
        QL_REQUIRE(str.size() == 8, "invalid format");
        Integer y = QuantLib::io::to_integer(str.substr(0, 4));
        Integer m = QuantLib::io::to_integer(str.substr(4, 2));
        Integer d = QuantLib::io::to_integer(str.substr(6, 2));
        return QuantLib::Date(d, QuantLib::Month(m), y);
    }

    std::string DateParser::dateDB(const QuantLib::Date& d) {
        std::ostringstream out;
        // setw applies only to the next insertion, so it is repeated before the month and the day
        // to zero-pad each to two digits; the output is the layout parseISO reads.
        out << d.year() << "-" << std::setw(2) << std::setfill('0') << int(d.month()) << "-"
            << std::setw(2) << std::setfill('0') << d.dayOfMonth();
        return out.str();
    }

    std::string DateParser::dateDB_yyyyMMdd(const QuantLib::Date& d) {
        std::ostringstream out;
        out << d.year() << std::setw(2) << std::setfill('0') << int(d.month()) << std::setw(2)
            << std::setfill('0') << d.dayOfMonth();
        return out.str();
    }

    QuantLib::Calendar CalendarFactory::get_calendar(const std::string& name) {
        return QuantLib::CalendarParser::parse(name);
    }

} // namespace QuantLibExt
