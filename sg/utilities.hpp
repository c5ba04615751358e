#ifndef kestrova_sg_utilities_hpp
#define kestrova_sg_utilities_hpp

#include <boost/shared_ptr.hpp>
#include <sg/processvalue.hpp>
#include <vector>

namespace scenariogenerator {

    class ProcessModel;

    namespace utils {

        /*! The process models behind a process value, walking the sources of the one-, two-
            and list-source calculations in order; a model reached along two ways appears
            twice. Calculations without process-value sources yield nothing. */
        std::vector<boost::shared_ptr<ProcessModel>>
        find_models(const boost::shared_ptr<ProcessValue>& pv);

    } // namespace utils

} // namespace scenariogenerator

#endif
