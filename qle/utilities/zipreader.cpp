/*
 * Reads a stored-only ZIP archive's table of contents and checks entry contents against their
 * CRC-32. readDirectory drives the read: readEnd finds the end record by scanning back from the
 * file's end and, when a locator precedes it, takes counts and offsets from the ZIP64 record
 * instead. Each central record is then parsed, with applyZip64 widening saturated fields.
 * checkLocal confirms every entry's local header and fixes where its contents begin, and a sort by
 * offset rules out overlapping entries. The returned entries can then go to verifyEntry, or to
 * crcOfRange and checkCrc, which reread the contents in 1 MiB chunks.
 */
#include <algorithm>
#include <iomanip>
#include <ql/errors.hpp>
#include <qle/utilities/crc32.hpp>
#include <qle/utilities/interruption.hpp>
#include <qle/utilities/zipformat.hpp>
#include <qle/utilities/zipreader.hpp>
#include <sstream>
#include <stdexcept>

namespace QuantLib {

    namespace npz {

        namespace {

            // Fixed byte lengths of the ZIP end record, ZIP64 locator, ZIP64 end record, central
            // record and local header, before any variable-length name, extra field or comment.
            const std::uint64_t endRecordSize = 22, locatorSize = 20, end64RecordSize = 56;
            const std::uint64_t centralRecordSize = 46, localHeaderSize = 30;
            // Largest archive comment a 16-bit length can declare; it bounds how far back from the
            // file's end the end record can start.
            const std::uint64_t maxComment = 0xFFFF;

            // Entry count, byte size and start offset of the central directory, as the end record
            // or the ZIP64 end record gives them.
            struct Directory {
                std::uint64_t count = 0, offset = 0, size = 0;
            };

            // Eight zero-padded hex digits, so 0xABC prints as 0x00000abc.
            std::string hex(std::uint32_t v) {
                std::ostringstream s;
                s << "0x" << std::hex << std::setw(8) << std::setfill('0') << v;
                return s.str();
            }

            // A name as text a message can carry: control bytes written as \xNN.
            std::string printableName(const std::string& name) {
                // Bytes 0x00-0x1F and 0x7F are escaped, so a name holding byte 0x01 prints as
                // \x01; every other byte passes through unchanged.
                std::ostringstream s;
                for (unsigned char c : name) {
                    if (c < 0x20 || c == 0x7f)
                        s << "\\x" << std::hex << std::setw(2) << std::setfill('0') << int(c)
                          << std::dec;
                    else
                        s << char(c);
                }
                return s.str();
            }

            // Where the end record sits and what it says; nothing past it but its comment.
            bool findEndRecord(const InputFile& file, std::uint64_t& at, unsigned char rec[22]) {
                // Too short for even an end record with no comment.
                if (file.size() < endRecordSize)
                    return false;
                // Reads at most 22 + 65535 bytes from the end. A 100-byte file gives tail = 100,
                // so the whole file is scanned.
                const std::uint64_t tail = std::min(file.size(), endRecordSize + maxComment);
                std::vector<unsigned char> buf(std::size_t(tail), 0);
                if (file.readSome(file.size() - tail, buf.data(), buf.size()) != buf.size())
                    return false;
                // Scans backwards so the record nearest the end wins. A signature also counts only
                // if its comment length reaches exactly to the end of the file, which rejects
                // signature bytes that happen to sit inside a comment.
                for (std::size_t q = buf.size() - endRecordSize;; --q) {
                    if (get32(&buf[q]) == endSig &&
                        q + endRecordSize + get16(&buf[q + 20]) == buf.size()) {
                        // buf starts at file offset size - tail. With size 100 and a match at q =
                        // 78 with no comment, the record is at 78.
                        at = file.size() - tail + q;
                        std::copy(&buf[q], &buf[q] + endRecordSize, rec);
                        return true;
                    }
                    // q is unsigned, so the loop stops here rather than by a condition that could
                    // go below zero.
                    if (q == 0)
                        return false;
                }
            }

