/*
 * Serves paths out of a scenario result file that stays open for the reader's lifetime. open reads
 * and checks the small records once. After that, each query derives value positions from three
 * strides and pulls only the values it needs from the data entry through gather. The data array is
 * indexed by (scenario, column, grid point), and each query chooses the read pattern that is
 * contiguous for the file's C or Fortran order. The public path queries call checkValid first, so
 * a file from an incomplete run refuses them.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <istream>
#include <ql/errors.hpp>
#include <ql/math/comparison.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <qle/resultfile/resultfilerecords.hpp>
#include <qle/resultfile/scenarioresultreader.hpp>
#include <qle/utilities/crc32.hpp>
#include <qle/utilities/interruption.hpp>
#include <qle/utilities/leasedmap.hpp>
#include <sstream>

namespace QuantLib {

    namespace {

        template <std::size_t N> std::string fieldText(const char (&field)[N]) {
            return std::string(field, std::find(field, field + N, '\0'));
        }

        // This is 256 KiB: the size of one span read by gather, and a quarter of it is the stride
        // beyond which gather reads each run separately.
        const std::size_t gatherBuffer = std::size_t(1) << 18;
    } // namespace

    // data_start_pos_ stays -1 unless the file has a data entry.
    ScenarioResultReader::ScenarioResultReader(const std::string& fileName)
        : filename_(fileName), data_start_pos_(-1) {
        std::memset(&gen_info_, 0, sizeof(gen_info_));
        open();
    }

    void ScenarioResultReader::open() {
        // The flag is cleared first, so the reader stays invalid if anything below throws.
        is_file_valid_ = false;
        auto f = ext::make_shared<const npz::InputFile>(filename_);
        // The directory is read and every small record is checked before any member is assigned,
        // so a throw here leaves the other members as they were.
        std::vector<npz::Entry> entries = npz::readDirectory(*f);
        ResultFileRecords r = readResultFileRecords(*f, entries);
        gen_info_ = r.info;
        pathConstruction_ = r.pathConstruction;
        models_ = std::move(r.models);
        tImeGrid_ = r.grid;
        aver_data_ = std::move(r.average);
        mm_aver_data_ = std::move(r.mmAverage);
        analytic_data_ = std::move(r.analytic);
        if (r.hasData) {
            const std::uint64_t S = simulNum(), A = assetNum();
            data_start_pos_ = std::int64_t(r.dataOffset);
            data_ = r.data;
            dataHeaderCrc_ = r.dataHeaderCrc;
            fortranOrder_ = r.fortranOrder;
            // Strides are the distances in values between neighbouring scenarios, columns and grid
            // points. With S 2, A 3 and T 4, Fortran order gives 1, 2 and 6, and C order gives 12,
            // 4 and 1.
            if (fortranOrder_) {
                strideS_ = 1;
                strideA_ = S;
                strideT_ = S * A;
            } else {
                strideS_ = A * timegridNum();
                strideA_ = timegridNum();
                strideT_ = 1;
            }
        }
        // Only a file whose run wrote its average series, and which also has paths, accepts the
        // path queries.
        is_file_valid_ = r.complete;
        entries_ = std::move(entries);
        file_ = f;
    }

    void ScenarioResultReader::verify() const {
        // Unlike open, this also checks the data entry's CRC-32, which means reading every path
        // value.
        for (const npz::Entry& e : entries_)
            npz::verifyEntry(*file_, e);
    }

    void ScenarioResultReader::checkValid() const {
        QL_REQUIRE(is_file_valid_, "result file error. check libarary version");
    }

    void ScenarioResultReader::checkScenario(Size s) const {
        QL_REQUIRE(s < simulNum(),
                   "scenario is not exist - scenCount must be smaller than simul_num");
    }

    // Copies nRuns runs of runLen consecutive doubles into out back to back. The runs start
    // runStride values apart, the first at value index first, and the read pattern is chosen from
    // their length and spacing.
    void ScenarioResultReader::gather(std::uint64_t first, std::uint64_t runLen,
                                      std::uint64_t runStride, std::uint64_t nRuns,
                                      Real* out) const {
        if (nRuns == 0 || runLen == 0)
            return;
        const npz::InputFile& f = *file_;
        const std::uint64_t base = std::uint64_t(data_start_pos_);
        const char* what = "npz_load";
        // A single run, or runs that touch one another, form one contiguous range and take a
        // single read.
        if (nRuns == 1 || runStride == runLen) {
            const std::uint64_t bytes = nRuns * runLen * 8;
            // When this range is the whole value area, from value 0 to the end of the entry, the
            // CRC-32 is continued from dataHeaderCrc_ over it and checked.
            f.readExact(base + first * 8, out, std::size_t(bytes), what);
            // Holding every value, the check costs one pass over memory already in cache.
            if (first == 0 && bytes == data_.contentsLength - (base - data_.contentsOffset))
                npz::checkCrc(f, data_, npz::crc32_update(dataHeaderCrc_, out, bytes));
            return;
        }
        const std::uint64_t runBytes = runLen * 8, strideBytes = runStride * 8;
        // Once run starts are more than 64 KiB apart, a quarter of the buffer, each run gets its
        // own read.
        if (strideBytes > gatherBuffer / 4) {
            // Runs far apart: reading the gaps would cost more than a read per run.
            for (std::uint64_t r = 0; r < nRuns; ++r) {
                checkInterruption();
                f.readExact(base + (first + r * runStride) * 8, out + r * runLen,
                            std::size_t(runBytes), what);
            }
            return;
        }
        // Runs close together: copying them out of a map touches one cache line per
        // value, where reading the spans between them copies every byte of the file.
        const std::uint64_t span = (nRuns - 1) * strideBytes + runBytes;
        if (mappedReads_) {
            // tryMap may give nothing, in which case the buffered span reads below are used
            // instead.
            if (auto map = npz::LeasedMap::tryMap(f, base + first * 8, span)) {
                const char* p = map->data();
                for (std::uint64_t r = 0; r < nRuns; ++r) {
                    // a whole-file read can stop every few thousand runs
                    if ((r & 4095) == 0)
                        checkInterruption();
                    std::memcpy(out + r * runLen, p + r * strideBytes, std::size_t(runBytes));
                }
                return;
            }
        }
        // Otherwise read spans covering many runs, one read per span.
        std::vector<char> buf(std::max<std::size_t>(gatherBuffer, std::size_t(runBytes)));
        // This counts how many run starts fit while leaving room for a whole run after the last
        // one. With the 262,144-byte buffer, 8-byte runs and a 32-byte stride it gives 262,136 /
        // 32 + 1 = 8,192 runs per read.
        const std::uint64_t perSpan = (buf.size() - runBytes) / strideBytes + 1;
        for (std::uint64_t r = 0; r < nRuns; r += perSpan) {
            checkInterruption();
            std::uint64_t n = std::min(perSpan, nRuns - r);
            // The last span may hold fewer runs and is read shorter.
            std::size_t bytes = std::size_t((n - 1) * strideBytes + runBytes);
            f.readExact(base + (first + r * runStride) * 8, buf.data(), bytes, what);
            for (std::uint64_t q = 0; q < n; ++q)
                std::memcpy(out + (r + q) * runLen, buf.data() + q * strideBytes,
                            std::size_t(runBytes));
        }
    }

    std::vector<Real> ScenarioResultReader::pathOf(Size s, Size k) const {
        std::vector<Real> v(timegridNum());
        // Reads one value per grid point, strideT_ apart: adjacent in C order and S*A apart in
        // Fortran order.
        gather(element(s, k, 0), 1, strideT_, v.size(), v.data());
        return v;
    }

    std::vector<std::vector<Real>> ScenarioResultReader::multiPath(Size scenCount) const {
        checkScenario(scenCount);
        checkValid();
        const Size A = assetNum(), T = timegridNum();
        std::vector<std::vector<Real>> out(A);
        // In C order one scenario's A*T values are contiguous, so a single read serves every
        // column. When that read covers the whole array, gather also checks its CRC-32.
        if (!fortranOrder_) {
            std::vector<Real> flat(A * T);
            gather(element(scenCount, 0, 0), A * T, A * T, 1, flat.data());
            for (Size k = 0; k < A; ++k)
                out[k].assign(flat.begin() + k * T, flat.begin() + (k + 1) * T);
        } else {
            // In Fortran order each column's path is its own strided read.
            for (Size k = 0; k < A; ++k)
                out[k] = pathOf(scenCount, k);
        }
        return out;
    }

    std::vector<ext::shared_ptr<Array>> ScenarioResultReader::multiPath_ptr(Size scenCount) const {
        std::vector<std::vector<Real>> paths = multiPath(scenCount);
        std::vector<ext::shared_ptr<Array>> out;
        out.reserve(paths.size());
        for (const auto& p : paths)
            out.push_back(ext::make_shared<Array>(p.begin(), p.end()));
        return out;
    }

    std::vector<ext::shared_ptr<Array>> ScenarioResultReader::multiPath_ptr(Size scenCount,
                                                                            std::istream&) const {
        // A stream opened by name may be another file by now; the descriptor cannot be.
        return multiPath_ptr(scenCount);
    }

    std::vector<std::vector<Real>> ScenarioResultReader::assetPath(Size assetCount) const {
        QL_REQUIRE(assetCount < assetNum(),
                   "asset is not exist - assetCount must be smaller than asset_num");
        checkValid();
        const Size S = simulNum(), T = timegridNum();
        std::vector<std::vector<Real>> out(S);
        if (!fortranOrder_) {
            std::vector<Real> flat(S * T);
            // Reads S runs of T values, one per scenario, strideS_ apart.
            gather(element(0, assetCount, 0), T, strideS_, S, flat.data());
            for (Size s = 0; s < S; ++s)
                out[s].assign(flat.begin() + s * T, flat.begin() + (s + 1) * T);
        } else {
            for (Size s = 0; s < S; ++s)
                out[s] = pathOf(s, assetCount);
        }
        return out;
    }

    std::vector<Real> ScenarioResultReader::multiPathTPos(Size scenCount, Size t_pos) const {
        checkScenario(scenCount);
        QL_REQUIRE(t_pos < timegridNum(),
                   "t_pos is not exist - t_pos must be smaller than timegrid_num");
        checkValid();
        std::vector<Real> out(assetNum());
        // Reads A values strideA_ apart: T apart in C order and S apart in Fortran order.
        gather(element(scenCount, 0, t_pos), 1, strideA_, out.size(), out.data());
        return out;
    }

    // Callers first require 0 <= t <= maxTime, and the grid starts at 0. j is the grid point at or
    // before t, and w is the fraction of the step to j+1. On grid 0, 0.5, 1.0, t 0.7 gives j 1 and
    // w 0.2/0.5 = 0.4, while t 0.3 gives j 0 and w 0.6.
    void ScenarioResultReader::bracket(Time t, Size& j, Real& w) const {
        const DatedTimeGrid& g = tImeGrid_;
        Size i = g.closestIndex(t);
        if (t == g[i]) {
            j = i;
            w = 0.0;
            return;
        }
        // i is 0 only when t is closest to the first point; an exact hit returned above and t is
        // never below 0, so the i - 1 branch is never taken at 0.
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
        // A zero weight means t falls on a grid point, so only one point is read.
        if (w == 0.0)
            return multiPathTPos(scenCount, j);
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
        // Times here are Actual/365 (Fixed) from refDate, while the grid uses Actual/Actual (ISDA)
        // year fractions. A date up to maxDate can therefore land past maxTime, and the min keeps
        // it in range.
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
        const Size S = simulNum(), A = assetNum();
        std::vector<std::vector<Real>> out(A, std::vector<Real>(S));
        if (!fortranOrder_) {
            // Every (scenario, column) value at one grid point lies T values apart.
            std::vector<Real> flat(S * A);
            // In C order strideS_ equals A times strideA_, so the values at one grid point form
            // S*A single-value runs. They arrive in scenario-major order, which is why value (s,
            // k) is flat[s*A + k].
            gather(element(0, 0, t_pos), 1, strideA_, S * A, flat.data());
            for (Size s = 0; s < S; ++s)
                for (Size k = 0; k < A; ++k)
                    out[k][s] = flat[s * A + k];
        } else {
            for (Size k = 0; k < A; ++k)
                gather(element(0, k, t_pos), S, S, 1, out[k].data());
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
        if (w == 0.0)
            return multiPathAllTPos(j);
        const Size S = simulNum(), A = assetNum();
        std::vector<std::vector<Real>> out(A, std::vector<Real>(S));
        if (!fortranOrder_) {
            // Both bracketing points of a path are adjacent: one pass reads them.
            std::vector<Real> flat(2 * S * A);
            // Runs of two adjacent values, points j and j+1, strideA_ apart, land in flat as
            // consecutive pairs.
            gather(element(0, 0, j), 2, strideA_, S * A, flat.data());
            for (Size s = 0; s < S; ++s)
                for (Size k = 0; k < A; ++k) {
                    Real a = flat[2 * (s * A + k)], b = flat[2 * (s * A + k) + 1];
                    out[k][s] = (b - a) * w + a;
                }
        } else {
            std::vector<Real> b(S);
            for (Size k = 0; k < A; ++k) {
                // Each column takes two contiguous reads of S values, and the first is
                // interpolated in place.
                gather(element(0, k, j), S, S, 1, out[k].data());
                gather(element(0, k, j + 1), S, S, 1, b.data());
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

    std::vector<std::string> ScenarioResultReader::genInfo() const {
        checkValid();
        std::vector<std::string> out;
        // Produces one "no,name,model_type,output_type,source" line per column, in column order.
        for (const model_item& m : models_) {
            std::ostringstream s;
            s << m.no << "," << fieldText(m.name) << "," << fieldText(m.model_type) << ","
              << fieldText(m.output_type) << "," << fieldText(m.source);
            out.push_back(s.str());
        }
        return out;
    }

    std::vector<std::string> ScenarioResultReader::assetNames() const {
        std::vector<std::string> out;
        for (const model_item& m : models_)
            out.push_back(fieldText(m.name));
        return out;
    }

    std::map<std::string, Size> ScenarioResultReader::location_map() const {
        std::map<std::string, Size> out;
        std::vector<std::string> names = assetNames();
        for (Size k = 0; k < names.size(); ++k)
            out.emplace(names[k], k);
        return out;
    }

    long ScenarioResultReader::getAssetCount(const std::string& name) const {
        for (Size k = 0; k < models_.size(); ++k)
            if (fieldText(models_[k].name) == name)
                return long(k);
        // Returns -1 when no column has that name; when a name repeats, the first column wins.
        return -1;
    }

    std::string ScenarioResultReader::modelType(Size column) const {
        QL_REQUIRE(column < models_.size(),
                   "column " << column << " out of range (" << models_.size() << " columns)");
        return fieldText(models_[column].model_type);
    }

    std::string ScenarioResultReader::outputType(Size column) const {
        QL_REQUIRE(column < models_.size(),
                   "column " << column << " out of range (" << models_.size() << " columns)");
        return fieldText(models_[column].output_type);
    }

    std::string ScenarioResultReader::getSourceName(const std::string& name) const {
        for (const model_item& m : models_)
            if (fieldText(m.name) == name)
                return fieldText(m.source);
        // An empty string means no column has that name.
        return std::string();
    }

    std::string ScenarioResultReader::randomType() const {
        return fieldText(gen_info_.random_type);
    }
    std::string ScenarioResultReader::randomSubtype() const {
        return fieldText(gen_info_.random_subtype);
    }
    std::string ScenarioResultReader::hashCode() const { return fieldText(gen_info_.hashcode); }
    std::string ScenarioResultReader::version() const { return fieldText(gen_info_.version); }

} // namespace QuantLib
