// Vanilla options with an early-exercise right, built from their dates like QuantLib's
// EuropeanOption.
#ifndef kestrova_qle_instruments_earlyexerciseoptions_hpp
#define kestrova_qle_instruments_earlyexerciseoptions_hpp

#include <ql/instruments/vanillaoption.hpp>
#include <vector>

namespace QuantLib {

    //! exercisable any day from the evaluation date at construction to the maturity date
    class AmericanOption : public VanillaOption {
      public:
        AmericanOption(Option::Type type, Real strike, const Date& maturityDate);
    };

    //! exercisable on the given dates
    class BermudanOption : public VanillaOption {
      public:
        BermudanOption(Option::Type type, Real strike, const std::vector<Date>& exerciseDates);
    };

} // namespace QuantLib

#endif
