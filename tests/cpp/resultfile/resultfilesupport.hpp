// Test support for result files: small files written and read back with their layout.
#ifndef kestrova_tests_cpp_resultfile_resultfilesupport_hpp
#define kestrova_tests_cpp_resultfile_resultfilesupport_hpp

// Small result files with known values, and the fixture that holds them in a scratch directory.

#include <ql/time/daycounters/actualactual.hpp>
#include <qle/resultfile/scenarioresultreader.hpp>
#include <qle/resultfile/scenarioresultwriter.hpp>
#include <qle/utilities/zipreader.hpp>

#include "testsupport.hpp"
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace kestrova_resultfiles {

    using QuantLib::ActualActual;
    using QuantLib::Array;
    using QuantLib::Date;
    using QuantLib::DatedTimeGrid;
    using QuantLib::Matrix;
    using QuantLib::npy_info;
    using QuantLib::Period;
    using QuantLib::Real;
    using QuantLib::ScenarioColumnInfo;
    using QuantLib::ScenarioRandomInfo;
    using QuantLib::ScenarioResultWriter;
    using QuantLib::Size;
    using QuantLib::Time;
    using QuantLib::TimeGrid;
    namespace npz = QuantLib::npz;

    // The value of simulation s, column k, grid point i in every test file.
    inline double value(Size s, Size k, Size i) { return 1000.0 * s + 10.0 * k + 0.25 * i + 0.125; }

    // Shape of one test file: model and calc column counts, grid points, simulations, whether the
    // model run is moment matched, and the size past which the writer emits ZIP64 records. The
    // defaults give 3 columns by 61 points by 100 simulations, the figures most tests check
    // against.
    struct Layout {
        Size models = 2, calcs = 1, points = 61, sims = 100;
        bool momentMatched = false;
        std::uint64_t zip64Threshold = npz::zip64Limit;
    };

    // Reference date of every test grid; gridDates, maxDate and the date interpolation checks all
    // count from it.
    inline Date refDate() { return Date(15, QuantLib::January, 2024); }

    // n monthly dates starting at refDate itself, so with the default 61 points the last one is 60
    // months later.
    inline std::vector<Date> gridDates(Size n) {
        std::vector<Date> d;
        for (Size i = 0; i < n; ++i)
            d.push_back(refDate() + Period(int(i), QuantLib::Months));
        return d;
    }

    // Actual/Actual ISDA year fractions from the first date, so the grid starts at time 0;
    // makeWriter builds its times the same way, which lets tests compare a reader's grid exactly
    // with this one.
    inline TimeGrid gridOf(const std::vector<Date>& dates) {
        std::vector<Time> t;
        for (const Date& d : dates)
            t.push_back(ActualActual(ActualActual::ISDA).yearFraction(dates[0], d));
        return TimeGrid(t.begin(), t.end());
    }

    // Builds a writer with l.models hullwhite1f columns and l.calcs spot calcs whose source is
    // model0, using a Sobol generator with seed 42 and skip 7. The generator is always marked
    // moment matched, while l.momentMatched sets the model's own flag; the reader test expects 1
    // and 0 for these.
    inline ScenarioResultWriter makeWriter(const std::string& file, const Layout& l,
                                           const std::string& hash = "hash-1") {
        std::vector<ScenarioColumnInfo> models, calcs;
        for (Size m = 0; m < l.models; ++m)
            models.push_back({"model" + std::to_string(m), "hullwhite1f", "", ""});
        for (Size c = 0; c < l.calcs; ++c)
            calcs.push_back({"calc" + std::to_string(c), "spot", "spotratecalc", "model0"});
        ScenarioRandomInfo rsg;
        rsg.type = "Sobol";
        rsg.subtype = "InvNormal";
        rsg.momentMatching = true;
        rsg.seed = 42;
        rsg.skip = 7;
        rsg.sampleNum = (long long)l.sims;
        std::vector<Date> dates = gridDates(l.points);
        std::vector<Time> t;
        for (const Date& d : dates)
            t.push_back(ActualActual(ActualActual::ISDA).yearFraction(dates[0], d));
        ScenarioResultWriter w(file, models, rsg, DatedTimeGrid(t.begin(), t.end(), dates),
                               l.momentMatched, hash, calcs);
        // A low threshold forces ZIP64 records even in a small file.
        w.setZip64Threshold(l.zip64Threshold);
        return w;
    }

    // Writes a complete file; `stopAfterData` leaves out the summary series.
    inline void writeFile(const std::string& file, const Layout& l, bool stopAfterData = false) {
        ScenarioResultWriter w = makeWriter(file, l);
        // A counts columns with the models first and then the calcs, the same order in which
        // value(s, k, i) numbers k.
        const Size A = l.models + l.calcs, T = l.points;
        // The order is template, data start, one column per (simulation, column) with the
        // simulation outer, then end_write_data. End_write_data rejects a data entry holding
        // anything but sims*A*T values.
        w.write_template();
        npy_info info = w.write_data_start();
        // Running means per column and point: each value is divided by sims as it is added, so
        // after the loops sums holds the averages.
        std::vector<std::vector<Real>> sums(A, std::vector<Real>(T, 0.0));
        for (Size s = 0; s < l.sims; ++s)
            for (Size k = 0; k < A; ++k) {
                Array col(T);
                for (Size i = 0; i < T; ++i) {
                    col[i] = value(s, k, i);
                    sums[k][i] += col[i] / l.sims;
                }
                // Columns 0, 1 and 2 onward use the three write_data overloads, so one full file
                // exercises each of them.
                if (k == 0)
                    w.write_data(col, info.fp);
                else if (k == 1)
                    w.write_data(col, T, info.fp);
                else
                    w.write_data(col.begin(), T, info.fp);
            }
        w.end_write_data(info);
        // Stopping here leaves a file without summary series, which the reader opens but reports
        // as not valid.
        if (stopAfterData)
            return;
        // The first l.models rows of the averages are written as the analytic series, so
        // analytic_data has one row per model only.
        std::vector<std::vector<Real>> analytic(sums.begin(), sums.begin() + l.models);
        // A moment matched run stores the model rows as average_data and all A rows as
        // mm_average_data. Otherwise average_data carries all A rows and no mm series is written.
        if (l.momentMatched) {
            w.write_singlepath_custom_data("average_data", analytic);
            w.write_singlepath_custom_data("mm_average_data", sums);
        } else {
            w.write_singlepath_custom_data("average_data", sums);
        }
        w.write_singlepath_custom_data("analytic_data", analytic);
        Matrix corr(l.models, l.models, 0.5);
        for (Size m = 0; m < l.models; ++m)
            corr[m][m] = 1.0;
        w.write_array2d_data("correlation", corr, {l.models, l.models});
        w.write_array2d_data("correlation_chol", corr, {l.models, l.models});
        w.write_input_json_data("input_json", "{\"a\": 1}");
    }

    // Whole file as bytes; a file that cannot be opened yields an empty string.
    inline std::string readAll(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    inline void writeBytes(const std::string& file, const std::string& bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }

    // True whenever stat succeeds, so an existing directory counts as well as a file.
    inline bool exists(const std::string& file) {
        struct stat st;
        return ::stat(file.c_str(), &st) == 0;
    }

    // Each test gets a fresh directory from mkdtemp. TearDown removes the top-level entries whose
    // names do not start with a dot, then the directory itself.
    class ResultFileTest : public kestrova_test::QuantLibTest {
      protected:
        void SetUp() override {
            char tmpl[] = "/tmp/kestrova_resultfile_XXXXXX";
            // mkdtemp rewrites the XXXXXX of tmpl in place, so it needs a writable array. The
            // result is copied into dir_ before tmpl goes out of scope.
            dir_ = ::mkdtemp(tmpl);
        }
        void TearDown() override {
            if (DIR* d = ::opendir(dir_.c_str())) {
                while (dirent* e = ::readdir(d))
                    if (e->d_name[0] != '.')
                        std::remove((dir_ + "/" + e->d_name).c_str());
                ::closedir(d);
            }
            ::rmdir(dir_.c_str());
        }
        std::string path(const std::string& name) const { return dir_ + "/" + name; }
        std::string dir_;
    };

    // Re-stamps the CRC-32 of every entry of one of our archives (local header and
    // directory record), so that a patched record reaches the checks behind the CRC's.
    inline void restampCrcs(std::string& bytes, const std::vector<npz::Entry>& entries) {
        // For each entry the CRC is recomputed over its contents. The local header lies 30 fixed
        // bytes plus the name before the contents. The central record is the first PK\x01\x02
        // signature after the contents whose name, at offset 46, matches. Offsets come from the
        // unpatched directory, so only patches that keep the file's length are handled.
        for (const npz::Entry& e : entries) {
            const std::string name = e.name + ".npy";
            std::uint32_t crc = std::uint32_t(
                crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data() + e.contentsOffset),
                        std::size_t(e.contentsLength)));
            const std::size_t local = std::size_t(e.contentsOffset) - 30 - name.size();
            const std::size_t central =
                bytes.find(std::string("PK\x01\x02", 4), std::size_t(e.contentsOffset));
            std::size_t at = central;
            while (at != std::string::npos && bytes.compare(at + 46, name.size(), name) != 0)
                at = bytes.find(std::string("PK\x01\x02", 4), at + 4);
            // The CRC sits at offset 14 of a local header and at offset 16 of a central record;
            // positions past the end of the bytes are left alone.
            for (std::size_t pos : {local + 14, at + 16})
                if (pos < bytes.size())
                    std::memcpy(&bytes[pos], &crc, 4);
        }
    }

    // Returns the message of any std::exception that f throws, or "<no error>", so a test can
    // check the outcome against one string. Exceptions of other types propagate.
    template <class F> std::string errorOf(F f) {
        try {
            f();
        } catch (std::exception& e) {
            return e.what();
        }
        return "<no error>";
    }
} // namespace kestrova_resultfiles

#endif
