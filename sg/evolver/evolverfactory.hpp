// Factory operations of the scenario engine.
#ifndef kestrova_sg_evolver_evolverfactory_hpp
#define kestrova_sg_evolver_evolverfactory_hpp

#include <ql/math/matrix.hpp>
#include <ql/shared_ptr.hpp>
#include <qle/time/timegrid.hpp>
#include <string>
#include <vector>

namespace QuantLib {
    class ScenarioResultReader;
    class IRsgWrapper;
} // namespace QuantLib

namespace scenariogenerator {

    class ProcessValue;
    class IEvolverBase;

    class EvolverFactory {
      public:
        /*! Validates the models and calculations and assembles the generation:
            names are unique across both lists (trimmed, upper-cased), every model behind a
            calculation is in the model list, and the generator's dimension is
            (grid size - 1) * total factors. \p corr is the model-level correlation. */
        static QuantLib::ext::shared_ptr<IEvolverBase>
        scenario_generator2(const std::vector<QuantLib::ext::shared_ptr<ProcessValue>>& models,
                            const std::vector<QuantLib::ext::shared_ptr<ProcessValue>>& calcs,
                            const QuantLib::Matrix& corr, const QuantLib::DatedTimeGrid& timeGrid,
                            const QuantLib::ext::shared_ptr<QuantLib::IRsgWrapper>& rsg,
                            const std::string& filename, bool processMomentMatch);

        //! scenario_generator2 without calculations; generates at once if \p autoGenerate
        static QuantLib::ext::shared_ptr<IEvolverBase>
        scenario_generator(const std::vector<QuantLib::ext::shared_ptr<ProcessValue>>& models,
                           const QuantLib::Matrix& corr, const QuantLib::DatedTimeGrid& timeGrid,
                           const QuantLib::ext::shared_ptr<QuantLib::IRsgWrapper>& rsg,
                           bool autoGenerate, const std::string& filename, bool processMomentMatch);

        //! Opens a result file; fails with "file doesn't exist : " when there is none.
        static QuantLib::ext::shared_ptr<QuantLib::ScenarioResultReader>
        scenario_result_reader(const std::string& fileName);
    };

} // namespace scenariogenerator

#endif
