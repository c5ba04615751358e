// Bond positions valued along simulated paths.
#ifndef kestrova_sg_calculations_bondpositioncalc_hpp
#define kestrova_sg_calculations_bondpositioncalc_hpp

#include <ql/math/array.hpp>
#include <ql/shared_ptr.hpp>
#include <ql/termstructures/yieldtermstructure.hpp>
#include <ql/time/period.hpp>
#include <ql/types.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/calculations/additionalcalc.hpp>
#include <sg/processvalue.hpp>
#include <string>
#include <vector>

namespace scenariogenerator {

    //! A calculation with further named outputs besides its path.
    class PositionCalc : public MultaryWrapperCalc {
      public:
        PositionCalc(const std::string& name,
                     const std::vector<QuantLib::ext::shared_ptr<ProcessValue>>& pv_list);

        //! the number of a named output; fails for names the position does not know
        virtual int get_output_map(const std::string& output) = 0;
        virtual void output_calc(int output, const QuantLib::Array& source,
                                 const QuantLib::DatedTimeGrid& grid, QuantLib::Array& out) = 0;
    };

    /*! A constant-maturity fixed-rate bond valued at every grid point on the market curve
        shifted in parallel by the change of the simulated rate since the first grid point.
        Coupons N * c * tau fall at tau, 2 tau, ..., (n - 1) tau; the last coupon and the
        notional at T, with n = trunc(T / tau). */
    class FixedRateCMBondPositionCalc : public PositionCalc {
      public:
        FixedRateCMBondPositionCalc(
            const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
            QuantLib::Real notional, QuantLib::Real fixedRate, const QuantLib::Period& couponTenor,
            const QuantLib::Period& maturity,
            const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& discountCurve);

        std::string type() const override { return "fixedratecmbond"; }
        void calculate_path(const std::vector<const QuantLib::Array*>& sources,
                            const QuantLib::DatedTimeGrid& grid,
                            QuantLib::Array& out) const override;
        //! "duration" -> 1, "convexity" -> 2 (any case)
        int get_output_map(const std::string& output) override;
        //! the duration and convexity outputs are named but not computed: out is left as is
        void output_calc(int output, const QuantLib::Array& source,
                         const QuantLib::DatedTimeGrid& grid, QuantLib::Array& out) override;

        QuantLib::Real notional() const { return notional_; }
        QuantLib::Real fixedRate() const { return fixedRate_; }
        QuantLib::Time couponTime() const { return tau_; }
        QuantLib::Time maturityTime() const { return maturity_t_; }
        QuantLib::Size cashflowCount() const { return n_; }

      private:
        QuantLib::Real notional_, fixedRate_;
        QuantLib::Period couponTenor_, maturity_;
        QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure> discountCurve_;
        QuantLib::ext::shared_ptr<ProcessValue> source_;
        QuantLib::Time tau_, maturity_t_;
        QuantLib::Size n_;
    };

} // namespace scenariogenerator

#endif
