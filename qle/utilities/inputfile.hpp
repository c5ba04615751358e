// A read-only file read at given offsets.
#ifndef kestrova_qle_utilities_inputfile_hpp
#define kestrova_qle_utilities_inputfile_hpp

#include <cstdint>
#include <memory>
#include <string>

namespace QuantLib {

    namespace npz {

        //! Read-only file with positioned reads; every read must be complete.
        class InputFile {
          public:
            explicit InputFile(const std::string& fileName);
            /*! A second, independent open of the very file \p file has open (whatever
                its name now leads to), for a holder that needs its own open file
                description, e.g. for a lease; null when the system gives none. */
            static std::unique_ptr<InputFile> reopen(const InputFile& file);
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
            InputFile() = default;
            std::string fileName_;
            int fd_ = -1;
            std::uint64_t size_ = 0;
        };

    } // namespace npz

} // namespace QuantLib

#endif
