/*
 * Gives access to a reader's S_ scenarios of A_ columns over T_ grid points, either by
 * memory-mapping the file's data entry or, when mapping fails, by reading runs of scenarios into
 * block_. A mapping is kept in the reader's dataCache and shared by the cubes built on that
 * reader, counted through users, and its lease is unlocked when the last cube is destroyed. The
 * view methods point a ScenarioPath or ScenarioBlock at one scenario or a run of them, for both
 * the scenario-major layout and the Fortran layout, where the scenario index varies fastest.
 * PayoffMC and ConditionMC evaluate a tree one scenario at a time through pathAt, or a block at a
 * time through forEachBlock.
 */
#include <algorithm>
#include <cstdint>
#include <ql/errors.hpp>
#include <qle/instruments/payoff/scenariocube.hpp>
#include <qle/utilities/inputfile.hpp>
#include <qle/utilities/leasedmap.hpp>
#include <sys/mman.h>
#include <unistd.h>

namespace QuantLib {

    namespace {
        // Scenarios read per block when the file cannot be mapped.
        const Size blockBytes = Size(1) << 22;
        // How many scenarios ahead the columns in use are fetched.
        const Size prefetchAhead = 4;
    } // namespace

    // The lease is taken on an open of our own: releasing it must not end anyone else's.
    struct ScenarioCube::Mapping {
        std::unique_ptr<npz::InputFile> file;
        std::unique_ptr<npz::LeasedMap> map;
        // The mapped range, compared with the reader's entry so a kept map is reused only when
        // both still match.
        std::uint64_t offset = 0, bytes = 0;
        // Number of live cubes using this mapping; the destructor unlocks the lease when it falls
        // to 0.
        Size users = 0;
        // Set once the constructor has populated the pages, so later cubes built on the same
        // mapping skip that step.
        bool populated = false;
    };

    ScenarioCube::ScenarioCube(const ScenarioResultReader& reader, bool populate)
        : reader_(reader), S_(reader.simulNum()), A_(reader.assetNum()), T_(reader.timegridNum()) {
        QL_REQUIRE(reader.isValid(), "result file error. check libarary version");
        // An empty cube keeps base_ null and never touches the file.
        if (S_ == 0 || A_ == 0)
            return;
        QL_REQUIRE(reader.dataOffset() >= 0,
                   "result file " << reader.filename() << " has no data entry");
        const std::uint64_t offset = std::uint64_t(reader.dataOffset()),
                            bytes = std::uint64_t(S_) * A_ * T_ * sizeof(Real);
        QL_REQUIRE(offset + bytes <= reader.inputFile()->size(),
                   "result file " << reader.filename() << " is shorter than its data entry");
        std::shared_ptr<void>& cache = reader.dataCache();
        // static_pointer_cast does no check; the cache entry is the Mapping this constructor
        // stored.
        auto m = std::static_pointer_cast<Mapping>(cache);
        // Another cube of the reader still holds the lease: share it. Otherwise the kept
        // map is read only once the lease is had again and the file still covers it.
        if (m && m->users == 0 && (m->offset != offset || m->bytes != bytes || !m->map->lock()))
            m.reset();
        if (!m) {
            // The old entry is dropped before a new mapping is made.
            cache.reset();
            m = std::make_shared<Mapping>();
            m->file = npz::InputFile::reopen(*reader.inputFile());
            if (m->file)
                m->map = npz::LeasedMap::tryMap(*m->file, offset, bytes);
            // If the reopen or the map fails, base_ stays null and view reads from the file;
            // nothing is cached, so the next cube tries again.
            if (!m->map)
                return;
            m->offset = offset;
            m->bytes = bytes;
            cache = m;
        }
        ++m->users;
        mapping_ = m;
        // base_[0] is scenario 0, column 0, point 0 in either layout.
        base_ = reinterpret_cast<const Real*>(m->map->data());
        if (populate && !m->populated) {
            this->populate(0, S_);
            m->populated = true;
        }
    }

    void ScenarioCube::populate(Size first, Size last) const {
        // Every scenario is read: one call maps all the pages in cache at once, where
        // touching them would fault them in a few at a time.
#ifdef MADV_POPULATE_READ
        if (!base_ || first >= last)
            return;
        const char* from = reinterpret_cast<const char*>(base_);
        const char* to = from + std::uint64_t(S_) * A_ * T_ * sizeof(Real);
        // In Fortran order each scenario's values are spread over the whole entry, so all of it is
        // advised; otherwise only scenarios first to last-1.
        if (!reader_.dataFortranOrder()) {
            to = from + std::uint64_t(last) * A_ * T_ * sizeof(Real);
            from += std::uint64_t(first) * A_ * T_ * sizeof(Real);
        }
        const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
        // madvise needs a page-aligned start, so the address is rounded down; with 4096-byte
        // pages, 5000 becomes 4096.
        const std::uintptr_t start = std::uintptr_t(from) & ~(page - 1);
        ::madvise(reinterpret_cast<void*>(start), std::size_t(std::uintptr_t(to) - start),
                  MADV_POPULATE_READ);
#endif
    }

