// libFuzzer target: ./fuzz_resultreader -max_len=8192 corpus-copy/ tests/fuzz/corpus/
#include "resultreaderfuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return kestrova_fuzz::runOne(data, size);
}
