// A swap of two legs of Monte Carlo coupons with an optional right to terminate, priced
// from a scenario result file.
#ifndef kestrova_qle_instruments_structuredswap_hpp
#define kestrova_qle_instruments_structuredswap_hpp

#include <ql/math/matrix.hpp>
#include <qle/instruments/coupons/couponmc.hpp>
#include <qle/instruments/exerciseregression.hpp>
#include <qle/instruments/structuredinstrument.hpp>

namespace QuantLib {

    class StructuredSwap : public StructuredInstrument {
      public:
        class arguments;
        class engine;
        StructuredSwap(ext::shared_ptr<LegInfo> payLegInfo, ext::shared_ptr<LegInfo> recLegInfo);
        //! pay leg, then receive leg
        std::vector<ext::shared_ptr<LegInfo>> legs() const override { return {payLeg_, recLeg_}; }
        void setupArguments(PricingEngine::arguments* args) const override;
        const ext::shared_ptr<LegInfo>& payLeg() const { return payLeg_; }
        const ext::shared_ptr<LegInfo>& recLeg() const { return recLeg_; }

      private:
        ext::shared_ptr<LegInfo> payLeg_, recLeg_;
    };

    class StructuredSwap::arguments : public StructuredInstrument::arguments {
      public:
        ext::shared_ptr<LegInfo> payLeg, recLeg;
        //! -1: the pay leg carries the exercise right, 1: the receive leg, 0: none
        int optionFlag = 0;
        void validate() const override;
    };

    class StructuredSwap::engine
        : public GenericEngine<StructuredSwap::arguments, StructuredSwap::results> {};

    /*! Averages both legs' discounted coupons over every scenario of a result file and, with
        an exercise right, values termination by least squares (Longstaff-Schwartz: the
        continuation value of receive minus pay regressed on the named columns at each
        exercise date, over the first regressionSamples scenarios; terminated where the
        fit is negative). \p regressionBasis is "linear" (the constant and each column),
        "quadratic" or "cubic" (every product of up to two or three columns, see
        ExerciseRegression). In sample (the default) the value averages every scenario,
        the policy's own fit set included, which biases the option value slightly up; with
        \p outOfSample the policy fitted on the first regressionSamples scenarios values
        only the other ones (no bias, fewer scenarios valued: the option figure is taken on
        those scenarios too).
        Scenarios are evaluated on \p threads threads (0: every core the process may use);
        the results do not depend on the count. */
    class MCStructuredSwapEngine : public StructuredSwap::engine {
      public:
        MCStructuredSwapEngine(const std::string& pay_discount, const std::string& rec_discount,
                               const std::vector<std::string>& regression_index_names,
                               const std::string& scen_filename, Size regressionSamples = 1000,
                               Size threads = 0, const std::string& regressionBasis = "linear",
                               bool outOfSample = false);
        void calculate() const override;
        //! exercise dates of the leg that carries the right (empty without one)
        std::vector<Date> exerciseDates() const;
        //! regression coefficients of the last calculation, one array per exercise date
        const std::vector<Array>& coefficients() const { return coefficients_; }

      private:
        std::string payDiscount_, recDiscount_;
        std::vector<std::string> regressionNames_;
        std::string filename_;
        Date evaluationDate_;
        Size regressionSamples_, threads_;
        ExerciseRegression::Basis regressionBasis_;
        bool outOfSample_;
        mutable DatedTimeGrid grid_;
        mutable std::vector<Array> coefficients_;
    };

} // namespace QuantLib

#endif
