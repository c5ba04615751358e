// Exact, order-independent sums of doubles.
#include <cmath>
#include <cstring>
#include <limits>
#include <ql/errors.hpp>
#include <qle/math/exactsums.hpp>

namespace QuantLib {

    namespace {

        // Mask of the low 32 bits: after normalizing, every digit below the top one lies in [0,
        // 2^32).
        const std::int64_t low32 = 0xffffffffLL;
        // carries stay far from overflowing the 64-bit words for this many additions
        const std::uint64_t normalizeEvery = std::uint64_t(1) << 30;

        using u128 = unsigned __int128;

        // Bit flags per slot, so any mix of NaN and infinities added so far survives in one byte.
        enum Special : unsigned char { nan = 1, plusInf = 2, minusInf = 4 };

        // A NaN, or infinities of both signs, give NaN; otherwise the one infinity seen sets the
        // sign.
        Real specialSum(unsigned char s) {
            if ((s & nan) != 0 || (s & (plusInf | minusInf)) == (plusInf | minusInf))
                return std::numeric_limits<Real>::quiet_NaN();
            return (s & plusInf) != 0 ? std::numeric_limits<Real>::infinity()
                                      : -std::numeric_limits<Real>::infinity();
        }

    } // namespace

    // Each slot owns digits_ consecutive signed words; digit k of a slot weighs 2^(32k - 1074), so
    // digit 0 starts at the smallest subnormal.
    ExactSums::ExactSums(Size slots)
        : slots_(slots), words_(slots * digits_, 0), special_(slots, 0) {}

    // Adds values[i] into slot first + i, one value per slot, so one call moves each word by less
    // than 2^32; pending_ counts calls, not values.
    void ExactSums::add(Size first, const Real* values, Size count) {
        QL_REQUIRE(first + count <= slots_, "slots [" << first << ", " << first + count
                                                      << ") beyond the " << slots_
                                                      << " slots of the sums");
        std::int64_t* words = words_.data() + first * digits_;
        for (Size i = 0; i < count; ++i, words += digits_) {
            std::uint64_t bits;
            std::memcpy(&bits, values + i, sizeof bits);
            // IEEE 754 layout: biased exponent in bits 52 to 62, fraction in 0 to 51, sign in 63.
            const unsigned e = unsigned(bits >> 52) & 0x7ff;
            std::uint64_t m = bits & ((std::uint64_t(1) << 52) - 1);
            // Infinities and NaN only set flags; once any flag is set, sum() ignores the slot's
            // words.
            if (e == 0x7ff) {
                special_[first + i] |= m != 0 ? nan : ((bits >> 63) != 0 ? minusInf : plusInf);
                continue;
            }
            // value = m * 2^(p - 1074), m an integer below 2^53
            unsigned p = 0;
            // Normal numbers get the hidden bit and p = e - 1, subnormals keep p = 0; for 1.0, e =
            // 1023 gives m = 2^52, p = 1022 and 2^52 * 2^(1022 - 1074) = 1.
            if (e != 0) {
                m |= std::uint64_t(1) << 52;
                p = e - 1;
            }
            // Splits m * 2^p into three digits from word p / 32; for 1.0, s = 30 and m << 30
            // overflows, so d0 = d1 = 0 and d2 = 2^18 lands in word 33, weight 2^-18.
            const unsigned s = p & 31;
            const std::uint64_t shifted = m << s;
            const std::int64_t d0 = std::int64_t(shifted & low32);
            const std::int64_t d1 = std::int64_t(shifted >> 32);
            // Two shifts give the bits of m << s at 64 and above without shifting by 64 when s is
            // 0.
            const std::int64_t d2 = std::int64_t((m >> 1) >> (63 - s));
            // negative is 0 or -1, and (d ^ -1) - (-1) = -d, so a negative value subtracts the
            // same digits.
            const std::int64_t negative = -std::int64_t(bits >> 63);
            std::int64_t* w = words + (p >> 5);
            w[0] += (d0 ^ negative) - negative;
            w[1] += (d1 ^ negative) - negative;
            w[2] += (d2 ^ negative) - negative;
        }
        // Normalizing every 2^30 calls keeps each word's magnitude near 2^62 at most.
        if (++pending_ >= normalizeEvery)
            normalize();
    }

