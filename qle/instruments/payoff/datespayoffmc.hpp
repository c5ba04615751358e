// Extremes and averages of a payoff over a list of dates or over a window of dates.
#ifndef kestrova_qle_instruments_payoff_datespayoffmc_hpp
#define kestrova_qle_instruments_payoff_datespayoffmc_hpp

#include <algorithm>
#include <ql/time/period.hpp>
#include <ql/utilities/null.hpp>
#include <qle/instruments/payoff/payoffmc.hpp>

namespace QuantLib {

    //! The three aggregations of the dates nodes.
    class DatesAggregate {
      public:
        enum Function { Minimum, Maximum, Average };
        explicit DatesAggregate(Function f) : f_(f) {}
        void add(Real x) { acc_ = add(f_, acc_, n_++, x); }
        Size count() const { return n_; }
        //! the aggregate (callers check count() first); an average divides by \p divisor
        Real result(Size divisor) const { return result(f_, acc_, divisor); }
        static const char* text(Function f);

        // The same steps on values held elsewhere, one per scenario of a block.
        //! \p acc after adding \p x to the \p n values it holds
        static Real add(Function f, Real acc, Size n, Real x) {
            // A missing value (NaN) leaves every aggregate unknown, as it does a sum.
            if (f == Average)
                return acc + x;
            if (n == 0 || x != x)
                return x;
            if (acc == acc)
                return f == Minimum ? std::min(acc, x) : std::max(acc, x);
            return acc;
        }
        static Real result(Function f, Real acc, Size divisor) {
            return f == Average ? acc / divisor : acc;
        }
        Function function() const { return f_; }
        Real accumulated() const { return acc_; }

      private:
        Function f_;
        Real acc_ = 0.0;
        Size n_ = 0;
    };

    /*! Aggregation of a payoff over dates: the dates before the evaluation date at
        construction read history, the others the path at each date. */
    class DatesPayoffMC : public UnaryPayoffMC {
      public:
        DatesPayoffMC(ext::shared_ptr<PayoffMC> payoff, std::vector<Date> dates,
                      DatesAggregate::Function f);
        std::string name() const override;
        Real calc_payoff(const ScenarioPath& p) const override;
        Real calc_payoff(const Date& d) const override;
        void calc_block(const ScenarioBlock& block, Real* out) const override;
        void setLocation(const LocationHelper& h) const override;
        const std::vector<Date>& dates() const { return dates_; }
        const std::vector<Date>& pastDates() const { return pastDates_; }

      private:
        DatesAggregate::Function f_;
        std::vector<Date> dates_, pastDates_, futureDates_;
        std::vector<Real> pastValues_;
        mutable std::vector<LinearInterpolationHelper> helpers_;
    };

    class MinimumDatesPayoffMC : public DatesPayoffMC {
      public:
        MinimumDatesPayoffMC(ext::shared_ptr<PayoffMC> payoff, std::vector<Date> dates)
            : DatesPayoffMC(std::move(payoff), std::move(dates), DatesAggregate::Minimum) {}
    };
    class MaximumDatesPayoffMC : public DatesPayoffMC {
      public:
        MaximumDatesPayoffMC(ext::shared_ptr<PayoffMC> payoff, std::vector<Date> dates)
            : DatesPayoffMC(std::move(payoff), std::move(dates), DatesAggregate::Maximum) {}
    };
    class AverageDatesPayoffMC : public DatesPayoffMC {
      public:
        AverageDatesPayoffMC(ext::shared_ptr<PayoffMC> payoff, std::vector<Date> dates)
            : DatesPayoffMC(std::move(payoff), std::move(dates), DatesAggregate::Average) {}
    };

    /*! Aggregation of a payoff over a window: its past dates (stepping with the binding's
        calendar) read history, the grid points in the window up to the current point read
        the path. */
    class BetweenDatesPayoffMC : public UnaryPayoffMC {
      public:
        /*! \p pastAggregate, when given, stands for the window's past (its extreme, or the
            sum of its values for an average) instead of history read at binding. */
        BetweenDatesPayoffMC(ext::shared_ptr<PayoffMC> payoff, const Date& startDate,
                             const Date& endDate, DatesAggregate::Function f,
                             const Period& step = Period(1, Days),
                             Real pastAggregate = Null<Real>());
        std::string name() const override;
        Real calc_payoff(const ScenarioPath& p) const override;
        Real calc_payoff(const Date& d) const override;
        void calc_block(const ScenarioBlock& block, Real* out) const override;
        void setLocation(const LocationHelper& h) const override;
        const std::vector<Date>& pastDates() const { return pastDates_; }

      private:
        DatesAggregate past() const;
        DatesAggregate::Function f_;
        Date start_, end_;
        Period step_;
        Real givenAggregate_;
        bool inThePast_;
        mutable std::vector<Date> pastDates_;
        mutable std::vector<Real> pastValues_;
        mutable LinearInterpolationHelper startHelper_, endHelper_;
        mutable bool bound_ = false;
    };

    class MinimumBetweenDatesPayoffMC : public BetweenDatesPayoffMC {
      public:
        MinimumBetweenDatesPayoffMC(ext::shared_ptr<PayoffMC> payoff, const Date& startDate,
                                    const Date& endDate, const Period& step = Period(1, Days),
                                    Real pastAggregate = Null<Real>())
            : BetweenDatesPayoffMC(std::move(payoff), startDate, endDate, DatesAggregate::Minimum,
                                   step, pastAggregate) {}
    };
    class MaximumBetweenDatesPayoffMC : public BetweenDatesPayoffMC {
      public:
        MaximumBetweenDatesPayoffMC(ext::shared_ptr<PayoffMC> payoff, const Date& startDate,
                                    const Date& endDate, const Period& step = Period(1, Days),
                                    Real pastAggregate = Null<Real>())
            : BetweenDatesPayoffMC(std::move(payoff), startDate, endDate, DatesAggregate::Maximum,
                                   step, pastAggregate) {}
    };
    class AverageBetweenDatesPayoffMC : public BetweenDatesPayoffMC {
      public:
        AverageBetweenDatesPayoffMC(ext::shared_ptr<PayoffMC> payoff, const Date& startDate,
                                    const Date& endDate, const Period& step = Period(1, Days),
                                    Real pastAggregate = Null<Real>())
            : BetweenDatesPayoffMC(std::move(payoff), startDate, endDate, DatesAggregate::Average,
                                   step, pastAggregate) {}
    };

    //! "minimum", "maximum" or "average" over dates
    ext::shared_ptr<PayoffMC> makeDatesFunctionPayoffMC(const ext::shared_ptr<PayoffMC>& payoff,
                                                        const std::vector<Date>& dates,
                                                        const std::string& func_name);
    //! "minimum", "maximum" or "average" over a window, stepping by one day
    ext::shared_ptr<PayoffMC>
    makeBetweenDatesFunctionPayoffMC(const ext::shared_ptr<PayoffMC>& payoff, const Date& startDate,
                                     const Date& endDate, const std::string& func_name);

} // namespace QuantLib

#endif
