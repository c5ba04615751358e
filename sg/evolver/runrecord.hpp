// The JSON text a run keeps with its results: the caller's object and what the run knows of
// its models (curves on the grid, links between models), for checks made on the file alone.
#ifndef kestrova_sg_evolver_runrecord_hpp
#define kestrova_sg_evolver_runrecord_hpp

#include <ql/shared_ptr.hpp>
#include <qle/time/timegrid.hpp>
#include <string>
#include <vector>

namespace scenariogenerator {

    class ProcessModel;
    class AdditionalCalc;

    //! the key of the run's own record in the stored JSON object
    extern const char* const runRecordKey;

    /*! Fails unless \p text is empty (blanks only) or one JSON object without the key
        runRecordKey; the message names what is wrong and where. */
    void requireInputJson(const std::string& text);

    /*! The caller's text with the run's record added as the object's last member:
        "generator": {"models": {name: {"type", "discount", "dividend", "links"}},
        "calculations": {name: {"type", "links"}}}, where "discount" and "dividend" are the
        model's initial curves at the grid's times (a curve it does not have is left out, one
        that cannot be read is reported under "curveErrors") and only calculations with links
        are listed. The caller's bytes are kept as they are; an empty text becomes an object
        holding the record alone. */
    std::string withRunRecord(const std::string& callerText,
                              const std::vector<QuantLib::ext::shared_ptr<ProcessModel>>& models,
                              const std::vector<QuantLib::ext::shared_ptr<AdditionalCalc>>& calcs,
                              const QuantLib::DatedTimeGrid& grid);

} // namespace scenariogenerator

#endif
