/*
 * Computes the ZIP CRC-32 by sending each call either through a carry-less-multiplication folding
 * kernel or straight to zlib. crc32_update decides per call: when at least 64 bytes arrive and the
 * CPU reports the needed instructions, the longest prefix whose length is a multiple of 16 goes to
 * clmulFold, and the few bytes left go to zlibCrc, which continues from the folded value. The only
 * shared state is the cached CPU check in haveClmul; the kernel keeps nothing between calls.
 */
#include <qle/utilities/crc32.hpp>

#include <zlib.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Set only for x86-64 builds with GCC or Clang, because the target attribute and
// __builtin_cpu_supports used below are extensions of those compilers.
#define KESTROVA_CRC32_CLMUL 1
#endif

namespace QuantLib {

    namespace npz {

        namespace {

            std::uint32_t zlibCrc(std::uint32_t crc, const unsigned char* p, std::size_t len) {
                return std::uint32_t(crc32_z(crc, p, len));
            }

#ifdef KESTROVA_CRC32_CLMUL
            // Folding with carry-less multiplication (Gopal et al., "Fast CRC computation for
            // generic polynomials using PCLMULQDQ", Intel, 2009) for the bit-reflected
            // polynomial 0xEDB88320. Works on the bit-inverted running value; len must be a
            // multiple of 16 and at least 64.
            __attribute__((target("pclmul,sse4.1"))) std::uint32_t
            clmulFold(const unsigned char* buf, std::size_t len, std::uint32_t crc) {
                alignas(16) static const std::uint64_t k1k2[] = {0x0154442bd4, 0x01c6e41596};
                alignas(16) static const std::uint64_t k3k4[] = {0x01751997d0, 0x00ccaa009e};
                alignas(16) static const std::uint64_t k5k0[] = {0x0163cd6124, 0x0000000000};
                alignas(16) static const std::uint64_t poly[] = {0x01db710641, 0x01f7011641};

                __m128i x0, x1, x2, x3, x4, x5, x6, x7, x8, y5, y6, y7, y8;
                // The first 64 bytes seed four 128-bit lanes that are folded in parallel; the
                // incoming value is XORed into the low 32 bits of the first lane, which is why the
                // caller passes the inverted running CRC.
                x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x00));
                x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x10));
                x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x20));
                x4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x30));
                x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(int(crc)));
                x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(k1k2));
                buf += 64;
                len -= 64;

                while (len >= 64) {
                    // Each lane's low and high 64-bit halves are multiplied by the matching halves
                    // of the first constant pair (selector 0x00 takes both low halves, 0x11 both
                    // high ones), and the products are XORed with the next 64 bytes, so each lane
                    // stays 128 bits wide while the data advances.
                    x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
                    x6 = _mm_clmulepi64_si128(x2, x0, 0x00);
                    x7 = _mm_clmulepi64_si128(x3, x0, 0x00);
                    x8 = _mm_clmulepi64_si128(x4, x0, 0x00);
                    x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
                    x2 = _mm_clmulepi64_si128(x2, x0, 0x11);
                    x3 = _mm_clmulepi64_si128(x3, x0, 0x11);
                    x4 = _mm_clmulepi64_si128(x4, x0, 0x11);
                    y5 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x00));
                    y6 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x10));
                    y7 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x20));
                    y8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x30));
                    x1 = _mm_xor_si128(_mm_xor_si128(x1, x5), y5);
                    x2 = _mm_xor_si128(_mm_xor_si128(x2, x6), y6);
                    x3 = _mm_xor_si128(_mm_xor_si128(x3, x7), y7);
                    x4 = _mm_xor_si128(_mm_xor_si128(x4, x8), y8);
                    buf += 64;
                    len -= 64;
                }

                // four lanes into one
                x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
                // The same fold with the second constant pair merges lane 1 into lane 2, then into
                // 3, then into 4, leaving a single 128-bit value in x1.
                x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
                x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
                x1 = _mm_xor_si128(_mm_xor_si128(x1, x2), x5);
                x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
                x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
                x1 = _mm_xor_si128(_mm_xor_si128(x1, x3), x5);
                x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
                x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
                x1 = _mm_xor_si128(_mm_xor_si128(x1, x4), x5);

                // At most three 16-byte blocks can remain here, because len is a multiple of 16
                // below 64; each is folded in with the same pair.
                while (len >= 16) {
                    x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf));
                    x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
                    x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
                    x1 = _mm_xor_si128(_mm_xor_si128(x1, x2), x5);
                    buf += 16;
                    len -= 16;
                }

                // 128 bits to 64
                x2 = _mm_clmulepi64_si128(x1, x0, 0x10);
                x3 = _mm_setr_epi32(~0, 0, ~0, 0);
                x1 = _mm_srli_si128(x1, 8);
                x1 = _mm_xor_si128(x1, x2);
                x0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
                x2 = _mm_srli_si128(x1, 4);
                x1 = _mm_and_si128(x1, x3);
                x1 = _mm_clmulepi64_si128(x1, x0, 0x00);
                x1 = _mm_xor_si128(x1, x2);

                // Barrett reduction to 32 bits
                x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(poly));
                x2 = _mm_and_si128(x1, x3);
                x2 = _mm_clmulepi64_si128(x2, x0, 0x10);
                x2 = _mm_and_si128(x2, x3);
                x2 = _mm_clmulepi64_si128(x2, x0, 0x00);
                x1 = _mm_xor_si128(x1, x2);
                // Element 1 holds bits 32 to 63, where the reduction leaves the CRC;
                // _mm_extract_epi32 is an SSE4.1 instruction, which is why the target attribute
                // and the runtime check name sse4.1 besides pclmul.
                return std::uint32_t(_mm_extract_epi32(x1, 1));
            }

            bool haveClmul() {
                static const bool have =
                    __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
                return have;
            }
#endif

        } // namespace

        std::uint32_t crc32_update(std::uint32_t crc, const void* data, std::size_t len) {
            const auto* p = static_cast<const unsigned char*>(data);
#ifdef KESTROVA_CRC32_CLMUL
            // Without the runtime check the kernel would run instructions the CPU may lack.
            // Example: len 100 gives bulk 96 for the kernel and 4 bytes for zlib; len 63 skips the
            // kernel entirely.
            if (len >= 64 && haveClmul()) {
                std::size_t bulk = len & ~std::size_t(15);
                // zlib inverts the CRC on entry and on exit while the kernel works on the inverted
                // value, so inverting before and after keeps the result chainable with zlib's
                // convention.
                crc = ~clmulFold(p, bulk, ~crc);
                p += bulk;
                len -= bulk;
            }
#endif
            return len ? zlibCrc(crc, p, len) : crc;
        }

    } // namespace npz

} // namespace QuantLib
