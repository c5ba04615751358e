// Runs cut into scenario ranges: the ranges themselves, and the side that owns the file.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ql/errors.hpp>
#include <qle/utilities/crc32.hpp>
#include <qle/utilities/interruption.hpp>
#include <sg/evolver/multipathgenerator.hpp>
#include <sg/evolver/rangedrun.hpp>
#include <unistd.h>

namespace scenariogenerator {

    using QuantLib::Array;
    using QuantLib::Real;
    using QuantLib::Size;

    // Bytes going to their place in an existing file, buffered, with their CRC-32.
    class EvolverFileCalc::RangeOut {
      public:
        RangeOut(const std::string& file, std::uint64_t offset) : file_(file), offset_(offset) {
            fd_ = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
            QL_REQUIRE(fd_ >= 0, "cannot open " << file << " : " << std::strerror(errno));
            buffer_.reserve(capacity);
        }
        ~RangeOut() { ::close(fd_); }
        RangeOut(const RangeOut&) = delete;
        RangeOut& operator=(const RangeOut&) = delete;

        void write(const Real* values, Size count) {
            const char* p = reinterpret_cast<const char*>(values);
            buffer_.insert(buffer_.end(), p, p + count * sizeof(Real));
            if (buffer_.size() >= capacity)
                flush();
        }
        void flush() {
            crc_ = QuantLib::npz::crc32_update(crc_, buffer_.data(), buffer_.size());
            const char* p = buffer_.data();
            std::size_t left = buffer_.size();
            while (left > 0) {
                const ssize_t n = ::pwrite(fd_, p, left, off_t(offset_));
                QL_REQUIRE(n > 0 || errno == EINTR,
                           "cannot write " << file_ << " : " << std::strerror(errno));
                if (n <= 0)
                    continue;
                p += n;
                left -= std::size_t(n);
                offset_ += std::uint64_t(n);
            }
            buffer_.clear();
        }
        std::uint32_t crc() const { return crc_; }

      private:
        static constexpr std::size_t capacity = 4 << 20;
        std::string file_;
        std::uint64_t offset_;
        int fd_ = -1;
        std::vector<char> buffer_;
        std::uint32_t crc_ = 0;
    };

    // A range's columns: into its place in the file, and into the range's sums.
    class EvolverFileCalc::RangeColumns : public ColumnSink {
      public:
        RangeColumns(Size columns, Size points, RangeOut& out)
            : ColumnSink(columns, points), out_(out) {}

      private:
        void write(const Real* values, Size count) override { out_.write(values, count); }
        RangeOut& out_;
    };

    void EvolverFileCalc::begin_range(Size first, Size last) const {
        QL_REQUIRE(first <= last && last <= simulNum_,
                   "scenario range [" << first << ", " << last << ") is not within the "
                                      << simulNum_ << " scenarios of the run");
        prepare_models();
        lay_out();
        rsg_->seek(first);
    }

    EvolverFileCalc::RangeResult
    EvolverFileCalc::generate_range(Size first, Size last, const std::string& file,
                                    std::uint64_t offset,
                                    const std::vector<std::vector<Real>>& averages) const {
        QuantLib::InterruptionGuard guard;
        const Size M = model_->size(), T = timeGrid_.size();
        QL_REQUIRE(averages.size() == (isMomentMatching_ ? M : 0),
                   (isMomentMatching_ ? "a moment-matched run takes the average record of each of "
                                        "its "
                                      : "a run without moment matching takes no average record, ")
                       << (isMomentMatching_ ? M : 0) << (isMomentMatching_ ? " models, " : "")
                       << averages.size() << " given");
        begin_range(first, last);
        for (Size k = 0; k < averages.size(); ++k) {
            const std::vector<Real>& a = averages[k];
            QL_REQUIRE(!a.empty() && a.size() % T == 0, "average record of model "
                                                            << k << " has " << a.size()
                                                            << " values, not a multiple of " << T);
            for (Size f = 0; f < a.size() / T; ++f)
                model_->processModel(k)->set_aver_path_arr(
                    f, Array(a.begin() + f * T, a.begin() + (f + 1) * T));
        }
        RangeOut out(file, offset);
        RangeColumns columns(M + calcValues_.size(), T, out);
        ProgressTicker ticker(progress_, last - first);
        MultiPathGeneratorPerformanceNoGSG generator(model_, timeGrid_, pathConstruction_);
        std::vector<Array> records(M);
        for (Size s = first; s < last; ++s) {
            QuantLib::checkInterruption();
            const QuantLib::MultiPath& path = generator.next_with_rng(*rsg_);
            if (isMomentMatching_) {
                stage_records(path, records);
                matched_scenario(records, columns);
            } else {
                plain_scenario(path, columns);
            }
            ticker.tick(s + 1 - first);
        }
        out.flush();
        ticker.finish(last - first);
        return {out.crc(), std::move(columns.sums)};
    }

