/*
 * Computes one figure of a VanillaSwapExt (its NPV, rho or convexity) at each point of a one- or
 * two-dimensional batch of parallel shifts given in basis points. The request is checked first.
 * The swap's arguments are then copied out once and repriced as a sum of signed, discounted leg
 * values on a ZeroSpreadedTermStructure over the builder's base curve. Each repricing relinks the
 * swap's forwarding handle to the shifted curve, and a scope guard puts the handle back on the
 * base curve when the batch returns or throws.
 */
#include <boost/algorithm/string/case_conv.hpp>
#include <ql/cashflows/cashflows.hpp>
#include <ql/errors.hpp>
#include <ql/quotes/simplequote.hpp>
#include <ql/settings.hpp>
#include <ql/termstructures/yield/zerospreadedtermstructure.hpp>
#include <qle/engines/vanillaswapextmanyengine.hpp>
#include <qle/instruments/vanillaswapext.hpp>
#include <qle/utilities/interruption.hpp>
#include <utility>

namespace QuantLib {

    namespace {

        // One basis point as a rate. It turns request values into spreads and is also the bump
        // used in the rho and convexity differences.
        const Spread basisPoint = 1.0e-4;

        enum class SwapFigure { NPV, Rho, Convexity };

        // Matches the result name without regard to case, so "NPV" and "Npv" both select NPV; any
        // other name throws and lists the three choices.
        SwapFigure swapFigure(const std::string& name) {
            const std::string n = boost::algorithm::to_lower_copy(name);
            if (n == "npv")
                return SwapFigure::NPV;
            if (n == "rho")
                return SwapFigure::Rho;
            if (n == "convexity")
                return SwapFigure::Convexity;
            QL_FAIL("unknown result_name : " << name << "\n"
                                             << " available - npv, rho, convexity");
        }

        // Parallel is the only input this engine can shift. Any other parameter name, compared
        // without case, throws before any pricing starts.
        void requireParallel(const std::string& name) {
            QL_REQUIRE(boost::algorithm::to_lower_copy(name) == "parallel",
                       "unknown parameter name : " << name << "\n"
                                                   << " available - parallel");
        }

        // The swap's forwarding handle goes back to the base curve however the batch ends.
        class ForwardingGuard {
          public:
            // Holds a copy of the relinkable handle, which shares its link with the swap's handle,
            // so relinking the copy in the destructor also redirects the swap's forecasting.
            ForwardingGuard(RelinkableHandle<YieldTermStructure> h, Handle<YieldTermStructure> b)
                : handle_(std::move(h)), base_(std::move(b)) {}
            // Reads the base handle's current link at destruction time, so an exception from
            // pricing or from interruption still leaves forecasting on the base curve.
            ~ForwardingGuard() { handle_.linkTo(base_.currentLink()); }
            ForwardingGuard(const ForwardingGuard&) = delete;
            ForwardingGuard& operator=(const ForwardingGuard&) = delete;

          private:
            RelinkableHandle<YieldTermStructure> handle_;
            Handle<YieldTermStructure> base_;
        };

    } // namespace

    VanillaSwapExtManyEngine::VanillaSwapExtManyEngine(const ext::shared_ptr<YieldCurveExt>& curve,
                                                       std::vector<PeriodInterval> intervals)
        : VanillaSwapExtEngine(curve, std::move(intervals)) {}

    Matrix VanillaSwapExtManyEngine::calculateMany(const ext::shared_ptr<Instrument>& instrument,
                                                   const CalculateManyParameter& request) {
        auto swap = ext::dynamic_pointer_cast<VanillaSwapExt>(instrument);
        QL_REQUIRE(swap, "vanilla swap ext type instrument is required");
        // All request checks run before the arguments are set up or any handle is touched.
        const SwapFigure figure = swapFigure(request.resultName());
        const auto& names = request.parameterNames();
        const auto& ops = request.operands();
        const auto& values = request.values();
        for (const auto& n : names)
            requireParallel(n);

        // The arguments hold a snapshot of the swap's legs, payer signs and forwarding handle; all
        // repricing below reads from them rather than from the instrument.
        VanillaSwapExt::arguments terms;
        swap->setupArguments(&terms);
        terms.validate();
        const Handle<YieldTermStructure> base = builder()->base_curve();
        QL_REQUIRE(!base.empty(), "discounting term structure handle is empty");
        // Created after the base-curve check and before the first relink, so every path out of
        // this method restores the forwarding link.
        ForwardingGuard guard(terms.forwardingHandle, base);
        // Serves as both the settlement date and the discount date of every leg NPV.
        const Date today = Settings::instance().evaluationDate();

        // the swap's value on the base curve shifted by s (a rate), forecasting on it too
        auto npv = [&](Spread s) {
            // Builds a new quote and curve on each call; the spread is added to the base curve's
            // annually compounded zero rates.
            auto shifted = ext::make_shared<ZeroSpreadedTermStructure>(
                base, Handle<Quote>(ext::make_shared<SimpleQuote>(s)), Compounded, Annual);
            terms.forwardingHandle.linkTo(shifted);
            Real sum = 0.0;
            for (Size i = 0; i < terms.legs.size(); ++i)
                sum +=
                    terms.payer[i] * CashFlows::npv(terms.legs[i], *shifted, false, today, today);
            return sum;
        };
        auto value = [&](Spread s) {
            switch (figure) {
            case SwapFigure::Rho:
                // Central difference with a one-basis-point bump. The sign makes a fall in value
                // as rates rise a positive rho: NPV down 100.4 and NPV up 99.6 give 0.4.
                return (npv(s - basisPoint) - npv(s + basisPoint)) * 0.5;
            case SwapFigure::Convexity:
                // Second difference around s, which takes three repricings per point.
                return npv(s + basisPoint) + npv(s - basisPoint) - 2.0 * npv(s);
            default:
                return npv(s);
            }
        };

        request.checkShape();
        // One dimension: every name supplies a value for each point, and the operands fold those
        // values, starting from 0, into one shift.
        if (request.dimension() == 1) {
            const Size n = values.front().size();
            Matrix result(n, 1);
            for (Size i = 0; i < n; ++i) {
                // Checked once per point so that a long batch can stop between repricings.
                checkInterruption();
                Real bp = 0.0;
                for (Size k = 0; k < names.size(); ++k)
                    bp = OneAssetOptionPortfolioCalculateMany::calc_operand(ops[k], bp,
                                                                            values[k][i]);
                // Converts the shift from basis points to a rate: 25 gives 0.0025.
                result[i][0] = value(bp * basisPoint);
            }
            return result;
        }
        // Two dimensions: rows follow the first input's values and columns the second's, and the
        // second operand is applied on top of the first operand's result.
        Matrix result(values[0].size(), values[1].size());
        for (Size i = 0; i < values[0].size(); ++i)
            for (Size j = 0; j < values[1].size(); ++j) {
                checkInterruption();
                const Real first =
                    OneAssetOptionPortfolioCalculateMany::calc_operand(ops[0], 0.0, values[0][i]);
                const Real bp =
                    OneAssetOptionPortfolioCalculateMany::calc_operand(ops[1], first, values[1][j]);
                result[i][j] = value(bp * basisPoint);
            }
        return result;
    }

} // namespace QuantLib
