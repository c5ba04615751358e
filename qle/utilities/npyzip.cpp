/*
 * Writes and reads ZIP archives whose entries are uncompressed NPY arrays. On the write side,
 * npy_header and npy_header_structured build a version 1.0 NPY header, and addEntry computes the
 * CRC over that header plus the data. It then drives an Appender through a fixed order: construct
 * (which, for an existing archive, loads the old central directory), beginEntry, write calls that
 * together give exactly the declared length, then finish. finish writes the directory and end
 * records, patches the CRC and closes the file, so each Appender adds a single entry. On the read
 * side, InputFile does positional reads, walkEntries lists the stored entries by walking their
 * local headers, readNpyHeader parses each header's dict with a small literal parser, and
 * LeasedMap maps a data range under a read lease.
 */
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <ql/errors.hpp>
#include <qle/utilities/crc32.hpp>
#include <qle/utilities/npyzip.hpp>
#include <sstream>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "result files store native doubles and are read as little-endian"
#endif

namespace QuantLib {

    namespace {

        // Standard ZIP record signatures and the ZIP64 extra-field id, compared against
        // little-endian reads from the file and written back with put32/put16.
        const std::uint32_t localSig = 0x04034b50;
        const std::uint32_t centralSig = 0x02014b50;
        const std::uint32_t endSig = 0x06054b50;
        const std::uint32_t end64Sig = 0x06064b50;
        const std::uint32_t locator64Sig = 0x07064b50;
        const std::uint16_t zip64ExtraId = 0x0001;

