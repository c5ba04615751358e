#ifndef kestrova_structuredswap_i
#define kestrova_structuredswap_i

// Monte Carlo coupons, structured legs, the structured swap and portfolios.

%include "common.i"
%include "date.i"
%include "vectors.i"
%include "calendars.i"
%include "daycounters.i"
%include "currencies.i"
%include "payoffs.i"
%include "instruments.i"
%include "cashflows.i"

%{
#include <ql/cashflow.hpp>
#include <ql/instrument.hpp>
#include <qle/instruments/coupons/accrualcouponmc.hpp>
#include <qle/instruments/coupons/couponmc.hpp>
#include <qle/instruments/payoff/payoffmc.hpp>
#include <qle/instruments/portfolioinstrument.hpp>
#include <qle/engines/mcstructuredswapengine.hpp>
#include <map>

namespace kestrova_structured {
    // An additional result as the Python object it stands for.
    inline PyObject* toPython(const boost::any& v) {
        using boost::any_cast;
        if (v.type() == typeid(QuantLib::Real))
            return PyFloat_FromDouble(any_cast<QuantLib::Real>(v));
        if (v.type() == typeid(QuantLib::Size))
            return PyLong_FromSize_t(any_cast<QuantLib::Size>(v));
        if (v.type() == typeid(std::vector<std::string>)) {
            const auto& l = any_cast<const std::vector<std::string>&>(v);
            PyObject* out = PyList_New(Py_ssize_t(l.size()));
            for (std::size_t i = 0; i < l.size(); ++i)
                PyList_SetItem(out, Py_ssize_t(i), PyUnicode_FromString(l[i].c_str()));
            return out;
        }
        if (v.type() == typeid(std::vector<std::vector<QuantLib::Real> >)) {
            const auto& m = any_cast<const std::vector<std::vector<QuantLib::Real> >&>(v);
            PyObject* out = PyList_New(Py_ssize_t(m.size()));
            for (std::size_t i = 0; i < m.size(); ++i) {
                PyObject* row = PyList_New(Py_ssize_t(m[i].size()));
                for (std::size_t j = 0; j < m[i].size(); ++j)
                    PyList_SetItem(row, Py_ssize_t(j), PyFloat_FromDouble(m[i][j]));
                PyList_SetItem(out, Py_ssize_t(i), row);
            }
            return out;
        }
        Py_RETURN_NONE;
    }

    // The results by key, priced first where they are not (without the interpreter lock);
    // turned into a dict once the lock is back.
    struct AdditionalResults {
        std::map<std::string, boost::any> values;
    };

    inline PyObject* toDict(const AdditionalResults& r) {
        PyObject* out = PyDict_New();
        if (!out)
            return nullptr;
        for (const auto& kv : r.values) {
            PyObject* v = toPython(kv.second);
            PyDict_SetItemString(out, kv.first.c_str(), v);
            Py_DECREF(v);
        }
        return out;
    }

    inline QuantLib::ext::shared_ptr<QuantLib::IndexPayoffMC>
    indexPayoff(const QuantLib::ext::shared_ptr<QuantLib::PayoffMC>& p) {
        auto i = QuantLib::ext::dynamic_pointer_cast<QuantLib::IndexPayoffMC>(p);
        QL_REQUIRE(i, "IndexPayoffMC type is required");
        return i;
    }
}
%}

%shared_ptr(QuantLib::CouponMC)
%shared_ptr(QuantLib::FloatingRateCouponMC)
%shared_ptr(QuantLib::ReturnCouponMC)
%shared_ptr(QuantLib::SimpleCouponMC)
%shared_ptr(QuantLib::RateCouponMC)
%shared_ptr(QuantLib::ReturnAccrualCouponMC)
%shared_ptr(QuantLib::RateAccrualCouponMC)
%shared_ptr(QuantLib::AccumulateCouponMC)
%shared_ptr(QuantLib::AutoCallableCouponMC)
%shared_ptr(QuantLib::CompoundCouponMC)
%shared_ptr(QuantLib::LegInfo)
%shared_ptr(QuantLib::VanillaLegInfo)
%shared_ptr(QuantLib::StructuredLegInfo)
%shared_ptr(QuantLib::LegExerciseOption)
%shared_ptr(QuantLib::StructuredLegExerciseOption)
%shared_ptr(QuantLib::StructuredSwap)

%template(CouponMCVector) std::vector<QuantLib::ext::shared_ptr<QuantLib::CouponMC> >;

namespace QuantLib {

