/*
 * Builds a scenario result file as a zip archive of .npy entries. The constructor checks and
 * normalises every field before any file exists. stage() optionally redirects writing to an atomic
 * temporary file and checks free space. write_template() must come first, since it adds gen_info
 * with create set, followed by timegrid and models. The data entry is then opened by
 * write_data_start(), fed by write_data() or add_written_data() while a running CRC-32 follows
 * every byte, and closed by end_write_data(). Other entries and commit() are refused while that
 * entry is open. commit() hands the finished file to the staged output.
 */
#include <boost/algorithm/string/case_conv.hpp>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <ql/errors.hpp>
#include <qle/resultfile/scenarioresultwriter.hpp>
#include <qle/utilities/crc32.hpp>
#include <qle/utilities/inputchecks.hpp>
#include <sstream>
#include <sys/statvfs.h>
#include <zlib.h>

namespace QuantLib {

    namespace {

        // Written into the 20-byte version field of every gen_info record.
        const char* const resultFileVersion = "1.1.0";

        // The field is zero-filled first, so unused bytes are always zero; a text of exactly N
        // bytes fills the field with no terminating NUL, and a longer one is truncated.
        template <std::size_t N> void putText(char (&field)[N], const std::string& text) {
            std::memset(field, 0, N);
            std::memcpy(field, text.data(), std::min(N, text.size()));
        }

        // The width is counted in bytes, not characters, matching the raw fixed-size fields that
        // putText fills.
        void checkWidth(const std::string& what, const std::string& text, std::size_t width) {
            QL_REQUIRE(text.size() <= width, what << " \"" << text << "\" is " << text.size()
                                                  << " bytes long; the result file holds at most "
                                                  << width);
        }

        // Descriptive texts (types, sources) are cut to their field, at a UTF-8 character
        // boundary: a long user formula or a list of many sources must not stop a run.
        // Names and the hash code identify things and are refused instead.
        void cutToWidth(std::string& text, std::size_t width) {
            if (text.size() <= width)
                return;
            // The loop walks back while the first dropped byte is a UTF-8 continuation byte
            // (10xxxxxx). For example, width 3 on "ab" followed by a two-byte character has
            // text[3] as a continuation byte, so n falls to 2 and "ab" is kept.
            std::size_t n = width;
            while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
                --n;
            text.resize(n);
        }

        // Several callers discard the returned value and use this only as a range check.
        std::int32_t toInt32(long long v, const std::string& what) {
            QL_REQUIRE(v >= std::numeric_limits<std::int32_t>::min() &&
                           v <= std::numeric_limits<std::int32_t>::max(),
                       what << " " << v << " does not fit the 32-bit field of the result file");
            return std::int32_t(v);
        }

        // The year is padded to four digits and month and day to two, so the result is always
        // eight characters and fits the 8-byte date fields.
        std::string yyyymmdd(const Date& d) {
            std::ostringstream s;
            s << std::setfill('0') << std::setw(4) << d.year() << std::setw(2) << int(d.month())
              << std::setw(2) << d.dayOfMonth();
            return s.str();
        }
    } // namespace

    // These descriptions become the structured dtype of the gen_info header while the struct bytes
    // are written raw. The text widths (8, 30, 30, 20, 256) are the ones the constructor checks or
    // putText fills.
    const std::vector<col_type>& gen_info_fields() {
        static const std::vector<col_type> f = {{"asset_num", "i"},
                                                {"model_num", "i"},
                                                {"calc_num", "i"},
                                                {"timegrid_num", "i"},
                                                {"simul_num", "i"},
                                                {"ref_date", "S", 8},
                                                {"random_type", "S", 30},
                                                {"random_subtype", "S", 30},
                                                {"random_moment_match", "i"},
                                                {"model_moment_match", "i"},
                                                {"seed", "i"},
                                                {"skip", "i"},
                                                {"version", "S", 20},
                                                {"hashcode", "S", 256}};
        return f;
    }

    // The date is stored as the 8-byte serial number of the Date, next to its eight-character text
    // form.
    const std::vector<col_type>& timegrid_item_fields() {
        static const std::vector<col_type> f = {
            {"date", "i", 8}, {"date_str", "S", 8}, {"dt", "f", 8}, {"time", "f", 8}};
        return f;
    }

