// Checks on texts that reach C interfaces, where a NUL byte ends the text early.
#ifndef kestrova_textchecks_hpp
#define kestrova_textchecks_hpp

#include <string>

namespace QuantLib {

    /*! Fails unless `text` is free of NUL bytes. A file name or a formula handed on as a C
        string would silently stop at the first NUL ("abc\0x.npz" would open "abc"). */
    void requireNoNul(const std::string& text, const std::string& argument);

} // namespace QuantLib

#endif