            // Called once no end record is found; it tells a file that is not a ZIP archive apart
            // from one whose writer stopped before writing the end record.
            [[noreturn]] void noArchive(const InputFile& file) {
                unsigned char sig[4];
                // A file with local data must hold at least one 30-byte local header, so a shorter
                // file or a failed read gets the generic read error.
                if (file.size() < localHeaderSize || file.readSome(0, sig, 4) < 4)
                    throw std::runtime_error("npz_load: failed fread");
                QL_REQUIRE(get32(sig) == localSig,
                           "result file " << file.fileName()
                                          << " is not a ZIP archive: no ZIP entry header at "
                                             "offset 0 and no end record");
                // The file starts with an entry header but has no end record, so it was cut short.
                QL_FAIL("result file " << file.fileName()
                                       << " is truncated: it has no end of central directory "
                                          "record (the run that wrote it did not finish)");
            }

            // dirEnd receives the offset the central directory must end at or before: the end
            // record, or the ZIP64 end record when one is used.
            Directory readEnd(const InputFile& file, std::uint64_t& dirEnd) {
                unsigned char end[22];
                std::uint64_t endAt = 0;
                if (!findEndRecord(file, endAt, end))
                    noArchive(file);
                const std::string name = file.fileName();
                // Non-zero disk numbers in bytes 4 and 6 mean the directory spans several volumes.
                QL_REQUIRE(get16(end + 4) == 0 && get16(end + 6) == 0,
                           "result file " << name << " is a multi-volume archive");
                Directory d;
                d.count = get16(end + 10);
                d.size = get32(end + 12);
                d.offset = get32(end + 16);
                dirEnd = endAt;
                unsigned char loc[20];
                // A ZIP64 locator, if present, sits in the 20 bytes right before the end record.
                const bool located = endAt >= locatorSize &&
                                     file.readSome(endAt - locatorSize, loc, 20) == 20 &&
                                     get32(loc) == locator64Sig;
                if (located) {
                    const std::uint64_t recAt = get64(loc + 8);
                    unsigned char rec[56];
                    // The 56-byte ZIP64 end record must fit wholly between its claimed offset and
                    // the locator. Testing recAt <= endAt - 20 first keeps the subtraction from
                    // wrapping.
                    QL_REQUIRE(recAt <= endAt - locatorSize &&
                                   endAt - locatorSize - recAt >= end64RecordSize &&
                                   file.readSome(recAt, rec, 56) == 56 && get32(rec) == end64Sig,
                               "result file " << name
                                              << " has a ZIP64 locator but no ZIP64 end record at "
                                                 "offset "
                                              << recAt);
                    // Disk numbers at bytes 16 and 20 of the ZIP64 record must be zero, as in the
                    // plain end record.
                    QL_REQUIRE(get32(rec + 16) == 0 && get32(rec + 20) == 0,
                               "result file " << name << " is a multi-volume archive");
                    d.count = get64(rec + 32);
                    d.size = get64(rec + 40);
                    d.offset = get64(rec + 48);
                    // With ZIP64 the central directory ends where the ZIP64 end record starts.
                    dirEnd = recAt;
                } else {
                    // Saturated 16- or 32-bit values mean the real ones live only in a ZIP64
                    // record, and none was found.
                    QL_REQUIRE(d.count != 0xFFFF && d.size != 0xFFFFFFFF && d.offset != 0xFFFFFFFF,
                               "result file " << name << " lacks its ZIP64 end record");
                }
                // Written as size <= dirEnd - offset after offset <= dirEnd, so the sum offset +
                // size is never formed and cannot overflow.
                QL_REQUIRE(d.offset <= dirEnd && d.size <= dirEnd - d.offset,
                           "result file " << name << " is damaged: its central directory of "
                                          << d.size << " bytes at offset " << d.offset
                                          << " does not end before offset " << dirEnd);
                // Every record takes at least 46 bytes: the count cannot outgrow the directory.
                QL_REQUIRE(d.count <= d.size / centralRecordSize,
                           "result file " << name << " is damaged: its central directory of "
                                          << d.size << " bytes cannot hold " << d.count
                                          << " entries");
                return d;
            }

