// Cross-section of every scenario at one grid point: the reader against a plain
// memory map of the same stored values (what numpy.memmap slicing does), side by
// side in one process, with the file in the page cache.
// Usage: bench_resultreader [file written by bench_resultwriter-like run] ; creates
// /tmp/bench_resultreader.npz (100,000 x 3 x 121) when no file is given.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ql/time/daycounters/actualactual.hpp>
#include <qle/resultfile/scenarioresultreader.hpp>
#include <qle/resultfile/scenarioresultwriter.hpp>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

using namespace QuantLib;

namespace {
    // Seconds since the steady clock's epoch; only differences between two calls are used.
    double seconds() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // Value at scenario s, asset k, point i is s + 0.1k + 0.001i, e.g. 5.203 for scenario 5, asset
    // 2, point 3.
    void writeFile(const std::string& file, Size S, Size A, Size T) {
        std::vector<Date> dates;
        std::vector<Time> times;
        for (Size i = 0; i < T; ++i) {
            dates.push_back(Date(2, January, 2025) + Period(int(i), Months));
            // Each time is the year fraction from the first date to the date just added.
            times.push_back(ActualActual(ActualActual::ISDA).yearFraction(dates[0], dates.back()));
        }
        std::vector<ScenarioColumnInfo> models, calcs;
        for (Size k = 0; k < A; ++k)
            models.push_back({"m" + std::to_string(k), "gbm", "", ""});
        ScenarioRandomInfo rsg;
        rsg.sampleNum = (long long)S;
        ScenarioResultWriter w(file, models, rsg, TimeGrid(times.begin(), times.end()), dates,
                               false, "bench", calcs);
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
        w.write_singlepath_custom_data("average_data", std::vector<Array>(A, Array(T, 0.0)));
    }
} // namespace

int main(int argc, char** argv) {
    std::string file = argc > 1 ? argv[1] : "/tmp/bench_resultreader.npz";
    if (argc <= 1)
        writeFile(file, 100000, 3, 121);
    ScenarioResultReader r(file);
    // The second reader has mapped reads turned off, so it reads through positioned reads only.
    ScenarioResultReader pr(file);
    pr.setMappedReads(false);
    const Size S = r.simulNum(), A = r.assetNum(), T = r.timegridNum();
    // The byte offset in the file at which the stored values start.
    const std::uint64_t offset = std::uint64_t(r.dataOffset());
    std::printf("%s: %zu x %zu x %zu\n", file.c_str(), S, A, T);

    // numpy.memmap(file, '<f8', 'r', offset, (S, A, T))[:, :, i], made contiguous
    auto mapped = [&](Size i) {
        int fd = ::open(file.c_str(), O_RDONLY);
        // The mapping length counts 8 bytes per double from the start of the file; the value at
        // (s, k, i) sits at index (s * A + k) * T + i, e.g. 851 for scenario 2, asset 1, point 4
        // when A = 3 and T = 121.
        const std::size_t length = offset + S * A * T * 8;
        // The mapping starts at offset 0, since mmap needs a page-aligned file offset; the data
        // offset is added to the pointer instead.
        void* p = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
        const double* v = reinterpret_cast<const double*>(static_cast<const char*>(p) + offset);
        // Laid out per asset, then per scenario, in the same shape as the reader's result so the
        // two can be compared with !=.
        std::vector<std::vector<double>> out(A, std::vector<double>(S));
        for (Size s = 0; s < S; ++s)
            for (Size k = 0; k < A; ++k)
                out[k][s] = v[(s * A + k) * T + i];
        ::munmap(p, length);
        ::close(fd);
        return out;
    };
    const int reps = 10;
    for (int round = 0; round < 3; ++round) {
        double tMap = 0, tReader = 0, tPread = 0;
        for (int rep = 0; rep < reps; ++rep) {
            // The grid point moves with rep and round, e.g. round 0 gives 0, 37, 74, 111, then 148
            // mod 121 = 27.
            Size i = (rep * 37 + round) % T;
            double t0 = seconds();
            auto a = mapped(i);
            double t1 = seconds();
            auto b = r.multiPathAllTPos(i);
            double t2 = seconds();
            auto c = pr.multiPathAllTPos(i);
            double t3 = seconds();
            // The three results must be exactly equal; any difference ends the run with exit code
            // 1.
            if (a != b || a != c) {
                std::printf("values differ at grid point %zu\n", i);
                return 1;
            }
            tMap += t1 - t0;
            tReader += t2 - t1;
            tPread += t3 - t2;
        }
        std::printf("cross-section: memory map %.2f ms, reader %.2f ms (%.2fx), reader with "
                    "positioned reads only %.2f ms (%.2fx)\n",
                    tMap / reps * 1e3, tReader / reps * 1e3, tReader / tMap, tPread / reps * 1e3,
                    tPread / tMap);
    }
    double t0 = seconds();
    // A time halfway between grid points 10 and 11, so the call has to interpolate instead of
    // reading a stored point.
    auto x = r.multiPathAllTPosInterpolateTime(0.5 * (r.timeGrid()[10] + r.timeGrid()[11]));
    double t1 = seconds();
    std::printf("interpolated cross-section: %.2f ms\n", (t1 - t0) * 1e3);
}
