#ifndef kestrova_ratecalcs_i
#define kestrova_ratecalcs_i

// Rates, discount factors and bond prices read off an interest-rate model's paths.

%include "common.i"
%include "vectors.i"
%include "date.i"
%include "processvalue.i"
%include "conventions.i"

%{
#include <sg/calculations/deflatorcalc.hpp>
#include <sg/calculations/ratecalcs.hpp>
%}

%shared_ptr(scenariogenerator::SpotRateCalc)
%shared_ptr(scenariogenerator::ForwardRateCalc)
%shared_ptr(scenariogenerator::DiscountFactorCalc)
%shared_ptr(scenariogenerator::DiscountBondCalc)
%shared_ptr(scenariogenerator::DiscountBondReturnCalc)
%shared_ptr(scenariogenerator::LiborCalc)
%shared_ptr(scenariogenerator::SwapRateCalc)
%shared_ptr(scenariogenerator::DeflatorCalc)

namespace scenariogenerator {

    %feature("docstring") SpotRateCalc "The spot rate of an interest-rate model at each grid point.

core_SpotRateCalc(name, pv, maturityTenor, compounding) or (name, pv, maturity_t,
compounding): the zero rate over maturityTenor (a Period) or maturity_t (years) implied by
the model pv's state, quoted with compounding (k.Continuous or a text).";
    %rename(core_SpotRateCalc) SpotRateCalc;
    class SpotRateCalc : public ProcessValue {
      public:
        SpotRateCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                     const QuantLib::Period& maturityTenor, QuantLib::Compounding compounding);
        SpotRateCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                     QuantLib::Real maturity_t, QuantLib::Compounding compounding);
    };

    %feature("docstring") ForwardRateCalc "The forward rate of an interest-rate model at each grid point.

core_ForwardRateCalc(name, pv, startTenor, maturityTenor, compounding) or (name, pv,
start_t, maturity_t, compounding): the rate from start to start + maturity (Periods or
years) implied by the model pv's state.";
    %rename(core_ForwardRateCalc) ForwardRateCalc;
    class ForwardRateCalc : public ProcessValue {
      public:
        ForwardRateCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                        const QuantLib::Period& startTenor, const QuantLib::Period& maturityTenor,
                        QuantLib::Compounding compounding);
        ForwardRateCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                        QuantLib::Real start_t, QuantLib::Real maturity_t,
                        QuantLib::Compounding compounding);
    };

    %feature("docstring") DiscountFactorCalc "The stochastic discount factor of an interest-rate model along each path.

core_DiscountFactorCalc(name, pv): exp of minus the integrated short rate from time 0.";
    %rename(core_DiscountFactorCalc) DiscountFactorCalc;
    %feature("docstring") DiscountFactorCalc "core_DiscountFactorCalc(name, pv, exact=False): the discount factor exp(-integral of the short rate) along each path of the interest-rate model pv, 1 at the first grid point. By default the short rate is summed with the left-point rule (the stored results' convention); exact=True takes each step's conditional discount given the short rate at both ends (Hull-White; any model giving bridge coefficients), whose mean reproduces the model's curve at any step size without extra draws.";
    class DiscountFactorCalc : public ProcessValue {
      public:
        DiscountFactorCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                           bool exact = false);
        bool exact() const;
    };
    %feature("docstring") DiscountFactorCalc::exact "exact() -> bool: True when each step is the model's exact conditional discount.";

    %feature("docstring") DeflatorCalc "The deflator of a run: exp(-integral of the simulated short rate) along each path.

core_DeflatorCalc(name, rateModel): exp(-integral from 0 to t of r) on each path of the
interest-rate model rateModel, 1 at the first grid point, with the integral the model
simulates jointly with its path: the one an equity or exchange rate driven by the model
(rateModel=, domesticRateModel=, foreignRateModel=) drifts on, so that every deflated price
of the run is a martingale. Hull-White, Vasicek and G2 draw the integral exactly (two more
draws a step for the one-factor models, two for G2: see factors()); Black-Karasinski sums its
rates at the start of each step (the rule its tree is fitted with), CIR takes the trapezoidal
rule. Its model type is \"DeflatorCalc\".";
    %rename(core_DeflatorCalc) DeflatorCalc;
    class DeflatorCalc : public ProcessValue {
      public:
        DeflatorCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& rateModel);
    };

    %feature("docstring") DiscountBondCalc "The zero-coupon bond price of an interest-rate model at each grid point.

core_DiscountBondCalc(name, pv, maturityTenor) or (name, pv, maturity_t): the price of the
bond maturing maturityTenor (a Period) or maturity_t (years) later.";
    %rename(core_DiscountBondCalc) DiscountBondCalc;
    class DiscountBondCalc : public ProcessValue {
      public:
        DiscountBondCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                         const QuantLib::Period& maturityTenor);
        DiscountBondCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                         QuantLib::Real maturity_t);
    };

    %feature("docstring") DiscountBondReturnCalc "The return of holding a zero-coupon bond of an interest-rate model.

core_DiscountBondReturnCalc(name, pv, maturityTenor, isConstantMaturity) or (name, pv,
maturity_t, isConstantMaturity): with isConstantMaturity the bond is rolled to keep its
maturity; otherwise it ages.";
    %rename(core_DiscountBondReturnCalc) DiscountBondReturnCalc;
    class DiscountBondReturnCalc : public ProcessValue {
      public:
        DiscountBondReturnCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                               const QuantLib::Period& maturityTenor, bool isConstantMaturity);
        DiscountBondReturnCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                               QuantLib::Real maturity_t, bool isConstantMaturity);
    };

    %feature("docstring") LiborCalc "The index rate (Libor, CD) of an interest-rate model at each grid point.

core_LiborCalc(name, pv, iborIndex, fixing=null): the simple forward rate over the index's
tenor; fixing, when given, replaces the first value.";
    %rename(core_LiborCalc) LiborCalc;
    class LiborCalc : public ProcessValue {
      public:
        LiborCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                  const QuantLib::ext::shared_ptr<QuantLib::IborIndex>& iborIndex,
                  QuantLib::Real fixing = QuantLib::Null<QuantLib::Real>());
    };

    %feature("docstring") SwapRateCalc "The par swap rate of an interest-rate model at each grid point.

core_SwapRateCalc(name, pv, swapIndex, fixing=null): the par rate of the index's swap
starting at each point; fixing, when given, replaces the first value.";
    %rename(core_SwapRateCalc) SwapRateCalc;
    class SwapRateCalc : public ProcessValue {
      public:
        SwapRateCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                     const QuantLib::ext::shared_ptr<QuantLib::SwapIndex>& swapIndex,
                     QuantLib::Real fixing = QuantLib::Null<QuantLib::Real>());
    };

}

#endif