    void ExactSums::merge(const ExactSums& other) {
        QL_REQUIRE(other.slots_ == slots_,
                   "cannot merge sums of " << other.slots_ << " slots into " << slots_);
        for (Size i = 0; i < words_.size(); ++i)
            words_[i] += other.words_[i];
        for (Size i = 0; i < slots_; ++i)
            special_[i] |= other.special_[i];
        // The extra one counts the other side's normalized digits, which add up to one more call's
        // worth per word.
        pending_ += other.pending_ + 1;
        if (pending_ >= normalizeEvery)
            normalize();
    }

    // Carries each word's excess upward so every digit but the top lies in [0, 2^32) and the top
    // word holds the signed rest, leaving the total unchanged.
    void ExactSums::normalizeSlot(std::int64_t* d) const {
        std::int64_t carry = 0;
        for (Size j = 0; j + 1 < digits_; ++j) {
            const std::int64_t v = d[j] + carry;
            d[j] = v & low32;
            carry = v >> 32; // arithmetic: a negative word borrows from the next
        }
        d[digits_ - 1] += carry;
    }

    void ExactSums::normalize() {
        for (Size k = 0; k < slots_; ++k)
            normalizeSlot(words_.data() + k * digits_);
        // Every word is back within one digit's range, so the overflow count restarts.
        pending_ = 0;
    }

    namespace {

        // |total| of a normalized slot as non-negative digits, and its sign
        bool magnitude(std::int64_t* d, Size n) {
            // After normalizing, the total has the sign of its top word; a negative total is
            // negated digit by digit and renormalized into non-negative magnitude digits.
            if (d[n - 1] >= 0)
                return false;
            for (Size j = 0; j < n; ++j)
                d[j] = -d[j];
            std::int64_t carry = 0;
            for (Size j = 0; j + 1 < n; ++j) {
                const std::int64_t v = d[j] + carry;
                d[j] = v & low32;
                carry = v >> 32;
            }
            d[n - 1] += carry;
            return true;
        }

    } // namespace

    // Rounds the exact total to the nearest double, ties to even, working on a normalized copy so
    // the stored words stay untouched.
    Real ExactSums::sum(Size slot) const {
        QL_REQUIRE(slot < slots_, "slot " << slot << " beyond the " << slots_ << " slots");
        if (special_[slot] != 0)
            return specialSum(special_[slot]);
        std::int64_t d[digits_];
        std::copy(words_.begin() + slot * digits_, words_.begin() + (slot + 1) * digits_, d);
        normalizeSlot(d);
        const bool negative = magnitude(d, digits_);
        // h is the highest non-zero digit; none means an exact zero, returned as +0.0, and digit
        // 66 already weighs 2^1038, past every finite double.
        int h = int(digits_) - 1;
        while (h >= 0 && d[h] == 0)
            --h;
        if (h < 0)
            return 0.0;
        // beyond every finite double
        if (h >= 66)
            return negative ? -std::numeric_limits<Real>::infinity()
                            : std::numeric_limits<Real>::infinity();
        // the top four digits, the ones below only as a sticky bit
        u128 x = 0;
        // x holds digits h down to h - 3, zeros standing in below digit 0; for 1.0, h = 33 and x =
        // 2^18 * 2^96 = 2^114.
        for (int j = h; j > h - 4; --j)
            x = (x << 32) | static_cast<u128>(j >= 0 ? std::uint64_t(d[j]) : 0);
        bool sticky = false;
        for (int j = h - 4; j >= 0 && !sticky; --j)
            sticky = d[j] != 0;
        // For 1.0, base = 32 * 30 - 1074 = -114, so x * 2^base = 1.
        const int base = 32 * (h - 3) - 1074; // weight of x's last bit
        int bits = 128;
        // bits is the bit length of x, never zero since d[h] is non-zero.
        while (((x >> (bits - 1)) & 1) == 0)
            --bits;
        // 53 significant bits, fewer where the total is subnormal
        const int shift = std::max(bits - 53, -1074 - base);
        // For 1.0, bits = 115 gives shift = 62, mantissa = 2^52 and ldexp(2^52, -52) = 1.
        std::uint64_t mantissa;
        if (shift > 0) {
            const u128 rest = x & ((static_cast<u128>(1) << shift) - 1);
            const u128 half = static_cast<u128>(1) << (shift - 1);
            mantissa = std::uint64_t(x >> shift);
            // Above half rounds up; exactly half rounds up only if lower digits are non-zero or
            // the mantissa is odd.
            if (rest > half || (rest == half && (sticky || (mantissa & 1) != 0)))
                ++mantissa;
        } else {
            // No bits are dropped here, so the result is exact.
            mantissa = std::uint64_t(x) << -shift;
        }
        const Real r = std::ldexp(Real(mantissa), base + shift);
        return negative ? -r : r;
    }

