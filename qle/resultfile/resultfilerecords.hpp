// The small entries of a scenario result file, read and checked against each other:
// what a reader keeps in memory, and where the paths lie.
#ifndef kestrova_qle_resultfile_resultfilerecords_hpp
#define kestrova_qle_resultfile_resultfilerecords_hpp

#include <cstdint>
#include <qle/resultfile/scenarioresultwriter.hpp>
#include <qle/time/timegrid.hpp>
#include <qle/utilities/inputfile.hpp>
#include <qle/utilities/zipreader.hpp>
#include <vector>

namespace QuantLib {

    struct ResultFileRecords {
        gen_info info;
        std::vector<model_item> models;
        DatedTimeGrid grid;
        std::vector<std::vector<Real>> average, mmAverage, analytic;
        //! whether the file has a data entry, and where its values start
        bool hasData = false;
        npz::Entry data = npz::Entry();
        std::uint64_t dataOffset = 0;
        bool fortranOrder = false;
        //! CRC-32 of the data entry's NPY header, onto which its values are chained
        std::uint32_t dataHeaderCrc = 0;
        //! whether the run that wrote the file completed (it wrote its summary series)
        bool complete = false;
    };

    /*! Reads every entry but the paths, checking each against its CRC-32 and against the
        run record: dtypes, shapes and sizes (before anything is allocated), grid dates
        strictly increasing and matching the grid times, the summary series one row per
        column they describe. Where several entries share a name, the last one listed counts.
    */
    ResultFileRecords readResultFileRecords(const npz::InputFile& file,
                                            const std::vector<npz::Entry>& entries);

} // namespace QuantLib

#endif
