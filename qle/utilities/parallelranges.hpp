// Work split over threads in contiguous ranges.
#ifndef kestrova_qle_utilities_parallelranges_hpp
#define kestrova_qle_utilities_parallelranges_hpp

#include <cstddef>
#include <functional>

namespace QuantLib {

    //! cores this process may run on (at least 1)
    std::size_t availableCores();

    /*! Calls f(first, last) on contiguous ranges covering [0, n), each on its own thread
        (the calling thread takes the first). \p threads 0 means availableCores(); no range
        is made shorter than \p grain. Every thread is joined before returning; when ranges
        fail, the failure of the earliest range is rethrown, so that the error a caller sees
        does not depend on the thread count. */
    void forEachRange(std::size_t n, std::size_t threads, std::size_t grain,
                      const std::function<void(std::size_t, std::size_t)>& f);

} // namespace QuantLib

#endif
