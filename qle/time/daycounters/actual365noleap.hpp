// Actual/365 (Fixed) without leap days, under its own name.
#ifndef kestrova_qle_time_daycounters_actual365noleap_hpp
#define kestrova_qle_time_daycounters_actual365noleap_hpp

#include <ql/time/daycounters/actual365fixed.hpp>

namespace QuantLib {

    //! Actual/365 ignoring 29 February: QuantLib's Actual365Fixed with its NoLeap convention.
    /*! A day count that leaves out every 29 February in the period and divides by 365, so a
        year of a leap year is 1 as any other. */
    class Actual365NoLeap : public Actual365Fixed {
      public:
        Actual365NoLeap() : Actual365Fixed(Actual365Fixed::NoLeap) {}
    };

} // namespace QuantLib

#endif