    void ScenarioCube::prefetch(Size first, Size last) const {
        // In Fortran order a scenario is not contiguous, so nothing is fetched.
        if (!base_ || reader_.dataFortranOrder())
            return;
        last = std::min(last, S_);
        if (first >= last)
            return;
        const char* from = reinterpret_cast<const char*>(base_ + first * A_ * T_);
        const char* to = reinterpret_cast<const char*>(base_ + last * A_ * T_);
        // One prefetch per 64 bytes across the scenarios' contiguous range.
        for (const char* p = from; p < to; p += 64)
            __builtin_prefetch(p, 0, 2);
    }

    ScenarioCube::~ScenarioCube() {
        // The Mapping stays in the reader's cache after unlocking, so a later cube can relock it
        // if the file still covers it.
        if (mapping_ && --mapping_->users == 0)
            mapping_->map->unlock();
    }

    void ScenarioCube::view(ScenarioPath& path, Size s) {
        QL_REQUIRE(s < S_, "scenario is not exist - scenCount must be smaller than simul_num");
        const bool fortran = reader_.dataFortranOrder();
        if (base_) {
            // Fetches, prefetchAhead scenarios ahead, only the columns listed in prefetch_, each
            // as T_ contiguous values.
            if (!fortran && s + prefetchAhead < S_) {
                const char* next =
                    reinterpret_cast<const char*>(base_ + (s + prefetchAhead) * A_ * T_);
                for (Size k : prefetch_)
                    for (Size b = 0; b < T_ * sizeof(Real); b += 64)
                        __builtin_prefetch(next + k * T_ * sizeof(Real) + b);
            }
            // Column k, point i of scenario s lies at s + k*S_ + i*S_*A_; with S_ = 100 and A_ =
            // 2, column 1, point 3 of scenario 5 is at 705.
            if (fortran)
                path.view(s, base_ + s, std::ptrdiff_t(S_), std::ptrdiff_t(S_ * A_));
            else
                path.view(s, base_ + s * A_ * T_, std::ptrdiff_t(T_), 1);
            return;
        }
        if (fortran) {
            // Rare enough (files rewritten by hand) to read one scenario at a time.
            std::vector<std::vector<Real>> p = reader_.multiPath(s);
            // The scenario is copied into block_ in scenario-major form, so the path sees stride
            // T_ and 1 as for the other branches.
            block_.resize(A_ * T_);
            for (Size k = 0; k < A_; ++k)
                std::copy(p[k].begin(), p[k].end(), block_.begin() + k * T_);
            path.view(s, block_.data(), std::ptrdiff_t(T_), 1);
            return;
        }
        const Size per = A_ * T_;
        // A run starting at s is read once and reused while later scenarios fall inside it; with
        // A_*T_ = 1000 values of 8 bytes a run holds 524 scenarios.
        if (s < blockFirst_ || s >= blockFirst_ + blockSize_) {
            blockFirst_ = s;
            // At least one scenario and no more than remain after s.
            blockSize_ = std::min(S_ - s, std::max<Size>(1, blockBytes / (per * sizeof(Real))));
            block_.resize(blockSize_ * per);
            reader_.inputFile()->readExact(std::uint64_t(reader_.dataOffset()) +
                                               std::uint64_t(s) * per * 8,
                                           block_.data(), block_.size() * sizeof(Real), "npz_load");
        }
        path.view(s, block_.data() + (s - blockFirst_) * per, std::ptrdiff_t(T_), 1);
    }

    void ScenarioCube::view(ScenarioBlock& block, Size first, Size n, bool lookAhead) {
        QL_REQUIRE(first + n <= S_,
                   "scenario is not exist - scenCount must be smaller than simul_num");
        Size numbers[ScenarioBlock::capacity];
        const Real* bases[ScenarioBlock::capacity];
        // The local arrays hold capacity entries, so n is checked before they are filled.
        QL_REQUIRE(n <= ScenarioBlock::capacity,
                   n << " scenarios do not fit in a block of " << ScenarioBlock::capacity);
        for (Size b = 0; b < n; ++b)
            numbers[b] = first + b;
        const bool fortran = reader_.dataFortranOrder();
        const Size per = A_ * T_;
        if (base_) {
            for (Size b = 0; b < n; ++b)
                bases[b] = fortran ? base_ + (first + b) : base_ + (first + b) * per;
            if (fortran) {
                block.view(n, numbers, bases, std::ptrdiff_t(S_), std::ptrdiff_t(S_ * A_));
                if (lookAhead)
                    block.lookAhead(std::ptrdiff_t(n), S_ - (first + n));
            } else {
                block.view(n, numbers, bases, std::ptrdiff_t(T_), 1);
                if (lookAhead)
                    block.lookAhead(std::ptrdiff_t(n * per), S_ - (first + n));
            }
            return;
        }
        if (fortran) {
            // Rare enough (files rewritten by hand) to read one scenario at a time.
            block_.resize(n * per);
            // block_ now holds this copy, not a run read from the file, so the cached run is
            // marked empty and the next scenario-major read reloads.
            blockSize_ = 0;
            for (Size b = 0; b < n; ++b) {
                std::vector<std::vector<Real>> p = reader_.multiPath(first + b);
                for (Size k = 0; k < A_; ++k)
                    std::copy(p[k].begin(), p[k].end(), block_.begin() + b * per + k * T_);
            }
        } else if (first < blockFirst_ || first + n > blockFirst_ + blockSize_) {
            blockFirst_ = first;
            // At least n scenarios, so the whole requested run lies inside the chunk.
            blockSize_ = std::min(S_ - first, std::max<Size>(n, blockBytes / (per * sizeof(Real))));
            block_.resize(blockSize_ * per);
            reader_.inputFile()->readExact(std::uint64_t(reader_.dataOffset()) +
                                               std::uint64_t(first) * per * 8,
                                           block_.data(), block_.size() * sizeof(Real), "npz_load");
        }
        const Real* from = fortran ? block_.data() : block_.data() + (first - blockFirst_) * per;
        for (Size b = 0; b < n; ++b)
            bases[b] = from + b * per;
        // Both fallback copies are scenario-major, hence strides T_ and 1.
        block.view(n, numbers, bases, std::ptrdiff_t(T_), 1);
    }