    std::vector<Size> EvolverFileCalc::stage_range(Size first, Size last, const std::string& file,
                                                   std::uint64_t offset) const {
        QuantLib::InterruptionGuard guard;
        begin_range(first, last);
        const Size M = model_->size();
        RangeOut out(file, offset);
        ProgressTicker ticker(progress_, last - first);
        MultiPathGeneratorPerformanceNoGSG generator(model_, timeGrid_, pathConstruction_);
        std::vector<Array> records(M);
        for (Size s = first; s < last; ++s) {
            QuantLib::checkInterruption();
            stage_records(generator.next_with_rng(*rsg_), records);
            for (const Array& r : records)
                out.write(r.begin(), r.size());
            ticker.tick(s + 1 - first);
        }
        out.flush();
        ticker.finish(last - first);
        std::vector<Size> sizes;
        for (const Array& r : records)
            sizes.push_back(r.size());
        return sizes;
    }

    namespace {

        // Reads a file from an offset on, a bounded piece at a time.
        class ChunkReader {
          public:
            ChunkReader(int fd, const std::string& name, std::uint64_t offset)
                : fd_(fd), name_(name), offset_(offset) {}
            void read(Real* out, Size count) {
                char* p = reinterpret_cast<char*>(out);
                std::size_t left = count * sizeof(Real);
                while (left > 0) {
                    const ssize_t n = ::pread(fd_, p, left, off_t(offset_));
                    QL_REQUIRE(n > 0 || (n < 0 && errno == EINTR),
                               "cannot read back "
                                   << name_ << " at " << offset_ << " : "
                                   << (n == 0 ? "end of file" : std::strerror(errno)));
                    if (n < 0)
                        continue;
                    p += n;
                    left -= std::size_t(n);
                    offset_ += std::uint64_t(n);
                }
            }

          private:
            int fd_;
            std::string name_;
            std::uint64_t offset_;
        };

    } // namespace

    RangedFileRun::RangedFileRun(const QuantLib::ext::shared_ptr<const EvolverFileCalc>& evolver,
                                 const std::string& target)
        : e_(evolver), writer_(evolver->make_writer(target)) {
        writer_.stage();
        writer_.write_template();
        info_ = writer_.write_data_start();
        dataOffset_ = writer_.data_offset();
        const Size A = e_->model_->size() + e_->calcValues_.size(), T = e_->timeGrid_.size();
        scenarioBytes_ = std::uint64_t(A) * T * sizeof(Real);
        sums_ = QuantLib::ExactSums(A * T);
    }

    RangedFileRun::~RangedFileRun() = default;

    const std::string& RangedFileRun::partial_name() const { return writer_.outputName(); }

