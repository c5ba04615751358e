#include <sg/process/model/hullwhite1factor_model.hpp>
#include <sg/process/model/processmodelfactory.hpp>

#include <boost/make_shared.hpp>
#include <ql/errors.hpp>

namespace scenariogenerator {

    boost::shared_ptr<ProcessModel>
    ProcessModelFactory::hw1f(const std::string& name,
                              const boost::shared_ptr<QuantLib::YieldTermStructure>& fittingCurve,
                              const QuantLib::Parameter& alphaPara,
                              const QuantLib::Parameter& sigmaPara) {
        QL_REQUIRE(fittingCurve, "fitting curve of model " << name << " is null");
        return boost::make_shared<HullWhite1Factor_Model>(
            name, "HullWhite1F", QuantLib::Handle<QuantLib::YieldTermStructure>(fittingCurve),
            alphaPara, sigmaPara, std::vector<QuantLib::Date>());
    }

} // namespace scenariogenerator
