// CRC-32 checksums as stored in ZIP archives.
#ifndef kestrova_qle_utilities_crc32_hpp
#define kestrova_qle_utilities_crc32_hpp

#include <cstddef>
#include <cstdint>

namespace QuantLib {

    namespace npz {

        //! CRC-32 of the ZIP format, chained like zlib's crc32_z (start from 0).
        /*! Result files checksum every byte they store, so this runs at memory speed: on CPUs
            with carry-less multiplication the bulk is folded 64 bytes at a time, the rest goes
            through zlib. The result is zlib's, bit for bit.
        */
        std::uint32_t crc32_update(std::uint32_t crc, const void* data, std::size_t len);

    } // namespace npz

} // namespace QuantLib

#endif