    void RangedFileRun::add_records(Size first, Size last, const std::string& file,
                                    std::uint64_t offset, const std::vector<Size>& recordSizes) {
        QuantLib::InterruptionGuard guard;
        QL_REQUIRE(moment_matching(), "records are added to moment-matched runs only");
        QL_REQUIRE(first == recordsAdded_ && first <= last && last <= scenarios(),
                   "records of scenarios [" << first << ", " << last << ") added after "
                                            << recordsAdded_ << " of " << scenarios());
        QL_REQUIRE(recordSizes.size() == e_->model_->size(),
                   recordSizes.size() << " record sizes for " << e_->model_->size() << " models");
        if (recordSums_.empty())
            for (Size size : recordSizes)
                recordSums_.push_back(Array(size, 0.0));
        for (Size k = 0; k < recordSizes.size(); ++k)
            QL_REQUIRE(recordSizes[k] == recordSums_[k].size(),
                       "record size of model " << k << " changed from " << recordSums_[k].size()
                                               << " to " << recordSizes[k]);
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        QL_REQUIRE(fd >= 0, "cannot read " << file << " : " << std::strerror(errno));
        try {
            ChunkReader in(fd, file, offset);
            std::vector<Array> record(recordSums_.size());
            for (Size k = 0; k < record.size(); ++k)
                record[k] = Array(recordSums_[k].size());
            for (Size s = first; s < last; ++s) {
                QuantLib::checkInterruption();
                for (Size k = 0; k < record.size(); ++k) {
                    in.read(record[k].begin(), record[k].size());
                    recordSums_[k] += record[k];
                }
            }
        } catch (...) {
            ::close(fd);
            throw;
        }
        ::close(fd);
        recordsAdded_ = last;
    }

    std::vector<std::vector<Real>> RangedFileRun::record_averages() const {
        QL_REQUIRE(recordsAdded_ == scenarios() && scenarios() > 0,
                   "records of " << recordsAdded_ << " of " << scenarios() << " scenarios added");
        // as each model averages what it accumulated over a single run
        const Real w = 1.0 / static_cast<Real>(scenarios());
        std::vector<std::vector<Real>> out;
        for (const Array& sum : recordSums_) {
            std::vector<Real> a(sum.size());
            for (Size i = 0; i < a.size(); ++i)
                a[i] = sum[i] * w;
            out.push_back(a);
        }
        return out;
    }

    void RangedFileRun::add_range(Size first, Size last, std::uint32_t crc,
                                  const QuantLib::ExactSums& sums) {
        QL_REQUIRE(!committed_, "the run is already committed");
        QL_REQUIRE(first == added_ && first <= last && last <= scenarios(),
                   "scenarios [" << first << ", " << last << ") added after " << added_ << " of "
                                 << scenarios());
        // the sums are exact: merged in any order they give the bits of a single run
        sums_.merge(sums);
        writer_.add_written_data(std::uint64_t(last - first) * scenarioBytes_, crc);
        added_ = last;
    }

    void RangedFileRun::add_range(Size first, Size last, std::uint32_t crc,
                                  const std::vector<long long>& packedSums) {
        QuantLib::ExactSums sums(sums_.size());
        sums.merge_packed(packedSums);
        add_range(first, last, crc, sums);
    }

    void RangedFileRun::commit() {
        QL_REQUIRE(!committed_, "the run is already committed");
        QL_REQUIRE(added_ == scenarios(),
                   "scenarios " << added_ << " to " << scenarios() << " were not added");
        const Size S = scenarios(), T = e_->timeGrid_.size();
        writer_.end_write_data(info_);
        if (!moment_matching()) {
            writer_.write_singlepath_custom_data("average_data", e_->column_averages(sums_, S));
        } else {
            std::vector<Array> preMatching;
            for (const std::vector<Real>& a : record_averages())
                preMatching.push_back(Array(a.begin(), a.begin() + T));
            writer_.write_singlepath_custom_data("average_data", preMatching);
            writer_.write_singlepath_custom_data("mm_average_data", e_->column_averages(sums_, S));
        }
        e_->finish(writer_);
        committed_ = true;
    }

} // namespace scenariogenerator
