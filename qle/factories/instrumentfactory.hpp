// Instruments with their pricing engines, from plain inputs.
#ifndef kestrova_qle_factories_instrumentfactory_hpp
#define kestrova_qle_factories_instrumentfactory_hpp

#include <ql/instruments/barrieroption.hpp>
#include <ql/instruments/europeanoption.hpp>
#include <ql/pricingengine.hpp>
#include <qle/instruments/earlyexerciseoptions.hpp>
#include <qle/instruments/vanillaswapext.hpp>
#include <vector>

namespace QuantLib {
    // Forward declaration only. vanillaswapext takes it by shared_ptr and downcasts it to
    // MarketConvension_VanillaSwap, failing on any other kind.
    class MarketConvension;
}

namespace QuantLibExt {

    /*! Options on constant Black-Scholes inputs: spot x0, annually compounded risk-free
        rate rf and dividend yield div, volatility vol (ProcessFactory's process at the
        evaluation date). The *_for_greeks builders and the European one set an engine with
        every figure and batches; americanoption, bermudanoption and barrieroption set
        QuantLib's own engines, without batches. */
    class InstrumentFactory {
      public:
        //! a swap on the convention's schedule, index and day counter (both legs)
        static QuantLib::ext::shared_ptr<QuantLib::VanillaSwapExt> vanillaswapext(
            QuantLib::VanillaSwap::Type type, QuantLib::Real nominal,
            const QuantLib::Date& settlementDate, const QuantLib::Period& maturityTenor,
            QuantLib::Rate fixedRate, QuantLib::Spread spread,
            const QuantLib::ext::shared_ptr<QuantLib::MarketConvension>& marketConvension);
        //! MakeVanillaSwapExt with an IborIndexExt
        static QuantLib::ext::shared_ptr<QuantLib::VanillaSwapExt>
        vanillaswapext_ccp(QuantLib::VanillaSwap::Type type, QuantLib::Real nominal,
                           const QuantLib::Date& settlementDate,
                           const QuantLib::Period& maturityTenor, QuantLib::Rate fixedRate,
                           const QuantLib::ext::shared_ptr<QuantLib::IborIndex>& index,
                           QuantLib::Spread spread, const std::string& familyName);
        // Priced by europeanengine's AnalyticEuropeanManyEngine on the same inputs. The engine is
        // already set on return, so NPV and greeks can be asked at once.
        static QuantLib::ext::shared_ptr<QuantLib::EuropeanOption>
        europeanoption(QuantLib::Option::Type type, QuantLib::Real x0, QuantLib::Real strike,
                       QuantLib::Real rf, QuantLib::Real div, QuantLib::Real vol,
                       const QuantLib::Date& maturityDate);
        // Exercise is built by AmericanOption from type, strike and maturityDate. The engine comes
        // from vanillagreeksengine.
        static QuantLib::ext::shared_ptr<QuantLib::AmericanOption>
        americanoption_for_greeks(QuantLib::Option::Type type, QuantLib::Real x0,
                                  QuantLib::Real strike, QuantLib::Real rf, QuantLib::Real div,
                                  QuantLib::Real vol, const QuantLib::Date& maturityDate);
        // Bermudan exercise on exDates, passed to BermudanOption unchanged, with the same greeks
        // engine as the American builder.
        static QuantLib::ext::shared_ptr<QuantLib::BermudanOption>
        bermudanoption_for_greeks(QuantLib::Option::Type type, QuantLib::Real x0,
                                  QuantLib::Real strike, QuantLib::Real rf, QuantLib::Real div,
                                  QuantLib::Real vol, const std::vector<QuantLib::Date>& exDates);
        // Plain vanilla payoff with European exercise at maturityDate. barrier and rebate are used
        // as given, and the engine comes from barriergreeksengine.
        static QuantLib::ext::shared_ptr<QuantLib::BarrierOption>
        barrieroption_for_greeks(QuantLib::Option::Type type, QuantLib::Barrier::Type barrierType,
                                 QuantLib::Real barrier, QuantLib::Real rebate, QuantLib::Real x0,
                                 QuantLib::Real strike, QuantLib::Real rf, QuantLib::Real div,
                                 QuantLib::Real vol, const QuantLib::Date& maturityDate);

        // Same instrument as americanoption_for_greeks, priced instead by a 200-step, 200-point
        // Crank-Nicolson FdBlackScholesVanillaEngine.
        static QuantLib::ext::shared_ptr<QuantLib::AmericanOption>
        americanoption(QuantLib::Option::Type type, QuantLib::Real x0, QuantLib::Real strike,
                       QuantLib::Real rf, QuantLib::Real div, QuantLib::Real vol,
                       const QuantLib::Date& maturityDate);
        // Same instrument as bermudanoption_for_greeks, priced instead by the same
        // finite-difference engine as americanoption.
        static QuantLib::ext::shared_ptr<QuantLib::BermudanOption>
        bermudanoption(QuantLib::Option::Type type, QuantLib::Real x0, QuantLib::Real strike,
                       QuantLib::Real rf, QuantLib::Real div, QuantLib::Real vol,
                       const std::vector<QuantLib::Date>& exDates);
        // Same instrument as barrieroption_for_greeks, priced instead by AnalyticBarrierEngine
        // over ProcessFactory's process.
        static QuantLib::ext::shared_ptr<QuantLib::BarrierOption>
        barrieroption(QuantLib::Option::Type type, QuantLib::Barrier::Type barrierType,
                      QuantLib::Real barrier, QuantLib::Real rebate, QuantLib::Real x0,
                      QuantLib::Real strike, QuantLib::Real rf, QuantLib::Real div,
                      QuantLib::Real vol, const QuantLib::Date& maturityDate);

        //! AnalyticEuropeanManyEngine
        static QuantLib::ext::shared_ptr<QuantLib::PricingEngine>
        europeanengine(QuantLib::Real x0, QuantLib::Real rf, QuantLib::Real div,
                       QuantLib::Real vol);
        //! FDVanillaOptionGreeksManyEngine, for American and Bermudan options
        static QuantLib::ext::shared_ptr<QuantLib::PricingEngine>
        vanillagreeksengine(QuantLib::Real x0, QuantLib::Real rf, QuantLib::Real div,
                            QuantLib::Real vol);
        //! AnalyticGreeksBarrierManyEngine
        static QuantLib::ext::shared_ptr<QuantLib::PricingEngine>
        barriergreeksengine(QuantLib::Real x0, QuantLib::Real rf, QuantLib::Real div,
                            QuantLib::Real vol);
    };

} // namespace QuantLibExt

#endif
