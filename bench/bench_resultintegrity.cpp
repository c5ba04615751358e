// What the reader's integrity checks cost on a large result file, with the file in the page
// cache, side by side in one process:
//  - opening (central directory, local headers, CRC-32 of every record entry, record checks)
//    against the part of it that is the CRC-32 of the record entries;
//  - verify() (CRC-32 of every entry, the paths included) against plain positioned reads of
//    the same bytes and against zlib's crc32 over them.
// Usage: bench_resultintegrity [file] ; creates /tmp/bench_resultintegrity.npz (about 1 GB:
// 400,000 x 3 x 121 values) when no file is given.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ql/time/daycounters/actualactual.hpp>
#include <qle/resultfile/scenarioresultreader.hpp>
#include <qle/resultfile/scenarioresultwriter.hpp>
#include <qle/utilities/inputfile.hpp>
#include <qle/utilities/zipreader.hpp>
#include <string>
#include <vector>
#include <zlib.h>

using namespace QuantLib;

namespace {
    double seconds() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    template <class F> double best(int runs, F f) {
        double t = 1e30;
        for (int i = 0; i < runs; ++i) {
            double t0 = seconds();
            f();
            t = std::min(t, seconds() - t0);
        }
        return t;
    }

    void writeFile(const std::string& file, Size S, Size A, Size T) {
        std::vector<Date> dates;
        std::vector<Time> times;
        for (Size i = 0; i < T; ++i) {
            dates.push_back(Date(2, January, 2025) + Period(int(i), Months));
            times.push_back(ActualActual(ActualActual::ISDA).yearFraction(dates[0], dates.back()));
        }
        std::vector<ScenarioColumnInfo> models;
        for (Size k = 0; k < A; ++k)
            models.push_back({"m" + std::to_string(k), "gbm", "", ""});
        ScenarioRandomInfo rsg;
        rsg.sampleNum = (long long)S;
        ScenarioResultWriter w(file, models, rsg, TimeGrid(times.begin(), times.end()), dates,
                               false, "bench", {});
        w.write_template();
        npy_info info = w.write_data_start();
        Array column(T);
        for (Size s = 0; s < S; ++s)
            for (Size k = 0; k < A; ++k) {
                for (Size i = 0; i < T; ++i)
                    column[i] = s + 0.1 * k + 0.001 * i;
                w.write_data(column, info.fp);
            }
        w.end_write_data(info);
        std::vector<Array> rows(A, Array(T, 0.5));
        w.write_singlepath_custom_data("average_data", rows);
        w.write_singlepath_custom_data("analytic_data", rows);
        w.write_array2d_data("correlation", Matrix(A, A, 0.0), {A, A});
        w.write_array2d_data("correlation_chol", Matrix(A, A, 0.0), {A, A});
        w.write_input_json_data("input_json", std::string(20000, ' '));
    }
} // namespace

int main(int argc, char** argv) {
    std::string file = argc > 1 ? argv[1] : "/tmp/bench_resultintegrity.npz";
    if (argc <= 1)
        writeFile(file, 400000, 3, 121);

    npz::InputFile f(file);
    const std::vector<npz::Entry> entries = npz::readDirectory(f);
    const double gb = double(f.size()) / 1e9;
    ScenarioResultReader(file).verify(); // warm the page cache

    const double open = best(20, [&] { ScenarioResultReader r(file); });
    const double recordCrcs = best(20, [&] {
        for (const npz::Entry& e : entries)
            if (e.name != "data")
                npz::verifyEntry(f, e);
    });
    std::printf("open of %.2f GB: %.3f ms in all, of which %.3f ms CRC-32 of the record "
                "entries\n",
                gb, open * 1e3, recordCrcs * 1e3);

    ScenarioResultReader r(file);
    const double verify = best(5, [&] { r.verify(); });
    std::vector<char> buf(1 << 20);
    const double plainRead = best(5, [&] {
        for (std::uint64_t at = 0; at < f.size(); at += buf.size())
            f.readSome(at, buf.data(),
                       std::size_t(std::min<std::uint64_t>(buf.size(), f.size() - at)));
    });
    uLong sink = 0;
    const double zlibCrc = best(5, [&] {
        uLong crc = crc32_z(0, Z_NULL, 0);
        for (std::uint64_t at = 0; at < f.size(); at += buf.size()) {
            std::size_t n = f.readSome(
                at, buf.data(), std::size_t(std::min<std::uint64_t>(buf.size(), f.size() - at)));
            crc = crc32_z(crc, reinterpret_cast<const Bytef*>(buf.data()), n);
        }
        sink ^= crc;
    });
    std::printf("verify(): %.1f ms = %.2f GB/s; plain reads %.1f ms = %.2f GB/s (verify takes "
                "%.2fx); read + zlib crc32 %.1f ms = %.2f GB/s (%.2fx verify's time) [%lx]\n",
                verify * 1e3, gb / verify, plainRead * 1e3, gb / plainRead, verify / plainRead,
                zlibCrc * 1e3, gb / zlibCrc, zlibCrc / verify, sink & 0xF);
    return 0;
}
