/*
 * Reads a scenario result archive made of .npy entries. open checks and loads the header record,
 * the time grid and the per-column model records. For the large three-dimensional data array it
 * keeps only the byte offset and memory order, and turns that order into value strides over
 * scenario, column and grid point. The path and slice accessors turn each request into runs of
 * doubles through those strides and copy them with gather, which picks one read, a read per run, a
 * memory map or buffered spans. Optional averaged and analytic series are loaded whole.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <istream>
#include <ql/errors.hpp>
#include <ql/math/comparison.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <qle/evolver/scenarioresultreader.hpp>
#include <qle/utilities/leasedmap.hpp>
#include <qle/utilities/npyreader.hpp>
#include <qle/utilities/zipformat.hpp>
#include <qle/utilities/zipreader.hpp>
#include <sstream>

namespace QuantLib {

    namespace {

        // Fixed-width text fields may lack a terminator: the text ends at the first NUL or, when
        // there is none, after all N characters.
        template <std::size_t N> std::string fieldText(const char (&field)[N]) {
            return std::string(field, std::find(field, field + N, '\0'));
        }

        // Forms a record column's stored type code from its type letter and byte size with a '<'
        // prefix, normalised through npz::normaliseType before it is compared with the header's
        // field types.
        std::string typeOf(const col_type& c) {
            std::ostringstream s;
            s << c.type << c.size;
            return npz::normaliseType("<" + s.str());
        }

        // Builds text for error messages only: a structured type prints as [name:type, ...] and a
        // plain one as its type code, followed in both cases by the shape.
        std::string describe(const npz::NpyHeader& h) {
            std::ostringstream s;
            if (h.structured) {
                s << "[";
                for (std::size_t i = 0; i < h.fields.size(); ++i)
                    s << (i ? ", " : "") << h.fields[i].first << ":" << h.fields[i].second;
                s << "]";
            } else {
                s << h.type;
            }
            s << " shape (";
            for (std::size_t i = 0; i < h.shape.size(); ++i)
                s << (i ? ", " : "") << h.shape[i];
            return s.str() + ")";
        }

        // The stored dtype must be exactly the record layout we read into.
        void checkRecords(const npz::Entry& e, const npz::NpyHeader& h,
                          const std::vector<col_type>& fields, std::uint64_t count,
                          std::size_t recordSize) {
            // Field names and types must match in order, and the array must be one-dimensional
            // with exactly count records.
            bool same = h.structured && h.fields.size() == fields.size() && h.shape.size() == 1 &&
                        h.shape[0] == count;
            for (std::size_t i = 0; same && i < fields.size(); ++i)
                same =
                    h.fields[i].first == fields[i].name && h.fields[i].second == typeOf(fields[i]);
            QL_REQUIRE(same, "entry '" << e.name << ".npy' holds " << describe(h) << "; expected "
                                       << count << " records of the " << e.name << " layout");
            // The entry's length must equal its header plus count records exactly, which rejects
            // both truncated and padded entries; the sizes are formed with npz::checkedMul and
            // checkedAdd.
            std::uint64_t need = npz::checkedAdd(
                h.dataOffset - e.contentsOffset,
                npz::checkedMul(count, recordSize, "entry " + e.name), "entry " + e.name);
            QL_REQUIRE(need == e.contentsLength, "entry '" << e.name << ".npy' holds "
                                                           << e.contentsLength << " bytes; "
                                                           << count << " records need " << need);
        }

        std::vector<std::vector<Real>> readSeries(const npz::InputFile& f, const npz::Entry& e,
                                                  std::uint64_t T) {
            npz::NpyHeader h = npz::readNpyHeader(f, e);
            // A series is a two-dimensional array of '<f8' values with one column per grid point
            // and any number of rows.
            QL_REQUIRE(!h.structured && h.type == "<f8" && h.shape.size() == 2 && h.shape[1] == T,
                       "entry '" << e.name << ".npy' holds " << describe(h)
                                 << "; expected <f8 rows of " << T << " values");
            const std::uint64_t rows = h.shape[0];
            std::uint64_t need = npz::checkedAdd(
                h.dataOffset - e.contentsOffset,
                npz::checkedMul(npz::checkedMul(rows, T, "entry " + e.name), 8, "entry " + e.name),
                "entry " + e.name);
            QL_REQUIRE(need == e.contentsLength,
                       "entry '" << e.name << ".npy' holds " << e.contentsLength
                                 << " bytes; shape (" << rows << ", " << T << ") needs " << need);
            // Reads in stored order, then transposes when needed: with 2 rows and 3 points,
            // element (0, 2) sits at index 2 in C order and at index 4 in Fortran order.
            std::vector<Real> flat(rows * T);
            f.readExact(h.dataOffset, flat.data(), flat.size() * sizeof(Real), "npz_load");
            std::vector<std::vector<Real>> out(rows, std::vector<Real>(T));
            for (std::uint64_t r = 0; r < rows; ++r)
                for (std::uint64_t i = 0; i < T; ++i)
                    out[r][i] = h.fortranOrder ? flat[i * rows + r] : flat[r * T + i];
            return out;
        }

        // 262144 bytes. This is the buffer size for span reads, and a quarter of it is the stride
        // above which gather reads run by run.
        const std::size_t gatherBuffer = std::size_t(1) << 18;
    } // namespace

    ScenarioResultReader::ScenarioResultReader(const std::string& fileName)
        : filename_(fileName), data_start_pos_(-1) {
        std::memset(&gen_info_, 0, sizeof(gen_info_));
        open();
    }

    void ScenarioResultReader::open() {
        // Reset first; it becomes true only at the end, when both data and average_data were
        // found.
        is_file_valid_ = false;
        npz::InputFile f(filename_);
        std::vector<npz::Entry> entries = npz::walkEntries(f);
        // A rewritten archive may repeat a name: the later entry wins.
        auto find = [&entries](const std::string& name) -> const npz::Entry* {
            for (auto it = entries.rbegin(); it != entries.rend(); ++it)
                if (it->name == name)
                    return &*it;
            return nullptr;
        };

        const npz::Entry* e = find("gen_info");
        QL_REQUIRE(e, "result file " << filename_
                                     << " has no gen_info entry; it is not a scenario result file");
        npz::NpyHeader h = npz::readNpyHeader(f, *e);
        // A whole-size check that runs before the field-by-field check, so a record of a different
        // size is reported as a version mismatch.
        QL_REQUIRE(h.dataOffset - e->contentsOffset + sizeof(gen_info) == e->contentsLength,
                   "gen_info is not valid. check version");
        checkRecords(*e, h, gen_info_fields(), 1, sizeof(gen_info));
        f.readExact(h.dataOffset, &gen_info_, sizeof(gen_info_), "npz_load");
        const gen_info& g = gen_info_;
        // The asset count must equal models plus calcs, summed as 64-bit values, and at least one
        // grid point is required.
        QL_REQUIRE(g.asset_num >= 0 && g.model_num >= 0 && g.calc_num >= 0 && g.timegrid_num >= 1 &&
                       g.simul_num >= 0 &&
                       std::int64_t(g.asset_num) == std::int64_t(g.model_num) + g.calc_num,
                   "gen_info of " << filename_ << " is inconsistent: asset_num " << g.asset_num
                                  << ", model_num " << g.model_num << ", calc_num " << g.calc_num
                                  << ", timegrid_num " << g.timegrid_num << ", simul_num "
                                  << g.simul_num);
        // S scenarios, A columns and T grid points are the dimensions every later entry is checked
        // against.
        const std::uint64_t S = g.simul_num, A = g.asset_num, T = g.timegrid_num;

        e = find("timegrid");
        QL_REQUIRE(e, "result file " << filename_ << " has no timegrid entry");
        h = npz::readNpyHeader(f, *e);
        checkRecords(*e, h, timegrid_item_fields(), T, sizeof(timegrid_item));
        std::vector<timegrid_item> items(T);
        f.readExact(h.dataOffset, items.data(), items.size() * sizeof(timegrid_item), "npz_load");
        std::vector<Time> times(T);
        std::vector<Date> dates(T);
        for (std::uint64_t i = 0; i < T; ++i) {
            times[i] = items[i].time;
            // The grid constructor sorts and thins its input: anything but a strictly
            // increasing list from 0 would silently separate times from dates.
            QL_REQUIRE(std::isfinite(times[i]) &&
                           (i == 0 ? times[i] == 0.0 : times[i] > times[i - 1]),
                       "timegrid of " << filename_ << " is not increasing from 0 at point " << i
                                      << " (time " << times[i] << ")");
            std::int64_t serial = items[i].date;
            QL_REQUIRE(serial >= Date::minDate().serialNumber() &&
                           serial <= Date::maxDate().serialNumber(),
                       "timegrid of " << filename_ << " has an invalid date serial " << serial
                                      << " at point " << i);
            dates[i] = Date(Date::serial_type(serial));
        }
        DatedTimeGrid grid(times.begin(), times.end(), dates);
        // A grid that merged points would no longer line up with the T grid points of the data.
        QL_REQUIRE(grid.size() == T, "timegrid of " << filename_ << " has " << T
                                                    << " points too close to tell apart");
        tImeGrid_ = grid;

        e = find("models");
        QL_REQUIRE(e, "result file " << filename_ << " has no models entry");
        h = npz::readNpyHeader(f, *e);
        checkRecords(*e, h, model_item_fields(), A, sizeof(model_item));
        models_.assign(A, model_item());
        // Skips the read when there are no models, since the vector then has no storage to read
        // into.
        if (A > 0)
            f.readExact(h.dataOffset, models_.data(), models_.size() * sizeof(model_item),
                        "npz_load");

        e = find("data");
        if (e) {
            h = npz::readNpyHeader(f, *e);
            // Only the shape and byte count are checked here; no data values are read during open.
            QL_REQUIRE(!h.structured && h.type == "<f8" && h.shape.size() == 3 && h.shape[0] == S &&
                           h.shape[1] == A && h.shape[2] == T,
                       "entry 'data.npy' holds " << describe(h) << "; expected <f8 shape (" << S
                                                 << ", " << A << ", " << T << ")");
            std::uint64_t need = npz::checkedAdd(
                h.dataOffset - e->contentsOffset,
                npz::checkedMul(npz::checkedMul(npz::checkedMul(S, A, "data"), T, "data"), 8,
                                "data"),
                "data");
            QL_REQUIRE(need == e->contentsLength,
                       "entry 'data.npy' holds " << e->contentsLength << " bytes; shape (" << S
                                                 << ", " << A << ", " << T << ") needs " << need);
            data_start_pos_ = std::int64_t(h.dataOffset);
            fortranOrder_ = h.fortranOrder;
            // Strides are counted in values, not bytes. With S = 2, A = 3 and T = 4, element (1,
            // 0, 2) is at 1·12 + 0·4 + 2 = 14 in C order and at 1 + 0·2 + 2·6 = 13 in Fortran
            // order.
            if (fortranOrder_) {
                strideS_ = 1;
                strideA_ = S;
                strideT_ = S * A;
            } else {
                strideS_ = A * T;
                strideA_ = T;
                strideT_ = 1;
            }
        }

        // Each optional series is read whole with T columns; only average_data affects validity.
        if ((e = find("mm_average_data")))
            mm_aver_data_ = readSeries(f, *e, T);
        if ((e = find("analytic_data")))
            analytic_data_ = readSeries(f, *e, T);
        if ((e = find("average_data"))) {
            aver_data_ = readSeries(f, *e, T);
            is_file_valid_ = data_start_pos_ >= 0;
        }
    }

    // Most data accessors call this first. It fails unless open found both data and average_data.
    void ScenarioResultReader::checkValid() const {
        QL_REQUIRE(is_file_valid_, "result file error. check libarary version");
    }

    void ScenarioResultReader::checkScenario(Size s) const {
        QL_REQUIRE(s < simulNum(),
                   "scenario is not exist - scenCount must be smaller than simul_num");
    }

    // Copies nRuns runs of runLen doubles into out back to back. The runs start runStride values
    // apart, beginning at value index first, and out must hold nRuns·runLen values.
    void ScenarioResultReader::gather(const npz::InputFile& f, std::uint64_t first,
                                      std::uint64_t runLen, std::uint64_t runStride,
                                      std::uint64_t nRuns, Real* out) const {
        // With nothing to copy, the function returns before any read.
        if (nRuns == 0 || runLen == 0)
            return;
        const std::uint64_t base = std::uint64_t(data_start_pos_);
        const char* what = "npz_load";
        // Contiguous case: a single run, or runs that touch end to end, make one read of
        // nRuns·runLen values.
        if (nRuns == 1 || runStride == runLen) {
            f.readExact(base + first * 8, out, std::size_t(nRuns * runLen * 8), what);
            return;
        }
        // Sizes in bytes from here on; the stride threshold is a quarter of gatherBuffer, 65536
        // bytes.
        const std::uint64_t runBytes = runLen * 8, strideBytes = runStride * 8;
        if (strideBytes > gatherBuffer / 4) {
            // Runs far apart: reading the gaps would cost more than a read per run.
            for (std::uint64_t r = 0; r < nRuns; ++r)
                f.readExact(base + (first + r * runStride) * 8, out + r * runLen,
                            std::size_t(runBytes), what);
            return;
        }
        // Runs close together: copying them out of a map touches one cache line per
        // value, where reading the spans between them copies every byte of the file.
        const std::uint64_t span = (nRuns - 1) * strideBytes + runBytes;
        // Mapping is optional and may fail; in either case the code falls through to buffered
        // reads.
        if (mappedReads_) {
            if (auto map = npz::LeasedMap::tryMap(f, base + first * 8, span)) {
                const char* p = map->data();
                for (std::uint64_t r = 0; r < nRuns; ++r)
                    std::memcpy(out + r * runLen, p + r * strideBytes, std::size_t(runBytes));
                return;
            }
        }
        // Otherwise read spans covering many runs, one read per span.
        std::vector<char> buf(std::max<std::size_t>(gatherBuffer, std::size_t(runBytes)));
        // Number of runs per read: with the 262144-byte buffer, 8-byte runs and an 80-byte stride,
        // (262144 - 8) / 80 + 1 = 3277 runs, spanning 262088 bytes.
        const std::uint64_t perSpan = (buf.size() - runBytes) / strideBytes + 1;
        for (std::uint64_t r = 0; r < nRuns; r += perSpan) {
            // The last span may hold fewer runs.
            std::uint64_t n = std::min(perSpan, nRuns - r);
            std::size_t bytes = std::size_t((n - 1) * strideBytes + runBytes);
            f.readExact(base + (first + r * runStride) * 8, buf.data(), bytes, what);
            for (std::uint64_t q = 0; q < n; ++q)
                std::memcpy(out + (r + q) * runLen, buf.data() + q * strideBytes,
                            std::size_t(runBytes));
        }
    }

    // One value per grid point, spaced strideT_ values apart: 1 in C order, S·A in Fortran order.
    std::vector<Real> ScenarioResultReader::pathOf(const npz::InputFile& f, Size s, Size k) const {
        std::vector<Real> v(timegridNum());
        gather(f, element(s, k, 0), 1, strideT_, v.size(), v.data());
        return v;
    }

    std::vector<std::vector<Real>> ScenarioResultReader::multiPath(Size scenCount) const {
        checkScenario(scenCount);
        checkValid();
        npz::InputFile f(filename_);
        const Size A = assetNum(), T = timegridNum();
        std::vector<std::vector<Real>> out(A);
        // In C order one scenario's A·T values are contiguous, so one read covers all columns and
        // is then split into T-value rows, one per column.
        if (!fortranOrder_) {
            std::vector<Real> flat(A * T);
            gather(f, element(scenCount, 0, 0), A * T, A * T, 1, flat.data());
            for (Size k = 0; k < A; ++k)
                out[k].assign(flat.begin() + k * T, flat.begin() + (k + 1) * T);
        } else {
            // In Fortran order each column's path is strided, so each column is read separately.
            for (Size k = 0; k < A; ++k)
                out[k] = pathOf(f, scenCount, k);
        }
        return out;
    }

    std::vector<ext::shared_ptr<Array>> ScenarioResultReader::multiPath_ptr(Size scenCount) const {
        // Copies each path into an Array; the file itself is opened by multiPath.
        std::vector<std::vector<Real>> paths = multiPath(scenCount);
        std::vector<ext::shared_ptr<Array>> out;
        out.reserve(paths.size());
        for (const auto& p : paths)
            out.push_back(ext::make_shared<Array>(p.begin(), p.end()));
        return out;
    }

    // Reads through the caller's stream, which must be the result file itself because it seeks to
    // absolute file offsets; the stream is left at wherever the last read ended.
    std::vector<ext::shared_ptr<Array>>
    ScenarioResultReader::multiPath_ptr(Size scenCount, std::istream& in) const {
        checkScenario(scenCount);
        checkValid();
        const Size A = assetNum(), T = timegridNum();
        std::vector<ext::shared_ptr<Array>> out;
        out.reserve(A);
        for (Size k = 0; k < A; ++k) {
            auto a = ext::make_shared<Array>(T);
            for (Size i = 0; i < T; ++i) {
                // In C order a column's T values are adjacent, so one seek and one read of T·8
                // bytes suffice and the loop breaks. Otherwise each point needs its own seek and
                // 8-byte read.
                if (i == 0 || strideT_ != 1)
                    in.seekg(std::streamoff(std::uint64_t(data_start_pos_) +
                                            element(scenCount, k, i) * 8));
                std::streamsize n = strideT_ == 1 ? std::streamsize(T * 8) : 8;
                in.read(reinterpret_cast<char*>(a->begin() + i), n);
                // A short read throws rather than returning a partly filled path.
                QL_REQUIRE(in.gcount() == n, "result file " << filename_
                                                            << " ended while reading scenario "
                                                            << scenCount);
                if (strideT_ == 1)
                    break;
            }
            out.push_back(a);
        }
        return out;
    }

    std::vector<std::vector<Real>> ScenarioResultReader::assetPath(Size assetCount) const {
        QL_REQUIRE(assetCount < assetNum(),
                   "asset is not exist - assetCount must be smaller than asset_num");
        checkValid();
        npz::InputFile f(filename_);
        const Size S = simulNum(), T = timegridNum();
        std::vector<std::vector<Real>> out(S);
        if (!fortranOrder_) {
            std::vector<Real> flat(S * T);
            // C order: one run of T values per scenario, with scenarios A·T values apart.
            gather(f, element(0, assetCount, 0), T, strideS_, S, flat.data());
            for (Size s = 0; s < S; ++s)
                out[s].assign(flat.begin() + s * T, flat.begin() + (s + 1) * T);
        } else {
            // Fortran order: for each scenario, T values spaced S·A apart.
            for (Size s = 0; s < S; ++s)
                out[s] = pathOf(f, s, assetCount);
        }
        return out;
    }

    std::vector<Real> ScenarioResultReader::multiPathTPos(Size scenCount, Size t_pos) const {
        checkScenario(scenCount);
        QL_REQUIRE(t_pos < timegridNum(),
                   "t_pos is not exist - t_pos must be smaller than timegrid_num");
        checkValid();
        npz::InputFile f(filename_);
        std::vector<Real> out(assetNum());
        // Columns at one scenario and point lie strideA_ apart: T in C order, S in Fortran order.
        gather(f, element(scenCount, 0, t_pos), 1, strideA_, out.size(), out.data());
        return out;
    }

    // Finds the lower grid index j and the weight w for linear interpolation at t. With grid 0,
    // 0.5, 1.0 and t = 0.7, the closest index is 1 and t lies above it, so j = 1 and w = 0.2 / 0.5
    // = 0.4. For t = 0.4 the closest index is also 1 but t lies below it, giving j = 0 and w =
    // 0.8.
    void ScenarioResultReader::bracket(Time t, Size& j, Real& w) const {
        const DatedTimeGrid& g = tImeGrid_;
        Size i = g.closestIndex(t);
        if (t == g[i]) {
            j = i;
            w = 0.0;
            return;
        }
        // i - 1 cannot underflow when callers have required t ≥ 0, because the grid starts at 0
        // and t = 0 matches that point exactly.
        j = t < g[i] ? i - 1 : i;
        if (j + 1 >= g.size()) {
            // Only reachable through a date whose Actual/365 time passes the last
            // grid time: the last point is the closest value we have.
            j = g.size() - 1;
            w = 0.0;
            return;
        }
        w = (t - g[j]) / g.dt(j);
    }

    std::vector<Real> ScenarioResultReader::multiPathTPosInterpolateTime(Size scenCount,
                                                                         Time t) const {
        QL_REQUIRE(t >= 0.0, "t must be positive");
        QL_REQUIRE(t <= maxTime(),
                   "t must be smaller than or equal to scenario maxTime(" << maxTime() << ")");
        checkValid();
        checkScenario(scenCount);
        Size j;
        Real w;
        bracket(t, j, w);
        // On a grid point no interpolation is needed, and point j + 1 may not exist.
        if (w == 0.0)
            return multiPathTPos(scenCount, j);
        // Each column interpolates linearly: values 100 and 110 with w = 0.4 give 104.
        std::vector<Real> a = multiPathTPos(scenCount, j), b = multiPathTPos(scenCount, j + 1);
        for (Size k = 0; k < a.size(); ++k)
            a[k] = (b[k] - a[k]) * w + a[k];
        return a;
    }

    Time ScenarioResultReader::dateToTime(const Date& date) const {
        QL_REQUIRE(date >= refDate(), "date must be greater than or equal to refDate");
        QL_REQUIRE(date <= maxDate(),
                   "date must be smaller than or equal to scenario maxDate(" << maxDate() << ")");
        checkValid();
        // Actual/365 time from refDate, capped at maxTime so a date up to maxDate cannot yield a
        // time past the grid.
        return std::min(Actual365Fixed().yearFraction(refDate(), date), maxTime());
    }

    std::vector<Real> ScenarioResultReader::multiPathTPosInterpolateDate(Size scenCount,
                                                                         const Date& date) const {
        return multiPathTPosInterpolateTime(scenCount, dateToTime(date));
    }

    std::vector<std::vector<Real>> ScenarioResultReader::multiPathAllTPos(Size t_pos) const {
        QL_REQUIRE(t_pos < timegridNum(),
                   "t_pos is not exist - t_pos must be smaller than timegrid_num");
        checkValid();
        npz::InputFile f(filename_);
        const Size S = simulNum(), A = assetNum();
        std::vector<std::vector<Real>> out(A, std::vector<Real>(S));
        if (!fortranOrder_) {
            // Every (scenario, column) value at one grid point lies T values apart.
            std::vector<Real> flat(S * A);
            gather(f, element(0, 0, t_pos), 1, strideA_, S * A, flat.data());
            // flat is in scenario-major order, index s·A + k, and is transposed here into one row
            // per column.
            for (Size s = 0; s < S; ++s)
                for (Size k = 0; k < A; ++k)
                    out[k][s] = flat[s * A + k];
        } else {
            // Fortran order: column k's S values at one point are contiguous, so each column takes
            // one read.
            for (Size k = 0; k < A; ++k)
                gather(f, element(0, k, t_pos), S, S, 1, out[k].data());
        }
        return out;
    }

    std::vector<std::vector<Real>>
    ScenarioResultReader::multiPathAllTPosInterpolateTime(Time t) const {
        QL_REQUIRE(t >= 0.0, "t must be positive");
        QL_REQUIRE(t <= maxTime(),
                   "t must be smaller than or equal to scenario maxTime(" << maxTime() << ")");
        checkValid();
        Size j;
        Real w;
        bracket(t, j, w);
        // An exact grid point reuses the plain slice.
        if (w == 0.0)
            return multiPathAllTPos(j);
        const Size S = simulNum(), A = assetNum();
        std::vector<std::vector<Real>> out(A, std::vector<Real>(S));
        npz::InputFile f(filename_);
        if (!fortranOrder_) {
            // Both bracketing points of a path are adjacent: one pass reads them.
            std::vector<Real> flat(2 * S * A);
            gather(f, element(0, 0, j), 2, strideA_, S * A, flat.data());
            for (Size s = 0; s < S; ++s)
                for (Size k = 0; k < A; ++k) {
                    // Each pair holds point j and then point j + 1 of one (scenario, column), with
                    // pairs in scenario-major order.
                    Real a = flat[2 * (s * A + k)], b = flat[2 * (s * A + k) + 1];
                    out[k][s] = (b - a) * w + a;
                }
        } else {
            std::vector<Real> b(S);
            for (Size k = 0; k < A; ++k) {
                // Fortran order: two contiguous reads per column, point j into out and point j + 1
                // into b, which are then blended in place.
                gather(f, element(0, k, j), S, S, 1, out[k].data());
                gather(f, element(0, k, j + 1), S, S, 1, b.data());
                for (Size s = 0; s < S; ++s)
                    out[k][s] = (b[s] - out[k][s]) * w + out[k][s];
            }
        }
        return out;
    }

    std::vector<std::vector<Real>>
    ScenarioResultReader::multiPathAllTPosInterpolateDate(const Date& date) const {
        return multiPathAllTPosInterpolateTime(dateToTime(date));
    }

    // Produces one comma-separated line per model record: number, name, model type, output type
    // and source.
    std::vector<std::string> ScenarioResultReader::genInfo() const {
        checkValid();
        std::vector<std::string> out;
        for (const model_item& m : models_) {
            std::ostringstream s;
            s << m.no << "," << fieldText(m.name) << "," << fieldText(m.model_type) << ","
              << fieldText(m.output_type) << "," << fieldText(m.source);
            out.push_back(s.str());
        }
        return out;
    }

    // Names come in model-record order, so a name's position is the index that getAssetCount
    // returns and the data accessors take.
    std::vector<std::string> ScenarioResultReader::assetNames() const {
        std::vector<std::string> out;
        for (const model_item& m : models_)
            out.push_back(fieldText(m.name));
        return out;
    }

    // emplace keeps the first index when a name repeats.
    std::map<std::string, Size> ScenarioResultReader::location_map() const {
        std::map<std::string, Size> out;
        std::vector<std::string> names = assetNames();
        for (Size k = 0; k < names.size(); ++k)
            out.emplace(names[k], k);
        return out;
    }

    // Returns the first matching record's index, or -1 when no name matches.
    long ScenarioResultReader::getAssetCount(const std::string& name) const {
        for (Size k = 0; k < models_.size(); ++k)
            if (fieldText(models_[k].name) == name)
                return long(k);
        return -1;
    }

    // Returns the source of the first record with that name, or an empty string when none matches.
    std::string ScenarioResultReader::getSourceName(const std::string& name) const {
        for (const model_item& m : models_)
            if (fieldText(m.name) == name)
                return fieldText(m.source);
        return std::string();
    }

    // Header text fields, cut at the first NUL or at the field's full width.
    std::string ScenarioResultReader::randomType() const {
        return fieldText(gen_info_.random_type);
    }
    std::string ScenarioResultReader::randomSubtype() const {
        return fieldText(gen_info_.random_subtype);
    }
    std::string ScenarioResultReader::hashCode() const { return fieldText(gen_info_.hashcode); }
    std::string ScenarioResultReader::version() const { return fieldText(gen_info_.version); }

} // namespace QuantLib