            // Replaces the 32-bit fields that hold 0xFFFFFFFF by their ZIP64 values, in the
            // order the format gives them (uncompressed, compressed size, local offset).
            bool applyZip64(const unsigned char* extra, std::size_t m, std::uint64_t* fields[],
                            std::size_t nFields) {
                // Each saturated field needs one 8-byte value in the ZIP64 block. With usize and
                // offset saturated and csize not, need = 16, and the first value goes to usize,
                // the second to offset.
                std::size_t need = 0;
                for (std::size_t i = 0; i < nFields; ++i)
                    need += *fields[i] == 0xFFFFFFFF ? 8 : 0;
                if (need == 0)
                    return true;
                // Extra data is a chain of blocks, each with a 2-byte id and 2-byte length header,
                // and the loop walks them until the ZIP64 one.
                for (std::size_t q = 0; q + 4 <= m;) {
                    const std::uint16_t id = get16(extra + q), len = get16(extra + q + 2);
                    // A block that claims more bytes than remain makes the whole extra field
                    // unreadable.
                    if (q + 4 + len > m)
                        return false;
                    if (id == zip64ExtraId) {
                        // The ZIP64 block may carry more values than needed, but not fewer.
                        if (len < need)
                            return false;
                        const unsigned char* f = extra + q + 4;
                        for (std::size_t i = 0; i < nFields; ++i)
                            if (*fields[i] == 0xFFFFFFFF) {
                                *fields[i] = get64(f);
                                f += 8;
                            }
                        return true;
                    }
                    q += 4 + len;
                }
                // Fields were saturated but no ZIP64 block supplied their values.
                return false;
            }

            // An entry while the directory is read: rawName keeps the stored name with any .npy
            // suffix, and localOffset is where its local header starts.
            struct Listed {
                Entry entry;
                std::string rawName;
                std::uint64_t localOffset = 0;
            };

            // Reads the local header of a listed entry and checks it against the directory.
            void checkLocal(const InputFile& file, Listed& l, std::uint64_t dirOffset) {
                const std::string& fn = file.fileName();
                const std::string& name = l.rawName;
                unsigned char h[30];
                // Comparing localOffset with the size before subtracting keeps size - localOffset
                // from wrapping.
                QL_REQUIRE(l.localOffset <= file.size() && file.size() - l.localOffset >= 30 &&
                               file.readSome(l.localOffset, h, 30) == 30 && get32(h) == localSig,
                           "result file " << fn << " has no ZIP entry header at offset "
                                          << l.localOffset << " where its central directory "
                                          << "puts entry '" << name << "'");
                // Local header layout: flags at 6, method at 8, CRC-32 at 14, compressed size at
                // 18, uncompressed size at 22, name length at 26, extra length at 28.
                const std::uint16_t flags = get16(h + 6), method = get16(h + 8);
                std::uint64_t csize = get32(h + 18), usize = get32(h + 22);
                const std::size_t n = get16(h + 26), m = get16(h + 28);
                std::string localName(n, '\0');
                std::vector<unsigned char> extra(m);
                if (file.readSome(l.localOffset + 30, &localName[0], n) < n ||
                    file.readSome(l.localOffset + 30 + n, extra.data(), m) < m)
                    throw std::runtime_error("npz_load: failed fread");
                // Bit 0 marks encryption and bit 3 a data descriptor after the contents; either
                // leaves the header's sizes or bytes unusable here.
                QL_REQUIRE((flags & 0x9) == 0,
                           "entry '" << name << "' of result file " << fn
                                     << " is encrypted or has its sizes after the data (flags "
                                     << flags << "); rewrite the archive to a seekable file");
                QL_REQUIRE(method == 0, "entry '" << name << "' of result file " << fn
                                                  << " is compressed (method " << method
                                                  << "); only stored entries can be read");
                // A local header's ZIP64 block holds only the two sizes, uncompressed first, so no
                // offset field is passed.
                std::uint64_t* sizes[] = {&usize, &csize};
                QL_REQUIRE(applyZip64(extra.data(), m, sizes, 2),
                           "entry '" << name << "' of result file " << fn
                                     << " lacks the ZIP64 sizes in its local header");
                // Contents start right after the fixed header, the local name and the local extra
                // field, whose length may differ from the central one.
                const std::uint64_t start = l.localOffset + 30 + n + m;
                const std::uint64_t end = checkedAdd(start, usize, "entry size");
                QL_REQUIRE(end <= file.size(),
                           "result file " << fn << " is truncated: entry '" << name << "' needs "
                                          << usize << " bytes from offset " << start
                                          << " but the file has " << file.size() << " bytes");
                const Entry& e = l.entry;
                // The local copy must repeat the directory's name, size and CRC-32 exactly, and
                // stored contents have equal compressed and uncompressed sizes.
                QL_REQUIRE(localName == name && csize == usize && usize == e.contentsLength &&
                               get32(h + 14) == e.crc,
                           "entry '" << name << "' of result file " << fn
                                     << " has a local header that contradicts the central "
                                        "directory: local name '"
                                     << localName << "', sizes " << csize << "/" << usize
                                     << ", CRC-32 " << hex(get32(h + 14)) << "; directory size "
                                     << e.contentsLength << ", CRC-32 " << hex(e.crc));
                QL_REQUIRE(end <= dirOffset, "entry '" << name << "' of result file " << fn
                                                       << " runs into the central directory");
                // Only here does an entry get its contents offset, so overlap checks and readers
                // use the local header's own layout.
                l.entry.contentsOffset = start;
            }
        } // namespace

