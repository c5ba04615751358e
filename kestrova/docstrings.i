// Docstrings of the QuantLib classes the module exposes under their own names. Features
// given here apply when the class is declared in its area's file.
#ifndef kestrova_docstrings_i
#define kestrova_docstrings_i

%feature("docstring") QuantLib::Calendar "A holiday calendar: business days, holidays and date adjustment (QuantLib's Calendar).

Calendar(name) takes a calendar name of the text vocabulary (\"kr\", \"us\", \"uk\", \"jp\", \"ch\", \"null\", ...). Methods: name(), isBusinessDay(d), isHoliday(d), isEndOfMonth(d), endOfMonth(d), addHoliday(d), removeHoliday(d), holidayList(from, to), businessDayList(from, to), adjust and advance.";
%feature("docstring") QuantLib::NullCalendar "A calendar in which every day is a business day.

NullCalendar(): no weekends, no holidays; adjust() returns its date unchanged.";
%feature("docstring") QuantLib::WeekendsOnly "A calendar whose only holidays are Saturdays and Sundays.

WeekendsOnly().";
%feature("docstring") QuantLib::SouthKorea "The South Korean calendar.

SouthKorea(market=SouthKorea.KRX): Settlement (public holidays) or KRX (the exchange).";
%feature("docstring") QuantLib::Japan "The Japanese calendar (public holidays).

Japan().";
%feature("docstring") QuantLib::China "The Chinese calendar.

China(market=China.SSE): SSE (Shanghai stock exchange) or IB (inter-bank market).";
%feature("docstring") QuantLib::UnitedStates "The United States calendars.

UnitedStates(market): Settlement, NYSE, GovernmentBond, ... (QuantLib's UnitedStates markets).";
%feature("docstring") QuantLib::UnitedKingdom "The United Kingdom calendars.

UnitedKingdom(market=UnitedKingdom.Settlement): Settlement, Exchange or Metals.";
%feature("docstring") QuantLib::JointCalendar "Two calendars joined: a day is a holiday if it is one in either (JoinHolidays, the default) or in both (JoinBusinessDays).

JointCalendar(c1, c2[, c3[, c4]], rule=JoinHolidays).";
%feature("docstring") QuantLib::UserCalendar "A calendar whose holidays the user lists, on top of weekends.

UserCalendar(name): addHoliday(d) and removeHoliday(d) change its holidays.";
%feature("docstring") QuantLib::IborCouponPricer "The pricer that forecasts Ibor coupons from their index's curve (QuantLib's BlackIborCouponPricer).

Set on a leg with setCouponPricer(leg, pricer).";
%feature("docstring") QuantLib::CmsCouponPricer "The pricer of CMS coupons (QuantLib's conundrum pricers) from a swaption volatility structure.";
%feature("docstring") QuantLib::CmsCoupon "A coupon paying a constant-maturity swap rate fixed on its fixing date, times gearing, plus spread.";
%feature("docstring") QuantLib::Index "The base of indexes: a name, a fixing calendar and stored fixings.

Methods: name(), fixingCalendar(), isValidFixingDate(d), fixing(d), addFixing(d, value), clearFixings().";
%feature("docstring") QuantLib::InterestRateIndex "An interest-rate index: family, tenor, fixing days, currency and day counter (QuantLib's InterestRateIndex).";
%feature("docstring") QuantLib::IborIndex "An Ibor index forecast from a yield curve (QuantLib's IborIndex).

Built with core_IborIndex(name, tenor) from a market convention; fixing(d) forecasts from the linked curve after the evaluation date and reads stored fixings before it.";
%feature("docstring") QuantLib::Currency "A currency: name, code, numeric code, symbol and rounding (QuantLib's Currency).

Concrete currencies: KRWCurrency(), USDCurrency(), EURCurrency(), ...; currencyParse(text) reads the text vocabulary (\"krw\", \"usd\", \"eur\", \"jpy\", \"hkd\").";
%feature("docstring") QuantLib::KRWCurrency "The South Korean won.";
%feature("docstring") QuantLib::USDCurrency "The U.S. dollar.";
%feature("docstring") QuantLib::EURCurrency "The euro.";
%feature("docstring") QuantLib::JPYCurrency "The Japanese yen.";
%feature("docstring") QuantLib::GBPCurrency "The British pound.";
%feature("docstring") QuantLib::HKDCurrency "The Hong Kong dollar.";
%feature("docstring") QuantLib::CNYCurrency "The Chinese yuan.";
%feature("docstring") QuantLib::Money "An amount in a currency.

Money(value, currency) or Money(currency, value); value(), currency(), rounded() and arithmetic.";
%feature("docstring") QuantLib::SpreadedZeroView "A view of a curve shifted by a zero-rate spread; the underlying curve is never changed.

Built by the curve builder's shock methods; discount(t), zeroRate(...) and forwardRate(...) as any yield curve.";
%feature("docstring") QuantLib::InterpolatedPiecewiseZeroSpreadedTermStructureExt "A view of a curve shifted by a zero-rate spread interpolated between tenors (key-rate shocks).

Built by the curve builder's key-rate shock methods.";
%feature("docstring") QuantLib::IMM "IMM dates: the third Wednesday of March, June, September and December.

IMM.isIMMdate(d), IMM.isIMMcode(text), IMM.nextDate(d), IMM.code(d), IMM.date(code, referenceDate).";
%feature("docstring") QuantLib::DayCounter "A day-count convention: the year fraction between two dates (QuantLib's DayCounter).

dayCounterParse(text) reads the text vocabulary (\"act360\", \"act365f\", \"actact\", \"simple\", \"30/360\"). Methods: yearFraction(d1, d2), dayCount(d1, d2), name().";
%feature("docstring") QuantLib::Actual360 "The Actual/360 day counter.

Actual360(includeLastDay=False).";
%feature("docstring") QuantLib::Actual365Fixed "The Actual/365 (Fixed) day counter.

Actual365Fixed().";
%feature("docstring") QuantLib::ActualActual "The Actual/Actual day counter.

ActualActual(convention=ActualActual.ISDA): ISDA, ISMA, Bond, Historical, AFB, Euro.";
%feature("docstring") QuantLib::Thirty360 "The 30/360 day counter.

Thirty360(convention=Thirty360.BondBasis): USA, BondBasis, European, Italian, German, ISMA, ISDA, NASD.";
%feature("docstring") QuantLib::SimpleDayCounter "A day counter giving whole months as twelfths of a year and Actual/365 otherwise.

SimpleDayCounter().";
%feature("docstring") QuantLib::OneDayCounter "The 1/1 day counter: one year between any two distinct dates.

OneDayCounter().";
%feature("docstring") QuantLib::Actual365NoLeap "The Actual/365 (No Leap) day counter: February 29th is not counted.

Actual365NoLeap().";
%feature("docstring") QuantLib::InterestRate "An interest rate with its day counter, compounding and frequency (QuantLib's InterestRate).

InterestRate(rate, dayCounter, compounding, frequency). Methods: rate(), dayCounter(), compounding(), frequency(), compoundFactor(t), discountFactor(t), InterestRate.impliedRate(...).";
%feature("docstring") QuantLib::Extrapolation "The base of the yield curves' extrapolation rules beyond the last node.";
%feature("docstring") QuantLib::FlatForwardExtrapolation "Extrapolation at the last node's instantaneous forward rate.";
%feature("docstring") QuantLib::FlatSpotExtrapolation "Extrapolation at the last node's zero rate.";
%feature("docstring") QuantLib::SmithWilsonExtrapolation "Smith-Wilson extrapolation of the curve towards an ultimate forward rate.

SmithWilsonExtrapolation(alpha, ufr): convergence speed alpha and ultimate forward rate ufr (continuous).";
%feature("docstring") QuantLib::Interpolation1DWrapper "One-dimensional interpolation chosen by name, owning copies of its nodes.

Interpolation1D(type, x, y): type an Interpolator1D value or its name; interpolate(x) or a call with x (or a list of x).";
%feature("docstring") QuantLib::Interpolation2DWrapper "Two-dimensional interpolation chosen by name, owning copies of its nodes.

Interpolation2D(type, x1, x2, values): type an Interpolator2D value or its name; interpolate(v1, v2) or a call with (v1, v2).";
%feature("docstring") QuantLib::Array "A one-dimensional array of reals (QuantLib's Array).

Array(size, value=0.0) or Array(list); indexing, len(), iteration and arithmetic with arrays and numbers.";
%feature("docstring") QuantLib::Matrix "A two-dimensional matrix of reals (QuantLib's Matrix).

Matrix(rows, columns, value=0.0) or Matrix(list of equal-length lists); m[i][j], rows(), columns(), arithmetic; a list of lists is accepted wherever a Matrix is.";
%feature("docstring") QuantLib::SalvagingAlgorithm "How a correlation matrix that is not positive semi-definite is repaired before factorisation: None, Spectral, Hypersphere, LowerDiagonal, Higham.";
%feature("docstring") QuantLib::HybridSimulatedAnnealing "QuantLib's hybrid simulated annealing optimiser, with a local optimiser at probed points.";
%feature("docstring") QuantLib::Quote "The base of market quotes: value() and isValid(); holders follow changes of the quote.";
%feature("docstring") QuantLib::SimpleQuote "A quote whose value the user sets.

SimpleQuote(value); setValue(x) notifies every curve or instrument built on it.";
%feature("docstring") QuantLib::Schedule "A schedule of dates between an effective date and a termination date (QuantLib's Schedule).

Schedule(effectiveDate, terminationDate, tenor, calendar, ...) as QuantLib builds it, Schedule(effectiveDate, endTenor, tenor, calendar, ...) from an end tenor, or Schedule(dates, calendar=NullCalendar()). list(s) gives its dates; size(), date(i), dates(), previousDate(d), nextDate(d).";
%feature("docstring") QuantLib::PeriodInterval "An interval of tenors [from, to), such as the maturities a shock applies to.

PeriodInterval(start, end) with tenors as periods or text (\"1Y\", \"3Y\"), or PeriodInterval(end, includeEnd=True) from zero; check(period) tells whether period lies in it.";
%feature("docstring") QuantLib::WholePeriodInterval "The interval holding every tenor.

WholePeriodInterval(); check(period) is always true.";
%feature("docstring") QuantLib::Settings "QuantLib's global settings of this module's QuantLib: the evaluation date and the fixing rules.

Settings.instance().evaluationDate, or setEvaluationDate(d) and evaluationDate(); QuantLib-Python's settings are separate.";
%feature("docstring") QuantLib::Parameter "A model parameter (QuantLib's Parameter): params() holds its values, p(t) evaluates it at time t.";
%feature("docstring") QuantLib::Solver "The base of the one-dimensional solvers (Brent, Bisection, Secant, Newton, ...): solve(f, accuracy, guess, step) or solve(f, accuracy, guess, min, max) on a Python function.";
%feature("docstring") QuantLib::Settlement "Settlement of a swaption: Physical or Cash, with the cash settlement method.";
%feature("docstring") QuantLib::VolatilityTermStructure "The base of volatility term structures: reference date, calendar, day counter, business-day convention and maximum date.";
%feature("docstring") QuantLib::TimeGrid "QuantLib's time grid: a sorted list of times starting at 0 (see core_TimeGrid and core_TimeEqualGrid for dated grids).

size(), times(), dts(), dt(i), index(t), closestIndex(t), closestTime(t).";
%feature("docstring") QuantLib::BlackVolTermStructure "The base of Black volatility structures: blackVol(t, strike), blackVariance(t, strike), blackForwardVol(t1, t2, strike).";
%feature("docstring") QuantLib::SwaptionVolatilityStructure "The base of swaption volatility structures: volatility(optionTenor, swapTenor, strike).";
%feature("docstring") QuantLib::YieldCurveExt "The base of the yield curve family (flat, zero-rate and discount-factor curves): a yield term structure with its extrapolation rule, nodes and market family.

discount(t), zeroRate(t, compounding), forwardRate(t1, t2, compounding), nodes().";

#endif
