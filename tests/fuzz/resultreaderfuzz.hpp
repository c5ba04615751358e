// Fuzz entry for the result file reader: opens an archive made of the given
// bytes and runs every query on it. Shared by the libFuzzer target and the
// corpus replay test, so that a finding replays under the ordinary build.
#ifndef kestrova_resultreaderfuzz_hpp
#define kestrova_resultreaderfuzz_hpp

#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <qle/evolver/scenarioresultreader.hpp>
#include <string>
#include <unistd.h>

namespace kestrova_fuzz {

    inline const std::string& scratchFile() {
        static const std::string name =
            (access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm") : std::string("/tmp")) +
            "/kestrova_fuzz_" + std::to_string(getpid()) + ".npz";
        return name;
    }

    template <class F> void attempt(F f) {
        try {
            f();
        } catch (std::exception&) {
        }
    }

    inline void queryAll(const QuantLib::ScenarioResultReader& r) {
        using QuantLib::Size;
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
        for (Size s : {Size(0), S > 0 ? S - 1 : 0, S}) {
            attempt([&] { r.multiPath(s); });
            attempt([&] { r.multiPath_ptr(s); });
            attempt([&] {
                std::ifstream in(r.filename(), std::ios::binary);
                r.multiPath_ptr(s, in);
            });
            for (Size i : {Size(0), T - 1, T})
                attempt([&] { r.multiPathTPos(s, i); });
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

    //! Returns 0 always: every failure must surface as an exception, never a crash.
    inline int runOne(const std::uint8_t* data, std::size_t size) {
        const std::string& name = scratchFile();
        {
            std::FILE* f = std::fopen(name.c_str(), "wb");
            if (f == nullptr)
                return 0;
            if (size > 0)
                std::fwrite(data, 1, size, f);
            std::fclose(f);
        }
        try {
            QuantLib::ScenarioResultReader r(name);
            queryAll(r);
        } catch (std::exception&) {
        }
        return 0;
    }

} // namespace kestrova_fuzz

#endif
