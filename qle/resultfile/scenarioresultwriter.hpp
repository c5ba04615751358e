// Writer of scenario result files: a ZIP archive of NPY arrays holding the run
// record, the time grid, the column descriptions, every simulated path and the
// summary series of a generation run.
#ifndef kestrova_qle_resultfile_scenarioresultwriter_hpp
#define kestrova_qle_resultfile_scenarioresultwriter_hpp

#include <cstdint>
#include <cstdio>
#include <ql/math/array.hpp>
#include <ql/math/matrix.hpp>
#include <ql/shared_ptr.hpp>
#include <ql/time/date.hpp>
#include <ql/timegrid.hpp>
#include <qle/time/timegrid.hpp>
#include <qle/utilities/npyheader.hpp>
#include <qle/utilities/sorutil.hpp>
#include <qle/utilities/zipwriter.hpp>
#include <string>
#include <vector>

namespace QuantLib {

    // Fixed-size records of the header entries, laid out exactly as stored
    // (little-endian, no padding; byte strings zero-padded, no terminator when full).
    struct gen_info {
        std::int32_t asset_num;
        std::int32_t model_num;
        std::int32_t calc_num;
        std::int32_t timegrid_num;
        std::int32_t simul_num;
        char ref_date[8];
        char random_type[30];
        char random_subtype[30];
        std::int32_t random_moment_match;
        std::int32_t model_moment_match;
        std::int32_t seed;
        std::int32_t skip;
        char version[20];
        char hashcode[256];
    };

    struct timegrid_item {
        std::int64_t date;
        char date_str[8];
        double dt;
        double time;
    };

    struct model_item {
        std::int32_t no;
        char name[200];
        char model_type[30];
        char output_type[30];
        char source[200];
    };

    static_assert(sizeof(gen_info) == 380, "gen_info must be 380 bytes");
    static_assert(sizeof(timegrid_item) == 32, "timegrid_item must be 32 bytes");
    static_assert(sizeof(model_item) == 464, "model_item must be 464 bytes");

    //! dtype fields of the records, in stored order.
    const std::vector<col_type>& gen_info_fields();
    const std::vector<col_type>& timegrid_item_fields();
    const std::vector<col_type>& model_item_fields();

    //! One output column as the writer needs it. For model columns only `name`
    //! and `model_type` are used: their output type is "model" and their source
    //! their own name.
    struct ScenarioColumnInfo {
        std::string name;
        std::string model_type;
        std::string output_type;
        std::string source;
    };

    //! What the run record says about the random sequence generator.
    struct ScenarioRandomInfo {
        std::string type;    //!< the generator's type(), e.g. "Sobol"
        std::string subtype; //!< name of its transform, e.g. "InvNormal"
        bool momentMatching = false;
        long long seed = 0;
        long long skip = 0;
        long long sampleNum = 0; //!< number of simulations S
    };

    //! The open streamed entry, returned by write_data_start().
    struct npy_info {
        ext::shared_ptr<npz::Appender> archive;
        std::FILE* fp = nullptr;
    };

    class ScenarioResultWriter {
      public:
        /*! Checks the target (check_target) and everything that goes into the fixed-size
            records; nothing is written yet. */
        ScenarioResultWriter(const std::string& fileName,
                             const std::vector<ScenarioColumnInfo>& models,
                             const ScenarioRandomInfo& rsg, const DatedTimeGrid& timeGrid,
                             bool modelMomentMatching, const std::string& hashCode,
                             const std::vector<ScenarioColumnInfo>& calcs);
        //! the same with the grid's dates given apart, one per grid point
        ScenarioResultWriter(const std::string& fileName,
                             const std::vector<ScenarioColumnInfo>& models,
                             const ScenarioRandomInfo& rsg, const TimeGrid& timeGrid,
                             const std::vector<Date>& dates, bool modelMomentMatching,
                             const std::string& hashCode,
                             const std::vector<ScenarioColumnInfo>& calcs);

