// ZIP archives of NPY arrays (the NPZ layout): writing stored entries with
// NPY 1.0 headers, and reading archives written by us or by numpy.savez.
#ifndef kestrova_npyzip_hpp
#define kestrova_npyzip_hpp

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QuantLib {

    //! One field of a structured NPY dtype.
    struct col_type {
        col_type(std::string name, std::string type, int size = 4)
            : name(std::move(name)), type(std::move(type)), size(size) {}
        std::string name;
        std::string type; // "i", "f" or "S"
        int size;
    };

    //! "[('a', '<i4'),('b', '<S8')]," for the given fields.
    std::string build_complex_descr(const std::vector<col_type>& fields);

    //! NPY 1.0 header (magic, version, length, padded text) of a plain little-endian
    //! array of type `typeCode` (e.g. "f8"), or of a structured array when `descr` is
    //! a full descr as built by build_complex_descr.
    std::vector<char> npy_header(const std::string& typeCode,
                                 const std::vector<std::uint64_t>& shape);
    std::vector<char> npy_header_structured(const std::string& descr,
                                            const std::vector<std::uint64_t>& shape);

    namespace npz {

        //! Sizes at or above this limit need ZIP64 records.
        const std::uint64_t zip64Limit = 0xFFFFFFFFULL;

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

        //! Read-only file with positioned reads; every read must be complete.
        class InputFile {
          public:
            explicit InputFile(const std::string& fileName);
            ~InputFile();
            InputFile(const InputFile&) = delete;
            InputFile& operator=(const InputFile&) = delete;
            std::uint64_t size() const { return size_; }
            //! Reads up to `bytes` at `offset`; returns the count read (short at end of file).
            std::size_t readSome(std::uint64_t offset, void* out, std::size_t bytes) const;
            //! Reads exactly `bytes` at `offset`, else fails with `what`.
            void readExact(std::uint64_t offset, void* out, std::size_t bytes,
                           const char* what) const;
            int fd() const { return fd_; }
            const std::string& fileName() const { return fileName_; }

          private:
            std::string fileName_;
            int fd_ = -1;
            std::uint64_t size_ = 0;
        };

        /*! A read-only map of part of a file that nobody can truncate while it
            exists: it holds a read lease, which makes the kernel hold back any
            other open for writing and any truncation until the map is released.
            Where no lease can be had (a file open for writing, owned by someone
            else, or on a file system without leases), tryMap returns null and the
            caller reads with pread instead. */
        class LeasedMap {
          public:
            //! The lease is taken on `file`'s descriptor, which must outlive the map.
            static std::unique_ptr<LeasedMap> tryMap(const InputFile& file, std::uint64_t offset,
                                                     std::uint64_t length);
            ~LeasedMap();
            LeasedMap(const LeasedMap&) = delete;
            LeasedMap& operator=(const LeasedMap&) = delete;
            //! the byte at `offset` given to tryMap
            const char* data() const { return data_; }

          private:
            LeasedMap() = default;
            int fd_ = -1;
            void* base_ = nullptr;
            std::size_t mapped_ = 0;
            const char* data_ = nullptr;
        };

        //! A stored entry found in the archive.
        struct Entry {
            std::string name;             // without ".npy"
            std::uint64_t contentsOffset; // file offset of the NPY contents
            std::uint64_t contentsLength;
        };

        //! Walks the local entries from the start of the file, as far as they go.
        //! Every entry must be stored, carry its sizes in its local header (ZIP64
        //! extra fields allowed) and lie within the file.
        std::vector<Entry> walkEntries(const InputFile& file);

        //! A parsed NPY header.
        struct NpyHeader {
            std::uint64_t dataOffset = 0; // file offset of the first data byte
            bool structured = false;
            std::string type; // plain arrays: normalised type, e.g. "<f8"
            std::vector<std::pair<std::string, std::string>> fields; // structured
            bool fortranOrder = false;
            std::vector<std::uint64_t> shape;
        };

        //! Reads and parses the NPY header of an entry; checks it lies within the entry.
        NpyHeader readNpyHeader(const InputFile& file, const Entry& entry);

        //! Normalised type text: byte order '<' for multi-byte numbers, '|' dropped
        //! for byte strings ("S8"); '>' and other types are kept as they are.
        std::string normaliseType(const std::string& type);

        //! a*b, failing with `what` on 64-bit overflow.
        std::uint64_t checkedMul(std::uint64_t a, std::uint64_t b, const std::string& what);
        std::uint64_t checkedAdd(std::uint64_t a, std::uint64_t b, const std::string& what);
    } // namespace npz

} // namespace QuantLib

#endif
