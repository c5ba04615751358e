// A second, independent reading of a result archive, written apart from the reader and as
// plainly as possible: the end record, the central directory, each entry's local header
// length, the NPY header's shape and order found by text search, zlib's CRC-32. The fuzz
// harness compares the reader's answers with it.
#ifndef kestrova_tests_fuzz_referenceparse_hpp
#define kestrova_tests_fuzz_referenceparse_hpp

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include <zlib.h>

namespace kestrova_fuzz {

    struct RefEntry {
        std::uint64_t start = 0, length = 0; // contents within the archive
        std::uint32_t crc = 0;               // as the central directory records it
        bool crcOk = false;                  // zlib's CRC-32 of the contents agrees
        bool npy = false;                    // the contents start with an NPY header we read
        std::uint64_t dataStart = 0;         // first byte after the NPY header
        std::vector<std::uint64_t> shape;
        bool fortran = false;
    };

    //! entry name without ".npy" -> entry; empty when no central directory is found
    class ReferenceArchive {
      public:
        ReferenceArchive(const std::uint8_t* data, std::size_t size) : p_(data), n_(size) {
            parse();
        }
        const std::map<std::string, RefEntry>& entries() const { return entries_; }
        const RefEntry* find(const std::string& name) const {
            auto it = entries_.find(name);
            return it == entries_.end() ? nullptr : &it->second;
        }
        bool has(std::uint64_t at, std::uint64_t len) const { return at <= n_ && len <= n_ - at; }
        std::uint64_t u(std::uint64_t at, int bytes) const {
            std::uint64_t v = 0;
            for (int i = bytes - 1; i >= 0; --i)
                v = (v << 8) | p_[at + i];
            return v;
        }
        const std::uint8_t* at(std::uint64_t offset) const { return p_ + offset; }
        //! every record of the directory, shadowed ones included, has a sound CRC-32
        bool allSound() const { return allSound_; }

      private:
        void parse() {
            if (n_ < 22)
                return;
            std::uint64_t e = n_ - 22;
            for (;;) { // the end record: its comment runs to the end of the file
                if (u(e, 4) == 0x06054b50 && e + 22 + u(e + 20, 2) == n_)
                    break;
                if (e == 0 || n_ - e > 22 + 0xFFFF)
                    return;
                --e;
            }
            std::uint64_t count = u(e + 10, 2), cdSize = u(e + 12, 4), cdAt = u(e + 16, 4);
            if (e >= 20 && u(e - 20, 4) == 0x07064b50) {
                std::uint64_t r = u(e - 20 + 8, 8);
                if (!has(r, 56) || u(r, 4) != 0x06064b50)
                    return;
                count = u(r + 32, 8);
                cdSize = u(r + 40, 8);
                cdAt = u(r + 48, 8);
            }
            if (!has(cdAt, cdSize))
                return;
            std::uint64_t q = cdAt;
            for (std::uint64_t i = 0; i < count; ++i) {
                if (!has(q, 46) || q + 46 > cdAt + cdSize || u(q, 4) != 0x02014b50)
                    return;
                const std::uint64_t nameLen = u(q + 28, 2), extraLen = u(q + 30, 2),
                                    commentLen = u(q + 32, 2);
                if (!has(q + 46, nameLen + extraLen))
                    return;
                std::string name(reinterpret_cast<const char*>(p_ + q + 46), nameLen);
                std::uint64_t usize = u(q + 24, 4), csize = u(q + 20, 4), local = u(q + 42, 4);
                // ZIP64 extra: the fields that overflowed, in order
                for (std::uint64_t x = q + 46 + nameLen; x + 4 <= q + 46 + nameLen + extraLen;) {
                    const std::uint64_t id = u(x, 2), len = u(x + 2, 2);
                    if (id == 1) {
                        std::uint64_t f = x + 4;
                        if (usize == 0xFFFFFFFF && f + 8 <= x + 4 + len)
                            usize = u(f, 8), f += 8;
                        if (csize == 0xFFFFFFFF && f + 8 <= x + 4 + len)
                            csize = u(f, 8), f += 8;
                        if (local == 0xFFFFFFFF && f + 8 <= x + 4 + len)
                            local = u(f, 8);
                    }
                    x += 4 + len;
                }
                RefEntry r;
                r.crc = std::uint32_t(u(q + 16, 4));
                if (has(local, 30) && u(local, 4) == 0x04034b50) {
                    r.start = local + 30 + u(local + 26, 2) + u(local + 28, 2);
                    r.length = usize;
                    if (csize == usize && has(r.start, r.length)) {
                        r.crcOk = std::uint32_t(crc32_z(0, p_ + r.start, r.length)) == r.crc;
                        allSound_ = allSound_ && r.crcOk;
                        readNpy(r);
                        // named as the reader names them; the last record of a name counts
                        if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".npy") == 0)
                            name.resize(name.size() - 4);
                        entries_[name] = r;
                    }
                }
                q += 46 + nameLen + extraLen + commentLen;
            }
        }

        void readNpy(RefEntry& r) {
            if (r.length < 10 || std::memcmp(p_ + r.start, "\x93NUMPY", 6) != 0)
                return;
            const int major = p_[r.start + 6];
            const std::uint64_t pre = major == 1 ? 10 : 12;
            if (r.length < pre)
                return;
            const std::uint64_t len = major == 1 ? u(r.start + 8, 2) : u(r.start + 8, 4);
            if (pre + len > r.length)
                return;
            const std::string h(reinterpret_cast<const char*>(p_ + r.start + pre), len);
            // the value after a key, spaces allowed around the colon as in a Python literal
            auto valueOf = [&h](const char* key) {
                std::string::size_type c = h.find(key);
                if (c == std::string::npos)
                    return c;
                c += std::strlen(key);
                while (c < h.size() && h[c] == ' ')
                    ++c;
                if (c >= h.size() || h[c] != ':')
                    return std::string::npos;
                ++c;
                while (c < h.size() && h[c] == ' ')
                    ++c;
                return c;
            };
            const std::string::size_type s = valueOf("'shape'");
            const std::string::size_type o = valueOf("'fortran_order'");
            if (s == std::string::npos || o == std::string::npos || h.compare(s, 1, "(") != 0)
                return;
            r.fortran = h.compare(o, 4, "True") == 0;
            for (std::string::size_type c = s + 1; c < h.size() && h[c] != ')';) {
                if (h[c] >= '0' && h[c] <= '9') {
                    std::uint64_t v = 0;
                    while (c < h.size() && h[c] >= '0' && h[c] <= '9' && v < (1ULL << 58))
                        v = v * 10 + std::uint64_t(h[c++] - '0');
                    r.shape.push_back(v);
                } else {
                    ++c;
                }
            }
            r.dataStart = r.start + pre + len;
            r.npy = true;
        }

        const std::uint8_t* p_;
        std::uint64_t n_;
        std::map<std::string, RefEntry> entries_;
        bool allSound_ = true;
    };

} // namespace kestrova_fuzz

#endif
