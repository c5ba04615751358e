// The batch interface of pricing engines for single-asset options: a base valuation point read from
// the option and its process, shifted once per point.
#ifndef kestrova_qle_engines_portfoliocalculatemany_hpp
#define kestrova_qle_engines_portfoliocalculatemany_hpp

#include <ql/instrument.hpp>
#include <ql/instruments/oneassetoption.hpp>
#include <ql/math/matrix.hpp>
#include <ql/processes/blackscholesprocess.hpp>
#include <ql/time/daycounter.hpp>
#include <qle/instruments/calculatemanyparameter.hpp>
#include <string>
#include <vector>

namespace QuantLib {

    //! Batches over the Black-Scholes inputs of a single-asset option.
    class OneAssetOptionPortfolioCalculateMany : public PortfolioCalculateMany {
      public:
        //! The inputs of one valuation point.
        /*! Time to maturity and the two dates are kept in step: a shifted date moves the
            time (day counter of the risk-free curve) and a shifted time moves the maturity
            date (whole days of a 365-day year), so every engine sees the same shift whether
            it prices from the time or from the dates. */
        class Parameter {
          public:
            enum Field { Spot, Rf, Div, Vol, Strike, MaturityTime, MaturityDate, EvalDate, None };

            Option::Type optionType_ = Option::Call;
            Date maturity_d_;
            Date evalDate_;
            Real spot_ = 0.0, rf_ = 0.0, div_ = 0.0, vol_ = 0.0, strike_ = 0.0;
            Time maturity_t_ = 0.0;
            std::string resultName_;
            DayCounter dayCounter_;

            //! this point with each named input replaced by calc_operand of it, in order
            Parameter clone(const std::vector<std::string>& names,
                            const std::vector<std::string>& operands,
                            const std::vector<Real>& values) const;
            //! the input a (case-insensitive) name selects; None for any other name
            static Field field(const std::string& name);
            //! replaces one input in place
            void shift(Field field, const std::string& op, Real value);
        };

        //! The figures the single-asset calculators answer.
        enum class Figure { NPV, Payoff, Delta, Gamma, Vega, Theta, Rho, DivRho };
        //! fails naming the accepted result names
        static Figure figure(const std::string& resultName);

        //! base + v, base - v, base * v, base / v; v for "=" and any other operator
        static Real calc_operand(const std::string& op, Real base, Real value);

        Matrix calculateMany(const ext::shared_ptr<Instrument>& instrument,
                             const CalculateManyParameter& request) override;
        //! the point's figure named by its resultName_
        virtual Real option_calculator(const ext::shared_ptr<Instrument>& instrument,
                                       const Parameter& point) = 0;

        //! the process the engine prices with
        const ext::shared_ptr<GeneralizedBlackScholesProcess>& process() const { return process_; }
        //! the option's valuation point on the engine's process at the evaluation date
        Parameter basePoint(const OneAssetOption& option) const;

      protected:
        explicit OneAssetOptionPortfolioCalculateMany(
            ext::shared_ptr<GeneralizedBlackScholesProcess> process);

      private:
        ext::shared_ptr<GeneralizedBlackScholesProcess> process_;
    };

} // namespace QuantLib

#endif
