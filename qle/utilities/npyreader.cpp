/*
 * Reads and checks the NPY header at the start of an entry's contents. The preamble gives the
 * version and header length, and the header text is parsed as a Python literal by a small
 * recursive parser. The descr, fortran_order and shape keys of the resulting dict then fill an
 * NpyHeader, together with the offset of the data. Type codes are normalised so that equivalent
 * spellings compare equal. Malformed headers fail with the entry's name, while short reads throw a
 * plain runtime_error.
 */
#include <algorithm>
#include <cstring>
#include <limits>
#include <ql/errors.hpp>
#include <qle/utilities/npyreader.hpp>
#include <qle/utilities/zipformat.hpp>
#include <stdexcept>

namespace QuantLib {

    namespace {

        // ---- a small parser for the Python literal of an NPY header ----

        struct PyValue {
            // kind says which of the other fields holds the value; None is also the state before
            // parsing.
            enum Kind { Str, Int, Bool, None, Seq, Dict } kind = None;
            std::string text;
            std::uint64_t number = 0;
            bool flag = false;
            std::vector<PyValue> items;                       // Seq
            // Dict entries keep their source order and any duplicates.
            std::vector<std::pair<std::string, PyValue>> map; // Dict
        };

        class LiteralParser {
          public:
            LiteralParser(const std::string& text, const std::string& entry)
                : s_(text), entry_(entry) {}
            // The whole text must be one value: anything but blanks after it fails, so "{...} x"
            // is rejected.
            PyValue parse() {
                PyValue v = value(0);
                skipBlanks();
                if (pos_ != s_.size())
                    fail("trailing characters");
                return v;
            }

          private:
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
            // Matches literally at the current position without skipping blanks, which value has
            // already done.
            bool acceptWord(const char* w) {
                std::size_t n = std::strlen(w);
                if (s_.compare(pos_, n, w) == 0) {
                    pos_ += n;
                    return true;
                }
                return false;
            }
            PyValue value(int depth) {
                // The top-level value has depth 0, so a ninth level of nesting inside it fails.
                // This bounds the recursion whatever the header holds.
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
                        // Backslashes are refused rather than interpreted, so a text is taken byte
                        // for byte up to the next quote of the same kind.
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
                        // Checks before multiplying that number * 10 + d stays within 64 bits, so
                        // a 21-digit entry fails instead of wrapping.
                        if (v.number > (std::numeric_limits<std::uint64_t>::max() - d) / 10)
                            fail("integer too large");
                        v.number = v.number * 10 + d;
                        ++pos_;
                    }
                    // A trailing 'L', as Python 2 wrote long integers, is skipped.
                    if (pos_ < s_.size() && s_[pos_] == 'L')
                        ++pos_;
                } else if (c == '(' || c == '[') {
                    char close = c == '(' ? ')' : ']';
                    ++pos_;
                    v.kind = PyValue::Seq;
                    // Testing for the closing bracket first accepts both "()" and a trailing
                    // comma. "(3,)" reads 3 and the comma, then finds ')'. "(2, 4)" reads 2, the
                    // comma and 4, then requires ')'.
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
            const std::string& s_;
            const std::string& entry_;
            std::size_t pos_ = 0;
        };

    } // namespace

    namespace npz {

        // Splits off a leading byte-order mark, treating a missing one as '='. 'S' types drop the
        // mark, '>' is kept, two-character codes ending in '1' get '|' and the rest get '<'. So
        // "f8" and "=f8" give "<f8", "|S8" gives "S8", ">i4" stays and "<u1" gives "|u1". Empty
        // text is returned unchanged.
        std::string normaliseType(const std::string& type) {
            if (type.empty())
                return type;
            char order = type[0];
            std::string rest = type;
            if (order == '<' || order == '|' || order == '=' || order == '>')
                rest = type.substr(1);
            else
                order = '=';
            if (!rest.empty() && rest[0] == 'S')
                return rest;
            if (order == '>')
                return ">" + rest;
            if (rest.size() == 2 && rest[1] == '1')
                return "|" + rest;
            return "<" + rest;
        }

        NpyHeader readNpyHeader(const InputFile& file, const Entry& entry) {
            const std::runtime_error shortRead("parse_npy_header: failed fread");
            // Ten bytes is the smallest preamble, that of version 1.
            if (entry.contentsLength < 10)
                throw shortRead;
            unsigned char pre[12];
            // Up to 12 bytes are read to cover a version 2 or 3 length field, without reading past
            // an entry of only 10 or 11 bytes.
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
            // Version 1 keeps a two-byte length after 8 bytes (prefix 10); versions 2 and 3 use
            // four bytes (prefix 12), so they need all 12 bytes read.
            std::uint64_t prefix = major == 1 ? 10 : 12;
            QL_REQUIRE(got >= prefix,
                       "entry '" << entry.name << ".npy' is too short for its header");
            std::uint64_t len = major == 1 ? get16(pre + 8) : get32(pre + 8);
            // len is below 2^32, so the sum cannot overflow. The check keeps the text read inside
            // the entry.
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
            // The data follows the header text directly: a version 1 header of length 118 at
            // contents offset 1000 gives 1000 + 10 + 118 = 1128.
            h.dataOffset = entry.contentsOffset + prefix + len;
            bool haveDescr = false, haveOrder = false, haveShape = false;
            // Other keys are ignored. A repeated key overwrites the earlier value, which is why
            // fields and shape are cleared before being filled.
            for (const auto& kv : dict.map) {
                const PyValue& v = kv.second;
                if (kv.first == "descr") {
                    haveDescr = true;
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
                    h.shape.clear();
                    for (const PyValue& d : v.items) {
                        QL_REQUIRE(d.kind == PyValue::Int,
                                   "entry '" << entry.name << ".npy' has an unreadable shape");
                        h.shape.push_back(d.number);
                    }
                }
            }
            // An empty shape tuple passes; only a missing key fails.
            QL_REQUIRE(haveDescr && haveOrder && haveShape,
                       "entry '" << entry.name
                                 << ".npy' has an NPY header without descr, fortran_order or "
                                    "shape");
            return h;
        }

    } // namespace npz

} // namespace QuantLib
