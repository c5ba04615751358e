// Exact, order-independent sums of doubles.
#ifndef kestrova_qle_math_exactsums_hpp
#define kestrova_qle_math_exactsums_hpp

#include <cstdint>
#include <ql/types.hpp>
#include <vector>

namespace QuantLib {

    /*! Exact sums of doubles, one per slot, whatever the order the values come in.

        Every slot is a fixed-point number covering the whole double range (a long
        accumulator: 32-bit digits held in 64-bit words, whose carries are propagated only
        now and then), so adding a value loses nothing and sums built from any split of the
        values merge into the same bits. sum() rounds the exact total once, to nearest. This
        is what lets a run cut into scenario ranges sum each range where it is simulated and
        still write the averages a single run writes.

        Infinities and NaNs are kept aside and give the total IEEE addition gives. */
    class ExactSums {
      public:
        explicit ExactSums(Size slots = 0);

        Size size() const { return slots_; }
        //! adds values[i] to slot first + i, for i in [0, count)
        void add(Size first, const Real* values, Size count);
        //! adds every slot of \p other to the same slot here
        void merge(const ExactSums& other);
        //! the exact total of \p slot rounded to the nearest double
        Real sum(Size slot) const;

        /*! A compact, exact copy of every slot (for sending sums between processes); most of
            a slot's digits are zero and are left out. */
        std::vector<long long> packed() const;
        //! adds sums packed by packed() on an accumulator of as many slots
        void merge_packed(const std::vector<long long>& packed);

      private:
        // 32-bit digits from 2^-1074 up, with room above the largest double for carries
        static constexpr Size digits_ = 68;
        void normalize();
        void normalizeSlot(std::int64_t* d) const;
        Size slots_;
        std::vector<std::int64_t> words_;
        std::vector<unsigned char> special_;
        std::uint64_t pending_ = 0;
    };

} // namespace QuantLib

#endif
