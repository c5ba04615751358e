// Conditions that must hold on all, or on any, of a list of dates.
#ifndef kestrova_qle_instruments_payoff_datesconditionmc_hpp
#define kestrova_qle_instruments_payoff_datesconditionmc_hpp

#include <qle/instruments/payoff/commons.hpp>
#include <qle/instruments/payoff/scenarioblock.hpp>

namespace QuantLib {

    /*! The dates before the evaluation date at construction are checked on history once;
        the others on the path at each date, stopping at the first that decides. */
    class DatesConditionMC : public ConditionMC {
      public:
        std::string name() const override;
        bool check(const ScenarioPath& p) const override;
        bool check(const Date& d) const override;
        //! each date is read only on the scenarios the earlier ones left undecided
        void check_block(const ScenarioBlock& block, bool* out) const override;
        void setLocation(const LocationHelper& h) const override;
        std::vector<std::string> index_names() const override { return condition_->index_names(); }
        std::vector<std::string> model_names() const override { return condition_->model_names(); }
        const std::vector<Date>& pastDates() const { return pastDates_; }
        bool pastResult() const { return pastResult_; }

      protected:
        //! \p all: true for AND (every date), false for OR (any date)
        DatesConditionMC(ext::shared_ptr<ConditionMC> condition, std::vector<Date> dates, bool all);

      private:
        ext::shared_ptr<ConditionMC> condition_;
        std::vector<Date> dates_, pastDates_;
        bool all_, pastResult_;
        mutable std::vector<LinearInterpolationHelper> helpers_;
    };

    class ANDDatesConditionMC : public DatesConditionMC {
      public:
        ANDDatesConditionMC(ext::shared_ptr<ConditionMC> condition, std::vector<Date> dates)
            : DatesConditionMC(std::move(condition), std::move(dates), true) {}
    };

    class ORDatesConditionMC : public DatesConditionMC {
      public:
        ORDatesConditionMC(ext::shared_ptr<ConditionMC> condition, std::vector<Date> dates)
            : DatesConditionMC(std::move(condition), std::move(dates), false) {}
    };

    //! "&&" or "and", "||" or "or"
    ext::shared_ptr<ConditionMC> makeDatesConditionMC(const ext::shared_ptr<ConditionMC>& condition,
                                                      const std::vector<Date>& dates,
                                                      const std::string& operand);

} // namespace QuantLib

#endif
