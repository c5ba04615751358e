#include <ql/errors.hpp>
#include <ql/quotes/simplequote.hpp>
#include <ql/settings.hpp>
#include <ql/termstructures/volatility/equityfx/blackconstantvol.hpp>
#include <ql/termstructures/yield/flatforward.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <qle/utilities/inputchecks.hpp>
#include <sg/process/model/equitymodels.hpp>
#include <sg/process/model/processmodelfactory.hpp>

namespace scenariogenerator {

    using QuantLib::Handle;
    using QuantLib::Real;

    namespace {

        template <class T>
        void requireInput(const boost::shared_ptr<T>& p, const std::string& what,
                          const std::string& name) {
            QL_REQUIRE(p, what << " of model " << name << " is null");
        }

        Handle<QuantLib::Quote> quote(Real x) {
            return Handle<QuantLib::Quote>(boost::make_shared<QuantLib::SimpleQuote>(x));
        }

    } // namespace

    boost::shared_ptr<ProcessModel>
    ProcessModelFactory::gbm(const std::string& name, Real x0,
                             const boost::shared_ptr<QuantLib::YieldTermStructure>& rfCurve,
                             const boost::shared_ptr<QuantLib::YieldTermStructure>& divCurve,
                             const boost::shared_ptr<QuantLib::BlackVolTermStructure>& volTs) {
        requireInput(rfCurve, "risk-free curve", name);
        requireInput(divCurve, "dividend curve", name);
        requireInput(volTs, "volatility", name);
        return boost::make_shared<GeneralizedBlackScholes_Model>(name, "GBM", x0, divCurve, rfCurve,
                                                                 volTs);
    }

    ConstantGbmInputs ProcessModelFactory::gbm_const_inputs(Real rf, Real div, Real vol) {
        QuantLib::requireFinite(rf, "rf");
        QuantLib::requireFinite(div, "div");
        QuantLib::requireNonNegative(vol, "vol");
        const QuantLib::Date ref = QuantLib::Settings::instance().evaluationDate();
        const QuantLib::Actual365Fixed dc;
        ConstantGbmInputs in;
        in.riskFree = boost::make_shared<QuantLib::FlatForward>(ref, rf, dc, QuantLib::Compounded,
                                                                QuantLib::Annual);
        in.dividend = boost::make_shared<QuantLib::FlatForward>(ref, div, dc, QuantLib::Compounded,
                                                                QuantLib::Annual);
        in.volatility = boost::make_shared<QuantLib::BlackConstantVol>(
            ref, QuantLib::NullCalendar(), quote(vol), dc);
        return in;
    }

    boost::shared_ptr<ProcessModel> ProcessModelFactory::gbm_const(const std::string& name, Real x0,
                                                                   Real rf, Real div, Real vol) {
        const ConstantGbmInputs in = gbm_const_inputs(rf, div, vol);
        return boost::make_shared<GeneralizedBlackScholes_Model>(name, "GBMCONST", x0, in.dividend,
                                                                 in.riskFree, in.volatility);
    }

    boost::shared_ptr<ProcessModel>
    ProcessModelFactory::heston(const std::string& name, Real x0,
                                const boost::shared_ptr<QuantLib::YieldTermStructure>& rfCurve,
                                const boost::shared_ptr<QuantLib::YieldTermStructure>& divCurve,
                                Real v0, Real volRevertingSpeed, Real longTermVol, Real volOfVol,
                                Real rho) {
        requireInput(rfCurve, "risk-free curve", name);
        requireInput(divCurve, "dividend curve", name);
        return boost::make_shared<Heston_Model>(name, "Heston", quote(x0),
                                                Handle<QuantLib::YieldTermStructure>(rfCurve),
                                                Handle<QuantLib::YieldTermStructure>(divCurve), v0,
                                                volRevertingSpeed, longTermVol, volOfVol, rho);
    }

    boost::shared_ptr<ProcessModel> ProcessModelFactory::garmanKohlagen(
        const std::string& name, Real x0,
        const boost::shared_ptr<QuantLib::YieldTermStructure>& foreignCurve,
        const boost::shared_ptr<QuantLib::YieldTermStructure>& domesticCurve,
        const boost::shared_ptr<QuantLib::BlackVolTermStructure>& volTs) {
        requireInput(foreignCurve, "foreign curve", name);
        requireInput(domesticCurve, "domestic curve", name);
        requireInput(volTs, "volatility", name);
        return boost::make_shared<GarmanKohlagen_Model>(
            name, "GK", quote(x0), Handle<QuantLib::YieldTermStructure>(foreignCurve),
            Handle<QuantLib::YieldTermStructure>(domesticCurve),
            Handle<QuantLib::BlackVolTermStructure>(volTs));
    }

} // namespace scenariogenerator
