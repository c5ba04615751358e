// The library's version.
#ifndef kestrova_qle_version_hpp
#define kestrova_qle_version_hpp

#include <string>

namespace QuantLib {

    //! Version text of the module, as reported by its __version__.
    std::string kestrovaVersion();

} // namespace QuantLib

#endif
