// The scenario generator that streams its scenarios into a result file.
#ifndef kestrova_sg_evolver_evolverfilecalc_hpp
#define kestrova_sg_evolver_evolverfilecalc_hpp

#include <cstdint>
#include <ql/methods/montecarlo/multipath.hpp>
#include <ql/shared_ptr.hpp>
#include <qle/resultfile/scenarioresultwriter.hpp>
#include <sg/evolver/evolverbase.hpp>
#include <sg/processvalue.hpp>
#include <string>
#include <vector>

namespace scenariogenerator {

    class AdditionalCalc;
    class RangedFileRun;

    //! The generation loop that streams every simulation into a scenario result file.
    /*! Columns are the models in order, then the calculations in order. A run writes a new
        archive next to the target and renames it over the target only once it is complete,
        so a failed or interrupted run leaves the previous result as it was. */
    class EvolverFileCalc : public IEvolverBase {
      public:
        EvolverFileCalc(const QuantLib::ext::shared_ptr<EsgModel>& model,
                        const QuantLib::ext::shared_ptr<QuantLib::IRsgWrapper>& rsg,
                        const QuantLib::DatedTimeGrid& timeGrid, std::string fileType,
                        std::string filename, bool isMomentMatching,
                        const std::vector<QuantLib::ext::shared_ptr<AdditionalCalc>>& calcs);

        void generate() const override;

        /*! \name A run cut into scenario ranges
            Each range may be simulated by another copy of this evolver (another process,
            another machine) built alike; together they give the file generate() writes, byte
            for byte. The ranges' generators are positioned exactly (IRsgWrapper::seek), and
            whatever sums over all scenarios is summed by a RangedFileRun in scenario order.
        */
        //@{
        /*! Simulates scenarios [first, last) as generate() does, the generator positioned at
            \p first, and writes the bytes generate() writes for them into the existing file
            \p file from \p offset on. A moment-matched run gives \p averages, each model's
            average record over the whole run (RangedFileRun::record_averages), and writes the
            matched paths. Returns the CRC-32 of the bytes written. */
        std::uint32_t
        generate_range(QuantLib::Size first, QuantLib::Size last, const std::string& file,
                       std::uint64_t offset,
                       const std::vector<std::vector<QuantLib::Real>>& averages) const;
        /*! The first pass of a moment-matched run over [first, last): every model's record as
            generate() stages it (its path, or its factor paths for a model of several
            factors), model after model, scenario after scenario, written into the existing
            file \p file from \p offset on. Returns the size of each model's record. */
        std::vector<QuantLib::Size> stage_range(QuantLib::Size first, QuantLib::Size last,
                                                const std::string& file,
                                                std::uint64_t offset) const;
        //@}

        const std::string& fileType() const { return fileType_; }
        const std::string& filename() const { return filename_; }
        bool isMomentMatching() const { return isMomentMatching_; }
        const std::vector<QuantLib::ext::shared_ptr<AdditionalCalc>>& calcs() const {
            return calcs_;
        }

      private:
        friend class RangedFileRun;
        void generate_plain() const;
        void generate_momentmatching() const;
        //! placement in the multipath and the random sequence, and per-grid values
        void prepare_models() const;
        // what the models were last set up under by this evolver (0: to be set up again)
        mutable unsigned long preparedAt_ = 0;
        mutable QuantLib::Date preparedDate_;
        //! a writer of this run's columns into \p target, every field checked
        QuantLib::ScenarioResultWriter make_writer(const std::string& target) const;

        //! where the columns of one scenario go, models then calculations
        struct ColumnSink {
            virtual ~ColumnSink() = default;
            virtual void put(const QuantLib::Real* values, QuantLib::Size count) = 0;
        };
        struct Run;
        class RangeOut;
        //! the first steps of every range: models set up and laid out, generator positioned
        void begin_range(QuantLib::Size first, QuantLib::Size last) const;
        //! set_array on every model and calculation
        void lay_out() const;
        //! one scenario of a plain run: models from the multipath, then calculations
        void plain_scenario(const QuantLib::MultiPath& path, ColumnSink& out) const;
        //! one scenario of the second pass from each model's staged record
        void matched_scenario(std::vector<QuantLib::Array>& records, ColumnSink& out) const;
        //! each model's record of the current scenario, as the first pass stages it
        void stage_records(const QuantLib::MultiPath& path,
                           std::vector<QuantLib::Array>& records) const;
        //! evaluates every calculation, then clears the flags of models and calculations
        void evaluate_calcs() const;
        void put_calcs(ColumnSink& out) const;
        //! trailing series, the archive renamed over the target, the run recorded
        void finish(QuantLib::ScenarioResultWriter& writer) const;

        std::string fileType_;
        std::string filename_;
        bool isMomentMatching_;
        std::vector<QuantLib::ext::shared_ptr<AdditionalCalc>> calcs_;
        // the calculations seen through the operations the loop drives
        std::vector<QuantLib::ext::shared_ptr<ProcessValue>> calcValues_;
    };

} // namespace scenariogenerator

#endif
