// The QuantLib names the model sources use unqualified; for the folder's .cpp files only.
#ifndef kestrova_sg_process_model_modelnames_hpp
#define kestrova_sg_process_model_modelnames_hpp

#include <ql/math/array.hpp>
#include <ql/types.hpp>
#include <qle/time/timegrid.hpp>

namespace scenariogenerator {

    using QuantLib::Array;
    using QuantLib::DatedTimeGrid;
    using QuantLib::Real;
    using QuantLib::Size;
    using QuantLib::Time;

} // namespace scenariogenerator

#endif
