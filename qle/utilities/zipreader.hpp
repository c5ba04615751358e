// Finding the stored entries of a ZIP archive and checking their contents.
#ifndef kestrova_qle_utilities_zipreader_hpp
#define kestrova_qle_utilities_zipreader_hpp

#include <cstdint>
#include <qle/utilities/inputfile.hpp>
#include <string>
#include <vector>

namespace QuantLib {

    namespace npz {

        //! A stored entry found in the archive.
        struct Entry {
            std::string name;             // without ".npy"
            std::uint64_t contentsOffset; // file offset of the NPY contents
            std::uint64_t contentsLength;
            std::uint32_t crc; // CRC-32 of the contents, as the central directory records it
        };

        /*! The entries the archive's central directory lists, in its order.

            The central directory is the archive's table of contents: an entry is what it
            lists, where it says, whatever else the file holds. Every listed entry must be
            stored uncompressed, lie within the file before the directory without overlapping
            another, and have a local header that agrees with its directory record (name,
            method, sizes, CRC-32). ZIP64 records and extra fields are read.
        */
        std::vector<Entry> readDirectory(const InputFile& file);

        //! CRC-32 of `length` bytes of `file` from `offset`, chained onto `crc`.
        std::uint32_t crcOfRange(const InputFile& file, std::uint64_t offset, std::uint64_t length,
                                 std::uint32_t crc = 0);

        //! Fails naming the entry unless `computed` is the CRC-32 the archive records for it.
        void checkCrc(const InputFile& file, const Entry& entry, std::uint32_t computed);

        //! Reads the whole entry and checks its CRC-32.
        void verifyEntry(const InputFile& file, const Entry& entry);

    } // namespace npz

} // namespace QuantLib

#endif
