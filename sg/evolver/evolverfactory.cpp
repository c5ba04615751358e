/*
 * Validates the inputs of a generation and assembles a file-writing evolver. The checks run in a
 * fixed order: the type and unique name of each model and calculation, then that every model a
 * calculation uses is in the model list, then the model set itself (correlation size and shape,
 * inside EsgModel), then the generator and the grid. Only after all of them pass is the evolver
 * built, and its construction places the models in the random sequence. scenario_generator is the
 * same without calculations and can run the generation at once.
 */
#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <ql/errors.hpp>
#include <qle/math/randomnumbers/rsgwrapper.hpp>
#include <qle/resultfile/scenarioresultreader.hpp>
#include <qle/utilities/inputchecks.hpp>
#include <set>
#include <sg/calculations/additionalcalc.hpp>
#include <sg/evolver/esgmodel.hpp>
#include <sg/evolver/evolverfactory.hpp>
#include <sg/evolver/evolverfilecalc.hpp>
#include <sg/process/model/processmodel.hpp>
#include <sstream>
#include <sys/stat.h>

namespace scenariogenerator {

    namespace {

        // Trims and upper-cases the name, so " rate" and "RATE" give the same key.
        std::string nameKey(const std::string& name) {
            return boost::algorithm::to_upper_copy(boost::algorithm::trim_copy(name));
        }

        std::string nameOf(const QuantLib::ext::shared_ptr<ProcessValue>& pv) {
            // Gives a readable name for a null entry so the type-conversion error can still name
            // it.
            return pv ? pv->name() : std::string("(null)");
        }

    } // namespace

    QuantLib::ext::shared_ptr<QuantLib::ScenarioResultReader>
    EvolverFactory::scenario_result_reader(const std::string& fileName) {
        // c_str() stops at an embedded NUL, so the name is checked before stat sees it.
        QuantLib::requireNoNul(fileName, "file name");
        struct stat st;
        QL_REQUIRE(::stat(fileName.c_str(), &st) == 0, "file doesn't exist : " << fileName);
        return QuantLib::ext::make_shared<QuantLib::ScenarioResultReader>(fileName);
    }

    QuantLib::ext::shared_ptr<IEvolverBase> EvolverFactory::scenario_generator2(
        const std::vector<QuantLib::ext::shared_ptr<ProcessValue>>& models,
        const std::vector<QuantLib::ext::shared_ptr<ProcessValue>>& calcs,
        const QuantLib::Matrix& corr, const QuantLib::DatedTimeGrid& timeGrid,
        const QuantLib::ext::shared_ptr<QuantLib::IRsgWrapper>& rsg, const std::string& filename,
        bool processMomentMatch) {
        // One set covers both lists, so a calculation may not reuse a model's name either.
        std::set<std::string> seen;

        std::vector<QuantLib::ext::shared_ptr<ProcessModel>> processModels;
        for (const auto& pv : models) {
            auto m = QuantLib::ext::dynamic_pointer_cast<ProcessModel>(pv);
            QL_REQUIRE(m, "process model type convert error : " << nameOf(pv));
            // insert() reports false in .second when the key is already present, which marks a
            // duplicate.
            QL_REQUIRE(seen.insert(nameKey(m->name())).second,
                       "name duplicated : " << m->name() << " use withName method for name change");
            processModels.push_back(m);
        }

        std::vector<QuantLib::ext::shared_ptr<AdditionalCalc>> additionalCalcs;
        for (const auto& pv : calcs) {
            auto c = QuantLib::ext::dynamic_pointer_cast<AdditionalCalc>(pv);
            QL_REQUIRE(c, "additional calc type conv error : " << nameOf(pv));
            QL_REQUIRE(seen.insert(nameKey(c->name())).second,
                       "name duplicated : " << c->name() << " use withName method for name change");
            additionalCalcs.push_back(c);
        }

        // A separate set of model keys only, because seen also holds calculation names and would
        // let a calculation's source match another calculation.
        std::set<std::string> modelKeys;
        for (const auto& m : processModels)
            modelKeys.insert(nameKey(m->name()));
        for (const auto& c : additionalCalcs) {
            // Sources are matched by name key, not by object, and the error lists every model name
            // in input order.
            for (const auto& source : utils::find_models(c)) {
                const std::string sourceName = boost::algorithm::trim_copy(source->name());
                if (modelKeys.count(nameKey(sourceName)) == 0) {
                    std::ostringstream names;
                    for (QuantLib::Size i = 0; i < processModels.size(); ++i)
                        names << (i == 0 ? "" : ", ") << processModels[i]->name();
                    QL_FAIL("source_model(" << sourceName << ") of calc(" << c->name()
                                            << ") must be contained in models"
                                            << "[" << names.str() << "]");
                }
            }
        }

        // The correlation is model-level, hence false. The model set is built before the generator
        // checks because its factor_size is needed for the dimension check.
        auto esgModel = QuantLib::ext::make_shared<EsgModel>(processModels, corr, false);

        QL_REQUIRE(rsg, "rsg is null");
        QL_REQUIRE(!timeGrid.empty(), "time grid is empty");
        QL_REQUIRE(timeGrid.dates().size() == timeGrid.size(),
                   "time grid has " << timeGrid.size() << " points but " << timeGrid.dates().size()
                                    << " dates");
        // The sample number is signed and is cast to Size later, so a negative value is refused
        // here.
        QL_REQUIRE(rsg->sampleNum() >= 0, "negative sample number " << rsg->sampleNum());
        // The grid is known to be non-empty, so this cannot underflow.
        const QuantLib::Size steps = timeGrid.size() - 1;
        const QuantLib::Size factors = esgModel->factor_size();
        // For example, a 13-point grid with models of 2 and 1 factors needs a dimension of 12 * 3
        // = 36.
        QL_REQUIRE(rsg->dimension() >= 0 &&
                       static_cast<QuantLib::Size>(rsg->dimension()) == steps * factors,
                   "rsg dimension must be equal to (timegrid size - 1) * total factor_size : "
                       << rsg->dimension() << " != " << steps << "*" << factors);

        // Results go to an "npz" file. processMomentMatch selects the two-pass loop at generate().
        return QuantLib::ext::make_shared<EvolverFileCalc>(esgModel, rsg, timeGrid, "npz", filename,
                                                           processMomentMatch, additionalCalcs);
    }

    QuantLib::ext::shared_ptr<IEvolverBase> EvolverFactory::scenario_generator(
        const std::vector<QuantLib::ext::shared_ptr<ProcessValue>>& models,
        const QuantLib::Matrix& corr, const QuantLib::DatedTimeGrid& timeGrid,
        const QuantLib::ext::shared_ptr<QuantLib::IRsgWrapper>& rsg, bool autoGenerate,
        const std::string& filename, bool processMomentMatch) {
        auto evolver =
            scenario_generator2(models, {}, corr, timeGrid, rsg, filename, processMomentMatch);
        // Without autoGenerate the caller must call generate() itself before any results exist.
        if (autoGenerate)
            evolver->generate();
        return evolver;
    }

} // namespace scenariogenerator
