/*
 * Returns the library's version text as a fixed string.
 */
#include <qle/version.hpp>

namespace QuantLib {

    std::string kestrovaVersion() { return "0.8.21 - x86"; }

} // namespace QuantLib
