#ifndef kestrova_evolver_i
#define kestrova_evolver_i

%include "common.i"
%include "vectors.i"
%include "linearalgebra.i"
%include "timegrid.i"
%include "processvalue.i"
%include "rsg.i"

%{
#include <sg/evolver/evolverbase.hpp>
#include <sg/evolver/evolverfactory.hpp>
%}

%shared_ptr(scenariogenerator::IEvolverBase)

namespace scenariogenerator {

    class IEvolverBase {
      private:
        IEvolverBase();
      public:
        void generate() const;
        bool generated() const;
        const std::string& timeStamp() const;
        QuantLib::Size simulNum() const;
        const std::string& hashCode() const;
        const std::string& jsonInput() const;
    };
}

// The generator classes are IEvolverBase objects assembled by EvolverFactory; each Python
// class adopts the factory's evolver. The builders carry the constructors' wrapper names,
// which the argument errors quote.
%rename(new_core_ScenarioGenerator) kestrova_newScenarioGenerator;
%rename(new_core_ScenarioGenerator2) kestrova_newScenarioGenerator2;
%inline %{
boost::shared_ptr<scenariogenerator::IEvolverBase> kestrova_newScenarioGenerator(
    const std::vector<boost::shared_ptr<scenariogenerator::ProcessValue> >& models,
    const QuantLib::Matrix& corr, const QuantLib::DatedTimeGrid& timeGrid,
    const boost::shared_ptr<QuantLib::IRsgWrapper>& rsg, bool autoGenerate,
    const std::string& filename, bool processMomentMatch) {
    return scenariogenerator::EvolverFactory::scenario_generator(
        models, corr, timeGrid, rsg, autoGenerate, filename, processMomentMatch);
}
boost::shared_ptr<scenariogenerator::IEvolverBase> kestrova_newScenarioGenerator2(
    const std::vector<boost::shared_ptr<scenariogenerator::ProcessValue> >& models,
    const std::vector<boost::shared_ptr<scenariogenerator::ProcessValue> >& calcs,
    const QuantLib::Matrix& corr, const QuantLib::DatedTimeGrid& timeGrid,
    const boost::shared_ptr<QuantLib::IRsgWrapper>& rsg, const std::string& filename,
    bool processMomentMatch, const std::string& hashCode, const std::string& json_input) {
    auto evolver = scenariogenerator::EvolverFactory::scenario_generator2(
        models, calcs, corr, timeGrid, rsg, filename, processMomentMatch);
    evolver->setHashCode(hashCode);
    evolver->setJsonInput(json_input);
    return evolver;
}
%}

%pythoncode %{
class core_ScenarioGenerator(IEvolverBase):
    def __init__(self, models, corr, timeGrid, rsg, autoGenerate, filename,
                 processMomentMatch):
        self.this = _kestrova.new_core_ScenarioGenerator(
            models, corr, timeGrid, rsg, autoGenerate, filename, processMomentMatch).this


class core_ScenarioGenerator2(IEvolverBase):
    def __init__(self, models, calcs, corr, timeGrid, rsg, filename, processMomentMatch,
                 hashCode, json_input):
        self.this = _kestrova.new_core_ScenarioGenerator2(
            models, calcs, corr, timeGrid, rsg, filename, processMomentMatch, hashCode,
            json_input).this


del new_core_ScenarioGenerator, new_core_ScenarioGenerator2
%}

#endif
