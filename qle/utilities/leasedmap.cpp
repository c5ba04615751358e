#include <csignal>
#include <fcntl.h>
#include <limits>
#include <qle/utilities/leasedmap.hpp>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QuantLib {

    namespace npz {

        std::unique_ptr<LeasedMap> LeasedMap::tryMap(const InputFile& file, std::uint64_t offset,
                                                     std::uint64_t length) {
            if (length == 0)
                return nullptr;
            // A lease break is signalled to the holder; SIGURG is ignored by default,
            // unlike SIGIO, so a break never kills the process. The holder finishes
            // its copy and lets go; the truncating process waits for that.
            const int fd = file.fd();
            std::unique_ptr<LeasedMap> m(new LeasedMap);
            m->fd_ = fd;
            if (offset + length < offset || !m->lease(offset + length))
                return nullptr;
            m->end_ = offset + length;
            const std::uint64_t page = std::uint64_t(::sysconf(_SC_PAGESIZE));
            const std::uint64_t start = offset - offset % page;
            if (length + (offset - start) > std::numeric_limits<std::size_t>::max())
                return nullptr;
            const std::size_t size = std::size_t(length + (offset - start));
            void* p = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, off_t(start));
            if (p == MAP_FAILED)
                return nullptr;
            m->base_ = p;
            m->mapped_ = size;
            m->data_ = static_cast<const char*>(p) + (offset - start);
            return m;
        }

        bool LeasedMap::lease(std::uint64_t end) {
            if (::fcntl(fd_, F_SETSIG, SIGURG) != 0 || ::fcntl(fd_, F_SETLEASE, F_RDLCK) != 0)
                return false;
            locked_ = true;
            // The file may have changed between opening (or the last lease) and leasing it.
            struct stat st;
            return ::fstat(fd_, &st) == 0 && std::uint64_t(st.st_size) >= end;
        }

        bool LeasedMap::lock() { return locked_ || lease(end_); }

        void LeasedMap::unlock() {
            if (locked_)
                ::fcntl(fd_, F_SETLEASE, F_UNLCK);
            locked_ = false;
        }

        LeasedMap::~LeasedMap() {
            if (base_ != nullptr)
                ::munmap(base_, mapped_);
            if (fd_ >= 0)
                unlock();
        }

    } // namespace npz

} // namespace QuantLib