        // Appends v in little-endian byte order, as the ZIP and NPY formats require; put32 and
        // put64 do the same for wider values.
        void put16(std::vector<char>& b, std::uint16_t v) {
            b.push_back(char(v & 0xFF));
            b.push_back(char((v >> 8) & 0xFF));
        }
        void put32(std::vector<char>& b, std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                b.push_back(char((v >> (8 * i)) & 0xFF));
        }
        void put64(std::vector<char>& b, std::uint64_t v) {
            for (int i = 0; i < 8; ++i)
                b.push_back(char((v >> (8 * i)) & 0xFF));
        }
        // Assembles little-endian values byte by byte, so the reads do not depend on alignment;
        // get64 joins two 32-bit halves, low half first.
        std::uint16_t get16(const unsigned char* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
        std::uint32_t get32(const unsigned char* p) {
            return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                   (std::uint32_t(p[3]) << 24);
        }
        std::uint64_t get64(const unsigned char* p) {
            return std::uint64_t(get32(p)) | (std::uint64_t(get32(p + 4)) << 32);
        }

        // Formats a shape as the inside of a Python tuple: {3, 4} gives "3, 4", {5} gives "5,"
        // because a one-element tuple needs the trailing comma, and an empty shape gives "" for a
        // scalar "()".
        std::string shapeText(const std::vector<std::uint64_t>& shape) {
            std::ostringstream s;
            for (std::size_t i = 0; i < shape.size(); ++i) {
                if (i > 0)
                    s << ", ";
                s << shape[i];
            }
            if (shape.size() == 1)
                s << ",";
            return s.str();
        }

        // Pads the header dict text and prepends the 10-byte preamble: 0x93, "NUMPY", version 1.0
        // and the 16-bit text length.
        std::vector<char> finishHeader(std::string text) {
            // The data must start 16-byte aligned: 10 bytes of preamble + text.
            do {
                // At least one space is always added, so the last character can become the
                // required newline. Example: 70 characters grow to 118, because 118 + 10 = 128.
                text += ' ';
            } while ((text.size() + 10) % 16 != 0);
            text.back() = '\n';
            // Version 1.0 stores the header length in 16 bits, so longer text (many structured
            // fields, for example) cannot be encoded.
            QL_REQUIRE(text.size() <= 0xFFFF,
                       "NPY header of " << text.size() << " bytes does not fit version 1.0");
            std::vector<char> h;
            h.reserve(10 + text.size());
            h.push_back(char(0x93));
            const char magic[] = "NUMPY";
            h.insert(h.end(), magic, magic + 5);
            h.push_back(char(1));
            h.push_back(char(0));
            put16(h, std::uint16_t(text.size()));
            h.insert(h.end(), text.begin(), text.end());
            return h;
        }

        // Reads errno, so it must be called right after the failing call and before anything else
        // that could overwrite errno.
        std::string errnoText() { return std::strerror(errno); }

        // ---- a small parser for the Python literal of an NPY header ----

        struct PyValue {
            // Tagged value for the header literal; only the member matching kind is filled: text
            // for Str, number for Int, flag for Bool, items for Seq, map for Dict.
            enum Kind { Str, Int, Bool, None, Seq, Dict } kind = None;
            std::string text;
            std::uint64_t number = 0;
            bool flag = false;
            // Tuples and lists both become Seq, so "(3,)" and "[3]" parse alike.
            std::vector<PyValue> items;                       // Seq
            // Keeps the dict's key order. Duplicate keys stay as separate pairs, so a later
            // consumer sees each one.
            std::vector<std::pair<std::string, PyValue>> map; // Dict
        };

        // Recursive-descent parser for the restricted Python literal in an NPY header: quoted
        // strings without escapes, unsigned integers, True/False/None, and tuples, lists and dicts
        // of these.
        class LiteralParser {
          public:
            LiteralParser(const std::string& text, const std::string& entry)
                : s_(text), entry_(entry) {}
            // Parses one value and requires that only blanks follow, so "{...} x" fails instead of
            // ignoring the tail.
            PyValue parse() {
                PyValue v = value(0);
                skipBlanks();
                if (pos_ != s_.size())
                    fail("trailing characters");
                return v;
            }

          private:
            // Every parse error is thrown from here, reporting the entry name and the character
            // position reached.
            [[noreturn]] void fail(const std::string& what) const {
                QL_FAIL("entry '" << entry_ << ".npy' has an unreadable NPY header (" << what
                                  << " at character " << pos_ << ")");
            }
            void skipBlanks() {
                while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\n' ||
                                            s_[pos_] == '\t' || s_[pos_] == '\r'))
                    ++pos_;
            }
            bool accept(char c) {
                skipBlanks();
                if (pos_ < s_.size() && s_[pos_] == c) {
                    ++pos_;
                    return true;
                }
                return false;
            }
            // Does not skip blanks itself; value() has already done so before trying the keywords.
            bool acceptWord(const char* w) {
                std::size_t n = std::strlen(w);
                if (s_.compare(pos_, n, w) == 0) {
                    pos_ += n;
                    return true;
                }
                return false;
            }
            // Dispatches on the first non-blank character. Each branch consumes exactly its token
            // or fails, so no partial value is ever returned.
            PyValue value(int depth) {
                // Limits recursion so that a deeply bracketed header cannot exhaust the stack; the
                // top level is depth 0, so nine nested levels are rejected.
                if (depth > 8)
                    fail("nesting too deep");
                skipBlanks();
                if (pos_ >= s_.size())
                    fail("unexpected end");
                PyValue v;
                char c = s_[pos_];
                if (c == '\'' || c == '"') {
                    ++pos_;
                    v.kind = PyValue::Str;
                    while (pos_ < s_.size() && s_[pos_] != c) {
                        // Backslash escapes are not decoded, so any string containing one is
                        // refused rather than misread.
                        if (s_[pos_] == '\\')
                            fail("escaped character");
                        v.text += s_[pos_++];
                    }
                    if (pos_ >= s_.size())
                        fail("unterminated text");
                    ++pos_;
                } else if (c >= '0' && c <= '9') {
                    v.kind = PyValue::Int;
                    while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
                        std::uint64_t d = std::uint64_t(s_[pos_] - '0');
                        // Rejects a digit that would overflow 64 bits before multiplying. With
                        // number = 1844674407370955161, d = 5 passes (max ends in 5) but d = 6
                        // fails.
                        if (v.number > (std::numeric_limits<std::uint64_t>::max() - d) / 10)
                            fail("integer too large");
                        v.number = v.number * 10 + d;
                        ++pos_;
                    }
                    // Accepts the long suffix that older Python writers add to integers, as in
                    // "(3L,)".
                    if (pos_ < s_.size() && s_[pos_] == 'L')
                        ++pos_;
                } else if (c == '(' || c == '[') {
                    // The closing bracket must match the opening one; "(1]" fails.
                    char close = c == '(' ? ')' : ']';
                    ++pos_;
                    v.kind = PyValue::Seq;
                    // Allows an empty sequence and one trailing comma: "()", "(3,)" and "(3, 4)"
                    // parse to 0, 1 and 2 items.
                    while (!accept(close)) {
                        v.items.push_back(value(depth + 1));
                        if (!accept(',')) {
                            if (!accept(close))
                                fail("expected ',' or closing bracket");
                            break;
                        }
                    }
                } else if (c == '{') {
                    ++pos_;
                    v.kind = PyValue::Dict;
                    while (!accept('}')) {
                        PyValue key = value(depth + 1);
                        // NPY header keys are always quoted strings, so a non-string key is
                        // treated as malformed.
                        if (key.kind != PyValue::Str)
                            fail("key is not a text");
                        if (!accept(':'))
                            fail("expected ':'");
                        v.map.emplace_back(key.text, value(depth + 1));
                        if (!accept(',')) {
                            if (!accept('}'))
                                fail("expected ',' or '}'");
                            break;
                        }
                    }
                } else if (acceptWord("True")) {
                    v.kind = PyValue::Bool;
                    v.flag = true;
                } else if (acceptWord("False")) {
                    v.kind = PyValue::Bool;
                } else if (acceptWord("None")) {
                    v.kind = PyValue::None;
                } else {
                    fail("unexpected character");
                }
                return v;
            }
            // Held by reference, so the parser must not outlive the text and entry-name strings it
            // was built from; readNpyHeader uses it as a temporary.
            const std::string& s_;
            const std::string& entry_;
            std::size_t pos_ = 0;
        };
    } // namespace

    // Builds a structured descr list such as "[('x', '<f8'),('n', '<i4')]," from each field's
    // name, type letter and byte size. The trailing comma is the dict separator that
    // npy_header_structured relies on, since it joins this text directly before 'fortran_order'.
    // Every field is written little-endian.
    std::string build_complex_descr(const std::vector<col_type>& fields) {
        std::ostringstream s;
        s << "[";
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                s << ",";
            s << "('" << fields[i].name << "', '<" << fields[i].type << fields[i].size << "')";
        }
        s << "],";
        return s.str();
    }

    std::vector<char> npy_header(const std::string& typeCode,
                                 const std::vector<std::uint64_t>& shape) {
        // Always C order and always little-endian, e.g. typeCode "f8" with shape {2} gives
        // "{'descr': '<f8', 'fortran_order': False, 'shape': (2,), }".
        return finishHeader("{'descr': '<" + typeCode + "', 'fortran_order': False, 'shape': (" +
                            shapeText(shape) + "), }");
    }

    std::vector<char> npy_header_structured(const std::string& descr,
                                            const std::vector<std::uint64_t>& shape) {
        return finishHeader("{'descr': " + descr + " 'fortran_order': False, 'shape': (" +
                            shapeText(shape) + "), }");
    }

    namespace npz {

        // Returns a * b or throws with the operands in the message. When b is 0 the product is 0
        // and no check is needed.
        std::uint64_t checkedMul(std::uint64_t a, std::uint64_t b, const std::string& what) {
            QL_REQUIRE(b == 0 || a <= std::numeric_limits<std::uint64_t>::max() / b,
                       what << ": " << a << " * " << b << " overflows 64 bits");
            return a * b;
        }

        std::uint64_t checkedAdd(std::uint64_t a, std::uint64_t b, const std::string& what) {
            // Throws if a + b would exceed 2^64 - 1, for example a file offset plus a declared
            // entry size.
            QL_REQUIRE(a <= std::numeric_limits<std::uint64_t>::max() - b,
                       what << ": " << a << " + " << b << " overflows 64 bits");
            return a + b;
        }

        // ------------------------------------------------------------ writing

        Appender::Appender(const std::string& fileName, bool create, std::uint64_t threshold)
            : fileName_(fileName), threshold_(threshold) {
            // "wb" truncates and starts a new archive. "r+b" keeps the existing bytes so the
            // central directory can be read and later overwritten in place.
            fp_ = std::fopen(fileName.c_str(), create ? "wb" : "r+b");
            if (fp_ == nullptr)
                throw std::runtime_error("npz_load: Unable to open file " + fileName);
            // Paths arrive a column at a time; a large buffer keeps that to few writes.
            buffer_.resize(std::size_t(1) << 20);
            // The buffer must be sized before setvbuf and stay untouched while fp_ is open,
            // because stdio writes into it directly.
            std::setvbuf(fp_, buffer_.data(), _IOFBF, buffer_.size());
            if (create)
                return;
            const std::runtime_error headerError(
                "npz_save: header read error while adding to existing zip");
            // The constructor closes fp_ itself on each failure path, because the destructor does
            // not run when a constructor throws.
            unsigned char end[22];
            if (fseeko(fp_, 0, SEEK_END) != 0) {
                std::fclose(fp_);
                fp_ = nullptr;
                throw headerError;
            }
            off_t fileSize = ftello(fp_);
            auto readAt = [this](std::uint64_t pos, void* out, std::size_t n) {
                return fseeko(fp_, off_t(pos), SEEK_SET) == 0 && std::fread(out, 1, n, fp_) == n;
            };
            // The end record is expected in the last 22 bytes, so an archive carrying a comment
            // after the end record is rejected here.
            bool ok = fileSize >= 22 && readAt(std::uint64_t(fileSize) - 22, end, 22) &&
                      get32(end) == endSig;
            std::uint64_t count = 0, cdSize = 0, cdOffset = 0;
            std::uint64_t endPos = std::uint64_t(fileSize) - 22;
            if (ok) {
                // End-record fields: total entry count at byte 10, directory size at byte 12,
                // directory offset at byte 16.
                count = get16(end + 10);
                cdSize = get32(end + 12);
                cdOffset = get32(end + 16);
                // A saturated field means the real value lives in the ZIP64 end record, found
                // through the 20-byte locator that sits just before the classic end record.
                if (count == 0xFFFF || cdSize == 0xFFFFFFFF || cdOffset == 0xFFFFFFFF) {
                    unsigned char loc[20], rec[56];
                    ok = endPos >= 20 && readAt(endPos - 20, loc, 20) && get32(loc) == locator64Sig;
                    std::uint64_t recPos = ok ? get64(loc + 8) : 0;
                    // The ZIP64 record must lie wholly before the locator; it holds the entry
                    // count at byte 32, the directory size at byte 40 and the directory offset at
                    // byte 48.
                    ok = ok && recPos + 56 <= endPos - 20 && readAt(recPos, rec, 56) &&
                         get32(rec) == end64Sig;
                    if (ok) {
                        count = get64(rec + 32);
                        cdSize = get64(rec + 40);
                        cdOffset = get64(rec + 48);
                        // Moves endPos back so the following bounds check confines the directory
                        // to the bytes before the ZIP64 record.
                        endPos = recPos;
                    }
                }
            }
            // Written as a subtraction so that cdOffset + cdSize cannot overflow while checking
            // that the directory ends no later than endPos.
            ok = ok && cdOffset <= endPos && cdSize <= endPos - cdOffset;
            if (ok) {
                // The old directory is kept in memory; beginEntry appends the new record to it,
                // and finish writes the whole directory again.
                centralDir_.resize(std::size_t(cdSize));
                ok = cdSize == 0 || readAt(cdOffset, centralDir_.data(), centralDir_.size());
            }
            if (!ok) {
                std::fclose(fp_);
                fp_ = nullptr;
                throw headerError;
            }
            // oldCdOffset_ is where the new entry's local header will go, overwriting the old
            // directory, which has been saved in centralDir_.
            entries_ = count;
            oldCdOffset_ = cdOffset;
        }

        Appender::~Appender() {
            if (fp_ != nullptr)
                std::fclose(fp_);
        }

        void Appender::fail(const std::string& what) const {
            QL_FAIL("error writing result file " << fileName_ << ": " << what);
        }

        // Writes the local header of a stored entry and appends its central-directory record. The
        // CRC is passed in here and patched again in finish. No compression, flags, time or date
        // are set.
        void Appender::beginEntry(const std::string& entryName, std::uint64_t contentsLength,
                                  std::uint32_t crc) {
            QL_REQUIRE(fp_ != nullptr, "result file " << fileName_ << " is already closed");
            QL_REQUIRE(entryName.size() <= 0xFFFF, "entry name too long: " << entryName);
            // The entry starts where the previous central directory began, so the archive keeps
            // its entries contiguous from offset 0, as walkEntries expects.
            localOffset_ = oldCdOffset_;
            contentsLength_ = contentsLength;
            // Values at or above the threshold get ZIP64 treatment; their 32-bit fields hold
            // 0xFFFFFFFF and the real values go into the extra field.
            const bool bigSize = contentsLength >= threshold_;
            const bool bigOffset = localOffset_ >= threshold_;
            const std::uint32_t size32 = bigSize ? 0xFFFFFFFFU : std::uint32_t(contentsLength);

            std::vector<char> local;
            put32(local, localSig);
            // Version needed to extract: 45 when ZIP64 fields are present, 20 otherwise.
            put16(local, bigSize ? 45 : 20);
            put16(local, 0);
            put16(local, 0);
            put16(local, 0);
            put16(local, 0);
            put32(local, crc);
            put32(local, size32);
            put32(local, size32);
            put16(local, std::uint16_t(entryName.size()));
            // A 20-byte extra field: a 4-byte id/length header plus uncompressed and compressed
            // sizes of 8 bytes each. Stored entries have equal sizes.
            put16(local, bigSize ? 20 : 0);
            local.insert(local.end(), entryName.begin(), entryName.end());
            if (bigSize) {
                put16(local, zip64ExtraId);
                put16(local, 16);
                put64(local, contentsLength);
                put64(local, contentsLength);
            }

            std::vector<char> extra;
            // The central extra field carries the sizes and/or the offset. With both large its
            // length is 8 * (2 + 1) = 24 bytes.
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
            // Version made by and version needed, both raised to 45 whenever ZIP64 data is
            // present.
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
            // External attributes 0, then the local header offset, or the ZIP64 marker when the
            // offset sits in the extra field.
            put32(cd, 0);
            put32(cd, bigOffset ? 0xFFFFFFFFU : std::uint32_t(localOffset_));
            cd.insert(cd.end(), entryName.begin(), entryName.end());
            cd.insert(cd.end(), extra.begin(), extra.end());
            // The CRC field sits 16 bytes into a central record (signature, two versions, flags,
            // method, time and date come first); finish rewrites it there.
            centralCrcPos_ = recordStart + 16;
            ++entries_;

            // In a local header the CRC sits at byte 14, after signature, version, flags, method,
            // time and date.
            localCrcPos_ = localOffset_ + 14;
            if (fseeko(fp_, off_t(localOffset_), SEEK_SET) != 0)
                fail(errnoText());
            if (std::fwrite(local.data(), 1, local.size(), fp_) != local.size())
                fail(errnoText());
            // Data follows the header directly; finish uses dataStart_ + contentsLength_ as the
            // new directory offset.
            dataStart_ = localOffset_ + local.size();
            written_ = 0;
        }

        void Appender::write(const void* data, std::size_t bytes) {
            QL_REQUIRE(fp_ != nullptr, "result file " << fileName_ << " is already closed");
            // contentsLength_ - written_ cannot wrap, since written_ never exceeds
            // contentsLength_; writing past the declared length is refused.
            QL_REQUIRE(bytes <= contentsLength_ - written_,
                       "entry of result file " << fileName_ << " takes " << contentsLength_
                                               << " bytes; " << written_ + bytes
                                               << " would be written");
            if (bytes > 0 && std::fwrite(data, 1, bytes, fp_) != bytes)
                fail(errnoText());
            written_ += bytes;
        }

        // Requires that exactly the declared number of bytes were written. It writes the central
        // directory and end records after the data, patches the CRC into both headers, then
        // flushes and closes. Any later call on this Appender fails.
        void Appender::finish(std::uint32_t crc) {
            QL_REQUIRE(fp_ != nullptr, "result file " << fileName_ << " is already closed");
            QL_REQUIRE(written_ == contentsLength_,
                       "entry of result file " << fileName_ << " takes " << contentsLength_
                                               << " bytes but " << written_ << " were written");
            for (int i = 0; i < 4; ++i)
                centralDir_[centralCrcPos_ + i] = char((crc >> (8 * i)) & 0xFF);
            const std::uint64_t cdOffset = dataStart_ + contentsLength_;
            const std::uint64_t cdSize = centralDir_.size();
            std::vector<char> tail;
            // 0xFFFF entries must already use ZIP64, because that count is itself the marker value
            // in the classic record.
            const bool zip64 = entries_ >= 0xFFFF || cdSize >= threshold_ || cdOffset >= threshold_;
            if (zip64) {
                // Position of the ZIP64 end record, directly after the directory; the locator
                // stores it.
                const std::uint64_t recPos = cdOffset + cdSize;
                put32(tail, end64Sig);
                // Size of the ZIP64 record excluding its first 12 bytes (signature and this
                // field): 56 - 12 = 44.
                put64(tail, 44);
                put16(tail, 45);
                put16(tail, 45);
                put32(tail, 0);
                put32(tail, 0);
                put64(tail, entries_);
                put64(tail, entries_);
                put64(tail, cdSize);
                put64(tail, cdOffset);
                // Locator: disk 0, offset of the ZIP64 record, and a total of 1 disk.
                put32(tail, locator64Sig);
                put32(tail, 0);
                put64(tail, recPos);
                put32(tail, 1);
            }
            put32(tail, endSig);
            put16(tail, 0);
            put16(tail, 0);
            // With ZIP64 every classic field is saturated, so readers take the values from the
            // ZIP64 record.
            put16(tail, zip64 ? 0xFFFF : std::uint16_t(entries_));
            put16(tail, zip64 ? 0xFFFF : std::uint16_t(entries_));
            put32(tail, zip64 ? 0xFFFFFFFFU : std::uint32_t(cdSize));
            put32(tail, zip64 ? 0xFFFFFFFFU : std::uint32_t(cdOffset));
            put16(tail, 0);
            // The directory and tail go right after the data, since the stream position is already
            // at dataStart_ + contentsLength_.
            if (std::fwrite(centralDir_.data(), 1, centralDir_.size(), fp_) != centralDir_.size() ||
                std::fwrite(tail.data(), 1, tail.size(), fp_) != tail.size())
                fail(errnoText());
            unsigned char c[4];
            for (int i = 0; i < 4; ++i)
                c[i] = (unsigned char)((crc >> (8 * i)) & 0xFF);
            // Patched last, after the directory has been written, by seeking back into the local
            // header.
            if (fseeko(fp_, off_t(localCrcPos_), SEEK_SET) != 0 || std::fwrite(c, 1, 4, fp_) != 4)
                fail(errnoText());
            // Flush errors are captured before fclose, because fclose may change errno; the file
            // is closed in either case and fp_ cleared before any throw.
            bool flushed = std::fflush(fp_) == 0 && !std::ferror(fp_);
            std::string reason = flushed ? std::string() : errnoText();
            int closed = std::fclose(fp_);
            fp_ = nullptr;
            if (!flushed)
                fail(reason);
            if (closed != 0)
                fail(errnoText());
        }

        // Appends one NPY entry in a single pass: header and data are checksummed first, so the
        // correct CRC is already known when the headers are written.
        void addEntry(const std::string& fileName, bool create, const std::string& entryName,
                      const std::vector<char>& npyHeader, const void* data, std::size_t bytes,
                      std::uint64_t zip64Threshold) {
            Appender a(fileName, create, zip64Threshold);
            // The CRC covers the NPY header followed by the data, because both form the stored
            // entry contents.
            std::uint32_t crc = crc32_update(0, npyHeader.data(), npyHeader.size());
            if (bytes > 0)
                crc = crc32_update(crc, data, bytes);
            a.beginEntry(entryName, npyHeader.size() + std::uint64_t(bytes), std::uint32_t(crc));
            a.write(npyHeader.data(), npyHeader.size());
            a.write(data, bytes);
            a.finish(std::uint32_t(crc));
        }

        // ------------------------------------------------------------ reading

        InputFile::InputFile(const std::string& fileName) : fileName_(fileName) {
            // Non-blocking open so that a FIFO given as file name cannot hang us.
            fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            // O_NONBLOCK only affects the open; fstat then rejects anything that is not a regular
            // file, such as a FIFO or a device.
            if (fd_ < 0)
                throw std::runtime_error("npz_load: Unable to open file " + fileName);
            struct stat st;
            if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
                ::close(fd_);
                fd_ = -1;
                throw std::runtime_error("npz_load: Unable to open file " + fileName);
            }
            // The size is taken once at open; later reads detect a file that has shrunk through
            // short reads.
            size_ = std::uint64_t(st.st_size);
        }

        InputFile::~InputFile() {
            if (fd_ >= 0)
                ::close(fd_);
        }

        // Reads up to bytes at offset with pread, leaving no shared file position behind. Returns
        // fewer bytes only at end of file; read errors throw.
        std::size_t InputFile::readSome(std::uint64_t offset, void* out, std::size_t bytes) const {
            std::size_t done = 0;
            char* p = static_cast<char*>(out);
            while (done < bytes) {
                // Caps each pread at 1 GiB so very large requests are split into several calls.
                std::size_t chunk = std::min<std::size_t>(bytes - done, std::size_t(1) << 30);
                ssize_t r = ::pread(fd_, p + done, chunk, off_t(offset + done));
                if (r < 0) {
                    // A signal during the read is retried, not reported as an error.
                    if (errno == EINTR)
                        continue;
                    QL_FAIL("error reading result file " << fileName_ << " at offset "
                                                         << offset + done << ": " << errnoText());
                }
                if (r == 0)
                    break;
                done += std::size_t(r);
            }
            return done;
        }

        // Like readSome, but a short read (file truncated or replaced while open) throws with the
        // offsets involved.
        void InputFile::readExact(std::uint64_t offset, void* out, std::size_t bytes,
                                  const char* what) const {
            std::size_t got = readSome(offset, out, bytes);
            if (got != bytes) {
                QL_FAIL(what << ": result file " << fileName_ << " ended at offset " << offset + got
                             << " while reading " << bytes << " bytes at offset " << offset
                             << " (file truncated or changed while open)");
            }
        }

        // Tries to map [offset, offset + length) read-only under a read lease. It returns nullptr
        // on any failure or for an empty range, so callers must handle nullptr.
        std::unique_ptr<LeasedMap> LeasedMap::tryMap(const InputFile& file, std::uint64_t offset,
                                                     std::uint64_t length) {
            if (length == 0)
                return nullptr;
            // A lease break is signalled to the holder; SIGURG is ignored by default,
            // unlike SIGIO, so a break never kills the process. The holder finishes
            // its copy and lets go; the truncating process waits for that.
            const int fd = file.fd();
            if (::fcntl(fd, F_SETSIG, SIGURG) != 0 || ::fcntl(fd, F_SETLEASE, F_RDLCK) != 0)
                return nullptr;
            std::unique_ptr<LeasedMap> m(new LeasedMap);
            // Set right after the lease is taken, so each later nullptr return destroys m and its
            // destructor releases the lease.
            m->fd_ = fd;
            // The file may have changed between opening and leasing it.
            struct stat st;
            // Rechecks the size under the lease, without overflow, so the mapping never extends
            // past the current end of file.
            if (::fstat(fd, &st) != 0 || std::uint64_t(st.st_size) < offset ||
                std::uint64_t(st.st_size) - offset < length)
                return nullptr;
            const std::uint64_t page = std::uint64_t(::sysconf(_SC_PAGESIZE));
            // mmap needs a page-aligned file offset. With 4096-byte pages and offset 10000, start
            // is 8192 and 1808 extra leading bytes are mapped.
            const std::uint64_t start = offset - offset % page;
            if (length + (offset - start) > std::numeric_limits<std::size_t>::max())
                return nullptr;
            const std::size_t size = std::size_t(length + (offset - start));
            void* p = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, off_t(start));
            if (p == MAP_FAILED)
                return nullptr;
            m->base_ = p;
            m->mapped_ = size;
            // data_ skips the alignment bytes, so it points at the requested offset itself.
            m->data_ = static_cast<const char*>(p) + (offset - start);
            return m;
        }

        // Unmaps before releasing the lease, so the mapping is gone by the time a waiting
        // truncation can proceed.
        LeasedMap::~LeasedMap() {
            if (base_ != nullptr)
                ::munmap(base_, mapped_);
            if (fd_ >= 0)
                ::fcntl(fd_, F_SETLEASE, F_UNLCK);
        }

        // Walks local headers from offset 0, each entry's data directly followed by the next
        // header, until the central directory or an end record is reached. Returns each entry's
        // name (without ".npy"), data offset and length. Only stored, unencrypted entries with
        // sizes in the local header are accepted.
        std::vector<Entry> walkEntries(const InputFile& file) {
            std::vector<Entry> entries;
            std::uint64_t pos = 0;
            const std::runtime_error shortRead("npz_load: failed fread");
            for (;;) {
                unsigned char h[30];
                if (file.readSome(pos, h, 30) < 30)
                    throw shortRead;
                std::uint32_t sig = get32(h);
                // Reaching the directory signature means the walk is over, but the archive is
                // complete only if an end record also closes the file.
                if (sig == centralSig || sig == endSig || sig == end64Sig) {
                    // The entries are complete only if the archive still ends properly.
                    // (an archive comment of up to 65535 bytes may follow the end record)
                    const std::uint64_t tail =
                        std::min<std::uint64_t>(file.size() - pos, 22 + 0xFFFF);
                    // Scans the final bytes backwards for an end-record signature whose 16-bit
                    // comment length makes it end exactly at end of file, so a signature inside
                    // comment text does not count.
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
                // Anything else at this position means the file is not a back-to-back sequence of
                // entries.
                QL_REQUIRE(sig == localSig, "result file " << file.fileName()
                                                           << " has no ZIP entry header at offset "
                                                           << pos);
                // Local header fields: flags at 6, method at 8, compressed size at 18,
                // uncompressed size at 22, name length at 26, extra length at 28.
                std::uint16_t flags = get16(h + 6), method = get16(h + 8);
                std::uint64_t csize = get32(h + 18), usize = get32(h + 22);
                std::size_t n = get16(h + 26), m = get16(h + 28);
                std::string name(n, '\0');
                std::vector<unsigned char> extra(m);
                if (file.readSome(pos + 30, &name[0], n) < n ||
                    file.readSome(pos + 30 + n, extra.data(), m) < m)
                    throw shortRead;
                // Flag bit 0 marks encryption and bit 3 marks sizes written after the data; with
                // either set, the sizes read here could not be used to find the next header.
                QL_REQUIRE((flags & 0x9) == 0,
                           "entry '" << name << "' of result file " << file.fileName()
                                     << " is encrypted or has its sizes after the data (flags "
                                     << flags << "); rewrite the archive to a seekable file");
                QL_REQUIRE(method == 0, "entry '" << name << "' of result file " << file.fileName()
                                                  << " is compressed (method " << method
                                                  << "); only stored entries can be read");
                // Saturated sizes are read from the ZIP64 extra field, which lists only the
                // saturated ones, uncompressed size first.
                if (usize == 0xFFFFFFFF || csize == 0xFFFFFFFF) {
                    bool found = false;
                    for (std::size_t q = 0; q + 4 <= m;) {
                        std::uint16_t id = get16(&extra[q]), len = get16(&extra[q + 2]);
                        // Stops at a sub-field whose length runs past the extra data, leaving
                        // found false.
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
                // A stored entry must have equal sizes; the one size then gives both the data
                // length and where the next header starts.
                QL_REQUIRE(csize == usize, "entry '" << name << "' of result file "
                                                     << file.fileName() << " is stored with size "
                                                     << csize << " but declares " << usize);
                // Example: a header at 0 with an 11-byte name and no extra field puts the data at
                // 41.
                std::uint64_t start = pos + 30 + n + m;
                std::uint64_t end = checkedAdd(start, usize, "entry size");
                QL_REQUIRE(end <= file.size(),
                           "result file " << file.fileName() << " is truncated: entry '" << name
                                          << "' needs " << usize << " bytes from offset " << start
                                          << " but the file has " << file.size() << " bytes");
                // Strips ".npy" so callers look up arrays by bare name; readNpyHeader adds it back
                // in its messages.
                if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".npy") == 0)
                    name.resize(name.size() - 4);
                entries.push_back(Entry{name, start, usize});
                pos = end;
            }
            return entries;
        }

        // Examples: "<f8" and "=f8" and "f8" give "<f8", "|S8" gives "S8", "|u1" and "<i1" give
        // "|u1" and "|i1", ">i4" stays ">i4", and "" stays "".
        std::string normaliseType(const std::string& type) {
            if (type.empty())
                return type;
            char order = type[0];
            std::string rest = type;
            // Native '=' and a missing order are both read as little-endian, as the native-order
            // check of this file requires.
            if (order == '<' || order == '|' || order == '=' || order == '>')
                rest = type.substr(1);
            else
                order = '=';
            // Byte strings drop any order mark, since single bytes have no byte order.
            if (!rest.empty() && rest[0] == 'S')
                return rest;
            if (order == '>')
                return ">" + rest;
            // A one-byte type such as "u1" or "b1" is marked '|', whatever order it carried.
            if (rest.size() == 2 && rest[1] == '1')
                return "|" + rest;
            return "<" + rest;
        }

        // Reads the NPY preamble and header text of an entry, checks that both fit inside the
        // entry, and fills an NpyHeader from the dict. Keys other than descr, fortran_order and
        // shape are ignored, and a repeated key replaces the earlier value.
        NpyHeader readNpyHeader(const InputFile& file, const Entry& entry) {
            const std::runtime_error shortRead("parse_npy_header: failed fread");
            if (entry.contentsLength < 10)
                throw shortRead;
            unsigned char pre[12];
            // Reads 12 bytes, enough for the longer preamble of versions 2 and 3, but never past
            // the entry.
            std::size_t got =
                file.readSome(entry.contentsOffset, pre,
                              std::size_t(std::min<std::uint64_t>(12, entry.contentsLength)));
            if (got < 10)
                throw shortRead;
            QL_REQUIRE(pre[0] == 0x93 && std::memcmp(pre + 1, "NUMPY", 5) == 0,
                       "entry '" << entry.name << ".npy' of result file " << file.fileName()
                                 << " is not an NPY array");
            int major = pre[6];
            QL_REQUIRE(major >= 1 && major <= 3,
                       "entry '" << entry.name << ".npy' has unsupported NPY version " << major);
            // Version 1 uses a 2-byte header length (10-byte preamble); versions 2 and 3 use 4
            // bytes (12-byte preamble).
            std::uint64_t prefix = major == 1 ? 10 : 12;
            QL_REQUIRE(got >= prefix,
                       "entry '" << entry.name << ".npy' is too short for its header");
            std::uint64_t len = major == 1 ? get16(pre + 8) : get32(pre + 8);
            // prefix and len are both at most 2^32 + 12, so the sum cannot overflow. The header
            // must end inside the entry, so dataOffset never points past it.
            QL_REQUIRE(prefix + len <= entry.contentsLength,
                       "entry '" << entry.name << ".npy' declares an NPY header of " << len
                                 << " bytes but holds only " << entry.contentsLength << " bytes");
            std::string text(std::size_t(len), '\0');
            if (len > 0 &&
                file.readSome(entry.contentsOffset + prefix, &text[0], std::size_t(len)) < len)
                throw shortRead;

            PyValue dict = LiteralParser(text, entry.name).parse();
            QL_REQUIRE(dict.kind == PyValue::Dict,
                       "entry '" << entry.name << ".npy' has an NPY header that is not a dict");
            NpyHeader h;
            // Example: a version 1 header from finishHeader with len 118 puts the data 128 bytes
            // past contentsOffset.
            h.dataOffset = entry.contentsOffset + prefix + len;
            bool haveDescr = false, haveOrder = false, haveShape = false;
            for (const auto& kv : dict.map) {
                const PyValue& v = kv.second;
                if (kv.first == "descr") {
                    haveDescr = true;
                    // A string descr is a plain dtype; a list of (name, type) pairs makes the
                    // array structured, with each field type normalised.
                    if (v.kind == PyValue::Str) {
                        h.type = normaliseType(v.text);
                    } else if (v.kind == PyValue::Seq) {
                        h.structured = true;
                        h.fields.clear();
                        for (const PyValue& f : v.items) {
                            QL_REQUIRE(f.kind == PyValue::Seq && f.items.size() == 2 &&
                                           f.items[0].kind == PyValue::Str &&
                                           f.items[1].kind == PyValue::Str,
                                       "entry '" << entry.name
                                                 << ".npy' has a dtype field that is not a "
                                                    "plain (name, type) pair");
                            h.fields.emplace_back(f.items[0].text, normaliseType(f.items[1].text));
                        }
                    } else {
                        QL_FAIL("entry '" << entry.name << ".npy' has an unreadable descr");
                    }
                } else if (kv.first == "fortran_order") {
                    QL_REQUIRE(v.kind == PyValue::Bool,
                               "entry '" << entry.name << ".npy' has an unreadable fortran_order");
                    haveOrder = true;
                    h.fortranOrder = v.flag;
                } else if (kv.first == "shape") {
                    QL_REQUIRE(v.kind == PyValue::Seq,
                               "entry '" << entry.name << ".npy' has an unreadable shape");
                    haveShape = true;
                    // Cleared so that a repeated shape key replaces, not extends, the earlier one;
                    // an empty tuple gives an empty shape.
                    h.shape.clear();
                    for (const PyValue& d : v.items) {
                        QL_REQUIRE(d.kind == PyValue::Int,
                                   "entry '" << entry.name << ".npy' has an unreadable shape");
                        h.shape.push_back(d.number);
                    }
                }
            }
            // All three keys are required; a missing one would leave the default value looking
            // like real header data.
            QL_REQUIRE(haveDescr && haveOrder && haveShape,
                       "entry '" << entry.name
                                 << ".npy' has an NPY header without descr, fortran_order or "
                                    "shape");
            return h;
        }
    } // namespace npz

} // namespace QuantLib
