// Appending stored entries to a ZIP archive, one entry at a time.
#ifndef kestrova_qle_utilities_zipwriter_hpp
#define kestrova_qle_utilities_zipwriter_hpp

#include <cstdint>
#include <cstdio>
#include <qle/utilities/zipformat.hpp>
#include <string>
#include <vector>

namespace QuantLib {

    namespace npz {

        //! An archive opened for appending one entry: the old central directory
        //! is kept so that it can be rewritten after the new entry.
        class Appender {
          public:
            //! create=true truncates or creates the file, else the archive must exist.
            //! Sizes and offsets from `zip64Threshold` on get ZIP64 records.
            Appender(const std::string& fileName, bool create,
                     std::uint64_t zip64Threshold = zip64Limit);
            ~Appender();
            Appender(const Appender&) = delete;
            Appender& operator=(const Appender&) = delete;

            //! Writes the local header of an entry whose contents are `contentsLength`
            //! bytes and whose CRC-32 is `crc` (may be patched later).
            void beginEntry(const std::string& entryName, std::uint64_t contentsLength,
                            std::uint32_t crc);
            //! Raw write of entry contents.
            void write(const void* data, std::size_t bytes);
            //! Counts \p bytes of contents that others wrote at their place in the file, from
            //! position() on, and moves past them.
            void skip(std::uint64_t bytes);
            //! file offset of the next contents byte
            std::uint64_t position() const { return dataStart_ + written_; }
            //! Writes the central directory and end records; `crc` replaces the value
            //! given to beginEntry in both headers. Closes the file.
            void finish(std::uint32_t crc);

            std::FILE* file() const { return fp_; }
            const std::string& fileName() const { return fileName_; }
            std::uint64_t bytesWritten() const { return written_; }
            std::uint64_t contentsLength() const { return contentsLength_; }

          private:
            void fail(const std::string& what) const;
            std::string fileName_;
            std::vector<char> buffer_;
            std::FILE* fp_ = nullptr;
            std::uint64_t threshold_;
            std::vector<char> centralDir_; // old records + new record
            std::uint64_t entries_ = 0;    // including the new one
            std::uint64_t oldCdOffset_ = 0;
            std::uint64_t localOffset_ = 0;
            std::uint64_t localCrcPos_ = 0;
            std::size_t centralCrcPos_ = 0; // within centralDir_
            std::uint64_t contentsLength_ = 0;
            std::uint64_t written_ = 0;
            std::uint64_t dataStart_ = 0;
        };

        //! Appends one complete entry (NPY header + data) to an archive.
        void addEntry(const std::string& fileName, bool create, const std::string& entryName,
                      const std::vector<char>& npyHeader, const void* data, std::size_t bytes,
                      std::uint64_t zip64Threshold = zip64Limit);

    } // namespace npz

} // namespace QuantLib

#endif
