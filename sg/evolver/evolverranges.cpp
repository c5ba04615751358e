// Runs cut into scenario ranges: the ranges themselves, and the side that owns the file.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ql/errors.hpp>
#include <qle/utilities/crc32.hpp>
#include <qle/utilities/interruption.hpp>
#include <sg/evolver/multipathgenerator.hpp>
#include <sg/evolver/rangedrun.hpp>
#include <sys/mman.h>
#include <unistd.h>

namespace scenariogenerator {

    using QuantLib::Array;
    using QuantLib::Real;
    using QuantLib::Size;

    // Bytes going to their place in an existing file, buffered, with their CRC-32.
    class EvolverFileCalc::RangeOut : public ColumnSink {
      public:
        // Opens the file without creating or truncating it, so it must already exist and bytes
        // outside this range keep their contents. The buffer is reserved up front to the flush
        // threshold.
        RangeOut(const std::string& file, std::uint64_t offset) : file_(file), offset_(offset) {
            fd_ = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
            QL_REQUIRE(fd_ >= 0, "cannot open " << file << " : " << std::strerror(errno));
            buffer_.reserve(capacity);
        }
        ~RangeOut() override { ::close(fd_); }
        RangeOut(const RangeOut&) = delete;
        RangeOut& operator=(const RangeOut&) = delete;

        // Appends the raw bytes of the values in the machine's own layout, e.g. 121 Reals of 8
        // bytes give 968 bytes. A flush happens once the buffer reaches the threshold, so a put
        // may take it somewhat past capacity.
        void put(const Real* values, Size count) override {
            const char* p = reinterpret_cast<const char*>(values);
            buffer_.insert(buffer_.end(), p, p + count * sizeof(Real));
            if (buffer_.size() >= capacity)
                flush();
        }
        // The CRC is chained over each buffer before it is written, so crc() covers every byte put
        // since construction, in order. crc() is final only after the last flush.
        void flush() {
            crc_ = QuantLib::npz::crc32_update(crc_, buffer_.data(), buffer_.size());
            const char* p = buffer_.data();
            std::size_t left = buffer_.size();
            while (left > 0) {
                // pwrite at the running offset leaves the descriptor's own position unused.
                const ssize_t n = ::pwrite(fd_, p, left, off_t(offset_));
                // A short write continues from where it stopped. A call interrupted by a signal is
                // retried, and any other failure throws.
                QL_REQUIRE(n > 0 || errno == EINTR,
                           "cannot write " << file_ << " : " << std::strerror(errno));
                if (n <= 0)
                    continue;
                p += n;
                left -= std::size_t(n);
                offset_ += std::uint64_t(n);
            }
            // clear keeps the reserved storage, so the buffer is allocated once per RangeOut.
            buffer_.clear();
        }
        std::uint32_t crc() const { return crc_; }

      private:
        // 4 << 20 bytes, i.e. 4 MiB buffered between writes.
        static constexpr std::size_t capacity = 4 << 20;
        std::string file_;
        std::uint64_t offset_;
        int fd_ = -1;
        std::vector<char> buffer_;
        // Seed of the chained CRC-32 before any byte is put.
        std::uint32_t crc_ = 0;
    };

    // An empty range (first == last) passes. The generator is positioned only after the models are
    // set up and laid out, so scenario first of the range draws the same sequence as scenario
    // first of a whole run.
    void EvolverFileCalc::begin_range(Size first, Size last) const {
        QL_REQUIRE(first <= last && last <= simulNum_,
                   "scenario range [" << first << ", " << last << ") is not within the "
                                      << simulNum_ << " scenarios of the run");
        prepare_models();
        lay_out();
        rsg_->seek(first);
    }

