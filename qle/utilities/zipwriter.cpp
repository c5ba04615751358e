/*
 * Appends one stored entry to a new or existing ZIP archive. The Appender constructor opens the
 * file and, for an existing archive, reads its end record, any ZIP64 end record, and the whole
 * central directory into memory. beginEntry writes the new local header over the old directory's
 * position and appends a matching record to the in-memory directory. Contents then arrive through
 * write or skip. finish writes the directory and end records after the contents, patches the
 * CRC-32 into both headers and closes the file. addEntry runs this whole sequence for one entry
 * held in memory.
 */
#include <ql/errors.hpp>
#include <qle/utilities/crc32.hpp>
#include <qle/utilities/zipwriter.hpp>
#include <stdexcept>

namespace QuantLib {

    namespace npz {

        Appender::Appender(const std::string& fileName, bool create, std::uint64_t threshold)
            : fileName_(fileName), threshold_(threshold) {
            // r+b allows both reading the old directory and overwriting it in place without
            // truncating the file.
            fp_ = std::fopen(fileName.c_str(), create ? "wb" : "r+b");
            if (fp_ == nullptr)
                throw std::runtime_error("npz_load: Unable to open file " + fileName);
            // Paths arrive a column at a time; a large buffer keeps that to few writes.
            buffer_.resize(std::size_t(1) << 20);
            // setvbuf must come before any other I/O on the stream. buffer_ outlives the stream
            // because the destructor closes fp_ before members are destroyed.
            std::setvbuf(fp_, buffer_.data(), _IOFBF, buffer_.size());
            if (create)
                return;
            // Every failure while reading the old archive closes the file and throws this same
            // error, so no half-opened Appender survives.
            const std::runtime_error headerError(
                "npz_save: header read error while adding to existing zip");
            unsigned char end[22];
            if (fseeko(fp_, 0, SEEK_END) != 0) {
                std::fclose(fp_);
                fp_ = nullptr;
                throw headerError;
            }
            off_t fileSize = ftello(fp_);
            // Each read seeks first, as reads jump between the end record, the locator and the
            // directory.
            auto readAt = [this](std::uint64_t pos, void* out, std::size_t n) {
                return fseeko(fp_, off_t(pos), SEEK_SET) == 0 && std::fread(out, 1, n, fp_) == n;
            };
            // The end record is looked for only in the last 22 bytes, so an existing archive with
            // a comment is rejected here.
            bool ok = fileSize >= 22 && readAt(std::uint64_t(fileSize) - 22, end, 22) &&
                      get32(end) == endSig;
            std::uint64_t count = 0, cdSize = 0, cdOffset = 0;
            // Upper bound for the central directory's end: the end record, or later the ZIP64 end
            // record.
            std::uint64_t endPos = std::uint64_t(fileSize) - 22;
            if (ok) {
                count = get16(end + 10);
                cdSize = get32(end + 12);
                cdOffset = get32(end + 16);
                // ZIP64 records are consulted only when a field holds its saturated value.
                if (count == 0xFFFF || cdSize == 0xFFFFFFFF || cdOffset == 0xFFFFFFFF) {
                    unsigned char loc[20], rec[56];
                    ok = endPos >= 20 && readAt(endPos - 20, loc, 20) && get32(loc) == locator64Sig;
                    std::uint64_t recPos = ok ? get64(loc + 8) : 0;
                    // The ZIP64 record must fit before the locator that points to it.
                    ok = ok && recPos + 56 <= endPos - 20 && readAt(recPos, rec, 56) &&
                         get32(rec) == end64Sig;
                    if (ok) {
                        count = get64(rec + 32);
                        cdSize = get64(rec + 40);
                        cdOffset = get64(rec + 48);
                        // With ZIP64 the directory ends where the ZIP64 end record begins.
                        endPos = recPos;
                    }
                }
            }
            // The old directory must lie inside the file, before its end records.
            ok = ok && cdOffset <= endPos && cdSize <= endPos - cdOffset;
            if (ok) {
                centralDir_.resize(std::size_t(cdSize));
                // An empty directory needs no read, as with an archive whose count is zero.
                ok = cdSize == 0 || readAt(cdOffset, centralDir_.data(), centralDir_.size());
            }
            if (!ok) {
                std::fclose(fp_);
                fp_ = nullptr;
                throw headerError;
            }
            // entries_ starts at the old count, and beginEntry adds the new entry.
            entries_ = count;
            // The new local header goes where the old directory began, so old entries keep their
            // offsets and the directory is rewritten after the new contents.
            oldCdOffset_ = cdOffset;
        }

        Appender::~Appender() {
            if (fp_ != nullptr)
                std::fclose(fp_);
        }

        // QL_FAIL always throws, so callers treat fail as not returning.
        void Appender::fail(const std::string& what) const {
            QL_FAIL("error writing result file " << fileName_ << ": " << what);
        }