    %feature("docstring") CouponMC
    "A coupon whose amount is an expression on stored scenarios. After a pricing, amount()
is its average amount over the scenarios, pv() its average discounted amount and discount()
their ratio; accumulate_amounts() and accumulate_discounts() hold one value per scenario.
accrual() is the rate accrued so far (per unit of nominal and year) while the coupon is in
progress, accruedAmount() the money: nominal * accrual() * elapsed fraction.";
    %rename(core_CouponMC) CouponMC;
    %nodefaultctor CouponMC;
    class CouponMC : public CashFlow {
      public:
        Real accrual() const;
        Real notional() const;
        Real nominal() const;
        Real accruedAmount() const;
        Real pv() const;
        Real discount() const;
        const Date& accrualStartDate() const;
        const Date& accrualEndDate() const;
        Real accrualPeriod() const;
        BigInteger accrualDays() const;
        const DayCounter& dayCounter() const;
        const std::vector<Real>& accumulate_amounts() const;
        const std::vector<Real>& accumulate_discounts() const;
        std::vector<std::string> index_names() const;
    };

    %feature("docstring") FloatingRateCouponMC
    "core_FloatingRateCouponMC(paymentDate, nominal, startDate, endDate, fixingDays,
indexPayoffMC, calendar, dayCounter, gearing=1.0, spread=0.0, isInArrears=False): pays
(gearing * index + spread) * nominal * dayCounter fraction of [startDate, endDate], the index
(a core_IndexPayoffMC) read on its fixing date: fixingDays business days of calendar before
the start (the end when in arrears); a fixing before the file's first date from the index's
stored fixings.";
    %rename(core_FloatingRateCouponMC) FloatingRateCouponMC;
    class FloatingRateCouponMC : public CouponMC {
      public:
        %extend {
            FloatingRateCouponMC(const Date& paymentDate, Real nominal, const Date& startDate,
                                 const Date& endDate, Natural fixingDays,
                                 const QuantLib::ext::shared_ptr<PayoffMC>& indexPayoffMC,
                                 const Calendar& calendar, const DayCounter& dayCounter,
                                 Real gearing = 1.0, Real spread = 0.0,
                                 bool isInArrears = false) {
                return new QuantLib::FloatingRateCouponMC(
                    paymentDate, nominal, startDate, endDate, fixingDays,
                    kestrova_structured::indexPayoff(indexPayoffMC), calendar, dayCounter,
                    gearing, spread, isInArrears);
            }
        }
        Date fixingDate() const;
        Real gearing() const;
        Real spread() const;
    };

    %feature("docstring") ReturnCouponMC
    "core_ReturnCouponMC(paymentDate, nominal, startDate, endDate, fixingDate, payoffMC,
calendar, dayCounter): nominal * payoffMC on fixingDate (stored fixings before the file's
first date).";
    %rename(core_ReturnCouponMC) ReturnCouponMC;
    class ReturnCouponMC : public CouponMC {
      public:
        ReturnCouponMC(const Date& paymentDate, Real nominal, const Date& startDate,
                       const Date& endDate, const Date& fixingDate,
                       const QuantLib::ext::shared_ptr<PayoffMC>& payoffMC, const Calendar& calendar,
                       const DayCounter& dayCounter);
        const Date& fixingDate() const;
    };

    %feature("docstring") SimpleCouponMC
    "core_SimpleCouponMC(paymentDate, fixingDate, payoffMC, calendar): payoffMC on fixingDate
(nominal 1), paid on paymentDate.";
    %rename(core_SimpleCouponMC) SimpleCouponMC;
    class SimpleCouponMC : public ReturnCouponMC {
      public:
        SimpleCouponMC(const Date& paymentDate, const Date& fixingDate,
                       const QuantLib::ext::shared_ptr<PayoffMC>& payoffMC, const Calendar& calendar);
    };

    %feature("docstring") RateCouponMC
    "core_RateCouponMC(paymentDate, nominal, startDate, endDate, fixingDate, payoffMC,
calendar, dayCounter): nominal * payoffMC on fixingDate * dayCounter fraction of the period.";
    %rename(core_RateCouponMC) RateCouponMC;
    class RateCouponMC : public ReturnCouponMC {
      public:
        RateCouponMC(const Date& paymentDate, Real nominal, const Date& startDate,
                     const Date& endDate, const Date& fixingDate,
                     const QuantLib::ext::shared_ptr<PayoffMC>& payoffMC, const Calendar& calendar,
                     const DayCounter& dayCounter);
    };

    %feature("docstring") ReturnAccrualCouponMC
    "core_ReturnAccrualCouponMC(paymentDate, nominal, payoffMC, accrualStartDate,
