// Finding the stored entries of a ZIP archive.
#ifndef kestrova_zipreader_hpp
#define kestrova_zipreader_hpp

#include <cstdint>
#include <qle/utilities/inputfile.hpp>
#include <string>
#include <vector>

namespace QuantLib {

    namespace npz {

        //! A stored entry found in the archive.
        struct Entry {
            std::string name;             // without ".npy"
            std::uint64_t contentsOffset; // file offset of the NPY contents
            std::uint64_t contentsLength;
        };

        //! Walks the local entries from the start of the file, as far as they go.
        //! Every entry must be stored, carry its sizes in its local header (ZIP64
        //! extra fields allowed) and lie within the file.
        std::vector<Entry> walkEntries(const InputFile& file);

    } // namespace npz

} // namespace QuantLib

#endif