        void Appender::beginEntry(const std::string& entryName, std::uint64_t contentsLength,
                                  std::uint32_t crc) {
            QL_REQUIRE(fp_ != nullptr, "result file " << fileName_ << " is already closed");
            // Name lengths are 16-bit fields in both headers.
            QL_REQUIRE(entryName.size() <= 0xFFFF, "entry name too long: " << entryName);
            localOffset_ = oldCdOffset_;
            contentsLength_ = contentsLength;
            // Sizes or offsets at or above threshold_ are written as 0xFFFFFFFF with their values
            // in a ZIP64 extra block. A threshold of 1000 makes a 1500-byte entry bigSize.
            const bool bigSize = contentsLength >= threshold_;
            const bool bigOffset = localOffset_ >= threshold_;
            const std::uint32_t size32 = bigSize ? 0xFFFFFFFFU : std::uint32_t(contentsLength);

            std::vector<char> local;
            put32(local, localSig);
            // Version needed is 45 when ZIP64 fields are used, otherwise 20.
            put16(local, bigSize ? 45 : 20);
            put16(local, 0);
            put16(local, 0);
            put16(local, 0);
            put16(local, 0);
            put32(local, crc);
            put32(local, size32);
            put32(local, size32);
            put16(local, std::uint16_t(entryName.size()));
            // The local ZIP64 block is 20 bytes: 4 bytes of id and length, then both 8-byte sizes.
            put16(local, bigSize ? 20 : 0);
            local.insert(local.end(), entryName.begin(), entryName.end());
            if (bigSize) {
                put16(local, zip64ExtraId);
                put16(local, 16);
                put64(local, contentsLength);
                put64(local, contentsLength);
            }

            std::vector<char> extra;
            // The central ZIP64 block holds 8 bytes per saturated field, in the order
            // uncompressed, compressed, offset. With both flags set its length is 24.
            if (bigSize || bigOffset) {
                put16(extra, zip64ExtraId);
                put16(extra, std::uint16_t(8 * ((bigSize ? 2 : 0) + (bigOffset ? 1 : 0))));
                if (bigSize) {
                    put64(extra, contentsLength);
                    put64(extra, contentsLength);
                }
                if (bigOffset)
                    put64(extra, localOffset_);
            }
            std::vector<char>& cd = centralDir_;
            std::size_t recordStart = cd.size();
            put32(cd, centralSig);
            // Version made by and version needed both follow whether a ZIP64 block is present.
            put16(cd, extra.empty() ? 20 : 45);
            put16(cd, extra.empty() ? 20 : 45);
            put16(cd, 0);
            put16(cd, 0);
            put16(cd, 0);
            put16(cd, 0);
            put32(cd, crc);
            put32(cd, size32);
            put32(cd, size32);
            put16(cd, std::uint16_t(entryName.size()));
            put16(cd, std::uint16_t(extra.size()));
            put16(cd, 0);
            put16(cd, 0);
            put16(cd, 0);
            put32(cd, 0);
            // Local header offset, saturated when bigOffset so the reader takes it from the extra
            // block.
            put32(cd, bigOffset ? 0xFFFFFFFFU : std::uint32_t(localOffset_));
            cd.insert(cd.end(), entryName.begin(), entryName.end());
            cd.insert(cd.end(), extra.begin(), extra.end());
            // CRC-32 sits 16 bytes into a central record, where finish overwrites it.
            centralCrcPos_ = recordStart + 16;
            ++entries_;

            // CRC-32 sits 14 bytes into the local header.
            localCrcPos_ = localOffset_ + 14;
            if (fseeko(fp_, off_t(localOffset_), SEEK_SET) != 0)
                fail(errnoText());
            if (std::fwrite(local.data(), 1, local.size(), fp_) != local.size())
                fail(errnoText());
            // Contents begin right after the local header, name and any ZIP64 block.
            dataStart_ = localOffset_ + local.size();
            written_ = 0;
        }

        void Appender::write(const void* data, std::size_t bytes) {
            QL_REQUIRE(fp_ != nullptr, "result file " << fileName_ << " is already closed");
            // written_ never exceeds contentsLength_, so the subtraction cannot wrap.
            QL_REQUIRE(bytes <= contentsLength_ - written_,
                       "entry of result file " << fileName_ << " takes " << contentsLength_
                                               << " bytes; " << written_ + bytes
                                               << " would be written");
            if (bytes > 0 && std::fwrite(data, 1, bytes, fp_) != bytes)
                fail(errnoText());
            written_ += bytes;
        }

