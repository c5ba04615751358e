/*
 * Opens a regular file read-only and reads it at absolute offsets with pread, so reads never move
 * a shared file position. The constructor and reopen both record the size fstat reports at open
 * time. readSome may stop short at end of file; readExact turns any short read into an error that
 * names both offsets.
 */
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <ql/errors.hpp>
#include <qle/utilities/inputchecks.hpp>
#include <qle/utilities/inputfile.hpp>
#include <qle/utilities/zipformat.hpp>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace QuantLib {

    namespace npz {

        InputFile::InputFile(const std::string& fileName) : fileName_(fileName) {
            requireNoNul(fileName, "file name");
            // Non-blocking open so that a FIFO given as file name cannot hang us.
            fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            if (fd_ < 0)
                throw std::runtime_error("npz_load: Unable to open file " + fileName);
            struct stat st;
            // Directories, devices and FIFOs are refused. The descriptor is closed here because a
            // constructor that throws gets no destructor call.
            if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
                ::close(fd_);
                fd_ = -1;
                throw std::runtime_error("npz_load: Unable to open file " + fileName);
            }
            // This is a snapshot taken at open: later growth or truncation of the file is not
            // reflected in size().
            size_ = std::uint64_t(st.st_size);
        }

        std::unique_ptr<InputFile> InputFile::reopen(const InputFile& file) {
            // The descriptor's entry in /proc opens the inode it holds, not a name: a file
            // renamed over the original since is not picked up.
            const std::string self = "/proc/self/fd/" + std::to_string(file.fd());
            const int fd = ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            if (fd < 0)
                return nullptr;
            std::unique_ptr<InputFile> f(new InputFile);
            f->fd_ = fd;
            f->fileName_ = file.fileName_;
            struct stat mine, theirs;
            // If the new descriptor is not on the same device and inode as the original, null is
            // returned, and the unique_ptr closes the new descriptor.
            if (::fstat(fd, &mine) != 0 || ::fstat(file.fd(), &theirs) != 0 ||
                mine.st_dev != theirs.st_dev || mine.st_ino != theirs.st_ino)
                return nullptr;
            f->size_ = std::uint64_t(mine.st_size);
            return f;
        }

        InputFile::~InputFile() {
            if (fd_ >= 0)
                ::close(fd_);
        }

        std::size_t InputFile::readSome(std::uint64_t offset, void* out, std::size_t bytes) const {
            std::size_t done = 0;
            char* p = static_cast<char*>(out);
            while (done < bytes) {
                // Each pread asks for at most 1 GiB (1 << 30 bytes), so a 3 GiB request takes at
                // least three calls. A partial read just advances done and carries on.
                std::size_t chunk = std::min<std::size_t>(bytes - done, std::size_t(1) << 30);
                ssize_t r = ::pread(fd_, p + done, chunk, off_t(offset + done));
                if (r < 0) {
                    // A read cut short by a signal is retried. Any other error fails with the
                    // absolute offset reached.
                    if (errno == EINTR)
                        continue;
                    QL_FAIL("error reading result file " << fileName_ << " at offset "
                                                         << offset + done << ": " << errnoText());
                }
                // Zero bytes means end of file, so the count so far is returned, possibly short of
                // bytes.
                if (r == 0)
                    break;
                done += std::size_t(r);
            }
            return done;
        }

        void InputFile::readExact(std::uint64_t offset, void* out, std::size_t bytes,
                                  const char* what) const {
            std::size_t got = readSome(offset, out, bytes);
            if (got != bytes) {
                QL_FAIL(what << ": result file " << fileName_ << " ended at offset " << offset + got
                             << " while reading " << bytes << " bytes at offset " << offset
                             << " (file truncated or changed while open)");
            }
        }

    } // namespace npz

} // namespace QuantLib
