/*
 * 64-bit products and sums that fail with a described error instead of wrapping around.
 */
#include <limits>
#include <ql/errors.hpp>
#include <qle/utilities/zipformat.hpp>

namespace QuantLib {

    namespace npz {

        std::uint64_t checkedMul(std::uint64_t a, std::uint64_t b, const std::string& what) {
            // Comparing a with max / b detects overflow without performing it; b == 0 never
            // overflows and is tested first to avoid dividing by zero.
            QL_REQUIRE(b == 0 || a <= std::numeric_limits<std::uint64_t>::max() / b,
                       what << ": " << a << " * " << b << " overflows 64 bits");
            return a * b;
        }

        std::uint64_t checkedAdd(std::uint64_t a, std::uint64_t b, const std::string& what) {
            QL_REQUIRE(a <= std::numeric_limits<std::uint64_t>::max() - b,
                       what << ": " << a << " + " << b << " overflows 64 bits");
            return a + b;
        }

    } // namespace npz

} // namespace QuantLib
