// Sensitivities of an option from revaluations on shifted constant Black-Scholes inputs,
// shared by the engines whose underlying pricer gives the value alone (or with delta and
// gamma).
#ifndef kestrova_qle_engines_bumpedgreeks_hpp
#define kestrova_qle_engines_bumpedgreeks_hpp

#include <functional>
#include <ql/exercise.hpp>
#include <ql/instruments/oneassetoption.hpp>
#include <ql/utilities/null.hpp>
#include <qle/engines/portfoliocalculatemany.hpp>

namespace QuantLib {

    //! Spot and flat annually compounded rates and volatility of one valuation.
    struct GbmConstInputs {
        Real x0, rf, div, vol;
    };

    /*! The exercise of an option valued at another point: an American right from the
        evaluation date to the maturity, a European one at the maturity, Bermudan dates moved
        with the maturity; then every date moved daysEarlier days earlier. Other exercises
        fail with "unknown exercise type". */
    ext::shared_ptr<Exercise> exerciseAt(const Exercise& exercise, const Date& evaluationDate,
                                         const Date& maturity, Integer daysEarlier = 0);

    //! An option's figures by revaluation, each revaluation done once and only when asked for.
    /*! Units are those of QuantLib's analytic European engine: vega, rho and dividend rho
        per unit of volatility or rate, from a forward shift of 0.0001; theta per year, from
        the value with every exercise date one day earlier (thetaPerDay is that difference).
        Delta and gamma are the pricer's own when it gives them, else central differences
        over a relative spot shift of 0.0001. */
    class BumpedGreeks {
      public:
        struct Valuation {
            Real npv;
            Real delta = Null<Real>();
            Real gamma = Null<Real>();
        };
        //! values the option on the inputs with its exercise dates daysEarlier days earlier
        typedef std::function<Valuation(const GbmConstInputs&, Integer daysEarlier)> Pricer;

        static constexpr Real shift = 1.0e-4;
        //! the theta reported when the option cannot be revalued a day earlier
        static constexpr Real noTheta = 3.4028234663852886e38;

        BumpedGreeks(Pricer pricer, const GbmConstInputs& inputs);

        Real npv();
        Real delta();
        Real gamma();
        Real vega();
        Real rho();
        Real dividendRho();
        Real thetaPerDay();

        //! the figure of a batch point: rho and dividend rho per percentage point, theta per day
        Real figure(OneAssetOptionPortfolioCalculateMany::Figure f);
        //! every figure into an engine's results
        void fill(OneAssetOption::results& results);

      private:
        const Valuation& base();
        Real shifted(Real GbmConstInputs::*input, Real by);
        void spotShifts();

        Pricer pricer_;
        GbmConstInputs inputs_;
        bool valued_ = false;
        Valuation base_;
        Real up_ = Null<Real>(), down_ = Null<Real>();
    };

} // namespace QuantLib

#endif
