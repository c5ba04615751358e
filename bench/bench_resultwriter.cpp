// Writer throughput against the floor: fwrite plus CRC-32 of the same bytes.
// Usage: bench_resultwriter [directory] [simulations]
#include <chrono>
#include <cstdio>
#include <ql/time/daycounters/actualactual.hpp>
#include <qle/resultfile/scenarioresultwriter.hpp>
#include <string>
#include <zlib.h>

using namespace QuantLib;

namespace {
    // Seconds on the steady clock; its epoch is unspecified, so only the difference between two
    // calls means anything.
    double seconds() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
} // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "/tmp";
    // S, the number of simulations, comes from the second argument and defaults to 100000. Each
    // simulation writes A = 3 columns of T = 121 points. std::stoul throws on a non-numeric
    // argument.
    const Size S = argc > 2 ? Size(std::stoul(argv[2])) : 100000, A = 3, T = 121;
    std::vector<Date> dates;
    std::vector<Time> times;
    for (Size i = 0; i < T; ++i) {
        dates.push_back(Date(2, January, 2025) + Period(int(i), Months));
        // Each time is the ISDA year fraction from the first date, so times[0] is 0 and times[12]
        // is close to 1.0.
        times.push_back(ActualActual(ActualActual::ISDA).yearFraction(dates[0], dates.back()));
    }
    std::vector<ScenarioColumnInfo> models = {{"hw", "hullwhite1f", "", ""},
                                              {"gbm", "gbm", "", ""}};
    std::vector<ScenarioColumnInfo> calcs = {{"spot", "spot", "spotratecalc", "hw"}};
    ScenarioRandomInfo rsg;
    rsg.type = "sobol";
    rsg.subtype = "invnormal";
    rsg.sampleNum = (long long)S;
    Array column(T);
    for (Size i = 0; i < T; ++i)
        column[i] = 0.01 * i;
    // The size of the main data in MiB. With the defaults it is 100000 × 3 × 121 × 8 = 290,400,000
    // bytes, about 276.9 MiB. The template and the averages written later are not counted,
    // although their cost falls inside the writer's time.
    const double mb = double(S * A * T * 8) / (1 << 20);

    for (int rep = 0; rep < 3; ++rep) {
        const std::string file = dir + "/bench_resultwriter.npz";
        double t0 = seconds();
        // The writer timing starts before construction, so the cost of creating the writer is
        // charged to the writer.
        ScenarioResultWriter w(file, models, rsg, TimeGrid(times.begin(), times.end()), dates,
                               false, "bench", calcs);
        w.write_template();
        // The data section is opened once before the loop. Each write_data appends a column
        // through info.fp, and end_write_data(info) must close the section before the single-path
        // custom data is written.
        npy_info info = w.write_data_start();
        for (Size s = 0; s < S; ++s)
            for (Size k = 0; k < A; ++k) {
                // Setting the first entry to the simulation index makes every simulation's columns
                // differ, while the rest of the buffer is reused.
                column[0] = double(s);
                w.write_data(column, info.fp);
            }
        w.end_write_data(info);
        w.write_singlepath_custom_data("average_data", std::vector<Array>(A, column));
        double t1 = seconds();

        const std::string raw = dir + "/bench_resultwriter.raw";
        std::FILE* fp = std::fopen(raw.c_str(), "wb");
        std::vector<char> buffer(1 << 20);
        // A 1 MiB fully buffered stream makes the floor measure bulk writes. The buffer must
        // outlive the stream, and fclose ends the stream before the vector goes away.
        std::setvbuf(fp, buffer.data(), _IOFBF, buffer.size());
        // A null buffer with zero length gives zlib's initial CRC value.
        uLong crc = crc32_z(0L, Z_NULL, 0);
        for (Size s = 0; s < S; ++s)
            for (Size k = 0; k < A; ++k) {
                column[0] = double(s);
                // The floor writes the same S × A columns of T doubles as the writer loop, byte
                // for byte.
                std::fwrite(column.begin(), sizeof(Real), T, fp);
                crc =
                    crc32_z(crc, reinterpret_cast<const Bytef*>(column.begin()), T * sizeof(Real));
            }
        std::fclose(fp);
        double t2 = seconds();
        // A ratio above 1 means the writer took longer than the fwrite plus CRC floor. Printing
        // the CRC makes the checksum an observable result of the run.
        std::printf("%zu x %zu x %zu (%.1f MiB): writer %.1f ms (%.0f MiB/s), fwrite+crc32 %.1f ms "
                    "(%.0f MiB/s), ratio %.2f  [crc %lx]\n",
                    S, A, T, mb, (t1 - t0) * 1e3, mb / (t1 - t0), (t2 - t1) * 1e3, mb / (t2 - t1),
                    (t1 - t0) / (t2 - t1), crc);
        // Both files are removed after each of the three repetitions, so every repetition starts
        // with no file left from the one before.
        std::remove(file.c_str());
        std::remove(raw.c_str());
    }
}
