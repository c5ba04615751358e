/*
 * Builds the interest-rate process models. The three curve-fitted models (Hull-White, BK and G2
 * extended) get their curve through a shared helper, which rejects a null pointer with the model's
 * name and wraps the curve in a Handle. Each of those three also receives an empty date vector.
 * The constant-parameter CIR and Vasicek models take only numbers and are built without checks.
 * Every builder stamps its own fixed model-type string, such as "HullWhite1F" or "Vasicek1F".
 */
#include <sg/process/model/bk1f_model.hpp>
#include <sg/process/model/cir1f_model.hpp>
#include <sg/process/model/g2ext_model.hpp>
#include <sg/process/model/hullwhite1factor_model.hpp>
#include <sg/process/model/processmodelfactory.hpp>
#include <sg/process/model/vasicek1f_model.hpp>

#include <ql/errors.hpp>
#include <ql/shared_ptr.hpp>

namespace scenariogenerator {

    namespace {
        // Shared by every curve-fitted builder so the null check and its message are the same for
        // all of them. The returned Handle refers to the caller's curve object rather than a copy.
        QuantLib::Handle<QuantLib::YieldTermStructure>
        fitting(const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& curve,
                const std::string& name) {
            QL_REQUIRE(curve, "fitting curve of model " << name << " is null");
            return QuantLib::Handle<QuantLib::YieldTermStructure>(curve);
        }
    } // namespace

    QuantLib::ext::shared_ptr<ProcessModel> ProcessModelFactory::hw1f(
        const std::string& name,
        const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& fittingCurve,
        const QuantLib::Parameter& alphaPara, const QuantLib::Parameter& sigmaPara) {
        // The fitting call runs during argument evaluation, so a null curve throws before any
        // model is constructed. The trailing empty vector of dates is passed unchanged.
        return QuantLib::ext::make_shared<HullWhite1Factor_Model>(
            name, "HullWhite1F", fitting(fittingCurve, name), alphaPara, sigmaPara,
            std::vector<QuantLib::Date>());
    }

    QuantLib::ext::shared_ptr<ProcessModel> ProcessModelFactory::bk1f(
        const std::string& name,
        const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& fittingCurve,
        const QuantLib::Parameter& alphaPara, const QuantLib::Parameter& sigmaPara) {
        // The false flag and the empty date vector are the same for every model this builder
        // creates.
        return QuantLib::ext::make_shared<BK1F_Model>(name, "BK1F", fitting(fittingCurve, name),
                                                      alphaPara, sigmaPara, false,
                                                      std::vector<QuantLib::Date>());
    }

    QuantLib::ext::shared_ptr<ProcessModel>
    ProcessModelFactory::cir1f(const std::string& name, QuantLib::Real r0,
                               QuantLib::Real meanRevertingSpeed, QuantLib::Real longTermRate,
                               QuantLib::Real sigma) {
        // No curve is involved, so there is no null check; r0 and the three parameters go to the
        // model exactly as given.
        return QuantLib::ext::make_shared<CIR1F_Model>(name, "CIR1F", r0, meanRevertingSpeed,
                                                       longTermRate, sigma);
    }

    QuantLib::ext::shared_ptr<ProcessModel>
    ProcessModelFactory::vasicek1f(const std::string& name, QuantLib::Real r0, QuantLib::Real alpha,
                                   QuantLib::Real longterm, QuantLib::Real sigma) {
        return QuantLib::ext::make_shared<Vasicek1F_Model>(name, "Vasicek1F", r0, alpha, longterm,
                                                           sigma);
    }

    QuantLib::ext::shared_ptr<ProcessModel> ProcessModelFactory::g2ext(
        const std::string& name,
        const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& fittingCurve,
        QuantLib::Real alpha1, QuantLib::Real sigma1, QuantLib::Real alpha2, QuantLib::Real sigma2,
        QuantLib::Real correlation) {
        // alpha1 and sigma1 come before alpha2 and sigma2, followed by the correlation, matching
        // the parameter order.
        return QuantLib::ext::make_shared<G2Ext_Model>(name, "G2EXT", fitting(fittingCurve, name),
                                                       alpha1, sigma1, alpha2, sigma2, correlation,
                                                       std::vector<QuantLib::Date>());
    }

} // namespace scenariogenerator