        void Appender::skip(std::uint64_t bytes) {
            QL_REQUIRE(fp_ != nullptr, "result file " << fileName_ << " is already closed");
            QL_REQUIRE(bytes <= contentsLength_ - written_,
                       "entry of result file " << fileName_ << " takes " << contentsLength_
                                               << " bytes; " << written_ + bytes
                                               << " would be written");
            // The flush pushes buffered bytes out and reports their error before the stream moves
            // past bytes written through other means.
            if (std::fflush(fp_) != 0 || fseeko(fp_, off_t(position() + bytes), SEEK_SET) != 0)
                fail(errnoText());
            written_ += bytes;
        }

        void Appender::finish(std::uint32_t crc) {
            QL_REQUIRE(fp_ != nullptr, "result file " << fileName_ << " is already closed");
            QL_REQUIRE(written_ == contentsLength_,
                       "entry of result file " << fileName_ << " takes " << contentsLength_
                                               << " bytes but " << written_ << " were written");
            // The CRC-32 is stored little-endian in the in-memory central record before the
            // directory is written.
            for (int i = 0; i < 4; ++i)
                centralDir_[centralCrcPos_ + i] = char((crc >> (8 * i)) & 0xFF);
            // The directory follows the contents directly; write and skip leave the stream at this
            // offset.
            const std::uint64_t cdOffset = dataStart_ + contentsLength_;
            const std::uint64_t cdSize = centralDir_.size();
            std::vector<char> tail;
            // 0xFFFF entries or sizes and offsets at the threshold cannot go in the plain end
            // record's 16- and 32-bit fields.
            const bool zip64 = entries_ >= 0xFFFF || cdSize >= threshold_ || cdOffset >= threshold_;
            if (zip64) {
                // The ZIP64 end record goes right after the directory, and the locator names its
                // offset.
                const std::uint64_t recPos = cdOffset + cdSize;
                put32(tail, end64Sig);
                // The record's size field counts the 44 bytes after its own first 12 bytes.
                put64(tail, 44);
                put16(tail, 45);
                put16(tail, 45);
                put32(tail, 0);
                put32(tail, 0);
                put64(tail, entries_);
                put64(tail, entries_);
                put64(tail, cdSize);
                put64(tail, cdOffset);
                put32(tail, locator64Sig);
                put32(tail, 0);
                put64(tail, recPos);
                // The locator's total disk count is one.
                put32(tail, 1);
            }
            put32(tail, endSig);
            put16(tail, 0);
            put16(tail, 0);
            // Saturated values send a reader to the ZIP64 record.
            put16(tail, zip64 ? 0xFFFF : std::uint16_t(entries_));
            put16(tail, zip64 ? 0xFFFF : std::uint16_t(entries_));
            put32(tail, zip64 ? 0xFFFFFFFFU : std::uint32_t(cdSize));
            put32(tail, zip64 ? 0xFFFFFFFFU : std::uint32_t(cdOffset));
            put16(tail, 0);
            if (std::fwrite(centralDir_.data(), 1, centralDir_.size(), fp_) != centralDir_.size() ||
                std::fwrite(tail.data(), 1, tail.size(), fp_) != tail.size())
                fail(errnoText());
            unsigned char c[4];
            for (int i = 0; i < 4; ++i)
                c[i] = (unsigned char)((crc >> (8 * i)) & 0xFF);
            // The local header's CRC-32 is patched last, after the whole tail is written.
            if (fseeko(fp_, off_t(localCrcPos_), SEEK_SET) != 0 || std::fwrite(c, 1, 4, fp_) != 4)
                fail(errnoText());
            // Buffered write errors can appear only at flush, so both are checked before closing.
            bool flushed = std::fflush(fp_) == 0 && !std::ferror(fp_);
            // The error text is taken before fclose can change errno.
            std::string reason = flushed ? std::string() : errnoText();
            int closed = std::fclose(fp_);
            // Cleared so the destructor does not close the stream again and later calls fail as
            // already closed.
            fp_ = nullptr;
            if (!flushed)
                fail(reason);
            if (closed != 0)
                fail(errnoText());
        }

        void addEntry(const std::string& fileName, bool create, const std::string& entryName,
                      const std::vector<char>& npyHeader, const void* data, std::size_t bytes,
                      std::uint64_t zip64Threshold) {
            Appender a(fileName, create, zip64Threshold);
            // The CRC-32 is computed over header and data up front, so beginEntry already writes
            // the final value and finish rewrites the same one.
            std::uint32_t crc = crc32_update(0, npyHeader.data(), npyHeader.size());
            if (bytes > 0)
                crc = crc32_update(crc, data, bytes);
            // The entry's length is the NPY header plus the data bytes, summed in 64 bits.
            a.beginEntry(entryName, npyHeader.size() + std::uint64_t(bytes), std::uint32_t(crc));
            a.write(npyHeader.data(), npyHeader.size());
            a.write(data, bytes);
            // finish also closes the file, before the Appender's destructor runs.
            a.finish(std::uint32_t(crc));
        }

    } // namespace npz

} // namespace QuantLib
