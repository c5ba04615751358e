// Read-only maps of a file that nobody can truncate while they exist.
#ifndef kestrova_qle_utilities_leasedmap_hpp
#define kestrova_qle_utilities_leasedmap_hpp

#include <cstdint>
#include <memory>
#include <qle/utilities/inputfile.hpp>

namespace QuantLib {

    namespace npz {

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
            /*! Lets go of the lease and keeps the map, for a later lock: nobody is held
                back meanwhile, and the map must not be read until lock() succeeds. */
            void unlock();
            /*! Takes the lease again; false (and the map must not be read) when it cannot be
                had or the file no longer covers the map. */
            bool lock();

          private:
            LeasedMap() = default;
            //! takes the lease; whether the file holds the bytes up to \p end
            bool lease(std::uint64_t end);
            int fd_ = -1;
            bool locked_ = false;
            std::uint64_t end_ = 0;
            void* base_ = nullptr;
            std::size_t mapped_ = 0;
            const char* data_ = nullptr;
        };

    } // namespace npz

} // namespace QuantLib

#endif
