/*
 * Builds NPY 1.0 array headers as byte vectors. The dict text is assembled from a dtype and a
 * shape, then padded and prefixed with magic, version and header length. Plain arrays are always
 * marked little-endian and C-ordered.
 */
#include <ql/errors.hpp>
#include <qle/utilities/npyheader.hpp>
#include <qle/utilities/zipformat.hpp>
#include <sstream>

namespace QuantLib {

    namespace {

        // Writes the contents of a Python tuple: {2, 4} gives "2, 4", {3} gives "3," because a
        // one-item tuple needs its comma, and an empty shape gives "" for "()".
        std::string shapeText(const std::vector<std::uint64_t>& shape) {
            std::ostringstream s;
            for (std::size_t i = 0; i < shape.size(); ++i) {
                if (i > 0)
                    s << ", ";
                s << shape[i];
            }
            if (shape.size() == 1)
                s << ",";
            return s.str();
        }

        std::vector<char> finishHeader(std::string text) {
            // The data must start 16-byte aligned: 10 bytes of preamble + text.
            do {
                text += ' ';
            } while ((text.size() + 10) % 16 != 0);
            text.back() = '\n';
            // The version 1.0 length field has two bytes, hence the 65535 limit.
            QL_REQUIRE(text.size() <= 0xFFFF,
                       "NPY header of " << text.size() << " bytes does not fit version 1.0");
            std::vector<char> h;
            h.reserve(10 + text.size());
            h.push_back(char(0x93));
            const char magic[] = "NUMPY";
            h.insert(h.end(), magic, magic + 5);
            h.push_back(char(1));
            h.push_back(char(0));
            npz::put16(h, std::uint16_t(text.size()));
            h.insert(h.end(), text.begin(), text.end());
            return h;
        }

    } // namespace

    std::string build_complex_descr(const std::vector<col_type>& fields) {
        std::ostringstream s;
        s << "[";
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                s << ",";
            s << "('" << fields[i].name << "', '<" << fields[i].type << fields[i].size << "')";
        }
        // The trailing comma belongs to the descr because npy_header_structured puts the descr
        // straight before 'fortran_order' with no separator of its own.
        s << "],";
        return s.str();
    }

    std::vector<char> npy_header(const std::string& typeCode,
                                 const std::vector<std::uint64_t>& shape) {
        return finishHeader("{'descr': '<" + typeCode + "', 'fortran_order': False, 'shape': (" +
                            shapeText(shape) + "), }");
    }

    std::vector<char> npy_header_structured(const std::string& descr,
                                            const std::vector<std::uint64_t>& shape) {
        return finishHeader("{'descr': " + descr + " 'fortran_order': False, 'shape': (" +
                            shapeText(shape) + "), }");
    }

} // namespace QuantLib
