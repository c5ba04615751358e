// USD Libor indexes by tenor.
#ifndef kestrova_qle_indexes_ibor_usdliborfamily_hpp
#define kestrova_qle_indexes_ibor_usdliborfamily_hpp

#include <ql/indexes/ibor/libor.hpp>

namespace QuantLib {

    /*! The floating index of the "IRSUSD" market family: a 6-month USD Libor fixed on the
        United States settlement calendar (QuantLib's USDLibor uses the Libor-impact one).
    */
    class USDLiborFamily : public Libor {
      public:
        explicit USDLiborFamily(const Handle<YieldTermStructure>& h = {});
    };

} // namespace QuantLib

#endif