accrualEndDate, calendar, dayCounter, accruedRate=nullDouble()): nominal * the mean of
payoffMC over the grid points of the accrual period. In progress, the accrued rate (given, or
the mean of payoffMC's stored fixings on the calendar's business days elapsed) and the
simulated mean weigh by the days elapsed and the days remaining.";
    %rename(core_ReturnAccrualCouponMC) ReturnAccrualCouponMC;
    class ReturnAccrualCouponMC : public CouponMC {
      public:
        ReturnAccrualCouponMC(const Date& paymentDate, Real nominal,
                              const QuantLib::ext::shared_ptr<PayoffMC>& payoffMC,
                              const Date& accrualStartDate, const Date& accrualEndDate,
                              const Calendar& calendar, const DayCounter& dayCounter,
                              Real accruedRate = Null<Real>());
    };

    %feature("docstring") RateAccrualCouponMC
    "core_RateAccrualCouponMC(paymentDate, nominal, payoffMC, accrualStartDate,
accrualEndDate, calendar, dayCounter, accruedRate=nullDouble()): the return-accrual amount
times the dayCounter fraction of the period (a range accrual: payoffMC is the rate paid on a
day in range, 0 outside).";
    %rename(core_RateAccrualCouponMC) RateAccrualCouponMC;
    class RateAccrualCouponMC : public ReturnAccrualCouponMC {
      public:
        RateAccrualCouponMC(const Date& paymentDate, Real nominal,
                            const QuantLib::ext::shared_ptr<PayoffMC>& payoffMC,
                            const Date& accrualStartDate, const Date& accrualEndDate,
                            const Calendar& calendar, const DayCounter& dayCounter,
                            Real accruedRate = Null<Real>());
    };

    %feature("docstring") AccumulateCouponMC
    "core_AccumulateCouponMC(paymentDate, coupons): the sub-coupons paid together on
paymentDate: the money accrued by those already paid and the amounts of the others.";
    %rename(core_AccumulateCouponMC) AccumulateCouponMC;
    class AccumulateCouponMC : public CouponMC {
      public:
        AccumulateCouponMC(const Date& paymentDate,
                           const std::vector<QuantLib::ext::shared_ptr<CouponMC> >& coupons);
    };

    %feature("docstring") AutoCallableCouponMC
    "core_AutoCallableCouponMC(fixingDate, conditionMC, couponMC): couponMC, with the
condition that calls the product on fixingDate.";
    %rename(core_AutoCallableCouponMC) AutoCallableCouponMC;
    class AutoCallableCouponMC : public CouponMC {
      public:
        AutoCallableCouponMC(const Date& fixingDate,
                             const QuantLib::ext::shared_ptr<ConditionMC>& conditionMC,
                             const QuantLib::ext::shared_ptr<CouponMC>& couponMC);
        const Date& fixingDate() const;
    };

    %feature("docstring") CompoundCouponMC
    "core_CompoundCouponMC(paymentDate, fixingDate, payoffMC, couponMC): payoffMC on
fixingDate * couponMC's amount * the fraction from couponMC's accrual end to paymentDate.";
    %rename(core_CompoundCouponMC) CompoundCouponMC;
    class CompoundCouponMC : public CouponMC {
      public:
        CompoundCouponMC(const Date& paymentDate, const Date& fixingDate,
                         const QuantLib::ext::shared_ptr<PayoffMC>& payoffMC,
                         const QuantLib::ext::shared_ptr<CouponMC>& couponMC);
    };

    %feature("docstring") LegInfo "A leg: its coupons in payment order and its currency.";
    %nodefaultctor LegInfo;
    class LegInfo {
      public:
        const std::vector<QuantLib::ext::shared_ptr<CashFlow> >& coupons() const;
        const Currency& currency() const;
    };

    %feature("docstring") VanillaLegInfo "core_VanillaLegInfo(coupons, currency): a leg.";
    %rename(core_VanillaLegInfo) VanillaLegInfo;
    class VanillaLegInfo : public LegInfo {
      public:
        VanillaLegInfo(const std::vector<QuantLib::ext::shared_ptr<CashFlow> >& coupons,
                       const Currency& currency);
    };

    %feature("docstring") LegExerciseOption "Dates on which a leg's holder may terminate.";
    %nodefaultctor LegExerciseOption;
    class LegExerciseOption {
      public:
        const std::vector<Date>& dates() const;
    };

    %feature("docstring") StructuredLegExerciseOption
    "core_StructuredLegExerciseOption(dates, settlementDates, amounts=[]): termination
