#ifndef kestrova_sg_evolver_evolverfilecalc_hpp
#define kestrova_sg_evolver_evolverfilecalc_hpp

#include <boost/shared_ptr.hpp>
#include <qle/evolver/scenarioresultwriter.hpp>
#include <sg/evolver/evolverbase.hpp>
#include <sg/processvalue.hpp>
#include <string>
#include <vector>

namespace scenariogenerator {

    class AdditionalCalc;

    //! The generation loop that streams every simulation into a scenario result file.
    /*! Columns are the models in order, then the calculations in order. A run writes a new
        archive next to the target and renames it over the target only once it is complete,
        so a failed or interrupted run leaves the previous result as it was. */
    class EvolverFileCalc : public IEvolverBase {
      public:
        EvolverFileCalc(const boost::shared_ptr<EsgModel>& model,
                        const boost::shared_ptr<QuantLib::IRsgWrapper>& rsg,
                        const QuantLib::DatedTimeGrid& timeGrid, std::string fileType,
                        std::string filename, bool isMomentMatching,
                        const std::vector<boost::shared_ptr<AdditionalCalc>>& calcs);

        void generate() const override;

        const std::string& fileType() const { return fileType_; }
        const std::string& filename() const { return filename_; }
        bool isMomentMatching() const { return isMomentMatching_; }
        const std::vector<boost::shared_ptr<AdditionalCalc>>& calcs() const { return calcs_; }

      private:
        void generate_plain() const;
        void generate_momentmatching() const;
        //! placement in the multipath and the random sequence, and per-grid values
        void prepare_models() const;
        // what the models were last set up under by this evolver (0: to be set up again)
        mutable unsigned long preparedAt_ = 0;
        mutable QuantLib::Date preparedDate_;
        //! a writer of this run's columns into the target, every field checked
        QuantLib::ScenarioResultWriter make_writer() const;

        struct Run;
        //! evaluates every calculation, then clears the flags of models and calculations
        void evaluate_calcs() const;
        void write_calcs(Run& run) const;
        //! trailing series, the archive renamed over the target, the run recorded
        void finish(Run& run) const;

        std::string fileType_;
        std::string filename_;
        bool isMomentMatching_;
        std::vector<boost::shared_ptr<AdditionalCalc>> calcs_;
        // the calculations seen through the operations the loop drives
        std::vector<boost::shared_ptr<ProcessValue>> calcValues_;
    };

} // namespace scenariogenerator

#endif