    // The check takes M averages when moment matching and none otherwise.
    std::uint32_t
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
            // Each average record must hold whole factor paths of T values. For example, T = 121
            // and 242 values give factors 0 and 1, with values 0..120 and 121..241 passed to
            // set_aver_path_arr.
            QL_REQUIRE(!a.empty() && a.size() % T == 0, "average record of model "
                                                            << k << " has " << a.size()
                                                            << " values, not a multiple of " << T);
            for (Size f = 0; f < a.size() / T; ++f)
                model_->processModel(k)->set_aver_path_arr(
                    f, Array(a.begin() + f * T, a.begin() + (f + 1) * T));
        }
        RangeOut out(file, offset);
        ProgressTicker ticker(progress_, last - first);
        MultiPathGeneratorPerformanceNoGSG generator(model_, timeGrid_);
        std::vector<Array> records(M);
        // With moment matching, each scenario is staged and matched in the same pass, using the
        // averages given above. Interruption is checked once per scenario.
        for (Size s = first; s < last; ++s) {
            QuantLib::checkInterruption();
            const QuantLib::MultiPath& path = generator.next_with_rng(*rsg_);
            if (isMomentMatching_) {
                stage_records(path, records);
                matched_scenario(records, out);
            } else {
                plain_scenario(path, out);
            }
            ticker.tick(s + 1 - first);
        }
        // The tail of the buffer is written here, and only then is crc() the checksum of all the
        // range's bytes.
        out.flush();
        ticker.finish(last - first);
        return out.crc();
    }

    // The records of each scenario are written model after model, back to back. The sizes returned
    // are those of the last scenario's records, so with first == last every size is 0.
    std::vector<Size> EvolverFileCalc::stage_range(Size first, Size last, const std::string& file,
                                                   std::uint64_t offset) const {
        QuantLib::InterruptionGuard guard;
        begin_range(first, last);
        const Size M = model_->size();
        RangeOut out(file, offset);
        ProgressTicker ticker(progress_, last - first);
        MultiPathGeneratorPerformanceNoGSG generator(model_, timeGrid_);
        std::vector<Array> records(M);
        for (Size s = first; s < last; ++s) {
            QuantLib::checkInterruption();
            stage_records(generator.next_with_rng(*rsg_), records);
            for (const Array& r : records)
                out.put(r.begin(), r.size());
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
            // Reads count Reals as raw bytes from the running offset. Partial reads continue and a
            // signal interruption is retried. End of file or any other error throws, and the
            // message names the offset reached.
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

    // The order is fixed: the writer stages its output, then writes the template and the data
    // header, and only then is the data offset known. Each scenario takes A columns of T Reals,
    // e.g. 3 models plus 2 calculations with T = 121 give 5 * 121 * 8 = 4840 bytes. The staged
    // output is opened for reading so add_range can map the ranges written into it.
    RangedFileRun::RangedFileRun(const QuantLib::ext::shared_ptr<const EvolverFileCalc>& evolver,
                                 const std::string& target)
        : e_(evolver), writer_(evolver->make_writer(target)) {
        writer_.stage();
        writer_.write_template();
        info_ = writer_.write_data_start();
        dataOffset_ = writer_.data_offset();
        const Size A = e_->model_->size() + e_->calcValues_.size(), T = e_->timeGrid_.size();
        scenarioBytes_ = std::uint64_t(A) * T * sizeof(Real);
        accumulated_.assign(A, Array(T, 0.0));
        readFd_ = ::open(partial_name().c_str(), O_RDONLY | O_CLOEXEC);
        QL_REQUIRE(readFd_ >= 0, "cannot read " << partial_name() << " : " << std::strerror(errno));
    }

    RangedFileRun::~RangedFileRun() {
        if (readFd_ >= 0)
            ::close(readFd_);
    }

    // The staged output the ranges are written into, before finish puts it in place.
    const std::string& RangedFileRun::partial_name() const { return writer_.outputName(); }

    // Ranges must come in scenario order with no gap, starting where the previous call ended. The
    // first call fixes each model's record size, and later calls must give the same sizes.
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
        // The descriptor is closed on both the normal and the throwing path.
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
        // The count advances only when the whole range has been read.
        recordsAdded_ = last;
    }

    // Needs every scenario's records and at least one scenario. For example, sums over 1000
    // scenarios are scaled by 0.001.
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

    // Ranges must be added in scenario order with no gap. Range [first, last) sits at dataOffset_
    // + first * scenarioBytes_ in the staged output.
    void RangedFileRun::add_range(Size first, Size last, std::uint32_t crc) {
        QuantLib::InterruptionGuard guard;
        QL_REQUIRE(!committed_, "the run is already committed");
        QL_REQUIRE(first == added_ && first <= last && last <= scenarios(),
                   "scenarios [" << first << ", " << last << ") added after " << added_ << " of "
                                 << scenarios());
        const Size A = accumulated_.size(), T = e_->timeGrid_.size();
        // the range is mapped, not copied: reading it is then the only pass over memory
        const std::uint64_t begin = dataOffset_ + first * scenarioBytes_;
        const std::uint64_t bytes = std::uint64_t(last - first) * scenarioBytes_;
        const std::uint64_t page = std::uint64_t(::sysconf(_SC_PAGESIZE));
        // mmap takes a page-aligned offset, so the mapping starts on the page boundary below
        // begin. For example, with 4096-byte pages and begin = 10000, base = 8192 and the values
        // start 1808 bytes into the mapping.
        const std::uint64_t base = begin / page * page;
        // An empty range maps nothing, since mmap rejects a zero length, but it is still recorded
        // below.
        if (bytes > 0) {
            void* map = ::mmap(nullptr, bytes + (begin - base), PROT_READ, MAP_SHARED, readFd_,
                               off_t(base));
            QL_REQUIRE(map != MAP_FAILED,
                       "cannot read back " << partial_name() << " : " << std::strerror(errno));
            ::madvise(map, bytes + (begin - base), MADV_SEQUENTIAL);
            const Real* v =
                reinterpret_cast<const Real*>(static_cast<const char*>(map) + (begin - base));
            try {
                for (Size s = first; s < last; ++s) {
                    // Interruption is checked every 1024 scenarios (s & 1023 == 0) rather than
                    // each one, to keep the summing loop tight.
                    if ((s & 1023) == 0)
                        QuantLib::checkInterruption();
                    // Each scenario's columns are consecutive runs of T values, so v steps by T
                    // per column and column k's values are added elementwise into accumulated_[k].
                    for (Size k = 0; k < A; ++k, v += T) {
                        Real* __restrict sum = accumulated_[k].begin();
                        const Real* __restrict x = v;
                        for (Size i = 0; i < T; ++i)
                            sum[i] += x[i];
                    }
                }
            } catch (...) {
                ::munmap(map, bytes + (begin - base));
                throw;
            }
            ::munmap(map, bytes + (begin - base));
        }
        // The writer is told the range's length and its CRC as computed by generate_range.
        writer_.add_written_data(std::uint64_t(last - first) * scenarioBytes_, crc);
        added_ = last;
    }

    // Every scenario must have been added. With no moment matching and S = 0, the averages stay
    // zero.
    void RangedFileRun::commit() {
        QL_REQUIRE(!committed_, "the run is already committed");
        QL_REQUIRE(added_ == scenarios(),
                   "scenarios " << added_ << " to " << scenarios() << " were not added");
        const Size S = scenarios(), T = e_->timeGrid_.size();
        writer_.end_write_data(info_);
        if (!moment_matching()) {
            if (S > 0)
                for (Array& a : accumulated_)
                    a /= static_cast<Real>(S);
            writer_.write_singlepath_custom_data("average_data", accumulated_);
        } else {
            // The pre-matching average is the first T values of each model's record averaged over
            // the run. The matched average is the column average of the data actually written,
            // calculations included. record_averages throws when S = 0.
            std::vector<Array> preMatching;
            for (const std::vector<Real>& a : record_averages())
                preMatching.push_back(Array(a.begin(), a.begin() + T));
            const Real w = 1.0 / static_cast<Real>(S);
            for (Array& a : accumulated_)
                a *= w;
            writer_.write_singlepath_custom_data("average_data", preMatching);
            writer_.write_singlepath_custom_data("mm_average_data", accumulated_);
        }
        // The run is marked committed only once finish returns, so a throwing finish leaves it
        // uncommitted.
        e_->finish(writer_);
        committed_ = true;
    }

} // namespace scenariogenerator