        // Every check throws; nothing is returned for an archive that fails any of them.
        std::vector<Entry> readDirectory(const InputFile& file) {
            const std::string& fn = file.fileName();
            std::uint64_t dirEnd = 0;
            const Directory d = readEnd(file, dirEnd);
            // readEnd has bounded size by the directory end, so this buffer never exceeds the
            // file.
            std::vector<unsigned char> dir(std::size_t(d.size));
            file.readExact(d.offset, dir.data(), dir.size(), "npz_load");

            std::vector<Listed> listed;
            listed.reserve(std::size_t(d.count));
            std::size_t p = 0;
            // Central records lie back to back: 46 fixed bytes, then name, extra and comment,
            // whose lengths sit at offsets 28, 30 and 32.
            for (std::uint64_t i = 0; i < d.count; ++i) {
                QL_REQUIRE(dir.size() - p >= centralRecordSize && get32(&dir[p]) == centralSig,
                           "result file " << fn << " has a damaged central directory: record " << i
                                          << " of " << d.count << " at offset " << d.offset + p
                                          << " is missing");
                const unsigned char* r = &dir[p];
                const std::size_t n = get16(r + 28), m = get16(r + 30), k = get16(r + 32);
                // dir.size() - p >= 46 already holds, so this subtraction cannot wrap.
                QL_REQUIRE(dir.size() - p - centralRecordSize >= n + m + k,
                           "result file " << fn << " has a damaged central directory: record " << i
                                          << " runs past its end");
                Listed l;
                l.rawName.assign(reinterpret_cast<const char*>(r) + 46, n);
                // numpy cuts such a name at the NUL and finds another entry than we would
                const std::size_t nul = l.rawName.find('\0');
                QL_REQUIRE(nul == std::string::npos,
                           "entry '" << printableName(l.rawName) << "' of result file " << fn
                                     << " has a NUL byte in its name (at position " << nul
                                     << "): the file is damaged");
                const std::uint16_t method = get16(r + 10);
                QL_REQUIRE(method == 0, "entry '" << l.rawName << "' of result file " << fn
                                                  << " is compressed (method " << method
                                                  << "); only stored entries can be read");
                // Central record fields: CRC-32 at 16, compressed size at 20, uncompressed at 24,
                // disk number at 34, local header offset at 42.
                std::uint64_t csize = get32(r + 20), usize = get32(r + 24);
                std::uint64_t disk = get16(r + 34), offset = get32(r + 42);
                // Order uncompressed, compressed, offset is the order of values in a ZIP64 block.
                std::uint64_t* fields[] = {&usize, &csize, &offset};
                QL_REQUIRE(applyZip64(r + 46 + n, m, fields, 3) && disk == 0,
                           "entry '" << l.rawName << "' of result file " << fn
                                     << " has an unreadable central directory record");
                QL_REQUIRE(csize == usize, "entry '" << l.rawName << "' of result file " << fn
                                                     << " is stored with size " << csize
                                                     << " but declares " << usize);
                // CRC-32 and length come from the directory and are later matched against the
                // local header by checkLocal.
                l.entry.crc = get32(r + 16);
                l.entry.contentsLength = usize;
                l.localOffset = offset;
                listed.push_back(l);
                p += centralRecordSize + n + m + k;
            }
            // After count records the cursor must land exactly on the directory's end; leftover
            // bytes mean the count and size disagree.
            QL_REQUIRE(p == dir.size(), "result file " << fn << " has " << dir.size() - p
                                                       << " unaccounted bytes in its central "
                                                          "directory");

            // Runs after the whole directory is parsed, so a bad local header is reported only for
            // an archive whose directory is sound.
            for (Listed& l : listed)
                checkLocal(file, l, d.offset);
            // Entries sharing bytes would let one entry's contents masquerade as another's.
            std::vector<const Listed*> byOffset;
            // Pointers stay valid because listed is not resized after this point.
            for (const Listed& l : listed)
                byOffset.push_back(&l);
            std::sort(byOffset.begin(), byOffset.end(), [](const Listed* a, const Listed* b) {
                return a->localOffset < b->localOffset;
            });
            for (std::size_t i = 1; i < byOffset.size(); ++i) {
                const Listed& a = *byOffset[i - 1];
                // Compares each entry's contents end with the next header's start. Contents at
                // 62..162 and a next header at 150 fail.
                QL_REQUIRE(a.entry.contentsOffset + a.entry.contentsLength <=
                               byOffset[i]->localOffset,
                           "result file " << fn << " is damaged: entries '" << a.rawName
                                          << "' and '" << byOffset[i]->rawName << "' overlap");
            }

            // Output keeps the directory's order, not the offset order used above.
            std::vector<Entry> entries;
            entries.reserve(listed.size());
            for (Listed& l : listed) {
                std::string name = l.rawName;
                // Only a trailing .npy is removed, so arr_0.npy becomes arr_0; a name of exactly
                // .npy becomes empty.
                if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".npy") == 0)
                    name.resize(name.size() - 4);
                l.entry.name = name;
                entries.push_back(l.entry);
            }
            return entries;
        }

        // The result chains: passing an earlier CRC continues it over the new bytes.
        std::uint32_t crcOfRange(const InputFile& file, std::uint64_t offset, std::uint64_t length,
                                 std::uint32_t crc) {
            // Small enough to stay in cache between the read and the checksum.
            std::vector<char> buf(std::size_t(std::min<std::uint64_t>(length, 1 << 20)));
            // 2.5 MiB is read as 1 MiB, 1 MiB and 0.5 MiB. A zero length leaves the buffer empty
            // and returns crc unchanged.
            for (std::uint64_t done = 0; done < length;) {
                const std::size_t n =
                    std::size_t(std::min<std::uint64_t>(buf.size(), length - done));
                // Checked before each chunk, so a long check can be stopped between reads.
                checkInterruption();
                file.readExact(offset + done, buf.data(), n, "npz_load");
                crc = crc32_update(crc, buf.data(), n);
                done += n;
            }
            return crc;
        }

        // Throws when the values differ, with both in eight-digit hex.
        void checkCrc(const InputFile& file, const Entry& entry, std::uint32_t computed) {
            QL_REQUIRE(computed == entry.crc,
                       "entry '" << entry.name << ".npy' of result file " << file.fileName()
                                 << " fails its CRC-32 check (recorded " << hex(entry.crc)
                                 << ", contents give " << hex(computed)
                                 << "): the file is damaged");
        }

        // Starts from CRC 0 over the whole contents, the same value the central directory records.
        void verifyEntry(const InputFile& file, const Entry& entry) {
            checkCrc(file, entry, crcOfRange(file, entry.contentsOffset, entry.contentsLength));
        }

    } // namespace npz

} // namespace QuantLib