    const std::vector<col_type>& model_item_fields() {
        static const std::vector<col_type> f = {{"no", "i"},
                                                {"name", "S", 200},
                                                {"model_type", "S", 30},
                                                {"output_type", "S", 30},
                                                {"source", "S", 200}};
        return f;
    }

    // Delegates to the main constructor, taking the dates from the DatedTimeGrid itself.
    ScenarioResultWriter::ScenarioResultWriter(
        const std::string& fileName, const std::vector<ScenarioColumnInfo>& models,
        const ScenarioRandomInfo& rsg, const DatedTimeGrid& timeGrid, bool modelMomentMatching,
        const std::string& hashCode, const std::vector<ScenarioColumnInfo>& calcs)
        : ScenarioResultWriter(fileName, models, rsg, timeGrid, timeGrid.dates(),
                               modelMomentMatching, hashCode, calcs) {}

    ScenarioResultWriter::ScenarioResultWriter(
        const std::string& fileName, const std::vector<ScenarioColumnInfo>& models,
        const ScenarioRandomInfo& rsg, const TimeGrid& timeGrid, const std::vector<Date>& dates,
        bool modelMomentMatching, const std::string& hashCode,
        const std::vector<ScenarioColumnInfo>& calcs)
        : fileName_(fileName), models_(models), calcs_(calcs), rsg_(rsg), dates_(dates),
          modelMomentMatching_(modelMomentMatching), hashCode_(hashCode) {
        requireNoNul(fileName, "file name");
        // Refuses an empty name, a NUL or a missing directory before any other work is done.
        check_target(fileName);

        // Everything that must fit a fixed-size field is checked here, before the
        // file exists, so that a run never starts with a record it cannot write.
        rsg_.type = boost::algorithm::to_lower_copy(rsg.type);
        rsg_.subtype = boost::algorithm::to_lower_copy(rsg.subtype);
        checkWidth("random type", rsg_.type, 30);
        checkWidth("random subtype", rsg_.subtype, 30);
        checkWidth("hash code", hashCode_, 256);
        // Model columns always get output type "model" and their own name as source; calculation
        // columns keep what the caller gave.
        for (auto& m : models_) {
            m.output_type = "model";
            m.source = m.name;
        }
        for (auto* list : {&models_, &calcs_}) {
            for (auto& c : *list) {
                // Names identify columns and are refused when too long; the descriptive fields are
                // cut instead.
                checkWidth("column name", c.name, 200);
                cutToWidth(c.model_type, 30);
                cutToWidth(c.output_type, 30);
                cutToWidth(c.source, 200);
            }
        }
        // The column count is checked on its own because two counts that each fit can still sum
        // past the 32-bit limit.
        toInt32((long long)models_.size(), "model count");
        toInt32((long long)calcs_.size(), "calculation count");
        toInt32((long long)(models_.size() + calcs_.size()), "column count");
        toInt32((long long)timeGrid.size(), "time grid size");
        toInt32(rsg.sampleNum, "simulation count");
        toInt32(rsg.seed, "seed");
        toInt32(rsg.skip, "skip");
        // Negativity is checked after the fit check, so a huge negative value reports the range
        // error first.
        QL_REQUIRE(rsg.sampleNum >= 0, "negative simulation count " << rsg.sampleNum);
        // A non-empty grid is what lets write_template read dates_.at(0) as the reference date.
        QL_REQUIRE(!timeGrid.empty(), "empty time grid");
        QL_REQUIRE(dates.size() == timeGrid.size(), "time grid has " << timeGrid.size()
                                                                     << " points but "
                                                                     << dates.size() << " dates");
        times_.assign(timeGrid.begin(), timeGrid.end());
        // dt_ holds T-1 steps, where dt_[i-1] is the step into point i; a grid of 3 points gives 2
        // steps.
        for (Size i = 1; i < timeGrid.size(); ++i)
            dt_.push_back(timeGrid.dt(i - 1));
        simulNum_ = Size(rsg.sampleNum);
    }

    void ScenarioResultWriter::check_target(const std::string& fileName) {
        QL_REQUIRE(!fileName.empty(), "result file name is empty");
        QL_REQUIRE(fileName.find('\0') == std::string::npos,
                   "result file name contains a NUL character");
        // A bare file name has an empty parent and is accepted. is_directory with an error code
        // yields false instead of throwing.
        std::filesystem::path dir = std::filesystem::path(fileName).parent_path();
        std::error_code ec;
        QL_REQUIRE(dir.empty() || std::filesystem::is_directory(dir, ec),
                   "no directory exist - " << dir.string());
        sorUtil::checkReplaceable(fileName);
    }