dates (strictly increasing), their settlement dates and amounts (0 each by default).";
    %rename(core_StructuredLegExerciseOption) StructuredLegExerciseOption;
    class StructuredLegExerciseOption : public LegExerciseOption {
      public:
        StructuredLegExerciseOption(const std::vector<Date>& dates,
                                    const std::vector<Date>& settlementDates,
                                    const std::vector<Real>& amounts = std::vector<Real>());
        const std::vector<Date>& settlementDates() const;
        const std::vector<Real>& amounts() const;
    };

    %feature("docstring") StructuredLegInfo
    "core_StructuredLegInfo(coupons, currency, option=None): a leg that may carry a
termination right (a core_StructuredLegExerciseOption).";
    %rename(core_StructuredLegInfo) StructuredLegInfo;
    class StructuredLegInfo : public LegInfo {
      public:
        StructuredLegInfo(const std::vector<QuantLib::ext::shared_ptr<CashFlow> >& coupons,
                          const Currency& currency,
                          const QuantLib::ext::shared_ptr<LegExerciseOption>& option =
                              QuantLib::ext::shared_ptr<LegExerciseOption>());
        const QuantLib::ext::shared_ptr<LegExerciseOption>& option() const;
    };

    %feature("docstring") StructuredSwap
    "core_StructuredSwap(payLegInfo, recLegInfo): receives one leg of Monte Carlo coupons and
pays the other; either leg may carry a termination right. Price it from a result file with
_setPricingParams_Scen, then NPV() and results().";
    %typemap(out, noblock=1) kestrova_structured::AdditionalResults {
        $result = kestrova_structured::toDict($1);
        if (!$result)
            SWIG_fail;
    }
    %kestrova_long(StructuredSwap::additionalResults);
    %rename(core_StructuredSwap) StructuredSwap;
    class StructuredSwap : public Instrument {
      public:
        StructuredSwap(const QuantLib::ext::shared_ptr<LegInfo>& payLegInfo,
                       const QuantLib::ext::shared_ptr<LegInfo>& recLegInfo);
        const QuantLib::ext::shared_ptr<LegInfo>& payLeg() const;
        const QuantLib::ext::shared_ptr<LegInfo>& recLeg() const;
        %extend {
            %feature("kwargs") _setPricingParams_Scen;
            %feature("docstring") _setPricingParams_Scen
            "_setPricingParams_Scen(pay_discount, rec_discount, regression_index_names,
scen_filename, regression_samples=1000, threads=0, regressionBasis=\"linear\",
outOfSample=False): prices from the result file scen_filename,
discounting each leg with its discount-factor column (and the rate column that column was
derived from); with a termination right, the continuation value is regressed on the columns
regression_index_names over the first regression_samples scenarios. regressionBasis is
\"linear\" (a constant and one term per column), \"quadratic\" or \"cubic\" (every product of up
to two or three columns, cross terms included: for d columns (d+1)(d+2)/2 or
(d+1)(d+2)(d+3)/6 terms; the fit costs about regression_samples x terms^2 per exercise date,
small beside the coupons' evaluation). In sample (the default) every scenario is valued with
the policy fitted on the first ones, a slight upward bias of the option value, smaller as the
sample grows; outOfSample=True values only the scenarios after the fitted ones (no bias, at
no extra time, with a larger standard error: fewer scenarios valued). Scenarios are evaluated on
threads threads (0: every core the process may use; 1 inside worker processes that share
the machine); the results are the same for any count.";
            void _setPricingParams_Scen(const std::string& pay_discount,
                                        const std::string& rec_discount,
                                        const std::vector<std::string>& regression_index_names,
                                        const std::string& scen_filename,
                                        Size regression_samples = 1000, Size threads = 0,
                                        const std::string& regressionBasis = "linear",
                                        bool outOfSample = false) {
                self->setPricingEngine(QuantLib::ext::make_shared<QuantLib::MCStructuredSwapEngine>(
                    pay_discount, rec_discount, regression_index_names, scen_filename,
                    regression_samples, threads, regressionBasis, outOfSample));
            }
            %feature("docstring") additionalResults
            "additionalResults() -> dict: every result of the last pricing by key (\"npv\",
\"payleg_npv\", \"recleg_npv\", accruals, clean values, and with a termination right
\"option\", \"regression_indexes\", \"regression_coefficients\" ...).";
            kestrova_structured::AdditionalResults additionalResults() const {
                return {self->additionalResults()};
            }
        }
    };

}


#endif
