// Rates read from short-rate models along a path: spot, forward, swap, discount and bond values.
#ifndef kestrova_sg_calculations_ratecalcs_hpp
#define kestrova_sg_calculations_ratecalcs_hpp

#include <ql/compounding.hpp>
#include <ql/indexes/iborindex.hpp>
#include <ql/indexes/swapindex.hpp>
#include <ql/shared_ptr.hpp>
#include <ql/time/period.hpp>
#include <sg/calculations/additionalcalc.hpp>
#include <sg/process/model/irmodel.hpp>
#include <string>
#include <vector>

namespace scenariogenerator {

    /*! Market quantities read off an interest-rate model's state path. Each calculation is
        one model operation: the model's coefficients for the calculation's contract, rebuilt
        at every layout (so they always match the generation's grid and the model's current
        parameters), applied to the path of each simulation. Evaluation on caller-supplied
        paths builds the coefficients of its grid and applies them the same way. */
    class RateCalc : public UnaryWrapperCalc {
      public:
        using ProcessValue::test_calc_arr;
        QuantLib::Array test_calc_arr(const std::vector<QuantLib::Array>& inputs,
                                      const QuantLib::DatedTimeGrid& grid) override;
        std::string model_type() const override;
        std::string source_name() const override;
        void set_array(const QuantLib::DatedTimeGrid& grid) override;
        void calculate_path(const QuantLib::Array& path, const QuantLib::DatedTimeGrid& grid,
                            QuantLib::Array& out) const override;

        const QuantLib::ext::shared_ptr<IR_ProcessModel>& ir_model() const { return ir_model_; }

        //! converts a growth factor a over time t into a rate of the given compounding
        static QuantLib::Real convert(QuantLib::Real a, QuantLib::Compounding c, QuantLib::Time t);

      protected:
        typedef IR_ProcessModel::PreCalcs Coefficients;

        //! operation: the model operation, named when the model does not provide it
        RateCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                 std::string operation);
        //! the model's coefficients for this contract on grid
        virtual Coefficients coefficients(const QuantLib::DatedTimeGrid& grid) const = 0;
        //! the model operation with those coefficients, in this calculation's convention
        virtual void evaluate(const QuantLib::Array& path, const QuantLib::DatedTimeGrid& grid,
                              QuantLib::Array& out, const Coefficients& c) const = 0;
        //! continuously compounded rates over t in place, to the given compounding
        static void convert_all(QuantLib::Array& out, QuantLib::Compounding c, QuantLib::Time t);

        QuantLib::ext::shared_ptr<IR_ProcessModel> ir_model_;

