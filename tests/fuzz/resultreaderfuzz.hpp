// Fuzz entry for the result file reader: opens an archive made of the given
// bytes, runs every query on it and, whenever the reader accepts the file, compares
// its answers with an independent reading of the same bytes. Shared by the libFuzzer
// target and the corpus replay test, so that a finding replays under the ordinary build.
#ifndef kestrova_tests_fuzz_resultreaderfuzz_hpp
#define kestrova_tests_fuzz_resultreaderfuzz_hpp

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <qle/resultfile/scenarioresultreader.hpp>
#include <sstream>
#include <string>
#include <unistd.h>

#include "referenceparse.hpp"

namespace kestrova_fuzz {

    // Built once per process. It uses /dev/shm when writable and /tmp otherwise, with the process
    // id in the name so concurrent jobs write different files. Each input overwrites the same
    // file.
    inline const std::string& scratchFile() {
        static const std::string name =
            (access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm") : std::string("/tmp")) +
            "/kestrova_fuzz_" + std::to_string(getpid()) + ".npz";
        return name;
    }

    // Swallows std::exception only. Anything else, or a crash, reaches the fuzzer.
    template <class F> void attempt(F f) {
        try {
            f();
        } catch (std::exception&) {
        }
    }

    inline void queryAll(const QuantLib::ScenarioResultReader& r) {
        using QuantLib::Size;
        // The sizes are read once and used to pick boundary indices: the first, the last and one
        // past the end. When T is 0, T - 1 wraps to the largest Size, which is still an
        // out-of-range index.
        const Size S = r.simulNum(), A = r.assetNum(), T = r.timegridNum();
        attempt([&] { r.genInfo(); });
        attempt([&] { r.assetNames(); });
        attempt([&] { r.location_map(); });
        attempt([&] { r.getAssetCount("x"); });
        attempt([&] { r.getSourceName("x"); });
        attempt([&] { r.average_multiPath(); });
        attempt([&] { r.analytic_multiPath(); });
        attempt([&] { r.mm_average_multiPath(); });
        attempt([&] {
            r.randomType();
            r.randomSubtype();
            r.hashCode();
            r.refDate();
            r.maxDate();
            r.maxTime();
        });
        // S - 1 is guarded because S == 0 would wrap; the third value, S itself, is always one
        // past the end.
        for (Size s : {Size(0), S > 0 ? S - 1 : 0, S}) {
            attempt([&] { r.multiPath(s); });
            attempt([&] { r.multiPath_ptr(s); });
            attempt([&] {
                // A separate stream opened on the same file exercises the overload that reads from
                // a caller's stream.
                std::ifstream in(r.filename(), std::ios::binary);
                r.multiPath_ptr(s, in);
            });
            for (Size i : {Size(0), T - 1, T})
                attempt([&] { r.multiPathTPos(s, i); });
            // Asks for a time inside the grid and one at its end.
            attempt([&] { r.multiPathTPosInterpolateTime(s, r.maxTime() / 3); });
            attempt([&] { r.multiPathTPosInterpolateTime(s, r.maxTime()); });
            attempt([&] { r.multiPathTPosInterpolateDate(s, r.maxDate()); });
        }
        for (Size k : {Size(0), A > 0 ? A - 1 : 0, A})
            attempt([&] { r.assetPath(k); });
        for (Size i : {Size(0), T - 1, T})
            attempt([&] { r.multiPathAllTPos(i); });
        attempt([&] { r.multiPathAllTPosInterpolateTime(r.maxTime() / 3); });
        attempt([&] { r.multiPathAllTPosInterpolateTime(r.maxTime() * 0.999); });
        attempt([&] { r.multiPathAllTPosInterpolateDate(r.maxDate()); });
        attempt([&] { r.multiPathAllTPosInterpolateDate(r.refDate() + 1); });
    }

    /*! What the reader answers that the bytes do not say, or empty. Only files the reader
        accepts are compared: it may refuse more than this plain reading does, never less
        where its answers are concerned. */
    inline std::string compareWithReference(const QuantLib::ScenarioResultReader& r,
                                            const ReferenceArchive& ref) {
        using QuantLib::Size;
        std::ostringstream out;
        auto differ = [&out](const std::string& what) { out << what << "; "; };
        const RefEntry* g = ref.find("gen_info");
        // An accepted file has to carry an NPY gen_info with a matching CRC-32 and at least 380
        // bytes of payload. Otherwise the reference cannot read the sizes at all.
        if (!g || !g->npy || !g->crcOk || !ref.has(g->dataStart, 380)) {
            differ("accepted without a sound gen_info");
            return out.str();
        }
        // every record entry the reader accepted has the CRC-32 the directory records
        for (const auto& e : ref.entries())
            if (e.first != "data" && !e.second.crcOk)
                differ("entry " + e.first + " accepted with a bad CRC-32");
        // The asset, grid and scenario counts sit at payload bytes 0, 12 and 16. They are read as
        // signed 32-bit values, so a negative stored count cannot match any Size.
        const std::int64_t A = std::int32_t(ref.u(g->dataStart, 4)),
                           T = std::int32_t(ref.u(g->dataStart + 12, 4)),
                           S = std::int32_t(ref.u(g->dataStart + 16, 4));
        if (A != std::int64_t(r.assetNum()) || T != std::int64_t(r.timegridNum()) ||
            S != std::int64_t(r.simulNum()))
            differ("run record sizes differ");
        // The checks after this index by A, T and S, so they stop as soon as the sizes disagree.
        if (!out.str().empty())
            return out.str();
        const RefEntry* tg = ref.find("timegrid");
        // Each timegrid record is 32 bytes: a date serial as 8 bytes at offset 0 and the time as a
        // double at offset 24.
        if (!tg || !ref.has(tg->dataStart, std::uint64_t(T) * 32)) {
            differ("accepted without a timegrid of T records");
        } else {
            for (std::int64_t i = 0; i < T; ++i) {
                double t;
                // memcpy reads the double without needing aligned storage.
                std::memcpy(&t, ref.at(tg->dataStart + 32 * i + 24), 8);
                if (t != r.timeGrid()[i] || std::int64_t(ref.u(tg->dataStart + 32 * i, 8)) !=
                                                std::int64_t(r.dates()[i].serialNumber()))
                    differ("grid point " + std::to_string(i) + " differs");
            }
        }
        const RefEntry* avg = ref.find("average_data");
        if (avg && r.isValid() && avg->shape.size() == 2) {
            const std::uint64_t rows = avg->shape[0], cols = avg->shape[1];
            std::vector<std::vector<double>> a = r.average_multiPath();
            if (a.size() != rows || (rows > 0 && a[0].size() != cols) ||
                !ref.has(avg->dataStart, rows * cols * 8))
                differ("average_data shape differs");
            else
                for (std::uint64_t q = 0; q < rows; ++q)
                    for (std::uint64_t i = 0; i < cols; ++i)
                        if (std::memcmp(&a[q][i],
                                        ref.at(avg->dataStart +
                                               8 * (avg->fortran ? i * rows + q : q * cols + i)),
                                        8) != 0)
                            differ("average_data value differs");
        }
        const RefEntry* d = ref.find("data");
        if (r.isValid()) {
            // The reader's data entry must agree on shape (S, A, T), payload offset and storage
            // order before any values are compared.
            if (!d ||
                d->shape != std::vector<std::uint64_t>{std::uint64_t(S), std::uint64_t(A),
                                                       std::uint64_t(T)} ||
                !ref.has(d->dataStart, std::uint64_t(S * A * T) * 8) ||
                std::int64_t(d->dataStart) != r.dataOffset() ||
                d->fortran != r.dataFortranOrder()) {
                differ("data entry differs");
                return out.str();
            }
            auto stored = [&](std::int64_t s, std::int64_t k, std::int64_t i) {
                // For S = 2, A = 3 and T = 4, the element s = 0, k = 1, i = 0 is at (0 * 3 + 1) *
                // 4 + 0 = 4 in row order and at (0 * 3 + 1) * 2 + 0 = 2 in column order.
                const std::int64_t at = d->fortran ? (i * A + k) * S + s : (s * A + k) * T + i;
                return ref.at(d->dataStart + 8 * std::uint64_t(at));
            };
            // Only the first and last scenarios are compared. When S is 0, S - 1 is -1 and is
            // skipped.
            for (std::int64_t s : {std::int64_t(0), S - 1}) {
                if (s < 0)
                    continue;
                std::vector<std::vector<double>> m;
                try {
                    m = r.multiPath(Size(s));
                } catch (std::exception&) {
                    // refused: only when the whole paths were read and fail their CRC-32
                    if (d->crcOk || S * A * T == 0 || S != 1)
                        differ("multiPath refused sound paths");
                    continue;
                }
                for (std::int64_t k = 0; k < A; ++k)
                    for (std::int64_t i = 0; i < T; ++i)
                        if (std::memcmp(&m[k][i], stored(s, k, i), 8) != 0)
                            differ("value of scenario " + std::to_string(s) + " differs");
            }
            bool verified = true;
            try {
                r.verify();
            } catch (std::exception&) {
                verified = false;
            }
            // verify() has to agree with the reference's verdict over every directory record,
            // including records that a later one of the same name shadows.
            if (verified != ref.allSound())
                differ(verified ? "verify() passed a damaged entry"
                                : "verify() refused sound entries");
        }
        return out.str();
    }

    inline std::string writeScratch(const std::uint8_t* data, std::size_t size) {
        const std::string& name = scratchFile();
        std::FILE* f = std::fopen(name.c_str(), "wb");
        if (f == nullptr)
            return std::string();
        if (size > 0)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
        return name;
    }

    //! Runs every query; returns what disagrees with the reference reading (empty if nothing).
    inline std::string checkOne(const std::uint8_t* data, std::size_t size) {
        // If the scratch file cannot be written, the input passes untested.
        const std::string name = writeScratch(data, size);
        if (name.empty())
            return std::string();
        // Any std::exception, from the constructor, a query or the comparison, counts as a
        // rejection and yields no mismatch.
        try {
            QuantLib::ScenarioResultReader r(name);
            queryAll(r);
            // The reference reads the in-memory bytes, not the file the reader opened.
            return compareWithReference(r, ReferenceArchive(data, size));
        } catch (std::exception&) {
        }
        return std::string();
    }

    //! Every failure must surface as an exception, never a crash, and every answer must be
    //! what the bytes say: a disagreement aborts, which the fuzzer reports with its input.
    inline int runOne(const std::uint8_t* data, std::size_t size) {
        const std::string mismatch = checkOne(data, size);
        if (!mismatch.empty()) {
            std::fprintf(stderr, "reader disagrees with the reference reading: %s\n",
                         mismatch.c_str());
            // Aborting makes the fuzzer save and report the input behind the mismatch.
            std::abort();
        }
        return 0;
    }

} // namespace kestrova_fuzz

#endif
