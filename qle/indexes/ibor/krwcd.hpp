// The Korean won 91-day CD rate index.
#ifndef kestrova_qle_indexes_ibor_krwcd_hpp
#define kestrova_qle_indexes_ibor_krwcd_hpp

#include <ql/indexes/iborindex.hpp>

namespace QuantLib {

    //! Business-day convention of a KRW CD rate of the given tenor.
    BusinessDayConvention krwCDConvention(const Period& tenor);
    //! End-of-month rule of a KRW CD rate of the given tenor.
    bool krwCDEndOfMonth(const Period& tenor);

    //! KRW certificate-of-deposit rate fixed by the Korea Financial Investment Association.
    class KrwCD : public IborIndex {
      public:
        KrwCD(const Period& tenor, const Handle<YieldTermStructure>& h = {});
    };

} // namespace QuantLib

#endif
