/*
 * Reads and cross-checks the small entries of an npz scenario result file before any path value is
 * touched. readResultFileRecords verifies the CRC-32 of every entry except data and reads gen_info
 * first. Its counts are then used to check the timegrid, models, summary series, correlation and
 * input_json entries against exact dtypes, shapes and byte sizes. The helpers in the anonymous
 * namespace do these checks one entry at a time and throw with the entry's name and a description
 * of its header. The values of the data entry are not read: only its header is checked, and its
 * offset, order and header CRC are recorded for a later reader.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ql/errors.hpp>
#include <ql/time/daycounters/actualactual.hpp>
#include <qle/resultfile/resultfilerecords.hpp>
#include <qle/utilities/npyreader.hpp>
#include <qle/utilities/zipformat.hpp>
#include <sstream>

namespace QuantLib {

    namespace {

        // Grid times are Actual/Actual (ISDA) year fractions of the grid dates; grids built
        // from times carry the date each time falls on, up to a day or two of rounding.
        const Time dateTolerance = 4.0 / 365.0;

        // Rebuilds a column's dtype text from its type code and byte size with a '<' prefix,
        // passed through npz::normaliseType so that it can be compared with the header's field
        // types.
        std::string typeOf(const col_type& c) {
            std::ostringstream s;
            s << c.type << c.size;
            return npz::normaliseType("<" + s.str());
        }

        // Used only in error messages: a structured header prints as [name:type, ...] and a plain
        // one as its type, followed by the shape, as in <f8 shape (2, 5).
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

        void checkSize(const npz::Entry& e, const npz::NpyHeader& h, std::uint64_t values,
                       std::uint64_t valueSize) {
            const std::string what = "entry " + e.name;
            // The entry must hold exactly its NPY header plus values times valueSize bytes: a
            // 128-byte header with 12 doubles needs 128 + 96 = 224.
            std::uint64_t need = npz::checkedAdd(h.dataOffset - e.contentsOffset,
                                                 npz::checkedMul(values, valueSize, what), what);
            QL_REQUIRE(need == e.contentsLength, "entry '" << e.name << ".npy' holds "
                                                           << e.contentsLength << " bytes; "
                                                           << describe(h) << " needs " << need);
        }

        // The stored dtype must be exactly the record layout we read into.
        void checkRecords(const npz::Entry& e, const npz::NpyHeader& h,
                          const std::vector<col_type>& fields, std::uint64_t count,
                          std::size_t recordSize) {
            // A layout matches only if the header is structured, has the same field count and has
            // a one-dimensional shape of exactly count records.
            bool same = h.structured && h.fields.size() == fields.size() && h.shape.size() == 1 &&
                        h.shape[0] == count;
            // Fields are compared in order by name and normalised type, and the loop stops at the
            // first mismatch.
            for (std::size_t i = 0; same && i < fields.size(); ++i)
                same =
                    h.fields[i].first == fields[i].name && h.fields[i].second == typeOf(fields[i]);
            QL_REQUIRE(same, "entry '" << e.name << ".npy' holds " << describe(h) << "; expected "
                                       << count << " records of the " << e.name << " layout");
            // The size check runs after the dtype check, so the byte count also confirms that
            // count records of the struct being read into fill the entry.
            checkSize(e, h, count, recordSize);
        }

        // A 2-d array of doubles; `rows` or `cols` of 0 accept any count.
        npz::NpyHeader checkMatrix(const npz::InputFile& f, const npz::Entry& e, std::uint64_t rows,
                                   std::uint64_t cols, const std::string& rowsMeaning) {
            npz::NpyHeader h = npz::readNpyHeader(f, e);
            const bool ok = !h.structured && h.type == "<f8" && h.shape.size() == 2 &&
                            (rows == 0 || h.shape[0] == rows) && (cols == 0 || h.shape[1] == cols);
            QL_REQUIRE(ok, "entry '" << e.name << ".npy' holds " << describe(h) << "; expected <f8 "
                                     << (rows ? std::to_string(rows) + " rows" : "rows")
                                     << (rowsMeaning.empty() ? "" : " (" + rowsMeaning + ")")
                                     << " of " << (cols ? std::to_string(cols) : "as many")
                                     << " values");
            checkSize(e, h, npz::checkedMul(h.shape[0], h.shape[1], "entry " + e.name), 8);
            return h;
        }

        std::vector<std::vector<Real>> readSeries(const npz::InputFile& f, const npz::Entry& e,
                                                  std::uint64_t rows, std::uint64_t T,
                                                  const std::string& rowsMeaning) {
            // checkMatrix confirms the shape is exactly rows by T and that the byte size matches,
            // before the vectors below are allocated from those counts.
            npz::NpyHeader h = checkMatrix(f, e, rows, T, rowsMeaning);
            std::vector<Real> flat(rows * T);
            f.readExact(h.dataOffset, flat.data(), flat.size() * sizeof(Real), "npz_load");
            std::vector<std::vector<Real>> out(rows, std::vector<Real>(T));
            for (std::uint64_t r = 0; r < rows; ++r)
                for (std::uint64_t i = 0; i < T; ++i)
                    out[r][i] = h.fortranOrder ? flat[i * rows + r] : flat[r * T + i];
            return out;
        }

        // Gives eight digits, the year followed by the zero-padded month and day, for comparison
        // with the text fields date_str and ref_date.
        std::string yyyymmdd(const Date& d) {
            char s[16];
            std::snprintf(s, sizeof(s), "%04d%02d%02d", int(d.year()), int(d.month()),
                          int(d.dayOfMonth()));
            return s;
        }

        template <std::size_t N> std::string fieldText(const char (&field)[N]) {
            // The text runs up to the first NUL, or over all N characters when the field has no
            // NUL.
            return std::string(field, std::find(field, field + N, '\0'));
        }

        DatedTimeGrid readGrid(const npz::InputFile& f, const npz::Entry& e, const gen_info& g) {
            const std::string& fn = f.fileName();
            // T comes from gen_info, which has already been required to be at least 1 before this
            // is called.
            const std::uint64_t T = std::uint64_t(g.timegrid_num);
            npz::NpyHeader h = npz::readNpyHeader(f, e);
            // Requiring exactly T records and their byte size ties the allocation below to bytes
            // that the entry really holds.
            checkRecords(e, h, timegrid_item_fields(), T, sizeof(timegrid_item));
            std::vector<timegrid_item> items(T);
            f.readExact(h.dataOffset, items.data(), items.size() * sizeof(timegrid_item),
                        "npz_load");
            std::vector<Time> times(T);
            std::vector<Date> dates(T);
            const ActualActual dc(ActualActual::ISDA);
            for (std::uint64_t i = 0; i < T; ++i) {
                const timegrid_item& it = items[i];
                times[i] = it.time;
                // The grid constructor sorts and thins its input: anything but a strictly
                // increasing list from 0 would silently separate times from dates.
                QL_REQUIRE(std::isfinite(times[i]) &&
                               (i == 0 ? times[i] == 0.0 : times[i] > times[i - 1]),
                           "timegrid of " << fn << " is not increasing from 0 at point " << i
                                          << " (time " << times[i] << ")");
                // The serial range is checked before a Date is built from it, so a bad serial is
                // reported together with the file name and the point.
                QL_REQUIRE(it.date >= Date::minDate().serialNumber() &&
                               it.date <= Date::maxDate().serialNumber(),
                           "timegrid of " << fn << " has an invalid date serial " << it.date
                                          << " at point " << i);
                dates[i] = Date(Date::serial_type(it.date));
                QL_REQUIRE(i == 0 || dates[i] > dates[i - 1],
                           "timegrid of " << fn << " has dates that do not increase: " << dates[i]
                                          << " at point " << i << " follows " << dates[i - 1]);
                // Each date is checked against its time through its Actual/Actual (ISDA) year
                // fraction from the first date. With the 4/365 tolerance, a time of 1.0 accepts
                // any date whose fraction lies between about 0.989 and 1.011.
                const Time onDates = dc.yearFraction(dates[0], dates[i]);
                QL_REQUIRE(std::fabs(onDates - times[i]) <= dateTolerance,
                           "timegrid of " << fn << " contradicts itself at point " << i << ": date "
                                          << dates[i] << " is at time " << onDates
                                          << " (Actual/Actual ISDA from " << dates[0]
                                          << ") but the grid gives time " << times[i]);
                QL_REQUIRE(fieldText(it.date_str) == yyyymmdd(dates[i]),
                           "timegrid of " << fn << " contradicts itself at point " << i
                                          << ": date_str '" << fieldText(it.date_str)
                                          << "' but date " << dates[i]);
                // The stored dt must equal the gap to the previous time within 1e-12, scaled by
                // the time once that passes 1. At time 30 the allowance is 3e-11, and the first
                // point's dt must be 0.
                const Time dt = i == 0 ? 0.0 : times[i] - times[i - 1];
                QL_REQUIRE(std::fabs(it.dt - dt) <= 1e-12 * std::max(1.0, times[i]),
                           "timegrid of " << fn << " contradicts itself at point " << i << ": dt "
                                          << it.dt << " but the times differ by " << dt);
            }
            // The run's reference date must be the first grid date, the date from which the times
            // are measured.
            QL_REQUIRE(fieldText(g.ref_date) == yyyymmdd(dates[0]),
                       "gen_info of " << fn << " gives ref_date '" << fieldText(g.ref_date)
                                      << "' but the grid starts on " << dates[0]);
            DatedTimeGrid grid(times.begin(), times.end(), dates);
            // A grid with fewer than T points means the constructor merged some times, and the
            // path values would then no longer line up with grid points.
            QL_REQUIRE(grid.size() == T,
                       "timegrid of " << fn << " has " << T << " points too close to tell apart");
            return grid;
        }

        void checkJson(const npz::InputFile& f, const npz::Entry& e) {
            npz::NpyHeader h = npz::readNpyHeader(f, e);
            // The header length is whatever comes before the data in the entry. The single text
            // field must be exactly as wide as everything after it, for example S872 for a
            // 1000-byte entry with a 128-byte header.
            const std::uint64_t header = h.dataOffset - e.contentsOffset;
            const bool ok = h.structured && h.fields.size() == 1 &&
                            h.fields[0].first == "contents" && h.shape.size() == 1 &&
                            h.shape[0] == 1 &&
                            h.fields[0].second == "S" + std::to_string(e.contentsLength - header);
            QL_REQUIRE(ok, "entry '" << e.name << ".npy' holds " << describe(h)
                                     << "; expected one text of " << e.contentsLength - header
                                     << " bytes");
        }
    } // namespace

    ResultFileRecords readResultFileRecords(const npz::InputFile& f,
                                            const std::vector<npz::Entry>& entries) {
        const std::string& fn = f.fileName();
        // Everything but the paths is small and read whole here: its CRC-32 is checked first,
        // so nothing below ever reads a damaged record.
        for (const npz::Entry& e : entries)
            if (e.name != "data")
                npz::verifyEntry(f, e);
        auto find = [&entries](const std::string& name) -> const npz::Entry* {
            // Walking the list from its end returns the later of two entries with the same name,
            // and nullptr means the name is absent.
            for (auto it = entries.rbegin(); it != entries.rend(); ++it)
                if (it->name == name)
                    return &*it;
            return nullptr;
        };

        ResultFileRecords r;
        std::memset(&r.info, 0, sizeof(r.info));
        const npz::Entry* e = find("gen_info");
        QL_REQUIRE(e, "result file " << fn
                                     << " has no gen_info entry; it is not a scenario result file");
        npz::NpyHeader h = npz::readNpyHeader(f, *e);
        // A gen_info entry of any other size fails here with a version hint, before the dtype
        // comparison would name the fields.
        QL_REQUIRE(h.dataOffset - e->contentsOffset + sizeof(gen_info) == e->contentsLength,
                   "gen_info is not valid. check version");
        checkRecords(*e, h, gen_info_fields(), 1, sizeof(gen_info));
        f.readExact(h.dataOffset, &r.info, sizeof(r.info), "npz_load");
        const gen_info& g = r.info;
        // With model_num 3 and calc_num 2, asset_num must be 5. The sum is formed in std::int64_t,
        // and timegrid_num alone must be at least 1.
        QL_REQUIRE(g.asset_num >= 0 && g.model_num >= 0 && g.calc_num >= 0 && g.timegrid_num >= 1 &&
                       g.simul_num >= 0 &&
                       std::int64_t(g.asset_num) == std::int64_t(g.model_num) + g.calc_num,
                   "gen_info of " << fn << " is inconsistent: asset_num " << g.asset_num
                                  << ", model_num " << g.model_num << ", calc_num " << g.calc_num
                                  << ", timegrid_num " << g.timegrid_num << ", simul_num "
                                  << g.simul_num);
        // Without columns no entry holds a value per simulation: simul_num would be backed
        // by nothing in the file. A run always has at least one model.
        QL_REQUIRE(g.model_num >= 1, "gen_info of " << fn << " declares no model column "
                                                    << "(model_num 0, simul_num " << g.simul_num
                                                    << "); a run has at least one model");
        QL_REQUIRE(g.model_moment_match == 0 || g.model_moment_match == 1,
                   "gen_info of " << fn << " has model_moment_match " << g.model_moment_match
                                  << "; expected 0 or 1");
        // The counts become unsigned 64-bit values only after they are known to be non-negative,
        // so none of them can wrap to a huge number.
        const std::uint64_t S = g.simul_num, A = g.asset_num, M = g.model_num, T = g.timegrid_num;

        e = find("timegrid");
        QL_REQUIRE(e, "result file " << fn << " has no timegrid entry");
        // readGrid also checks gen_info's ref_date against the first grid date.
        r.grid = readGrid(f, *e, g);

        e = find("models");
        QL_REQUIRE(e, "result file " << fn << " has no models entry");
        h = npz::readNpyHeader(f, *e);
        // There is one models record per column, asset_num of them, rather than one per model.
        checkRecords(*e, h, model_item_fields(), A, sizeof(model_item));
        r.models.assign(A, model_item());
        f.readExact(h.dataOffset, r.models.data(), r.models.size() * sizeof(model_item),
                    "npz_load");
        // The records must number the columns 0, 1, 2 and so on in file order, so a column's index
        // is its record's position.
        for (std::uint64_t k = 0; k < A; ++k)
            QL_REQUIRE(r.models[k].no == std::int32_t(k),
                       "models of " << fn << " number column " << k << " as " << r.models[k].no);

        // Only the header of the paths entry is read here; its values stay in the file and are
        // neither read nor CRC-checked.
        if ((e = find("data"))) {
            h = npz::readNpyHeader(f, *e);
            QL_REQUIRE(!h.structured && h.type == "<f8" && h.shape.size() == 3 && h.shape[0] == S &&
                           h.shape[1] == A && h.shape[2] == T,
                       "entry 'data.npy' holds " << describe(h) << "; expected <f8 shape (" << S
                                                 << ", " << A << ", " << T << ")");
            // With S 1000, A 5 and T 121, the values need 1000 * 5 * 121 * 8 = 4,840,000 bytes
            // after the header, and each product is checked.
            checkSize(*e, h, npz::checkedMul(npz::checkedMul(S, A, "data"), T, "data"), 8);
            r.hasData = true;
            r.data = *e;
            r.dataOffset = h.dataOffset;
            r.fortranOrder = h.fortranOrder;
            // Only the header bytes go into this CRC. A reader that later reads every value can
            // continue it over them and compare the result with the entry's stored CRC-32 without
            // rereading the header.
            r.dataHeaderCrc =
                npz::crcOfRange(f, e->contentsOffset, h.dataOffset - e->contentsOffset);
        }

        // In a moment-matched run the average series has one row per model instead of one per
        // column, and mm_average_data must be present.
        const bool matched = g.model_moment_match == 1;
        if ((e = find("mm_average_data")))
            r.mmAverage = readSeries(f, *e, A, T, "one per column");
        if ((e = find("analytic_data")))
            r.analytic = readSeries(f, *e, M, T, "one per model");
        if ((e = find("average_data"))) {
            r.average =
                readSeries(f, *e, matched ? M : A, T,
                           matched ? "one per model: a moment-matched run" : "one per column");
            QL_REQUIRE(!matched || find("mm_average_data"),
                       "result file " << fn
                                      << " is from a moment-matched run but has no "
                                         "mm_average_data entry");
            // The file counts as complete only when both the data entry and average_data are
            // present; without average_data, complete stays false even if the paths are there.
            r.complete = r.hasData;
        }
        // The correlation matrix is only checked to be M by M doubles; nothing from it is kept.
        if ((e = find("correlation")))
            checkMatrix(f, *e, M, M, "one per model");
        if ((e = find("correlation_chol"))) {
            // The factor may be larger than M by M, so its shape is first read without a bound and
            // then required to be square with at least M rows.
            h = checkMatrix(f, *e, 0, 0, "");
            QL_REQUIRE(h.shape[0] == h.shape[1] && h.shape[0] >= M,
                       "entry 'correlation_chol.npy' holds " << describe(h)
                                                             << "; expected a square factor of at "
                                                                "least "
                                                             << M << " rows, one per factor");
        }
        // input_json is only checked to be one byte string that fills the entry; its text is not
        // kept.
        if ((e = find("input_json")))
            checkJson(f, *e);
        return r;
    }

} // namespace QuantLib
