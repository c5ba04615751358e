// NPY 1.0 headers as written into result files: structured dtype
// descriptions and the padded header of an array.
#ifndef kestrova_qle_utilities_npyheader_hpp
#define kestrova_qle_utilities_npyheader_hpp

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace QuantLib {

    //! One field of a structured NPY dtype.
    struct col_type {
        col_type(std::string name, std::string type, int size = 4)
            : name(std::move(name)), type(std::move(type)), size(size) {}
        std::string name;
        std::string type; // "i", "f" or "S"
        int size;
    };

    //! "[('a', '<i4'),('b', '<S8')]," for the given fields.
    std::string build_complex_descr(const std::vector<col_type>& fields);

    //! NPY 1.0 header (magic, version, length, padded text) of a plain little-endian
    //! array of type `typeCode` (e.g. "f8"), or of a structured array when `descr` is
    //! a full descr as built by build_complex_descr.
    std::vector<char> npy_header(const std::string& typeCode,
                                 const std::vector<std::uint64_t>& shape);
    std::vector<char> npy_header_structured(const std::string& descr,
                                            const std::vector<std::uint64_t>& shape);

} // namespace QuantLib

#endif