    // Writes per slot a head of flags plus 256 when negative, the lowest non-zero digit's index, a
    // count, then the magnitude digits between; a zero slot takes three values.
    std::vector<long long> ExactSums::packed() const {
        std::vector<long long> out;
        out.reserve(slots_ * 6);
        std::int64_t d[digits_];
        for (Size k = 0; k < slots_; ++k) {
            std::copy(words_.begin() + k * digits_, words_.begin() + (k + 1) * digits_, d);
            normalizeSlot(d);
            const bool negative = magnitude(d, digits_);
            Size lo = 0, hi = digits_;
            while (lo < digits_ && d[lo] == 0)
                ++lo;
            while (hi > lo && d[hi - 1] == 0)
                --hi;
            out.push_back(static_cast<long long>(special_[k]) | (negative ? 256 : 0));
            out.push_back(static_cast<long long>(lo));
            out.push_back(static_cast<long long>(hi - lo));
            out.insert(out.end(), d + lo, d + hi);
        }
        return out;
    }

    // Reads the layout of packed() slot by slot in order, adding each magnitude with its sign at
    // its digit offset; it must hold exactly this many slots and nothing after.
    void ExactSums::merge_packed(const std::vector<long long>& packed) {
        Size i = 0;
        for (Size k = 0; k < slots_; ++k) {
            QL_REQUIRE(i + 3 <= packed.size(), "packed sums end at slot " << k << " of " << slots_);
            const long long head = packed[i], lo = packed[i + 1], n = packed[i + 2];
            QL_REQUIRE(lo >= 0 && n >= 0 && Size(lo + n) <= digits_ &&
                           i + 3 + Size(n) <= packed.size(),
                       "packed sums of slot " << k << " are damaged");
            // head & 7 keeps just the three flags and drops the sign bit 256.
            special_[k] |= static_cast<unsigned char>(head & 7);
            const std::int64_t sign = (head & 256) != 0 ? -1 : 1;
            std::int64_t* w = words_.data() + k * digits_ + lo;
            for (long long j = 0; j < n; ++j) {
                const long long v = packed[i + 3 + Size(j)];
                // Only the top digit may reach 2^32 or more, since packed() writes normalized
                // magnitudes.
                QL_REQUIRE(v >= 0 && (v <= low32 || Size(lo + j + 1) == digits_),
                           "packed sums of slot " << k << " are damaged");
                w[j] += sign * v;
            }
            i += 3 + Size(n);
        }
        QL_REQUIRE(i == packed.size(),
                   "packed sums hold " << packed.size() - i << " values past the last slot");
        if (++pending_ >= normalizeEvery)
            normalize();
    }

} // namespace QuantLib
