// Stochastic processes of the option pricers, from plain inputs.
#ifndef kestrova_qle_processes_processfactory_hpp
#define kestrova_qle_processes_processfactory_hpp

#include <ql/processes/blackscholesprocess.hpp>

namespace QuantLibExt {

    class ProcessFactory {
      public:
        /*! QuantLib's generalized Black-Scholes process on a spot quote x0, flat annually
            compounded Actual/365 (Fixed) curves at rf and div and a constant volatility,
            all from the global evaluation date */
        static QuantLib::ext::shared_ptr<QuantLib::GeneralizedBlackScholesProcess>
        generalizedblackscholesprocess(QuantLib::Real x0, QuantLib::Real rf, QuantLib::Real div,
                                       QuantLib::Real vol);
    };

} // namespace QuantLibExt

#endif