    LocationHelper bindTo(const PathCalculatableMC& tree, const ScenarioResultReader& reader,
                          const Calendar& calendar) {
        // The tree is bound to the reader's location map and grid through the helper, which is
        // returned to the caller.
        LocationHelper helper(reader.location_map(), reader.timeGrid(), calendar);
        tree.setLocation(helper);
        return helper;
    }

    namespace {
        // scenario scenCount of reader, read for tree bound to it, at when
        ScenarioPath pathAt(const PathCalculatableMC& tree, Size scenCount, ScenarioPoint when,
                            const ScenarioResultReader& reader, const Calendar& calendar) {
            ScenarioPath path = tree.get_scenarioPath(scenCount, reader, calendar);
            // The point is resolved against the reader's grid before the path is moved to it.
            when.place(reader.timeGrid());
            when.moveTo(path);
            return path;
        }
    } // namespace

    Real PayoffMC::calculate_path(Size scenCount, const ScenarioPoint& when,
                                  const ScenarioResultReader& reader,
                                  const Calendar& calendar) const {
        return calc_payoff(pathAt(*this, scenCount, when, reader, calendar));
    }

    Real PayoffMC::calculate_path(Size scenCount, Size t_pos, const ScenarioResultReader& reader,
                                  const Calendar& calendar) const {
        return calculate_path(scenCount, ScenarioPoint::gridIndex(t_pos), reader, calendar);
    }

    Real PayoffMC::calculate_path(Size scenCount, Time t, const ScenarioResultReader& reader,
                                  const Calendar& calendar) const {
        return calculate_path(scenCount, ScenarioPoint::time(t), reader, calendar);
    }

    Real PayoffMC::calculate_path(Size scenCount, const Date& d, const ScenarioResultReader& reader,
                                  const Calendar& calendar) const {
        return calculate_path(scenCount, ScenarioPoint::date(d), reader, calendar);
    }

    std::vector<Real> PayoffMC::evaluate(const ScenarioResultReader& reader,
                                         const ScenarioPoint& when,
                                         const Calendar& calendar) const {
        // One result per scenario; the lambda uses s0 as the position of the block's first
        // scenario in out.
        std::vector<Real> out(reader.simulNum());
        forEachBlock(*this, reader, when, calendar,
                     [&](Size s0, const ScenarioBlock& block) { calc_block(block, &out[s0]); });
        return out;
    }

    bool ConditionMC::check_path(Size scenCount, const ScenarioPoint& when,
                                 const ScenarioResultReader& reader,
                                 const Calendar& calendar) const {
        return check(pathAt(*this, scenCount, when, reader, calendar));
    }

    bool ConditionMC::check_path(Size scenCount, Size t_pos, const ScenarioResultReader& reader,
                                 const Calendar& calendar) const {
        return check_path(scenCount, ScenarioPoint::gridIndex(t_pos), reader, calendar);
    }

    bool ConditionMC::check_path(Size scenCount, Time t, const ScenarioResultReader& reader,
                                 const Calendar& calendar) const {
        return check_path(scenCount, ScenarioPoint::time(t), reader, calendar);
    }

    bool ConditionMC::check_path(Size scenCount, const Date& d, const ScenarioResultReader& reader,
                                 const Calendar& calendar) const {
        return check_path(scenCount, ScenarioPoint::date(d), reader, calendar);
    }

    std::vector<unsigned char> ConditionMC::evaluate(const ScenarioResultReader& reader,
                                                     const ScenarioPoint& when,
                                                     const Calendar& calendar) const {
        std::vector<unsigned char> out(reader.simulNum());
        // No block exceeds capacity, so this buffer holds any block's results; they are stored as
        // 1 or 0 bytes.
        bool holds[ScenarioBlock::capacity];
        forEachBlock(*this, reader, when, calendar, [&](Size s0, const ScenarioBlock& block) {
            check_block(block, holds);
            for (Size b = 0; b < block.size(); ++b)
                out[s0 + b] = holds[b] ? 1 : 0;
        });
        return out;
    }

} // namespace QuantLib
