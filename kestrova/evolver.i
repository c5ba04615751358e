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

namespace scenariogenerator {

    // The Python generators hold the evolver that the factory assembles.
    class ScenarioGeneratorHandle {
      public:
        void generate() { evolver_->generate(); }
        bool generated() const { return evolver_->generated(); }
        std::string timeStamp() const { return evolver_->timeStamp(); }
        QuantLib::Size simulNum() const { return evolver_->simulNum(); }
        std::string hashCode() const { return evolver_->hashCode(); }
        std::string jsonInput() const { return evolver_->jsonInput(); }

      protected:
        boost::shared_ptr<IEvolverBase> evolver_;
    };

    class core_ScenarioGenerator : public ScenarioGeneratorHandle {
      public:
        core_ScenarioGenerator(const std::vector<boost::shared_ptr<ProcessValue> >& models,
                               const QuantLib::Matrix& corr,
                               const QuantLib::DatedTimeGrid& timeGrid,
                               const boost::shared_ptr<QuantLib::IRsgWrapper>& rsg,
                               bool autoGenerate, const std::string& filename,
                               bool processMomentMatch) {
            evolver_ = EvolverFactory::scenario_generator(models, corr, timeGrid, rsg,
                                                          autoGenerate, filename,
                                                          processMomentMatch);
        }
    };

    class core_ScenarioGenerator2 : public ScenarioGeneratorHandle {
      public:
        core_ScenarioGenerator2(const std::vector<boost::shared_ptr<ProcessValue> >& models,
                                const std::vector<boost::shared_ptr<ProcessValue> >& calcs,
                                const QuantLib::Matrix& corr,
                                const QuantLib::DatedTimeGrid& timeGrid,
                                const boost::shared_ptr<QuantLib::IRsgWrapper>& rsg,
                                const std::string& filename, bool processMomentMatch,
                                const std::string& hashCode, const std::string& json_input) {
            evolver_ = EvolverFactory::scenario_generator2(models, calcs, corr, timeGrid, rsg,
                                                           filename, processMomentMatch);
            evolver_->setHashCode(hashCode);
            evolver_->setJsonInput(json_input);
        }
    };

}
%}

namespace scenariogenerator {

    class ScenarioGeneratorHandle {
      private:
        ScenarioGeneratorHandle();
      public:
        void generate();
        bool generated() const;
        std::string timeStamp() const;
        QuantLib::Size simulNum() const;
        std::string hashCode() const;
        std::string jsonInput() const;
    };

    class core_ScenarioGenerator : public ScenarioGeneratorHandle {
      public:
        core_ScenarioGenerator(const std::vector<boost::shared_ptr<ProcessValue> >& models,
                               const QuantLib::Matrix& corr,
                               const QuantLib::DatedTimeGrid& timeGrid,
                               const boost::shared_ptr<QuantLib::IRsgWrapper>& rsg,
                               bool autoGenerate, const std::string& filename,
                               bool processMomentMatch);
    };

    class core_ScenarioGenerator2 : public ScenarioGeneratorHandle {
      public:
        core_ScenarioGenerator2(const std::vector<boost::shared_ptr<ProcessValue> >& models,
                                const std::vector<boost::shared_ptr<ProcessValue> >& calcs,
                                const QuantLib::Matrix& corr,
                                const QuantLib::DatedTimeGrid& timeGrid,
                                const boost::shared_ptr<QuantLib::IRsgWrapper>& rsg,
                                const std::string& filename, bool processMomentMatch,
                                const std::string& hashCode, const std::string& json_input);
    };

}

#endif
