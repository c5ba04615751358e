// The yield curve family: flat, zero-rate and discount-factor curves with their extrapolation.
#ifndef kestrova_qle_termstructures_yield_yieldcurveext_hpp
#define kestrova_qle_termstructures_yield_yieldcurveext_hpp

#include <json/value.h>
#include <ql/compounding.hpp>
#include <ql/termstructures/yieldtermstructure.hpp>
#include <ql/time/businessdayconvention.hpp>
#include <ql/time/period.hpp>
#include <qle/math/interpolations/extrapolation.hpp>
#include <qle/math/interpolations/interpolatortypes.hpp>
#include <qle/termstructures/curvenodes.hpp>
#include <qle/termstructures/extrapolationholder.hpp>
#include <qle/termstructures/shockable.hpp>
#include <qle/termstructures/yield/marketcurverate.hpp>
#include <string>
#include <vector>

namespace QuantLib {

    class MarketConvension;

    // A curve that remembers how it was described (reference date, tenors, node values,
    // interpolator, extrapolator, conventions) and delegates every figure to the interpolated
    // curve built from that description. Bootstrapped curves derive from it and build the held
    // curve from their own node dates.
    class YieldCurveExt : public YieldTermStructure,
                          public ExtrapolationHolder,
                          public CurveNodes,
                          public Shockable {
      public:
        enum CurveType { Zero = 0, Forward = 1, Discount = 2, Swap = 3 };

        explicit YieldCurveExt(const Date& refDate);

        const Date& referenceDate() const override;
        Date maxDate() const override;
        BusinessDayConvention businessDayConvention() const { return bdc_; }
        Compounding compounding() const { return compounding_; }

        ext::shared_ptr<Extrapolation> extrapolation() const override;
        void set_extrapolation(const ext::shared_ptr<Extrapolation>& e) override;

        Date dateFromPeriod(const Period& p) const;
        const Period& last_period() const;
        void set_refdate(const Date& d) { refDate_ = d; }
        void set_data(const std::vector<Real>& values) const;

        // A new interpolated curve built from the description, carrying an unfitted copy of the
        // description's current extrapolation object, fitted to the new nodes.
        static ext::shared_ptr<YieldTermStructure>
        build_yield_curve(const YieldCurveExt& description);

        void set_smithwilson_parameter(Real alpha, Rate ufr) const;
        Real smithwilson_alpha() const;
        Rate smithwilson_ufr() const;

        void initialize();

        //! How a bootstrap prices its deposit and swap helpers while it solves: from curve
        //! times read once per helper (the default), or by QuantLib's own helpers on dates.
        //! Both give the same nodes.
        enum class HelperPricing { OnTimes, QuantLib };

        /*! Bootstraps a zero curve from deposit, swap and par-bond quotes with QuantLib's
            iterative bootstrap and returns it as a zero curve on the quote tenors (or on
            \p outputPeriods when two or more are given). Sets QuantLib's evaluation date to
            \p refDate and leaves it there.
        */
        static ext::shared_ptr<YieldCurveExt>
        bootstrapping(const Date& refDate, const std::vector<Period>& periods,
                      const std::vector<Rate>& quotes,
                      const std::vector<MarketCurveRate::Type>& rateTypes,
                      Interpolator1D::Type interpolator, Extrapolator1D::Type extrapolator,
                      const ext::shared_ptr<MarketConvension>& marketConvension,
                      const std::vector<Period>& outputPeriods = {},
                      HelperPricing pricing = HelperPricing::OnTimes);
        static ext::shared_ptr<YieldCurveExt>
        bootstrapping(const Date& refDate, const std::vector<MarketCurveRate>& marketCurveRates,
                      Interpolator1D::Type interpolator, Extrapolator1D::Type extrapolator,
                      const ext::shared_ptr<MarketConvension>& marketConvension,
                      const std::vector<Period>& outputPeriods = {},
                      HelperPricing pricing = HelperPricing::OnTimes);
        //! quarterly par-swap bootstrap of the exchange-cleared KRW market
        static ext::shared_ptr<YieldCurveExt>
        bootstrapping_ccp(const Date& refDate, const std::vector<MarketCurveRate>& marketCurveRates,
                          Interpolator1D::Type interpolator, Extrapolator1D::Type extrapolator,
                          const std::string& familyname, bool forSettlement);

        Json::Value json() const;
        std::string json_serialize() const;

        const Date& refDate() const { return refDate_; }
        const std::vector<Period>& periods() const { return periods_; }
        const std::vector<Real>& data() const { return data_; }
        Interpolator1D::Type interpolator1DType() const { return interpolator1DType_; }
        Extrapolator1D::Type extrapolator1DType() const { return extrapolator1DType_; }
        const std::string& family() const { return family_; }
        CurveType curveType() const { return curveType_; }
        const ext::shared_ptr<YieldTermStructure>& curve() const { return curve_; }
        //! instrument type per node of a bootstrapped curve; empty otherwise
        const std::vector<MarketCurveRate::Type>& rateTypes() const { return rateTypes_; }

      protected:
        // Stores a normalised description without building the held curve: tenors and values
        // must agree in number, and a zero-length tenor carrying the first value is put in
        // front when the tenors do not start with one.
        YieldCurveExt(const Date& refDate, const std::vector<Period>& periods,
                      const std::vector<Real>& data, Interpolator1D::Type interpolator,
                      Extrapolator1D::Type extrapolator, const Calendar& calendar,
                      const DayCounter& dayCounter, BusinessDayConvention bdc,
                      Compounding compounding, const std::string& family, CurveType curveType);

        // Builds and keeps the held curve; node dates are rolled from the tenors unless given.
        void build_this_yield_ts(const std::vector<Date>& dates = std::vector<Date>());

        DiscountFactor discountImpl(Time t) const override;

        static std::vector<Period> parsePeriods(const std::vector<std::string>& tenors,
                                                Size dataSize);

        Date refDate_;
        std::vector<Period> periods_;
        mutable std::vector<Real> data_;
        Interpolator1D::Type interpolator1DType_;
        Extrapolator1D::Type extrapolator1DType_;
        std::string family_;
        BusinessDayConvention bdc_;
        Compounding compounding_;
        ext::shared_ptr<YieldTermStructure> curve_;
        Date baseDate_;
        std::vector<MarketCurveRate::Type> rateTypes_;
        CurveType curveType_;

      private:
        static ext::shared_ptr<YieldTermStructure> buildCurve(const YieldCurveExt& description,
                                                              const std::vector<Date>& dates,
                                                              const char* wordingGap);
        ExtrapolationHolder* heldExtrapolationHolder() const;
    };

