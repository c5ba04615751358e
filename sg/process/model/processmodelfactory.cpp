/*
 * Builds the equity and FX process models from plain inputs. Each curve-based builder first checks
 * its curve and surface pointers, failing with a message that names the input and the model, then
 * constructs the model with a fixed model-type string. The Heston and Garman-Kohlagen builders
 * wrap the start price in a SimpleQuote handle, while both GBM builders pass the raw number. The
 * GBM model receives the dividend curve before the risk-free curve, the reverse of the builder's
 * parameter order.
 */
#include <ql/errors.hpp>
#include <ql/quotes/simplequote.hpp>
#include <qle/utilities/inputchecks.hpp>
#include <sg/process/model/equitymodels.hpp>
#include <sg/process/model/processmodelfactory.hpp>

namespace scenariogenerator {

    using QuantLib::Handle;
    using QuantLib::Real;

    namespace {

        // Throws through QL_REQUIRE when the pointer is empty; for example, a null dividend curve
        // for model "EQ1" fails with "dividend curve of model EQ1 is null".
        template <class T>
        void requireInput(const QuantLib::ext::shared_ptr<T>& p, const std::string& what,
                          const std::string& name) {
            QL_REQUIRE(p, what << " of model " << name << " is null");
        }

        // Creates a new SimpleQuote for each call, so models built here never share a quote object
        // with each other.
        Handle<QuantLib::Quote> quote(Real x) {
            return Handle<QuantLib::Quote>(QuantLib::ext::make_shared<QuantLib::SimpleQuote>(x));
        }

    } // namespace

    QuantLib::ext::shared_ptr<ProcessModel> ProcessModelFactory::gbm(
        const std::string& name, Real x0,
        const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& rfCurve,
        const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& divCurve,
        const QuantLib::ext::shared_ptr<QuantLib::BlackVolTermStructure>& volTs) {
        requireInput(rfCurve, "risk-free curve", name);
        requireInput(divCurve, "dividend curve", name);
        requireInput(volTs, "volatility", name);
        // The argument order is dividend curve, then risk-free curve, which is the opposite of
        // this method's parameters.
        return QuantLib::ext::make_shared<GeneralizedBlackScholes_Model>(name, "GBM", x0, divCurve,
                                                                         rfCurve, volTs);
    }

    QuantLib::ext::shared_ptr<ProcessModel>
    ProcessModelFactory::gbm_const(const std::string& name, Real x0, Real rf, Real div, Real vol) {
        // No null checks are needed because every input is a plain number.
        return QuantLib::ext::make_shared<GBMConst_Model>(name, x0, rf, div, vol);
    }

    QuantLib::ext::shared_ptr<ProcessModel> ProcessModelFactory::heston(
        const std::string& name, Real x0,
        const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& rfCurve,
        const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& divCurve, Real v0,
        Real volRevertingSpeed, Real longTermVol, Real volOfVol, Real rho) {
        // Only the two curves are checked; v0 through rho are passed to the model as given,
        // without validation here.
        requireInput(rfCurve, "risk-free curve", name);
        requireInput(divCurve, "dividend curve", name);
        return QuantLib::ext::make_shared<Heston_Model>(
            name, "Heston", quote(x0), Handle<QuantLib::YieldTermStructure>(rfCurve),
            Handle<QuantLib::YieldTermStructure>(divCurve), v0, volRevertingSpeed, longTermVol,
            volOfVol, rho);
    }

    QuantLib::ext::shared_ptr<ProcessModel> ProcessModelFactory::garmanKohlagen(
        const std::string& name, Real x0,
        const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& foreignCurve,
        const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& domesticCurve,
        const QuantLib::ext::shared_ptr<QuantLib::BlackVolTermStructure>& volTs) {
        requireInput(foreignCurve, "foreign curve", name);
        requireInput(domesticCurve, "domestic curve", name);
        requireInput(volTs, "volatility", name);
        // The curves go to the model in parameter order, foreign then domestic, each wrapped in a
        // Handle, and the Black surface is wrapped the same way.
        return QuantLib::ext::make_shared<GarmanKohlagen_Model>(
            name, "GK", quote(x0), Handle<QuantLib::YieldTermStructure>(foreignCurve),
            Handle<QuantLib::YieldTermStructure>(domesticCurve),
            Handle<QuantLib::BlackVolTermStructure>(volTs));
    }

} // namespace scenariogenerator