        /*! Fails, touching nothing, when \p fileName cannot receive a result: an empty
            name, a directory that does not exist ("no directory exist - " and the
            directory), or something in its place that is not a regular file or a symbolic
            link (a directory, FIFO, device or socket, which a result never replaces). */
        static void check_target(const std::string& fileName);

        /*! From now on every entry goes to a new hidden file beside the target, which takes
            the target's place only on commit(); a writer that ends without commit() removes
            it, so a failed or interrupted run leaves the previous result as it was. Partial
            files of the same target left by killed runs are removed first; a run too large
            for the free space of the file system is refused. Called before write_template(). */
        void stage();
        //! Replaces the target with the staged file (all entries must have been written).
        void commit();
        //! where the entries are written: the staged file, else the target
        const std::string& outputName() const;

        //! Creates the file with the entries gen_info, timegrid and models.
        void write_template();

        //! Opens the streamed entry "data" of shape (S, A, T).
        npy_info write_data_start();
        void write_data(const Array& column, std::FILE* fp);
        void write_data(const Array& column, Size count, std::FILE* fp);
        void write_data(const Real* values, Size count, std::FILE* fp);
        /*! File offset of the first value of the open data entry: the values of simulation s,
            column k start (s * A + k) * T * 8 bytes after it. The buffered header is flushed,
            so that others may write values at their places. */
        std::uint64_t data_offset();
        /*! Counts \p bytes of values that others wrote at their places in the file, right
            after those counted so far, with CRC-32 \p crc of those bytes. */
        void add_written_data(std::uint64_t bytes, std::uint32_t crc);
        //! Completes the streamed entry (all S*A*T values must have been written).
        void end_write_data(npy_info& info);
        //! the same on the entry opened last, for callers that do not keep its npy_info
        void write_data(const std::vector<Real>& values);
        void end_write_data();

        //! Shape (rows, T): the first T values of each row.
        void write_singlepath_custom_data(const std::string& name, const std::vector<Array>& rows);
        void write_singlepath_custom_data(const std::string& name,
                                          const std::vector<std::vector<Real>>& rows);
        //! The given 2-D shape: the first shape[1] values of the first shape[0] rows.
        void write_array2d_data(const std::string& name, const Matrix& rows,
                                const std::vector<Size>& shape);
        void write_array2d_data(const std::string& name, const std::vector<std::vector<Real>>& rows,
                                const std::vector<Size>& shape);
        //! Single record of dtype [('contents', '<Sn')], n = text length.
        void write_input_json_data(const std::string& name, const std::string& text);

        const std::string& fileName() const { return fileName_; }
        Size assetNum() const { return models_.size() + calcs_.size(); }
        Size timegridNum() const { return times_.size(); }
        Size simulNum() const { return simulNum_; }

        //! Sizes from this threshold on are written as ZIP64 (lowered in tests only).
        void setZip64Threshold(std::uint64_t threshold) { zip64Threshold_ = threshold; }

      private:
        void appendEntry(const std::string& name, const std::vector<char>& header, const void* data,
                         std::size_t bytes, bool create);
        void writeValues(const Real* values, Size count, std::FILE* fp);
        void checkNoOpenData(const std::string& what) const;
        //! bytes of the finished archive, to within a few kilobytes
        std::uint64_t expectedSize() const;

        std::string fileName_;
        ext::shared_ptr<sorUtil::AtomicOutputFile> staged_;
        std::vector<ScenarioColumnInfo> models_, calcs_;
        ScenarioRandomInfo rsg_;
        std::vector<Time> times_, dt_;
        std::vector<Date> dates_;
        bool modelMomentMatching_;
        std::string hashCode_;
        Size simulNum_;
        std::uint32_t crc_ = 0;
        ext::shared_ptr<npz::Appender> data_;
        std::uint64_t zip64Threshold_ = npz::zip64Limit;
    };

} // namespace QuantLib

#endif
