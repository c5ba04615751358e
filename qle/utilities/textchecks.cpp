/*
 * Refuses texts containing a NUL byte, naming the argument and the text up to that byte.
 */
#include <ql/errors.hpp>
#include <qle/utilities/textchecks.hpp>

namespace QuantLib {

    void requireNoNul(const std::string& text, const std::string& argument) {
        const std::string::size_type at = text.find('\0');
        QL_REQUIRE(at == std::string::npos, argument << " contains a NUL byte at position " << at
                                                     << " (after \"" << text.substr(0, at)
                                                     << "\"); texts with NUL bytes are refused");
    }

} // namespace QuantLib
