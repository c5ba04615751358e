// Byte layout shared by the ZIP writer and reader: record signatures,
// little-endian fields and overflow-checked size arithmetic.
#ifndef kestrova_qle_utilities_zipformat_hpp
#define kestrova_qle_utilities_zipformat_hpp

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "result files store native doubles and are read as little-endian"
#endif

namespace QuantLib {

    namespace npz {

        //! Sizes at or above this limit need ZIP64 records.
        const std::uint64_t zip64Limit = 0xFFFFFFFFULL;

        // ZIP record signatures as 32-bit values; put32 writes them low byte first, the byte order
        // the format uses.
        const std::uint32_t localSig = 0x04034b50;
        const std::uint32_t centralSig = 0x02014b50;
        const std::uint32_t endSig = 0x06054b50;
        const std::uint32_t end64Sig = 0x06064b50;
        const std::uint32_t locator64Sig = 0x07064b50;
        // Header ID of the ZIP64 extended information extra field, which carries 64-bit sizes and
        // offsets.
        const std::uint16_t zip64ExtraId = 0x0001;

        // Each put appends low byte first, e.g. put16(b, 0x1234) appends 0x34 then 0x12.
        inline void put16(std::vector<char>& b, std::uint16_t v) {
            b.push_back(char(v & 0xFF));
            b.push_back(char((v >> 8) & 0xFF));
        }
        inline void put32(std::vector<char>& b, std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                b.push_back(char((v >> (8 * i)) & 0xFF));
        }
        inline void put64(std::vector<char>& b, std::uint64_t v) {
            for (int i = 0; i < 8; ++i)
                b.push_back(char((v >> (8 * i)) & 0xFF));
        }
        // Bytes are taken as unsigned char so none is sign-extended when shifted; p must point at
        // 2, 4 or 8 readable bytes respectively.
        inline std::uint16_t get16(const unsigned char* p) {
            return std::uint16_t(p[0] | (p[1] << 8));
        }
        inline std::uint32_t get32(const unsigned char* p) {
            return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                   (std::uint32_t(p[3]) << 24);
        }
        inline std::uint64_t get64(const unsigned char* p) {
            // The low 32 bits come first: both halves are read with get32 and the second is
            // shifted up by 32.
            return std::uint64_t(get32(p)) | (std::uint64_t(get32(p + 4)) << 32);
        }

        // Reads errno at the moment of the call, so it must come before anything else that may
        // change errno.
        inline std::string errnoText() { return std::strerror(errno); }

        //! a*b, failing with `what` on 64-bit overflow.
        std::uint64_t checkedMul(std::uint64_t a, std::uint64_t b, const std::string& what);
        std::uint64_t checkedAdd(std::uint64_t a, std::uint64_t b, const std::string& what);

    } // namespace npz

} // namespace QuantLib

#endif
