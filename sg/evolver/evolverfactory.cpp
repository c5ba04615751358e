#include <sg/evolver/evolverfactory.hpp>
#include <qle/evolver/scenarioresultreader.hpp>
#include <ql/errors.hpp>
#include <sys/stat.h>

namespace scenariogenerator {

    QuantLib::ext::shared_ptr<QuantLib::ScenarioResultReader>
    EvolverFactory::scenario_result_reader(const std::string& fileName) {
        struct stat st;
        QL_REQUIRE(::stat(fileName.c_str(), &st) == 0, "file doesn't exist : " << fileName);
        return QuantLib::ext::make_shared<QuantLib::ScenarioResultReader>(fileName);
    }

}
