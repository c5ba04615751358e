/*
 * Batch valuation of a one-asset option over a one- or two-dimensional set of market points.
 * calculateMany reads a base point from the option and its Black-Scholes process. For each point
 * it applies the requested parameter shifts, makes the point's evaluation date global, and asks
 * option_calculator, which the pricing engine supplies, for the requested figure. Parameter::shift
 * keeps the maturity date and the maturity time consistent with the evaluation date. The rates,
 * dividend yield and volatility keep their base values unless they are shifted themselves.
 */
#include <boost/algorithm/string/case_conv.hpp>
#include <cmath>
#include <ql/errors.hpp>
#include <ql/exercise.hpp>
#include <ql/instruments/payoffs.hpp>
#include <ql/settings.hpp>
#include <qle/engines/portfoliocalculatemany.hpp>
#include <qle/utilities/interruption.hpp>
#include <utility>

namespace QuantLib {

    namespace {

        // Points take the global evaluation date in turn; the caller's date comes back when
        // the batch ends, however it ends. QuantLib notifies observers on every write, so the
        // date is written only when it changes.
        class EvaluationDateGuard {
          public:
            // The date held at construction is the one restored on destruction; copying is deleted
            // so that only one object restores it.
            EvaluationDateGuard() : saved_(Settings::instance().evaluationDate()) {}
            ~EvaluationDateGuard() { set(saved_); }
            EvaluationDateGuard(const EvaluationDateGuard&) = delete;
            EvaluationDateGuard& operator=(const EvaluationDateGuard&) = delete;
            void set(const Date& d) {
                if (Settings::instance().evaluationDate() != d)
                    Settings::instance().evaluationDate() = d;
            }

          private:
            Date saved_;
        };

        // Rounds to the nearest serial number, so shifts by fractions of a day land on whole days:
        // a serial ending in .6 rounds up, one ending in .4 rounds down.
        Date dateFromSerial(Real serial) {
            return Date(static_cast<Date::serial_type>(std::lround(serial)));
        }

    } // namespace

    // Shifts are applied in the order given, each on the result of the ones before. An evaldate
    // shift followed by maturitytime therefore measures the new maturity from the new evaluation
    // date.
    OneAssetOptionPortfolioCalculateMany::Parameter
    OneAssetOptionPortfolioCalculateMany::Parameter::clone(const std::vector<std::string>& names,
                                                           const std::vector<std::string>& operands,
                                                           const std::vector<Real>& values) const {
        QL_REQUIRE(names.size() == operands.size() && names.size() == values.size(),
                   "parameter names (" << names.size() << "), operands (" << operands.size()
                                       << ") and values (" << values.size()
                                       << ") must have the same size");
        Parameter p = *this;
        for (Size k = 0; k < names.size(); ++k)
            p.shift(field(names[k]), operands[k], values[k]);
        return p;
    }

    // Names match in any case, so 'Spot' and 'SPOT' both work; anything else fails with the list
    // of accepted names.
    OneAssetOptionPortfolioCalculateMany::Parameter::Field
    OneAssetOptionPortfolioCalculateMany::Parameter::field(const std::string& name) {
        const std::string n = boost::algorithm::to_lower_copy(name);
        if (n == "spot")
            return Spot;
        if (n == "rf")
            return Rf;
        if (n == "div")
            return Div;
        if (n == "vol")
            return Vol;
        if (n == "strike")
            return Strike;
        if (n == "maturitytime")
            return MaturityTime;
        if (n == "maturitydate")
            return MaturityDate;
        if (n == "evaldate")
            return EvalDate;
        QL_FAIL("unknown parameter name : " << name << "\n"
                                            << " available - spot, rf, div, vol, strike, "
                                               "maturitytime, maturitydate, evaldate");
    }

    void OneAssetOptionPortfolioCalculateMany::Parameter::shift(Field f, const std::string& op,
                                                                Real value) {
        switch (f) {
        case Spot:
            spot_ = calc_operand(op, spot_, value);
            break;
        case Rf:
            rf_ = calc_operand(op, rf_, value);
            break;
        case Div:
            div_ = calc_operand(op, div_, value);
            break;
        case Vol:
            vol_ = calc_operand(op, vol_, value);
            break;
        case Strike:
            strike_ = calc_operand(op, strike_, value);
            break;
        // The maturity date follows the shifted time as whole days from the evaluation date. For
        // example, 0.5 years is 182.5 days, which rounds away from zero to 183.
        case MaturityTime:
            maturity_t_ = calc_operand(op, maturity_t_, value);
            maturity_d_ =
                evalDate_ + static_cast<Date::serial_type>(std::lround(maturity_t_ * 365.0));
            break;
        case MaturityDate:
            // The maturity date's own serial number is the base: "+" 30 is thirty days later.
            maturity_d_ = dateFromSerial(
                calc_operand(op, static_cast<Real>(maturity_d_.serialNumber()), value));
            // The time is recomputed with the base point's day counter, so a date shift changes
            // both forms of the maturity.
            maturity_t_ = dayCounter_.yearFraction(evalDate_, maturity_d_);
            break;
        case EvalDate:
            // as for the maturity date: "+" 30 is thirty days later, "=" names the serial
            evalDate_ = dateFromSerial(
                calc_operand(op, static_cast<Real>(evalDate_.serialNumber()), value));
            // The maturity date stays fixed, so moving the evaluation date 30 days later shortens
            // the time by the day counter's measure of those 30 days.
            maturity_t_ = dayCounter_.yearFraction(evalDate_, maturity_d_);
            break;
        case None:
            break;
        }
    }

