#include <algorithm>
#include <ql/errors.hpp>
#include <qle/utilities/zipformat.hpp>
#include <qle/utilities/zipreader.hpp>
#include <stdexcept>

namespace QuantLib {

    namespace npz {

        std::vector<Entry> walkEntries(const InputFile& file) {
            std::vector<Entry> entries;
            std::uint64_t pos = 0;
            const std::runtime_error shortRead("npz_load: failed fread");
            for (;;) {
                unsigned char h[30];
                if (file.readSome(pos, h, 30) < 30)
                    throw shortRead;
                std::uint32_t sig = get32(h);
                if (sig == centralSig || sig == endSig || sig == end64Sig) {
                    // The entries are complete only if the archive still ends properly.
                    // (an archive comment of up to 65535 bytes may follow the end record)
                    const std::uint64_t tail =
                        std::min<std::uint64_t>(file.size() - pos, 22 + 0xFFFF);
                    std::vector<unsigned char> buf(std::size_t(tail), 0);
                    bool ended = false;
                    if (tail >= 22 &&
                        file.readSome(file.size() - tail, buf.data(), buf.size()) == buf.size()) {
                        for (std::size_t q = buf.size() - 22; !ended; --q) {
                            ended = get32(&buf[q]) == endSig &&
                                    q + 22 + get16(&buf[q + 20]) == buf.size();
                            if (q == 0)
                                break;
                        }
                    }
                    QL_REQUIRE(ended, "result file "
                                          << file.fileName()
                                          << " is truncated: its central directory at offset "
                                          << pos << " has no end record");
                    break;
                }
                QL_REQUIRE(sig == localSig, "result file " << file.fileName()
                                                           << " has no ZIP entry header at offset "
                                                           << pos);
                std::uint16_t flags = get16(h + 6), method = get16(h + 8);
                std::uint64_t csize = get32(h + 18), usize = get32(h + 22);
                std::size_t n = get16(h + 26), m = get16(h + 28);
                std::string name(n, '\0');
                std::vector<unsigned char> extra(m);
                if (file.readSome(pos + 30, &name[0], n) < n ||
                    file.readSome(pos + 30 + n, extra.data(), m) < m)
                    throw shortRead;
                QL_REQUIRE((flags & 0x9) == 0,
                           "entry '" << name << "' of result file " << file.fileName()
                                     << " is encrypted or has its sizes after the data (flags "
                                     << flags << "); rewrite the archive to a seekable file");
                QL_REQUIRE(method == 0, "entry '" << name << "' of result file " << file.fileName()
                                                  << " is compressed (method " << method
                                                  << "); only stored entries can be read");
                if (usize == 0xFFFFFFFF || csize == 0xFFFFFFFF) {
                    bool found = false;
                    for (std::size_t q = 0; q + 4 <= m;) {
                        std::uint16_t id = get16(&extra[q]), len = get16(&extra[q + 2]);
                        if (q + 4 + len > m)
                            break;
                        if (id == zip64ExtraId) {
                            std::size_t need =
                                (usize == 0xFFFFFFFF ? 8 : 0) + (csize == 0xFFFFFFFF ? 8 : 0);
                            if (len >= need) {
                                const unsigned char* f = &extra[q + 4];
                                if (usize == 0xFFFFFFFF) {
                                    usize = get64(f);
                                    f += 8;
                                }
                                if (csize == 0xFFFFFFFF)
                                    csize = get64(f);
                                found = true;
                            }
                            break;
                        }
                        q += 4 + len;
                    }
                    QL_REQUIRE(found, "entry '" << name << "' of result file " << file.fileName()
                                                << " lacks the ZIP64 sizes in its local header");
                }
                QL_REQUIRE(csize == usize, "entry '" << name << "' of result file "
                                                     << file.fileName() << " is stored with size "
                                                     << csize << " but declares " << usize);
                std::uint64_t start = pos + 30 + n + m;
                std::uint64_t end = checkedAdd(start, usize, "entry size");
                QL_REQUIRE(end <= file.size(),
                           "result file " << file.fileName() << " is truncated: entry '" << name
                                          << "' needs " << usize << " bytes from offset " << start
                                          << " but the file has " << file.size() << " bytes");
                if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".npy") == 0)
                    name.resize(name.size() - 4);
                entries.push_back(Entry{name, start, usize});
                pos = end;
            }
            return entries;
        }

    } // namespace npz

} // namespace QuantLib