    // The estimate counts S·A·T path values, plus 2·A·T for the two average series and M·T for the
    // analytic paths, all at 8 bytes. It adds 1024 bytes per column plus one and the grid records.
    // For example, S=1000, A=10, T=101, M=4 gives 1,012,424 values, or 8,099,392 bytes, plus
    // 11,264 and the grid.
    std::uint64_t ScenarioResultWriter::expectedSize() const {
        const std::uint64_t S = simulNum_, A = assetNum(), T = times_.size(), M = models_.size();
        // the data, the series that follow it (averages twice over, analytic paths) and the
        // small records; correlations and the JSON text are left to the margin
        const std::uint64_t values =
            npz::checkedAdd(npz::checkedMul(npz::checkedMul(S, A, "data size"), T, "data size"),
                            (2 * A + M) * T, "data size");
        return npz::checkedAdd(npz::checkedMul(values, 8, "data size"),
                               (1 + A) * 1024 + T * sizeof(timegrid_item), "data size");
    }

    // Only one staging per writer: staged_ stays set once made.
    void ScenarioResultWriter::stage() {
        QL_REQUIRE(!staged_, "result " << fileName_ << " is already staged");
        staged_ = ext::make_shared<sorUtil::AtomicOutputFile>(fileName_);
        // a run that cannot fit is refused before it starts rather than after hours of work
        const std::uint64_t needed = expectedSize();
        struct statvfs fs;
        // When fstatvfs fails, the space check is skipped rather than refusing the run. f_bavail
        // times f_frsize is the space available to an unprivileged writer.
        if (::fstatvfs(staged_->descriptor(), &fs) == 0) {
            const std::uint64_t free = std::uint64_t(fs.f_bavail) * fs.f_frsize;
            QL_REQUIRE(needed <= free, "result file " << fileName_ << " needs " << needed
                                                      << " bytes but only " << free
                                                      << " are free on its file system");
        }
    }

    void ScenarioResultWriter::commit() {
        QL_REQUIRE(staged_, "result " << fileName_ << " was not staged");
        checkNoOpenData("commit");
        staged_->commit();
    }

    // Before stage() every entry goes straight to fileName_, so stage() has to precede
    // write_template() for the output to be staged.
    const std::string& ScenarioResultWriter::outputName() const {
        return staged_ ? staged_->temporaryName() : fileName_;
    }

    void ScenarioResultWriter::checkNoOpenData(const std::string& what) const {
        QL_REQUIRE(!data_, "cannot " << what << " while the data entry of " << fileName_
                                     << " is open; call end_write_data first");
    }

    // Every entry name gets the .npy suffix; create starts a new archive at the output name
    // instead of appending to it.
    void ScenarioResultWriter::appendEntry(const std::string& name, const std::vector<char>& header,
                                           const void* data, std::size_t bytes, bool create) {
        checkNoOpenData("add entry " + name);
        npz::addEntry(outputName(), create, name + ".npy", header, data, bytes, zip64Threshold_);
    }

