// Factory operations of the scenario engine.
#ifndef kestrova_evolverfactory_hpp
#define kestrova_evolverfactory_hpp

#include <ql/shared_ptr.hpp>
#include <string>

namespace QuantLib {
    class ScenarioResultReader;
}

namespace scenariogenerator {

    class EvolverFactory {
      public:
        //! Opens a result file; fails with "file doesn't exist : " when there is none.
        static QuantLib::ext::shared_ptr<QuantLib::ScenarioResultReader>
        scenario_result_reader(const std::string& fileName);
    };

}

#endif