      private:
        std::string operation_;
        Coefficients coefficients_;
    };

    //! Zero rate of residual maturity T at each grid point.
    class SpotRateCalc : public RateCalc {
      public:
        SpotRateCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                     const QuantLib::Period& maturityTenor, QuantLib::Compounding compounding);
        SpotRateCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                     QuantLib::Real maturity_t, QuantLib::Compounding compounding);
        std::string type() const override { return "spotrate"; }
        QuantLib::Real maturity() const { return T_; }
        QuantLib::Compounding compounding() const { return compounding_; }

      protected:
        Coefficients coefficients(const QuantLib::DatedTimeGrid& grid) const override;
        void evaluate(const QuantLib::Array& path, const QuantLib::DatedTimeGrid& grid,
                      QuantLib::Array& out, const Coefficients& c) const override;

      private:
        QuantLib::Real T_;
        QuantLib::Compounding compounding_;
    };

    //! Forward rate from t_i + s over tau at each grid point.
    class ForwardRateCalc : public RateCalc {
      public:
        ForwardRateCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                        const QuantLib::Period& startTenor, const QuantLib::Period& maturityTenor,
                        QuantLib::Compounding compounding);
        ForwardRateCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                        QuantLib::Real start_t, QuantLib::Real maturity_t,
                        QuantLib::Compounding compounding);
        std::string type() const override { return "forwardrate"; }
        QuantLib::Real start() const { return s_; }
        QuantLib::Real period() const { return tau_; }

      protected:
        Coefficients coefficients(const QuantLib::DatedTimeGrid& grid) const override;
        void evaluate(const QuantLib::Array& path, const QuantLib::DatedTimeGrid& grid,
                      QuantLib::Array& out, const Coefficients& c) const override;

      private:
        QuantLib::Real s_, tau_;
        QuantLib::Compounding compounding_;
    };

    /*! exp(-integral of the short rate) along the path. By default the path is summed with
        the left-point rule, which on coarse grids misses the curve by the rate's drift and
        convexity within each step; with exact set, each step is the model's conditional
        discount given the rates at both ends (Gaussian models), whose mean reproduces the
        model's curve at any step size. */
    class DiscountFactorCalc : public RateCalc {
      public:
        DiscountFactorCalc(const std::string& name,
                           const QuantLib::ext::shared_ptr<ProcessValue>& pv, bool exact = false);
        std::string type() const override { return "discountfactor"; }
        bool exact() const { return exact_; }

      protected:
        //! the model's bridge coefficients when exact, else none
        Coefficients coefficients(const QuantLib::DatedTimeGrid& grid) const override;
        void evaluate(const QuantLib::Array& path, const QuantLib::DatedTimeGrid& grid,
                      QuantLib::Array& out, const Coefficients& c) const override;

      private:
        bool exact_;
    };

    //! Price of the zero-coupon bond of residual maturity T.
    class DiscountBondCalc : public RateCalc {
      public:
        DiscountBondCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                         const QuantLib::Period& maturityTenor);
        DiscountBondCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                         QuantLib::Real maturity_t);
        std::string type() const override { return "discountbond"; }

      protected:
        Coefficients coefficients(const QuantLib::DatedTimeGrid& grid) const override;
        void evaluate(const QuantLib::Array& path, const QuantLib::DatedTimeGrid& grid,
                      QuantLib::Array& out, const Coefficients& c) const override;

      private:
        QuantLib::Real T_;
    };

    //! Log return over each step of the bond maturing at T, or of constant residual maturity T.
    class DiscountBondReturnCalc : public RateCalc {
      public:
        DiscountBondReturnCalc(const std::string& name,
                               const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                               const QuantLib::Period& maturityTenor, bool isConstantMaturity);
        DiscountBondReturnCalc(const std::string& name,
                               const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                               QuantLib::Real maturity_t, bool isConstantMaturity);
        std::string type() const override { return "discountbondreturn"; }

      protected:
        Coefficients coefficients(const QuantLib::DatedTimeGrid& grid) const override;
        void evaluate(const QuantLib::Array& path, const QuantLib::DatedTimeGrid& grid,
                      QuantLib::Array& out, const Coefficients& c) const override;

      private:
        QuantLib::Real T_;
        bool isConstantMaturity_;
    };

    //! The index's simple forward rate over its tenor from each grid date; an optional
    //! fixing replaces the first value.
    class LiborCalc : public RateCalc {
      public:
        LiborCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                  const QuantLib::ext::shared_ptr<QuantLib::IborIndex>& iborIndex,
                  QuantLib::Real fixing = QuantLib::Null<QuantLib::Real>());
        std::string type() const override { return "libor"; }

      protected:
        Coefficients coefficients(const QuantLib::DatedTimeGrid& grid) const override;
        void evaluate(const QuantLib::Array& path, const QuantLib::DatedTimeGrid& grid,
                      QuantLib::Array& out, const Coefficients& c) const override;

      private:
        QuantLib::ext::shared_ptr<QuantLib::IborIndex> index_;
        QuantLib::Array fixings_;
    };

    //! Par rate of the index's swap starting at each grid point, on a schedule fixed at
    //! construction from the evaluation date; an optional fixing replaces the first value.
    class SwapRateCalc : public RateCalc {
      public:
        SwapRateCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                     const QuantLib::ext::shared_ptr<QuantLib::SwapIndex>& swapIndex,
                     QuantLib::Real fixing = QuantLib::Null<QuantLib::Real>());
        std::string type() const override { return "swaprate"; }

        const std::vector<QuantLib::Real>& accruals() const { return accruals_; }
        const std::vector<QuantLib::Real>& paymentTimes() const { return paymentTimes_; }
        QuantLib::Real finalTime() const { return finalTime_; }

      protected:
        Coefficients coefficients(const QuantLib::DatedTimeGrid& grid) const override;
        void evaluate(const QuantLib::Array& path, const QuantLib::DatedTimeGrid& grid,
                      QuantLib::Array& out, const Coefficients& c) const override;

      private:
        QuantLib::Period maturityTenor_, couponTenor_;
        QuantLib::Calendar calendar_;
        QuantLib::DayCounter dayCounter_;
        QuantLib::BusinessDayConvention convention_;
        bool endOfMonth_;
        QuantLib::Array fixings_;
        QuantLib::Real finalTime_;
        std::vector<QuantLib::Real> accruals_, paymentTimes_;
    };

} // namespace scenariogenerator

#endif