    // Columns are numbered continuously with models first, so with M=2 and C=1 the calculation
    // column gets no 2.
    void ScenarioResultWriter::write_template() {
        const Size M = models_.size(), C = calcs_.size(), A = M + C, T = times_.size();

        gen_info g;
        // Zeroing the whole record makes padding and unused text bytes deterministic, so identical
        // inputs give identical bytes and CRCs.
        std::memset(&g, 0, sizeof(g));
        g.asset_num = std::int32_t(A);
        g.model_num = std::int32_t(M);
        g.calc_num = std::int32_t(C);
        g.timegrid_num = std::int32_t(T);
        g.simul_num = std::int32_t(simulNum_);
        putText(g.ref_date, yyyymmdd(dates_.at(0)));
        putText(g.random_type, rsg_.type);
        putText(g.random_subtype, rsg_.subtype);
        g.random_moment_match = rsg_.momentMatching ? 1 : 0;
        g.model_moment_match = modelMomentMatching_ ? 1 : 0;
        g.seed = std::int32_t(rsg_.seed);
        g.skip = std::int32_t(rsg_.skip);
        putText(g.version, resultFileVersion);
        putText(g.hashcode, hashCode_);
        // The only entry added with create set, so this call starts the archive and must run
        // before any other entry.
        appendEntry("gen_info", npy_header_structured(build_complex_descr(gen_info_fields()), {1}),
                    &g, sizeof(g), true);

        std::vector<timegrid_item> grid(T);
        for (Size i = 0; i < T; ++i) {
            std::memset(&grid[i], 0, sizeof(timegrid_item));
            grid[i].date = std::int64_t(dates_[i].serialNumber());
            putText(grid[i].date_str, yyyymmdd(dates_[i]));
            // Point 0 has no preceding step and records 0.
            grid[i].dt = i == 0 ? 0.0 : dt_[i - 1];
            grid[i].time = times_[i];
        }
        appendEntry("timegrid",
                    npy_header_structured(build_complex_descr(timegrid_item_fields()), {T}),
                    grid.data(), grid.size() * sizeof(timegrid_item), false);

        std::vector<model_item> items(A);
        for (Size k = 0; k < A; ++k) {
            const ScenarioColumnInfo& c = k < M ? models_[k] : calcs_[k - M];
            model_item& it = items[k];
            std::memset(&it, 0, sizeof(it));
            it.no = std::int32_t(k);
            putText(it.name, c.name);
            putText(it.model_type, c.model_type);
            putText(it.output_type, c.output_type);
            putText(it.source, c.source);
        }
        appendEntry("models", npy_header_structured(build_complex_descr(model_item_fields()), {A}),
                    items.data(), items.size() * sizeof(model_item), false);
    }

    npy_info ScenarioResultWriter::write_data_start() {
        checkNoOpenData("start the data entry");
        const std::uint64_t S = simulNum_, A = assetNum(), T = times_.size();
        // The data entry is one float64 array of shape (S, A, T); the header bytes belong to the
        // entry and start the running CRC.
        std::vector<char> header = npy_header("f8", {S, A, T});
        std::uint64_t bytes =
            npz::checkedMul(npz::checkedMul(S * A, T, "data size"), 8, "data size");
        auto archive = ext::make_shared<npz::Appender>(outputName(), false, zip64Threshold_);
        crc_ = npz::crc32_update(0, header.data(), header.size());
        // The entry size, header plus S·A·T·8 bytes, is declared before any value is written.
        archive->beginEntry("data.npy", npz::checkedAdd(header.size(), bytes, "data size"), crc_);
        archive->write(header.data(), header.size());
        data_ = archive;
        npy_info info;
        info.archive = archive;
        // Callers pass this stream back to write_data, and writeValues refuses any other stream.
        info.fp = archive->file();
        return info;
    }

    // The CRC follows the bytes in the order written, so calls must supply values in the entry's
    // layout order.
    void ScenarioResultWriter::writeValues(const Real* values, Size count, std::FILE* fp) {
        QL_REQUIRE(data_, "the data entry of " << fileName_ << " is not open");
        QL_REQUIRE(fp == data_->file(),
                   "write_data on a file other than the open data entry of " << fileName_);
        const std::size_t bytes = count * sizeof(Real);
        data_->write(values, bytes);
        crc_ = npz::crc32_update(crc_, values, bytes);
    }

    std::uint64_t ScenarioResultWriter::data_offset() {
        QL_REQUIRE(data_, "the data entry of " << fileName_ << " is not open");
        // Flushing pushes values still buffered in the stream to the file, so the returned
        // position is where the next bytes written by other means belong.
        QL_REQUIRE(std::fflush(data_->file()) == 0, "cannot write " << outputName());
        return data_->position();
    }

    // Accounts for bytes written into the entry outside this writer. skip moves the position past
    // them, and crc32_combine64 merges their CRC, given with their length, into the running one as
    // if they had been written here.
    void ScenarioResultWriter::add_written_data(std::uint64_t bytes, std::uint32_t crc) {
        QL_REQUIRE(data_, "the data entry of " << fileName_ << " is not open");
        data_->skip(bytes);
        crc_ = static_cast<std::uint32_t>(::crc32_combine64(crc_, crc, z_off64_t(bytes)));
    }

