#ifndef kestrova_common_i
#define kestrova_common_i

// Shared ownership: QuantLib's ext::shared_ptr is boost::shared_ptr here. The interface files
// name it as QuantLib does; SWIG resolves the name to the smart pointer its typemaps know.
%include <boost_shared_ptr.i>
namespace QuantLib {
    namespace ext {
        using ::boost::shared_ptr;
    }
}
%include <std_string.i>
%include <std_vector.i>
%include <std_pair.i>
%include <stdint.i>

%{
#include <ql/types.hpp>
#include <ql/errors.hpp>
// The wrapper bodies written in the interface files use QuantLib's basic type names.
using QuantLib::BigInteger;
using QuantLib::Integer;
using QuantLib::Natural;
using QuantLib::Real;
using QuantLib::Size;
using QuantLib::Time;
%}

namespace QuantLib {
    typedef int Integer;
    typedef long BigInteger;
    typedef unsigned int Natural;
    typedef unsigned int BigNatural;
    typedef double Real;
    typedef double Decimal;
    typedef double Time;
    typedef double Rate;
    typedef double Spread;
    typedef double DiscountFactor;
    typedef double Volatility;
    typedef double Probability;
    typedef size_t Size;
    typedef int Year;
    typedef int Day;
    typedef int Hour;
    typedef int Minute;
    typedef int Second;
    typedef int Millisecond;
    typedef int Microsecond;
}

#endif
