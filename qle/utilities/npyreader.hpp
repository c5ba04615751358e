// Parsing the NPY header of an archive entry: dtype, order and shape.
#ifndef kestrova_qle_utilities_npyreader_hpp
#define kestrova_qle_utilities_npyreader_hpp

#include <cstdint>
#include <qle/utilities/inputfile.hpp>
#include <qle/utilities/zipreader.hpp>
#include <string>
#include <utility>
#include <vector>

namespace QuantLib {

    namespace npz {

        //! A parsed NPY header.
        struct NpyHeader {
            std::uint64_t dataOffset = 0; // file offset of the first data byte
            bool structured = false;
            std::string type; // plain arrays: normalised type, e.g. "<f8"
            std::vector<std::pair<std::string, std::string>> fields; // structured
            bool fortranOrder = false;
            std::vector<std::uint64_t> shape;
        };

        //! Reads and parses the NPY header of an entry; checks it lies within the entry.
        NpyHeader readNpyHeader(const InputFile& file, const Entry& entry);

        //! Normalised type text: byte order '<' for multi-byte numbers, '|' dropped
        //! for byte strings ("S8"); '>' and other types are kept as they are.
        std::string normaliseType(const std::string& type);

    } // namespace npz

} // namespace QuantLib

#endif