    // '=' replaces the base. Any other operator goes to requireOperand, and if that returns, the
    // value replaces the base as with '='.
    Real OneAssetOptionPortfolioCalculateMany::calc_operand(const std::string& op, Real base,
                                                            Real value) {
        if (op == "+")
            return base + value;
        if (op == "-")
            return base - value;
        if (op == "/")
            return base / value;
        if (op == "*")
            return base * value;
        if (op == "=")
            return value;
        CalculateManyParameter::requireOperand(op);
        return value;
    }

    // Unlike parameter names, result names are matched exactly, in the lower case listed.
    OneAssetOptionPortfolioCalculateMany::Figure
    OneAssetOptionPortfolioCalculateMany::figure(const std::string& resultName) {
        if (resultName == "npv")
            return Figure::NPV;
        if (resultName == "payoff")
            return Figure::Payoff;
        if (resultName == "delta")
            return Figure::Delta;
        if (resultName == "gamma")
            return Figure::Gamma;
        if (resultName == "vega")
            return Figure::Vega;
        if (resultName == "theta")
            return Figure::Theta;
        if (resultName == "rho")
            return Figure::Rho;
        if (resultName == "divrho")
            return Figure::DivRho;
        QL_FAIL("unknown result_name : " << resultName << "\n"
                                         << " available - npv, delta, gamma, vega, theta, rho, "
                                            "divrho, payoff");
    }

    // A null process is refused here, so basePoint can use it without a check.
    OneAssetOptionPortfolioCalculateMany::OneAssetOptionPortfolioCalculateMany(
        ext::shared_ptr<GeneralizedBlackScholesProcess> process)
        : process_(std::move(process)) {
        QL_REQUIRE(process_, "Black-Scholes process is null");
    }

    // The rate and dividend yield are annually compounded zero rates to the option's last exercise
    // date. The volatility is the Black volatility at that time and strike, and all three lookups
    // allow extrapolation. The time is measured with the risk-free curve's day counter from that
    // curve's reference date, while evalDate_ takes the global evaluation date.
    OneAssetOptionPortfolioCalculateMany::Parameter
    OneAssetOptionPortfolioCalculateMany::basePoint(const OneAssetOption& option) const {
        auto payoff = ext::dynamic_pointer_cast<StrikedTypePayoff>(option.payoff());
        QL_REQUIRE(payoff, "non-striked payoff given");
        const auto& rf = process_->riskFreeRate();
        Parameter p;
        p.optionType_ = payoff->optionType();
        p.strike_ = payoff->strike();
        p.maturity_d_ = option.exercise()->lastDate();
        p.evalDate_ = Settings::instance().evaluationDate();
        p.dayCounter_ = rf->dayCounter();
        p.maturity_t_ = p.dayCounter_.yearFraction(rf->referenceDate(), p.maturity_d_);
        p.rf_ = rf->zeroRate(p.maturity_t_, Compounded, Annual, true).rate();
        p.div_ =
            process_->dividendYield()->zeroRate(p.maturity_t_, Compounded, Annual, true).rate();
        p.vol_ = process_->blackVolatility()->blackVol(p.maturity_t_, p.strike_, true);
        p.spot_ = process_->x0();
        return p;
    }

    Matrix OneAssetOptionPortfolioCalculateMany::calculateMany(
        const ext::shared_ptr<Instrument>& instrument, const CalculateManyParameter& request) {
        auto option = ext::dynamic_pointer_cast<OneAssetOption>(instrument);
        QL_REQUIRE(option, "european option type instrument is required");
        Parameter base = basePoint(*option);
        base.resultName_ = request.resultName();
        figure(base.resultName_); // an unknown name fails before any pricing

        const auto& names = request.parameterNames();
        const auto& ops = request.operands();
        const auto& values = request.values();
        std::vector<Parameter::Field> fields;
        for (const auto& n : names)
            fields.push_back(Parameter::field(n));

        // Created only after every name has been checked, so an unknown parameter or result fails
        // before the evaluation date is ever written.
        EvaluationDateGuard date;
        request.checkShape();
        // In one dimension, every parameter takes the i-th value of its own list, so the lists
        // move together. Spot and vol lists of three values each give a 3×1 column of three
        // points, not nine.
        if (request.dimension() == 1) {
            const Size n = values.front().size();
            Matrix result(n, 1);
            for (Size i = 0; i < n; ++i) {
                checkInterruption();
                Parameter p = base;
                for (Size k = 0; k < fields.size(); ++k)
                    p.shift(fields[k], ops[k], values[k][i]);
                // The date is set before the engine is called, so the valuation sees the point's
                // evaluation date.
                date.set(p.evalDate_);
                result[i][0] = option_calculator(instrument, p);
            }
            return result;
        }

        // In two dimensions, the first parameter's values index the rows and the second's the
        // columns. Each row is shifted once and each cell starts from its row, so three spots by
        // two vols give a 3×2 matrix of six points. Only the first two parameters are read.
        Matrix result(values[0].size(), values[1].size());
        for (Size i = 0; i < values[0].size(); ++i) {
            Parameter row = base;
            row.shift(fields[0], ops[0], values[0][i]);
            for (Size j = 0; j < values[1].size(); ++j) {
                checkInterruption();
                Parameter p = row;
                p.shift(fields[1], ops[1], values[1][j]);
                date.set(p.evalDate_);
                result[i][j] = option_calculator(instrument, p);
            }
        }
        return result;
    }

} // namespace QuantLib