    void ScenarioResultWriter::write_data(const Array& column, std::FILE* fp) {
        writeValues(column.begin(), column.size(), fp);
    }

    void ScenarioResultWriter::write_data(const Array& column, Size count, std::FILE* fp) {
        // Writes only the first count values, for example the filled part of a longer buffer.
        QL_REQUIRE(count <= column.size(),
                   "cannot write " << count << " values of a column of " << column.size());
        writeValues(column.begin(), count, fp);
    }

    void ScenarioResultWriter::write_data(const Real* values, Size count, std::FILE* fp) {
        writeValues(values, count, fp);
    }

    void ScenarioResultWriter::end_write_data(npy_info& info) {
        // data_ is cleared before finish, so even a failing finish leaves the writer with no open
        // entry.
        QL_REQUIRE(data_ && info.archive == data_,
                   "end_write_data without an open data entry of " << fileName_);
        ext::shared_ptr<npz::Appender> archive = data_;
        data_.reset();
        info.fp = nullptr;
        archive->finish(crc_);
    }

    void ScenarioResultWriter::write_data(const std::vector<Real>& values) {
        QL_REQUIRE(data_, "the data entry of " << fileName_ << " is not open");
        writeValues(values.data(), values.size(), data_->file());
    }

    // An npy_info for the open entry is built so that the checked overload accepts it.
    void ScenarioResultWriter::end_write_data() {
        QL_REQUIRE(data_, "end_write_data without an open data entry of " << fileName_);
        npy_info info;
        info.archive = data_;
        info.fp = data_->file();
        end_write_data(info);
    }

    void ScenarioResultWriter::write_singlepath_custom_data(const std::string& name,
                                                            const std::vector<Array>& rows) {
        std::vector<std::vector<Real>> r;
        r.reserve(rows.size());
        for (const Array& a : rows)
            r.emplace_back(a.begin(), a.end());
        write_singlepath_custom_data(name, r);
    }

    void
    ScenarioResultWriter::write_singlepath_custom_data(const std::string& name,
                                                       const std::vector<std::vector<Real>>& rows) {
        // The shape is one row per input row by the grid size, so every row needs at least T
        // values.
        write_array2d_data(name, rows, {rows.size(), times_.size()});
    }

    void ScenarioResultWriter::write_array2d_data(const std::string& name, const Matrix& rows,
                                                  const std::vector<Size>& shape) {
        std::vector<std::vector<Real>> r(rows.rows());
        for (Size i = 0; i < rows.rows(); ++i)
            r[i].assign(rows.row_begin(i), rows.row_end(i));
        write_array2d_data(name, r, shape);
    }

    void ScenarioResultWriter::write_array2d_data(const std::string& name,
                                                  const std::vector<std::vector<Real>>& rows,
                                                  const std::vector<Size>& shape) {
        // Rows beyond shape[0] are ignored and each row is cut to shape[1] values. For example,
        // shape {2,3} over rows of 5 values stores the first 3 of the first 2 rows, 6 values
        // row-major.
        QL_REQUIRE(shape.size() == 2,
                   "entry " << name << ": two dimensions required, " << shape.size() << " given");
        QL_REQUIRE(shape[0] <= rows.size(), "entry " << name << ": " << shape[0]
                                                     << " rows required, " << rows.size()
                                                     << " given");
        std::vector<Real> values;
        values.reserve(shape[0] * shape[1]);
        for (Size i = 0; i < shape[0]; ++i) {
            QL_REQUIRE(rows[i].size() >= shape[1], "entry " << name << ": row " << i << " has "
                                                            << rows[i].size() << " values, "
                                                            << shape[1] << " required");
            values.insert(values.end(), rows[i].begin(), rows[i].begin() + shape[1]);
        }
        appendEntry(name, npy_header("f8", {shape[0], shape[1]}), values.data(),
                    values.size() * sizeof(Real), false);
    }

    void ScenarioResultWriter::write_input_json_data(const std::string& name,
                                                     const std::string& text) {
        // The text is stored as one record with a single byte-string field exactly as long as the
        // text, so the header carries its length and an empty text gives '<S0'.
        std::ostringstream descr;
        descr << "[('contents', '<S" << text.size() << "')], ";
        appendEntry(name, npy_header_structured(descr.str(), {1}), text.data(), text.size(), false);
    }

} // namespace QuantLib