    class ZeroYieldCurveExt : public YieldCurveExt {
      public:
        ZeroYieldCurveExt(const Date& refDate, const std::vector<std::string>& tenors,
                          const std::vector<Rate>& zeroRates, Interpolator1D::Type interpolator,
                          Extrapolator1D::Type extrapolator, const std::string& family);
        ZeroYieldCurveExt(const Date& refDate, const std::vector<Period>& tenors,
                          const std::vector<Rate>& zeroRates, Interpolator1D::Type interpolator,
                          Extrapolator1D::Type extrapolator, const std::string& family);
        ZeroYieldCurveExt(const Date& refDate, const std::vector<std::string>& tenors,
                          const std::vector<Rate>& zeroRates, Interpolator1D::Type interpolator,
                          Extrapolator1D::Type extrapolator, const Calendar& calendar,
                          const DayCounter& dayCounter, BusinessDayConvention bdc,
                          Compounding compounding);
    };

    class DiscountFactorCurveExt : public YieldCurveExt {
      public:
        DiscountFactorCurveExt(const Date& refDate, const std::vector<std::string>& tenors,
                               const std::vector<DiscountFactor>& discountFactors,
                               Interpolator1D::Type interpolator, Extrapolator1D::Type extrapolator,
                               const std::string& family);
    };

    class FlatYieldCurveExt : public YieldCurveExt {
      public:
        FlatYieldCurveExt(const Date& refDate, Rate rate, const Calendar& calendar,
                          const DayCounter& dayCounter, BusinessDayConvention bdc,
                          Compounding compounding);
    };

} // namespace QuantLib

#endif
