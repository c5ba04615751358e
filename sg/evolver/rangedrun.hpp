// A run over a range of scenarios, for parallel generation.
#ifndef kestrova_sg_evolver_rangedrun_hpp
#define kestrova_sg_evolver_rangedrun_hpp

#include <sg/evolver/evolverfilecalc.hpp>

namespace scenariogenerator {

    /*! The side of a run cut into scenario ranges that owns the result file. It stages the
        archive with its header records and the data entry begun; the ranges' bytes are then
        written at their places in the staged file (data_offset() + first * scenario_bytes())
        by whoever simulates them (EvolverFileCalc::generate_range), and are added here in
        scenario order. Adding a range reads it back to sum the columns scenario after
        scenario, as a single run does, so that every summary comes out bit for bit the same,
        and chains its CRC-32 onto the entry's. commit() writes the summaries and publishes
        the file; a run dropped before removes it.

        A moment-matched run first adds every range's staged records
        (EvolverFileCalc::stage_range), in order, and hands record_averages() to the ranges
        of the second pass. */
    class RangedFileRun {
      public:
        RangedFileRun(const QuantLib::ext::shared_ptr<const EvolverFileCalc>& evolver,
                      const std::string& target);
        ~RangedFileRun();
        RangedFileRun(const RangedFileRun&) = delete;
        RangedFileRun& operator=(const RangedFileRun&) = delete;

        //! the staged file that the ranges are written into
        const std::string& partial_name() const;
        //! where the bytes of scenario 0 go in the staged file
        std::uint64_t data_offset() const { return dataOffset_; }
        //! bytes of one scenario: every column's values at every grid point
        std::uint64_t scenario_bytes() const { return scenarioBytes_; }
        QuantLib::Size scenarios() const { return e_->simulNum(); }
        bool moment_matching() const { return e_->isMomentMatching(); }

        //! records of [first, last) as stage_range wrote them into \p file from \p offset
        void add_records(QuantLib::Size first, QuantLib::Size last, const std::string& file,
                         std::uint64_t offset, const std::vector<QuantLib::Size>& recordSizes);
        //! each model's average record over the whole run, once every record is added
        std::vector<std::vector<QuantLib::Real>> record_averages() const;
        //! scenarios [first, last), in place in the staged file with CRC-32 \p crc
        void add_range(QuantLib::Size first, QuantLib::Size last, std::uint32_t crc);
        //! the summaries, then the file takes the target's place
        void commit();

      private:
        QuantLib::ext::shared_ptr<const EvolverFileCalc> e_;
        QuantLib::ScenarioResultWriter writer_;
        QuantLib::npy_info info_;
        int readFd_ = -1;
        std::uint64_t dataOffset_ = 0, scenarioBytes_ = 0;
        std::vector<QuantLib::Array> accumulated_, recordSums_;
        QuantLib::Size added_ = 0, recordsAdded_ = 0;
        bool committed_ = false;
    };

} // namespace scenariogenerator

#endif
