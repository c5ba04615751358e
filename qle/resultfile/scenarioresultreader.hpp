// Reader of scenario result files: keeps the records, the grid and the summary
// series in memory and reads paths from the file on demand.
#ifndef kestrova_qle_resultfile_scenarioresultreader_hpp
#define kestrova_qle_resultfile_scenarioresultreader_hpp

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <ql/math/array.hpp>
#include <ql/shared_ptr.hpp>
#include <ql/time/date.hpp>
#include <qle/resultfile/scenarioresultwriter.hpp>
#include <qle/time/timegrid.hpp>
#include <qle/utilities/inputfile.hpp>
#include <qle/utilities/zipreader.hpp>
#include <string>
#include <vector>

namespace QuantLib {

    /*! The file is opened once and held open: every query reads through that descriptor, so
        a file published later under the same name (a rename over it) never changes what an
        open reader returns. Opening checks the central directory, every local header against
        it, the CRC-32 of every entry but the paths, and every record against the run record.
        The paths are checked against their CRC-32 by verify(), and by any query that happens
        to read all of them; a query that reads part of them (one scenario, one column, one
        grid point) reads those values without checking them.
    */
    class ScenarioResultReader {
      public:
        explicit ScenarioResultReader(const std::string& fileName);

        //! every column of simulation s: A rows of T values
        std::vector<std::vector<Real>> multiPath(Size scenCount) const;
        std::vector<ext::shared_ptr<Array>> multiPath_ptr(Size scenCount) const;
        /*! As above. The stream is the caller's file stream on the result file; the values
            are read through the reader's own descriptor, which is already open and always
            refers to the file that was opened. */
        std::vector<ext::shared_ptr<Array>> multiPath_ptr(Size scenCount, std::istream& in) const;
        //! column k in every simulation: S rows of T values
        std::vector<std::vector<Real>> assetPath(Size assetCount) const;
        //! every column of simulation s at grid point i
        std::vector<Real> multiPathTPos(Size scenCount, Size t_pos) const;
        std::vector<Real> multiPathTPosInterpolateTime(Size scenCount, Time t) const;
        std::vector<Real> multiPathTPosInterpolateDate(Size scenCount, const Date& date) const;
        //! A rows of S values: every column at grid point i in every simulation
        std::vector<std::vector<Real>> multiPathAllTPos(Size t_pos) const;
        std::vector<std::vector<Real>> multiPathAllTPosInterpolateTime(Time t) const;
        std::vector<std::vector<Real>> multiPathAllTPosInterpolateDate(const Date& date) const;

        std::vector<std::vector<Real>> average_multiPath() const { return aver_data_; }
        std::vector<std::vector<Real>> analytic_multiPath() const { return analytic_data_; }
        std::vector<std::vector<Real>> mm_average_multiPath() const { return mm_aver_data_; }

        std::vector<std::string> genInfo() const;
        std::vector<std::string> assetNames() const;
        std::map<std::string, Size> location_map() const;
        long getAssetCount(const std::string& name) const;
        std::string getSourceName(const std::string& name) const;

        const DatedTimeGrid& timeGrid() const { return tImeGrid_; }
        const std::vector<Date>& dates() const { return tImeGrid_.dates(); }
        Date refDate() const { return tImeGrid_.dates().front(); }
        Date maxDate() const { return tImeGrid_.dates().back(); }
        Time maxTime() const { return tImeGrid_.back(); }

        Size assetNum() const { return Size(gen_info_.asset_num); }
        Size modelNum() const { return Size(gen_info_.model_num); }
        Size calcNum() const { return Size(gen_info_.calc_num); }
        Size timegridNum() const { return Size(gen_info_.timegrid_num); }
        Size simulNum() const { return Size(gen_info_.simul_num); }
        int randomMomentMatch() const { return gen_info_.random_moment_match; }
        int modelMomentMatch() const { return gen_info_.model_moment_match; }
        long seed() const { return gen_info_.seed; }
        long skip() const { return gen_info_.skip; }
        std::string randomType() const;
        std::string randomSubtype() const;
        std::string hashCode() const;
        std::string version() const;
        const std::string& filename() const { return filename_; }

        //! whether the run that wrote the file completed
        bool isValid() const { return is_file_valid_; }
        //! file offset of the first path value, -1 when the file has no data entry
        std::int64_t dataOffset() const { return data_start_pos_; }
        //! whether the data entry is stored in Fortran (column-major) order
        bool dataFortranOrder() const { return fortranOrder_; }
        //! the descriptor the reader holds open on its file (valid while the reader lives)
        int fileDescriptor() const { return file_->fd(); }
        //! the file the reader holds open
        const ext::shared_ptr<const npz::InputFile>& inputFile() const { return file_; }
        /*! Reads every entry whole and checks it against its CRC-32; fails naming the first
            damaged entry. The paths are read at disk speed in pieces, never held in memory. */
        void verify() const;
        /*! Cross-sections copy from a leased map of the file when the kernel grants
            the lease (see npz::LeasedMap), else from positioned reads; off forces
            positioned reads. The values are the same either way. */
        void setMappedReads(bool on) { mappedReads_ = on; }
        /*! Room for what the readers of the whole data entry keep between their reads (a map
            of it, see ScenarioCube); released with the reader. */
        std::shared_ptr<void>& dataCache() const { return dataCache_; }

      private:
        void open();
        void checkValid() const;
        void checkScenario(Size s) const;
        std::uint64_t element(Size s, Size k, Size i) const {
            return s * strideS_ + k * strideA_ + i * strideT_;
        }
        void gather(std::uint64_t first, std::uint64_t runLen, std::uint64_t runStride,
                    std::uint64_t nRuns, Real* out) const;
        std::vector<Real> pathOf(Size s, Size k) const;
        //! time checks, then the bracketing points j, j+1 and the weight of j+1
        void bracket(Time t, Size& j, Real& w) const;
        Time dateToTime(const Date& date) const;

        gen_info gen_info_;
        std::vector<model_item> models_;
        DatedTimeGrid tImeGrid_;
        std::string filename_;
        std::int64_t data_start_pos_;
        std::vector<std::vector<Real>> aver_data_, mm_aver_data_, analytic_data_;
        bool is_file_valid_ = false;
        bool fortranOrder_ = false;
        bool mappedReads_ = true;
        std::uint64_t strideS_ = 0, strideA_ = 0, strideT_ = 0;
        ext::shared_ptr<const npz::InputFile> file_;
        std::vector<npz::Entry> entries_;
        npz::Entry data_ = npz::Entry();
        std::uint32_t dataHeaderCrc_ = 0;
        mutable std::shared_ptr<void> dataCache_;
    };

} // namespace QuantLib

#endif
